// Column layouts: the controller's JSON form, layout changes, catalogue flags.

#include <gtest/gtest.h>

#include "dump/decode/column_layout.h"

namespace dump
{
namespace
{

// DecodeColumnStatMsgs matches keys without regard to case, but an exact spelling beats another
// whatever their order, so "table_name" gives d.u. Unknown keys are skipped, and so is a null
// under an ignored key.
TEST(ColumnLayoutTest, DecodesControllerJson)
{
    std::vector<ColumnStatMsg> out;
    ASSERT_TRUE(DecodeColumnStatMsgs(R"([{"TABLE_NAME":"d.t","table_name":"d.u","Mod_Type":1,
      "columns":[{"col_name":"a","COL_TYPE":3,"col_defs":"x,y","extra":true}],"old_name":null}])",
                                     out)
                    .ok());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].TableName, "d.u"); // the exact key wins
    EXPECT_EQ(out[0].ModType, 1);
    ASSERT_EQ(out[0].ColumnStat.size(), 1u);
    EXPECT_EQ(out[0].ColumnStat[0].Name, "a");
    EXPECT_EQ(out[0].ColumnStat[0].Type, 3u);
    EXPECT_EQ(out[0].ColumnStat[0].Defs, "x,y");

    // The same out vector is passed again: an empty array leaves it empty rather than keeping the
    // earlier message.
    ASSERT_TRUE(DecodeColumnStatMsgs("[]", out).ok());
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(DecodeColumnStatMsgs("null", out).ok());
    // An element with no known key is accepted, and col_type takes the full unsigned 32-bit range.
    ASSERT_TRUE(DecodeColumnStatMsgs(R"([{"col_type_x":1}])", out).ok());
    ASSERT_TRUE(DecodeColumnStatMsgs(R"([{"columns":[{"col_type":4294967295}]}])", out).ok());
    EXPECT_EQ(out[0].ColumnStat[0].Type, 4294967295u);

    // Each of these fails: no JSON, a non-array top level, a string or object where a number or
    // array belongs, a negative or fractional type, a non-object element, and a mod_type one past
    // the 32-bit range.
    const char * bad[] = {"",
                          "{",
                          "{}",
                          R"([{"mod_type":"1"}])",
                          R"([{"columns":{}}])",
                          R"([{"columns":[{"col_type":-1}]}])",
                          R"([{"columns":[{"col_type":1.5}]}])",
                          R"([{"table_name":5}])",
                          R"([1])",
                          R"([{"mod_type":4294967296}])"};
    for (const char * text : bad)
        EXPECT_FALSE(DecodeColumnStatMsgs(text, out).ok()) << text;
    // Nesting far deeper than a recursive parser's stack allows is refused.
    EXPECT_FALSE(DecodeColumnStatMsgs(std::string(1'000'000, '['), out).ok());
}

// A one-column layout with the given name, type code 3 and an empty definition text.
std::vector<ColumnParam> named(const char * name)
{
    return {{name, 3, "", false}};
}

TEST(ColumnLayoutTest, AppliesChangesInOrder)
{
    LayoutMap map;
    // The changes run in list order within one batch: the rename to d.c finds the layout of d.a
    // only because the ModSet before it has already stored it.
    map.dealRspQuery({{"d.a", named("a"), "", ModSet},
                      {"d.b", named("b"), "", ModSet},
                      {"d.c", {}, "d.a", ModRename},    // moves a to c
                      {"d.b", {}, "d.b", ModRename},    // same name: left in place
                      {"d.x", {}, "d.none", ModRename}, // nothing to move: empty layout
                      {"d.z", named("z"), "", 7}});     // unknown kind: ignored
    EXPECT_FALSE(map.Get("d.a"));
    EXPECT_EQ(map.Get("d.c")->at(0).Name, "a");
    EXPECT_EQ(map.Get("d.b")->at(0).Name, "b");
    EXPECT_TRUE(map.Get("d.x")->empty());
    EXPECT_FALSE(map.Get("d.z"));
    // A rename onto a key that already holds a layout replaces that layout and drops the old key;
    // ModRemove drops d.x.
    map.dealRspQuery({{"d.b", {}, "d.c", ModRename}, {"d.x", {}, "", ModRemove}});
    EXPECT_EQ(map.Get("d.b")->at(0).Name, "a"); // replaced by the old key's layout
    EXPECT_FALSE(map.Get("d.c"));
    EXPECT_FALSE(map.Get("d.x"));
}

