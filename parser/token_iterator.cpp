#include "parser/token_iterator.h"

namespace vexo::sql
{

Tokens::Tokens(const char * begin, const char * end, size_t max_query_size, bool skip_insignificant,
               HereDocIndex * here_docs)
    : _lexer(begin, end, max_query_size, here_docs)
    , _skip_insignificant(skip_insignificant)
{ }

bool Tokens::fetch(size_t index)
{
    while (_data.size() <= index && !_complete)
    {
        Token token = _lexer.nextToken();
        if (token.isSignificant())
            _data.push_back(token);
        else if (!_skip_insignificant && !_data.empty() && _data.back().isSignificant())
            _data.push_back(token);

        if (token._type == TokenType::EndOfStream || token._type == TokenType::ErrorMaxQuerySizeExceeded)
            _complete = true;
    }
    return index < _data.size();
}

const Token & Tokens::operator[](size_t index)
{
    if (!fetch(index))
        index = _data.size() - 1;
    if (index > _last_accessed_index)
        _last_accessed_index = index;
    return _data[index];
}

const Token & Tokens::max()
{
    fetch(_last_accessed_index);
    return _data[_last_accessed_index];
}

size_t Tokens::size()
{
    while (!_complete)
        fetch(_data.size());
    return _data.size();
}

}
