#include "parser/mysql/parser_table_maintenance.h"

#include "parser/expression_element_parsers.h"
#include "parser/mysql/account_parse_helpers.h"
#include "parser/mysql/ast_table_maintenance.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// keyword [NO_WRITE_TO_BINLOG | LOCAL] TABLE names: the head of ANALYZE,
/// OPTIMIZE and REPAIR into a new node of class Node, whose type enumeration
/// numbers NoWriteToBinlog 0, Local 1 and Normal 2.
template <typename Node>
std::shared_ptr<Node> parseLoggedHead(IParser::Pos & pos, Expected & expected, StaticText keyword)
{
    if (!readKeyword(pos, expected, keyword))
        return nullptr;
    auto node = std::make_shared<Node>();
    using Type = decltype(node->_type);
    if (readKeyword(pos, expected, "NO_WRITE_TO_BINLOG"))
        node->_type = static_cast<Type>(0);
    else if (readKeyword(pos, expected, "LOCAL"))
        node->_type = static_cast<Type>(1);
    if (!readKeyword(pos, expected, "TABLE"))
        return nullptr;
    parseCompoundNameList(pos, node->_tbl_names, expected);
    return node;
}

/// columns [WITH n BUCKETS]: the part after UPDATE HISTOGRAM ON
bool parseUpdateHistogram(IParser::Pos & pos, Expected & expected, ASTAnalyzeTable & analyze)
{
    parseSimpleNameList(pos, analyze._col_names, expected);
    if (!readKeyword(pos, expected, "WITH"))
        return true;
    return parseInt32Value(pos, expected, analyze._buckets) && readKeyword(pos, expected, "BUCKETS");
}

}

/// analyze | check | checksum | optimize | repair
bool ParserTableMaintenances::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserAnalyzeTable().parse(pos, node, expected) || ParserCheckTable().parse(pos, node, expected)
        || ParserChecksumTable().parse(pos, node, expected) || ParserOptimizeTable().parse(pos, node, expected)
        || ParserRepairTable().parse(pos, node, expected);
}

/// ANALYZE [NO_WRITE_TO_BINLOG | LOCAL] TABLE names
///     [UPDATE HISTOGRAM ON columns [WITH n BUCKETS]] [DROP HISTOGRAM ON columns]
bool ParserAnalyzeTable::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto analyze = parseLoggedHead<ASTAnalyzeTable>(pos, expected, "ANALYZE");
    if (!analyze)
        return false;
    if (readKeyword(pos, expected, "UPDATE HISTOGRAM ON") && !parseUpdateHistogram(pos, expected, *analyze))
        return false;
    if (readKeyword(pos, expected, "DROP HISTOGRAM ON"))
        parseSimpleNameList(pos, analyze->_col_names, expected);
    node = std::move(analyze);
    return true;
}

/// CHECK TABLE names [FOR UPGRADE | QUICK | FAST | MEDIUM | EXTENDED | CHANGED ...]
bool ParserCheckTable::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "CHECK TABLE"))
        return false;
    auto check = std::make_shared<ASTCheckTable>();
    parseCompoundNameList(pos, check->_tbl_names, expected);
    const OptionDescribes rows = {
        {"FOR UPGRADE", "for_upgrade", flagValue()},
        {"QUICK", "quick", flagValue()},
        {"FAST", "fast", flagValue()},
        {"MEDIUM", "medium", flagValue()},
        {"EXTENDED", "extended", flagValue()},
        {"CHANGED", "changed", flagValue()},
    };
    parseOptionTable(pos, check->_options, expected, rows);
    node = std::move(check);
    return true;
}

/// CHECKSUM TABLE names [QUICK | EXTENDED]
bool ParserChecksumTable::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "CHECKSUM TABLE"))
        return false;
    auto checksum = std::make_shared<ASTChecksumTable>();
    parseCompoundNameList(pos, checksum->_tbl_names, expected);
    if (readKeyword(pos, expected, "QUICK"))
        checksum->_type = ASTChecksumTable::ChecksumType::C_Quick;
    else if (readKeyword(pos, expected, "EXTENDED"))
        checksum->_type = ASTChecksumTable::ChecksumType::C_Extended;
    node = std::move(checksum);
    return true;
}

/// OPTIMIZE [NO_WRITE_TO_BINLOG | LOCAL] TABLE names
bool ParserOptimizeTable::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    node = parseLoggedHead<ASTOptimizeTable>(pos, expected, "OPTIMIZE");
    return node != nullptr;
}

/// REPAIR [NO_WRITE_TO_BINLOG | LOCAL] TABLE names [QUICK | EXTENDED | USE_FRM]
bool ParserRepairTable::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto repair = parseLoggedHead<ASTRepairTable>(pos, expected, "REPAIR");
    if (!repair)
        return false;
    using Option = ASTRepairTable::RepairOption;
    if (readKeyword(pos, expected, "QUICK"))
        repair->_option = Option::R_Quick;
    else if (readKeyword(pos, expected, "EXTENDED"))
        repair->_option = Option::R_Extended;
    else if (readKeyword(pos, expected, "USE_FRM"))
        repair->_option = Option::R_UseFrm;
    node = std::move(repair);
    return true;
}

}
