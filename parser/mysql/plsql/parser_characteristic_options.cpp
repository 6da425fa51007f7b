#include "parser/mysql/plsql/parser_characteristic_options.h"

#include <memory>

#include "parser/mysql/parser_declare_option.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// One row per characteristic; NOT DETERMINISTIC and DETERMINISTIC share a key.
OptionDescribes characteristicRows()
{
    const auto yes = flagValue();
    return {
        OptionDescribe("LANGUAGE SQL", "language_sql", yes),
        OptionDescribe("NOT DETERMINISTIC", "deterministic", std::make_shared<ParserAlwaysFalse>()),
        OptionDescribe("DETERMINISTIC", "deterministic", yes),
        OptionDescribe("COMMENT", "comment", textValue()),
        OptionDescribe("CONTAINS SQL", "constains_sql", yes),
        OptionDescribe("NO SQL", "no_sql", yes),
        OptionDescribe("READS SQL DATA", "reads_sql_data", yes),
        OptionDescribe("MODIFIES SQL DATA", "modifies_sql_data", yes),
        OptionDescribe("SQL SECURITY DEFINER", "sql_security_definer", yes),
        OptionDescribe("SQL SECURITY INVOKER", "sql_security_invoker", yes),
    };
}

}

/// characteristic [[,] characteristic ...]; always true.
bool ParserCharacteristicOptions(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    ParserDeclareOptionImpl<true>(characteristicRows()).parse(pos, node, expected);
    return true;
}

}
