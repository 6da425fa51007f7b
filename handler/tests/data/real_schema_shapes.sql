-- MySQL dump 10.13  Distrib 5.7.44, for Linux (x86_64)
--
-- Host: localhost    Database: legacy
-- ------------------------------------------------------
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;

DROP TABLE IF EXISTS `accounts`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8 */;
CREATE TABLE `accounts` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `owner$id` int(11) DEFAULT NULL,
  `label` varchar(64) NOT NULL DEFAULT '' COMMENT 'shown as \'Account\' in the UI',
  `path` varchar(255) DEFAULT 'C:\\data\\' COMMENT 'a Windows path',
  `note` text COMMENT 'the customer''s own words',
  `city` varchar(64) DEFAULT 'Zürich',
  PRIMARY KEY (`id`),
  KEY `owner$id` (`owner$id`)
) ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=utf8mb4 COMMENT='one row per account';
/*!40101 SET character_set_client = @saved_cs_client */;

#foreign key owner$id (may point to $self->id)
#don't index the memo: it's scanned whole
CREATE TABLE `ledger$2019` (
  `id` bigint(20) NOT NULL,
  `account_id` int(11) NOT NULL, #account's id, see $self->accounts
  `amount` decimal(12,2) NOT NULL DEFAULT '0.00',
  `memo` varchar(255) DEFAULT NULL COMMENT "the bank's memo",
  PRIMARY KEY (`id`)
) ENGINE=InnoDB;

LOCK TABLES `accounts` WRITE;
/*!40000 ALTER TABLE `accounts` DISABLE KEYS */;
INSERT INTO `accounts` VALUES (1,NULL,'O\'Brien\'s','C:\\temp\\','say \"hi\"','Zürich'),(2,1,'$self','$HOME/x','#not a comment','--');
/*!40000 ALTER TABLE `accounts` ENABLE KEYS */;
UNLOCK TABLES;

SELECT $x;

CREATE TABLE t$1 (a$ INT, `b\` INT, `$c$` INT) COMMENT '$$ is not a quote';

INSERT INTO settings (k, v) VALUES ('regex', '^\\d+$'), ('template', '${name}''s page'), ('dir', "C:\\");

DELIMITER ;;
/*!50003 CREATE*/ /*!50017 DEFINER=`app`@`%`*/ /*!50003 TRIGGER `accounts_bi` BEFORE INSERT ON `accounts` FOR EACH ROW BEGIN
  #don't trust the client's label
  IF NEW.label = '' THEN
    SET NEW.label = CONCAT('acct$', NEW.id);
  END IF;
END */;;
DELIMITER ;

DELIMITER $$
CREATE PROCEDURE `close_account`(IN p_id INT)
BEGIN
  # it's idempotent: a closed account stays closed
  UPDATE accounts SET label = 'closed' WHERE id = p_id;
  DELETE FROM `ledger$2019` WHERE account_id = p_id;
END$$
DELIMITER ;

DELIMITER //
CREATE FUNCTION `fmt$amount`(a DECIMAL(12,2)) RETURNS varchar(32) DETERMINISTIC
BEGIN
  RETURN CONCAT('$', FORMAT(a, 2));
END//
DELIMITER ;

CREATE TABLE `城市` (
  `名称` varchar(64) NOT NULL DEFAULT '' COMMENT '城市的名称，例如北京市',
  `приветствие` varchar(32) DEFAULT 'Привет, мир' COMMENT 'как здороваться',
  `note` varchar(64) DEFAULT 'ÉÉÉÉ café naïve' COMMENT 'Ünïcödé ïn ä DEFAULT'
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='日本語のコメントです';

CREATE VIEW `v$accounts` AS SELECT id, label AS "label's" FROM accounts WHERE label <> '$self';

CREATE TABLE `perl_sessions` (
  `id` char(32) NOT NULL, # session id from $session->id
  `a_session` text,       #it's serialized by Storable
  PRIMARY KEY (`id`)
);

ALTER TABLE accounts ADD COLUMN `flags$` SET('a','b') DEFAULT NULL COMMENT 'see $doc', ALGORITHM=INPLACE;

SELECT 'a\\' AS one, "b\\" AS two, 'c''' AS three;

/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;

-- Dump completed on 2026-12-01 10:00:00
