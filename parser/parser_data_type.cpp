// The MySQL column type grammar: a type word, then what that word takes
// (length list, numeric options, character set and collation, value list).

#include <string_view>

#include "common/string_util.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/keyword_check.h"
#include "parser/parser_data_type.h"

namespace vexo::sql
{

namespace
{

using Numbers = std::vector<UInt64>;

// [UNSIGNED] [SIGNED] [ZEROFILL], in this order only
void ParserNumericFieldOption(IParser::Pos & pos, Expected & expected, bool & is_unsigned, bool & is_zerofill)
{
    // Each keyword is tried once, in this order. SIGNED after UNSIGNED clears the flag again, so
    // UNSIGNED SIGNED gives a signed type, while in SIGNED UNSIGNED the UNSIGNED is left unread.
    // Flags not matched keep the caller's values.
    if (matchKeyword("UNSIGNED", pos, expected))
        is_unsigned = true;
    if (matchKeyword("SIGNED", pos, expected))
        is_unsigned = false;
    if (matchKeyword("ZEROFILL", pos, expected))
        is_zerofill = true;
}

// [CHARACTER SET name] [COLLATE name]
bool ParserCharactorFieldOption(IParser::Pos & pos, Expected & expected, String & charset, String & collate)
{
    // One node is reused for both names; each name is copied out before the next parse overwrites
    // it.
    ASTPtr name;
    if (matchKeyword("CHARACTER SET", pos, expected))
    {
        // A CHARACTER SET or COLLATE keyword with no identifier after it fails the whole type; an
        // absent clause leaves its string as the caller passed it.
        if (!ParserIdentifier().parse(pos, name, expected))
            return false;
        charset = name->Cast<ASTIdentifier>().name();
    }
    if (matchKeyword("COLLATE", pos, expected))
    {
        if (!ParserIdentifier().parse(pos, name, expected))
            return false;
        collate = name->Cast<ASTIdentifier>().name();
    }
    return true;
}

// n [, n ...] ), after the opening bracket
bool ParserFieldLength(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    // Elements are unsigned integer literals separated by commas, so the children that
    // parseOptionalLengths reads back are ASTLiteral nodes holding UInt64.
    ParserList numbers(std::make_unique<ParserUnsignedInteger>(), std::make_unique<ParserToken>(TokenType::Comma),
                       false, ',');
    // The closing bracket is required: ( 10, 2 ) succeeds, while ( 10, 2 without it fails.
    return numbers.parse(pos, node, expected) && ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected);
}

/// Widths and scales are kept in 8 bits (16 for the CHAR-like types); a type
/// whose kept number does not fit is refused rather than stored cut down.
/// Numbers that a type reads and ignores need not fit.
bool keptNumbersFit(const Numbers & numbers, size_t kept, UInt64 max = 255)
{
    // Only the first `kept` numbers are checked, and with kept 0 any list passes. Example: {300,
    // 2} with kept 1 fails because 300 > 255, while {10, 300} with kept 1 passes.
    for (size_t i = 0; i < kept && i < numbers.size(); ++i)
        if (numbers[i] > max)
            return false;
    return true;
}

// [( n [, n ...] )]: the numbers, none without a bracket; false when the list is broken
bool parseOptionalLengths(IParser::Pos & pos, Expected & expected, Numbers & numbers)
{
    // A missing opening bracket is not an error: the function succeeds and leaves numbers
    // untouched, so the caller sees an empty list.
    if (!ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
        return true;
    ASTPtr list;
    if (!ParserFieldLength(pos, list, expected))
        return false;
    // Numbers are appended in written order, so numbers[0] is the first length, e.g. the 10 of
    // DECIMAL(10, 2).
    for (const auto & element : list->Cast<ASTExpressionList>()._children)
        numbers.push_back(element->Cast<ASTLiteral>()._value.safeGet<UInt64>());
    return true;
}

// [( n )] [CHARACTER SET name] [COLLATE name]
bool ParserCharDataType(IParser::Pos & pos, Expected & expected, bool is_char,
                        const std::shared_ptr<ASTDataType> & data_type, bool is_binary)
{
    Numbers numbers;
    if (!parseOptionalLengths(pos, expected, numbers))
        return false;
    // CHAR-like types take at most one number, up to 65535: CHAR(10, 2) and CHAR(70000) both fail.
    if (numbers.size() > 1 || !keptNumbersFit(numbers, 1, 65535))
        return false;
    // No length gives width 0; the cast loses nothing because the check above bounds the number to
    // 65535.
    const auto width = static_cast<UInt16>(numbers.empty() ? 0 : numbers[0]);

    String charset;
    String collate;
    // The character set and collation come after the length, as in CHAR(10) COLLATE name.
    if (!ParserCharactorFieldOption(pos, expected, charset, collate))
        return false;

    // is_char picks fixed-length CHAR over VARCHAR; is_binary is passed through unchanged.
    data_type->_field_type = is_char ? LogicalType::CHAR(width, charset, collate, is_binary)
                                     : LogicalType::VARCHAR(width, charset, collate, is_binary);
    return true;
}

// ( 'a', 'b', ... ) | ( a, b, ... ), then [CHARACTER SET name] [COLLATE name]
bool parseEnumValues(IParser::Pos & pos, Expected & expected, std::vector<String> & values, String & charset,
                     String & collate)
{
    // Unlike the length list, this bracket is required, so ENUM or SET without a value list fails.
    if (!ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
        return false;

    ASTPtr list;
    ParserList strings(std::make_unique<ParserStringLiteral>(), std::make_unique<ParserToken>(TokenType::Comma), false,
                       ',');
    // Quoted values are tried first, and a list of bare identifiers only when they fail, so
    // ENUM('a', 'b') and ENUM(a, b) both give the values a and b.
    if (strings.parse(pos, list, expected))
    {
        for (const auto & element : list->Cast<ASTExpressionList>()._children)
            values.push_back(element->Cast<ASTLiteral>()._value.safeGet<String>());
    }
    else if (ParserList(std::make_unique<ParserIdentifier>(), std::make_unique<ParserToken>(TokenType::Comma), false,
                        ',')
                 .parse(pos, list, expected))
    {
        for (const auto & element : list->Cast<ASTExpressionList>()._children)
            values.push_back(element->Cast<ASTIdentifier>().name());
    }
    else
        return false;

    // The closing bracket must come before the character set and collation options.
    return ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected)
        && ParserCharactorFieldOption(pos, expected, charset, collate);
}

/// The numbers of a length list and the numeric options after it.
struct NumericSpec
{
    Numbers numbers;
    // Both flags start false, so a type with no numeric options is signed and not zero-filled.
    bool is_unsigned = false;
    bool is_zerofill = false;
};

// [( n [, n ...] )] [UNSIGNED] [SIGNED] [ZEROFILL]
bool parseNumericSpec(IParser::Pos & pos, Expected & expected, NumericSpec & spec)
{
    if (!parseOptionalLengths(pos, expected, spec.numbers))
        return false;
    // The numeric options cannot fail, so the spec fails only on a broken length list.
    ParserNumericFieldOption(pos, expected, spec.is_unsigned, spec.is_zerofill);
    return true;
}

// [( n )] [UNSIGNED] [SIGNED] [ZEROFILL]: the width only when exactly one number is written
template <LogicalType (*Make)(UInt8, bool, bool)>
bool integerType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String &)
{
    NumericSpec spec;
    if (!parseNumericSpec(pos, expected, spec))
        return false;
    // Only a single number is a width. INT(11) keeps 11, and INT(300) fails. INT(5, 2) keeps
    // nothing and leaves its numbers unchecked, giving width 0 even with values above 255.
    const bool has_width = spec.numbers.size() == 1;
    if (!keptNumbersFit(spec.numbers, has_width ? 1 : 0))
        return false;
    // The cast keeps the value whole, since keptNumbersFit has bounded it to 255.
    type._field_type = Make(has_width ? static_cast<UInt8>(spec.numbers[0]) : 0, spec.is_unsigned, spec.is_zerofill);
    return true;
}

// [( p [, s] )] [UNSIGNED] [SIGNED] [ZEROFILL]; `keep_extra` tells whether more than two numbers still count
template <LogicalType (*Make)(UInt8, UInt8, bool, bool), bool keep_extra>
bool decimalLikeType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String &)
{
    NumericSpec spec;
    if (!parseNumericSpec(pos, expected, spec))
        return false;

    // kept counts the numbers that become width and scale. One number gives a width, two give
    // width and scale, and more than two give both only when keep_extra is set. Example:
    // DECIMAL(10, 2, 3) gives 0 and 0, and DOUBLE(10, 2, 3) gives 10 and 2.
    const size_t count = spec.numbers.size();
    size_t kept = 0;
    if (count == 1)
        kept = 1;
    else if (count == 2 || (keep_extra && count > 2))
        kept = 2;
    if (!keptNumbersFit(spec.numbers, kept))
        return false;

    // Numbers beyond `kept` are neither checked nor used. The scale is 0 unless two numbers are
    // kept, so DECIMAL(10) gives width 10 and scale 0.
    const UInt8 width = kept >= 1 ? static_cast<UInt8>(spec.numbers[0]) : 0;
    const UInt8 scale = kept == 2 ? static_cast<UInt8>(spec.numbers[1]) : 0;
    type._field_type = Make(width, scale, spec.is_unsigned, spec.is_zerofill);
    return true;
}

