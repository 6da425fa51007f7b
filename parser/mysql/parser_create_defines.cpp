#include "parser/mysql/parser_create_defines.h"

#include "parser/common_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/keyword_check.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_constraint.h"
#include "parser/mysql/parser_declare_index.h"

namespace vexo::sql::myparser
{

namespace
{

/// A deep copy of a present list; an absent list stays absent.
std::shared_ptr<ASTExpressionList> cloneList(const std::shared_ptr<ASTExpressionList> & list)
{
    if (!list)
        return nullptr;
    return std::static_pointer_cast<ASTExpressionList>(list->clone());
}

/// The list when it has elements, else nothing.
std::shared_ptr<ASTExpressionList> unlessEmpty(std::shared_ptr<ASTExpressionList> list)
{
    return list->empty() ? nullptr : std::move(list);
}

}

ASTPtr ASTCreateDefines::clone() const
{
    auto res = std::make_shared<ASTCreateDefines>();
    res->_columns = cloneList(_columns);
    res->_indices = cloneList(_indices);
    res->_contraints = cloneList(_contraints);
    return res;
}

namespace
{

/// Whether `token` starts no index and no constraint declaration: a quoted
/// name, or a bare word that none of them begins with. Those rules then
/// fail on this token alone, recording only at its position.
bool startsOnlyAColumn(const Token & token)
{
    if (token._type == TokenType::QuotedIdentifier)
        return true;
    if (token._type != TokenType::BareWord)
        return false;
    static constexpr std::string_view starters[]
        = {"SPATIAL", "FULLTEXT", "KEY", "INDEX", "CONSTRAINT", "UNIQUE", "PRIMARY", "FOREIGN", "CHECK"};
    for (const std::string_view word : starters)
        if (ParserKeyword::firstWordIs(token, word))
            return false;
    return true;
}

/// The column rule alone where the index and constraint rules must fail.
/// A column that matches has read its name, so its data type recorded past
/// the element's start, and what those rules record at the start would have
/// been dropped: `expected` ends as trying them first leaves it. A column
/// that fails puts `expected` back, for the rules to be tried in turn.
bool parseColumnOnly(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    const Expected before = expected;
    if (ParserDeclareColumn().parse(pos, node, expected))
        return true;
    expected = before;
    return false;
}

}

/// element := index | constraint | column
bool ParserCreateDefine::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    /// The usual element is a column: skip the two rules that cannot match it.
    if (startsOnlyAColumn(*pos) && parseColumnOnly(pos, node, expected))
        return true;
    return ParserDeclareIndex().parse(pos, node, expected) || ParserDeclareConstraint().parse(pos, node, expected)
        || ParserDeclareColumn().parse(pos, node, expected);
}

/// elements := element {, element}
bool ParserCreateDefines::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr list;
    ParserList elements(std::make_unique<ParserCreateDefine>(), std::make_unique<ParserToken>(TokenType::Comma), false,
                        ',');
    if (!elements.parse(pos, list, expected))
        return false;

    auto columns = std::make_shared<ASTExpressionList>(',');
    auto indices = std::make_shared<ASTExpressionList>(',');
    auto constraints = std::make_shared<ASTExpressionList>(',');
    for (auto & element : list->Cast<ASTExpressionList>()._children)
    {
        switch (element->_kind)
        {
            case T_DeclareColumn:
                columns->_children.push_back(std::move(element));
                break;
            case T_DeclareIndex:
                indices->_children.push_back(std::move(element));
                break;
            case T_DeclareConstraint:
                constraints->_children.push_back(std::move(element));
                break;
            default:
                return false;
        }
    }

    auto defines = std::make_shared<ASTCreateDefines>();
    defines->_columns = unlessEmpty(std::move(columns));
    defines->_indices = unlessEmpty(std::move(indices));
    defines->_contraints = unlessEmpty(std::move(constraints));
    node = std::move(defines);
    return true;
}

}
