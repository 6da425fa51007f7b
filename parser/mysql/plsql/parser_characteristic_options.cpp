#include "parser/mysql/plsql/parser_characteristic_options.h"

#include <memory>

#include "parser/mysql/parser_declare_option.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// One row per characteristic; NOT DETERMINISTIC and DETERMINISTIC share a key.
/// Built once: the rows and their value parsers keep no state between calls.
const OptionDescribes & characteristicRows()
{
    static const OptionDescribes rows = {
        OptionDescribe("LANGUAGE SQL", "language_sql", flagValue()),
        OptionDescribe("NOT DETERMINISTIC", "deterministic", std::make_shared<ParserAlwaysFalse>()),
        OptionDescribe("DETERMINISTIC", "deterministic", flagValue()),
        OptionDescribe("COMMENT", "comment", textValue()),
        OptionDescribe("CONTAINS SQL", "constains_sql", flagValue()),
        OptionDescribe("NO SQL", "no_sql", flagValue()),
        OptionDescribe("READS SQL DATA", "reads_sql_data", flagValue()),
        OptionDescribe("MODIFIES SQL DATA", "modifies_sql_data", flagValue()),
        OptionDescribe("SQL SECURITY DEFINER", "sql_security_definer", flagValue()),
        OptionDescribe("SQL SECURITY INVOKER", "sql_security_invoker", flagValue()),
    };
    return rows;
}

}

/// characteristic [[,] characteristic ...]; always true.
bool ParserCharacteristicOptions(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    ParserDeclareOptionImpl<true>(&characteristicRows(), OptionCommas::Consumed).parse(pos, node, expected);
    return true;
}

}
