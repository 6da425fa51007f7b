-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: db-primary    Database: shop
-- ------------------------------------------------------
-- Server version	10.11.19-MariaDB-0+deb12u1-log

/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */;

CREATE DATABASE /*!32312 IF NOT EXISTS*/ `shop` /*!40100 DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci */;

USE `shop`;

--
-- Table structure for table `customers`
--

DROP TABLE IF EXISTS `customers`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `customers` (
  `id` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `email` varchar(190) NOT NULL COMMENT 'login name; unique per shop',
  `display_name` varchar(100) NOT NULL DEFAULT '' COMMENT 'shown as \'Name\' in the UI',
  `greeting` varchar(64) DEFAULT 'Hello; welcome!' COMMENT 'the customer''s greeting',
  `notes` text DEFAULT NULL COMMENT 'free text: "quoted; words" allowed',
  `home_dir` varchar(255) DEFAULT 'C:\\Users\\Public\\' COMMENT 'a Windows path',
  `country` char(2) NOT NULL DEFAULT 'CH',
  `prepared_at` datetime DEFAULT NULL COMMENT 'when the order was prepared',
  `created_at` timestamp NOT NULL DEFAULT current_timestamp(),
  `updated_at` timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_email` (`email`),
  KEY `ix_country` (`country`,`created_at`)
) ENGINE=InnoDB AUTO_INCREMENT=1042 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci COMMENT='one row per customer; see docs';
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `customers`
--

LOCK TABLES `customers` WRITE;
/*!40000 ALTER TABLE `customers` DISABLE KEYS */;
INSERT INTO `customers` VALUES (1,'ann@example.com','Ann O\'Neil','Hi; Ann','said \"call me; later\"','C:\\temp\\','IE',NULL,'2026-01-02 10:00:00','2026-01-02 10:00:00'),(2,'bob@example.org','Bob''s Burgers','Grüezi','--not a comment','D:\\','CH','2026-01-03 11:30:00','2026-01-03 11:00:00','2026-01-03 11:00:00'),(3,'olga@example.ru','Ольга Петрова','Здравствуйте; рады видеть','#not a comment either','/home/olga','RU',NULL,'2026-01-04 09:15:00','2026-01-04 09:15:00'),(4,'li@example.cn','李小龙','你好；欢迎光临','备注：\'引号\'；分号','/srv/li','CN',NULL,'2026-01-05 08:00:00','2026-01-05 08:00:00');
/*!40000 ALTER TABLE `customers` ENABLE KEYS */;
UNLOCK TABLES;

DROP TABLE IF EXISTS `orders`;
CREATE TABLE `orders` (
  `id` bigint(20) NOT NULL AUTO_INCREMENT,
  `customer_id` int(10) unsigned NOT NULL,
  `status` enum('new','paid','shipped','cancelled') NOT NULL DEFAULT 'new',
  `total` decimal(12,2) NOT NULL DEFAULT 0.00 CHECK (`total` >= 0),
  `currency` char(3) NOT NULL DEFAULT 'EUR',
  `tags` set('gift','express','fragile') DEFAULT NULL,
  `meta` longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL CHECK (json_valid(`meta`)),
  `total_cents` bigint(20) GENERATED ALWAYS AS (`total` * 100) VIRTUAL,
  `placed_on` date NOT NULL,
  PRIMARY KEY (`id`,`placed_on`),
  KEY `fk_orders_customer` (`customer_id`),
  CONSTRAINT `fk_orders_customer` FOREIGN KEY (`customer_id`) REFERENCES `customers` (`id`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4
 PARTITION BY RANGE (year(`placed_on`))
(PARTITION `p2025` VALUES LESS THAN (2026) ENGINE = InnoDB,
 PARTITION `p2026` VALUES LESS THAN (2027) ENGINE = InnoDB,
 PARTITION `pmax` VALUES LESS THAN MAXVALUE ENGINE = InnoDB);

INSERT INTO `orders` (`customer_id`, `status`, `total`, `currency`, `tags`, `meta`, `placed_on`) VALUES
 (1, 'paid', 19.90, 'EUR', 'gift', '{"note": "leave at the door; thanks", "floor": 3}', '2026-01-02'),
 (2, 'new', 5.00, 'CHF', NULL, '{"coupon": "WINTER\\u002726", "path": "C:\\\\x"}', '2026-01-03'),
 (3, 'shipped', 120.00, 'RUB', 'express,fragile', '{"адрес": "Москва; ул. Ленина, 1"}', '2026-01-04');

-- the ledger keeps 'one row per movement'; don't edit it by hand;
# ledger owner: finance (it's theirs; ask before changing)
/* a block comment with 'quotes', "double quotes" and a ; inside */
CREATE TABLE ledger$2026 (
  id BIGINT NOT NULL PRIMARY KEY,
  `order$id` BIGINT NULL, # order's id; may be null
  amount DECIMAL(14,4) NOT NULL DEFAULT '0.0000', -- signed; negative for refunds
  memo VARCHAR(255) DEFAULT NULL COMMENT "the bank's memo; as sent",
  raw VARBINARY(16) DEFAULT X'DEADBEEF',
  flags BIT(8) DEFAULT b'00000101'
) ENGINE=InnoDB COMMENT '$$ is not a quote here';

CREATE TABLE `名单` (
  `编号` INT NOT NULL PRIMARY KEY,
  `姓名` VARCHAR(64) NOT NULL DEFAULT '' COMMENT '客户的姓名，例如“张三”',
  `城市` VARCHAR(32) DEFAULT '北京' COMMENT '城市；默认北京'
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='客户名单；每人一行';

CREATE TABLE `справочник` (
  `код` INT NOT NULL PRIMARY KEY,
  `название` VARCHAR(128) NOT NULL COMMENT 'полное название; без сокращений',
  `примечание` TEXT COMMENT "кавычки \"внутри\" и 'апостроф'"
) DEFAULT CHARSET=utf8mb4;

INSERT INTO `名单` VALUES (1, '张三', '上海'), (2, '李四', '广州；天河'), (3, 'O\'Hara', 'Cork');
INSERT INTO `справочник` VALUES (1, 'Главное управление; отдел 5', 'см. \'приказ\' № 7'), (2, "Ёлки-палки", NULL);

INSERT INTO notes (id, body, author) VALUES (1, "she said \"hi; bye\" and left", 'it\'s; fine'), (2, 'a \\ backslash; then text', "double \\\" escaped"), (3, 'percent 50%; underscore _x', '');

INSERT INTO settings (k, v) VALUES ('regex', '^[a-z]+;[0-9]*$'), ('template', '${name}''s page; ${count} items'), ('dir', "C:\\"), ('sql', 'SELECT 1; SELECT 2');

INSERT INTO app_events (kind, payload) VALUES ('login', JSON_OBJECT('ip', '10.0.0.1', 'agent', 'Mozilla/5.0 (X11; Linux x86_64)')) ON DUPLICATE KEY UPDATE payload = VALUES(payload);

REPLACE INTO counters (name, value) VALUES ('visits;today', 0x10), ('hex', X'4142'), ('bits', b'1010');

UPDATE orders o JOIN customers c ON c.id = o.customer_id SET o.status = 'cancelled', o.meta = JSON_SET(o.meta, '$.reason', 'customer''s request; by phone') WHERE c.country = 'RU' AND o.status <> 'shipped';

DELETE o FROM orders o LEFT JOIN customers c ON c.id = o.customer_id WHERE c.id IS NULL;

WITH recent AS (SELECT customer_id, SUM(total) AS spent FROM orders WHERE placed_on >= '2026-01-01' GROUP BY customer_id)
SELECT c.display_name, r.spent, RANK() OVER (ORDER BY r.spent DESC) AS place FROM recent r JOIN customers c ON c.id = r.customer_id WHERE c.notes NOT LIKE '%;%' ORDER BY place;

SELECT JSON_EXTRACT(meta, '$.note') AS note, JSON_UNQUOTE(JSON_EXTRACT(meta, '$."floor"')) AS floor FROM orders WHERE meta LIKE '%"note"%';

SELECT 'a\\' AS one, "b\\" AS two, 'c''' AS three, "d""" AS four, 'semi;colon' AS five, "semi;colon" AS six;

SELECT CONCAT('It''s ', "a \"quoted\" word", '; done') AS txt, _utf8mb4'Zürich' AS city, N'Ωmega' AS greek;

CREATE OR REPLACE VIEW `v_customer_orders` AS SELECT c.id, c.display_name AS "customer's name", COUNT(o.id) AS order_count FROM customers c LEFT JOIN orders o ON o.customer_id = c.id GROUP BY c.id, c.display_name;

CREATE /*!50001 ALGORITHM=UNDEFINED */ /*!50013 DEFINER=`app`@`%` SQL SECURITY DEFINER */ /*!50001 VIEW `v_paid` AS select `o`.`id` AS `id`,`o`.`total` AS `total` from `orders` `o` where `o`.`status` = 'paid' */;

ALTER TABLE customers ADD COLUMN `loyalty$level` TINYINT NOT NULL DEFAULT 0 COMMENT 'see $doc; 0 = none', ALGORITHM=INPLACE, LOCK=NONE;

ALTER TABLE customers ADD INDEX ix_name (display_name(20)), ADD COLUMN nickname VARCHAR(40) DEFAULT "the \"nick\"; short";

ALTER TABLE orders ADD PARTITION (PARTITION p2027 VALUES LESS THAN (2028) COMMENT 'next year; added early');

CREATE INDEX ix_ledger_order ON ledger$2026 (`order$id`) COMMENT 'lookups by order';

CREATE UNIQUE INDEX `uq_名单_姓名` ON `名单` (`姓名`);

RENAME TABLE `notes` TO `notes_old`, `notes_new` TO `notes`;

CREATE TABLE t$1 (a$ INT, `b;c` INT, `d``e` INT, `$f$` INT) COMMENT 'names with ; and ` inside';

CREATE SEQUENCE IF NOT EXISTS invoice_seq START WITH 1000 INCREMENT BY 1 COMMENT 'invoice numbers; never reused';

CREATE TABLE archive_orders LIKE orders;

CREATE TEMPORARY TABLE tmp_totals AS SELECT customer_id, SUM(total) AS s FROM orders GROUP BY customer_id;

TRUNCATE TABLE tmp_totals;

DROP TEMPORARY TABLE IF EXISTS tmp_totals;

LOAD DATA LOCAL INFILE '/tmp/customers.csv' INTO TABLE customers FIELDS TERMINATED BY ';' OPTIONALLY ENCLOSED BY '"' ESCAPED BY '\\' LINES TERMINATED BY '\n' IGNORE 1 LINES (email, display_name, country);

SELECT id, email INTO OUTFILE '/tmp/emails;list.txt' FIELDS TERMINATED BY ',' ENCLOSED BY '\'' FROM customers;

GRANT SELECT, SHOW VIEW ON `shop`.* TO 'reporting'@'10.0.%';

GRANT INSERT, UPDATE ON shop.orders TO reporting_role;

CREATE ROLE IF NOT EXISTS reporting_role;

SET DEFAULT ROLE reporting_role FOR 'reporting'@'10.0.%';

REVOKE DELETE ON shop.* FROM 'reporting'@'10.0.%';

START TRANSACTION;

SAVEPOINT before_fix;

UPDATE customers SET greeting = REPLACE(greeting, ';', ',') WHERE greeting LIKE '%;%';

ROLLBACK TO SAVEPOINT before_fix;

COMMIT;

SET @report_day := '2026-01-04', @limit = 10, @sep = ';';

SET SESSION group_concat_max_len = 65536, time_zone = '+01:00';

SET STATEMENT max_statement_time = 5 FOR SELECT COUNT(*) FROM orders WHERE placed_on = @report_day;

SELECT GROUP_CONCAT(display_name ORDER BY id SEPARATOR '; ') FROM customers;

SELECT * FROM orders WHERE meta->>'$.note' = 'leave at the door; thanks';

SELECT `id`, `email` FROM customers WHERE `email` REGEXP '^[^@]+@example\\.(com|org)$' LIMIT 5;

SELECT 0x414243 AS hex_text, X'e4bda0e5a5bd' AS nihao, b'01000001' AS a_bit, 1e3 AS sci, .5 AS half, -0.0 AS neg;

SELECT $x, `$y`, @`weird;var`, @'quoted var', @"dq var";

SHOW CREATE TABLE customers;

SHOW INDEX FROM orders;

EXPLAIN SELECT * FROM orders WHERE customer_id = 1;

ANALYZE TABLE customers, orders;

OPTIMIZE TABLE ledger$2026;

CHECK TABLE `名单`;

FLUSH TABLES customers;

DO SLEEP(0);

HANDLER customers OPEN;

HANDLER customers READ FIRST;

HANDLER customers CLOSE;

XA START 'xid;1';

XA END 'xid;1';

XA ROLLBACK 'xid;1';

DROP VIEW IF EXISTS v_paid;

DROP TABLE IF EXISTS archive_orders, t$1;

/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;
/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;
/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;
/*M!100616 SET NOTE_VERBOSITY=@OLD_NOTE_VERBOSITY */;

-- Dump completed on 2026-12-01 10:00:00
