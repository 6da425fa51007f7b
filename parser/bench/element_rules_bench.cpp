/// Speed of the element rules on long input: ENUM value lists, COLUMNS
/// lists, dotted names, string literals and here-documents must all grow
/// linearly with their length (see the reported complexity).

#include <benchmark/benchmark.h>

#include <string>

#include "parser/expression_element_parsers.h"
#include "parser/parser_data_type.h"

namespace
{

using namespace vexo::sql;

// Each iteration lexes and parses from scratch, so the timing covers building the tokens, the Pos
// with its depth limit of 1000 and the rule itself; a rule that does not match marks the run with
// an error.
template <typename Parser>
void runParse(benchmark::State & state, const std::string & text)
{
    for (auto _ : state)
    {
        Tokens tokens(text.data(), text.data() + text.size());
        IParser::Pos pos(tokens, 1000);
        Expected expected;
        ASTPtr node;
        Parser parser;
        const bool parsed = parser.parse(pos, node, expected);
        if (!parsed)
            state.SkipWithError("the rule did not match");
        benchmark::DoNotOptimize(node);
    }
    // Throughput counts the whole text per iteration, while the complexity fit uses range(0),
    // which is an item count for the list cases and a character count for the literal cases.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}

std::string joined(int64_t n, const std::string & item, const std::string & separator)
{
    std::string out;
    for (int64_t i = 0; i < n; ++i)
        out += (i ? separator : "") + item + std::to_string(i);
    return out;
}

void BM_EnumValues(benchmark::State & state)
{
    // With N = 3 the text is ENUM('value0', 'value1', 'value2') CHARACTER SET utf8mb4, because
    // joined puts no separator before the first item.
    runParse<ParserDataType>(state, "ENUM(" + joined(state.range(0), "'value", "', ") + "') CHARACTER SET utf8mb4");
}

void BM_ColumnsList(benchmark::State & state)
{
    runParse<ParserColumnsMatcher>(state, "COLUMNS(" + joined(state.range(0), "t.c", ", ") + ") EXCEPT (a, b)");
}

void BM_CompoundName(benchmark::State & state)
{
    // With N = 3 the text is part0.part1.part2.
    runParse<ParserCompoundIdentifier>(state, joined(state.range(0), "part", "."));
}

void BM_StringLiteral(benchmark::State & state)
{
    runParse<ParserStringLiteral>(state, "'" + std::string(static_cast<size_t>(state.range(0)), 'x') + "'");
}

void BM_HereDocument(benchmark::State & state)
{
    runParse<ParserStringLiteral>(state, "$tag$" + std::string(static_cast<size_t>(state.range(0)), 'y') + "$tag$");
}

// Multiplier 4 gives the sizes 16, 64, 256, 1024, 4096 and 16384; Complexity() with no argument
// lets the library pick the best-fitting curve.
BENCHMARK(BM_EnumValues)->RangeMultiplier(4)->Range(16, 16384)->Complexity();
BENCHMARK(BM_ColumnsList)->RangeMultiplier(4)->Range(16, 16384)->Complexity();
BENCHMARK(BM_CompoundName)->RangeMultiplier(4)->Range(16, 16384)->Complexity();
BENCHMARK(BM_StringLiteral)->RangeMultiplier(4)->Range(1024, 1 << 20)->Complexity();
BENCHMARK(BM_HereDocument)->RangeMultiplier(4)->Range(1024, 1 << 20)->Complexity();

}
