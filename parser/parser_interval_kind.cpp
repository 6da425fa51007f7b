/*
 * Maps an interval unit word to an IntervalKind by trying the words of one table in order at the
 * current position. The first word that matches sets the result. Several spellings lead to each
 * kind: MINUTE, MINUTES, SQL_TSI_MINUTE, MI and N all give K::Minute.
 */
#include "parser/parser_interval_kind.h"

#include "parser/common_parsers.h"

namespace vexo::sql
{

namespace
{

struct IntervalWord
{
    StaticText word;
    IntervalKind::Kind kind;
};

using K = IntervalKind::Kind;

// Tried in this order; the order fixes the order of the alternatives in a syntax error.
constexpr IntervalWord interval_words[] = {
    {"NANOSECOND", K::Nanosecond},
    {"NANOSECONDS", K::Nanosecond},
    {"SQL_TSI_NANOSECOND", K::Nanosecond},
    {"NS", K::Nanosecond},
    {"MICROSECOND", K::Microsecond},
    {"MICROSECONDS", K::Microsecond},
    {"SQL_TSI_MICROSECOND", K::Microsecond},
    {"MCS", K::Microsecond},
    {"MILLISECOND", K::Millisecond},
    {"MILLISECONDS", K::Millisecond},
    {"SQL_TSI_MILLISECOND", K::Millisecond},
    {"MS", K::Millisecond},
    {"SECOND", K::Second},
    {"SECONDS", K::Second},
    {"SQL_TSI_SECOND", K::Second},
    {"SS", K::Second},
    {"S", K::Second},
    {"MINUTE", K::Minute},
    {"MINUTES", K::Minute},
    {"SQL_TSI_MINUTE", K::Minute},
    {"MI", K::Minute},
    {"N", K::Minute},
    {"HOUR", K::Hour},
    {"HOURS", K::Hour},
    {"SQL_TSI_HOUR", K::Hour},
    {"HH", K::Hour},
    {"H", K::Hour},
    {"DAY", K::Day},
    {"DAYS", K::Day},
    {"SQL_TSI_DAY", K::Day},
    {"DD", K::Day},
    {"D", K::Day},
    {"WEEK", K::Week},
    {"WEEKS", K::Week},
    {"SQL_TSI_WEEK", K::Week},
    {"WK", K::Week},
    {"WW", K::Week},
    {"MONTH", K::Month},
    {"MONTHS", K::Month},
    {"SQL_TSI_MONTH", K::Month},
    {"MM", K::Month},
    {"M", K::Month},
    {"QUARTER", K::Quarter},
    {"QUARTERS", K::Quarter},
    {"SQL_TSI_QUARTER", K::Quarter},
    {"QQ", K::Quarter},
    {"Q", K::Quarter},
    {"YEAR", K::Year},
    {"YEARS", K::Year},
    {"SQL_TSI_YEAR", K::Year},
    {"YYYY", K::Year},
    {"YY", K::Year},
};

}

// unit word: one of the words of the table above, in any letter case
bool parseIntervalKind(IParser::Pos & pos, Expected & expected, IntervalKind & result)
{
    // Each word is tried at the same position until one matches, so the table order is the order
    // of attempts.
    for (const auto & entry : interval_words)
    {
        if (ParserKeyword(entry.word).ignore(pos, expected))
        {
            result = IntervalKind(entry.kind);
            // result is written only on a match.
            return true;
        }
    }
    // When no word matched, result keeps the value the caller passed in.
    return false;
}

}
