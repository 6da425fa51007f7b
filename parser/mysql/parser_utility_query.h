#pragma once

#include "parser/iparser_base.h"

/// USE and FLUSH.

namespace vexo::sql::myparser
{

/// USE or FLUSH, whichever matches first.
class ParserUtilityQuery : public IParserBase
{
public:
    const char * getName() const override { return "utility query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// USE name
class ParserUseQuery : public IParserBase
{
public:
    const char * getName() const override { return "use query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// FLUSH [NO_WRITE_TO_BINLOG] [LOCAL] {option [, option ...] | TABLES ...}
class ParserFlushQuery : public IParserBase
{
public:
    const char * getName() const override { return "flush query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// One flush option: BINARY LOGS, HOSTS, RELAY LOGS [FOR CHANNEL name], ...
class ParserFlushOption : public IParserBase
{
public:
    const char * getName() const override { return "flush option"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
