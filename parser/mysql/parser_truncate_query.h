/*
 * Declares the TRUNCATE TABLE node, which holds only the table name, and the parser that builds
 * it.
 */
#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// TRUNCATE [TABLE] name
class ASTTruncateTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_TruncateTable;

    ASTPtr _tbl_name; /// ASTIdentifier, as written

    // The node's kind comes from KIND and is handed to IAST on construction.
    ASTTruncateTable() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ParserTruncateQuery : public IParserBase
{
public:
    const char * getName() const override { return "truncate table query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
