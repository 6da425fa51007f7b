#pragma once

#include "parser/iparser_base.h"

/// ANALYZE, CHECK, CHECKSUM, OPTIMIZE and REPAIR TABLE.

namespace vexo::sql::myparser
{

/// The table maintenance statements: the first of its members that matches.
class ParserTableMaintenances : public IParserBase
{
public:
    const char * getName() const override { return "table maintenances query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// ANALYZE [NO_WRITE_TO_BINLOG | LOCAL] TABLE names
///     [UPDATE HISTOGRAM ON columns [WITH n BUCKETS]] [DROP HISTOGRAM ON columns]
class ParserAnalyzeTable : public IParserBase
{
public:
    const char * getName() const override { return "analyze table query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CHECK TABLE names [FOR UPGRADE | QUICK | FAST | MEDIUM | EXTENDED | CHANGED ...]
class ParserCheckTable : public IParserBase
{
public:
    const char * getName() const override { return "check table query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// CHECKSUM TABLE names [QUICK | EXTENDED]
class ParserChecksumTable : public IParserBase
{
public:
    const char * getName() const override { return "checksum table query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// OPTIMIZE [NO_WRITE_TO_BINLOG | LOCAL] TABLE names
class ParserOptimizeTable : public IParserBase
{
public:
    const char * getName() const override { return "optimize table query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// REPAIR [NO_WRITE_TO_BINLOG | LOCAL] TABLE names [QUICK | EXTENDED | USE_FRM]
class ParserRepairTable : public IParserBase
{
public:
    const char * getName() const override { return "repair table query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
