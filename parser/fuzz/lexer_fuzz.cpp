/// Feeds arbitrary bytes to the lexer and the on-demand token array; checks
/// that every token lies inside the text and that lexing ends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "parser/lexer.h"
#include "parser/token_iterator.h"

using namespace vexo::sql;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size)
{
    /// A buffer of exactly the input's size, so that reads past the end are caught.
    std::vector<char> text(data, data + size);
    const char * begin = text.data();
    const char * end = begin + size;

    Lexer lexer(begin, end);
    size_t steps = 0;
    for (Token token = lexer.nextToken(); !token.isEnd(); token = lexer.nextToken())
    {
        if (token._begin < begin || token._end > end || token._begin > token._end || ++steps > 2 * size + 2)
            std::abort();
    }

    Tokens tokens(begin, end, size / 2);
    for (size_t i = 0; !tokens[i].isEnd() && tokens[i]._type != TokenType::ErrorMaxQuerySizeExceeded; ++i)
        if (i > size)
            std::abort();
    return 0;
}
