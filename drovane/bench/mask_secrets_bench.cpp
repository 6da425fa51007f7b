// The cost of masking the secrets of one printed query event: every query
// event's statement passes through the masker before it is printed.

#include <benchmark/benchmark.h>

#include <string>

#include "dump/event_printer.h"

namespace
{

// An account statement as a DBA writes it.
std::string typicalCreateUser()
{
    return "CREATE USER IF NOT EXISTS 'report'@'10.0.%' IDENTIFIED BY 'S3cret!pass' "
           "WITH MAX_USER_CONNECTIONS 20 PASSWORD EXPIRE INTERVAL 90 DAY";
}

// A typical application table: mixed column types with defaults and
// comments, keys and table options.
std::string typicalCreateTable()
{
    return "CREATE TABLE `shop`.`orders` (\n"
           "  `id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT COMMENT 'order id',\n"
           "  `customer_id` INT NOT NULL COMMENT 'buyer',\n"
           "  `status` ENUM('new','paid','shipped','cancelled') NOT NULL DEFAULT 'new',\n"
           "  `total` DECIMAL(12,2) NOT NULL DEFAULT 0.00,\n"
           "  `currency` CHAR(3) NOT NULL DEFAULT 'EUR',\n"
           "  `note` VARCHAR(255) CHARACTER SET utf8mb4 DEFAULT NULL COMMENT 'free text',\n"
           "  `payload` JSON DEFAULT NULL,\n"
           "  `created_at` DATETIME(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3),\n"
           "  `updated_at` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,\n"
           "  PRIMARY KEY (`id`),\n"
           "  KEY `idx_customer` (`customer_id`, `created_at`),\n"
           "  UNIQUE KEY `uk_note` (`note`(64))\n"
           ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci COMMENT='customer orders'";
}

// A stored procedure of about 4 KiB: declarations, a cursor loop, and
// blocks of conditional updates with comments and quoted texts.
std::string procedureOfFourKibibytes()
{
    std::string body = "CREATE DEFINER=`admin`@`%` PROCEDURE `shop`.`settle_orders`(IN p_day DATE, OUT p_count INT)\n"
                       "BEGIN\n"
                       "  DECLARE v_done INT DEFAULT 0;\n"
                       "  DECLARE v_id BIGINT;\n"
                       "  DECLARE cur CURSOR FOR SELECT id FROM orders WHERE DATE(created_at) = p_day;\n"
                       "  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = 1;\n"
                       "  SET p_count = 0;\n"
                       "  OPEN cur;\n";
    for (int block = 0; body.size() < 4000; ++block)
    {
        const std::string n = std::to_string(block);
        body.append("  -- step ")
            .append(n)
            .append(": settle what was paid\n")
            .append("  read_loop_")
            .append(n)
            .append(": LOOP\n")
            .append("    FETCH cur INTO v_id;\n")
            .append("    IF v_done THEN LEAVE read_loop_")
            .append(n)
            .append("; END IF;\n")
            .append("    UPDATE orders SET status = 'shipped', note = CONCAT(note, ' /* batch ")
            .append(n)
            .append(" */')\n")
            .append("      WHERE id = v_id AND status = 'paid' AND total > ")
            .append(n)
            .append("0.00;\n")
            .append("    SET p_count = p_count + ROW_COUNT();\n")
            .append("  END LOOP;\n");
    }
    return body + "  CLOSE cur;\nEND";
}

// Args: 0 a typical CREATE USER, 1 a typical CREATE TABLE, 2 a procedure of 4 KiB.
void BM_MaskSecrets(benchmark::State & state)
{
    const std::string texts[] = {typicalCreateUser(), typicalCreateTable(), procedureOfFourKibibytes()};
    const std::string & text = texts[state.range(0)];
    for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is the benchmark's own
        benchmark::DoNotOptimize(dump::MaskSecrets(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MaskSecrets)->DenseRange(0, 2);

} // namespace

BENCHMARK_MAIN();
