#pragma once

#include "parser/iparser_base.h"
#include "parser/mysql/plsql/ast_event.h"

/// CREATE, ALTER and DROP EVENT.

namespace vexo::sql::myparser
{

/// CREATE [DEFINER = user] EVENT [IF NOT EXISTS] event_tail
class ParserCreateEventQuery : public IParserBase
{
public:
    const char * getName() const override { return "create event query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ALTER [DEFINER = user] EVENT event_tail
class ParserAlterEventQuery : public IParserBase
{
public:
    const char * getName() const override { return "alter event query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// DROP EVENT [IF EXISTS] name
class ParserDropEventQuery : public IParserBase
{
public:
    const char * getName() const override { return "drop event query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// event_tail: name ON SCHEDULE [AT expr] [EVERY expr unit [STARTS expr] [ENDS expr]]
///     [ON COMPLETION PRESERVE] [ON COMPLETION NOT PRESERVE] [ENABLE] [DISABLE ON SLAVE] [DISABLE]
///     [COMMENT 'text'] DO body
/// Fills `info`; on false it may hold the pieces read before the failure.
/// A missing or unknown EVERY unit throws "miss input interval in every stmt".
bool ParserEventOption(IParser::Pos & pos, Expected & expected, const ExtraEventInfoPtr & info);

}
