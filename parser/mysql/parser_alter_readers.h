#pragma once

#include <utility>

#include "base/types.h"
#include "parser/iparser_base.h"
#include "parser/mysql/ast_alter_table.h"
#include "parser/mysql/parser_definition_helpers.h"

/// The clause readers of one ALTER TABLE item, shared by the item chain and
/// its key and partition clauses. They are not rules: they restore nothing.
/// A bool reader returns true when its clause is absent (node untouched) or
/// was read whole (node stored), and false when its leading keywords were
/// read and the rest failed; the item then fails and its rule's parse puts
/// the position back.

namespace vexo::sql::myparser::alter_items
{

using Pos = IParser::Pos;

/// A row of a table of phrases and the value each stands for.
template <typename T>
struct PhraseValue
{
    StaticText phrase;
    T value;
};

/// Runs one clause reader, `read(args...)`, that stores into the item's node
/// slot `node`. An item holds one clause node: a reader that builds a second
/// one, as when two items stand without the comma between them (ADD COLUMN
/// c INT DROP COLUMN d), fails the item instead of replacing the first.
template <typename Reader, typename... Args>
bool readOneClause(const ASTPtr & node, Reader && read, Args &&... args)
{
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): `read` replaces `node`; the copy keeps the old one
    const ASTPtr before = node;
    return std::forward<Reader>(read)(std::forward<Args>(args)...) && (!before || node == before);
}

/// A dotted name (no query parameters) into `node`.
bool parseDottedName(Pos & pos, ASTPtr & node, Expected & expected);
/// A dotted name's full text into `name`.
bool parseDottedNameText(Pos & pos, Expected & expected, String & name);

/// [CONSTRAINT [symbol]] before a definition keyword, which is consumed when
/// present. `present` tells whether the definition keyword was read; when it
/// was not, the position is back before CONSTRAINT. False: CONSTRAINT
/// followed by neither the keyword nor a symbol.
bool parseConstraintPrefix(Pos & pos, Expected & expected, StaticText definition, String & symbol, bool & present);

/// Column clause: ( column, ... ) | [old] column [FIRST | AFTER name]
bool ParserAlterColumnOptions(Pos & pos, ASTPtr & node, Expected & expected, AlterMode mode);
/// old TO new
bool ParserAlterRenameTo(Pos & pos, Expected & expected, String & old_name, String & new_name);

/// INDEX | KEY | FULLTEXT [INDEX | KEY] | SPATIAL [INDEX | KEY]  key body
bool ParserAlterAddIndexOptions(Pos & pos, ASTPtr & node, Expected & expected);
/// [CONSTRAINT [s]] PRIMARY KEY key body
bool ParserAlterAddPrimaryKey(Pos & pos, ASTPtr & node, Expected & expected);
/// [name] [USING BTREE | USING HASH] [( key_part, ... )] [index options]
bool ParserAlterAddKeyCommonOptions(Pos & pos, ASTPtr & node, Expected & expected,
                                    ASTAlterKeyOption::AlterKeyType key_type);
/// [CONSTRAINT [s]] FOREIGN KEY [name] [( col, ... )] [REFERENCES ...]
bool ParserAlterAddForeignKey(Pos & pos, ASTPtr & node, Expected & expected);
/// RESTRICT | CASCADE | SET NULL | NO ACTION | SET DEFAULT; Undef when none.
ASTAlterKeyOption::FkOptionType ParserReferenceDefinitionOption(Pos & pos, Expected & expected);

/// The rest of a partition clause whose phrase has been read.
bool ParserAlterPartitionOption(Pos & pos, ASTPtr & node, ASTAlterPartitionOption::PartitionType type,
                                Expected & expected);
/// name, ... appended to the node's partition names.
bool parseAlterPartitionNames(Pos & pos, Expected & expected, ASTAlterPartitionOption & option);

}
