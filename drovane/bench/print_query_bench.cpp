// Printing one query event in command-line mode: the header, the fields and
// the statement with its secrets masked. Items are events.
//
// The statements are those a binlog mostly holds (BEGIN and COMMIT around row
// events, DDL) and account statements, short and long, with and without a
// secret word.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <mysql.h>
#include <mariadb_rpl.h>

#include "dump/event_printer.h"

namespace
{

// flags2, sql_mode (the server's default), catalog, character sets.
constexpr std::string_view kStatus("\x00\x00\x00\x00\x00\x01\x00\x20\x62\x05\x00\x00\x00\x00\x06\x03std\x04\x21\x00"
                                   "\x21\x00\x08\x00",
                                   26);

std::string longProcedure(bool secret)
{
    std::string body = "CREATE PROCEDURE shop.refresh() BEGIN\n";
    for (int i = 0; i < 200; ++i)
        body += "  UPDATE shop.items SET price = price * 1.01, note = 'step " + std::to_string(i)
            + "' WHERE id = " + std::to_string(i) + "; -- keep prices current\n";
    if (secret)
        body += "  ALTER USER 'app'@'%' IDENTIFIED BY 'rotated-secret';\n";
    return body + "END";
}

const std::vector<std::string> & statements()
{
    static const std::vector<std::string> all = {
        "BEGIN",
        "COMMIT",
        "CREATE TABLE shop.items (id INT PRIMARY KEY, name VARCHAR(20), price DECIMAL(6,2))",
        std::string("ALTER TABLE shop.items /* widen */ ADD COLUMN note VARCHAR(255) NOT NULL DEFAULT 'none' ")
            + "COMMENT 'it''s free text', ADD INDEX (name), ALGORITHM=INPLACE, LOCK=NONE",
        "CREATE USER 'app'@'%' IDENTIFIED BY 'secret1'",
        "GRANT SELECT, INSERT ON shop.* TO 'app'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('secret2')",
        longProcedure(false),
        longProcedure(true),
    };
    return all;
}

dump::EventPtr queryEvent(const std::string & statement)
{
    auto * ev = static_cast<st_mariadb_rpl_event *>(std::calloc(1, sizeof(st_mariadb_rpl_event)));
    ev->event_type = QUERY_EVENT;
    ev->timestamp = 1767366305;
    ev->next_event_pos = 1234;
    ev->event_length = static_cast<uint32_t>(statement.size() + 60);
    auto & q = ev->event.query;
    q.thread_id = 9;
    q.database = {const_cast<char *>("shop"), 4};
    q.status = {const_cast<char *>(kStatus.data()), kStatus.size()};
    q.statement = {const_cast<char *>(statement.data()), statement.size()};
    return dump::EventPtr(ev);
}

void BM_PrintQueryEvent(benchmark::State & state)
{
    const std::string & statement = statements()[static_cast<size_t>(state.range(0))];
    dump::EventPrinter printer;
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        std::string text = printer.Render(queryEvent(statement));
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * statement.size()));
    state.SetLabel(std::to_string(statement.size()) + " bytes: " + statement.substr(0, 24));
}
BENCHMARK(BM_PrintQueryEvent)->DenseRange(0, 7);

} // namespace

BENCHMARK_MAIN();
