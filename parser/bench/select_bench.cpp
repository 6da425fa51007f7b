/// Parse speed of SELECT statements: time per statement (microseconds) and
/// throughput (bytes per second, shown by the benchmark library as MB/s).
///
/// - BM_ParseOltpSelect, BM_ParseAnalyticSelect10KiB: the SELECT rule alone.
/// - BM_ParseApplicationStatements: short SELECT, INSERT, UPDATE and DELETE
///   statements of the kinds applications send, each through the statement
///   entry as the service parses it; the counter median_us is the median of
///   the statements' times, the figure to compare with the speed goal.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "parser/my_parser_query.h"
#include "parser/parse_query.h"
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

/// Statements as applications and their frameworks write them, from a
/// primary-key lookup to a report query.
const char * const application_statements[] = {
    "SELECT * FROM users WHERE id = 42",
    "SELECT `id`, `email`, `name` FROM `users` WHERE `email` = 'ann@example.com' LIMIT 1",
    "SELECT COUNT(*) FROM orders WHERE customer_id = 17 AND status <> 'cancelled'",
    "SELECT p.id, p.title, p.price FROM products p WHERE p.category_id IN (3, 5, 8) AND p.active = 1 "
    "ORDER BY p.price ASC LIMIT 20 OFFSET 40",
    "SELECT o.id, o.total, c.name FROM orders AS o JOIN customers c ON c.id = o.customer_id "
    "WHERE o.status IN ('paid', 'shipped') AND o.created_at >= '2024-01-01' ORDER BY o.created_at DESC LIMIT 50",
    "SELECT t0.id AS id1, t0.username AS username2, t0.created_at AS created_at3 FROM accounts t0 "
    "WHERE t0.username = 'ann' AND t0.deleted_at IS NULL",
    "SELECT c.region, COUNT(DISTINCT o.customer_id) AS buyers, SUM(o.total) AS revenue FROM orders o "
    "JOIN customers c ON c.id = o.customer_id WHERE o.created_at BETWEEN '2024-01-01' AND '2024-03-31' "
    "GROUP BY c.region HAVING SUM(o.total) > 1000 ORDER BY revenue DESC",
    "SELECT id FROM sessions WHERE expires_at < NOW() - INTERVAL 1 DAY",
    "SELECT u.id, u.name FROM users u WHERE EXISTS (SELECT 1 FROM orders o WHERE o.customer_id = u.id "
    "AND o.total > 100)",
    "INSERT INTO audit_log (user_id, action, created_at) VALUES (42, 'login', '2024-05-01 10:00:00')",
    "INSERT INTO `order_items` (`order_id`, `product_id`, `qty`, `price`) VALUES (1001, 7, 2, 9.99), "
    "(1001, 8, 1, 19.50), (1001, 12, 3, 4.25)",
    "INSERT INTO counters (name, value) VALUES ('visits', 1) ON DUPLICATE KEY UPDATE value = value + 1",
    "UPDATE users SET last_login = '2024-05-01 10:00:00', login_count = login_count + 1 WHERE id = 42",
    "UPDATE `orders` SET `status` = 'shipped', `shipped_at` = NOW() WHERE `id` IN (1001, 1002, 1003) "
    "AND `status` = 'paid'",
    "DELETE FROM sessions WHERE expires_at < '2024-05-01 00:00:00' LIMIT 1000",
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_ParseApplicationStatements(benchmark::State & state)
{
    const std::vector<std::string> statements(std::begin(application_statements), std::end(application_statements));
    std::vector<double> seconds(statements.size(), 0.0);
    MyParserQuery parser;
    const String description = parser.getName();
    size_t bytes = 0;
    for (const auto & text : statements)
        bytes += text.size();
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        for (size_t i = 0; i < statements.size(); ++i)
        {
            const std::string & text = statements[i];
            const auto start = std::chrono::steady_clock::now();
            const char * pos = text.data();
            String error;
            ASTPtr ast
                = tryParseQuery(parser, pos, text.data() + text.size(), error, description, false, 0, MAX_PARSER_DEPTH);
            seconds[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!ast)
                throw std::runtime_error("benchmark statement does not parse: " + text);
            benchmark::DoNotOptimize(ast);
        }
    }
    for (double & total : seconds)
        total /= static_cast<double>(state.iterations());
    state.counters["median_us"] = median(seconds) * 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * statements.size()));
    state.SetLabel(std::to_string(statements.size()) + " statements");
}

}

BENCHMARK(BM_ParseApplicationStatements)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseOltpSelect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAnalyticSelect10KiB)->Unit(benchmark::kMicrosecond);
