// Row image decoding from hand-built table-map metadata and row bytes.

#include <cstdlib>
#include <ctime>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "dump/decode/row_decoder.h"
#include "dump/decode/value_text.h"

namespace dump
{
namespace
{

// Turns pairs of hex digits into bytes; an odd trailing digit is dropped, and a non-hex pair makes
// std::stoi throw.
std::vector<uint8_t> hex(std::string_view text)
{
    std::vector<uint8_t> out;
    for (size_t k = 0; k + 1 < text.size(); k += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(k, 2)), nullptr, 16)));
    return out;
}

// Runs a one-column table map through ParseTableColumns, so a case gets the same ColumnDef a real
// event would. A parse failure is reported and a default ColumnDef returned. isUnsigned is set
// directly afterwards, in place of ApplySignedness.
ColumnDef column(uint8_t type, std::string_view metaHex, bool isUnsigned = false)
{
    TableColumns table;
    std::vector<uint8_t> types{type};
    std::vector<uint8_t> meta = hex(metaHex);
    Status s = ParseTableColumns(types, meta, table);
    EXPECT_TRUE(s.ok()) << s.message();
    ColumnDef col = table.columns.empty() ? ColumnDef{} : table.columns[0];
    col.isUnsigned = isUnsigned;
    return col;
}

// Gives the text the row message uses: quoted strings with escapes, bare numbers, and <nil> for a
// null.
std::string render(const RowValue & v, uint8_t type, bool hexBlob = false)
{
    std::string out;
    AppendValueText(v, type, hexBlob, out);
    return out;
}

class RowDecoderTest : public ::testing::Test
{
protected:
    // TIMESTAMP values are rendered in the local time zone, so each test pins TZ to UTC and calls
    // tzset to make the change take effect; the old TZ is kept so it can be put back.
    void SetUp() override
    {
        const char * tz = std::getenv("TZ"); // NOLINT(concurrency-mt-unsafe): the tests run on one thread
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1); // NOLINT(concurrency-mt-unsafe): the tests run on one thread
        tzset();
    }
    void TearDown() override
    {
        // A TZ that was unset before the test is restored as unset, not as an empty value.
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1); // NOLINT(concurrency-mt-unsafe): the tests run on one thread
        else
            unsetenv("TZ"); // NOLINT(concurrency-mt-unsafe): the tests run on one thread
        tzset();
    }
    std::optional<std::string> savedTz_;
};

// One value: column type code, metadata in hex, signedness, packed bytes in hex and the rendered
// text.
struct ValueCase
{
    const char * name;
    uint8_t type;
    const char * meta;
    bool isUnsigned;
    const char * data;
    const char * expected;
};

