/*
 * Deep-copies the stored-program block and RETURN nodes. Each clone copies the object, then
 * replaces its child pointers through cloneChild. ASTPLCodeBlock reaches the right block kind
 * through the virtual clone of its block info.
 */
#include "parser/mysql/plsql/ast_pl_code_block.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ExtraCodeBlockInfoPtr ExtraBeginBlockInfo::clone() const
{
    // The copy constructor first shares `_body` with the source; cloneChild then replaces it.
    auto copy = std::make_shared<ExtraBeginBlockInfo>(*this);
    cloneChild(copy->_body, _body);
    return copy;
}

ExtraCodeBlockInfoPtr ExtraLoopBlockInfo::clone() const
{
    auto copy = std::make_shared<ExtraLoopBlockInfo>(*this);
    cloneChild(copy->_body, _body);
    return copy;
}

ExtraCodeBlockInfoPtr ExtraRetreatBlockInfo::clone() const
{
    auto copy = std::make_shared<ExtraRetreatBlockInfo>(*this);
    cloneChild(copy->_retreat_body, _retreat_body);
    cloneChild(copy->_until_expr, _until_expr);
    return copy;
}

ExtraCodeBlockInfoPtr ExtraWhileBlockInfo::clone() const
{
    auto copy = std::make_shared<ExtraWhileBlockInfo>(*this);
    cloneChild(copy->_while_expr, _while_expr);
    cloneChild(copy->_while_body, _while_body);
    return copy;
}

ASTPtr ASTPLCodeBlock::clone() const
{
    auto copy = std::make_shared<ASTPLCodeBlock>(*this);
    // A null block info stays null; otherwise the virtual call copies the matching block subclass.
    if (_block_info)
        copy->_block_info = _block_info->clone();
    return copy;
}

ASTPtr ASTPLReturnStmt::clone() const
{
    auto copy = std::make_shared<ASTPLReturnStmt>(*this);
    cloneChild(copy->_expr, _expr);
    return copy;
}

}