// DOUBLE [PRECISION] [( p [, s] )] ...
bool doubleType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String & upper)
{
    // PRECISION is optional and its absence is not an error, so DOUBLE and DOUBLE PRECISION parse
    // alike.
    matchKeyword("PRECISION", pos, expected);
    return decimalLikeType<LogicalType::DOUBLE, true>(pos, expected, type, upper);
}

// [( n )]: no list gives 0, one number gives it, any other count 1
bool bitType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String &)
{
    Numbers numbers;
    if (!parseOptionalLengths(pos, expected, numbers))
        return false;
    const bool has_width = numbers.size() == 1;
    if (!keptNumbersFit(numbers, has_width ? 1 : 0))
        return false;
    // Example: BIT gives 0, BIT(8) gives 8, BIT(3, 4) gives 1 without checking either number, and
    // BIT(300) fails.
    const UInt8 width = numbers.empty() ? 0 : (has_width ? static_cast<UInt8>(numbers[0]) : 1);
    type._field_type = LogicalType::BIT(width);
    return true;
}

// [( fsp [, ...] )]: the first number, the others ignored
template <LogicalType (*Make)(UInt8)>
bool timeType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String &)
{
    Numbers numbers;
    // Only the first number must fit in 255: TIME(6, 1) gives 6, TIME(300) fails, and no bracket
    // gives 0.
    if (!parseOptionalLengths(pos, expected, numbers) || !keptNumbersFit(numbers, 1))
        return false;
    type._field_type = Make(numbers.empty() ? 0 : static_cast<UInt8>(numbers[0]));
    return true;
}

