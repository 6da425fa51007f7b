#pragma once

#include <cstdint>

#include "parser/iast.h"

/// Nodes of CREATE, ALTER and DROP of triggers, stored procedures and stored
/// functions.

namespace vexo::sql::myparser
{

/// CREATE [DEFINER = name] TRIGGER [IF NOT EXISTS] name {BEFORE | AFTER} {INSERT | UPDATE | DELETE}
///     ON table FOR EACH ROW [{FOLLOWS | PRECEDES} other] body
class ASTCreateTrigger : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateTrigger;

    /// Scoped: the three share the name of their unknown value.
    enum class TriggerTimeType : uint8_t
    {
        T_Before = 0,
        T_After = 1,
        T_Unknown = 2,
    };

    enum class TriggerEventType : uint8_t
    {
        T_Insert = 0,
        T_Delete = 1,
        T_Update = 2,
        T_Unknown = 3,
    };

    enum class TriggerOrderType : uint8_t
    {
        T_Follows = 0,
        T_Precedes = 1,
        T_Unknown = 2,
    };

    String _definer_name;
    bool _if_not_exists = false;
    String _trigger_name;
    TriggerTimeType _trigger_time = TriggerTimeType::T_Unknown;
    TriggerEventType _trigger_event = TriggerEventType::T_Unknown;
    ASTPtr _tbl_name; /// ASTIdentifier of one or more parts
    TriggerOrderType _trigger_order = TriggerOrderType::T_Unknown;
    String _other_trigger_name; /// the trigger after FOLLOWS or PRECEDES
    ASTPtr _body;

    ASTCreateTrigger() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DROP TRIGGER [IF EXISTS] name
class ASTDropTrigger : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropTrigger;

    ASTPtr _trigger_name; /// ASTIdentifier of one or more parts
    bool _if_exists = false;

    ASTDropTrigger() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// [IN | OUT | INOUT] name type: one parameter of a procedure.
class ProcedureProcParameter : public IAST
{
public:
    static constexpr QueryKind KIND = T_ProcedureProcParameter;

    enum ProcInOutType : uint8_t
    {
        P_In = 0,
        P_Out = 1,
        P_InOut = 2,
        P_Unknown = 3, /// no mode word
    };

    ProcInOutType _inout_type = P_Unknown;
    String _param_name;
    ASTPtr _param_type; /// ASTDataType

    ProcedureProcParameter() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// CREATE [DEFINER = name] PROCEDURE [IF NOT EXISTS] name ([parameter, ...]) [characteristics] body
class ASTCreateProcedure : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateProcedure;

    String _definer_user;
    bool _if_not_exists = false;
    String _sp_name;
    ASTPtr _proc_params;          /// ASTExpressionList of ProcedureProcParameter
    ASTPtr _charactistic_options; /// ASTDeclareOptions; empty without characteristics
    ASTPtr _routine_body;

    ASTCreateProcedure() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ALTER PROCEDURE name [characteristics]
class ASTAlterProcedure : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterProcedure;

    String _sp_name;
    ASTPtr _charactistic_options;

    ASTAlterProcedure() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DROP PROCEDURE [IF EXISTS] name
class ASTDropProcedure : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropProcedure;

    String _sp_name;
    bool _if_exists = false;

    ASTDropProcedure() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTDropProcedure>(*this); }
};

/// CREATE [DEFINER = name] [AGGREGATE] FUNCTION [IF NOT EXISTS] name
///     {(column, ...) RETURNS type [characteristics] body | RETURNS}
class ASTCreateFunction : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateFunction;

    String _definer_user;
    bool _is_loadable_function = false; /// the form without a parameter list
    bool _if_not_exists = false;
    String _function_name;
    ASTPtr _function_params; /// ASTExpressionList of ASTDeclareColumn
    ASTPtr _return_type;     /// ASTDataType
    ASTPtr _charactistic_options;
    ASTPtr _routine_body;

    ASTCreateFunction() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ALTER FUNCTION name [characteristics]
class ASTAlterFunction : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterFunction;

    String _func_name;
    ASTPtr _charactistic_options;

    ASTAlterFunction() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DROP FUNCTION [IF EXISTS] name
class ASTDropFunction : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropFunction;

    String _func_name;
    bool _if_exists = false;

    ASTDropFunction() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTDropFunction>(*this); }
};

}
