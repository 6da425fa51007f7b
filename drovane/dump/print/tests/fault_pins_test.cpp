// Slips the other printing tests let through, each pinned by an event whose
// statement shows its marker "hunter2" when the slip is made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <mysql.h>
#include <mariadb_rpl.h>

#include "dump/print/event_printer.h"

namespace dump
{
namespace
{

// An execute-load-query event of `statement` run with default database
// `schema`, over `statement`'s own bytes.
EventPtr executeLoadEvent(std::string & statement, std::string & schema)
{
    EventPtr ev(static_cast<st_mariadb_rpl_event *>(std::calloc(1, sizeof(st_mariadb_rpl_event))));
    ev->event_type = EXECUTE_LOAD_QUERY_EVENT;
    ev->raw_data = reinterpret_cast<unsigned char *>(statement.data());
    ev->raw_data_size = statement.size();
    ev->event.execute_load_query.statement = {statement.data(), statement.size()};
    ev->event.execute_load_query.schema = {schema.data(), schema.size()};
    return ev;
}

// LOAD DATA logged as a statement (binlog_format=STATEMENT) comes as an
// execute-load-query event; MariaDB 10.11 stores its SET values into
// mysql.servers and logs the statement as the server rewrote it, password
// and all. Its statement is masked as a query event's.
TEST(FaultPins, AnExecuteLoadQueryIsMasked)
{
    const std::string statements[] = {
        "LOAD DATA LOCAL INFILE '/tmp/f.tsv' IGNORE INTO TABLE `servers` FIELDS TERMINATED BY '\\t' ENCLOSED BY '' "
        "ESCAPED BY '\\\\' LINES TERMINATED BY '\\n' (`Server_name`, `Host`) SET `Password`= 'hunter2'",
        "LOAD DATA INFILE '/tmp/f.tsv' INTO TABLE mysql.user (Host, User) SET authentication_string = 'hunter2'",
    };
    EventPrinter printer;
    for (const std::string & text : statements)
    {
        std::string statement = text;
        std::string schema = "mysql";
        const std::string out = printer.Render(executeLoadEvent(statement, schema));
        EXPECT_EQ(out.find("hunter2"), std::string::npos) << out;
        EXPECT_NE(out.find("Query: LOAD DATA"), std::string::npos) << out;
    }
}

} // namespace
} // namespace dump
