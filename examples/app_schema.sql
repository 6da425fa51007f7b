-- A schema as an application brings it: the rewrite service reads it on
-- standard input and answers each statement with its corvane form (statements
-- it does not change come back as they are).
CREATE DATABASE IF NOT EXISTS bookshop DEFAULT CHARACTER SET utf8mb4;
USE bookshop;

CREATE TABLE authors (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  name VARCHAR(128) NOT NULL COMMENT 'display name',
  country CHAR(2) DEFAULT NULL,
  born DATE,
  PRIMARY KEY (id),
  UNIQUE KEY uk_name (name)
) ENGINE=InnoDB AUTO_INCREMENT=1000 DEFAULT CHARSET=utf8mb4 COMMENT='who wrote what';

CREATE TABLE books (
  id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  author_id INT UNSIGNED NOT NULL,
  title VARCHAR(255) NOT NULL,
  isbn CHAR(13) NOT NULL UNIQUE,
  price DECIMAL(10,2) NOT NULL DEFAULT '0.00',
  format ENUM('hardcover','paperback','ebook') NOT NULL DEFAULT 'paperback',
  tags SET('fiction','history','science') DEFAULT NULL,
  published YEAR,
  summary TEXT,
  cover MEDIUMBLOB,
  created_at TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  KEY idx_author (author_id),
  INDEX idx_title_price (title(32), price)
) ENGINE=InnoDB COMMENT 'the catalogue';

CREATE TABLE customers (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  email VARCHAR(191) NOT NULL,
  full_name VARCHAR(128) NOT NULL DEFAULT '',
  is_active TINYINT(1) NOT NULL DEFAULT 1,
  balance DOUBLE NOT NULL DEFAULT 0,
  profile JSON,
  UNIQUE KEY uk_email (email)
);

CREATE TABLE orders (
  id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  customer_id INT UNSIGNED NOT NULL,
  status ENUM('new','paid','shipped','cancelled') NOT NULL DEFAULT 'new',
  total DECIMAL(12,2) NOT NULL,
  note VARCHAR(255) COMMENT 'customer''s note',
  ordered_at DATETIME(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3),
  PRIMARY KEY (id, ordered_at),
  KEY idx_customer (customer_id, ordered_at)
) ENGINE=InnoDB
PARTITION BY RANGE (YEAR(ordered_at)) (
  PARTITION p2024 VALUES LESS THAN (2025),
  PARTITION p2025 VALUES LESS THAN (2026),
  PARTITION pmax VALUES LESS THAN MAXVALUE
);

CREATE TABLE order_items (
  order_id BIGINT UNSIGNED NOT NULL,
  book_id BIGINT NOT NULL,
  quantity SMALLINT UNSIGNED NOT NULL DEFAULT 1,
  unit_price DECIMAL(10,2) NOT NULL,
  PRIMARY KEY (order_id, book_id)
);

CREATE INDEX idx_book ON order_items (book_id);
ALTER TABLE customers ADD COLUMN phone VARCHAR(32) AFTER email, ADD INDEX idx_phone (phone);
RENAME TABLE order_items TO order_lines;

INSERT INTO authors (name, country) VALUES ('Ursula K. Le Guin', 'US'), ('Stanisław Lem', 'PL');
UPDATE customers SET is_active = 0 WHERE balance < 0;
SELECT b.title, a.name FROM books b JOIN authors a ON a.id = b.author_id WHERE b.price > 10;
