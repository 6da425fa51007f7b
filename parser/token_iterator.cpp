#include "parser/token_iterator.h"

namespace vexo::sql
{

Tokens::Tokens(const char * begin, const char * end, size_t max_query_size, bool skip_insignificant,
               HereDocIndex * here_docs)
    : _lexer(begin, end, max_query_size, here_docs)
    , _skip_insignificant(skip_insignificant)
{ }

void Tokens::append(const Token & token)
{
    if ((_size & (CHUNK_SIZE - 1)) == 0)
        _chunks.push_back(std::make_unique_for_overwrite<Token[]>(CHUNK_SIZE));
    _chunks.back()[_size & (CHUNK_SIZE - 1)] = token;
    ++_size;
}

bool Tokens::fetch(size_t index)
{
    while (_size <= index && !_complete)
    {
        Token token = _lexer.nextToken();
        if (token.isSignificant())
            append(token);
        else if (!_skip_insignificant && _size > 0 && at(_size - 1).isSignificant())
            append(token);

        if (token._type == TokenType::EndOfStream || token._type == TokenType::ErrorMaxQuerySizeExceeded)
            _complete = true;
    }
    return index < _size;
}

size_t Tokens::fetchOrLast(size_t index)
{
    return fetch(index) ? index : _size - 1;
}

size_t Tokens::size()
{
    while (!_complete)
        fetch(_size);
    return _size;
}

}
