#pragma once

#include "parser/iast.h"

/// Nodes of CREATE, ALTER and DROP TABLESPACE and of CREATE, ALTER and DROP
/// LOGFILE GROUP. Option fields hold an ASTDeclareOptions, or are empty when
/// no option of their table was read.

namespace vexo::sql::myparser
{

/// CREATE [UNDO] TABLESPACE name [ADD DATAFILE 'f'] [AUTOEXTEND_SIZE [=] n] options [ENGINE ...]
class ASTCreateTablespace : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateTablespace;

    bool _is_undo = false;
    String _tablespace_name;
    String _file_name;
    /// 0 when AUTOEXTEND_SIZE is not given.
    UInt64 _autoextend_size = 0;
    /// FILE_BLOCK_SIZE, ENCRYPTION.
    ASTPtr _innodb_extra;
    String _engine_name;
    String _engine_attribute;
    /// USE LOGFILE GROUP, EXTENT_SIZE, INITIAL_SIZE, MAX_SIZE, NODEGROUP, WAIT, COMMENT.
    ASTPtr _ndb_extra;

    ASTCreateTablespace() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ALTER [UNDO] TABLESPACE name options [RENAME TO name] options [ENGINE ...]
class ASTAlterTablespace : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterTablespace;

    bool _is_undo = false;
    String _tablespace_name;
    String _new_tablespace_name;
    String _engine_name;
    String _engine_attribute;
    /// AUTOEXTEND_SIZE, SET ACTIVE, SET INACTIVE, ENCRYPTION.
    ASTPtr _innodb_extra;
    /// ADD DATAFILE, DROP DATAFILE, INITIAL_SIZE, WAIT.
    ASTPtr _ndb_extra;

    ASTAlterTablespace() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DROP [UNDO] TABLESPACE name [ENGINE [=] name]
class ASTDropTablespace : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropTablespace;

    bool _is_undo = false;
    String _tablespace_name;
    String _engine_name;

    ASTDropTablespace() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTDropTablespace>(*this); }
};

/// CREATE LOGFILE GROUP name ADD UNDOFILE 'f' options ENGINE [=] name
class ASTCreateLogfileGroup : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateLogfileGroup;

    String _group_name;
    String _undo_file;
    /// INITIAL_SIZE, UNDO_BUFFER_SIZE, REDO_BUFFER_SIZE, NODEGROUP, WAIT, COMMENT.
    ASTPtr _extra_option;
    String _engine_name;

    ASTCreateLogfileGroup() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ALTER LOGFILE GROUP name ADD UNDOFILE 'f' [INITIAL_SIZE [=] n] [WAIT] ENGINE [=] name
class ASTAlterLogfileGroup : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterLogfileGroup;

    String _group_name;
    String _undo_file;
    /// 0 when INITIAL_SIZE is not given.
    UInt64 _initial_size = 0;
    bool _is_wait = false;
    String _engine_name;

    ASTAlterLogfileGroup() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTAlterLogfileGroup>(*this); }
};

/// DROP LOGFILE GROUP name ENGINE [=] name
class ASTDropLogfileGroup : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropLogfileGroup;

    String _group_name;
    String _engine_name;

    ASTDropLogfileGroup() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTDropLogfileGroup>(*this); }
};

}