// [( n )], the number not kept
bool yearType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String &)
{
    Numbers numbers;
    if (!parseOptionalLengths(pos, expected, numbers))
        return false;
    // The length is read so that its bracket is consumed, but it is neither checked nor stored:
    // YEAR(4) and YEAR(999) both give YEAR().
    type._field_type = LogicalType::YEAR();
    return true;
}

template <bool is_char, bool is_binary>
bool charType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String &)
{
    // shared_from_this needs `type` to be owned by a std::shared_ptr, which parseImpl's
    // make_shared provides; the cast back to ASTDataType lets ParserCharDataType set the field
    // type.
    return ParserCharDataType(pos, expected, is_char, std::static_pointer_cast<ASTDataType>(type.shared_from_this()),
                              is_binary);
}

// NATIONAL (CHAR | CHARACTER) [VARYING | VARCHAR] ... | NATIONAL VARCHAR ...
bool nationalType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String &)
{
    // NATIONAL CHAR and NATIONAL CHARACTER give CHAR unless VARYING or VARCHAR follows, NATIONAL
    // VARCHAR gives VARCHAR, and any other word fails.
    bool is_varying = false;
    if (matchKeyword("CHAR", pos, expected) || matchKeyword("CHARACTER", pos, expected))
        is_varying = matchKeyword("VARYING", pos, expected) || matchKeyword("VARCHAR", pos, expected);
    else if (matchKeyword("VARCHAR", pos, expected))
        is_varying = true;
    else
        return false;
    return ParserCharDataType(pos, expected, !is_varying,
                              std::static_pointer_cast<ASTDataType>(type.shared_from_this()), false);
}

// CHARACTER [VARYING] ...
bool characterType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String &)
{
    // CHARACTER alone gives the fixed-length CHAR, and CHARACTER VARYING gives VARCHAR.
    const bool is_varying = matchKeyword("VARYING", pos, expected);
    return ParserCharDataType(pos, expected, !is_varying,
                              std::static_pointer_cast<ASTDataType>(type.shared_from_this()), true);
}

