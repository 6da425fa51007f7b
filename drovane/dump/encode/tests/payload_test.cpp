// Message payloads, byte for byte.

#include <gtest/gtest.h>

#include "dump/encode/payload.h"

namespace dump
{
namespace
{

using namespace std::string_literals;

// A query message is four texts, each with an u32 length: schema, statement, GTID and file name.
TEST(PayloadTest, QueryMessage)
{
    std::string out = "stale";
    EncodeQueryMsg(out, "db", "CREATE TABLE t (a int)", "0-1-5", "binlog.000001");
    EXPECT_EQ(out,
              "\x02\0\0\0db"s
              "\x16\0\0\0CREATE TABLE t (a int)"s
              "\x05\0\0\0"
              "0-1-5"s
              "\x0d\0\0\0binlog.000001"s);
    EncodeQueryMsg(out, "", "BEGIN", "", "");
    // Empty fields still take their four length bytes.
    EXPECT_EQ(out, "\0\0\0\0\x05\0\0\0BEGIN\0\0\0\0\0\0\0\0"s);
}

TEST(PayloadTest, GtidMessage)
{
    std::string out;
    EncodeGtidMsg(out, "0-1-42", "f");
    EXPECT_EQ(out,
              "\x06\0\0\0"
              "0-1-42\x01\0\0\0f"s);
    EncodeGtidMsg(out, "", "");
    // Both texts empty gives two zero length words.
    EXPECT_EQ(out, std::string(8, '\0'));
}

TEST(PayloadTest, RowMessage)
{
    // The current-timestamp flag sets the top bits of the type word, as the 0x40 in the last byte
    // of 17's word shows.
    std::vector<ColumnParam> layout{{"id", 3, "", false}, {"ts", 17 | ColumnCurrentTimestamp, "", false}};
    std::string values;
    AppendText(values, "1");
    AppendText(values, "<nil>");
    RowMsgHeader header{1, "0-1-9", "b.1", kRowKindUpdate, "s", "t"};
    std::string out;
    EncodeRowMsg(out, header, layout, values);
    EXPECT_EQ(out,
              "\x01\0\0\0"s // row count
              "\x05\0\0\0"
              "0-1-9"s
              "\x03\0\0\0"
              "b.1"s
              "\x0e"s // update
              "\x01\0\0\0s\x01\0\0\0t"s
              "\x05\0\0\0"
              "0-1-9"s
              "\0\0\0\0"s // GTID again, empty text
              "\x02\0\0\0"s
              "\x02\0\0\0id\x02\0\0\0ts"s
              "\x03\0\0\0"s
              "\x11\0\0\x40"s // type words
              "\x01\0\0\0"s   // row count again
              "\x01\0\0\0"
              "1\x05\0\0\0<nil>"s);

    EncodeRowMsg(out, RowMsgHeader{0, "", "", kRowKindWrite, "", ""}, {}, "");
    // An empty message is 12 zero bytes (row count, GTID, file), then kind 0x0d, then 24 zero
    // bytes: schema, table, GTID, the empty text, column count and row count.
    EXPECT_EQ(out, "\0\0\0\0\0\0\0\0\0\0\0\0\x0d"s + std::string(24, '\0'));
}

} // namespace
} // namespace dump
