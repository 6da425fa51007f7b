#pragma once

#include <string>

#include "handler/log/async_log.h"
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

/// A typical application table: a dozen columns of mixed types with
/// defaults and comments, a primary key, two indexes, an enum, table options.
inline std::string typicalCreateTable(const std::string & name = "orders")
{
    return "CREATE TABLE `shop`.`" + name
        + "` (\n"
          "  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT COMMENT 'order id',\n"
          "  `customer_id` INT NOT NULL COMMENT 'buyer',\n"
          "  `status` ENUM('new','paid','shipped','cancelled') NOT NULL DEFAULT 'new',\n"
          "  `total` DECIMAL(12,2) NOT NULL DEFAULT 0.00,\n"
          "  `currency` CHAR(3) NOT NULL DEFAULT 'EUR',\n"
          "  `note` VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT NULL COMMENT 'free text',\n"
          "  `weight` DOUBLE DEFAULT NULL,\n"
          "  `is_gift` TINYINT(1) NOT NULL DEFAULT 0,\n"
          "  `payload` JSON DEFAULT NULL,\n"
          "  `shipped_on` DATE DEFAULT NULL,\n"
          "  `created_at` DATETIME(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3),\n"
          "  `updated_at` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,\n"
          "  PRIMARY KEY (`id`),\n"
          "  KEY `idx_customer` (`customer_id`, `created_at`),\n"
          "  UNIQUE KEY `uk_note` (`note`(64))\n"
          ") ENGINE=InnoDB AUTO_INCREMENT=1000 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci "
          "COMMENT='customer orders';";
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
