/*
 * Serialises query, GTID and row message payloads into a cleared string, appending integers
 * little-endian and texts as a u32 count followed by the bytes. A row message is its head followed
 * by the row values, so the head can be sent on its own, with the values written after it.
 */
#include "dump/encode/payload.h"

namespace dump
{

void EncodeQueryMsg(std::string & out, std::string_view schema, std::string_view query, std::string_view gtid,
                    std::string_view binlogFile)
{
    out.clear();
    AppendText(out, schema);
    AppendText(out, query);
    AppendText(out, gtid);
    AppendText(out, binlogFile);
}

void EncodeGtidMsg(std::string & out, std::string_view gtid, std::string_view binlogFile)
{
    out.clear();
    AppendText(out, gtid);
    AppendText(out, binlogFile);
}

void packColumnStats(std::string & out, const std::vector<ColumnParam> & layout)
{
    // All names come first and then all type words, not interleaved per column.
    AppendU32(out, static_cast<uint32_t>(layout.size()));
    for (const auto & column : layout)
        AppendText(out, column.Name);
    for (const auto & column : layout)
        AppendU32(out, column.Type);
}

void EncodeRowMsgHead(std::string & out, const RowMsgHeader & header, const std::vector<ColumnParam> & layout)
{
    out.clear();
    // The reader depends on this exact order: row count, GTID, binlog file, kind byte, schema,
    // table, GTID again, a zero word, the column stats and the row count again.
    AppendU32(out, header.rowNum);
    AppendText(out, header.gtid);
    AppendText(out, header.binlogFile);
    out += static_cast<char>(header.kind);
    AppendText(out, header.schema);
    AppendText(out, header.table);
    AppendText(out, header.gtid);
    AppendU32(out, 0);
    packColumnStats(out, layout);
    AppendU32(out, header.rowNum);
}

void EncodeRowMsg(std::string & out, const RowMsgHeader & header, const std::vector<ColumnParam> & layout,
                  std::string_view values)
{
    EncodeRowMsgHead(out, header, layout);
    // This gives the same bytes that SendRowMsg(head, values) writes without joining them.
    out.append(values);
}

} // namespace dump
