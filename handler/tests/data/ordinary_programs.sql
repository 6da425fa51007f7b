-- Stored programs and compound blocks as applications and dumps write them:
-- without DELIMITER (each cut at its ';'s), with DELIMITER $$, // and ;;,
-- in executable comments, and in ORACLE mode.

USE shop;

CREATE TABLE audit_log (id INT AUTO_INCREMENT PRIMARY KEY, msg VARCHAR(255), at DATETIME DEFAULT NOW());

CREATE PROCEDURE close_order(IN p_id BIGINT)
BEGIN
  -- it's idempotent: a closed order stays closed; don't retry
  DECLARE v_status VARCHAR(16) DEFAULT 'new';
  SELECT status INTO v_status FROM orders WHERE id = p_id;
  IF v_status <> 'cancelled' THEN
    UPDATE orders SET status = 'cancelled', meta = JSON_SET(meta, '$.closed', 'yes; by proc') WHERE id = p_id;
    INSERT INTO audit_log (msg) VALUES (CONCAT('closed order ', p_id, '; was ', v_status));
  END IF;
END;

CREATE FUNCTION fmt_amount(a DECIMAL(12,2), cur CHAR(3)) RETURNS VARCHAR(32) DETERMINISTIC
BEGIN
  # 'EUR' gets a sign; others don't
  DECLARE s VARCHAR(32);
  SET s = FORMAT(a, 2);
  RETURN CASE cur WHEN 'EUR' THEN CONCAT('€ ', s) WHEN 'USD' THEN CONCAT('$', s) ELSE CONCAT(s, ' ', cur) END;
END;

CREATE DEFINER = `app`@`%` TRIGGER customers_bi BEFORE INSERT ON customers FOR EACH ROW
BEGIN
  IF NEW.display_name = '' THEN
    SET NEW.display_name = SUBSTRING_INDEX(NEW.email, '@', 1);
  END IF;
  SET NEW.greeting = IFNULL(NEW.greeting, "Hello; \"friend\"");
END;

CREATE EVENT IF NOT EXISTS purge_audit ON SCHEDULE EVERY 1 DAY STARTS '2026-01-01 03:00:00' COMMENT 'nightly; keeps 90 days'
DO BEGIN
  DELETE FROM audit_log WHERE at < NOW() - INTERVAL 90 DAY;
  INSERT INTO audit_log (msg) VALUES ('purged; ok');
END;

CREATE OR REPLACE PROCEDURE count_orders(IN p_from DATE, OUT p_count INT)
COMMENT 'counts orders; since p_from'
BEGIN
  DECLARE done INT DEFAULT 0;
  DECLARE c CURSOR FOR SELECT id FROM orders WHERE placed_on >= p_from;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; SET p_count = -1; END;
  SET p_count = 0;
  OPEN c;
  read_loop: LOOP
    FETCH c INTO @id;
    IF done THEN LEAVE read_loop; END IF;
    SET p_count = p_count + 1;
  END LOOP read_loop;
  CLOSE c;
  SELECT p_count AS "it's the count";
END;

ALTER EVENT purge_audit ON SCHEDULE EVERY 12 HOUR COMMENT 'twice a day; since January';

BEGIN NOT ATOMIC
  DECLARE i INT DEFAULT 0;
  WHILE i < 3 DO
    INSERT INTO audit_log (msg) VALUES (CONCAT('warm-up; round ', i));
    SET i = i + 1;
  END WHILE;
END;

fill: BEGIN NOT ATOMIC
  DECLARE n INT DEFAULT 0;
  REPEAT
    SET n = n + 1;
  UNTIL n >= 2 END REPEAT;
  SELECT n AS 'rounds; done';
END fill;

IF (SELECT COUNT(*) FROM customers) > 0 THEN
  SELECT 'has customers; ok' AS msg;
ELSE
  SELECT "no customers; it's empty" AS msg;
END IF;

CASE WHEN @report_day IS NULL THEN SET @report_day = '2026-01-01'; ELSE SET @report_day = CURDATE(); END CASE;

scan: LOOP
  SET @k = IFNULL(@k, 0) + 1;
  IF @k > 2 THEN LEAVE scan; END IF;
END LOOP scan;

WHILE IFNULL(@w, 0) < 2 DO SET @w = IFNULL(@w, 0) + 1; END WHILE;

REPEAT SET @r = IFNULL(@r, 0) + 1; UNTIL @r > 1 END REPEAT;

FOR i IN 1..3 DO INSERT INTO audit_log (msg) VALUES (CONCAT('for; ', i)); END FOR;

DELIMITER $$
CREATE PROCEDURE `ship_order`(IN p_id BIGINT)
BEGIN
  # it's shipped; tell the customer
  UPDATE orders SET status = 'shipped' WHERE id = p_id;
  INSERT INTO audit_log (msg) VALUES (CONCAT('shipped ', p_id, '; "tracked"'));
