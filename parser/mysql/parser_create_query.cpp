#include "parser/mysql/parser_create_query.h"

#include "common/exception.h"
#include "common/string_util.h"
#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/parser_select_query.h"
#include "parser/statement_clauses.h"

namespace vexo::sql
{

ASTPtr ASTCreateDatabase::clone() const
{
    auto res = std::make_shared<ASTCreateDatabase>(*this);
    res->_create_option = cloneIfSet(_create_option);
    return res;
}

}

namespace vexo::sql::myparser
{

/// CREATE statements of the table-definition grammar.

namespace
{

/// An identifier whose upper-cased name must be one of `words`; the index of
/// the word goes to `choice`. Another word throws `message` with that word.
template <typename Enum>
bool parseWordChoice(IParser::Pos & pos, Expected & expected, std::initializer_list<const char *> words,
                     const char * message, Enum & choice)
{
    ASTPtr word;
    if (!ParserIdentifier().parse(pos, word, expected))
        return false;
    const String upper = ToUpper(getIdentifierName(word));
    const int index = indexOfWord(upper, words);
    if (index < 0)
        throw InternalException(message, upper);
    choice = static_cast<Enum>(index);
    return true;
}

/// [ALGORITHM = word] [DEFINER = name] [SQL SECURITY word], each once, in this order.
bool parseViewCharacteristics(IParser::Pos & pos, Expected & expected, ASTCreateView & view)
{
    if (keyword("ALGORITHM", pos, expected)
        && (!token(TokenType::Equals, pos, expected)
            || !parseWordChoice(pos, expected, {"UNDEFINED", "MERGE", "TEMPTABLE"},
                                "Input algorithm: %s is not supported\n", view._alogrithm_type)))
        return false;

    if (keyword("DEFINER", pos, expected))
    {
        ASTPtr user;
        if (!token(TokenType::Equals, pos, expected) || !ParserIdentifier().parse(pos, user, expected))
            return false;
        tryGetIdentifierNameInto(user, view._define_user);
    }

    return !keyword("SQL SECURITY", pos, expected)
        || parseWordChoice(pos, expected, {"DEFINER", "INVOKER"}, "Input sql security: %s is not supported\n",
                           view._sql_security);
}

/// [WITH [CASCADED CHECK OPTION] [LOCAL CHECK OPTION] [CHECK OPTION]]
void parseViewCheckOption(IParser::Pos & pos, Expected & expected, ASTCreateView & view)
{
    if (!keyword("WITH", pos, expected))
        return;
    const int option
        = lastMatchingKeyword(pos, expected, {"CASCADED CHECK OPTION", "LOCAL CHECK OPTION", "CHECK OPTION"});
    if (option >= 0)
        view._with_check_option = static_cast<ASTCreateView::WithCheckType>(option);
}

}

ASTPtr ASTCreateIndex::clone() const
{
    auto res = std::make_shared<ASTCreateIndex>(*this);
    res->_index_name = cloneIfSet(_index_name);
    res->_tbl_name = cloneIfSet(_tbl_name);
    res->_key_parts = cloneIfSet(_key_parts);
    res->_index_options = cloneIfSet(_index_options);
    return res;
}

ASTPtr ASTCreateView::clone() const
{
    auto res = std::make_shared<ASTCreateView>(*this);
    res->_column_list = cloneIfSet(_column_list);
    res->_as_select = cloneIfSet(_as_select);
    return res;
}

/// CREATE [OR REPLACE] [ALGORITHM = {UNDEFINED | MERGE | TEMPTABLE}] [DEFINER = user]
///     [SQL SECURITY {DEFINER | INVOKER}] VIEW name [(column, ...)] AS select
///     [WITH [CASCADED | LOCAL] CHECK OPTION]
bool ParserCreateViewQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto view = std::make_shared<ASTCreateView>();
    if (keyword("CREATE OR REPLACE", pos, expected))
        view->_is_replace = true;
    else if (!keyword("CREATE", pos, expected))
        return false;

    if (!parseViewCharacteristics(pos, expected, *view) || !keyword("VIEW", pos, expected)
        || !ParserSqlCommonName(pos, expected, view->_view_name))
        return false;

    if (token(TokenType::OpeningRoundBracket, pos, expected)
        && (!parseCommaSeparatedList(std::make_unique<ParserIdentifier>(), pos, view->_column_list, expected)
            || !token(TokenType::ClosingRoundBracket, pos, expected)))
        return false;

    if (!keyword("AS", pos, expected) || !ParserSelectQuery().parse(pos, view->_as_select, expected))
        return false;

    parseViewCheckOption(pos, expected, *view);
    node = std::move(view);
    return true;
}


/// The CREATE dispatcher.

}