/// The size classes of BLOB and TEXT, smallest first, with the most bytes each holds.
constexpr std::pair<std::string_view, UInt64> size_classes[]
    = {{"TINY", 255}, {"", 65535}, {"MEDIUM", 16777215}, {"LONG", UINT64_MAX}};

// Returns the index of a size word in size_classes; a word not in the table falls back to 1, the
// plain BLOB or TEXT class.
size_t sizeClassIndex(std::string_view word)
{
    for (size_t i = 0; i < std::size(size_classes); ++i)
        if (size_classes[i].first == word)
            return i;
    return 1;
}

// The size word ("TINY", "", "MEDIUM", "LONG") and width of TINYBLOB(n), TEXT(n) ...
// A length too long for the width field is not kept; as MySQL does, it picks
// the smallest size class that holds it when the written one is smaller.
std::pair<String, UInt8> sizeWordAndWidth(const String & upper, std::string_view suffix, const Numbers & numbers)
{
    // Strips the BLOB or TEXT suffix from the upper-cased type word: MEDIUMTEXT gives MEDIUM, and
    // TEXT gives the empty word of the plain class.
    String word = upper.substr(0, upper.size() - suffix.size());
    // No length, several numbers, or one number up to 255 keep the written word. The width is that
    // one number, else 0, so TEXT(100) gives the plain word with width 100.
    if (numbers.size() != 1 || numbers[0] <= 255)
        return {word, static_cast<UInt8>(numbers.size() == 1 ? numbers[0] : 0)};

    // Steps up from the written class while the length exceeds its maximum, then gives width 0.
    // LONG holds up to UINT64_MAX, so the loop stops inside the table. Example: BLOB(70000) starts
    // at 65535, moves to MEDIUM (16777215) and stops, TINYBLOB(300) moves to the plain class, and
    // TEXT(1000) stays plain.
    size_t index = sizeClassIndex(word);
    while (numbers[0] > size_classes[index].second)
        ++index;
    return {String(size_classes[index].first), 0};
}

// [( n )]
bool blobType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String & upper)
{
    Numbers numbers;
    if (!parseOptionalLengths(pos, expected, numbers))
        return false;
    const auto [word, width] = sizeWordAndWidth(upper, "BLOB", numbers);
    // BLOB reads no character set, so a CHARACTER SET after it is left unread.
    type._field_type = LogicalType::BLOB(width, word);
    return true;
}

// [( n )] [CHARACTER SET name] [COLLATE name]
bool textType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String & upper)
{
    Numbers numbers;
    if (!parseOptionalLengths(pos, expected, numbers))
        return false;
    String charset;
    String collate;
    if (!ParserCharactorFieldOption(pos, expected, charset, collate))
        return false;
    // The size word is worked out after the options: TEXT(70000) CHARACTER SET name becomes a
    // MEDIUM text with width 0 and that character set.
    const auto [word, width] = sizeWordAndWidth(upper, "TEXT", numbers);
    type._field_type = LogicalType::TEXT(width, word, charset, collate);
    return true;
}

// ( values ) [CHARACTER SET name] [COLLATE name]
template <LogicalType (*Make)(const std::vector<String> &, const String &, const String &)>
bool enumType(IParser::Pos & pos, Expected & expected, ASTDataType & type, const String &)
{
    std::vector<String> values;
    String charset;
    String collate;
    // ENUM and SET share this one grammar; only Make differs.
    if (!parseEnumValues(pos, expected, values, charset, collate))
        return false;
    type._field_type = Make(values, charset, collate);
    return true;
}

template <LogicalType (*Make)()>
bool plainType(IParser::Pos &, Expected &, ASTDataType & type, const String &)
{
    // Reads nothing after the type word, so DATE(3) leaves its bracket unconsumed.
    type._field_type = Make();
    return true;
}

bool booleanType(IParser::Pos &, Expected &, ASTDataType & type, const String &)
{
    // BOOL and BOOLEAN are built straight from the type id and read nothing after the word.
    type._field_type = LogicalType(LogicalTypeId::BOOLEAN);
    return true;
}

template <UInt8 width>
bool serialType(IParser::Pos &, Expected &, ASTDataType & type, const String &)
{
    // The width comes from the table entry, not from the input, and nothing after the word is
    // read.
    type._field_type = LogicalType::SERIAL(width);
    return true;
}

