/*
 * Parses MySQL-style table references into ASTTableReference, ASTTableFactor,
 * ASTTableFactorTableIdent and ASTJoinedTable nodes. A reference list is split on commas. Each
 * reference starts with a table factor, either one table with partitions, alias and index hints,
 * or a bracketed nested list, and is then extended by a loop of join clauses. Each join becomes
 * the new reference and holds the previous one as its left side, so chains nest to the left.
 * Bracketed factors recurse back into the list parser after a nesting-depth check.
 */
#include "parser/parser_table_reference.h"

#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/ast_table_reference.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/keyword_check.h"
#include "parser/query_depth_guard.h"
#include "parser/statement_clauses.h"

namespace vexo::sql
{

namespace
{

struct IndexHintWords
{
    StaticText keyword;
    ASTTableFactorIndexHint::HintType type;
};

/// After USE; tried in this order, each once.
constexpr IndexHintWords use_hint_words[] = {
    {"INDEX FOR JOIN", ASTTableFactorIndexHint::H_Use_Index_Join},
    {"KEY FOR JOIN", ASTTableFactorIndexHint::H_Use_Key_Join},
    {"INDEX FOR ORDER BY", ASTTableFactorIndexHint::H_Use_Index_Orderby},
    {"KEY FOR ORDER BY", ASTTableFactorIndexHint::H_Use_Key_Orderby},
    {"INDEX FOR GROUP BY", ASTTableFactorIndexHint::H_Use_Index_Groupby},
    {"KEY FOR GROUP BY", ASTTableFactorIndexHint::H_Use_Key_Groupby},
};

/// Without USE; tried in this order, each once.
constexpr IndexHintWords other_hint_words[] = {
    {"IGNORE INDEX FOR JOIN", ASTTableFactorIndexHint::H_Ignore_Index_Join},
    {"IGNORE KEY FOR JOIN", ASTTableFactorIndexHint::H_Ignore_Key_Join},
    {"IGNORE INDEX FOR ORDER BY", ASTTableFactorIndexHint::H_Ignore_Index_Orderby},
    {"IGNORE KEY FOR ORDER BY", ASTTableFactorIndexHint::H_Ignore_Key_Orderby},
    {"IGNORE INDEX FOR GROUP BY", ASTTableFactorIndexHint::H_Ignore_Index_Groupby},
    {"IGNORE KEY FOR GROUP BY", ASTTableFactorIndexHint::H_Ignore_Key_Groupby},
    {"FORCE INDEX FOR JOIN", ASTTableFactorIndexHint::H_Force_Index_Join},
    {"FORCE KEY FOR JOIN", ASTTableFactorIndexHint::H_Force_Key_Join},
    {"FORCE INDEX FOR ORDER BY", ASTTableFactorIndexHint::H_Force_Index_Orderby},
    {"FORCE KEY FOR ORDER BY", ASTTableFactorIndexHint::H_Force_Key_Orderby},
    {"FORCE INDEX FOR GROUP BY", ASTTableFactorIndexHint::H_Force_Index_Groupby},
    {"FORCE KEY FOR GROUP BY", ASTTableFactorIndexHint::H_Force_Key_Groupby},
};

template <size_t N>
void readHintWords(const IndexHintWords (&words)[N], IParser::Pos & pos, Expected & expected,
                   ASTTableFactorIndexHint & hint)
{
    // Every entry is tried once in table order and the last one that matches sets the type; if
    // none matches, the hint keeps the type it was created with, which the caller checks against
    // H_Unknown.
    for (const auto & word : words)
        if (keyword(word.keyword, pos, expected))
            hint._hint_type = word.type;
}

/// The join words of a join clause. NATURAL joins are flagged through `natural`.
/// Returns false when no join word stands here.
bool parseJoinedType(IParser::Pos & pos, Expected & expected, ASTJoinedTable & join, bool & natural)
{
    natural = keyword("NATURAL", pos, expected);
    if (natural)
    {
        join._joined_type = ASTJoinedTable::J_Natural_Inner;
        // A natural join starts as inner and LEFT or RIGHT, with optional OUTER, changes it, so
        // NATURAL LEFT OUTER JOIN t gives J_Natural_Left with t as the next token.
        if (keyword("LEFT OUTER JOIN", pos, expected) || keyword("LEFT JOIN", pos, expected))
            join._joined_type = ASTJoinedTable::J_Natural_Left;
        if (keyword("RIGHT OUTER JOIN", pos, expected) || keyword("RIGHT JOIN", pos, expected))
            join._joined_type = ASTJoinedTable::J_Natural_Right;
        /// NATURAL [INNER] JOIN: the word JOIN is not taken for the table name.
        if (join._joined_type == ASTJoinedTable::J_Natural_Inner)
            keyword("INNER JOIN", pos, expected) || keyword("JOIN", pos, expected);
        // NATURAL alone is enough to return true, even when no join words follow it.
        return true;
    }

    bool any = false;
    // Every keyword call below runs in order; each match overwrites the type and records that join
    // words were seen.
    auto take = [&](bool matched, ASTJoinedTable::JoinedType type) {
        if (matched)
        {
            join._joined_type = type;
            any = true;
        }
    };
    take(keyword("INNER JOIN", pos, expected) || keyword("JOIN", pos, expected), ASTJoinedTable::J_Inner);
    take(keyword("CROSS JOIN", pos, expected), ASTJoinedTable::J_Cross_Inner);
    take(keyword("STRAIGHT JOIN", pos, expected), ASTJoinedTable::J_Straight_Inner);
    take(keyword("LEFT OUTER JOIN", pos, expected) || keyword("LEFT JOIN", pos, expected), ASTJoinedTable::J_Left);
    take(keyword("RIGHT OUTER JOIN", pos, expected) || keyword("RIGHT JOIN", pos, expected), ASTJoinedTable::J_Right);
    // False here ends the join loop in ParserTableReferenceQuery, because ParserJoinedTableQuery
    // then fails.
    return any;
}

/// A table factor that actually names something: a table or a bracket form.
bool factorIsEmpty(const ASTPtr & factor)
{
    // Returns true when the factor holds neither a bracketed reference list nor a table name;
    // ParserTableFactorQuery can succeed with such a factor because the single table it reads is
    // optional.
    const auto & table_factor = factor->Cast<ASTTableFactor>();
    return !table_factor._references && !table_factor._table_ident;
}

}

const char * ParserTableReferencesQuery::getName() const
{
    return "table references";
}

/// escaped_table_reference, ...
bool ParserTableReferencesQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseCommaSeparatedList(std::make_unique<ParserEscapedTableReferenceQuery>(), pos, node, expected);
}

