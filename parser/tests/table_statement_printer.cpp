/*
 * Turns the statement nodes of the MySQL table-definition grammar into SQL-like text for test
 * expectations. printTableStatementNode looks up the node's kind in a map of printers that is
 * built once. Each printer casts the node to its concrete type and joins its fields, rendering
 * child nodes through printTree. Enum fields become words by indexing static string arrays, so
 * each array's order must follow its enum's numbering. The helpers return either a leading space
 * plus the clause or an empty string, so clauses that were not written drop out without doubled
 * spaces.
 */
#include "parser/tests/table_statement_printer.h"

#include <functional>
#include <unordered_map>

#include "parser/mysql/ast_create_table.h"
#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/mysql/parser_declare_partition.h"
#include "parser/mysql/parser_declare_partition_options.h"
#include "parser/mysql/parser_declare_subpartition.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/mysql/parser_rename_table.h"
#include "parser/mysql/parser_truncate_query.h"
#include "parser/parser_sequence_query.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

namespace
{

using namespace vexo::sql::myparser;

/// " WORD" when `on` holds.
std::string flag(bool on, const char * word)
{
    // Because the space comes first, the result can be appended straight after the previous word.
    // For example, flag(true, "TEMPORARY") after "DROP" gives "DROP TEMPORARY".
    return on ? std::string(" ") + word : std::string();
}

/// " WORD text" when the child is set.
std::string clause(const char * word, const ASTPtr & child)
{
    // A null child leaves out the whole clause, keyword included.
    return child ? std::string(" ") + word + " " + printTree(child) : std::string();
}

std::string printDropInfo(const char * what, const std::shared_ptr<DropExtraInfo> & info)
{
    // Indexed by _drop_type: the first value prints RESTRICT, the second CASCADE, and the third
    // nothing, so the print then ends right after the names.
    static const char * drop_types[] = {" RESTRICT", " CASCADE", ""};
    // IF EXISTS comes after the object word, as in DROP TEMPORARY TABLE IF EXISTS [db.t1, t2]
    // CASCADE.
    return std::string("DROP") + flag(info->_is_temporary, "TEMPORARY") + " " + what
        + flag(info->_if_exists, "IF EXISTS") + " " + printTree(info->_tbl_names) + drop_types[info->_drop_type];
}

std::string printCreateView(const ASTCreateView & v)
{
    static const char * algorithms[] = {"UNDEFINED", "MERGE", "TEMPTABLE"};
    static const char * securities[] = {"DEFINER", "INVOKER"};
    // The last entry is empty, so the fourth check value prints no WITH clause.
    static const char * checks[]
        = {" WITH CASCADED CHECK OPTION", " WITH LOCAL CHECK OPTION", " WITH CHECK OPTION", ""};
    std::string out = v._is_replace ? "CREATE OR REPLACE" : "CREATE";
    // A_Unknown means no ALGORITHM clause. Any other value indexes algorithms, so value 1 prints
    // ALGORITHM = MERGE.
    if (v._alogrithm_type != ASTCreateView::A_Unknown)
        out += std::string(" ALGORITHM = ") + algorithms[v._alogrithm_type];
    // An empty definer string leaves out the DEFINER clause.
    if (!v._define_user.empty())
        out += " DEFINER = " + v._define_user;
    if (v._sql_security != ASTCreateView::S_Unknown)
        out += std::string(" SQL SECURITY ") + securities[v._sql_security];
    out += " VIEW " + v._view_name;
    // The column list is printed by printTree, with no extra parentheses added here.
    if (v._column_list)
        out += " " + printTree(v._column_list);
    return out + clause("AS", v._as_select) + checks[v._with_check_option];
}

std::string printAlterView(const ASTAlterView & v)
{
    static const char * algorithms[] = {"UNDEFINED", "MERGE", "TEMPTABLE"};
    static const char * securities[] = {" SQL SECURITY DEFINER", " SQL SECURITY INVOKER", ""};
    static const char * checks[] = {" WITH CASCADED CHECK OPTION", " WITH LOCAL CHECK OPTION", ""};
    // There is no unknown check here, so ALGORITHM is always printed, taken straight from
    // _alg_type.
    std::string out = std::string("ALTER ALGORITHM = ") + algorithms[v._alg_type];
    if (!v._defined_user.empty())
        out += " DEFINER = " + v._defined_user;
    // The third security entry is empty, so SQL SECURITY disappears for that value.
    out += std::string(securities[v._sql_security]) + " VIEW " + printTree(v._view_name);
    std::string columns;
    // Column names are joined with ", " and wrapped in parentheses only when there is at least
    // one. For example, a and b give " (a, b)".
    for (const auto & column : v._column_lists)
        columns += (columns.empty() ? "" : ", ") + column;
    if (!columns.empty())
        out += " (" + columns + ")";
    return out + clause("AS", v._select_stmt) + checks[v._ck_option];
}

/// METHOD [ALGORITHM = n] expression
std::string printPartitionMethod(ASTDeclarePartitionOptions::PartitionType type,
                                 ASTDeclarePartitionOptions::PartitionKeyAlgo algo, const ASTPtr & expression)
{
    // Position 6 prints "?" for a type outside the six named methods. The third algorithm entry is
    // empty, so a method with that value prints as, for example, "HASH a".
    static const char * types[] = {"LIST", "RANGE", "HASH", "LINEAR HASH", "KEY", "LINEAR KEY", "?"};
    static const char * algos[] = {" ALGORITHM = 1", " ALGORITHM = 2", ""};
    return std::string(types[type]) + algos[algo] + " " + printTree(expression);
}

std::string printPartitionOptions(const ASTDeclarePartitionOptions & p)
{
    std::string out = "PARTITION BY " + printPartitionMethod(p._partition_type, p._pkey_algo, p._partition_expression);
    // A zero count prints nothing. SUBPARTITION BY appears only when the subpartition type is not
    // P_Unknown.
    if (p._partition_num)
        out += " PARTITIONS " + std::to_string(p._partition_num);
    if (p._subpartition_type != ASTDeclarePartitionOptions::P_Unknown)
        out += " SUBPARTITION BY "
            + printPartitionMethod(p._subpartition_type, p._sub_pkey_algo, p._subpartition_expression);
    if (p._subpartition_num)
        out += " SUBPARTITIONS " + std::to_string(p._subpartition_num);
    // The declared partitions come last, after a single space, when present.
    return out + (p._declare_partitions ? " " + printTree(p._declare_partitions) : "");
}

std::string printPartition(const ASTDeclarePartition & p)
{
    // LESS THAN and IN appear only for the bounds that are set, so a range partition reads
    // "PARTITION p0 LESS THAN 10".
    return "PARTITION " + p._partition_name + clause("LESS THAN", p._less_than) + clause("IN", p._in_expression)
        + (p._options ? " " + printTree(p._options) : "") + (p._subpartitions ? " " + printTree(p._subpartitions) : "");
}

/// " text" when the child is set.
std::string optional(const ASTPtr & child)
{
    return child ? " " + printTree(child) : std::string();
}

std::string printCreateTable(const ASTCreateTable & t)
{
    // The database prefix and its dot appear only when a database is named. An empty table name
    // prints as <no name>, and LIKE follows directly after the name.
    std::string out = std::string("CREATE") + flag(t._temporary, "TEMPORARY") + " TABLE"
        + flag(t._if_not_exists, "IF NOT EXISTS") + " " + (t._database.empty() ? "" : t._database + ".")
        + (t._table.empty() ? "<no name>" : t._table) + clause("LIKE", t._like_table);
    // Here the column list is wrapped in parentheses by this printer itself.
    if (t._columns_list)
        out += " (" + printTree(t._columns_list) + ")";
    out += optional(t._table_options) + optional(t._partition_options) + flag(t._is_ignore, "IGNORE")
        + flag(t._is_replace, "REPLACE") + clause("AS", t._as_select);
    // The tags list is also wrapped in parentheses after TAGS.
    if (t._td_tags)
        out += " TAGS (" + printTree(t._td_tags) + ")";
    // A partition count of zero is left out.
    if (t._td_partitions)
        out += " PARTITIONS " + std::to_string(t._td_partitions);
    return out;
}

std::string printCreateIndex(const ASTCreateIndex & i)
{
    // Both arrays end with UNKNOWN. ALGORITHM and LOCK are always printed, even with DEFAULT, so
    // every CREATE INDEX print ends with both.
    static const char * algorithms[] = {"DEFAULT", "INPLACE", "COPY", "UNKNOWN"};
    static const char * locks[] = {"DEFAULT", "NONE", "SHARED", "EXCLUSIVE", "UNKNOWN"};
    return std::string("CREATE") + flag(i._is_unique, "UNIQUE") + flag(i._is_fulltext, "FULLTEXT")
        + flag(i._is_spatial, "SPATIAL") + " INDEX " + printTree(i._index_name)
        + (i._index_type.empty() ? "" : " USING " + i._index_type) + " ON " + printTree(i._tbl_name) + " "
        + printTree(i._key_parts) + optional(i._index_options) + " ALGORITHM " + algorithms[i._algorithm_option]
        + " LOCK " + locks[i._lock_option];
}

std::string printSequenceDefinition(const SequenceDefinition & d)
{
    // All seven numbers and the cycle flag are printed every time, so the text does not show which
    // options the statement spelled out.
    return "(start " + std::to_string(d._start) + ", increment " + std::to_string(d._increment) + ", cache "
        + std::to_string(d._cache) + ", min " + std::to_string(d._min_value) + ", max " + std::to_string(d._max_value)
        + ", round " + std::to_string(d._round) + ", restart " + std::to_string(d._restart)
        + (d._cycle ? ", cycle)" : ", nocycle)");
}

std::string printCreateSequence(const ASTCreateSequence & q)
{
    // OR REPLACE comes before TEMPORARY and UNLOGGED. The data type, the definition, the table
    // options and OWNED BY follow the name, in that order.
    return std::string("CREATE") + flag(q._is_replace, "OR REPLACE") + flag(q._is_temporary, "TEMPORARY")
        + flag(q._is_unlogged, "UNLOGGED") + " SEQUENCE" + flag(q._if_not_exists, "IF NOT EXISTS") + " "
        + printTree(q._seq_name) + clause("AS", q._data_type) + " " + printSequenceDefinition(q._seq_def)
        + optional(q._table_options) + clause("OWNED BY", q._owned_by);
}

using Printer = std::function<std::string(const IAST &)>;

const std::unordered_map<int, Printer> & printers()
{
    // A function-local static, so it is built on the first call and reused after. The keys are
    // node kinds, matched against IAST::_kind.
    static const std::unordered_map<int, Printer> table = {
        {T_DropTable, [](const IAST & n) { return printDropInfo("TABLE", n.Cast<ASTDropTable>()._drop_info); }},
        {T_DropView, [](const IAST & n) { return printDropInfo("VIEW", n.Cast<ASTDropView>()._drop_info); }},
        {T_DropIndex,
         [](const IAST & n) {
             // DROP INDEX also always prints both ALGORITHM and LOCK, indexed by _alg_type and
             // _lock_option.
             static const char * algorithms[] = {"DEFAULT", "INPLACE", "COPY"};
             static const char * locks[] = {"DEFAULT", "NONE", "SHARED", "EXCLUSIVE"};
             const auto & d = n.Cast<ASTDropIndex>();
             return "DROP INDEX " + d._index_name + " ON " + printTree(d._tbl_name) + " ALGORITHM "
                 + algorithms[d._alg_type] + " LOCK " + locks[d._lock_option];
         }},
        {T_DropDatabase,
         [](const IAST & n) {
             const auto & d = n.Cast<ASTDropDatabase>();
             // _is_schema only changes the keyword. IF EXISTS sits between the keyword and the
             // database name.
             return std::string(d._is_schema ? "DROP SCHEMA" : "DROP DATABASE") + flag(d._if_exists, "IF EXISTS") + " "
                 + d._db_name;
         }},
        {T_RenameTable,
         [](const IAST & n) { return "RENAME TABLE " + printTree(n.Cast<ASTRenameTable>()._rt_options); }},
        {T_RTOption,
         [](const IAST & n) {
             const auto & p = n.Cast<ASTRTOption>();
             // Each rename pair prints as "old TO new". RENAME TABLE prints the list of these
             // pairs, as in RENAME TABLE [a TO b, db.c TO db.d].
             return printTree(p._old_name) + " TO " + printTree(p._new_name);
         }},
        {T_CreateView, [](const IAST & n) { return printCreateView(n.Cast<ASTCreateView>()); }},
        {T_AlterView, [](const IAST & n) { return printAlterView(n.Cast<ASTAlterView>()); }},
        {T_DeclarePartitionOptions,
         [](const IAST & n) { return printPartitionOptions(n.Cast<ASTDeclarePartitionOptions>()); }},
        {T_DeclarePartition, [](const IAST & n) { return printPartition(n.Cast<ASTDeclarePartition>()); }},
        {T_DeclareSubPartition,
         [](const IAST & n) {
             const auto & s = n.Cast<ASTDeclareSubPartition>();
             // The options follow the logical name only when set.
             return "SUBPARTITION " + s._logical_name + (s._options ? " " + printTree(s._options) : "");
         }},
        {T_CreateTable, [](const IAST & n) { return printCreateTable(n.Cast<ASTCreateTable>()); }},
        {T_CreateIndex, [](const IAST & n) { return printCreateIndex(n.Cast<ASTCreateIndex>()); }},
        {T_CreateDatabase,
         [](const IAST & n) {
             const auto & d = n.Cast<ASTCreateDatabase>();
             // IF NOT EXISTS is driven by _is_not_exists, and the create options come last when
             // set.
             return std::string(d._is_schema ? "CREATE SCHEMA" : "CREATE DATABASE")
                 + flag(d._is_not_exists, "IF NOT EXISTS") + " " + d._db_name + optional(d._create_option);
         }},
        {T_AlterDatabase,
         [](const IAST & n) {
             const auto & d = n.Cast<ASTAlterDatabase>();
             // The keyword strings carry their own trailing space, so the database name follows
             // directly.
             return std::string(d._is_schema ? "ALTER SCHEMA " : "ALTER DATABASE ") + d._db_name
                 + optional(d._alter_option);
         }},
        {T_CreateSequence, [](const IAST & n) { return printCreateSequence(n.Cast<ASTCreateSequence>()); }},
        {T_AlterSequence,
         [](const IAST & n) {
             const auto & q = n.Cast<ASTAlterSequence>();
             // ALTER SEQUENCE prints the full definition, the same way CREATE SEQUENCE does.
             return "ALTER SEQUENCE" + flag(q._if_exists, "IF EXISTS") + " " + printTree(q._seq_name) + " "
                 + printSequenceDefinition(q._seq_def);
         }},
        {T_DropSequence,
         [](const IAST & n) {
             const auto & q = n.Cast<ASTDropSequence>();
             return std::string("DROP") + flag(q._is_temporary, "TEMPORARY") + " SEQUENCE"
                 + flag(q._if_exists, "IF EXISTS") + " " + printTree(q._seq_names);
         }},
        {T_TruncateTable, [](const IAST & n) { return "TRUNCATE " + printTree(n.Cast<ASTTruncateTable>()._tbl_name); }},
    };
    return table;
}

}

std::optional<std::string> printTableStatementNode(const IAST & node)
{
    const auto & table = printers();
    // The node's _kind picks the printer. Kinds that are not in the map give nullopt, which leaves
    // the node to other printing cases.
    auto it = table.find(node._kind);
    if (it == table.end())
        return std::nullopt;
    // The printer receives the node as IAST and casts it to the type that its kind names.
    return it->second(node);
}

}