TEST(ColumnLayoutTest, CatalogueFlags)
{
    struct
    {
        TbColumnName row;
        uint32_t flags;
        bool isUnsigned;
    } cases[] = {
        {{"a", "int", "int(10) unsigned", "", ""}, 0, true},
        {{"a", "bigint", "bigint(20)", "", ""}, 0, false},
        {{"a", "timestamp", "timestamp", "current_timestamp()", "on update current_timestamp()"},
         ColumnCurrentTimestamp,
         false},
        {{"a", "datetime", "datetime(3)", "current_timestamp(3)", ""}, ColumnCurrentTimestamp, false},
        {{"a", "datetime", "datetime", "CURRENT_TIMESTAMP", ""}, ColumnCurrentTimestamp, false},
        {{"a", "datetime", "datetime", "", "on update CURRENT_TIMESTAMP(6)"}, ColumnCurrentTimestamp, false},
        {{"a", "varchar", "varchar(20)", "'current_timestamp()'", ""}, 0, false}, // a quoted string default
        {{"a", "datetime", "datetime", "current_timestamp(x)", ""}, 0, false},
        {{"a", "int", "int(11)", "", "VIRTUAL GENERATED"}, ColumnGenerateFlag, false},
        {{"a", "int", "int(11)", "", "STORED GENERATED"}, ColumnGenerateFlag, false},
        {{"a", "VarBinary", "varbinary(3)", "", ""}, ColumnBinaryFlag, false},
        {{"a", "binary", "binary(3)", "", ""}, ColumnBinaryFlag, false},
        {{"a", "uuid", "uuid", "", ""}, 0, false},
    };
    for (const auto & c : cases)
    {
        // Unsigned comes from "unsigned" in the column type. ColumnCurrentTimestamp comes from
        // current_timestamp in the default or extra text, in either case, bare or with empty or
        // digit parentheses, but not inside a quoted string or with a non-digit argument.
        // ColumnGenerateFlag comes from a generated extra, and ColumnBinaryFlag from a binary or
        // varbinary data type in any case.
        ColumnParam p = ColumnParamFromCatalog(c.row);
        // Of these rows only datetime(3) yields fractional digits; FixedBinary holds for binary
        // and uuid but not for varbinary.
        EXPECT_EQ(p.Decimals, c.row.CType == "datetime(3)" ? 3 : 0) << c.row.CType;
        EXPECT_EQ(p.FixedBinary, c.row.DType == "binary" || c.row.DType == "uuid") << c.row.DType;
        EXPECT_EQ(p.Type, c.flags) << c.row.CDefault << c.row.Extra << c.row.DType;
        EXPECT_EQ(p.Unsigned, c.isUnsigned) << c.row.CType;
    }
}

TEST(ColumnLayoutTest, TypeCodesReplaceTheTypePartOnly)
{
    std::vector<ColumnParam> layout{{"a", 3 | ColumnGenerateFlag, "", false}, {"b", 15, "", false}};
    // Only the type part of each code changes: ColumnGenerateFlag, ORed onto the old code 3,
    // survives the new code 8.
    ApplyTypeCodes(layout, {8, 252});
    EXPECT_EQ(layout[0].Type, 8 | ColumnGenerateFlag);
    EXPECT_EQ(layout[1].Type, 252u);
}

} // namespace
} // namespace dump
