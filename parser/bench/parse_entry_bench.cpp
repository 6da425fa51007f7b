/// Cost of the parse entry as requests grow: a request of N short
/// statements must cost about N times one statement (each statement's
/// tokens are lexed on demand, not the whole remaining request), and the
/// lexer's own throughput in MB/s.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/lexer.h"
#include "parser/parse_query.h"

namespace
{

using namespace vexo::sql;

/// statement := SELECT number [FROM word]
class BenchStatement : public IParserBase
{
public:
    const char * getName() const override { return "bench statement"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        if (!ParserKeyword("SELECT").ignore(pos, expected) || pos->_type != TokenType::Number)
            return false;
        node = std::make_shared<ASTIdentifier>(String(pos->_begin, pos->_end));
        ++pos;
        Pos before_from = pos;
        if (ParserKeyword("FROM").ignore(pos, expected) && pos->_type == TokenType::BareWord)
            ++pos;
        else
            pos = before_from;
        return true;
    }
};

std::string makeRequest(int64_t statements)
{
    std::string request;
    for (int64_t i = 0; i < statements; ++i)
        request += "SELECT " + std::to_string(i) + " FROM t; -- row\n";
    return request;
}

void BM_ParseRequest(benchmark::State & state)
{
    const std::string request = makeRequest(state.range(0));
    BenchStatement parser;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        std::vector<ParserResType> res;
        res.reserve(static_cast<size_t>(state.range(0)));
        if (!parseMultiQueryForCorvane(parser, request, request.size(), res))
            state.SkipWithError("request failed");
        benchmark::DoNotOptimize(res.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
/// Real time: the entry parses on a thread of its own.
BENCHMARK(BM_ParseRequest)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

std::string makeDdl(size_t bytes)
{
    const std::string table = "CREATE TABLE `db`.`t_orders` (\n"
                              "  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT COMMENT 'order id',\n"
                              "  `amount` DECIMAL(12, 2) DEFAULT 0.00, /* money */\n"
                              "  `note` VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT \"it''s\",\n"
                              "  PRIMARY KEY (`id`), KEY idx_amount (amount) -- index\n"
                              ") ENGINE=InnoDB /*!40101 DEFAULT CHARSET=utf8mb4 */ AUTO_INCREMENT=1e3;\n";
    std::string text;
    while (text.size() < bytes)
        text += table;
    return text;
}

void BM_Lex(benchmark::State & state)
{
    const std::string text = makeDdl(1 << 20);
    size_t tokens = 0;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        Lexer lexer(text.data(), text.data() + text.size());
        for (Token token = lexer.nextToken(); !token.isEnd(); token = lexer.nextToken())
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Lex)->Unit(benchmark::kMillisecond);

}
