/*
 * Builds per-table column layouts (ColumnParam lists) from two sources. JSON layout-change
 * messages are decoded by DecodeColumnStatMsgs and applied by LayoutMap::dealRspQuery as set,
 * remove or rename, under a mutex, into shared immutable vectors. information_schema rows are read
 * by fetchColumnRows through a prepared statement, turned into ColumnParam by
 * ColumnParamFromCatalog and cached per "schema.table" by ColumnCatalog. CatalogCompletes tells
 * whether a decoded table still needs catalog facts, and CompleteFromCatalog copies them in.
 * ApplyTypeCodes and HasTypeCodes merge and compare binlog type codes in the masked type bits.
 */
#include "dump/decode/column_layout.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <fmt/format.h>
#include <mysql.h>

#include "dump/ascii_text.h"
#include "dump/decode/request_json.h"

namespace dump
{

// The two ? marks are bound as schema and table. The five selected columns must stay in the order
// that the result binds and the TbColumnName built in fetchColumnRows expect.
const char * const kColumnQuery = "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, COLUMN_DEFAULT, EXTRA "
                                  "FROM information_schema.columns WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? "
                                  "ORDER BY ORDINAL_POSITION";

namespace
{

// "current_timestamp", optionally followed by "()" or "(N)", ignoring case.
bool isCurrentTimestampCall(std::string_view text)
{
    // For example, " CURRENT_TIMESTAMP(6) " lowers to a rest of "(6)", inner "6", giving true.
    // "current_timestamp()" has an empty inner part, which all_of accepts. "current_timestamp("
    // fails because its last char is not ')'.
    std::string t = AsciiLowered(TrimSpace(text));
    static constexpr std::string_view kWord = "current_timestamp";
    if (t.compare(0, kWord.size(), kWord) != 0)
        return false;
    std::string_view rest = std::string_view(t).substr(kWord.size());
    if (rest.empty())
        return true;
    if (rest.front() != '(' || rest.back() != ')')
        return false;
    rest = rest.substr(1, rest.size() - 2);
    return std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "datetime(3)" -> 3 for the temporal types; 0 otherwise.
uint8_t temporalDecimals(std::string_view dataType, std::string_view columnType)
{
    std::string type = AsciiLowered(TrimSpace(dataType));
    if (type != "datetime" && type != "time" && type != "timestamp")
        return 0;
    size_t open = columnType.find('(');
    // Only one digit between parentheses is read: "datetime(3)" has '(' at 8 and ')' at 10, giving
    // 3. "datetime" or "datetime(0)" gives 0.
    if (open == std::string_view::npos || open + 2 >= columnType.size() || columnType[open + 2] != ')')
        return 0;
    char digit = columnType[open + 1];
    return digit >= '1' && digit <= '6' ? static_cast<uint8_t>(digit - '0') : 0;
}

// ---- JSON decoding ----

using JsonValue = rapidjson::Value;

Status decodeColumnParam(const JsonValue & v, ColumnParam & out)
{
    if (!v.IsObject())
        return Status::Error("a column is not an object");
    return DecodeJsonObject(v, {{"col_name", &out.Name}, {"col_type", &out.Type}, {"col_defs", &out.Defs}});
}

Status decodeColumnStatMsg(const JsonValue & v, ColumnStatMsg & out)
{
    if (!v.IsObject())
        return Status::Error("a layout change is not an object");
    Status s
        = DecodeJsonObject(v, {{"table_name", &out.TableName}, {"old_name", &out.OldName}, {"mod_type", &out.ModType}});
    if (!s.ok())
        return s;
    const JsonValue * columns = FindJsonMember(v, "columns");
    // A missing or null "columns" member leaves ColumnStat empty and still succeeds.
    if (!columns || columns->IsNull())
        return Status::Ok();
    if (!columns->IsArray())
        return Status::Error("\"columns\" is not an array");
    for (const auto & c : columns->GetArray())
    {
        // A failing entry stays partly filled in ColumnStat, but DecodeColumnStatMsgs then clears
        // the whole output.
        out.ColumnStat.emplace_back();
        s = decodeColumnParam(c, out.ColumnStat.back());
        if (!s.ok())
            return s;
    }
    return Status::Ok();
}

// Owns a prepared statement.
class Statement
{
public:
    // mysql_stmt_init may return null; get() then yields null and error() says "out of memory".
    explicit Statement(MYSQL * conn) : stmt_(mysql_stmt_init(conn)) { }
    ~Statement()
    {
        if (stmt_)
            mysql_stmt_close(stmt_);
    }
    Statement(const Statement &) = delete;
    Statement & operator=(const Statement &) = delete;
    MYSQL_STMT * get() const { return stmt_; }
    Status error(const char * what) const
    {
        return Status::Error(fmt::format("{}: {}", what, stmt_ ? mysql_stmt_error(stmt_) : "out of memory"));
    }

private:
    MYSQL_STMT * stmt_;
};

// The bind points at the caller's string bytes and at length, so both must outlive the execute
// call that reads them.
MYSQL_BIND stringParam(const std::string & value, unsigned long & length)
{
    MYSQL_BIND bind;
    std::memset(&bind, 0, sizeof bind);
    length = value.size();
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = const_cast<char *>(value.data());
    bind.buffer_length = value.size();
    bind.length = &length;
    return bind;
}

} // namespace

Status DecodeColumnStatMsgs(std::string_view json, std::vector<ColumnStatMsg> & out)
{
    // Output is emptied at the start and on any failure, so a caller never sees a partial list.
    out.clear();
    rapidjson::Document doc;
    Status parsed = ParseJson(json, doc); // iterative: deep nesting cannot exhaust the stack
    if (!parsed.ok())
        return parsed;
    // A JSON null means no changes and yields an empty list.
    if (doc.IsNull())
        return Status::Ok();
    if (!doc.IsArray())
        return Status::Error("table column infos are not a JSON array");
    for (const auto & v : doc.GetArray())
    {
        out.emplace_back();
        Status s = decodeColumnStatMsg(v, out.back());
        if (!s.ok())
        {
            out.clear();
            return s;
        }
    }
    return Status::Ok();
}

bool IsCurrentTimestampDefault(std::string_view columnDefault)
{
    return isCurrentTimestampCall(columnDefault);
}

bool IsOnUpdateCurrentTimestamp(std::string_view extra)
{
    std::string t = AsciiLowered(TrimSpace(extra));
    size_t at = t.find("on update ");
    // 10 is the length of "on update ". For example, "on update CURRENT_TIMESTAMP(3)" lowers to a
    // tail of "current_timestamp(3)", giving true. Only the first "on update " is checked.
    return at != std::string::npos && isCurrentTimestampCall(std::string_view(t).substr(at + 10));
}

ColumnParam ColumnParamFromCatalog(const TbColumnName & row)
{
    ColumnParam p;
    p.Name = row.CName;
    std::string extra = AsciiLowered(TrimSpace(row.Extra));
    // The match is exact after trimming and lowering, so "VIRTUAL GENERATED" matches but extra
    // words do not.
    if (extra == "virtual generated" || extra == "stored generated")
        p.Type |= ColumnGenerateFlag;
    if (IsCurrentTimestampDefault(row.CDefault) || IsOnUpdateCurrentTimestamp(row.Extra))
        p.Type |= ColumnCurrentTimestamp;
    if (EqualsIgnoreCase(row.DType, "binary") || EqualsIgnoreCase(row.DType, "varbinary"))
        p.Type |= ColumnBinaryFlag;
    // Any "unsigned" in the column type counts, for example "int(10) unsigned zerofill".
    p.Unsigned = AsciiLowered(row.CType).find("unsigned") != std::string::npos;
    p.Decimals = temporalDecimals(row.DType, row.CType);
    for (const char * fixed : {"binary", "inet4", "inet6", "uuid"})
        p.FixedBinary |= EqualsIgnoreCase(row.DType, fixed);
    return p;
}

void ApplyTypeCodes(std::vector<ColumnParam> & layout, const std::vector<uint8_t> & typeCodes)
{
    // Replaces only the masked type bits and keeps the flag bits; entries beyond the shorter of
    // the two lists are left as they are.
    for (size_t j = 0; j < layout.size() && j < typeCodes.size(); ++j)
        layout[j].Type = (layout[j].Type & ~ColumnTypeMask) | typeCodes[j];
}

bool HasTypeCodes(const std::vector<ColumnParam> & layout, const std::vector<uint8_t> & typeCodes)
{
    // Surplus entries on either side are ignored, so lists of different lengths can still compare
    // equal.
    for (size_t j = 0; j < layout.size() && j < typeCodes.size(); ++j)
        if ((layout[j].Type & ColumnTypeMask) != typeCodes[j])
            return false;
    return true;
}

void LayoutMap::dealRspQuery(const std::vector<ColumnStatMsg> & changes)
{
    // The whole batch is applied under one lock, so Get sees the map either before or after all of
    // it.
    std::lock_guard lock(mu_);
    for (const auto & change : changes)
    {
        switch (change.ModType)
        {
            case ModRemove:
                tbColumnParamMap_.erase(change.TableName);
                break;
            case ModSet:
                // A fresh vector is stored, so readers still holding the previous pointer keep the
                // old layout.
                tbColumnParamMap_[change.TableName]
                    = std::make_shared<const std::vector<ColumnParam>>(change.ColumnStat);
                break;
            case ModRename:
            {
                // Renaming a table to its own name changes nothing.
                if (change.OldName == change.TableName)
                    break;
                auto old = tbColumnParamMap_.find(change.OldName);
                LayoutPtr layout;
                if (old != tbColumnParamMap_.end())
                {
                    layout = std::move(old->second);
                    tbColumnParamMap_.erase(old);
                }
                // Renaming a table with no stored layout registers an empty layout under the new
                // name.
                if (!layout)
                    layout = std::make_shared<const std::vector<ColumnParam>>();
                tbColumnParamMap_[change.TableName] = std::move(layout);
                break;
            }
            default:
                break;
        }
    }
}

LayoutPtr LayoutMap::Get(const std::string & key) const
{
    std::lock_guard lock(mu_);
    auto it = tbColumnParamMap_.find(key);
    // Returns the shared pointer itself, so the layout stays usable after the lock is released and
    // after later changes to the map.
    return it == tbColumnParamMap_.end() ? nullptr : it->second;
}

void LayoutMap::Set(const std::string & key, std::vector<ColumnParam> layout)
{
    // The vector is built before the lock is taken, which keeps the locked section to a single map
    // assignment.
    auto stored = std::make_shared<const std::vector<ColumnParam>>(std::move(layout));
    std::lock_guard lock(mu_);
    tbColumnParamMap_[key] = std::move(stored);
}

Status ColumnCatalog::Columns(const std::string & schema, const std::string & table,
                              const std::vector<ColumnParam> *& columns, bool * queried)
{
    // queried stays false on a cache hit and is set true once a query is attempted, even if that
    // query fails.
    if (queried)
        *queried = false;
    const std::string key = schema + "." + table;
    auto cached = cache_.find(key);
    if (cached != cache_.end())
    {
        // Hands out a pointer into cache_ rather than a copy.
        columns = &cached->second;
        return Status::Ok();
    }
    if (!conn_.isOpen())
    {
        // The connection is opened lazily, with "mysql" as its database.
        Status opened = conn_.Open(server_, "mysql");
        if (!opened.ok())
            return opened;
    }
    if (queried)
        *queried = true;
    std::vector<TbColumnName> rows;
    Status fetched = fetchColumnRows(conn_.handle(), schema, table, rows);
    if (!fetched.ok())
    {
        // Closing on failure makes the next call open a fresh connection instead of reusing one in
        // an unknown state.
        conn_.Close(); // reopened on the next use
        return fetched;
    }
    std::vector<ColumnParam> layout;
    layout.reserve(rows.size());
    for (const auto & row : rows)
        layout.push_back(ColumnParamFromCatalog(row));
    // A table with no catalog rows caches an empty layout, so later calls do not query again until
    // Forget removes the key.
    columns = &(cache_[key] = std::move(layout));
    return Status::Ok();
}

void ColumnCatalog::Forget(const std::string & schema, const std::string & table)
{
    cache_.erase(schema + "." + table);
}

bool CatalogCompletes(const TableColumns & columns, bool hasSignedness)
{
    for (const auto & col : columns.columns)
    {
        // Integer types are the numeric ones minus float, double and the decimals. Their
        // signedness must come from the catalog when the binlog lacks it.
        bool integer = IsNumericType(col.type) && col.type != kTypeFloat && col.type != kTypeDouble
            && col.type != kTypeNewDecimal && col.type != kTypeDecimal;
        bool oldTemporal = col.type == kTypeTime || col.type == kTypeDatetime || col.type == kTypeTimestamp;
        bool maybeFixedBinary = col.realType == kTypeString && !col.padBinary; // BINARY, INET6, UUID
        // True at the first column that needs catalog facts; a table with no columns gives false.
        if ((integer && !hasSignedness) || oldTemporal || maybeFixedBinary)
            return true;
    }
    return false;
}

bool CompleteFromCatalog(const std::vector<ColumnParam> & catalog, bool hasSignedness, TableColumns & columns)
{
    // On a size mismatch nothing is changed and false is returned.
    if (catalog.size() != columns.columns.size())
        return false;
    for (size_t j = 0; j < columns.columns.size(); ++j)
    {
        // Signedness is overwritten only when the binlog had none, hiresDecimals is always
        // overwritten, and padBinary is only ever set, never cleared.
        if (!hasSignedness)
            columns.columns[j].isUnsigned = catalog[j].Unsigned;
        columns.columns[j].hiresDecimals = catalog[j].Decimals;
        columns.columns[j].padBinary |= catalog[j].FixedBinary;
    }
    return true;
}

Status fetchColumnRows(MYSQL * conn, const std::string & schema, const std::string & table,
                       std::vector<TbColumnName> & rows)
{
    rows.clear();
    Statement stmt(conn);
    if (!stmt.get())
        return stmt.error("prepare column query");
    if (mysql_stmt_prepare(stmt.get(), kColumnQuery, std::strlen(kColumnQuery)))
        return stmt.error("prepare column query");
    // paramLengths must stay alive until mysql_stmt_execute, since the binds point at it.
    unsigned long paramLengths[2];
    MYSQL_BIND params[2] = {stringParam(schema, paramLengths[0]), stringParam(table, paramLengths[1])};
    if (mysql_stmt_bind_param(stmt.get(), params))
        return stmt.error("bind column query");
    if (mysql_stmt_execute(stmt.get()))
        return stmt.error("run column query");

    constexpr int kColumns = 5;
    MYSQL_BIND results[kColumns];
    std::memset(results, 0, sizeof results);
    std::string buffers[kColumns];
    unsigned long lengths[kColumns] = {};
    my_bool nulls[kColumns] = {};
    for (int c = 0; c < kColumns; ++c)
    {
        // Each buffer holds 256 bytes; lengths still receives a value's full length when it is cut
        // short, which the check below relies on.
        buffers[c].resize(256);
        results[c].buffer_type = MYSQL_TYPE_STRING;
        results[c].buffer = buffers[c].data();
        results[c].buffer_length = buffers[c].size();
        results[c].length = &lengths[c];
        results[c].is_null = &nulls[c];
    }
    if (mysql_stmt_bind_result(stmt.get(), results))
        return stmt.error("bind column query result");
    for (;;)
    {
        int rc = mysql_stmt_fetch(stmt.get());
        if (rc == MYSQL_NO_DATA)
            break;
        // Besides end of data and 1, mysql_stmt_fetch can return MYSQL_DATA_TRUNCATED; such a row
        // is kept, and each cut value is refetched below.
        if (rc == 1)
            return stmt.error("read column query row");
        std::string values[kColumns];
        for (int c = 0; c < kColumns; ++c)
        {
            // A NULL value is left as an empty string.
            if (nulls[c])
                continue;
            if (lengths[c] <= buffers[c].size())
            {
                values[c].assign(buffers[c].data(), lengths[c]);
                continue;
            }
            // Longer than the bound buffer (a long default): fetch it whole.
            values[c].resize(lengths[c]);
            MYSQL_BIND whole;
            std::memset(&whole, 0, sizeof whole);
            whole.buffer_type = MYSQL_TYPE_STRING;
            whole.buffer = values[c].data();
            whole.buffer_length = values[c].size();
            // Offset 0 reads the whole value into the string, which has been resized to the full
            // length.
            if (mysql_stmt_fetch_column(stmt.get(), &whole, c, 0))
                return stmt.error("read column query value");
        }
        rows.push_back({values[0], values[1], values[2], values[3], values[4]});
    }
    return Status::Ok();
}

} // namespace dump
