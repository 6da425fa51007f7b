#include "parser/iparser_base.h"

#include <algorithm>

#include "common/exception.h"

namespace vexo::sql
{

void Expected::add(const char * current_pos, StaticText description)
{
    const char * text = description.c_str();
    if (!_max_parsed_pos || current_pos > _max_parsed_pos)
    {
        _variants.clear();
        _max_parsed_pos = current_pos;
        _variants.push_back(text);
        return;
    }
    if (current_pos == _max_parsed_pos && std::find(_variants.begin(), _variants.end(), text) == _variants.end())
        _variants.push_back(text);
}

void Expected::add(TokenIterator it, StaticText description)
{
    add(it->_begin, description);
}

void IParser::Pos::increaseDepth()
{
    ++_depth;
    if (_max_depth > 0 && _depth > _max_depth)
        throw InternalException("Maximum parse depth (%d) exceeded. Consider rising max_parser_depth parameter.",
                                _max_depth);
}

void IParser::Pos::decreaseDepth()
{
    if (_depth == 0)
        throw InternalException("Logical error in parser: incorrect calculation of parse depth");
    --_depth;
}

bool IParser::ignore(Pos & pos, Expected & expected)
{
    ASTPtr ignore_node;
    return parse(pos, ignore_node, expected);
}

bool IParser::ignore(Pos & pos)
{
    Expected expected;
    return ignore(pos, expected);
}

bool IParser::check(Pos & pos, Expected & expected)
{
    Pos begin = pos;
    ASTPtr node;
    if (!parse(pos, node, expected))
    {
        pos = begin;
        return false;
    }
    return true;
}

bool IParser::checkWithoutMoving(Pos pos, Expected & expected)
{
    ASTPtr node;
    return parse(pos, node, expected);
}

bool IParserBase::parse(Pos & pos, ASTPtr & node, Expected & expected)
{
    expected.add(pos, StaticText::fromStaticStorage(getName()));
    return wrapParseImpl(pos, IncreaseDepthTag{}, [&] {
        bool res = parseImpl(pos, node, expected);
        if (!res)
            node = nullptr;
        return res;
    });
}

}