const char * ParserEscapedTableReferenceQuery::getName() const
{
    return "escaped table reference";
}

/// table_reference | { OJ table_reference }
bool ParserEscapedTableReferenceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // After an opening brace, OJ must follow and a closing brace must come after the reference;
    // without the brace the reference is read plainly.
    const bool braced = token(TokenType::OpeningCurlyBrace, pos, expected);
    if (braced && !keyword("OJ", pos, expected))
        return false;
    if (!ParserTableReferenceQuery().parse(pos, node, expected))
        return false;
    return !braced || token(TokenType::ClosingCurlyBrace, pos, expected);
}

const char * ParserTableReferenceQuery::getName() const
{
    return "table reference";
}

/// table_factor { join_clause }
/// Each join clause takes the reference read so far as its left side, so a
/// chain of joins is read in a loop and nests to the left.
bool ParserTableReferenceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto reference = std::make_shared<ASTTableReference>();
    if (!ParserTableFactorQuery().parse(pos, reference->_table_factor, expected))
        return false;

    // With an empty factor no join is read, so a join never receives an empty left side.
    if (!factorIsEmpty(reference->_table_factor))
    {
        ASTPtr join;
        // For a JOIN b JOIN c, the first reference holds factor a. The first join takes it as its
        // left side with b on the right and is wrapped in a new reference. The second join then
        // takes that wrapper as its left side with c on the right, giving ((a JOIN b) JOIN c).
        while (ParserJoinedTableQuery().parse(pos, join, expected))
        {
            join->Cast<ASTJoinedTable>()._left_reference = std::move(reference);
            reference = std::make_shared<ASTTableReference>();
            reference->_joined_table = std::move(join);
        }
    }

    node = std::move(reference);
    return true;
}

const char * ParserTableFactorQuery::getName() const
{
    return "table factor";
}

