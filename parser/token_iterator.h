#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "parser/lexer.h"

namespace vexo::sql
{

/// The token array of one parse. Tokens are lexed on demand, as parsers
/// look further, so a statement costs only the text it actually examines;
/// the tokens, their indexes and the furthest index examined are the same
/// as if the whole text had been lexed up front.
///
/// The array ends with an EndOfStream or ErrorMaxQuerySizeExceeded token.
/// References to tokens stay valid while the array lives (it never moves
/// a token once lexed).
class Tokens
{
public:
    /// With skip_insignificant, blanks and comments never enter the array;
    /// otherwise a run of them keeps only its first token, and leading ones
    /// are dropped. `here_docs` (optional) is shared here-document lookup
    /// over a text that ends at `end`.
    Tokens(const char * begin, const char * end, size_t max_query_size = 0, bool skip_insignificant = true,
           HereDocIndex * here_docs = nullptr);

    Tokens(const Tokens &) = delete;
    Tokens & operator=(const Tokens &) = delete;

    /// The token at `index`, recorded as examined. An index beyond the final
    /// token gives the final token.
    const Token & operator[](size_t index)
    {
        if (index >= _size) [[unlikely]]
            index = fetchOrLast(index);
        if (index > _last_accessed_index)
            _last_accessed_index = index;
        return at(index);
    }

    /// The furthest token examined so far.
    const Token & max()
    {
        fetch(_last_accessed_index);
        return at(_last_accessed_index);
    }

    size_t lastAccessedIndex() const { return _last_accessed_index; }

    /// Lexes the rest of the text and returns the number of tokens.
    size_t size();

private:
    /// Tokens are kept in fixed-size chunks, so indexing is two loads and a
    /// token never moves once lexed.
    static constexpr size_t CHUNK_BITS = 8;
    static constexpr size_t CHUNK_SIZE = size_t{1} << CHUNK_BITS;

    const Token & at(size_t index) const { return _chunks[index >> CHUNK_BITS][index & (CHUNK_SIZE - 1)]; }
    void append(const Token & token);

    /// Lexes until `index` exists or the array is complete; false if it does not exist.
    bool fetch(size_t index);
    /// `index` if it exists after lexing up to it, otherwise the index of the final token.
    size_t fetchOrLast(size_t index);

    std::vector<std::unique_ptr<Token[]>> _chunks;
    size_t _size = 0;
    size_t _last_accessed_index = 0;
    Lexer _lexer;
    bool _skip_insignificant;
    bool _complete = false;
};

/// A position in a token array. Every look at a token records it as examined.
class TokenIterator
{
public:
    explicit TokenIterator(Tokens & tokens) : _tokens(&tokens) { }

    const Token & get() const { return (*_tokens)[_index]; }
    const Token & operator*() const { return get(); }
    const Token * operator->() const { return &get(); }

    TokenIterator & operator++()
    {
        ++_index;
        return *this;
    }
    TokenIterator & operator--()
    {
        --_index;
        return *this;
    }

    size_t GetIndex() const { return _index; }

    bool operator<(const TokenIterator & rhs) const { return _index < rhs._index; }
    bool operator<=(const TokenIterator & rhs) const { return _index <= rhs._index; }
    bool operator==(const TokenIterator & rhs) const { return _index == rhs._index; }
    bool operator!=(const TokenIterator & rhs) const { return _index != rhs._index; }

    /// True while the current token is not the end of the array (nor past it).
    bool isValid() const { return get()._type < TokenType::EndOfStream; }

    /// The furthest token examined in the array.
    const Token & max() const { return _tokens->max(); }

    Tokens * _tokens;
    size_t _index = 0;
};

}
