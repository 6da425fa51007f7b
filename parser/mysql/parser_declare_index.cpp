/*
 * Parses index and key declarations of a table definition into ASTDeclareIndex nodes, and single
 * key parts into IndexKeyPart nodes. The head of a declaration is first gathered into an
 * IndexHead, and the ordinary forms (SPATIAL, FULLTEXT, KEY, INDEX) are tried before the
 * constraint forms (CONSTRAINT, UNIQUE, PRIMARY KEY, FOREIGN KEY). Then come the bracketed key
 * parts, the trailing options read against the shared indexOptionRows table, and, only for FOREIGN
 * KEY, a reference definition. The head's fields are moved into the node only after every piece
 * has parsed.
 */
#include "parser/mysql/parser_declare_index.h"

#include <limits>
#include <memory>

#include "common/string_util.h"
#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/mysql/parser_declare_reference.h"

namespace vexo::sql::myparser
{

ASTDeclareIndex::~ASTDeclareIndex()
{
    releaseSubtree(std::move(_index_columns));
    releaseSubtree(std::move(_index_options));
    releaseSubtree(std::move(_reference_definition));
}

ASTPtr ASTDeclareIndex::clone() const
{
    // As with the column node, the copy shares the three children until cloneChild is applied to
    // each.
    auto res = std::make_shared<ASTDeclareIndex>(*this);
    cloneChild(res->_index_columns, _index_columns);
    cloneChild(res->_index_options, _index_options);
    cloneChild(res->_reference_definition, _reference_definition);
    return res;
}

ASTPtr IndexKeyPart::clone() const
{
    // Only a member-wise copy; no cloneChild step follows.
    return std::make_shared<IndexKeyPart>(*this);
}

const OptionDescribes & indexOptionRows()
{
    // Unlike the helpers below, the table has external linkage. USING here is the option after the
    // key parts and keeps the name as written under index_type, while the USING before the key
    // parts only switches the IndexType; VISIBLE and INVISIBLE both write visible.
    static const OptionDescribes rows = {
        {"KEY_BLOCK_SIZE", "key_block_size", std::make_shared<ParserLiteral>()},
        {"USING", "index_type", std::make_shared<ParserIdentifier>(false, false)},
        {"WITH PARSER", "index_parser", std::make_shared<ParserIdentifier>(false, false)},
        {"COMMENT", "comment", std::make_shared<ParserStringLiteral>()},
        {"VISIBLE", "visible", std::make_shared<ParserAlwaysTrue>()},
        {"INVISIBLE", "visible", std::make_shared<ParserAlwaysFalse>()},
        {"ENGINE_ATTRIBUTE", "engine_attribute", std::make_shared<ParserStringLiteral>()},
        {"SECONDARY_ENGINE_ATTRIBUTE", "secondary_engine_attribute", std::make_shared<ParserStringLiteral>()},
    };
    return rows;
}

namespace
{

using Index = ASTDeclareIndex;

/// The fields read before the key parts.
struct IndexHead
{
    String symbol;
    String name;
    // Stays I_Unknown until KEY, INDEX, PRIMARY KEY or FOREIGN KEY is read; parseKeyOrIndex relies
    // on this to tell whether either of its words matched.
    Index::IndexMode mode = Index::I_Unknown;
    // Stays BTREE unless USING HASH is read.
    Index::IndexType type = Index::BTREE;
};

/// [name]
void parseOptionalIndexName(IParser::Pos & pos, String & name, Expected & expected)
{
    ASTPtr identifier;
    if (ParserIdentifier(false, false).parse(pos, identifier, expected))
        name = getIdentifierName(identifier);
}

/// [USING identifier]; HASH sets the type, any other name leaves it
bool parseDeclareIndexType(IParser::Pos & pos, Index::IndexType & type, Expected & expected)
{
    if (!keyword("USING", pos, expected))
        return true;
    ASTPtr identifier;
    if (!ParserIdentifier(false, false).parse(pos, identifier, expected))
        return false;
    // The name is compared after ToUpper, so USING hash and USING Hash give HASH, while USING
    // btree or USING rtree leave the default BTREE.
    if (ToUpper(getIdentifierName(identifier)) == "HASH")
        type = Index::HASH;
    return true;
}

/// KEY | INDEX, each tried; the last that matches sets the mode
bool parseKeyOrIndex(IParser::Pos & pos, Index::IndexMode key, Index::IndexMode index, Index::IndexMode & mode,
                     Expected & expected)
{
    // Both words are tried, so KEY INDEX is consumed whole and ends with the index mode; the
    // result tells only whether the mode has been set at all.
    if (keyword("KEY", pos, expected))
        mode = key;
    if (keyword("INDEX", pos, expected))
        mode = index;
    return mode != Index::I_Unknown;
}

/// SPATIAL {KEY | INDEX} [name] | FULLTEXT {KEY | INDEX} [name] | {KEY | INDEX} [name] [USING type]
bool parseDeclareOrdinaryIndex(IParser::Pos & pos, IndexHead & head, Expected & expected)
{
    if (keyword("SPATIAL", pos, expected))
    {
        if (!parseKeyOrIndex(pos, Index::I_SpatialKey, Index::I_SpatialIndex, head.mode, expected))
            return false;
        parseOptionalIndexName(pos, head.name, expected);
        return true;
    }
    if (keyword("FULLTEXT", pos, expected))
    {
        if (!parseKeyOrIndex(pos, Index::I_FulltextKey, Index::I_FulltextIndex, head.mode, expected))
            return false;
        parseOptionalIndexName(pos, head.name, expected);
        return true;
    }
    if (!parseKeyOrIndex(pos, Index::I_Key, Index::I_Index, head.mode, expected))
        return false;
    parseOptionalIndexName(pos, head.name, expected);
    return parseDeclareIndexType(pos, head.type, expected);
}

/// [CONSTRAINT [symbol]] {UNIQUE {KEY | INDEX} [name] [USING type] | PRIMARY KEY [USING type]
/// | FOREIGN KEY [name] | nothing}
bool parseDeclareConstraintIndex(IParser::Pos & pos, IndexHead & head, Expected & expected)
{
    // A symbol is read only when CONSTRAINT is not directly followed by PRIMARY, UNIQUE or
    // FOREIGN: CONSTRAINT pk PRIMARY KEY names the constraint pk, while CONSTRAINT PRIMARY KEY
    // leaves it unnamed.
    if (keyword("CONSTRAINT", pos, expected) && !keywordAhead("PRIMARY", pos, expected)
        && !keywordAhead("UNIQUE", pos, expected) && !keywordAhead("FOREIGN", pos, expected))
    {
        ASTPtr symbol;
        if (!ParserIdentifier(false, false).parse(pos, symbol, expected))
            return false;
        head.symbol = getIdentifierName(symbol);
    }

    if (keyword("UNIQUE", pos, expected))
    {
        if (!parseKeyOrIndex(pos, Index::I_UniqueKey, Index::I_UniqueIndex, head.mode, expected))
            return false;
        parseOptionalIndexName(pos, head.name, expected);
        return parseDeclareIndexType(pos, head.type, expected);
    }
    if (keyword("PRIMARY KEY", pos, expected))
    {
        head.mode = Index::I_PrimaryKey;
        return parseDeclareIndexType(pos, head.type, expected);
    }
    // FOREIGN KEY takes a name but no USING.
    if (keyword("FOREIGN KEY", pos, expected))
    {
        head.mode = Index::I_ForeignKey;
        parseOptionalIndexName(pos, head.name, expected);
    }
    // Also reached when none of UNIQUE, PRIMARY KEY or FOREIGN KEY was read; the mode then stays
    // I_Unknown and the key parts that follow decide the match.
    return true;
}

/// ( [key_part {, key_part}] )
bool parseKeyParts(IParser::Pos & pos, ASTPtr & key_parts, Expected & expected)
{
    if (!ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
        return false;
    ParserList list(std::make_unique<ParserIndexKeyPart>(), std::make_unique<ParserToken>(TokenType::Comma), true, ',');
    return list.parse(pos, key_parts, expected) && ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected);
}

}

/// index := index_head ( key_parts ) [index_options] [reference, FOREIGN KEY only]
bool ParserDeclareIndex::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    IndexHead head;
    if (!parseDeclareOrdinaryIndex(pos, head, expected) && !parseDeclareConstraintIndex(pos, head, expected))
        return false;

