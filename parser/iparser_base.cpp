#include "parser/iparser_base.h"

#include <algorithm>

#include "common/exception.h"

namespace vexo::sql
{

void Expected::record(const char * current_pos, const char * text)
{
    if (!_max_parsed_pos || current_pos > _max_parsed_pos)
    {
        /// Emptied without giving back heap room: the list at the next token
        /// is often as long as this one.
        _variants.erase(_variants.begin(), _variants.end());
        _max_parsed_pos = current_pos;
        _variants.push_back(text);
        _listed_hashes = hashBit(text);
        return;
    }
    const uint64_t bit = hashBit(text);
    if ((_listed_hashes & bit) && std::find(_variants.begin(), _variants.end(), text) != _variants.end())
        return;
    _variants.push_back(text);
    _listed_hashes |= bit;
}

void IParser::Pos::throwTooDeep() const
{
    throw InternalException("Maximum parse depth (%d) exceeded. Consider rising max_parser_depth parameter.",
                            _max_depth);
}

void IParser::Pos::throwUnbalancedDepth()
{
    throw InternalException("Logical error in parser: incorrect calculation of parse depth");
}

bool IParserBase::parse(Pos & pos, ASTPtr & node, Expected & expected)
{
    /// The rule's name is asked for only when it would be kept.
    const char * token_begin = pos->_begin;
    if (expected.reaches(token_begin))
        expected.record(token_begin, getName());

    const Pos begin = pos;
    pos.increaseDepth();
    if (parseImpl(pos, node, expected))
    {
        pos.decreaseDepth();
        return true;
    }
    pos.decreaseDepth();
    node = nullptr;
    pos = begin;
    return false;
}

}
