#pragma once

#include <string>
#include <utility>

#include "common/field_val.h"
#include "common/settings_changes.h"
#include "parser/iparser_base.h"

namespace vexo::sql
{

/// SET name = value, ...   (or, with _parse_only_internals, the list alone, as
/// after SETTINGS or an EXPLAIN kind) into an ASTSetQuery.
class ParserSetQuery : public IParserBase
{
public:
    bool _parse_only_internals = false;

    explicit ParserSetQuery(bool parse_only_internals = false) : _parse_only_internals(parse_only_internals) { }

    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

    /// One assignment; fills exactly one of change, default_setting and parameter.
    static bool parseNameValuePairWithParameterOrDefault(SettingChange & change, std::string & default_setting,
                                                         std::pair<std::string, std::string> & parameter, Pos & pos,
                                                         Expected & expected);
};

/// A setting value: a literal, or a map of string literals { 'k': 'v', ... }.
class ParserLiteralOrMap : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// Reads the value of a query parameter and stores its text form.
bool parseParameterValueIntoString(IParser::Pos & pos, std::string & value, Expected & expected);

/// Text form of a query-parameter value: arrays, tuples and maps written
/// the way a client writes them; everything else as SQL literal text.
class ParameterFieldVisitorToString : public StaticVisitor<std::string>
{
public:
    std::string operator()(const FieldVal & value) const;
};

}
