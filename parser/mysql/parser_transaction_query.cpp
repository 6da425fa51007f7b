/*
 * Parses the transaction-control statements into AST nodes. ParserTransactionQuery tries each
 * statement parser in a fixed order and keeps the first that succeeds. The three savepoint
 * statements share a helper that reads an identifier into the node's _identifier. COMMIT and
 * ROLLBACK share a helper that reads the keyword and then the optional chain and release options
 * through parserTransactionOption. START TRANSACTION reads a comma list of characteristics with
 * ParserTransactionOption, which matches them against an option table.
 */
#include "parser/mysql/parser_transaction_query.h"

#include "parser/ast_identifier.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// identifier: the savepoint name into a new node of class Node.
template <typename Node>
bool parseSavepointName(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    // Only the name string of the parsed identifier is kept on the new node; the identifier AST
    // itself is dropped.
    ASTPtr name;
    if (!ParserIdentifier(false, false).parse(pos, name, expected))
        return false;
    // The node is created only after the identifier matched, so `node` is left as it was when the
    // name is missing.
    auto savepoint = std::make_shared<Node>();
    savepoint->_identifier = getIdentifierName(name);
    node = std::move(savepoint);
    return true;
}

/// keyword [options]: COMMIT or ROLLBACK into a new node of class Node.
template <typename Node>
bool parseEndOfTransaction(IParser::Pos & pos, ASTPtr & node, Expected & expected, StaticText keyword)
{
    if (!readKeyword(pos, expected, keyword))
        return false;
    auto end = std::make_shared<Node>();
    // parserTransactionOption never fails, so once the keyword matches the result is always true;
    // for example "COMMIT" alone yields a node with the options left at their defaults.
    parserTransactionOption(pos, end->_option, expected);
    node = std::move(end);
    return true;
}

}

/// savepoint | rollback_savepoint | release_savepoint | start | begin | commit | rollback
bool ParserTransactionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The ROLLBACK ... TO savepoint form must come before plain ROLLBACK. Plain ROLLBACK would
    // succeed on "ROLLBACK TO sp" after reading only ROLLBACK, which would leave "TO sp" unread.
    return ParserSavepointQuery().parse(pos, node, expected)
        || ParserRollbackSavepointQuery().parse(pos, node, expected)
        || ParserReleaseSavepointQuery().parse(pos, node, expected)
        || ParserStartTransactionQuery().parse(pos, node, expected)
        || ParserBeginTransactionQuery().parse(pos, node, expected)
        || ParserCommitTransactionQuery().parse(pos, node, expected)
        || ParserRollbackTransactionQuery().parse(pos, node, expected);
}

/// SAVEPOINT name
bool ParserSavepointQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return readKeyword(pos, expected, "SAVEPOINT") && parseSavepointName<ASTSavepoint>(pos, node, expected);
}

/// ROLLBACK [WORK] TO [SAVEPOINT] name
bool ParserRollbackSavepointQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "ROLLBACK"))
        return false;
    // WORK is optional and its result is ignored, so "ROLLBACK WORK TO x" and "ROLLBACK TO x" give
    // the same node.
    readKeyword(pos, expected, "WORK");
    // Without TO this is not a savepoint rollback, so it fails and the plain ROLLBACK alternative
    // gets its turn.
    if (!readKeyword(pos, expected, "TO"))
        return false;
    readKeyword(pos, expected, "SAVEPOINT");
    return parseSavepointName<ASTRollbackSavepoint>(pos, node, expected);
}

/// RELEASE SAVEPOINT name
bool ParserReleaseSavepointQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return readKeyword(pos, expected, "RELEASE SAVEPOINT")
        && parseSavepointName<ASTReleaseSavepoint>(pos, node, expected);
}

/// START TRANSACTION [characteristic [, characteristic ...]]
bool ParserStartTransactionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "START TRANSACTION"))
        return false;
    auto start = std::make_shared<ASTStartTransaction>();
    // A failing characteristic list rejects the whole statement, and no node is set.
    if (!parseCommaList<ParserTransactionOption>(pos, start->_trans_options, expected))
        return false;
    node = std::move(start);
    return true;
}

/// BEGIN [WORK]
bool ParserBeginTransactionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "BEGIN"))
        return false;
    auto begin = std::make_shared<ASTBeginTransaction>();
    // BEGIN alone leaves _with_work false.
    begin->_with_work = readKeyword(pos, expected, "WORK");
    node = std::move(begin);
    return true;
}

/// COMMIT [WORK] [AND [NO] CHAIN] [[NO] RELEASE]
bool ParserCommitTransactionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseEndOfTransaction<ASTCommitTransaction>(pos, node, expected, "COMMIT");
}

/// ROLLBACK [WORK] [AND [NO] CHAIN] [[NO] RELEASE]
bool ParserRollbackTransactionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseEndOfTransaction<ASTRollbackTransaction>(pos, node, expected, "ROLLBACK");
}

/// [WORK] [AND CHAIN] [AND NO CHAIN] [RELEASE] [NO RELEASE], each tried once in this order
void parserTransactionOption(IParser::Pos & pos, TransactionOption & option, Expected & expected)
{
    using Chain = TransactionOption::ChainType;
    using Release = TransactionOption::ReleaseType;
    // Each keyword is tried only once, in this order, and fields whose keyword is absent keep
    // their previous values. So "COMMIT RELEASE AND CHAIN" sets _release but leaves "AND CHAIN"
    // unread, because the chain keywords were tried before RELEASE.
    if (readKeyword(pos, expected, "WORK"))
        option._with_work = true;
    if (readKeyword(pos, expected, "AND CHAIN"))
        option._chain = Chain::T_Chain;
    if (readKeyword(pos, expected, "AND NO CHAIN"))
        option._chain = Chain::T_NoChain;
    if (readKeyword(pos, expected, "RELEASE"))
        option._release = Release::T_Release;
    if (readKeyword(pos, expected, "NO RELEASE"))
        option._release = Release::T_NoRelease;
}

/// {WITH CONSISTENT SNAPSHOT | READ WRITE | READ ONLY} [, ...]
bool ParserTransactionOption::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Each row pairs the keyword to match with the option name stored in the node; all three are
    // bare flags with no value after them.
    const OptionDescribes rows = {
        {"WITH CONSISTENT SNAPSHOT", "consistent_snapshot", flagValue()},
        {"READ WRITE", "read_write", flagValue()},
        {"READ ONLY", "read_only", flagValue()},
    };
    return parseOptionTable(pos, node, expected, rows);
}

}
