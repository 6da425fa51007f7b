#pragma once
// Payloads of the messages a dump job sends: query, row, commit and GTID.
// Integers are little-endian; a text is a u32 byte count and the bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dump/decode/column_layout.h"
#include "dump/encode/frame.h" // AppendU32, AppendText

namespace dump
{

// Row message kinds.
inline constexpr uint8_t kRowKindWrite = 13;
inline constexpr uint8_t kRowKindUpdate = 14;
inline constexpr uint8_t kRowKindDelete = 15;

// Query message: schema, query, GTID, binlog file.
void EncodeQueryMsg(std::string & out, std::string_view schema, std::string_view query, std::string_view gtid,
                    std::string_view binlogFile);

// GTID message: GTID, binlog file. (A commit message has an empty payload.)
void EncodeGtidMsg(std::string & out, std::string_view gtid, std::string_view binlogFile);

// The column names and type words of a layout (count, names, types).
void packColumnStats(std::string & out, const std::vector<ColumnParam> & layout);

struct RowMsgHeader
{
    uint32_t rowNum = 0;
    std::string_view gtid;
    std::string_view binlogFile;
    uint8_t kind = kRowKindWrite;
    std::string_view schema;
    std::string_view table;
};

// The head of a row message: header, layout and the row count again; the
// images' values (each already a text field) follow it.
void EncodeRowMsgHead(std::string & out, const RowMsgHeader & header, const std::vector<ColumnParam> & layout);

// A whole row message: its head, then `values`.
void EncodeRowMsg(std::string & out, const RowMsgHeader & header, const std::vector<ColumnParam> & layout,
                  std::string_view values);

} // namespace dump
