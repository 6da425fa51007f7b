#include "parser/mysql/parser_create_defines.h"

#include "parser/common_parsers.h"
#include "parser/expression_list_parsers.h"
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

/// element := index | constraint | column
bool ParserCreateDefine::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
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
