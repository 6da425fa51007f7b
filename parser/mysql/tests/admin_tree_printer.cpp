/*
 * Turns administration statement trees into short text that reads like the statement, so tests can
 * compare trees as strings. printAdmin looks up the node's kind in a table of printers that is
 * built once; each printer casts the node to its concrete type and calls printAdmin again for
 * child nodes. Kinds that are not in the table go to the shared printTree. Small helpers write an
 * optional clause with its leading blank only when its field is set, so fields left at their
 * defaults leave no trace. Enumerated fields print by indexing fixed word arrays whose last slot
 * holds the empty or unknown word. printAdminRule runs a rule on text and adds the unread rest.
 */
#include "parser/mysql/tests/admin_tree_printer.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

#include "parser/ast_expression_list.h"
#include "parser/mysql/ast_instance_admin.h"
#include "parser/mysql/ast_lock_query.h"
#include "parser/mysql/ast_server_query.h"
#include "parser/mysql/ast_table_maintenance.h"
#include "parser/mysql/ast_tablespace_query.h"
#include "parser/mysql/ast_transaction_query.h"
#include "parser/mysql/ast_utility_query.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

using namespace vexo::sql::myparser;

namespace
{

/// " word text" when text is not empty.
std::string part(const char * word, const std::string & text)
{
    // For example, part("AS", "x") gives " AS x", and part("AS", "") gives "" so that no blank is
    // left behind.
    return text.empty() ? "" : std::string(" ") + word + " " + text;
}

// flag(true, "WORK") gives " WORK"; a false flag adds nothing.
std::string flag(bool on, const char * word)
{
    return on ? std::string(" ") + word : "";
}

// The text is put between single quotes as it is, with nothing inside changed.
std::string quoted(const std::string & text)
{
    return "'" + text + "'";
}

/// The logging prefix word of ANALYZE, OPTIMIZE, REPAIR and FLUSH (0, 1, 2).
template <typename Type>
std::string loggingPrefix(Type type)
{
    // The enum's integer value picks the word. For example, value 1 gives " LOCAL", and value 2
    // adds nothing, so a statement with no prefix prints plainly.
    static const char * words[] = {" NO_WRITE_TO_BINLOG", " LOCAL", ""};
    return words[static_cast<int>(type)];
}

std::string printLockOption(const ASTLTOption & o)
{
    // _lock_type is used directly as the index: 2 gives " WRITE", and 4 adds nothing. The alias
    // appears only when it is not empty.
    static const char * types[] = {" READ", " READ LOCAL", " WRITE", " LOW_PRIORITY WRITE", ""};
    return printAdmin(o._tbl_name) + part("AS", o._alias) + types[o._lock_type];
}

std::string printEndOfTransaction(const char * head, const TransactionOption & o)
{
    // WORK, then the chain word, then the release word, always in that order. For example, _chain
    // 1 with _release 2 gives " AND NO CHAIN", which is how "ROLLBACK AND NO CHAIN" prints.
    static const char * chains[] = {" AND CHAIN", " AND NO CHAIN", ""};
    static const char * releases[] = {" RELEASE", " NO RELEASE", ""};
    return head + flag(o._with_work, "WORK") + chains[static_cast<int>(o._chain)]
        + releases[static_cast<int>(o._release)];
}

std::string printAnalyze(const ASTAnalyzeTable & a)
{
    // The column list and the bucket count are written only when they are set, and a count of 0
    // counts as absent. "UPDATE HISTOGRAM ON c WITH 4 BUCKETS" therefore prints " HISTOGRAM [c]
    // BUCKETS 4", with [c] coming from the expression-list printer.
    std::string out = "ANALYZE" + loggingPrefix(a._type) + " TABLE " + printAdmin(a._tbl_names);
    if (a._col_names)
        out += " HISTOGRAM " + printAdmin(a._col_names);
    if (a._buckets != 0)
        out += " BUCKETS " + std::to_string(a._buckets);
    return out;
}

std::string printRepair(const ASTRepairTable & r)
{
    static const char * options[] = {" QUICK", " EXTENDED", " USE_FRM", ""};
    return "REPAIR" + loggingPrefix(r._type) + " TABLE " + printAdmin(r._tbl_names)
        + options[static_cast<int>(r._option)];
}

std::string printFlush(const ASTFlushQuery & f)
{
    // The flush option and the tables option each print after a blank through their own printers.
    // "FLUSH TABLES t1 WITH READ LOCK" becomes "FLUSH TABLES (t1) WITH READ LOCK".
    std::string out = "FLUSH" + loggingPrefix(f._flush_type);
    if (f._flush_option)
        out += " " + printAdmin(f._flush_option);
    if (f._tables_option)
        out += " " + printAdmin(f._tables_option);
    return out;
}

std::string printFlushOption(const ASTFlushOption & o)
{
    static const char * names[]
        = {"BINARY LOGS",     "ENGINE LOGS", "ERROR LOGS", "GENERAL LOGS", "HOSTS",          "LOGS",     "PRIVILEGES",
           "OPTIMIZER_COSTS", "RELAY LOGS",  "SLOW LOGS",  "STATUS",       "USER_RESOURCES", "<unknown>"};
    // _option_type indexes the 13 names, so index 0 gives "BINARY LOGS" and index 12 gives
    // "<unknown>". The channel clause appears only when a channel was named.
    return names[o._option_type] + part("FOR CHANNEL", o._channel_name);
}

std::string printFlushTables(const ASTFlushTables & t)
{
    std::string names;
    // The names are joined with ", " and put in parentheses. When there are no names, only
    // "TABLES" and the flags are printed.
    for (const auto & name : t._tbl_names)
        names += (names.empty() ? "" : ", ") + name;
    return "TABLES" + (names.empty() ? "" : " (" + names + ")") + flag(t._with_read_lock, "WITH READ LOCK")
        + flag(t._for_export, "FOR EXPORT");
}

std::string printCreateSrs(const ASTCreateSpatialReferenceSystem & s)
{
    // The clauses come in a fixed order whatever order they were written in: OR REPLACE, then IF
    // NOT EXISTS, then the SRID, then the optional quoted attributes.
    std::string out = std::string("CREATE") + flag(s._is_replace, "OR REPLACE") + " SPATIAL REFERENCE SYSTEM"
        + flag(s._if_not_exists, "IF NOT EXISTS") + " " + std::to_string(s._srid);
    if (!s._srs_name.empty())
        out += " NAME " + quoted(s._srs_name);
    if (!s._definition.empty())
        out += " DEFINITION " + quoted(s._definition);
    // ORGANIZATION prints when either the name or the id is set. A name of '' with id 5 prints "
    // ORGANIZATION '' IDENTIFIED BY 5".
    if (!s._org_name.empty() || s._org_id != 0)
        out += " ORGANIZATION " + quoted(s._org_name) + " IDENTIFIED BY " + std::to_string(s._org_id);
    if (!s._description.empty())
        out += " DESCRIPTION " + quoted(s._description);
    return out;
}

std::string printAlterInstance(const ASTAlterInstance & a)
{
    static const char * actions[] = {"A_Rotate_Innodb_Master_Key",
                                     "A_Rotate_Binlog_Master_Key",
                                     "A_Enable_Innodb_Redolog",
                                     "A_Disable_Innodb_Redolog",
                                     "A_Reload_TLS",
                                     "A_Reload_Rollback_On_Error",
                                     "A_Reload_Keying",
                                     "A_Unknown"};
    // _instance_action picks the name, and the channel and keyring clauses are added only when
    // they are not empty.
    return std::string("ALTER INSTANCE ") + actions[a._instance_action] + part("CHANNEL", a._channel_name)
        + part("KEYRING", a._reload_keyring);
}

/// " word {options}" when the option field is set.
std::string options(const char * word, const ASTPtr & node)
{
    // A null node leaves the clause out. A set node prints through printAdmin; for example, ALTER
    // UNDO TABLESPACE ... SET INACTIVE shows " INNODB {set_inactive: 1}".
    return node ? std::string(" ") + word + " " + printAdmin(node) : "";
}

/// [ENGINE name] [ENGINE_ATTRIBUTE 'text'] of a tablespace node.
template <typename Node>
std::string engineClauses(const Node & t)
{
    // ENGINE_ATTRIBUTE is quoted and appears only when it is not empty. The template fits any
    // tablespace node that has these two fields.
    return part("ENGINE", t._engine_name)
        + (t._engine_attribute.empty() ? "" : " ENGINE_ATTRIBUTE " + quoted(t._engine_attribute));
}

std::string undoTablespace(const char * verb, bool is_undo, const String & name)
{
    // Shared by the CREATE, ALTER and DROP tablespace printers, so UNDO always sits between the
    // verb and TABLESPACE.
    return verb + flag(is_undo, "UNDO") + " TABLESPACE " + name;
}

std::string printCreateTablespace(const ASTCreateTablespace & t)
{
    // An AUTOEXTEND_SIZE of 0 counts as unset and is left out. The INNODB and NDB option nodes
    // appear only when present.
    return undoTablespace("CREATE", t._is_undo, t._tablespace_name)
        + (t._file_name.empty() ? "" : " DATAFILE " + quoted(t._file_name))
        + (t._autoextend_size ? " AUTOEXTEND_SIZE " + std::to_string(t._autoextend_size) : "")
        + options("INNODB", t._innodb_extra) + options("NDB", t._ndb_extra) + engineClauses(t);
}

std::string printAlterTablespace(const ASTAlterTablespace & t)
{
    // The ALTER clauses print in this order: NDB options, RENAME TO, INNODB options, then the
    // engine clauses.
    return undoTablespace("ALTER", t._is_undo, t._tablespace_name) + options("NDB", t._ndb_extra)
        + part("RENAME TO", t._new_tablespace_name) + options("INNODB", t._innodb_extra) + engineClauses(t);
}

std::string printAlterLogfileGroup(const ASTAlterLogfileGroup & g)
{
    // The undo file is always printed in quotes. An initial size of 0 is left out.
    return "ALTER LOGFILE GROUP " + g._group_name + " UNDOFILE " + quoted(g._undo_file)
        + (g._initial_size ? " INITIAL_SIZE " + std::to_string(g._initial_size) : "") + flag(g._is_wait, "WAIT")
        + part("ENGINE", g._engine_name);
}

using Printer = std::function<std::string(const IAST &)>;

const std::unordered_map<int, Printer> & printers()
{
    // A function-local static, so the table is built once, on the first call, and all later
    // lookups share it. Each entry maps a node kind to a printer.
    static const std::unordered_map<int, Printer> table = {
        {T_ExpressionList,
         [](const IAST & n) {
             std::string out;
             // The children are joined with ", " inside brackets. An empty list prints "[]".
             for (const auto & child : n.Cast<ASTExpressionList>()._children)
                 out += (out.empty() ? "" : ", ") + printAdmin(child);
             return "[" + out + "]";
         }},
        {T_LockTable, [](const IAST & n) { return "LOCK TABLES " + printAdmin(n.Cast<ASTLockTable>()._lt_options); }},
        {T_LTOption, [](const IAST & n) { return printLockOption(n.Cast<ASTLTOption>()); }},
        {T_UnLockTable, [](const IAST &) { return std::string("UNLOCK TABLES"); }},
        {T_LockInstance, [](const IAST &) { return std::string("LOCK INSTANCE FOR BACKUP"); }},
        {T_UnLockInstance, [](const IAST &) { return std::string("UNLOCK INSTANCE"); }},
        {T_Savepoint, [](const IAST & n) { return "SAVEPOINT " + n.Cast<ASTSavepoint>()._identifier; }},
        {T_RollbackSavepoint,
         [](const IAST & n) { return "ROLLBACK TO SAVEPOINT " + n.Cast<ASTRollbackSavepoint>()._identifier; }},
        {T_ReleaseSavepoint,
         [](const IAST & n) { return "RELEASE SAVEPOINT " + n.Cast<ASTReleaseSavepoint>()._identifier; }},
        {T_StartTransaction,
         [](const IAST & n) {
             // The characteristics node prints through printAdmin. READ ONLY gives "[{read_only:
             // 1}]".
             return "START TRANSACTION " + printAdmin(n.Cast<ASTStartTransaction>()._trans_options);
         }},
        {T_BeginTransaction,
         [](const IAST & n) { return "BEGIN" + flag(n.Cast<ASTBeginTransaction>()._with_work, "WORK"); }},
        {T_CommitTransaction,
         [](const IAST & n) { return printEndOfTransaction("COMMIT", n.Cast<ASTCommitTransaction>()._option); }},
        {T_RollbackTransaction,
         [](const IAST & n) { return printEndOfTransaction("ROLLBACK", n.Cast<ASTRollbackTransaction>()._option); }},
        {T_AnalyzeTable, [](const IAST & n) { return printAnalyze(n.Cast<ASTAnalyzeTable>()); }},
        {T_CheckTable,
         [](const IAST & n) {
             const auto & c = n.Cast<ASTCheckTable>();
             // The options part, such as "{fast: 1}", is added only when the options node exists.
             return "CHECK TABLE " + printAdmin(c._tbl_names) + (c._options ? " " + printAdmin(c._options) : "");
         }},
        {T_ChecksumTable,
         [](const IAST & n) {
             static const char * types[] = {" QUICK", " EXTENDED", ""};
             const auto & c = n.Cast<ASTChecksumTable>();
             // _type indexes the words: 0 gives " QUICK", 1 gives " EXTENDED", and 2 adds nothing.
             return "CHECKSUM TABLE " + printAdmin(c._tbl_names) + types[static_cast<int>(c._type)];
         }},
        {T_OptimizeTable,
         [](const IAST & n) {
             const auto & o = n.Cast<ASTOptimizeTable>();
             return "OPTIMIZE" + loggingPrefix(o._type) + " TABLE " + printAdmin(o._tbl_names);
         }},
        {T_RepairTable, [](const IAST & n) { return printRepair(n.Cast<ASTRepairTable>()); }},
        {T_UseDB, [](const IAST & n) { return "USE " + n.Cast<ASTUseDB>()._db_name; }},
        {T_FlushQuery, [](const IAST & n) { return printFlush(n.Cast<ASTFlushQuery>()); }},
        {T_FlushOption, [](const IAST & n) { return printFlushOption(n.Cast<ASTFlushOption>()); }},
        {T_FlushTables, [](const IAST & n) { return printFlushTables(n.Cast<ASTFlushTables>()); }},
        {T_CreateSpatialReferenceSystem,
         [](const IAST & n) { return printCreateSrs(n.Cast<ASTCreateSpatialReferenceSystem>()); }},
        {T_DropSpatialReferenceSystem,
         [](const IAST & n) {
             const auto & d = n.Cast<ASTDropSpatialReferenceSystem>();
             return "DROP SPATIAL REFERENCE SYSTEM" + flag(d._if_exists, "IF EXISTS") + " " + std::to_string(d._srid);
         }},
        {T_CreateServer,
         [](const IAST & n) {
             const auto & s = n.Cast<ASTCreateServer>();
             // Unlike ALTER SERVER's caller-facing output of a set map, OPTIONS is written even
             // when the options node is null, and then it prints as "<null>", as the empty OPTIONS
             // () case shows.
             return "CREATE SERVER " + s._server_name + " WRAPPER " + s._wrapper_name + " OPTIONS "
                 + printAdmin(s._options);
         }},
        {T_AlterServer,
         [](const IAST & n) {
             const auto & s = n.Cast<ASTAlterServer>();
             return "ALTER SERVER " + s._server_name + " OPTIONS " + printAdmin(s._options);
         }},
        {T_DropServer,
         [](const IAST & n) {
             const auto & s = n.Cast<ASTDropServer>();
             return "DROP SERVER" + flag(s._if_exists, "IF EXISTS") + " " + s._server_name;
         }},
        {T_CreateTablespace, [](const IAST & n) { return printCreateTablespace(n.Cast<ASTCreateTablespace>()); }},
        {T_AlterTablespace, [](const IAST & n) { return printAlterTablespace(n.Cast<ASTAlterTablespace>()); }},
        {T_DropTablespace,
         [](const IAST & n) {
             const auto & t = n.Cast<ASTDropTablespace>();
             return undoTablespace("DROP", t._is_undo, t._tablespace_name) + part("ENGINE", t._engine_name);
         }},
        {T_CreateLogfileGroup,
         [](const IAST & n) {
             const auto & g = n.Cast<ASTCreateLogfileGroup>();
             return "CREATE LOGFILE GROUP " + g._group_name + " UNDOFILE " + quoted(g._undo_file)
                 + options("OPTIONS", g._extra_option) + part("ENGINE", g._engine_name);
         }},
        {T_AlterLogfileGroup, [](const IAST & n) { return printAlterLogfileGroup(n.Cast<ASTAlterLogfileGroup>()); }},
        {T_DropLogfileGroup,
         [](const IAST & n) {
             const auto & g = n.Cast<ASTDropLogfileGroup>();
             return "DROP LOGFILE GROUP " + g._group_name + part("ENGINE", g._engine_name);
         }},
        {T_AlterInstance, [](const IAST & n) { return printAlterInstance(n.Cast<ASTAlterInstance>()); }},
    };
    return table;
}

}

std::string printAdmin(const ASTPtr & node)
{
    // A missing node prints as "<null>" instead of being looked up.
    if (!node)
        return "<null>";
    const auto & table = printers();
    auto it = table.find(node->_kind);
    // Kinds that have no entry here fall back to the common tree printer.
    return it == table.end() ? printTree(node) : it->second(*node);
}

std::string printAdminRule(IParser & rule, std::string_view text)
{
    // The text is parsed with the given rule. The result says whether it matched and holds the
    // tree and the unread rest.
    auto result = parseWithRule(rule, text);
    if (!result.matched)
        return "<failed>";
    // For example, a rule that stops after "rg" prints "<null> | rg TYPE = USER" when it matched
    // without building a tree.
    return printAdmin(result.node) + (result.rest.empty() ? "" : " | " + result.rest);
}

}
