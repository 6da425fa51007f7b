#pragma once

#include "parser/iparser_base.h"

/// The pieces the stored-program statements share: the DEFINER clause, the
/// head it stands in, and the body of a trigger, procedure, function or event.

namespace vexo::sql::myparser
{

/// compound_statement | plain_statement
///
/// One stored-program block (BEGIN, LOOP, REPEAT or WHILE) or RETURN, closed
/// by ";", else one plain statement of the top rule, whose ";" is left to the
/// caller. A body that begins with the word BEGIN is always a block: when the
/// block does not parse the body fails, instead of reading BEGIN alone as the
/// start of a transaction and leaving the block's contents to be read as
/// statements of their own.
bool parseRoutineBody(IParser::Pos & pos, ASTPtr & node, Expected & expected);

/// [DEFINER = name]: the name, one identifier, into `definer` when the
/// clause is there. False when DEFINER is not followed by "=" and a name; a
/// quoted user is not a name, and the "@host" of user@host is left unread
/// for the statement's next keyword to refuse.
bool parseDefinerClause(IParser::Pos & pos, Expected & expected, String & definer);

/// verb [DEFINER = name] object, as in CREATE DEFINER = u TRIGGER: the
/// definer into `definer`; false when a word or the clause is not there.
bool parseDefinerHead(IParser::Pos & pos, Expected & expected, StaticText verb, StaticText object, String & definer);

}