END$$
DELIMITER ;

DELIMITER //
CREATE FUNCTION `fmt$name`(n VARCHAR(100)) RETURNS varchar(120) DETERMINISTIC
BEGIN
  RETURN CONCAT('«', REPLACE(n, '\'', '’'), '»');
END//
CREATE TRIGGER orders_au AFTER UPDATE ON orders FOR EACH ROW
BEGIN
  IF OLD.status <> NEW.status THEN
    INSERT INTO audit_log (msg) VALUES (CONCAT('status; ', OLD.status, ' -> ', NEW.status));
  END IF;
END//
DELIMITER ;

DELIMITER ;;
/*!50003 CREATE*/ /*!50017 DEFINER=`app`@`%`*/ /*!50003 TRIGGER `customers_bu` BEFORE UPDATE ON `customers` FOR EACH ROW BEGIN
  #don't trust the client's name; keep it short
  IF CHAR_LENGTH(NEW.display_name) > 100 THEN
    SET NEW.display_name = LEFT(NEW.display_name, 100);
  END IF;
END */;;
/*!50003 SET @saved_sql_mode       = @@sql_mode */ ;;
/*!50003 SET sql_mode              = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION' */ ;;
/*!50003 CREATE*/ /*!50020 DEFINER=`app`@`localhost`*/ /*!50003 PROCEDURE `refund`(IN p_id BIGINT, IN p_amount DECIMAL(12,2))
BEGIN
  INSERT INTO ledger$2026 (id, `order$id`, amount, memo) VALUES (UUID_SHORT(), p_id, -p_amount, 'refund; "manual"');
END */;;
/*!50003 SET sql_mode              = @saved_sql_mode */ ;;
/*!50106 CREATE*/ /*!50117 DEFINER=`app`@`%`*/ /*!50106 EVENT `rotate_ledger` ON SCHEDULE EVERY 1 MONTH STARTS '2026-02-01 00:00:00' ON COMPLETION PRESERVE ENABLE DO BEGIN
  INSERT INTO audit_log (msg) VALUES ('rotate; monthly');
END */ ;;
DELIMITER ;

/*!50003 CREATE*/ /*!50020 DEFINER=`app`@`%`*/ /*!50003 FUNCTION `net`(a DECIMAL(12,2)) RETURNS decimal(12,2)
    DETERMINISTIC
BEGIN
  DECLARE r DECIMAL(12,2) DEFAULT 0.8;
  RETURN a * r;
END */;

SET STATEMENT max_statement_time = 0 FOR CREATE PROCEDURE noop_proc() BEGIN SELECT 'noop; really'; END;

CREATE DEFINER=CURRENT_USER PROCEDURE greet(IN who VARCHAR(64)) BEGIN SELECT CONCAT('Привет, ', who, '; 你好') AS hello; END;

CREATE DEFINER='app'@'localhost' FUNCTION add_tax(a DECIMAL(12,2)) RETURNS DECIMAL(12,2) DETERMINISTIC BEGIN RETURN a * 1.2; END;

CREATE PROCEDURE d.report_day(IN d DATE) lbl: BEGIN IF d IS NULL THEN LEAVE lbl; END IF; SELECT d AS 'day; chosen'; END lbl;

CALL close_order(1);

CALL count_orders('2026-01-01', @n);

SELECT @n AS "count; out";

DROP PROCEDURE IF EXISTS noop_proc;

SET sql_mode = ORACLE;

CREATE OR REPLACE PACKAGE shop_pkg AS
  PROCEDURE log_msg(m VARCHAR2);
  FUNCTION order_total(p_id NUMBER) RETURN NUMBER;
END;

CREATE OR REPLACE PACKAGE BODY shop_pkg AS
  PROCEDURE log_msg(m VARCHAR2) AS
  BEGIN
    INSERT INTO audit_log (msg) VALUES ('pkg; ' || m);
  END;
  FUNCTION order_total(p_id NUMBER) RETURN NUMBER AS
    t NUMBER := 0;
  BEGIN
    SELECT total INTO t FROM orders WHERE id = p_id;
    RETURN t;
  EXCEPTION
    WHEN NO_DATA_FOUND THEN RETURN 0;
  END;
END;

DECLARE
  v_msg VARCHAR2(100) := 'oracle block; it''s fine';
BEGIN
  INSERT INTO audit_log (msg) VALUES (v_msg);
END;

CREATE OR REPLACE PROCEDURE ora_proc(p_id IN NUMBER) AS
  v VARCHAR2(20) := 'none';
BEGIN
  SELECT status INTO v FROM orders WHERE id = p_id;
  IF v = 'paid' THEN
    UPDATE orders SET status = 'shipped' WHERE id = p_id;
  END IF;
END;

SET sql_mode = DEFAULT;

SELECT 'after the programs; done' AS msg;
