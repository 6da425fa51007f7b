#pragma once

#include <cstdint>

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// CREATE {DATABASE | SCHEMA}
class ASTCreateDatabase : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateDatabase;

    String _db_name;
    bool _is_schema = false;
    bool _is_not_exists = false;
    ASTPtr _create_option; /// ASTDeclareOptions, empty when none

    ASTCreateDatabase() : IAST(KIND) { }
    /// Shares the options with `other`.
    ASTCreateDatabase(const ASTCreateDatabase & other) = default;
    ASTPtr clone() const override;
};

}

namespace vexo::sql::myparser
{

/// CREATE statements of the table-definition grammar.

/// CREATE [UNIQUE] [FULLTEXT] [SPATIAL] INDEX
class ASTCreateIndex : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateIndex;

    enum AlgorithmType : uint8_t
    {
        A_Default = 0,
        A_Inplace = 1,
        A_Copy = 2,
        A_Unknown = 3,
    };

    enum LockType : uint8_t
    {
        L_Default = 0,
        L_None = 1,
        L_Shared = 2,
        L_Exclusive = 3,
        L_Unknown = 4,
    };

    bool _is_unique = false;
    bool _is_fulltext = false;
    bool _is_spatial = false;
    ASTPtr _index_name;    /// ASTIdentifier
    String _index_type;    /// "BTREE" or "HASH" from USING before ON; empty when absent
    ASTPtr _tbl_name;      /// ASTIdentifier, as written
    ASTPtr _key_parts;     /// ASTExpressionList of key parts
    ASTPtr _index_options; /// ASTDeclareOptions, empty when none
    AlgorithmType _algorithm_option = A_Unknown;
    LockType _lock_option = L_Unknown;

    ASTCreateIndex() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// CREATE [OR REPLACE] ... VIEW
class ASTCreateView : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateView;

    enum AlgorithmType : uint8_t
    {
        A_Undefined = 0,
        A_Merge = 1,
        A_Temptable = 2,
        A_Unknown = 3,
    };

    enum SqlSecurityType : uint8_t
    {
        S_Definer = 0,
        S_Invoker = 1,
        S_Unknown = 2,
    };

    enum WithCheckType : uint8_t
    {
        W_Cacaded = 0,
        W_Local = 1,
        W_Default = 2,
        W_Unknown = 3,
    };

    bool _is_replace = false;
    AlgorithmType _alogrithm_type = A_Unknown;
    String _define_user;
    SqlSecurityType _sql_security = S_Unknown;
    String _view_name;
    ASTPtr _column_list; /// ASTExpressionList of ASTIdentifier, empty without brackets
    ASTPtr _as_select;   /// ASTSelectQuery
    WithCheckType _with_check_option = W_Unknown;

    ASTCreateView() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ParserCreateTableQuery : public IParserBase
{
public:
    const char * getName() const override { return "create table query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserCreateIndexQuery : public IParserBase
{
public:
    const char * getName() const override { return "create index query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserCreateViewQuery : public IParserBase
{
public:
    const char * getName() const override { return "create view query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserCreateDatabaseQuery : public IParserBase
{
public:
    const char * getName() const override { return "create database or schema query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};


/// The CREATE dispatcher.

/// Every CREATE statement but sequences, users and roles: tries the CREATE
/// statement rules in a fixed order; the first that matches wins.
class ParserCreateQuery : public IParserBase
{
public:
    const char * getName() const override { return "create table, schema, or view ... query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