    ASTPtr key_parts;
    if (!parseKeyParts(pos, key_parts, expected))
        return false;
    auto index = std::make_shared<ASTDeclareIndex>();
    index->_index_columns = std::move(key_parts);
    // The options result is ignored, so an index without options still parses and its
    // _index_options stays empty.
    ParserDeclareOptionImpl<true>(&indexOptionRows(), OptionCommas::Left).parse(pos, index->_index_options, expected);
    // Only FOREIGN KEY requires a reference definition, and for it a missing reference fails the
    // whole index.
    if (head.mode == Index::I_ForeignKey
        && !ParserDeclareReference().parse(pos, index->_reference_definition, expected))
        return false;

    index->_constraint_symbol = std::move(head.symbol);
    index->_index_name = std::move(head.name);
    index->_index_mode = head.mode;
    index->_index_type = head.type;
    node = std::move(index);
    return true;
}

/// key_part := (expression) | column [(length)] [ASC] [DESC]
bool ParserIndexKeyPart::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // A key part that opens with a bracket is parsed as a whole expression and returned as that
    // expression node, not as an IndexKeyPart, so the key-part list can hold both kinds.
    if (pos->_type == TokenType::OpeningRoundBracket)
        return ParserExpression(false).parse(pos, node, expected);

    ASTPtr column;
    if (!ParserIdentifier(false, false).parse(pos, column, expected))
        return false;
    auto key_part = std::make_shared<IndexKeyPart>();
    key_part->_column_name = getIdentifierName(column);
    if (ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
    {
        ASTPtr length;
        if (!ParserUnsignedInteger().parse(pos, length, expected)
            || !ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected))
            return false;
        /// A length beyond 32 bits is refused rather than cut to its low bits,
        /// which would turn it into another length (or into no prefix at all).
        const UInt64 value = length->Cast<ASTLiteral>()._value.safeGet<UInt64>();
        if (value > std::numeric_limits<UInt32>::max())
            return false;
        // For example, name(10) stores 10, and the largest accepted length, 4294967295, still
        // fits.
        key_part->_column_len = static_cast<UInt32>(value);
    }
    // ASC and DESC are each optional and consumed in that order, but neither is recorded on the
    // key part.
    keyword("ASC", pos, expected);
    keyword("DESC", pos, expected);
    node = std::move(key_part);
    return true;
}

}
