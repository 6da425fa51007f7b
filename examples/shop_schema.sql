-- The table definitions of a small web shop, as mysqldump writes them: every
-- statement here converts to the corvane dialect (the end-to-end tests of the
-- rewrite service check that none comes back unconverted).
CREATE DATABASE IF NOT EXISTS shop;
CREATE SCHEMA shop_archive;

CREATE TABLE shop.users (
  `id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `email` varchar(191) COLLATE utf8mb4_unicode_ci NOT NULL,
  `password_hash` char(60) CHARACTER SET ascii NOT NULL,
  `display_name` varchar(64) NOT NULL DEFAULT '',
  `is_admin` tinyint(1) NOT NULL DEFAULT 0,
  `karma` int(11) NOT NULL DEFAULT -1,
  `birth_year` year(4) DEFAULT NULL,
  `settings` json DEFAULT NULL,
  `bio` text,
  `avatar` mediumblob,
  `created_at` datetime NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `updated_at` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uk_email` (`email`),
  KEY `idx_created` (`created_at`)
) ENGINE=InnoDB AUTO_INCREMENT=42 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci COMMENT='registered users';

CREATE TABLE shop.categories (
  id int unsigned NOT NULL AUTO_INCREMENT PRIMARY KEY,
  parent_id int unsigned DEFAULT NULL,
  slug varchar(64) NOT NULL UNIQUE,
  title varchar(128) NOT NULL COMMENT 'shown in the menu',
  position smallint NOT NULL DEFAULT 0,
  KEY idx_parent (parent_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE shop.products (
  id bigint unsigned NOT NULL AUTO_INCREMENT,
  category_id int unsigned NOT NULL,
  sku char(12) NOT NULL,
  name varchar(255) NOT NULL,
  description mediumtext,
  price decimal(10,2) unsigned NOT NULL DEFAULT '0.00',
  weight_kg float(7,3) DEFAULT NULL,
  rating double DEFAULT NULL,
  status enum('draft','active','retired') NOT NULL DEFAULT 'draft',
  flags set('new','sale','gift') DEFAULT NULL,
  stock mediumint NOT NULL DEFAULT 0,
  released date DEFAULT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_sku (sku),
  KEY idx_category_name (category_id, name(32)),
  FULLTEXT KEY ft_name (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='what we sell, incl. the shop''s own brand';

CREATE TABLE shop.orders (
  id bigint unsigned NOT NULL AUTO_INCREMENT,
  user_id bigint unsigned NOT NULL,
  state enum('new','paid','shipped','cancelled') NOT NULL DEFAULT 'new',
  total decimal(12,2) NOT NULL,
  currency char(3) CHARACTER SET latin1 NOT NULL DEFAULT 'EUR',
  note varchar(255) DEFAULT NULL COMMENT 'customer''s note',
  placed_at datetime(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3),
  shipped_at datetime DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_user_placed (user_id, placed_at),
  CONSTRAINT fk_orders_user FOREIGN KEY (user_id) REFERENCES users (id)
) ENGINE=InnoDB AUTO_INCREMENT=1000 DEFAULT CHARSET=utf8mb4;

CREATE TABLE shop.order_items (
  order_id bigint unsigned NOT NULL,
  product_id bigint unsigned NOT NULL,
  quantity smallint unsigned NOT NULL DEFAULT 1,
  unit_price decimal(10,2) NOT NULL,
  discount_pct tinyint unsigned NOT NULL DEFAULT 0,
  PRIMARY KEY (order_id, product_id),
  KEY idx_product (product_id)
) ENGINE=InnoDB;

CREATE TABLE shop.audit_log (
  id bigint NOT NULL AUTO_INCREMENT PRIMARY KEY,
  actor varchar(64) NOT NULL,
  action varchar(32) NOT NULL,
  payload json,
  duration time(3) DEFAULT NULL,
  flags bit(8) NOT NULL DEFAULT b'0',
  at timestamp(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6)
) ENGINE=rocksdb SHARD=8 COMMENT='append only';

CREATE TABLE IF NOT EXISTS shop_archive.orders LIKE shop.orders;
CREATE TEMPORARY TABLE shop.cart_tmp (session_id char(32) NOT NULL, product_id bigint unsigned NOT NULL, qty int NOT NULL DEFAULT 1);

RENAME TABLE shop.cart_tmp TO shop.cart_scratch, shop.audit_log TO shop.audit_events;
LOCK TABLES shop.orders WRITE, shop.order_items AS oi READ;
UNLOCK TABLES;
