#pragma once
// Decoding of row images from the binlog's own byte layout.
//
// A table-map event gives one type code and a few metadata bytes per column;
// a rows event gives, per image, the bitmap of the columns it carries, a null
// bitmap over those columns and the packed values. The decoder works on plain
// byte spans, checks every read against the end of its input, and returns an
// error for a malformed or truncated event instead of reading past it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dump/status.h"

struct st_mariadb_rpl_event;

namespace dump
{

// Binlog column type codes the decoder knows.
enum ColumnTypeCode : uint8_t
{
    kTypeDecimal = 0,
    kTypeTiny = 1,
    kTypeShort = 2,
    kTypeLong = 3,
    kTypeFloat = 4,
    kTypeDouble = 5,
    kTypeNull = 6,
    kTypeTimestamp = 7,
    kTypeLongLong = 8,
    kTypeInt24 = 9,
    kTypeDate = 10,
    kTypeTime = 11,
    kTypeDatetime = 12,
    kTypeYear = 13,
    kTypeNewDate = 14,
    kTypeVarchar = 15,
    kTypeBit = 16,
    kTypeTimestamp2 = 17,
    kTypeDatetime2 = 18,
    kTypeTime2 = 19,
    kTypeJson = 245,
    kTypeNewDecimal = 246,
    kTypeEnum = 247,
    kTypeSet = 248,
    kTypeTinyBlob = 249,
    kTypeMediumBlob = 250,
    kTypeLongBlob = 251,
    kTypeBlob = 252,
    kTypeVarString = 253,
    kTypeString = 254,
    kTypeGeometry = 255,
};

// One column as the table map describes it.
struct ColumnDef
{
    uint8_t type = 0;     // the code the table map gives (254 for CHAR, ENUM and SET)
    uint8_t realType = 0; // the storage type (ENUM and SET resolved from the metadata)
    uint32_t meta = 0;    // decoded metadata: lengths, precision/scale, fractional digits
    bool isUnsigned = false;
    // A BINARY(n) column: the binlog drops trailing zero bytes, the value gets
    // them back up to its declared length.
    bool padBinary = false;
    // Fractional digits of an old-form TIMESTAMP, TIME or DATETIME column with
    // fractions (the table map does not carry them; the column catalogue does).
    uint8_t hiresDecimals = 0;
};

// The columns of one table map.
struct TableColumns
{
    std::vector<ColumnDef> columns;
};

// Builds the column list from the table map's type codes and metadata block.
Status ParseTableColumns(std::span<const uint8_t> types, std::span<const uint8_t> metadata, TableColumns & out);

// Marks the numeric columns unsigned from the signedness bitmap of the table
// map's optional metadata (one bit per numeric column, high bit first).
Status ApplySignedness(std::span<const uint8_t> bitmap, TableColumns & table);

// Whether a column type takes part in the signedness bitmap.
bool IsNumericType(uint8_t type);

enum class ValueKind : uint8_t
{
    Null,
    Signed,
    Unsigned,
    Float,
    Double,
    Text
};

// One decoded value. Text holds the bytes of strings and blobs and the text
// of decimals, dates and times.
struct RowValue
{
    ValueKind kind = ValueKind::Null;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    std::string text;
};

using RowImage = std::vector<RowValue>;

// What one rows event carries besides the table: its column count, the
// bitmap of the columns in the (before) image, for updates the bitmap of the
// after image, and the packed images.
struct RowsEventData
{
    uint32_t columnCount = 0;
    std::span<const uint8_t> presentBitmap;
    std::span<const uint8_t> afterBitmap; // updates only
    bool isUpdate = false;
    std::span<const uint8_t> rows;
};

// Decodes every image of a rows event into out[0, count). An update row
// gives two images, the before image then the after image. A column that an
// image does not carry is a null. TIMESTAMP values are shown in the local
// time zone.
//
// The images and value strings of `out` are reused: a caller that keeps `out`
// from one event to the next decodes without allocating once it has seen its
// largest event (a text buffer above 64 KiB is freed when its value is
// reused, not kept). Images from `count` on are left-overs of earlier events,
// kept only for their storage; `out.clear()` frees them. On an error `count`
// is 0.
Status DecodeRows(const TableColumns & table, const RowsEventData & event, std::vector<RowImage> & out, size_t & count);
// The same with `out` holding exactly the decoded images.
Status DecodeRows(const TableColumns & table, const RowsEventData & event, std::vector<RowImage> & out);

// Decodes one value of `column` at the front of `data`; `used` is the number
// of bytes it took.
Status DecodeValue(const ColumnDef & column, std::span<const uint8_t> data, RowValue & value, size_t & used);

// Adapters from the replication client's events. They check that every
// pointer the client hands over lies inside the event it received.
Status TableColumnsFromEvent(const st_mariadb_rpl_event & event, TableColumns & out);
Status RowsEventFromEvent(const st_mariadb_rpl_event & event, RowsEventData & out);
// The column names of a table map when the server logs them, else none.
std::vector<std::string> ColumnNamesFromEvent(const st_mariadb_rpl_event & event);

} // namespace dump