// Integers are little-endian: "0080" is 0x8000, so -32768 when signed. The same byte ff is -1 or
// 255 depending only on isUnsigned, so signedness comes from the column, not the type code.
// Decimals, dates, times and strings render quoted; integers and floats render bare.
const ValueCase kValueCases[] = {
    {"tiny signed", kTypeTiny, "", false, "ff", "-1"},
    {"tiny unsigned", kTypeTiny, "", true, "ff", "255"},
    {"short min", kTypeShort, "", false, "0080", "-32768"},
    {"int24 max", kTypeInt24, "", false, "ffff7f", "8388607"},
    {"int24 signed", kTypeInt24, "", false, "ffffff", "-1"},
    {"int24 unsigned", kTypeInt24, "", true, "ffffff", "16777215"},
    {"int unsigned max", kTypeLong, "", true, "ffffffff", "4294967295"},
    {"int min", kTypeLong, "", false, "00000080", "-2147483648"},
    {"bigint unsigned max", kTypeLongLong, "", true, "ffffffffffffffff", "18446744073709551615"},
    {"bigint min", kTypeLongLong, "", false, "0000000000000080", "-9223372036854775808"},
    {"float", kTypeFloat, "04", false, "0000c03f", "1.5"},
    {"double exponent", kTypeDouble, "08", false, "0000000080842e41", "1e+06"},
    {"double small", kTypeDouble, "08", false, "f168e388b5f8e4be", "-1e-05"},
    {"year", kTypeYear, "", false, "7c", "2024"},
    {"year zero", kTypeYear, "", false, "00", "0"},
    {"decimal negative", kTypeNewDecimal, "0a02", false, "7ffffb2dc7", "\"-1234.56\""},
    {"decimal positive", kTypeNewDecimal, "0a02", false, "800004d238", "\"1234.56\""},
    {"decimal zero", kTypeNewDecimal, "0500", false, "800000", "\"0\""},
    {"decimal wide", kTypeNewDecimal, "1409", false, "8000000001075bcd15", "\"1.123456789\""},
    {"date", kTypeDate, "", false, "22d00f", "\"2024-01-02\""},
    {"date zero", kTypeDate, "", false, "000000", "\"0000-00-00\""},
    {"old time", kTypeTime, "", false, "e9d8ff", "\"-01:00:07\""},
    {"old time big", kTypeTime, "", false, "a7f57f", "\"838:59:59\""},
    {"time2", kTypeTime2, "00", false, "801083", "\"01:02:03\""},
    {"time2 negative", kTypeTime2, "00", false, "7ff000", "\"-01:00:00\""},
    {"time2 negative fraction", kTypeTime2, "03", false, "7ffffeec78", "\"-00:00:01.500\""},
    {"time2 one digit", kTypeTime2, "01", false, "80108332", "\"01:02:03.5\""},
    {"time2 one digit negative fraction", kTypeTime2, "01", false, "7ffffece", "\"-00:00:01.5\""},
    {"time2 one digit negative zero fraction", kTypeTime2, "01", false, "7fffff00", "\"-00:00:01.0\""},
    {"time2 two digits negative fraction", kTypeTime2, "02", false, "7fef7cd3", "\"-01:02:03.45\""},
    {"time2 two digits negative below a second", kTypeTime2, "02", false, "7fffffff", "\"-00:00:00.01\""},
    {"time2 two digits most negative", kTypeTime2, "02", false, "4b91049d", "\"-838:59:59.99\""},
    {"time2 four digits negative fraction", kTypeTime2, "04", false, "7fef7cee29", "\"-01:02:03.4567\""},
    {"time2 six digits", kTypeTime2, "06", false, "80108301e240", "\"01:02:03.123456\""},
    {"datetime2", kTypeDatetime2, "00", false, "99b2443105", "\"2024-01-02 03:04:05\""},
    {"datetime2 fraction", kTypeDatetime2, "03", false, "99b24431051a7c", "\"2024-01-02 03:04:05.678\""},
    {"datetime2 zero", kTypeDatetime2, "02", false, "800000000000", "\"0000-00-00 00:00:00.00\""},
    {"old datetime", kTypeDatetime, "", false, "457c178468120000", "\"2024-01-02 03:04:05\""},
    {"old timestamp", kTypeTimestamp, "", false, "00e1f505", "\"1973-03-03 09:46:40\""},
    {"timestamp2", kTypeTimestamp2, "01", false, "05f5e10032", "\"1973-03-03 09:46:40.5\""},
    {"timestamp2 zero", kTypeTimestamp2, "00", false, "00000000", "\"0000-00-00 00:00:00\""},
    {"varchar", kTypeVarchar, "0a00", false, "03616263", "\"abc\""},
    {"varchar two-byte length", kTypeVarchar, "2c01", false, "0200615c", "\"a\\\\\""},
    // The longest column with a one-byte length (VARCHAR(255) in latin1) and
    // the shortest with a two-byte one (VARCHAR(64) in utf8mb4: 256 bytes).
    {"varchar of 255 bytes", kTypeVarchar, "ff00", false, "026162", "\"ab\""},
    {"varchar of 256 bytes", kTypeVarchar, "0001", false, "02006162", "\"ab\""},
    {"char", kTypeString, "fe0a", false, "0161", "\"a\""},
    {"long char", kTypeString, "ee90", false, "02006122", "\"a\\\"\""},
    {"char of 255 bytes", kTypeString, "feff", false, "026162", "\"ab\""},   // CHAR(255) in latin1
    {"char of 256 bytes", kTypeString, "ee00", false, "02006162", "\"ab\""}, // CHAR(64) in utf8mb4
    {"enum", kTypeString, "f701", false, "02", "2"},
    {"set", kTypeString, "f802", false, "0500", "5"},
    {"bit 9", kTypeBit, "0101", false, "01ff", "511"},
    {"bit 64", kTypeBit, "0008", false, "ffffffffffffffff", "18446744073709551615"},
    {"blob", kTypeBlob, "02", false, "02000061", "\"\\x00a\""},
    {"tiny blob", kTypeBlob, "01", false, "0161", "\"a\""},
    {"long blob", kTypeBlob, "04", false, "0100000062", "\"b\""},
    {"geometry", kTypeGeometry, "04", false, "020000000102", "\"\\x01\\x02\""},
};

