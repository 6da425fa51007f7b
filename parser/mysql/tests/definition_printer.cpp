/*
 * Turns statement trees from the table-definition grammar back into SQL-like text, so tests can
 * compare a whole tree with one string. printDefinition looks up a printer by node kind in a
 * static table that is built once. Each printer calls printDefinition again on its child nodes, so
 * nested lists and names print the same way at every depth. Kinds that are not in the table fall
 * back to printTree. printDefinitionWithRest runs a rule through parseWithRule and appends any
 * unread text.
 */
#include "parser/mysql/tests/definition_printer.h"

#include <functional>
#include <unordered_map>

#include "parser/ast_expression_list.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/mysql/parser_rename_table.h"
#include "parser/mysql/parser_truncate_query.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

namespace
{

using namespace vexo::sql::myparser;

/// " WORD" when `on` holds.
std::string flag(bool on, const char * word)
{
    return on ? std::string(" ") + word : std::string();
}

/// " WORD text" when the child is set.
[[maybe_unused]] std::string clause(const char * word, const ASTPtr & child)
{
    return child ? std::string(" ") + word + " " + printDefinition(child) : std::string();
}

std::string printDropInfo(const char * what, const std::shared_ptr<DropExtraInfo> & info)
{
    // Indexed by the node's drop type: 0 prints RESTRICT, 1 prints CASCADE and 2 prints nothing. A
    // plain "DROP TABLE t" prints no trailing word, because it uses the empty entry.
    static const char * drop_types[] = {" RESTRICT", " CASCADE", ""};
    return std::string("DROP") + flag(info->_is_temporary, "TEMPORARY") + " " + what
        + flag(info->_if_exists, "IF EXISTS") + " " + printDefinition(info->_tbl_names) + drop_types[info->_drop_type];
}

using Printer = std::function<std::string(const IAST &)>;

const std::unordered_map<int, Printer> & printers()
{
    // A function-local static, so the table is built on the first call and shared by all later
    // calls.
    static const std::unordered_map<int, Printer> table = {
        {T_ExpressionList,
         [](const IAST & n) {
             std::string out;
             // Joins children with ", " but puts no separator before the first one. An empty list
             // prints as "[]".
             for (const auto & child : n.Cast<ASTExpressionList>()._children)
                 out += (out.empty() ? "" : ", ") + printDefinition(child);
             return "[" + out + "]";
         }},
        {T_DropTable, [](const IAST & n) { return printDropInfo("TABLE", n.Cast<ASTDropTable>()._drop_info); }},
        {T_DropView, [](const IAST & n) { return printDropInfo("VIEW", n.Cast<ASTDropView>()._drop_info); }},
        {T_DropIndex,
         [](const IAST & n) {
             // Both arrays are indexed directly by the node's algorithm and lock values, and their
             // order must match those values. For example, lock 2 prints SHARED.
             static const char * algorithms[] = {"DEFAULT", "INPLACE", "COPY"};
             static const char * locks[] = {"DEFAULT", "NONE", "SHARED", "EXCLUSIVE"};
             const auto & d = n.Cast<ASTDropIndex>();
             return "DROP INDEX " + d._index_name + " ON " + printDefinition(d._tbl_name) + " ALGORITHM "
                 + algorithms[d._alg_type] + " LOCK " + locks[d._lock_option];
         }},
        {T_DropDatabase,
         [](const IAST & n) {
             const auto & d = n.Cast<ASTDropDatabase>();
             return std::string(d._is_schema ? "DROP SCHEMA" : "DROP DATABASE") + flag(d._if_exists, "IF EXISTS") + " "
                 + d._db_name;
         }},
        {T_RenameTable,
         [](const IAST & n) { return "RENAME TABLE " + printDefinition(n.Cast<ASTRenameTable>()._rt_options); }},
        {T_RTOption,
         [](const IAST & n) {
             const auto & p = n.Cast<ASTRTOption>();
             return printDefinition(p._old_name) + " TO " + printDefinition(p._new_name);
         }},
        {T_TruncateTable,
         [](const IAST & n) { return "TRUNCATE " + printDefinition(n.Cast<ASTTruncateTable>()._tbl_name); }},
    };
    return table;
}

}

std::string printDefinition(const ASTPtr & node)
{
    // A null child prints as "<null>" rather than being dereferenced.
    if (!node)
        return "<null>";
    const auto & table = printers();
    auto it = table.find(node->_kind);
    return it == table.end() ? printTree(node) : it->second(*node);
}

std::string printDefinitionWithRest(IParser & rule, std::string_view text)
{
    auto result = parseWithRule(rule, text);
    if (!result.matched)
        return "<failed>";
    // The rest is appended only when the rule stopped before the end, giving for example "DROP
    // TABLE [t] | ,".
    return printDefinition(result.node) + (result.rest.empty() ? "" : " | " + result.rest);
}

}
