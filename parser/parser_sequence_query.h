#pragma once

#include "parser/iparser_base.h"

/// CREATE, ALTER and DROP SEQUENCE.

namespace vexo::sql
{

/// The options of a sequence, with the values a sequence has when a clause is absent.
struct SequenceDefinition
{
    Int64 _start = 1;
    Int64 _increment = 1;
    Int64 _cache = 1000; /// NOCACHE sets 0
    Int64 _min_value = 1;
    Int64 _max_value = 0x7FFFFFFFFFFFFFFE;
    UInt64 _round = 0;
    Int64 _restart = 0; /// RESTART of ALTER SEQUENCE
    bool _cycle = false;
};

/// CREATE [OR REPLACE] [TEMPORARY] [UNLOGGED] SEQUENCE
class ASTCreateSequence : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateSequence;

    bool _is_replace = false;
    bool _is_temporary = false;
    bool _is_unlogged = false;
    bool _if_not_exists = false;
    ASTPtr _seq_name;  /// ASTIdentifier
    ASTPtr _data_type; /// ASTDataType after AS
    SequenceDefinition _seq_def;
    ASTPtr _table_options; /// ASTDeclareOptions
    ASTPtr _owned_by;      /// ASTIdentifier after OWNED BY (a column, or NONE)

    ASTCreateSequence() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ALTER SEQUENCE [IF EXISTS]
class ASTAlterSequence : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterSequence;

    bool _if_exists = false;
    ASTPtr _seq_name; /// ASTIdentifier
    SequenceDefinition _seq_def;

    ASTAlterSequence() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DROP [TEMPORARY] SEQUENCE
class ASTDropSequence : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropSequence;

    bool _is_temporary = false;
    bool _if_exists = false;
    ASTPtr _seq_names; /// ASTExpressionList of ASTIdentifier

    ASTDropSequence() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// CREATE, ALTER or DROP SEQUENCE, tried in this order.
class ParserSequenceQuery : public IParserBase
{
public:
    const char * getName() const override { return "sequence query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserCreateSequenceQuery : public IParserBase
{
public:
    const char * getName() const override { return "create sequence query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserAlterSequenceQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter sequence query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

class ParserDropSequenceQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop sequence query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
