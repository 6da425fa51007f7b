#pragma once

// Grammar rules for the pieces that expressions and clauses are built from:
// identifiers, aliases, substitutions, subqueries, literals, asterisks with
// their COLUMNS matchers and transformers, and the ORDER BY, INTERPOLATE,
// window, FILTER and assignment elements.

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "parser/iparser_base.h"

namespace vexo::sql
{

/* ------------------------------------------------------------------ */
/* Identifiers, aliases, substitutions, subqueries                    */
/* ------------------------------------------------------------------ */

// name | `name` | "name" | {p:Identifier} (the last one when allowed)
class ParserIdentifier : public IParserBase
{
public:
    explicit ParserIdentifier(bool allow_empty_identifier = false, bool allow_query_parameter = false)
        : _allow_query_parameter(allow_query_parameter)
        , _allow_empty_identifier(allow_empty_identifier)
    { }

    const char * getName() const override { return "identifier"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool _allow_query_parameter;
    bool _allow_empty_identifier;
};

// identifier [. identifier ...]
class ParserCompoundIdentifier : public IParserBase
{
public:
    explicit ParserCompoundIdentifier(bool allow_query_parameter = false)
        : _allow_query_parameter(allow_query_parameter)
    { }

    const char * getName() const override { return "compound identifier"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool parseAsList(Pos & pos, ASTPtr & node, Expected & expected);

    bool _allow_query_parameter;
};

/// One compound identifier (query parameters allowed) read at most once at
/// one position and handed to every rule that starts with one there: the
/// first `parse` reads it, later ones give the same node and end position.
/// A repeated read would record nothing new in `Expected` (the same
/// descriptions at the same positions), so skipping it changes no message.
class CompoundIdentifierOnce
{
public:
    bool parse(IParser::Pos & pos, ASTPtr & node, Expected & expected);

private:
    bool _read = false;
    bool _matched = false;
    ASTPtr _node;
    std::optional<IParser::Pos> _end;
};

// Reads one identifier and stores its full name in `name`.
bool ParserSqlCommonName(IParser::Pos & pos, Expected & expected, String & name, bool allow_empty_identifier = false);

// AS identifier | identifier (when allowed, and not one of the restricted words)
class ParserAlias : public IParserBase
{
public:
    explicit ParserAlias(bool allow_alias_without_as_keyword)
        : _allow_alias_without_as_keyword(allow_alias_without_as_keyword)
    { }

    // The words that may follow an element without being its alias; ends with a null entry.
    static const char * const _restricted_keywords[];

    const char * getName() const override { return "alias"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool _allow_alias_without_as_keyword;
};

// element [[AS] alias]
class ParserWithOptionalAlias : public IParserBase
{
public:
    ParserWithOptionalAlias(ParserPtr && elem_parser, bool allow_alias_without_as_keyword)
        : _owned_elem_parser(std::move(elem_parser))
        , _elem_parser(_owned_elem_parser.get())
        , _allow_alias_without_as_keyword(allow_alias_without_as_keyword)
    { }
    /// With an element rule the caller keeps alive while this rule runs.
    ParserWithOptionalAlias(IParser & elem_parser, bool allow_alias_without_as_keyword)
        : _elem_parser(&elem_parser)
        , _allow_alias_without_as_keyword(allow_alias_without_as_keyword)
    { }

