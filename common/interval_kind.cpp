/*
 * Maps each interval kind to its keywords, function names and average lengths through one table
 * indexed by the enum's numeric value. Row order must therefore follow the enum from Nanosecond
 * (0) to Year (10). Lookups through rowOf throw an internal exception for out-of-range kinds.
 * Nanosecond and exact-second conversions special-case the sub-second kinds, whose average seconds
 * are 0. fromAvgSeconds tries kinds from longest to shortest, and tryParseString scans the
 * lower-case names.
 */
#include "common/interval_kind.h"

#include "common/exception.h"

namespace vexo::sql
{

namespace
{

struct IntervalKindRow
{
    const char * keyword;
    const char * lowercased;
    const char * to_interval_function;
    const char * extract_function; /// null: EXTRACT of this unit is not supported
    // Year is 365.2425 days (31556952 seconds), Month one twelfth of that (2629746), and Quarter
    // three months (7889238).
    Int32 avg_seconds;
};

constexpr IntervalKindRow interval_kind_rows[] = {
    {"NANOSECOND", "nanosecond", "toIntervalNanosecond", "toNanosecond", 0},
    {"MICROSECOND", "microsecond", "toIntervalMicrosecond", "toMicrosecond", 0},
    {"MILLISECOND", "millisecond", "toIntervalMillisecond", "toMillisecond", 0},
    {"SECOND", "second", "toIntervalSecond", "toSecond", 1},
    {"MINUTE", "minute", "toIntervalMinute", "toMinute", 60},
    {"HOUR", "hour", "toIntervalHour", "toHour", 3600},
    {"DAY", "day", "toIntervalDay", "toDayOfMonth", 86400},
    {"WEEK", "week", "toIntervalWeek", nullptr, 604800},
    {"MONTH", "month", "toIntervalMonth", "toMonth", 2629746},
    {"QUARTER", "quarter", "toIntervalQuarter", "toQuarter", 7889238},
    {"YEAR", "year", "toIntervalYear", "toYear", 31556952},
};

constexpr size_t interval_kind_count = std::size(interval_kind_rows);

const IntervalKindRow & rowOf(IntervalKind::Kind kind)
{
    auto index = static_cast<size_t>(kind);
    // A negative kind also fails this check, because the cast to size_t makes it huge.
    if (index >= interval_kind_count)
        throw InternalException("Unknown interval kind %d", static_cast<int>(kind));
    return interval_kind_rows[index];
}

}

const char * IntervalKind::toKeyword() const
{
    return rowOf(_kind).keyword;
}

const char * IntervalKind::toLowercasedKeyword() const
{
    return rowOf(_kind).lowercased;
}

const char * IntervalKind::toNameOfFunctionToIntervalDataType() const
{
    return rowOf(_kind).to_interval_function;
}

const char * IntervalKind::toNameOfFunctionExtractTimePart() const
{
    const char * name = rowOf(_kind).extract_function;
    if (!name)
        throw InternalException(
            "The syntax 'EXTRACT(WEEK FROM date)' is not supported, cannot extract the number of a week");
    return name;
}

Int32 IntervalKind::toAvgSeconds() const
{
    return rowOf(_kind).avg_seconds;
}

Int64 IntervalKind::toAvgNanoseconds() const
{
    switch (_kind)
    {
        case Kind::Nanosecond:
            return 1;
        case Kind::Microsecond:
            return 1000;
        case Kind::Millisecond:
            return 1000000;
        default:
            // Widened before multiplying, so Int32 cannot overflow; Year gives 31556952000000000,
            // which fits in Int64.
            return static_cast<Int64>(toAvgSeconds()) * 1000000000;
    }
}

Float64 IntervalKind::toSeconds() const
{
    switch (_kind)
    {
        case Kind::Nanosecond:
            return 1e-9;
        case Kind::Microsecond:
            return 1e-6;
        case Kind::Millisecond:
            return 0.001;
        case Kind::Month:
        case Kind::Quarter:
        case Kind::Year:
            throw InternalException("Not possible to get precise number of seconds in non-precise interval");
        default:
            // From Second to Week the average length is exact.
            return toAvgSeconds();
    }
}

bool IntervalKind::isFixedLength() const
{
    return _kind != Kind::Month && _kind != Kind::Quarter && _kind != Kind::Year;
}

IntervalKind IntervalKind::fromAvgSeconds(Int64 num_seconds)
{
    // Zero is divisible by every length, so without this check it would return Year.
    if (num_seconds == 0)
        return Kind::Second;
    /// A remainder by a positive divisor never overflows, so the sign needs no
    /// special care (taking the magnitude of the most negative value would).
    for (Kind kind : {Kind::Year, Kind::Quarter, Kind::Month, Kind::Week, Kind::Day, Kind::Hour, Kind::Minute})
        if (num_seconds % IntervalKind(kind).toAvgSeconds() == 0)
            return kind;
    return Kind::Second;
}

bool IntervalKind::tryParseString(std::string_view text, Kind & result)
{
    for (size_t i = 0; i < interval_kind_count; ++i)
    {
        // The match is case-sensitive: "hour" matches, "HOUR" does not.
        if (text == interval_kind_rows[i].lowercased)
        {
            // A row's index equals its enum value.
            result = static_cast<Kind>(i);
            return true;
        }
    }
    return false;
}

}
