#pragma once

#include <cstdint>
#include <memory>

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// DROP statements of the table-definition grammar.

/// What DROP TABLE and DROP VIEW share.
struct DropExtraInfo
{
    enum DropType : uint8_t
    {
        D_Restrict = 0,
        D_Cascade = 1,
        D_Unknown = 2,
    };

    bool _is_temporary = false;
    bool _if_exists = false;
    ASTPtr _tbl_names; /// ASTExpressionList of ASTIdentifier, as written
    DropType _drop_type = D_Unknown;

    /// A record of its own: flags copied, the name list deep-copied.
    std::shared_ptr<DropExtraInfo> clone() const;
};

/// DROP [TEMPORARY] TABLE
class ASTDropTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropTable;

    std::shared_ptr<DropExtraInfo> _drop_info;

    ASTDropTable() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DROP VIEW
class ASTDropView : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropView;

    std::shared_ptr<DropExtraInfo> _drop_info;

    ASTDropView() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DROP INDEX
class ASTDropIndex : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropIndex;

    enum AlgorithmType : uint8_t
    {
        A_Default = 0,
        A_Inplace = 1,
        A_Copy = 2,
    };

    enum LockOption : uint8_t
    {
        L_Default = 0,
        L_None = 1,
        L_Shared = 2,
        L_Exclusive = 3,
    };

    String _index_name;
    ASTPtr _tbl_name; /// ASTIdentifier, as written
    AlgorithmType _alg_type = A_Default;
    LockOption _lock_option = L_Default;

    ASTDropIndex() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DROP DATABASE | SCHEMA
class ASTDropDatabase : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropDatabase;

    bool _is_schema = false;
    bool _if_exists = false;
    String _db_name;

    ASTDropDatabase() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ParserDropTableQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop table query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserDropViewQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop view query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserDropIndexQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop index query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserDropDatabaseQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop database or schema query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};


/// The DROP dispatcher.

/// Every DROP statement but sequences, users and roles: tries the DROP
/// statement rules in a fixed order; the first that matches wins.
class ParserDropQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop table, schema, or view ... query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
