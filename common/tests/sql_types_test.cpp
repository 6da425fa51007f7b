/*
 * Tests the SQL type descriptions and a few small enum tables. A LogicalType carries an id and,
 * for most factories, a shared pointer to an ExtraTypeInfo subclass; GetExtraTypeInfo exposes it
 * and Cast narrows it to the concrete info. The tests check each factory's id and info class, the
 * details stored in each info, how copies share one info, and the per-class equality rules. The
 * rest covers IntervalKind names, durations, conversions and parsing, plus the JoinKind texts.
 */
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "common/tests/internal_error.h"
#include "common/exception.h"
#include "common/interval_kind.h"
#include "common/join.h"
#include "common/sql_types.h"

namespace vexo::sql
{
namespace
{

TEST(LogicalTypeFactories, IdsAndInfoClasses)
{
    struct Case
    {
        LogicalType type;
        LogicalTypeId id;
        UInt8 id_number;
        std::optional<ExtraTypeInfoType> info; /// none: no info object
    };
    // The numeric ids are fixed and have gaps. DATE, YEAR, JSON and a bare LogicalType(id) carry
    // no info, and every info that a factory creates here has an empty alias.
    const Case cases[] = {
        {LogicalType(), LogicalTypeId::INVALID, 0, std::nullopt},
        {LogicalType(LogicalTypeId::BOOLEAN), LogicalTypeId::BOOLEAN, 10, std::nullopt},
        {LogicalType::TINYINT(4, true, false), LogicalTypeId::TINYINT, 11, ExtraTypeInfoType::INTEGER_TYPE_INFO},
        {LogicalType::SMALLINT(6, false, false), LogicalTypeId::SMALLINT, 12, ExtraTypeInfoType::INTEGER_TYPE_INFO},
        {LogicalType::INTEGER(11, false, true), LogicalTypeId::INTEGER, 13, ExtraTypeInfoType::INTEGER_TYPE_INFO},
        {LogicalType::BIGINT(20, true, true), LogicalTypeId::BIGINT, 14, ExtraTypeInfoType::INTEGER_TYPE_INFO},
        {LogicalType::DATE(), LogicalTypeId::DATE, 15, std::nullopt},
        {LogicalType::TIME(3), LogicalTypeId::TIME, 16, ExtraTypeInfoType::INTEGER_TYPE_INFO},
        {LogicalType::TIMESTAMP(6), LogicalTypeId::TIMESTAMP, 19, ExtraTypeInfoType::INTEGER_TYPE_INFO},
        {LogicalType::DECIMAL(10, 2, false, false), LogicalTypeId::DECIMAL, 21, ExtraTypeInfoType::DECIMAL_TYPE_INFO},
        {LogicalType::FLOAT(7, 3, true, false), LogicalTypeId::FLOAT, 22, ExtraTypeInfoType::DECIMAL_TYPE_INFO},
        {LogicalType::DOUBLE(0, 0, false, true), LogicalTypeId::DOUBLE, 23, ExtraTypeInfoType::DECIMAL_TYPE_INFO},
        {LogicalType::CHAR(10, "utf8", "utf8_bin", false), LogicalTypeId::CHAR, 24,
         ExtraTypeInfoType::STRING_TYPE_INFO},
        {LogicalType::VARCHAR(65535, "", "", true), LogicalTypeId::VARCHAR, 25, ExtraTypeInfoType::STRING_TYPE_INFO},
        {LogicalType::BLOB(0, "LONG"), LogicalTypeId::BLOB, 26, ExtraTypeInfoType::BLOB_TYPE_INFO},
        {LogicalType::BIT(8), LogicalTypeId::BIT, 36, ExtraTypeInfoType::BIT_TYPE_INFO},
        {LogicalType::MEDIUMINT(9, false, false), LogicalTypeId::MEDIUMINT, 39, ExtraTypeInfoType::INTEGER_TYPE_INFO},
        {LogicalType::YEAR(), LogicalTypeId::YEAR, 40, std::nullopt},
        {LogicalType::DATETIME(0), LogicalTypeId::DATETIME, 41, ExtraTypeInfoType::INTEGER_TYPE_INFO},
        {LogicalType::TEXT(0, "TINY", "latin1", ""), LogicalTypeId::TEXT, 42, ExtraTypeInfoType::TEXT_TYPE_INFO},
        {LogicalType::SET({"a", "b"}, "", ""), LogicalTypeId::SET, 43, ExtraTypeInfoType::ENUM_TYPE_INFO},
        {LogicalType::JSON(), LogicalTypeId::JSON, 44, std::nullopt},
        {LogicalType::SERIAL(8), LogicalTypeId::SERIAL, 45, ExtraTypeInfoType::INTEGER_TYPE_INFO},
        {LogicalType::SPATIAL("POINT"), LogicalTypeId::SPATIAL, 46, ExtraTypeInfoType::SPATIAL_TYPE_INFO},
        {LogicalType::ENUM({"a", "b"}, "", ""), LogicalTypeId::ENUM, 104, ExtraTypeInfoType::ENUM_TYPE_INFO},
    };
    for (const auto & c : cases)
    {
        // Converted to int so that failure output prints a number and not a character.
        const auto id_number = static_cast<int>(c.id_number);
        EXPECT_EQ(c.type.GetLogicalTypeId(), c.id) << id_number;
        EXPECT_EQ(static_cast<int>(c.type._id), id_number);
        // ASSERT, because the lines below dereference the info when the case expects one.
        ASSERT_EQ(c.type.GetExtraTypeInfo() != nullptr, c.info.has_value()) << id_number;
        if (c.info)
        {
            EXPECT_EQ(c.type.GetExtraTypeInfo()->_type, *c.info) << id_number;
            EXPECT_TRUE(c.type.GetExtraTypeInfo()->_alias.empty());
        }
    }
}

TEST(LogicalTypeFactories, DetailsAndFlags)
{
    const auto integer = LogicalType::INTEGER(11, true, true);
    const auto & integer_info = integer.GetExtraTypeInfo()->Cast<IntegerTypeInfo>();
    EXPECT_EQ(integer_info._width, 11);
    EXPECT_TRUE(integer_info._is_unsigned);
    EXPECT_TRUE(integer_info._is_zerofill);

    // SERIAL takes only a width; the unsigned and zerofill flags stay false.
    const auto serial = LogicalType::SERIAL(8);
    const auto & serial_info = serial.GetExtraTypeInfo()->Cast<IntegerTypeInfo>();
    EXPECT_EQ(serial_info._width, 8);
    EXPECT_FALSE(serial_info._is_unsigned);
    EXPECT_FALSE(serial_info._is_zerofill);

    const auto decimal = LogicalType::DECIMAL(65, 30, true, false);
    const auto & decimal_info = decimal.GetExtraTypeInfo()->Cast<DecimalTypeInfo>();
    EXPECT_EQ(decimal_info._width, 65);
    EXPECT_EQ(decimal_info._scale, 30);
    EXPECT_TRUE(decimal_info._is_unsigned);

    const auto varchar = LogicalType::VARCHAR(300, "utf8mb4", "utf8mb4_bin", true);
    const auto & string_info = varchar.GetExtraTypeInfo()->Cast<StringTypeInfo>();
    EXPECT_EQ(string_info._width, 300);
    EXPECT_EQ(string_info._charset, "utf8mb4");
    EXPECT_EQ(string_info._collate, "utf8mb4_bin");
    EXPECT_TRUE(string_info._is_binary);
    EXPECT_FALSE(string_info._is_unsigned);

    const auto text = LogicalType::TEXT(5, "MEDIUM", "gbk", "gbk_bin");
    const auto & text_info = text.GetExtraTypeInfo()->Cast<TextTypeInfo>();
    EXPECT_EQ(text_info._ttype, TextTypeInfo::T_Medium);
    EXPECT_EQ(text_info._width, 5);
    EXPECT_EQ(text_info._charset, "gbk");
    EXPECT_EQ(text_info._collate, "gbk_bin");

    // Enum values are stored as given, in order, duplicates included.
    const auto enumeration = LogicalType::ENUM({"x", "y", "x"}, "cs", "co");
    const auto & enum_info = enumeration.GetExtraTypeInfo()->Cast<EnumTypeInfo>();
    EXPECT_EQ(enum_info._values, (std::vector<String>{"x", "y", "x"}));
    EXPECT_EQ(enum_info._charset, "cs");
    EXPECT_EQ(enum_info._collate, "co");

    EXPECT_EQ(LogicalType::BIT(64).GetExtraTypeInfo()->Cast<BitTypeInfo>()._width, 64);
    EXPECT_EQ(LogicalType::BLOB(3, "TINY").GetExtraTypeInfo()->Cast<BlobTypeInfo>()._width, 3);
}

TEST(LogicalTypeFactories, SubKindWords)
{
    struct BlobCase
    {
        const char * word;
        BlobTypeInfo::BlobType blob;
        TextTypeInfo::TextType text;
    };
    // Words are matched exactly and case-sensitively; any other word, including the lowercase and
    // empty ones, falls back to Normal.
    const BlobCase blob_cases[] = {
        {"TINY", BlobTypeInfo::B_Tiny, TextTypeInfo::T_Tiny},
        {"MEDIUM", BlobTypeInfo::B_Medium, TextTypeInfo::T_Medium},
        {"LONG", BlobTypeInfo::B_Long, TextTypeInfo::T_Long},
        {"tiny", BlobTypeInfo::B_Normal, TextTypeInfo::T_Normal},
        {"", BlobTypeInfo::B_Normal, TextTypeInfo::T_Normal},
        {"LONGER", BlobTypeInfo::B_Normal, TextTypeInfo::T_Normal},
    };
    for (const auto & c : blob_cases)
    {
        EXPECT_EQ(BlobTypeInfo::ConvertFromString(c.word), c.blob) << c.word;
        EXPECT_EQ(LogicalType::BLOB(0, c.word).GetExtraTypeInfo()->Cast<BlobTypeInfo>()._btype, c.blob);
        EXPECT_EQ(TextTypeInfo::ConvertFromString(c.word), c.text) << c.word;
    }

    struct SpatialCase
    {
        const char * word;
        SpatialTypeInfo::SpatialType kind;
        int number;
    };
    // Here an unknown, lowercase or empty word maps to S_MultiPolygon, the last kind, with value
    // 7.
    const SpatialCase spatial_cases[] = {
        {"GEOMETRY", SpatialTypeInfo::S_Geometry, 0},
        {"GEOMETRYCOLLECTION", SpatialTypeInfo::S_GeometryCollection, 1},
        {"POINT", SpatialTypeInfo::S_Point, 2},
        {"MULTIPOINT", SpatialTypeInfo::S_MultiPoint, 3},
        {"LINESTRING", SpatialTypeInfo::S_LineString, 4},
        {"MULTILINESTRING", SpatialTypeInfo::S_MultiLineString, 5},
        {"POLYGON", SpatialTypeInfo::S_Polygon, 6},
        {"MULTIPOLYGON", SpatialTypeInfo::S_MultiPolygon, 7},
        {"point", SpatialTypeInfo::S_MultiPolygon, 7},
        {"", SpatialTypeInfo::S_MultiPolygon, 7},
    };
    for (const auto & c : spatial_cases)
    {
        const auto type = LogicalType::SPATIAL(c.word);
        EXPECT_EQ(type.GetExtraTypeInfo()->Cast<SpatialTypeInfo>()._stype, c.kind) << c.word;
        EXPECT_EQ(static_cast<int>(c.kind), c.number);
    }
}

TEST(LogicalTypeCopies, ShareTheInfo)
{
    // Copying a type shares one info object, giving a use count of 2; moving hands the pointer on
    // and leaves the source's info null.
    const auto original = LogicalType::VARCHAR(20, "utf8", "", false);
    LogicalType copy = original;
    EXPECT_EQ(copy.GetExtraTypeInfo().get(), original.GetExtraTypeInfo().get());
    EXPECT_EQ(original.GetExtraTypeInfo().use_count(), 2);
    LogicalType moved = std::move(copy);
    // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move): the moved-from state is under test
    EXPECT_EQ(copy.GetExtraTypeInfo(), nullptr);
    EXPECT_EQ(moved.GetExtraTypeInfo().get(), original.GetExtraTypeInfo().get());

    /// Infos copy member-wise by value.
    StringTypeInfo by_value = original.GetExtraTypeInfo()->Cast<StringTypeInfo>();
    EXPECT_EQ(by_value._width, 20);
    EXPECT_EQ(by_value._charset, "utf8");
}

TEST(LogicalTypeEquality, InfoComparison)
{
    struct Case
    {
        LogicalType a;
        LogicalType b;
        bool equal;
    };
    // Integer and decimal infos compare width (and scale) but not the unsigned or zerofill flags.
    // Text compares kind, charset and collation, and blob compares width. Enum infos need equal
    // sizes and look up each left-hand value in the right-hand list, so order does not matter but
    // the operands' order can: {a,a} equals {a,b}, but not the other way round.
    const Case cases[] = {
        {LogicalType::INTEGER(11, false, false), LogicalType::INTEGER(11, true, true), true},
        {LogicalType::INTEGER(11, false, false), LogicalType::INTEGER(10, false, false), false},
        {LogicalType::INTEGER(11, false, false), LogicalType::BIGINT(11, false, false), false},
        {LogicalType::DECIMAL(10, 2, false, false), LogicalType::DECIMAL(10, 3, false, false), false},
        {LogicalType::DECIMAL(10, 2, false, false), LogicalType::DECIMAL(10, 2, true, true), true},
        /// String infos compare their aliases only.
        {LogicalType::VARCHAR(10, "utf8", "", false), LogicalType::VARCHAR(20, "latin1", "x", true), true},
        {LogicalType::TEXT(0, "TINY", "a", "b"), LogicalType::TEXT(0, "TINY", "a", "b"), true},
        {LogicalType::TEXT(0, "TINY", "a", "b"), LogicalType::TEXT(0, "TINY", "a", "c"), false},
        {LogicalType::TEXT(0, "TINY", "a", "b"), LogicalType::TEXT(0, "LONG", "a", "b"), false},
        {LogicalType::BLOB(0, "TINY"), LogicalType::BLOB(1, "TINY"), false},
        {LogicalType::SPATIAL("POINT"), LogicalType::SPATIAL("POLYGON"), false},
        {LogicalType::BIT(1), LogicalType::BIT(1), true},
        {LogicalType::ENUM({"a", "b"}, "", ""), LogicalType::ENUM({"b", "a"}, "", ""), true},
        {LogicalType::ENUM({"a", "a"}, "", ""), LogicalType::ENUM({"a", "b"}, "", ""), true},
        {LogicalType::ENUM({"a", "b"}, "", ""), LogicalType::ENUM({"a", "a"}, "", ""), false},
        {LogicalType::ENUM({"a"}, "", ""), LogicalType::ENUM({"a", "b"}, "", ""), false},
        {LogicalType::ENUM({"a"}, "x", ""), LogicalType::ENUM({"a"}, "y", ""), false},
        {LogicalType::ENUM({"a"}, "", ""), LogicalType::SET({"a"}, "", ""), false},
        {LogicalType::DATE(), LogicalType::DATE(), true},
        {LogicalType::DATE(), LogicalType::YEAR(), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto & c = cases[i];
        // The index names the failing case in the output.
        EXPECT_EQ(c.a == c.b, c.equal) << "case " << i;
    }
}

TEST(LogicalTypeEquality, AgainstAMissingInfo)
{
    const auto integer = LogicalType::INTEGER(1, false, false);
    EXPECT_FALSE(integer.GetExtraTypeInfo()->Equals(nullptr));
    const auto varchar = LogicalType::VARCHAR(1, "", "", false);
    // A string info with an empty alias equals a missing info, because string infos compare only
    // their aliases; the integer info above does not.
    EXPECT_TRUE(varchar.GetExtraTypeInfo()->Equals(nullptr));
    ExtraTypeInfo aliased(ExtraTypeInfoType::GENERIC_TYPE_INFO, String("alias"));
    EXPECT_FALSE(aliased.Equals(nullptr));
    // A generic info with an alias equals neither a missing info nor a string info with an empty
    // alias.
    EXPECT_FALSE(aliased.Equals(varchar.GetExtraTypeInfo().get()));
    /// A type with details against the same id without details.
    EXPECT_FALSE(LogicalType(LogicalTypeId::INTEGER) == integer);
    EXPECT_FALSE(integer == LogicalType(LogicalTypeId::INTEGER));
}

TEST(IntervalKinds, Tables)
{
    using K = IntervalKind::Kind;
    struct Case
    {
        K kind;
        const char * keyword;
        const char * lower;
        const char * to_interval;
        const char * extract; /// null: throws
        Int32 avg_seconds;
        Int64 avg_nanoseconds;
        bool fixed;
    };
    // A month averages 2629746 seconds, which is a year of 365.2425 days (31556952 seconds) over
    // twelve; a quarter is three months. Sub-second kinds round down to 0 seconds but keep exact
    // nanoseconds. Month, quarter and year are not fixed length. Day extracts through
    // toDayOfMonth, and Week has no extract function.
    const Case cases[] = {
        {K::Nanosecond, "NANOSECOND", "nanosecond", "toIntervalNanosecond", "toNanosecond", 0, 1, true},
        {K::Microsecond, "MICROSECOND", "microsecond", "toIntervalMicrosecond", "toMicrosecond", 0, 1000, true},
        {K::Millisecond, "MILLISECOND", "millisecond", "toIntervalMillisecond", "toMillisecond", 0, 1000000, true},
        {K::Second, "SECOND", "second", "toIntervalSecond", "toSecond", 1, 1000000000, true},
        {K::Minute, "MINUTE", "minute", "toIntervalMinute", "toMinute", 60, 60000000000, true},
        {K::Hour, "HOUR", "hour", "toIntervalHour", "toHour", 3600, 3600000000000, true},
        {K::Day, "DAY", "day", "toIntervalDay", "toDayOfMonth", 86400, 86400000000000, true},
        {K::Week, "WEEK", "week", "toIntervalWeek", nullptr, 604800, 604800000000000, true},
        {K::Month, "MONTH", "month", "toIntervalMonth", "toMonth", 2629746, 2629746000000000, false},
        {K::Quarter, "QUARTER", "quarter", "toIntervalQuarter", "toQuarter", 7889238, 7889238000000000, false},
        {K::Year, "YEAR", "year", "toIntervalYear", "toYear", 31556952, 31556952000000000, false},
    };
    for (const auto & c : cases)
    {
        const IntervalKind kind(c.kind);
        EXPECT_STREQ(kind.toKeyword(), c.keyword);
        EXPECT_STREQ(kind.toLowercasedKeyword(), c.lower);
        // The date-diff unit is the lowercase keyword for every kind.
        EXPECT_STREQ(kind.toDateDiffUnit(), c.lower);
        EXPECT_STREQ(kind.toNameOfFunctionToIntervalDataType(), c.to_interval);
        EXPECT_EQ(kind.toAvgSeconds(), c.avg_seconds) << c.keyword;
        EXPECT_EQ(kind.toAvgNanoseconds(), c.avg_nanoseconds) << c.keyword;
        EXPECT_EQ(kind.isFixedLength(), c.fixed) << c.keyword;
        if (c.extract)
            EXPECT_STREQ(kind.toNameOfFunctionExtractTimePart(), c.extract);
        else
            EXPECT_THROW(kind.toNameOfFunctionExtractTimePart(), InternalException);

        // parsed starts as Year, so only the other kinds show that it gets overwritten.
        K parsed = K::Year;
        EXPECT_TRUE(IntervalKind::tryParseString(c.lower, parsed));
        EXPECT_EQ(parsed, c.kind);
    }
}

TEST(IntervalKinds, Errors)
{
    const IntervalKind week(IntervalKind::Kind::Week);
    EXPECT_EQ(test_support::internalErrorOf([&] { week.toNameOfFunctionExtractTimePart(); }),
              "The syntax 'EXTRACT(WEEK FROM date)' is not supported, cannot extract the number of a week");
    // Kinds without a fixed length cannot give exact seconds, so they throw.
    for (auto kind : {IntervalKind::Kind::Month, IntervalKind::Kind::Quarter, IntervalKind::Kind::Year})
        EXPECT_EQ(test_support::internalErrorOf([kind] { IntervalKind(kind).toSeconds(); }),
                  "Not possible to get precise number of seconds in non-precise interval");
    // Sub-second kinds return fractions of a second, and Week returns 604800.
    EXPECT_DOUBLE_EQ(IntervalKind(IntervalKind::Kind::Nanosecond).toSeconds(), 1e-9);
    EXPECT_DOUBLE_EQ(IntervalKind(IntervalKind::Kind::Microsecond).toSeconds(), 1e-6);
    EXPECT_DOUBLE_EQ(IntervalKind(IntervalKind::Kind::Millisecond).toSeconds(), 0.001);
    EXPECT_DOUBLE_EQ(IntervalKind(IntervalKind::Kind::Week).toSeconds(), 604800);
}

TEST(IntervalKinds, Conversions)
{
    using K = IntervalKind::Kind;
    // The cases fit the largest kind whose average seconds divide the value exactly, ignoring the
    // sign. 7200 gives Hour, 90 gives Second, 0 gives Second, and 2629746 * 2 gives Month. The
    // Int64 minimum is not a multiple of 60, so it gives Second, while the minimum / 60 * 60 gives
    // Minute.
    const std::pair<Int64, K> from_seconds[] = {
        {172800, K::Day},
        {7200, K::Hour},
        {90, K::Second},
        {0, K::Second},
        {-604800, K::Week},
        {120, K::Minute},
        {31556952, K::Year},
        {-63113904, K::Year},
        {7889238, K::Quarter},
        {2629746 * 2, K::Month},
        {1, K::Second},
        {-1, K::Second},
        {std::numeric_limits<Int64>::min(), K::Second},
        {std::numeric_limits<Int64>::max(), K::Second},
        {std::numeric_limits<Int64>::min() / 60 * 60, K::Minute},
    };
    for (const auto & [seconds, kind] : from_seconds)
        EXPECT_EQ(IntervalKind::fromAvgSeconds(seconds)._kind, kind) << seconds;

    K result = K::Day;
    // Only the exact lowercase singular word parses. Uppercase, mixed case, plurals, a trailing
    // space, empty text and abbreviations all fail, and a failed parse leaves result unchanged.
    for (const char * text : {"", "SECOND", "Second", "seconds", "second ", "mcs"})
    {
        EXPECT_FALSE(IntervalKind::tryParseString(text, result)) << text;
        EXPECT_EQ(result, K::Day);
    }
}

TEST(JoinKinds, Texts)
{
    const std::pair<JoinKind, const char *> cases[] = {
        {JoinKind::Inner, "INNER"}, {JoinKind::Left, "LEFT"},   {JoinKind::Right, "RIGHT"}, {JoinKind::Full, "FULL"},
        {JoinKind::Cross, "CROSS"}, {JoinKind::Comma, "COMMA"}, {JoinKind::Paste, "PASTE"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // The enumerators are numbered 0 to 6 in the order listed.
        EXPECT_EQ(static_cast<int>(cases[i].first), static_cast<int>(i));
        EXPECT_STREQ(toString(cases[i].first), cases[i].second);
    }
}

}
}
