-- A small workload for the drovane demo: DDL, a multi-row INSERT, UPDATE,
-- DELETE and one transaction of several statements.
CREATE DATABASE IF NOT EXISTS shop;
USE shop;

CREATE TABLE customers (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(64) NOT NULL,
  email VARCHAR(128),
  created_at DATETIME(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3)
) ENGINE=InnoDB;

CREATE TABLE orders (
  id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  customer_id INT UNSIGNED NOT NULL,
  amount DECIMAL(10,2) NOT NULL,
  note TEXT,
  KEY (customer_id)
) ENGINE=InnoDB;

INSERT INTO customers (name, email) VALUES
  ('Ada', 'ada@example.com'),
  ('Grace', NULL),
  ('Linus', 'linus@example.com');

UPDATE customers SET email = 'grace@example.com' WHERE name = 'Grace';
DELETE FROM customers WHERE name = 'Linus';

START TRANSACTION;
INSERT INTO orders (customer_id, amount, note) VALUES (1, 19.99, 'first order');
INSERT INTO orders (customer_id, amount, note) VALUES (2, 5.00, NULL);
UPDATE orders SET amount = amount + 1 WHERE customer_id = 1;
COMMIT;
