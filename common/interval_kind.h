#pragma once

#include <string_view>

#include "base/types.h"

namespace vexo::sql
{

/// The unit of an interval, with the function names that the interval forms
/// of the expression grammar turn into.
struct IntervalKind
{
    enum class Kind : int
    {
        Nanosecond = 0,
        Microsecond = 1,
        Millisecond = 2,
        Second = 3,
        Minute = 4,
        Hour = 5,
        Day = 6,
        Week = 7,
        Month = 8,
        Quarter = 9,
        Year = 10,
    };

    Kind _kind = Kind::Second;

    constexpr IntervalKind(Kind kind = Kind::Second) : _kind(kind) { } /// NOLINT
    constexpr operator Kind() const { return _kind; }                  /// NOLINT

    /// "NANOSECOND" ... "YEAR".
    const char * toKeyword() const;
    /// "nanosecond" ... "year".
    const char * toLowercasedKeyword() const;
    /// The unit argument of dateDiff: the lower-case keyword.
    const char * toDateDiffUnit() const { return toLowercasedKeyword(); }
    /// "toIntervalNanosecond" ... "toIntervalYear".
    const char * toNameOfFunctionToIntervalDataType() const;
    /// "toNanosecond" ... "toYear"; throws for Week.
    const char * toNameOfFunctionExtractTimePart() const;

    /// Average length in seconds (0 for the sub-second kinds).
    Int32 toAvgSeconds() const;
    /// Average length in nanoseconds.
    Int64 toAvgNanoseconds() const;
    /// Exact length in seconds; throws for Month, Quarter and Year.
    Float64 toSeconds() const;
    /// True for Nanosecond to Week.
    bool isFixedLength() const;

    /// The longest kind (Year down to Minute) whose average length divides the
    /// number of seconds exactly, whatever its sign; Second otherwise.
    static IntervalKind fromAvgSeconds(Int64 num_seconds);

    /// Exact match of the lower-case names; `result` is untouched on failure.
    static bool tryParseString(std::string_view text, Kind & result);
};

}