bool spatialType(IParser::Pos &, Expected &, ASTDataType & type, const String & upper)
{
    // The upper-cased word itself names the spatial kind, e.g. POINT or MULTIPOLYGON.
    type._field_type = LogicalType::SPATIAL(upper);
    return true;
}

// A row of the lookup table: an upper-case type word and the rule that reads what follows it,
// given the position after the word, the node to fill and the upper-cased word.
struct TypeWord
{
    std::string_view word;
    bool (*rule)(IParser::Pos &, Expected &, ASTDataType &, const String &);
};

// Every type word and the rule that reads the rest of the type.
const TypeWord type_words[] = {
    {"TINYINT", integerType<LogicalType::TINYINT>},
    {"SMALLINT", integerType<LogicalType::SMALLINT>},
    {"MEDIUMINT", integerType<LogicalType::MEDIUMINT>},
    {"INT", integerType<LogicalType::INTEGER>},
    {"INTEGER", integerType<LogicalType::INTEGER>},
    {"BIGINT", integerType<LogicalType::BIGINT>},
    {"DECIMAL", decimalLikeType<LogicalType::DECIMAL, false>},
    {"DEC", decimalLikeType<LogicalType::DECIMAL, false>},
    {"NUMERIC", decimalLikeType<LogicalType::DECIMAL, false>},
    {"FIXED", decimalLikeType<LogicalType::DECIMAL, false>},
    {"BIT", bitType},
    {"BOOL", booleanType},
    {"BOOLEAN", booleanType},
    {"REAL", decimalLikeType<LogicalType::DOUBLE, true>},
    {"DOUBLE", doubleType},
    {"FLOAT", decimalLikeType<LogicalType::FLOAT, false>},
    {"DATE", plainType<LogicalType::DATE>},
    {"YEAR", yearType},
    {"TIME", timeType<LogicalType::TIME>},
    {"DATETIME", timeType<LogicalType::DATETIME>},
    {"TIMESTAMP", timeType<LogicalType::TIMESTAMP>},
    {"NATIONAL", nationalType},
    {"CHARACTER", characterType},
    {"CHAR", charType<true, false>},
    {"VARCHAR", charType<false, false>},
    {"NCHAR", charType<false, false>},
    {"BINARY", charType<true, true>},
    {"VARBINARY", charType<false, true>},
    {"TINYBLOB", blobType},
    {"BLOB", blobType},
    {"MEDIUMBLOB", blobType},
    {"LONGBLOB", blobType},
    {"TINYTEXT", textType},
    {"TEXT", textType},
    {"MEDIUMTEXT", textType},
    {"LONGTEXT", textType},
    {"ENUM", enumType<LogicalType::ENUM>},
    {"SET", enumType<LogicalType::SET>},
    {"JSON", plainType<LogicalType::JSON>},
    {"SERIAL", serialType<2>},
    {"SMALLSERIAL", serialType<2>},
    {"BIGSERIAL", serialType<8>},
    {"GEOMETRY", spatialType},
    {"GEOMETRYCOLLECTION", spatialType},
    {"POINT", spatialType},
    {"MULTIPOINT", spatialType},
    {"LINESTRING", spatialType},
    {"MULTILINESTRING", spatialType},
    {"POLYGON", spatialType},
    {"MULTIPOLYGON", spatialType},
};

}

// type_word [what the word takes]
bool ParserDataType::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    String name;
    // The type word is read as a plain name; failing here means no type at all.
    if (!ParserSqlCommonName(pos, expected, name, false))
        return false;
    // Matching uses the upper-cased copy, so varchar and VARCHAR find the same entry, while
    // _type_name below keeps the spelling as written.
    const String upper = ToUpper(name);

    // Created through make_shared because charType, nationalType and characterType call
    // shared_from_this on it.
    auto data_type = std::make_shared<ASTDataType>();
    // A linear scan for exact equality, so the order of type_words does not matter and CHAR never
    // shadows CHARACTER.
    for (const auto & entry : type_words)
    {
        if (entry.word != upper)
            continue;
        // A failing rule fails the whole type, and node is left unset.
        if (!entry.rule(pos, expected, *data_type, upper))
            return false;
        data_type->_type_name = name;
        node = data_type;
        return true;
    }
    // A word not in the table is not a type.
    return false;
}

}