    const char * getName() const override { return "element of expression with optional alias"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    ParserPtr _owned_elem_parser;
    IParser * _elem_parser;
    bool _allow_alias_without_as_keyword;
};

// { name : type }
class ParserSubstitution : public IParserBase
{
public:
    const char * getName() const override { return "substitution"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// @@name | @@scope.name
class ParserMySQLGlobalVariable : public IParserBase
{
public:
    const char * getName() const override { return "MySQL-style global variable"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// 'table name'
class ParserTableAsStringLiteralIdentifier : public IParserBase
{
public:
    const char * getName() const override { return "string literal table identifier"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// ( select query ) | ( EXPLAIN ... )
class ParserSubquery : public IParserBase
{
public:
    const char * getName() const override { return "select subquery"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/* ------------------------------------------------------------------ */
/* Literals                                                           */
/* ------------------------------------------------------------------ */

// NULL | number | TRUE | FALSE | string
class ParserLiteral : public IParserBase
{
public:
    const char * getName() const override { return "literal"; }

    /// Whether the rule fails at `token` without looking further: a bare
    /// word that starts like none of NULL, TRUE, FALSE, inf and nan.
    static bool failsAtOnce(const Token & token);
    /// Records what the rule records when it fails at once at the position
    /// (where three more levels fit under the position's depth limit).
    static void recordFailure(const IParser::Pos & pos, Expected & expected);

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// NULL
class ParserNull : public IParserBase
{
public:
    const char * getName() const override { return "null"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// TRUE | FALSE
class ParserBool : public IParserBase
{
public:
    const char * getName() const override { return "bool"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// [+|-] number | [+|-] inf | [+|-] nan
class ParserNumber : public IParserBase
{
public:
    const char * getName() const override { return "number"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// decimal digits only, at most 18446744073709551615
class ParserUnsignedInteger : public IParserBase
{
public:
    const char * getName() const override { return "unsigned integer"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// 'text' | x'hex' | b'bits' | $tag$text$tag$
class ParserStringLiteral : public IParserBase
{
public:
    const char * getName() const override { return "string literal"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/* ------------------------------------------------------------------ */
/* Asterisks, COLUMNS matchers, column transformers                   */
/* ------------------------------------------------------------------ */

// A set of enumerators held as one bit each.
template <typename Enum, typename Storage>
class MultiEnum
{
public:
    constexpr MultiEnum() = default;
    constexpr MultiEnum(std::initializer_list<Enum> values)
    {
        for (Enum v : values)
            set(v);
    }

    constexpr void set(Enum v) { _bitset = static_cast<Storage>(_bitset | bit(v)); }
    constexpr bool isSet(Enum v) const { return (_bitset & bit(v)) != 0; }
    constexpr Storage getValue() const { return _bitset; }

private:
    static constexpr Storage bit(Enum v) { return static_cast<Storage>(Storage(1) << static_cast<unsigned>(v)); }

    Storage _bitset = 0;
};

// APPLY ... | EXCEPT [STRICT] ... | REPLACE [STRICT] ...
class ParserColumnsTransformers : public IParserBase
{
public:
    enum class ColumnTransformer : uint8_t
    {
        APPLY = 0,
        EXCEPT = 1,
        REPLACE = 2,
    };
    using ColumnTransformers = MultiEnum<ColumnTransformer, char8_t>;

    static const ColumnTransformers AllTransformers;

    explicit ParserColumnsTransformers(ColumnTransformers allowed_transformers = AllTransformers,
                                       bool is_strict = false)
        : _allowed_transformers(allowed_transformers)
        , _is_strict(is_strict)
    { }

    const char * getName() const override { return "columns transformers"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool parseApply(Pos & pos, ASTPtr & node, Expected & expected);
    bool parseExcept(Pos & pos, ASTPtr & node, Expected & expected);
    bool parseReplace(Pos & pos, ASTPtr & node, Expected & expected);

    ColumnTransformers _allowed_transformers;
    bool _is_strict;
};

using ColumnTransformers = ParserColumnsTransformers::ColumnTransformers;

// * [transformers]
class ParserAsterisk : public IParserBase
{
public:
    explicit ParserAsterisk(ColumnTransformers allowed_transformers = ParserColumnsTransformers::AllTransformers)
        : _allowed_transformers(allowed_transformers)
    { }

    const char * getName() const override { return "asterisk"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    ColumnTransformers _allowed_transformers;
};

// compound_identifier . * [transformers]
class ParserQualifiedAsterisk : public IParserBase
{
public:
    /// `qualifier`: where the compound identifier at the start is read, when shared.
    explicit ParserQualifiedAsterisk(CompoundIdentifierOnce * qualifier = nullptr) : _qualifier(qualifier) { }

    const char * getName() const override { return "qualified asterisk"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    CompoundIdentifierOnce * _qualifier;
};

// COLUMNS ( columns | 'regexp' ) [transformers]
class ParserColumnsMatcher : public IParserBase
{
public:
    explicit ParserColumnsMatcher(ColumnTransformers allowed_transformers = ParserColumnsTransformers::AllTransformers)
        : _allowed_transformers(allowed_transformers)
    { }

    const char * getName() const override { return "columns matcher"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    ColumnTransformers _allowed_transformers;
};

// qualifier . COLUMNS ( columns | 'regexp' ) [transformers]
class ParserQualifiedColumnsMatcher : public IParserBase
{
public:
    /// `compound`: where the compound identifier at the start is read, when shared.
    explicit ParserQualifiedColumnsMatcher(ColumnTransformers allowed_transformers
                                           = ParserColumnsTransformers::AllTransformers,
                                           CompoundIdentifierOnce * compound = nullptr)
        : _allowed_transformers(allowed_transformers)
        , _compound(compound)
    { }

    const char * getName() const override { return "qualified columns matcher"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    ColumnTransformers _allowed_transformers;
    CompoundIdentifierOnce * _compound;
};

/* ------------------------------------------------------------------ */
/* ORDER BY, INTERPOLATE, window, FILTER and assignment elements       */
/* ------------------------------------------------------------------ */

// expr [ASC|DESC] [NULLS FIRST|LAST] [COLLATE 'c'] [WITH FILL [FROM e] [TO e] [STEP e]]
class ParserOrderByElement : public IParserBase
{
public:
    const char * getName() const override { return "element of order by expression"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// column [AS expr]
class ParserInterpolateElement : public IParserBase
{
public:
    const char * getName() const override { return "element of interpolate expression"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// ( WHERE condition ), after FILTER; extends the function node in `node`
class ParserFilterClause : public IParserBase
{
public:
    const char * getName() const override { return "filter"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// The window after OVER; extends the function node in `node`.
class ParserWindowReference : public IParserBase
{
public:
    const char * getName() const override { return "window reference"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// ( [parent] [PARTITION BY ...] [ORDER BY ...] [frame] )
class ParserWindowDefinition : public IParserBase
{
public:
    const char * getName() const override { return "window definition"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// name AS (definition) [, name AS (definition) ...], after WINDOW
class ParserWindowList : public IParserBase
{
public:
    const char * getName() const override { return "window clause"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// DEFAULT | expr
class ParserItemValue : public IParserBase
{
public:
    const char * getName() const override { return "item value"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

// column = (DEFAULT | expr)
class ParserAssignValue : public IParserBase
{
public:
    const char * getName() const override { return "assignment value"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