// Every case must decode, use all its bytes and render as expected. Then every shorter prefix, the
// empty one included, must fail, which shows each length and size is checked against the end of
// the input.
TEST_F(RowDecoderTest, DecodesEveryTypeAndRejectsEveryTruncation)
{
    for (const auto & c : kValueCases)
    {
        SCOPED_TRACE(c.name);
        ColumnDef col = column(c.type, c.meta, c.isUnsigned);
        std::vector<uint8_t> data = hex(c.data);
        RowValue v;
        size_t used = 0;
        Status s = DecodeValue(col, data, v, used);
        ASSERT_TRUE(s.ok()) << s.message();
        EXPECT_EQ(used, data.size());
        EXPECT_EQ(render(v, c.type), c.expected);
        for (size_t n = 0; n < data.size(); ++n)
        {
            std::span<const uint8_t> prefix(data.data(), n);
            EXPECT_FALSE(DecodeValue(col, prefix, v, used).ok()) << "prefix of " << n << " bytes";
        }
    }
}

// Old-form DATETIME, TIME and TIMESTAMP with fractions take their digit count from hiresDecimals,
// set here by hand because the table map does not carry it; with it set, the values take extra
// fraction bytes.
TEST_F(RowDecoderTest, OldFormsWithFractions)
{
    struct
    {
        uint8_t type;
        uint8_t digits;
        const char * data;
        const char * expected;
    } cases[] = {
        {kTypeDatetime, 3, "00422a83bcc32e", "\"2024-01-02 03:04:05.678\""},
        {kTypeDatetime, 6, "0000000000000000", "\"0000-00-00 00:00:00.000000\""},
        {kTypeTime, 2, "11fb1547", "\"-01:02:03.45\""},
        {kTypeTime, 1, "01cce061", "\"00:00:00.1\""},
        {kTypeTimestamp, 6, "65937d2501e240", "\"2024-01-02 03:04:05.123456\""},
    };
    for (const auto & c : cases)
    {
        SCOPED_TRACE(c.data);
        ColumnDef col = column(c.type, "");
        col.hiresDecimals = c.digits;
        std::vector<uint8_t> data = hex(c.data);
        RowValue v;
        size_t used = 0;
        ASSERT_TRUE(DecodeValue(col, data, v, used).ok());
        EXPECT_EQ(used, data.size());
        EXPECT_EQ(render(v, c.type), c.expected);
        // Here only the input one byte short is checked for truncation.
        EXPECT_FALSE(DecodeValue(col, std::span<const uint8_t>(data.data(), data.size() - 1), v, used).ok());
    }
}

// The binlog drops trailing zero bytes of a BINARY value; with padBinary the two bytes "ab" come
// back as four, up to the length the metadata declares.
TEST_F(RowDecoderTest, BinaryColumnsGetTheirTrailingZerosBack)
{
    ColumnDef col = column(kTypeString, "fe04");
    col.padBinary = true;
    std::vector<uint8_t> data = hex("026162");
    RowValue v;
    size_t used = 0;
    ASSERT_TRUE(DecodeValue(col, data, v, used).ok());
    EXPECT_EQ(v.text, std::string("ab\0\0", 4));
}

