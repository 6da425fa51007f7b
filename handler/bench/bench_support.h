#pragma once

#include <string>
#include <string_view>

#include "handler/log/async_log.h"
#include "sqlmask/bench/bench_texts.h"
#include "handler/tests/temp_dir.h"

/// What the service benchmarks share: a logger writing into a throwaway
/// directory (the service always logs, so its cost belongs to a request)
/// and the statements of a typical application.

namespace quistor_bench
{

class LoggerFixture
{
public:
    LoggerFixture() { asynclog::initialize(asynclog::GuaranteedLogger(), _dir.path(), "sys_bench", 500); }
    ~LoggerFixture() { asynclog::shutdown(); }
    LoggerFixture(const LoggerFixture &) = delete;
    LoggerFixture & operator=(const LoggerFixture &) = delete;

private:
    quistor_testing::TempDir _dir;
};

/// A typical application table (sqlmask_bench::kTypicalCreateTable) named `name`.
inline std::string typicalCreateTable(const std::string & name = "orders")
{
    std::string text(sqlmask_bench::kTypicalCreateTable);
    const std::string_view table = "`orders`";
    text.replace(text.find(table), table.size(), "`" + name + "`");
    return text;
}

// NOLINTBEGIN(performance-inefficient-string-concatenation): input built once, outside the timed loop
/// An ALTER TABLE of 20 items of the usual kinds.
inline std::string twentyItemAlter()
{
    std::string sql = "ALTER TABLE `shop`.`orders` ";
    for (int i = 0; i < 4; ++i)
    {
        const std::string n = std::to_string(i);
        sql += std::string(i ? ", " : "") + "ADD COLUMN `extra" + n + "` VARCHAR(32) NOT NULL DEFAULT '' COMMENT 'c" + n
            + "', MODIFY COLUMN `total" + n + "` DECIMAL(14,2) NOT NULL DEFAULT 0.00, ADD UNIQUE KEY `uk_extra" + n
            + "` (`extra" + n + "`), ADD INDEX `idx_extra" + n + "` (`extra" + n + "`), DROP COLUMN `old" + n + "`";
    }
    return sql + ";";
}
// NOLINTEND(performance-inefficient-string-concatenation)

/// A CREATE TABLE partitioned by RANGE into 100 partitions.
inline std::string hundredPartitionCreate()
{
    std::string sql = "CREATE TABLE `shop`.`events` (`id` BIGINT NOT NULL, `kind` INT NOT NULL DEFAULT 0, "
                      "`at` DATETIME NOT NULL, PRIMARY KEY (`id`, `at`)) ENGINE=InnoDB "
                      "PARTITION BY RANGE (`id`) (";
    for (int i = 0; i < 99; ++i)
        sql += "PARTITION p" + std::to_string(i) + " VALUES LESS THAN (" + std::to_string((i + 1) * 100000) + "), ";
    return sql + "PARTITION p99 VALUES LESS THAN MAXVALUE);";
}

/// A median application query: a join with a filter, grouping and ordering.
inline std::string typicalSelect()
{
    return "SELECT o.id, o.total, c.name FROM orders AS o JOIN customers c ON c.id = o.customer_id "
           "WHERE o.status IN ('paid', 'shipped') AND o.created_at >= '2024-01-01' "
           "ORDER BY o.created_at DESC LIMIT 50;";
}

}
