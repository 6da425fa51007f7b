#pragma once

#include <cstdint>
#include <vector>

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// ALTER statements of the table-definition grammar.

/// ALTER DATABASE and ALTER VIEW.

/// ALTER {DATABASE | SCHEMA} name [options]
class ASTAlterDatabase : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterDatabase;

    bool _is_schema = false;
    String _db_name;
    ASTPtr _alter_option; /// ASTDeclareOptions, empty when none was read

    ASTAlterDatabase() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ALTER ... VIEW
class ASTAlterView : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterView;

    enum AlgorithmType : uint8_t
    {
        A_Undefined = 0,
        A_Merge = 1,
        A_Temptable = 2,
    };

    enum SqlSecurityType : uint8_t
    {
        S_Definer = 0,
        S_Invoker = 1,
        S_Unknown = 2,
    };

    enum WithCheckOption : uint8_t
    {
        W_Cascaded = 0,
        W_Local = 1,
        W_Unknown = 2, /// no check option written
    };

    ASTPtr _view_name; /// ASTIdentifier
    String _defined_user;
    AlgorithmType _alg_type = A_Undefined;
    SqlSecurityType _sql_security = S_Unknown;
    std::vector<String> _column_lists;
    ASTPtr _select_stmt; /// ASTSelectQuery, empty without AS
    WithCheckOption _ck_option = W_Unknown;

    ASTAlterView() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ParserAlterDatabaseQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter database or schema query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserAlterViewQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter view query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};


/// The ALTER dispatcher.

/// Every ALTER statement but sequences, users and roles: tries the ALTER
/// statement rules in a fixed order; the first that matches wins.
class ParserAlterQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter table, schema, or view ... query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
