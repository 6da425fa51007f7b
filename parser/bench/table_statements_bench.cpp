/// Parse speed of the table statements an application schema holds, through
/// the top statement parser as the rewrite service calls it: time per
/// statement (microseconds) and throughput (bytes per second, shown by the
/// benchmark library as MB/s).

#include <benchmark/benchmark.h>

#include <string>

#include "parser/bench/parse_whole.h"

namespace
{

using namespace vexo::sql;

/// A typical application table: a dozen columns of mixed types with
/// defaults and comments, a primary key, two indexes, an enum and table options.
const std::string typical_create_table // NOLINT(cert-err58-cpp): a literal; only start-up allocation could fail
    = "CREATE TABLE IF NOT EXISTS `shop`.`orders` (\n"
      "  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT COMMENT 'order id',\n"
      "  `customer_id` INT UNSIGNED NOT NULL,\n"
      "  `status` ENUM('new','paid','shipped','cancelled') NOT NULL DEFAULT 'new',\n"
      "  `total` DECIMAL(12,2) NOT NULL DEFAULT '0.00' COMMENT 'gross amount',\n"
      "  `currency` CHAR(3) CHARACTER SET ascii NOT NULL DEFAULT 'EUR',\n"
      "  `note` VARCHAR(255) COLLATE utf8mb4_unicode_ci DEFAULT NULL COMMENT 'customer''s note',\n"
      "  `is_gift` TINYINT(1) NOT NULL DEFAULT 0,\n"
      "  `weight` DOUBLE DEFAULT NULL,\n"
      "  `payload` JSON,\n"
      "  `summary` TEXT,\n"
      "  `created_at` DATETIME(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3),\n"
      "  `updated_at` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,\n"
      "  PRIMARY KEY (`id`),\n"
      "  KEY `idx_customer` (`customer_id`, `created_at`),\n"
      "  UNIQUE KEY `uk_note` (`note`(32)) COMMENT 'one per note'\n"
      ") ENGINE=InnoDB AUTO_INCREMENT=1000 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci "
      "ROW_FORMAT=DYNAMIC COMMENT='orders of the shop'";

// NOLINTBEGIN(performance-inefficient-string-concatenation): input built once, outside the timed loop
/// ALTER TABLE with 20 items of the kinds a migration tool writes.
std::string makeAlterTable()
{
    std::string text = "ALTER TABLE `shop`.`orders` ";
    for (int i = 0; i < 20; ++i)
    {
        const std::string n = std::to_string(i);
        switch (i % 5)
        {
            case 0:
                text += "ADD COLUMN `c" + n + "` VARCHAR(64) NOT NULL DEFAULT '' COMMENT 'added " + n + "'";
                break;
            case 1:
                text += "MODIFY COLUMN `m" + n + "` BIGINT UNSIGNED NULL AFTER `id`";
                break;
            case 2:
                text += "ADD INDEX `i" + n + "` (`c" + n + "`, `created_at`)";
                break;
            case 3:
                text += "DROP COLUMN `d" + n + "`";
                break;
            default:
                text += "CHANGE `o" + n + "` `n" + n + "` DECIMAL(10,2) DEFAULT 0.00";
                break;
        }
        text += i < 19 ? ",\n  " : "";
    }
    return text;
}
// NOLINTEND(performance-inefficient-string-concatenation)

/// CREATE TABLE partitioned by RANGE into 100 partitions.
std::string makePartitionedTable()
{
    std::string text = "CREATE TABLE `events` (\n"
                       "  `id` BIGINT NOT NULL AUTO_INCREMENT,\n"
                       "  `kind` VARCHAR(32) NOT NULL,\n"
                       "  `happened` INT NOT NULL,\n"
                       "  PRIMARY KEY (`id`, `happened`)\n"
                       ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4\n"
                       "PARTITION BY RANGE (`happened`) (\n";
    for (int i = 0; i < 99; ++i)
        text += "  PARTITION p" + std::to_string(i) + " VALUES LESS THAN (" + std::to_string((i + 1) * 100000)
            + ") ENGINE = InnoDB,\n";
    return text + "  PARTITION pmax VALUES LESS THAN MAXVALUE ENGINE = InnoDB\n)";
}

void parseStatement(benchmark::State & state, const std::string & text)
{
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
    {
        ASTPtr node;
        if (!bench::parseWhole(text, node))
        {
            state.SkipWithError("the statement did not parse whole");
            break;
        }
        benchmark::DoNotOptimize(node);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetLabel(std::to_string(text.size()) + " bytes");
}

void BM_TypicalCreateTable(benchmark::State & state)
{
    parseStatement(state, typical_create_table);
}

void BM_AlterTable20Items(benchmark::State & state)
{
    static const std::string text = makeAlterTable();
    parseStatement(state, text);
}

void BM_CreateTable100RangePartitions(benchmark::State & state)
{
    static const std::string text = makePartitionedTable();
    parseStatement(state, text);
}

}

BENCHMARK(BM_TypicalCreateTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlterTable20Items)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateTable100RangePartitions)->Unit(benchmark::kMicrosecond);
