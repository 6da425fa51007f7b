#include "handler/log/loggable_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "handler/log/secret_reader.h"
#include "handler/log/secret_words.h"

namespace
{

constexpr std::string_view MASK = "***";

/// The bits of LogTextStart that name a place to begin in.
constexpr uint8_t ALL_PLACES = IN_SQL | IN_APOSTROPHES | IN_DOUBLE_QUOTES | IN_BACKQUOTES | IN_BLOCK_COMMENT
    | IN_LINE_COMMENT | IN_DOLLAR_QUOTES;

uint8_t places(uint8_t start)
{
    const uint8_t res = start & ALL_PLACES;
    return res == 0 ? static_cast<uint8_t>(IN_SQL) : res;
}

/// The places a text that ends in them may as well have begun in, when it
/// may be cut out of a longer one.
constexpr uint8_t OPEN_AT_A_CUT = IN_APOSTROPHES | IN_DOUBLE_QUOTES | IN_BACKQUOTES | IN_DOLLAR_QUOTES;

/// Reads `text` from each place of `start`, and for a text that may be cut
/// from the quotes its plain-SQL reading leaves open, collecting the parts
/// to mask in `spans`; returns where the text after it may begin.
uint8_t readFrom(std::string_view text, uint8_t start, std::vector<MaskSpan> & spans)
{
    SecretReader reader(text, spans);
    uint8_t from = places(start);
    uint8_t after = 0;
    if ((from & IN_SQL) != 0)
    {
        const uint8_t sql_after = reader.read(IN_SQL);
        after |= sql_after;
        from &= static_cast<uint8_t>(~IN_SQL);
        if ((start & MAYBE_CUT) != 0)
            from |= sql_after & OPEN_AT_A_CUT;
    }
    for (; from != 0; from &= static_cast<uint8_t>(from - 1))
        after |= reader.read(static_cast<uint8_t>(from & -from));
    return after;
}

/// `text` with every span (merged where they overlap or touch) printed as "***".
std::string render(std::string_view text, std::vector<MaskSpan> & spans)
{
    std::sort(spans.begin(), spans.end(), [](const MaskSpan & a, const MaskSpan & b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
    });
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t i = 0; i < spans.size();)
    {
        const size_t begin = spans[i].begin;
        size_t end = spans[i].end;
        for (++i; i < spans.size() && spans[i].begin <= end; ++i)
            end = std::max(end, spans[i].end);
        out.append(text, copied, begin - copied);
        out += MASK;
        copied = end;
    }
    out.append(text, copied);
    return out;
}

}

std::string loggableText(std::string_view text, uint8_t start)
{
    /// Only a statement that names a secret word has secrets.
    if (places(start) == IN_SQL && !holdsSecretWord(text))
        return std::string(text);
    std::vector<MaskSpan> spans;
    readFrom(text, start, spans);
    return render(text, spans);
}

uint8_t loggableTextEnd(std::string_view text, uint8_t start)
{
    std::vector<MaskSpan> spans;
    return readFrom(text, start, spans);
}
