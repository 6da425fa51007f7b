#include <gtest/gtest.h>

#include <string>

#include "parser/mysql/plsql/parser_characteristic_options.h"
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(CharacteristicOptions, Table)
{
    // Each key prints 1 when its words were read and NOT DETERMINISTIC prints deterministic: 0; a
    // doubled quote inside a COMMENT text prints as one quote.
    const PrintCase cases[] = {
        {"", "<none>"},
        {"BEGIN END;", "<none> | BEGIN END;"},
        {"LANGUAGE SQL", "{language_sql: 1}"},
        {"COMMENT 'say ''hi'''", "{comment: 'say 'hi''}"},
        {"COMMENT = 'x', DETERMINISTIC RETURN 1;", "{comment: 'x', deterministic: 1} | RETURN 1;"},
        {"NOT DETERMINISTIC", "{deterministic: 0}"},
        /// The first value given for a key stays.
        {"NOT DETERMINISTIC DETERMINISTIC", "{deterministic: 0}"},
        {"DETERMINISTIC NOT DETERMINISTIC", "{deterministic: 1}"},
        {"CONTAINS SQL NO SQL READS SQL DATA MODIFIES SQL DATA SQL SECURITY DEFINER SQL SECURITY INVOKER",
         "{constains_sql: 1, no_sql: 1, reads_sql_data: 1, modifies_sql_data: 1, sql_security_definer: 1, "
         "sql_security_invoker: 1}"},
        {"language sql sql security invoker", "{language_sql: 1, sql_security_invoker: 1}"},
        /// A COMMENT without a text fails the whole list: nothing is read.
        {"DETERMINISTIC COMMENT 5", "<none> | DETERMINISTIC COMMENT 5"},
        {"DETERMINISTIC COMMENT BEGIN END;", "<none> | DETERMINISTIC COMMENT BEGIN END;"},
        {"SQL SECURITY", "<none> | SQL SECURITY"},
        {"READS SQL", "<none> | READS SQL"},
    };
    /// The reader always matches.
    for (const PrintCase & c : cases)
        EXPECT_EQ(printPlSqlReader(ParserCharacteristicOptions, c.input), c.printed) << c.input;
}

}
