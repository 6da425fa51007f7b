// LOAD DATA in statement format against a real, throwaway MariaDB server: the
// file's blocks and the statement are printed and the stream goes on past them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drovane_process.h"
#include "testing/mariadb_sandbox.h"

namespace
{

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::MariaDbSandbox;
using Event = testing_support::PrintedEvent;

// Writes `rows` tab-separated lines "id<TAB>name-id" from `first` on: plain
// text without a NUL byte, as nearly every loaded file is.
fs::path writeRows(const fs::path & dir, const std::string & name, int first, int rows)
{
    fs::path path = dir / name;
    std::ofstream out(path, std::ios::binary);
    for (int id = first; id < first + rows; ++id)
        out << id << "\tname-" << id << "-padding-padding\n";
    return path;
}

TEST(LoadDataE2eTest, StatementFormatLoadIsPrintedAndTheStreamGoesOn)
{
    MariaDbSandbox db;
    db.execute("CREATE DATABASE app; CREATE TABLE app.cfg2 (id INT PRIMARY KEY, v VARCHAR(40));"
               "INSERT INTO app.cfg2 VALUES (1, 'before')");
    const std::string start = db.gtidBinlogPos();
    const fs::path small = writeRows(db.directory(), "small.txt", 10, 3);
    // More than one 128 KiB block: the rest goes in APPEND_BLOCK events.
    const fs::path large = writeRows(db.directory(), "large.txt", 1000, 10000);
    // A block holding a NUL byte, which the client parses itself.
    const fs::path nul = fs::path(db.directory()) / "nul.txt";
    std::ofstream(nul, std::ios::binary) << std::string("20\tnul\0byte\n", 12);
    db.execute("SET SESSION binlog_format=STATEMENT;"
               "LOAD DATA INFILE '"
               + small.string() + "' INTO TABLE app.cfg2 (id, @v) SET v = CONCAT(@v, 'password=hunter2');"
               + "LOAD DATA INFILE '" + large.string() + "' INTO TABLE app.cfg2;" + "LOAD DATA INFILE '" + nul.string()
               + "' INTO TABLE app.cfg2;"
               + "SET SESSION binlog_format=ROW; INSERT INTO app.cfg2 VALUES (2, 'after-the-load')");

    testing_support::DrovaneProcess run({"-host", db.host(), "-port", std::to_string(db.port()), "-user", db.user(),
                                         "-password", db.password(), "-gtid", start});
    auto printedLastInsert = [](const std::string & out) { return out.find("after-the-load") != std::string::npos; };
    ASSERT_TRUE(run.waitForOutput(printedLastInsert, 30s)) << run.out() << run.err();
    EXPECT_EQ(run.stop(), 0) << run.out();

    const std::string out = run.out();
    // The stream ends only at the interrupt.
    EXPECT_NE(out.find("Get event error: binlog stream cancelled"), std::string::npos) << out;
    EXPECT_EQ(out.find("Malformed"), std::string::npos) << out;
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << "secret printed";
    // Per load: its block events and the bytes they carry, then its statement.
    std::vector<std::string> loads, statements;
    size_t bytes = 0;
    std::string kinds;
    for (const Event & e : testing_support::ParsePrintedEvents(out))
    {
        if (e.type == "BeginLoadQueryEvent" || e.type == "AppendBlockEvent")
        {
            kinds += e.type == "BeginLoadQueryEvent" ? "B" : "A";
            bytes += std::stoul(e.field("Block size"));
        }
        if (e.type == "ExecuteLoadQueryEvent")
        {
            loads.push_back(kinds + " " + std::to_string(bytes));
            statements.push_back(e.field("Query"));
            kinds.clear();
            bytes = 0;
        }
    }
    const std::vector<std::string> expected
        = {"B " + std::to_string(fs::file_size(small)), "BAA " + std::to_string(fs::file_size(large)), "B 12"};
    EXPECT_EQ(loads, expected) << out;
    ASSERT_EQ(statements.size(), 3u) << out;
    EXPECT_NE(statements[0].find("LOAD DATA INFILE"), std::string::npos) << statements[0];
    EXPECT_NE(statements[1].find("INTO TABLE `app`.`cfg2`"), std::string::npos) << statements[1];
}

} // namespace
