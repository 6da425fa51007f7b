#pragma once

#include <string>
#include <string_view>

// Texts the benchmarks share: what an application sends most.
namespace sqlmask_bench
{

// A typical application table: a dozen columns of mixed types with defaults
// and comments, a primary key, two indexes, an enum, table options; ended by
// ';'.
inline constexpr std::string_view kTypicalCreateTable
    = "CREATE TABLE `shop`.`orders` (\n"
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

// A stored procedure with a loop, a comment and quoted texts.
inline constexpr std::string_view kProcedure
    = "CREATE DEFINER=`root`@`%` PROCEDURE p(IN n INT)\nBEGIN\n  DECLARE i INT DEFAULT 0;\n"
      "  WHILE i < n DO\n    IF i > 3 THEN SET @note = CONCAT(@note, 'it''s row ', i); -- count it\n"
      "    END IF;\n    INSERT INTO log (at, what) VALUES (NOW(), CONCAT('row ', i));\n"
      "    SET i = i + 1;\n  END WHILE;\nEND;\n";

// `unit` again and again, to at least `size` bytes.
inline std::string Repeated(std::string_view unit, size_t size)
{
    std::string out;
    while (out.size() < size)
        out += unit;
    return out;
}

}
