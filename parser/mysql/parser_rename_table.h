#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// RENAME TABLE old TO new, ...
class ASTRenameTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_RenameTable;

    ASTPtr _rt_options; /// ASTExpressionList of ASTRTOption, one per pair

    ASTRenameTable() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// One pair: old TO new.
class ASTRTOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_RTOption;

    ASTPtr _old_name; /// ASTIdentifier, as written
    ASTPtr _new_name; /// ASTIdentifier, as written

    ASTRTOption() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ParserRenameTableQuery : public IParserBase
{
public:
    const char * getName() const override { return "rename table query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserRTOptionQuery : public IParserBase
{
public:
    const char * getName() const override { return "rename table option"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
