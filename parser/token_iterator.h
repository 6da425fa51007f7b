#pragma once

#include <cstddef>
#include <cstdint>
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
/// Tokens are stored packed (type, offset and length: 8 bytes instead of
/// 24) and handed out by value: a long statement holds several tokens per
/// value it lists, so the array is a large share of a parse's memory.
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
    Token operator[](size_t index)
    {
        if (index >= _size) [[unlikely]]
            index = fetchOrLast(index);
        if (index > _last_accessed_index)
            _last_accessed_index = index;
        return at(index);
    }

    /// The furthest token examined so far.
    Token max()
    {
        fetch(_last_accessed_index);
        return at(_last_accessed_index);
    }

    size_t lastAccessedIndex() const { return _last_accessed_index; }

    /// Lexes the rest of the text and returns the number of tokens.
    size_t size();

private:
    /// A token as stored, in 8 bytes: its type and its bytes as an offset
    /// from the start of the text and a length. A token that does not fit
    /// (64 KiB long or more, or beyond 4 GiB of text) is kept whole in
    /// `_wide`, its record holding the WIDE length and its place there.
    struct Packed
    {
        uint32_t offset;
        uint16_t length;
        uint8_t type;
    };
    static constexpr uint16_t WIDE = UINT16_MAX;

    /// The records are one array, so indexing is one load. It starts inside
    /// the object, so a short statement lexes without allocating; it grows
    /// on the heap, then, for a long statement, in pages of its own, which
    /// grow without copying and go back to the system with the array instead
    /// of staying behind as holes between the nodes of the tree (the reply is
    /// built after the array is gone).
    static constexpr size_t FIRST_RECORDS = 256;
    static constexpr size_t HEAP_RECORDS = 8192;

    /// Pages mapped for the records of a long statement.
    class MappedRecords
    {
    public:
        MappedRecords() = default;
        MappedRecords(const MappedRecords &) = delete;
        MappedRecords & operator=(const MappedRecords &) = delete;
        ~MappedRecords();

        Packed * data() const { return static_cast<Packed *>(_data); }
        /// Room for `count` records, the present ones kept; throws std::bad_alloc.
        void resize(size_t count);

    private:
        void * _data = nullptr;
        size_t _bytes = 0;
    };

    Token at(size_t index) const
    {
        const Packed packed = _records[index];
        /// The type always comes from the record, so that a caller that reads
        /// only the type costs no test of the length.
        const char * begin = _text + packed.offset;
        const char * end = begin + packed.length;
        if (packed.length == WIDE) [[unlikely]]
        {
            begin = _wide[packed.offset]._begin;
            end = _wide[packed.offset]._end;
        }
        return Token(static_cast<TokenType>(packed.type), begin, end);
    }
    void append(const Token & token);
    /// Doubles the room for records.
    void grow();

    /// Lexes until `index` exists or the array is complete; false if it does not exist.
    bool fetch(size_t index);
    /// `index` if it exists after lexing up to it, otherwise the index of the final token.
    size_t fetchOrLast(size_t index);

    const char * _text;
    Packed * _records;
    size_t _capacity = FIRST_RECORDS;
    Packed _first_records[FIRST_RECORDS];
    std::unique_ptr<Packed[]> _heap_records;
    MappedRecords _mapped_records;
    std::vector<Token> _wide;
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

    /// The current token, by value (see Tokens).
    Token get() const { return (*_tokens)[_index]; }
    Token operator*() const { return get(); }

    /// What `->` goes through: a copy of the current token.
    struct Arrow
    {
        Token token;
        const Token * operator->() const { return &token; }
    };
    Arrow operator->() const { return Arrow{get()}; }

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
    Token max() const { return _tokens->max(); }

    Tokens * _tokens;
    size_t _index = 0;
};

}
