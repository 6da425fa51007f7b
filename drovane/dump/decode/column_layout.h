#pragma once
// Column layouts: per table (key "schema.table") the ordered list of its
// columns with a type word each. Layouts come from the controller (job
// request, answers to query messages) or from the server's column catalogue,
// and table-map events refresh their type codes.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dump/decode/row_decoder.h"
#include "dump/status.h"
#include "dump/stream/mysql_client.h"

struct st_mysql;

namespace dump
{

// Type word: the low 16 bits hold the column's type code from the table map,
// the high bits these flags.
inline constexpr uint32_t ColumnTypeMask = 0xffff;
inline constexpr uint32_t ColumnGenerateFlag = 0x80000000;
inline constexpr uint32_t ColumnCurrentTimestamp = 0x40000000;
inline constexpr uint32_t ColumnBinaryFlag = 0x20000000;

struct ColumnParam
{
    std::string Name;  // "col_name"
    uint32_t Type = 0; // "col_type"
    std::string Defs;  // "col_defs"
    // Not part of the controller's form, filled from the column catalogue: the
    // column holds unsigned numbers (COLUMN_TYPE says "unsigned").
    bool Unsigned = false;
    // Also internal: the fractional digits of a TIME, DATETIME or TIMESTAMP
    // column from the catalogue's COLUMN_TYPE (old forms keep them nowhere else).
    uint8_t Decimals = 0;
    // Also internal: a fixed-length binary type (BINARY, INET4, INET6, UUID).
    bool FixedBinary = false;
};

enum ModType : int32_t
{
    ModRemove = 0,
    ModSet = 1,
    ModRename = 2
};

struct ColumnStatMsg
{
    std::string TableName;               // "table_name"
    std::vector<ColumnParam> ColumnStat; // "columns"
    std::string OldName;                 // "old_name"
    int32_t ModType = 0;                 // "mod_type"
};

// One row of the server's column catalogue (NULL reads as empty text).
struct TbColumnName
{
    std::string CName, DType, CType, CDefault, Extra;
};

// Decodes the controller's JSON array of layout changes. Keys are matched
// ignoring letter case (an exact match first); unknown keys are ignored; a
// value of the wrong kind, or text that is not a JSON array (or null),
// fails.
Status DecodeColumnStatMsgs(std::string_view json, std::vector<ColumnStatMsg> & out);

// The layout a catalogue row gives before the table map adds its type code.
ColumnParam ColumnParamFromCatalog(const TbColumnName & row);

// Whether a catalogue default or extra text names CURRENT_TIMESTAMP, as
// MariaDB and MySQL write it ("current_timestamp()", "CURRENT_TIMESTAMP(3)",
// "on update current_timestamp()"), ignoring letter case.
bool IsCurrentTimestampDefault(std::string_view columnDefault);
bool IsOnUpdateCurrentTimestamp(std::string_view extra);

// Sets the type code part of each column's type word to the table map's
// code, keeping the flag bits.
void ApplyTypeCodes(std::vector<ColumnParam> & layout, const std::vector<uint8_t> & typeCodes);
// Whether every column's type word already holds the table map's code.
bool HasTypeCodes(const std::vector<ColumnParam> & layout, const std::vector<uint8_t> & typeCodes);

// A layout as the map hands it out: never changed once stored, so a holder
// may keep reading it while the map replaces it.
using LayoutPtr = std::shared_ptr<const std::vector<ColumnParam>>;

// The layouts of one job, shared between the parser task and the connection
// reader (which applies the controller's changes while the parser waits).
class LayoutMap
{
public:
    // Applies changes in list order: remove, set, rename (a rename onto its own
    // name leaves the layout in place).
    void dealRspQuery(const std::vector<ColumnStatMsg> & changes);

    // One layout, or null when the table has none. Costs no copy of the layout.
    LayoutPtr Get(const std::string & key) const;
    void Set(const std::string & key, std::vector<ColumnParam> layout);

private:
    mutable std::mutex mu_;
    std::map<std::string, LayoutPtr> tbColumnParamMap_;
};

// The server's column catalogue, read through a connection of its own (opened
// on first use, reopened after a failure) and kept per table key until it is
// forgotten. Only for the thread that owns it.
class ColumnCatalog
{
public:
    explicit ColumnCatalog(ServerAddress server) : server_(std::move(server)) { }

    // The catalogue's columns of schema.table, in order; empty when the table
    // is gone. `queried` tells whether the server was asked. The list stays
    // valid until the cache is changed (Forget, Clear, another table read).
    Status Columns(const std::string & schema, const std::string & table, const std::vector<ColumnParam> *& columns,
                   bool * queried = nullptr);
    // Reads the table again on its next use.
    void Forget(const std::string & schema, const std::string & table);
    void Clear() { cache_.clear(); }

private:
    ServerAddress server_;
    MysqlConnection conn_;
    std::map<std::string, std::vector<ColumnParam>> cache_;
};

// Whether the catalogue knows something about these table-map columns that
// the table map does not carry: signedness (when the table map holds none),
// the fractional digits of old-form TIME, DATETIME and TIMESTAMP columns, and
// fixed-length binary types (BINARY, INET4, INET6, UUID), whose trailing zero
// bytes the binlog drops.
bool CatalogCompletes(const TableColumns & columns, bool hasSignedness);

// Adds what the catalogue knows to the columns. False, and the columns left
// as they are, when the catalogue's column count differs (the table changed
// since the event was written).
bool CompleteFromCatalog(const std::vector<ColumnParam> & catalog, bool hasSignedness, TableColumns & columns);

// Reads the catalogue rows of one table, ordered by position, with schema and
// table passed as bound parameters of a prepared statement.
Status fetchColumnRows(st_mysql * conn, const std::string & schema, const std::string & table,
                       std::vector<TbColumnName> & rows);

// The statement fetchColumnRows runs (with its parameter markers).
extern const char * const kColumnQuery;

} // namespace dump
