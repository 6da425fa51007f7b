/*
 * Prints the MySQL table-definition nodes (option maps, columns, indexes, key parts, check
 * constraints, references and table-element lists) as SQL-like text for the test tree printer.
 * printDefinitionNode looks up the node's kind in a table of printers built once on first use and
 * hands the node to the matching function. Each function builds its text with append, which adds a
 * part only when it is not empty. Child nodes are printed through printTree, so nested expressions
 * and lists use the general printer's format.
 */
#include "parser/tests/definition_tree_printer.h"

#include <functional>
#include <unordered_map>

#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_constraint.h"
#include "parser/mysql/parser_declare_index.h"
#include "parser/mysql/parser_declare_option.h"
#include "parser/mysql/parser_declare_reference.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

namespace
{

using namespace vexo::sql::myparser;

std::string printOptions(const ASTDeclareOptions & options)
{
    // The check on out.size() > 1 tells whether any entry follows the opening brace, so every
    // entry except the first gets a ", " before it; two entries give "{engine: InnoDB, comment:
    // 'x'}".
    std::string out = "{";
    for (const auto & [key, value] : options._changes)
        out += (out.size() > 1 ? ", " : "") + key + ": " + printTree(value);
    return out + "}";
}

/// `text`, then " " and `part` when `part` is not empty.
std::string append(const std::string & text, const std::string & part)
{
    // Empty parts vanish without leaving extra spaces: append("", "KEY") is "KEY", append("KEY",
    // "") is "KEY", and append("CONSTRAINT c", "KEY") is "CONSTRAINT c KEY".
    return part.empty() ? text : text.empty() ? part : text + " " + part;
}

std::string printOptional(const ASTPtr & node)
{
    // A null child prints as the empty string, and append then drops it from the line.
    return node ? printTree(node) : "";
}

std::string printColumn(const ASTDeclareColumn & column)
{
    // The name and data type are always printed; the option map follows only when the column has
    // one.
    return append(column._name + " " + printTree(column._data_type), printOptional(column._column_options));
}

std::string printIndex(const ASTDeclareIndex & index)
{
    // modes is indexed by the mode value, so its entries must stay in the same order as the
    // index-mode values, ending with the one for I_Unknown.
    static const char * const modes[]
        = {"FULLTEXT INDEX", "FULLTEXT KEY", "SPATIAL INDEX", "SPATIAL KEY", "INDEX",  "KEY",
           "PRIMARY KEY",    "UNIQUE KEY",   "UNIQUE INDEX",  "FOREIGN KEY", "UNKNOWN"};
    std::string out = index._constraint_symbol.empty() ? "" : "CONSTRAINT " + index._constraint_symbol;
    // Any mode value past I_Unknown prints "<mode>" so that modes is never read out of range.
    out = append(out, index._index_mode <= ASTDeclareIndex::I_Unknown ? modes[index._index_mode] : "<mode>");
    out = append(out, index._index_name);
    // Only HASH is printed; every other index type leaves no text.
    if (index._index_type == ASTDeclareIndex::HASH)
        out = append(out, "USING HASH");
    out = append(out, printTree(index._index_columns));
    out = append(out, printOptional(index._index_options));
    return append(out, printOptional(index._reference_definition));
}

std::string printKeyPart(const IndexKeyPart & part)
{
    // A length of zero means no prefix length, so only the name is printed; a length of 10 on
    // column a gives "a(10)".
    return part._column_len ? part._column_name + "(" + std::to_string(part._column_len) + ")" : part._column_name;
}

std::string printConstraint(const ASTDeclareConstraint & constraint)
{
    std::string out = constraint._constraint_name.empty() ? "" : "CONSTRAINT " + constraint._constraint_name;
    out = append(out, "CHECK " + printTree(constraint._check_expression));
    // NOT ENFORCED is added only when the constraint is not enforced; an enforced check has no
    // suffix.
    return constraint._enforced ? out : out + " NOT ENFORCED";
}

std::string printReference(const ASTDeclareReference & reference)
{
    static const char * const matches[] = {"FULL", "PARTIAL", "SIMPLE"};
    static const char * const actions[] = {"RESTRICT", "CASCADE", "SET NULL", "NO ACTION", "SET DEFAULT"};
    // The match kind and both referential actions index the tables above directly, so their
    // entries follow the order of those values.
    return "REFERENCES " + reference._reference_table_name + " " + printTree(reference._reference_expression)
        + " MATCH " + matches[reference._kind] + " ON DELETE " + actions[reference._on_delete_option] + " ON UPDATE "
        + actions[reference._on_update_option];
}

std::string printCreateDefines(const ASTCreateDefines & defines)
{
    std::string out;
    // Each list is printed only when it is present; with all three null the result is the empty
    // string.
    if (defines._columns)
        out = append(out, "columns " + printTree(*defines._columns));
    if (defines._indices)
        out = append(out, "indices " + printTree(*defines._indices));
    if (defines._contraints)
        out = append(out, "constraints " + printTree(*defines._contraints));
    return out;
}

using Printer = std::function<std::string(const IAST &)>;

const std::unordered_map<int, Printer> & printers()
{
    // Built once on the first call to printers(), as a function-local static. Each entry casts the
    // node to the concrete type for its kind before printing it.
    static const std::unordered_map<int, Printer> table = {
        {T_DeclareOptions, [](const IAST & n) { return printOptions(n.Cast<ASTDeclareOptions>()); }},
        {T_DeclareColumn, [](const IAST & n) { return printColumn(n.Cast<ASTDeclareColumn>()); }},
        {T_DeclareIndex, [](const IAST & n) { return printIndex(n.Cast<ASTDeclareIndex>()); }},
        {T_IndexKeyPart, [](const IAST & n) { return printKeyPart(n.Cast<IndexKeyPart>()); }},
        {T_DeclareConstraint, [](const IAST & n) { return printConstraint(n.Cast<ASTDeclareConstraint>()); }},
        {T_DeclareReference, [](const IAST & n) { return printReference(n.Cast<ASTDeclareReference>()); }},
        {T_CreateDefines, [](const IAST & n) { return printCreateDefines(n.Cast<ASTCreateDefines>()); }},
    };
    return table;
}

}

std::optional<std::string> printDefinitionNode(const IAST & node)
{
    const auto & table = printers();
    auto it = table.find(node._kind);
    // Kinds with no entry in the table give nullopt, so the caller can print the node in some
    // other way.
    if (it == table.end())
        return std::nullopt;
    return it->second(node);
}

}