// With hexBlob a blob renders as 0x followed by its bytes in hex, and an empty one as 0x. A
// VARCHAR keeps its escaped quoted form, and a null stays <nil> whatever the flag.
TEST_F(RowDecoderTest, HexBlobOnlyForBlobTypes)
{
    RowValue v{ValueKind::Text, 0, 0, 0, std::string("\0a", 2)};
    EXPECT_EQ(render(v, kTypeBlob, true), "0x0061");
    EXPECT_EQ(render(RowValue{ValueKind::Text, 0, 0, 0, ""}, kTypeBlob, true), "0x");
    EXPECT_EQ(render(v, kTypeVarchar, true), "\"\\x00a\"");
    EXPECT_EQ(render(RowValue{}, kTypeBlob, true), "<nil>");
}

TEST_F(RowDecoderTest, RejectsBadMetadata)
{
    // One table is reused for every case, and each call must fail whatever an earlier one left in
    // it.
    TableColumns table;
    struct
    {
        std::vector<uint8_t> types;
        const char * meta;
    } cases[] = {
        {{kTypeVarchar}, "0a"},      // metadata too short
        {{kTypeNewDecimal}, "0a0b"}, // scale above precision
        {{kTypeBlob}, "05"},         // length size above 4
        {{kTypeString}, "0a0a"},     // unknown real type
        {{kTypeTime2}, "07"},        // more than six fractional digits
        {{100}, ""},                 // unknown type code
    };
    for (const auto & c : cases)
    {
        std::vector<uint8_t> meta = hex(c.meta);
        EXPECT_FALSE(ParseTableColumns(c.types, meta, table).ok()) << c.meta;
    }
}

TEST_F(RowDecoderTest, SignednessBitmapCoversNumericColumnsOnly)
{
    TableColumns table;
    // The VARCHAR takes no bit: the bits of 0xa0, read from the high end, are 1, 0, 1 and fall on
    // INT, TINYINT and BIGINT in turn, so TINYINT stays signed.
    std::vector<uint8_t> types{kTypeLong, kTypeVarchar, kTypeTiny, kTypeLongLong};
    std::vector<uint8_t> meta = hex("0a00");
    ASSERT_TRUE(ParseTableColumns(types, meta, table).ok());
    std::vector<uint8_t> bitmap{0xa0}; // columns 1 and 4 (numeric 1 and 3) unsigned
    ASSERT_TRUE(ApplySignedness(bitmap, table).ok());
    EXPECT_TRUE(table.columns[0].isUnsigned);
    EXPECT_FALSE(table.columns[2].isUnsigned);
    EXPECT_TRUE(table.columns[3].isUnsigned);
    // An empty bitmap is refused when the table has numeric columns to cover.
    EXPECT_FALSE(ApplySignedness({}, table).ok());
}

// INT, VARCHAR with metadata 0a00 (at most 10 bytes, so a one-byte length prefix) and TINYINT.
TableColumns threeColumns()
{
    TableColumns table;
    std::vector<uint8_t> types{kTypeLong, kTypeVarchar, kTypeTiny};
    std::vector<uint8_t> meta = hex("0a00");
    EXPECT_TRUE(ParseTableColumns(types, meta, table).ok());
    return table;
}

// Renders each image with RowImageText for the given type codes (by default the three columns of
// threeColumns), with hex blobs off.
std::vector<std::string> texts(const std::vector<RowImage> & images,
                               const std::vector<uint8_t> & types = {kTypeLong, kTypeVarchar, kTypeTiny})
{
    std::vector<std::string> out;
    out.reserve(images.size());
    for (const auto & image : images)
        out.push_back(RowImageText(image, types, {}, false));
    return out;
}

