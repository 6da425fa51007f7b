/// Parse speed of SELECT statements: time per statement (microseconds) and
/// throughput (bytes per second, shown by the benchmark library as MB/s).

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "parser/parser_select_with_union_query.h"
#include "parser/token_iterator.h"

namespace
{

using namespace vexo::sql;

const std::string oltp_select // NOLINT(cert-err58-cpp): a literal; only start-up allocation could fail
    = "SELECT o.id, o.status, c.name, SUM(i.qty * i.price) AS total "
      "FROM orders AS o JOIN customers AS c ON c.id = o.customer_id "
      "LEFT JOIN order_items AS i ON i.order_id = o.id "
      "WHERE o.status IN ('new', 'paid', 'shipped') AND o.created BETWEEN '2024-01-01' AND '2024-12-31' "
      "AND c.region = 7 "
      "GROUP BY o.id, o.status, c.name ORDER BY total DESC, o.id LIMIT 20, 50";

/// About 10 KiB: a wide analytic query built from repeated column expressions,
/// CASE branches, a subquery in FROM and a union.
std::string makeAnalyticSelect()
{
    std::string columns;
    std::string conditions;
    // NOLINTBEGIN(performance-inefficient-string-concatenation): built once, outside the timed loop
    for (int i = 0; columns.size() < 8300; ++i)
    {
        const std::string n = std::to_string(i);
        columns += (i ? ", " : "") + std::string("SUM(CASE WHEN s.kind_") + n + " = " + n
            + " THEN s.amount * (1 + s.rate_" + n + " / 100) ELSE 0 END) AS total_" + n;
        if (i < 40)
            conditions += " AND (s.flag_" + n + " IS NULL OR s.flag_" + n + " <> " + n + ")";
    }
    // NOLINTEND(performance-inefficient-string-concatenation)
    return "SELECT s.region, " + columns
        + " FROM (SELECT * FROM sales WHERE sold_at >= '2024-01-01') AS s "
          "JOIN regions AS r ON r.id = s.region WHERE r.active = 1"
        + conditions
        + " GROUP BY s.region HAVING COUNT(*) > 10 ORDER BY s.region "
          "UNION ALL SELECT NULL, "
        + std::string("0") + " FROM dual";
}

void parseSelect(benchmark::State & state, const std::string & text)
{
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        Tokens tokens(text.data(), text.data() + text.size());
        IParser::Pos pos(tokens, 0);
        Expected expected;
        ASTPtr node;
        if (!ParserSelectWithUnionQuery().parse(pos, node, expected))
            throw std::runtime_error("benchmark query does not parse");
        benchmark::DoNotOptimize(node);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetLabel(std::to_string(text.size()) + " bytes");
}

void BM_ParseOltpSelect(benchmark::State & state)
{
    parseSelect(state, oltp_select);
}

void BM_ParseAnalyticSelect10KiB(benchmark::State & state)
{
    static const std::string text = makeAnalyticSelect();
    parseSelect(state, text);
}

}

BENCHMARK(BM_ParseOltpSelect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAnalyticSelect10KiB)->Unit(benchmark::kMicrosecond);
