#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handler/tests/socket_client.h"

/// Stored programs of a user's schema through the service: a procedure with
/// a cursor, a handler and a loop, a trigger with IF, functions with RETURNS
/// and an event with EVERY and a block, sent as a client sends them, each in a
/// request of its own and all in one request without DELIMITER lines. The
/// rewrite leaves them alone: each comes back as it came with ";" appended,
/// unflagged, and each is described as a statement without an event.

using namespace quistor_testing;

namespace
{

// NOLINTNEXTLINE(cert-err58-cpp): a literal; only start-up allocation could fail
const std::string UNDESCRIBED = R"({"need_event":0,"event_type":0,"parse_result":1})";

struct Program
{
    std::string text;
    /// A DROP that ends at a one-part name looks at nothing after it: its
    /// statement text stops before the ";", which the reply then adds back.
    bool ends_at_name = false;

    Program(const char * text_, bool ends_at_name_ = false) : text(text_), ends_at_name(ends_at_name_) { }

    std::string reply() const { return ends_at_name ? text : text + ";"; }
};

// NOLINTNEXTLINE(cert-err58-cpp): literals; only start-up allocation could fail
const std::vector<Program> PROGRAMS = {
    "CREATE PROCEDURE archive_orders(IN cutoff DATE, OUT moved INT)\n"
    "MODIFIES SQL DATA COMMENT 'moves old orders to the archive'\n"
    "BEGIN\n"
    "  DECLARE done INT DEFAULT 0;\n"
    "  DECLARE cur CURSOR FOR SELECT id FROM orders WHERE created_at < cutoff;\n"
    "  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN IF done = 0 THEN SET done = 1; END IF; END;\n"
    "  OPEN cur;\n"
    "  read_loop: LOOP\n"
    "    IF done = 1 THEN LEAVE read_loop;\n"
    "    ELSE INSERT INTO orders_archive SELECT * FROM orders WHERE created_at < cutoff;\n"
    "    END IF;\n"
    "  END LOOP read_loop;\n"
    "  CLOSE cur;\n"
    "END;",
    "CREATE TRIGGER orders_bu BEFORE UPDATE ON shop.orders FOR EACH ROW\n"
    "BEGIN\n"
    "  IF NEW.status <> OLD.status THEN\n"
    "    INSERT INTO order_history (order_id, status, changed_at) VALUES (OLD.id, NEW.status, NOW());\n"
    "  ELSEIF NEW.total < 0 THEN\n"
    "    SET NEW.total = 0;\n"
    "  ELSE\n"
    "    SET NEW.updated_at = NOW();\n"
    "  END IF;\n"
    "END;",
    "CREATE TRIGGER orders_ai AFTER INSERT ON orders FOR EACH ROW UPDATE stats SET orders = orders + 1;",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written across two lines
    "CREATE FUNCTION net_price(price DECIMAL(10,2), rate DECIMAL(4,2)) RETURNS DECIMAL(10,2) DETERMINISTIC\n"
    "RETURN price * (1 - rate);",
    "CREATE FUNCTION order_total(p_order BIGINT) RETURNS DECIMAL(12,2) READS SQL DATA\n"
    "BEGIN\n"
    "  DECLARE total DECIMAL(12,2) DEFAULT 0;\n"
    "  RETURN COALESCE((SELECT SUM(qty * price) FROM order_items WHERE order_id = p_order), total);\n"
    "END;",
    "CREATE EVENT IF NOT EXISTS purge_sessions\n"
    "ON SCHEDULE EVERY 1 HOUR STARTS '2026-01-01 00:00:00'\n"
    "ON COMPLETION PRESERVE ENABLE COMMENT 'drop stale sessions'\n"
    "DO BEGIN\n"
    "  IF (SELECT COUNT(*) FROM sessions) > 0 THEN\n"
    "    DELETE FROM sessions WHERE expires_at < NOW();\n"
    "  END IF;\n"
    "END;",
    "CREATE EVENT rotate_stats ON SCHEDULE EVERY 1 DAY DO DELETE FROM stats WHERE day < CURRENT_DATE - INTERVAL 90 "
    "DAY;",
    "ALTER EVENT purge_sessions ON SCHEDULE EVERY 2 HOUR DISABLE DO DELETE FROM sessions;",
    {"DROP EVENT IF EXISTS rotate_stats;", true},
    "DROP TRIGGER IF EXISTS shop.orders_bu;",
    {"DROP FUNCTION IF EXISTS net_price;", true},
    {"DROP PROCEDURE archive_orders;", true},
};

/// The pass-through reply of the rewrite for `programs`: each unflagged.
std::string passedThrough(const std::vector<Program> & programs)
{
    std::string reply = word(static_cast<uint32_t>(programs.size()));
    for (const auto & program : programs)
        reply += item(program.reply());
    return reply;
}

/// All programs in one request, as a schema file holds them.
std::string oneRequest(const std::vector<Program> & programs)
{
    std::string request;
    for (const auto & program : programs)
        request += (request.empty() ? "" : "\n\n") + program.text;
    return request;
}

TEST(StoredPrograms, RewritePassesThemThroughUnchanged)
{
    SocketServer server("rewriteSql");
    Client client(server.path());
    ASSERT_TRUE(client.connected());
    for (const auto & program : PROGRAMS)
    {
        ASSERT_TRUE(client.send(frame(program.text)));
        EXPECT_EQ(client.rewriteReply(), passedThrough({program})) << program.text;
    }
    ASSERT_TRUE(client.send(frame(oneRequest(PROGRAMS))));
    EXPECT_EQ(client.rewriteReply(), passedThrough(PROGRAMS));
}

TEST(StoredPrograms, DescribedAsStatementsWithoutAnEvent)
{
    SocketServer server("parserSql");
    Client client(server.path());
    ASSERT_TRUE(client.connected());
    for (const auto & program : PROGRAMS)
    {
        ASSERT_TRUE(client.send(frame(program.text)));
        EXPECT_EQ(client.descriptionReply(), descriptions({UNDESCRIBED})) << program.text;
    }
    ASSERT_TRUE(client.send(frame(oneRequest(PROGRAMS))));
    EXPECT_EQ(client.descriptionReply(), descriptions(std::vector<std::string>(PROGRAMS.size(), UNDESCRIBED)));
}

/// A block the stored-program grammar does not take (here one holding a plain
/// statement as an item of its own) is not parsed, and neither is anything
/// after it: its statements never come back as statements of their own. An
/// event schedule without its unit is not parsed either.
TEST(StoredPrograms, ABrokenBlockComesBackAsItCame)
{
    SocketServer server("rewriteSql");
    Client client(server.path());
    ASSERT_TRUE(client.connected());
    const std::string broken = "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM t; END; SELECT 1;";
    const std::string no_unit = "CREATE EVENT e ON SCHEDULE EVERY 5 DO DELETE FROM t;";
    const struct
    {
        std::string request;
        std::string reply;
    } cases[] = {
        {broken, word(1) + item(broken, true)},
        {"SELECT 1; " + broken, word(2) + item("SELECT 1;;") + item(broken, true)},
        {no_unit, word(1) + item(no_unit, true)},
    };
    for (const auto & c : cases)
    {
        ASSERT_TRUE(client.send(frame(c.request)));
        EXPECT_EQ(client.rewriteReply(), c.reply) << c.request;
    }
}

}
