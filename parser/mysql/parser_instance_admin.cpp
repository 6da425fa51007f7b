#include "parser/mysql/parser_instance_admin.h"

#include "parser/expression_element_parsers.h"
#include "parser/mysql/ast_instance_admin.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// unsigned_integer, keeping its low 32 bits
bool parseUInt32(IParser::Pos & pos, Expected & expected, UInt32 & value)
{
    UInt64 wide = 0;
    if (!parseUnsignedValue(pos, expected, wide))
        return false;
    value = static_cast<UInt32>(wide);
    return true;
}

/// [keyword 'text']: false only when the keyword has no string after it.
bool parseOptionalText(IParser::Pos & pos, Expected & expected, StaticText keyword, String & value)
{
    return !readKeyword(pos, expected, keyword) || parseStringValue(pos, expected, value);
}

/// [NAME 'n'] [DEFINITION 'd'] [ORGANIZATION 'o' IDENTIFIED BY id] [DESCRIPTION 'x'], in this order
bool parseSrsAttributes(IParser::Pos & pos, Expected & expected, ASTCreateSpatialReferenceSystem & srs)
{
    if (!parseOptionalText(pos, expected, "NAME", srs._srs_name)
        || !parseOptionalText(pos, expected, "DEFINITION", srs._definition))
        return false;
    if (readKeyword(pos, expected, "ORGANIZATION"))
    {
        if (!parseStringValue(pos, expected, srs._org_name) || !readKeyword(pos, expected, "IDENTIFIED BY")
            || !parseUInt32(pos, expected, srs._org_id))
            return false;
    }
    return parseOptionalText(pos, expected, "DESCRIPTION", srs._description);
}

/// RELOAD TLS [FOR CHANNEL name] [NO ROLLBACK ON ERROR]: the part after RELOAD TLS
bool parseReloadTls(IParser::Pos & pos, Expected & expected, ASTAlterInstance & instance)
{
    instance._instance_action = ASTAlterInstance::A_Reload_Rollback_On_Error;
    if (readKeyword(pos, expected, "FOR CHANNEL") && !ParserSqlCommonName(pos, expected, instance._channel_name, false))
        return false;
    if (readKeyword(pos, expected, "NO ROLLBACK ON ERROR"))
        instance._instance_action = ASTAlterInstance::A_Reload_TLS;
    return true;
}

struct InstancePhrase
{
    StaticText keyword;
    ASTAlterInstance::AlterInstanceActionType action;
};

/// The phrases without arguments, in the order they are tried.
constexpr InstancePhrase instance_phrases[] = {
    {"ENABLE INNODB REDO_LOG", ASTAlterInstance::A_Enable_Innodb_Redolog},
    {"DISABLE INNODB REDO_LOG", ASTAlterInstance::A_Disable_Innodb_Redolog},
    {"ROTATE INNODB MASTER KEY", ASTAlterInstance::A_Rotate_Innodb_Master_Key},
    {"ROTATE BINLOG MASTER KEY", ASTAlterInstance::A_Rotate_Binlog_Master_Key},
};

}

/// CREATE [OR REPLACE] SPATIAL REFERENCE SYSTEM [IF NOT EXISTS] srid attributes
bool ParserCreateSpatialReferenceSystemQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "CREATE"))
        return false;
    const bool is_replace = readKeyword(pos, expected, "OR REPLACE");
    if (!readKeyword(pos, expected, "SPATIAL REFERENCE SYSTEM"))
        return false;
    auto srs = std::make_shared<ASTCreateSpatialReferenceSystem>();
    srs->_is_replace = is_replace;
    srs->_if_not_exists = readKeyword(pos, expected, "IF NOT EXISTS");
    if (!parseUInt32(pos, expected, srs->_srid) || !parseSrsAttributes(pos, expected, *srs))
        return false;
    node = std::move(srs);
    return true;
}

/// DROP SPATIAL REFERENCE SYSTEM [IF EXISTS] srid
bool ParserDropSpatialReferenceSystemQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "DROP SPATIAL REFERENCE SYSTEM"))
        return false;
    auto srs = std::make_shared<ASTDropSpatialReferenceSystem>();
    srs->_if_exists = readKeyword(pos, expected, "IF EXISTS");
    if (!parseUInt32(pos, expected, srs->_srid))
        return false;
    node = std::move(srs);
    return true;
}

/// CREATE RESOURCE GROUP
bool ParserCreateResourceGroupQuery::parseImpl(Pos & pos, ASTPtr & /*node*/, Expected & expected)
{
    return readKeyword(pos, expected, "CREATE RESOURCE GROUP");
}

/// ALTER INSTANCE [ENABLE | DISABLE INNODB REDO_LOG] [ROTATE INNODB | BINLOG MASTER KEY]
///     [RELOAD TLS [FOR CHANNEL name] [NO ROLLBACK ON ERROR]] [RELOAD name], each tried once
bool ParserAlterInstanceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "ALTER INSTANCE"))
        return false;
    auto instance = std::make_shared<ASTAlterInstance>();
    for (const auto & phrase : instance_phrases)
        if (readKeyword(pos, expected, phrase.keyword))
            instance->_instance_action = phrase.action;
    if (readKeyword(pos, expected, "RELOAD TLS") && !parseReloadTls(pos, expected, *instance))
        return false;
    if (readKeyword(pos, expected, "RELOAD"))
    {
        if (!ParserSqlCommonName(pos, expected, instance->_reload_keyring, false))
            return false;
        instance->_instance_action = ASTAlterInstance::A_Reload_Keying;
    }
    node = std::move(instance);
    return true;
}

}
