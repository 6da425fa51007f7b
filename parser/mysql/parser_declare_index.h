#pragma once

#include <cstdint>

#include "base/types.h"
#include "parser/iast.h"
#include "parser/iparser_base.h"
#include "parser/mysql/parser_declare_option.h"

/// Index and key declarations of a table: ordinary, full-text, spatial,
/// primary, unique and foreign keys, with their key parts and index options.

namespace vexo::sql::myparser
{

class ASTDeclareIndex : public IAST
{
public:
    static constexpr QueryKind KIND = T_DeclareIndex;

    enum IndexMode : uint8_t
    {
        I_FulltextIndex = 0,
        I_FulltextKey = 1,
        I_SpatialIndex = 2,
        I_SpatialKey = 3,
        I_Index = 4,
        I_Key = 5,
        I_PrimaryKey = 6,
        I_UniqueKey = 7,
        I_UniqueIndex = 8,
        I_ForeignKey = 9,
        I_Unknown = 10,
    };

    enum IndexType : uint8_t
    {
        BTREE = 0,
        HASH = 1,
    };

    /// The name after CONSTRAINT; empty when none.
    String _constraint_symbol;
    /// Empty when the index has no name.
    String _index_name;
    IndexMode _index_mode = I_Unknown;
    /// Set only by a USING before the key parts.
    IndexType _index_type = BTREE;
    /// ASTExpressionList of key parts: IndexKeyPart nodes, or the expression of a bracketed key part.
    ASTPtr _index_columns;
    /// ASTDeclareOptions of the index options; empty when none.
    ASTPtr _index_options;
    /// ASTDeclareReference of a FOREIGN KEY; empty for every other mode.
    ASTPtr _reference_definition;

    ASTDeclareIndex() : IAST(KIND) { }
    /// Shares the children with `other`.
    ASTDeclareIndex(const ASTDeclareIndex & other) = default;
    ~ASTDeclareIndex() override;

    ASTPtr clone() const override;
};

/// One key part: a column with an optional prefix length.
class IndexKeyPart : public IAST
{
public:
    static constexpr QueryKind KIND = T_IndexKeyPart;

    String _column_name;
    /// The prefix length; 0 when none. A length that does not fit is refused by the parser.
    UInt32 _column_len = 0;

    IndexKeyPart() : IAST(KIND) { }

    ASTPtr clone() const override;
};

/// The rows of the index options, in the order they are tried: KEY_BLOCK_SIZE,
/// USING, WITH PARSER, COMMENT, VISIBLE, INVISIBLE, ENGINE_ATTRIBUTE,
/// SECONDARY_ENGINE_ATTRIBUTE. Built once; the value parsers keep no state.
const OptionDescribes & indexOptionRows();

/// [CONSTRAINT [symbol]] {PRIMARY KEY | UNIQUE {KEY | INDEX} | FOREIGN KEY | KEY | INDEX
/// | FULLTEXT ... | SPATIAL ...} [name] [USING type] (key_part, ...) [index options] [reference]
class ParserDeclareIndex : public IParserBase
{
public:
    const char * getName() const override { return "index declaration"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// column [(length)] [ASC] [DESC] | (expression)
class ParserIndexKeyPart : public IParserBase
{
public:
    const char * getName() const override { return "index key part"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