TEST_F(RowDecoderTest, DecodesFullPartialAndUpdateImages)
{
    TableColumns table = threeColumns();
    std::vector<uint8_t> all{0x07}, firstAndLast{0x05};
    // Two full images: (1,"ab",NULL) and (NULL,"",-1).
    std::vector<uint8_t> rows = hex("04"
                                    "01000000"
                                    "026162"
                                    "01"
                                    "00"
                                    "ff");
    std::vector<RowImage> images;
    // Each image starts with a null bitmap over the columns it carries. 04 marks the third column
    // null, then come INT 1 and a VARCHAR of length 2, "ab". 01 marks the first column null, then
    // come a length-0 VARCHAR and TINYINT ff, which is -1.
    RowsEventData ev{3, all, {}, false, rows};
    ASSERT_TRUE(DecodeRows(table, ev, images).ok());
    EXPECT_EQ(texts(images), (std::vector<std::string>{"1, \"ab\", <nil>", "<nil>, \"\", -1"}));

    // A minimal image without the middle column: absent counts as null.
    std::vector<uint8_t> minimal = hex("00"
                                       "07000000"
                                       "05");
    // With two columns carried, the null bitmap covers only those two: 00, then INT 7 and TINYINT
    // 5; the missing middle column is filled in as null.
    ev = RowsEventData{3, firstAndLast, {}, false, minimal};
    ASSERT_TRUE(DecodeRows(table, ev, images).ok());
    EXPECT_EQ(texts(images), (std::vector<std::string>{"7, <nil>, 5"}));

    // An update: before image with the first column only, after image full.
    std::vector<uint8_t> first{0x01};
    std::vector<uint8_t> update = hex("00"
                                      "09000000"
                                      "00"
                                      "0a000000"
                                      "0178"
                                      "02");
    // The before image follows presentBitmap (first column only: 00, then 9) and the after image
    // follows afterBitmap (all three: 00, 10, length-1 "x", 2), giving two images for one row.
    ev = RowsEventData{3, first, all, true, update};
    ASSERT_TRUE(DecodeRows(table, ev, images).ok());
    EXPECT_EQ(texts(images), (std::vector<std::string>{"9, <nil>, <nil>", "10, \"x\", 2"}));
}

TEST_F(RowDecoderTest, MalformedRowsAreErrors)
{
    TableColumns table = threeColumns();
    std::vector<uint8_t> all{0x07};
    std::vector<uint8_t> rows = hex("00"
                                    "01000000"
                                    "026162"
                                    "01");
    std::vector<RowImage> images;
    // Every cut from 1 byte up to one byte short of the whole must fail: a partial INT, a VARCHAR
    // whose length runs past the end, or a missing TINYINT.
    for (size_t n = 1; n < rows.size(); ++n)
    {
        RowsEventData ev{3, all, {}, false, std::span<const uint8_t>(rows.data(), n)};
        EXPECT_FALSE(DecodeRows(table, ev, images).ok()) << n;
    }
    std::vector<uint8_t> none{0x00};
    // A present bitmap with no bit set must be refused even though rows still holds bytes.
    RowsEventData noColumns{3, none, {}, false, rows}; // images that take no bytes
    EXPECT_FALSE(DecodeRows(table, noColumns, images).ok());
    // A column count that differs from the table map's, or no present bitmap at all, is an error.
    RowsEventData wrongCount{4, all, {}, false, rows};
    EXPECT_FALSE(DecodeRows(table, wrongCount, images).ok());
    RowsEventData noBitmap{3, {}, {}, false, rows};
    EXPECT_FALSE(DecodeRows(table, noBitmap, images).ok());
    std::vector<uint8_t> longVarchar = hex("00"
                                           "01000000"
                                           "ff6162"
                                           "01"); // length beyond the data
    RowsEventData overLength{3, all, {}, false, longVarchar};
    EXPECT_FALSE(DecodeRows(table, overLength, images).ok());
}

// Fuzzes nine column types with a fixed seed so failures repeat, feeding up to 63 random bytes and
// alternating between insert and update layouts. The status is ignored; the test only requires
// DecodeRows to return without reading past rows.
TEST_F(RowDecoderTest, RandomBytesNeverOverRead)
{
    std::vector<uint8_t> types{kTypeLong,      kTypeVarchar, kTypeNewDecimal, kTypeBlob,  kTypeTime2,
                               kTypeDatetime2, kTypeString,  kTypeBit,        kTypeDouble};
    std::vector<uint8_t> meta = hex("2c01"
                                    "4110"
                                    "03"
                                    "06"
                                    "04"
                                    "fe20"
                                    "0008"
                                    "08");
    TableColumns table;
    ASSERT_TRUE(ParseTableColumns(types, meta, table).ok());
    std::mt19937 rng(7);
    // Two bytes cover the nine columns, 0xff the first eight and 0x01 the ninth; the same bitmap
    // also serves as the after bitmap.
    std::vector<uint8_t> bitmap{0xff, 0x01};
    std::vector<RowImage> images;
    for (int round = 0; round < 20000; ++round)
    {
        std::vector<uint8_t> rows(rng() % 64);
        for (auto & b : rows)
            b = static_cast<uint8_t>(rng());
        RowsEventData ev{static_cast<uint32_t>(types.size()), bitmap, bitmap, (round & 1) != 0, rows};
        (void)DecodeRows(table, ev, images);
    }
}