/// ( [table_references] [single_table] ) | [single_table]
bool ParserTableFactorQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto factor = std::make_shared<ASTTableFactor>();

    // Inside brackets the reference list and the single table are both optional, are read in this
    // order, and only the closing bracket is required, so () yields an empty factor. Without a
    // bracket the single table's failure is ignored too, so this parser reports success even with
    // an empty factor.
    if (token(TokenType::OpeningRoundBracket, pos, expected))
    {
        /// Brackets nest table references; stop before the stack runs out.
        checkQueryNestingDepth();
        ParserTableReferencesQuery().parse(pos, factor->_references, expected);
        ParserSingleTableQuery().parse(pos, factor->_table_ident, expected);
        if (!token(TokenType::ClosingRoundBracket, pos, expected))
            return false;
    }
    else
        ParserSingleTableQuery().parse(pos, factor->_table_ident, expected);

    node = std::move(factor);
    return true;
}

const char * ParserSingleTableQuery::getName() const
{
    return "single table";
}

/// name [PARTITION (p, ...)] [AS alias] [index_hint ...]
bool ParserSingleTableQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto table = std::make_shared<ASTTableFactorTableIdent>();

    if (!ParserCompoundIdentifier(false).parse(pos, table->_tbl_name, expected))
        return false;

    // PARTITION commits to a bracketed name list; if the list is missing, the whole table fails.
    if (keyword("PARTITION", pos, expected) && !parseBracketedNameList(pos, expected, table->_partition_names))
        return false;

    // An alias is only read after AS, and once AS is seen a name is required.
    if (keyword("AS", pos, expected) && !ParserSqlCommonName(pos, expected, table->_alias, false))
        return false;

    parseCommaSeparatedList(std::make_unique<ParserTableFactorIndexHintQuery>(), pos, table->_index_hint_list,
                            expected);

    node = std::move(table);
    return true;
}

const char * ParserTableFactorIndexHintQuery::getName() const
{
    return "table factor index hint";
}

/// USE|IGNORE|FORCE INDEX|KEY FOR JOIN|ORDER BY|GROUP BY [name, ...]
bool ParserTableFactorIndexHintQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto hint = std::make_shared<ASTTableFactorIndexHint>();

    // USE selects the first table; any other start is matched against the IGNORE and FORCE table,
    // whose entries all begin with their own verb.
    if (keyword("USE", pos, expected))
        readHintWords(use_hint_words, pos, expected, *hint);
    else
        readHintWords(other_hint_words, pos, expected, *hint);

    // No keyword sequence matched, so this is not an index hint and the caller's hint list ends.
    if (hint->_hint_type == ASTTableFactorIndexHint::H_Unknown)
        return false;

    ASTPtr names;
    // The list of index names may be empty: USE INDEX FOR JOIN followed by no names still yields a
    // hint.
    parseCommaSeparatedList(std::make_unique<ParserIdentifier>(false, false), pos, names, expected);
    appendIdentifierNames(names, hint->_index_list);

    node = std::move(hint);
    return true;
}

const char * ParserJoinedTableQuery::getName() const
{
    return "joined table";
}

/// NATURAL [[INNER] JOIN | LEFT|RIGHT [OUTER] JOIN] table_factor
/// | join_words table_factor [ON expression] [USING (column, ...)]
bool ParserJoinedTableQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto join = std::make_shared<ASTJoinedTable>();

    bool natural = false;
    if (!parseJoinedType(pos, expected, *join, natural))
        return false;

    // A natural join takes no ON or USING, and its right side is stored directly as a table factor
    // rather than wrapped in a reference as below.
    if (natural)
    {
        if (!ParserTableFactorQuery().parse(pos, join->_right_table_factor, expected)
            || factorIsEmpty(join->_right_table_factor))
            return false;
        node = std::move(join);
        return true;
    }

    /// The right side is one table factor; further joins are read by the
    /// caller's loop with this join as their left side.
    auto right = std::make_shared<ASTTableReference>();
    // An empty right factor fails the join, so join words with no table after them are rejected.
    if (!ParserTableFactorQuery().parse(pos, right->_table_factor, expected) || factorIsEmpty(right->_table_factor))
        return false;
    join->_right_reference = std::move(right);

    // ON and USING are both optional and may both appear, ON first; each keyword commits to the
    // part it introduces.
    if (keyword("ON", pos, expected) && !ParserExpression(false).parse(pos, join->_on_expr, expected))
        return false;

    if (keyword("USING", pos, expected))
    {
        if (!token(TokenType::OpeningRoundBracket, pos, expected)
            || !parseCommaSeparatedList(std::make_unique<ParserCompoundIdentifier>(false), pos, join->_using_list,
                                        expected)
            || !token(TokenType::ClosingRoundBracket, pos, expected))
            return false;
    }

    node = std::move(join);
    return true;
}

}
