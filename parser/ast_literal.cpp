/*
 * Implements SparseString's assignment and read, and ASTLiteral's clone, which copy-constructs the
 * whole node.
 */
#include "parser/ast_literal.h"

namespace vexo::sql
{

SparseString & SparseString::operator=(std::string_view text)
{
    if (text.empty())
        _text.reset();
    else if (_text)
        _text->assign(text);
    else
        _text = std::make_unique<String>(text);
    return *this;
}

const String & SparseString::str() const
{
    // One shared empty String lets str() hand back a reference even when nothing is allocated.
    static const String no_text;
    return _text ? *_text : no_text;
}

ASTPtr ASTLiteral::clone() const
{
    return std::make_shared<ASTLiteral>(*this);
}

}