// Row bytes of the mixed table below, built value by value.
struct RowBytes
{
    std::vector<uint8_t> bytes;
    RowBytes & raw(std::string_view hexText)
    {
        std::vector<uint8_t> b = hex(hexText);
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // Writes the length little-endian in prefixBytes bytes, then the text; with one byte, "ab"
    // becomes 02 61 62.
    RowBytes & lengthPrefixed(std::string_view text, size_t prefixBytes)
    {
        for (size_t k = 0; k < prefixBytes; ++k)
            bytes.push_back(static_cast<uint8_t>(text.size() >> (8 * k)));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
};

// INT, VARCHAR(64), DATETIME(6), DECIMAL(10,2), MEDIUMBLOB, DOUBLE.
TableColumns mixedColumns()
{
    // One metadata block per column that has one, INT taking none: 4000 is 64 for the VARCHAR, 06
    // the fractional digits, 0a02 the precision and scale, 03 the length bytes of the blob and 08
    // the DOUBLE's.
    TableColumns table;
    std::vector<uint8_t> types{kTypeLong, kTypeVarchar, kTypeDatetime2, kTypeNewDecimal, kTypeBlob, kTypeDouble};
    std::vector<uint8_t> meta = hex("4000"
                                    "06"
                                    "0a02"
                                    "03"
                                    "08");
    EXPECT_TRUE(ParseTableColumns(types, meta, table).ok());
    return table;
}

// One full image; `nulls` is its null bitmap, the values it marks null are left out.
void mixedImage(RowBytes & row, uint8_t nulls, uint32_t id, std::string_view name, std::string_view blob)
{
    // Bit k of nulls stands for column k; a set bit both marks the column null and leaves its
    // value out of the bytes, as the decoder expects.
    row.bytes.push_back(nulls);
    if (!(nulls & 1))
        row.raw(fmt::format("{:02x}000000", id));
    if (!(nulls & 2))
        row.lengthPrefixed(name, 1);
    if (!(nulls & 4))
        row.raw("99b244310501e240"); // 2024-01-02 03:04:05.123456
    if (!(nulls & 8))
        row.raw("7ffffb2dc7"); // -1234.56
    if (!(nulls & 16))
        row.lengthPrefixed(blob, 3);
    if (!(nulls & 32))
        row.raw("000000000000f83f"); // 1.5
}

// Compares every field, including those the kind does not use, so a reused value must not keep an
// i, u, d or text left from an earlier event.
void expectSameImages(const std::vector<RowImage> & reused, size_t count, const std::vector<RowImage> & fresh)
{
    ASSERT_EQ(count, fresh.size());
    for (size_t i = 0; i < count; ++i)
    {
        ASSERT_EQ(reused[i].size(), fresh[i].size()) << "image " << i;
        for (size_t j = 0; j < fresh[i].size(); ++j)
        {
            SCOPED_TRACE(testing::Message() << "image " << i << " column " << j);
            const RowValue &a = reused[i][j], &b = fresh[i][j];
            EXPECT_EQ(a.kind, b.kind);
            EXPECT_EQ(a.i, b.i);
            EXPECT_EQ(a.u, b.u);
            EXPECT_EQ(a.d, b.d);
            EXPECT_EQ(a.text, b.text);
        }
    }
}

// Runs one reused vector and one fresh vector through the same events: shrinking after a big
// event, nulls, a failure, a partial update image and growth again. The reused results must equal
// the fresh ones field by field.
TEST_F(RowDecoderTest, ReusedImagesHoldExactlyTheValuesOfAFreshDecode)
{
    TableColumns table = mixedColumns();
    std::vector<uint8_t> all{0x3f}, idOnly{0x01};
    const std::string longName(40, 'n'), longBlob(300, 'b');

    RowBytes big, small, update, truncatedRow;
    for (uint32_t id = 1; id <= 4; ++id)
        mixedImage(big, 0, id, longName, longBlob);
    // 0x16 is binary 010110, so columns 1, 2 and 4 are null; 0x29 is 101001, so columns 0, 3 and 5
    // are null.
    mixedImage(small, 0x16, 5, "", "");                    // name, time and blob null
    mixedImage(small, 0x29, 6, "x", std::string(1, '\0')); // id, decimal and double null
    // 3f marks all six columns null, so the image is that one byte.
    small.raw("3f");                                       // every column null
    update.raw("00"
               "07000000");                   // before: the id only
    mixedImage(update, 0x02, 7, "", "after"); // after: name null
    mixedImage(truncatedRow, 0, 8, longName, longBlob);
    // Dropping the last byte cuts the DOUBLE short, so the whole event fails.
    truncatedRow.bytes.pop_back();

    struct Step
    {
        const char * name;
        std::vector<uint8_t> & rows;
        std::span<const uint8_t> present, after;
        bool isUpdate, ok;
    } steps[] = {
        {"big insert", big.bytes, all, {}, false, true},
        {"smaller insert with nulls and shorter texts", small.bytes, all, {}, false, true},
        {"truncated", truncatedRow.bytes, all, {}, false, false},
        {"update with a partial before image", update.bytes, idOnly, all, true, true},
        {"big insert again", big.bytes, all, {}, false, true},
        {"smaller insert again", small.bytes, all, {}, false, true},
    };
    std::vector<RowImage> reused;
    for (const Step & step : steps)
    {
        SCOPED_TRACE(step.name);
        RowsEventData ev{6, step.present, step.after, step.isUpdate, step.rows};
        std::vector<RowImage> fresh;
        // count starts at 99, so the check after a failure shows that DecodeRows set it to 0
        // rather than leaving it.
        size_t count = 99;
        Status s = DecodeRows(table, ev, reused, count);
        ASSERT_EQ(s.ok(), step.ok) << s.message();
        ASSERT_EQ(DecodeRows(table, ev, fresh).ok(), step.ok);
        if (!step.ok)
        {
            EXPECT_EQ(count, 0u);
            EXPECT_TRUE(fresh.empty());
            continue;
        }
        expectSameImages(reused, count, fresh);
        // Left-over images beyond count may remain from the big insert, kept for their storage.
        EXPECT_GE(reused.size(), count);
    }
    // A huge text does not keep its buffer once its value is reused.
    RowBytes huge;
    // A 200000-byte blob is above the 64 KiB bound, so when the smaller event reuses that value
    // its buffer must be released rather than kept.
    mixedImage(huge, 0, 9, "", std::string(200000, 'h'));
    RowsEventData hugeEvent{6, all, {}, false, huge.bytes};
    std::vector<RowImage> images;
    size_t count = 0;
    ASSERT_TRUE(DecodeRows(table, hugeEvent, images, count).ok());
    ASSERT_EQ(images[0][4].text.size(), 200000u);
    RowsEventData smallEvent{6, all, {}, false, small.bytes};
    ASSERT_TRUE(DecodeRows(table, smallEvent, images, count).ok());
    EXPECT_LT(images[0][4].text.capacity(), 200000u);

    // The texts of the last step, as the row message carries them.
    EXPECT_EQ(texts(std::vector<RowImage>(reused.begin(), reused.begin() + 3), {}),
              (std::vector<std::string>{"5, <nil>, <nil>, \"-1234.56\", <nil>, 1.5",
                                        "<nil>, \"x\", \"2024-01-02 03:04:05.123456\", <nil>, \"\\x00\", <nil>",
                                        "<nil>, <nil>, <nil>, <nil>, <nil>, <nil>"}));
}

} // namespace
} // namespace dump
