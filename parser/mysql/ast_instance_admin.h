#pragma once

#include "parser/iast.h"

/// Nodes of CREATE and DROP SPATIAL REFERENCE SYSTEM and ALTER INSTANCE.
/// (CREATE RESOURCE GROUP builds no node.)

namespace vexo::sql::myparser
{

/// CREATE [OR REPLACE] SPATIAL REFERENCE SYSTEM [IF NOT EXISTS] srid attributes
class ASTCreateSpatialReferenceSystem : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateSpatialReferenceSystem;

    UInt32 _srid = 0;
    bool _if_not_exists = false;
    bool _is_replace = false;
    String _srs_name;
    String _definition;
    String _org_name;
    UInt32 _org_id = 0;
    String _description;

    ASTCreateSpatialReferenceSystem() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTCreateSpatialReferenceSystem>(*this); }
};

/// DROP SPATIAL REFERENCE SYSTEM [IF EXISTS] srid
class ASTDropSpatialReferenceSystem : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropSpatialReferenceSystem;

    bool _if_exists = false;
    UInt32 _srid = 0;

    ASTDropSpatialReferenceSystem() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTDropSpatialReferenceSystem>(*this); }
};

/// ALTER INSTANCE action
class ASTAlterInstance : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterInstance;

    enum AlterInstanceActionType : uint8_t
    {
        A_Rotate_Innodb_Master_Key = 0,
        A_Rotate_Binlog_Master_Key = 1,
        A_Enable_Innodb_Redolog = 2,
        A_Disable_Innodb_Redolog = 3,
        A_Reload_TLS = 4,
        A_Reload_Rollback_On_Error = 5,
        A_Reload_Keying = 6,
        /// ALTER INSTANCE followed by no known action.
        A_Unknown = 7,
    };

    AlterInstanceActionType _instance_action = A_Unknown;
    String _channel_name;
    String _reload_keyring;

    ASTAlterInstance() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTAlterInstance>(*this); }
};

}
