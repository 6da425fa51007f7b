#pragma once

#include <cstdint>
#include <vector>

#include "parser/iast.h"

/// Nodes of the DECLARE statements of a block body: variables, conditions,
/// cursors and handlers.

namespace vexo::sql::myparser
{

/// DECLARE name [, name ...] type [DEFAULT literal]
class ASTPLDeclareType : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLDeclareType;

    std::vector<String> _var_names;
    ASTPtr _var_type;
    ASTPtr _def_val; /// the DEFAULT literal; empty without DEFAULT
    UInt64 _pos = 0; /// token index of the first name

    ASTPLDeclareType() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DECLARE name CONDITION FOR {SQLSTATE [VALUE] 'state' | error_code}
class ASTPLDeclareCondition : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLDeclareCondition;

    String _cond_name;
    UInt32 _error_code = 0;
    String _sqlstate_val;
    UInt64 _pos = 0; /// token index of the condition's name

    ASTPLDeclareCondition() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTPLDeclareCondition>(*this); }
};

/// DECLARE {CONTINUE | EXIT | UNDO} HANDLER FOR value [, value ...] statement
class ASTPLDeclareHandler : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLDeclareHandler;

    enum HandleOptionType : uint8_t
    {
        H_Continue = 0,
        H_Exit = 1,
        H_Undo = 2,
        H_Unknown = 3,
    };

    HandleOptionType _handle_option = H_Unknown;
    ASTPtr _cond_val;  /// ASTExpressionList of ASTDeclareHandlerConditionVal
    ASTPtr _cond_stmt; /// the handler statement: a block or RETURN
    UInt64 _pos = 0;   /// token index of the action word

    ASTPLDeclareHandler() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// One condition value of a handler; exactly one field is set.
class ASTDeclareHandlerConditionVal : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLDeclareHandlerConditionVal;

    String _cond_name;
    UInt32 _error_code = 0;
    String _sqlstate_val;
    bool _sql_warning = false;
    bool _not_found = false;
    bool _sql_exception = false;

    ASTDeclareHandlerConditionVal() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTDeclareHandlerConditionVal>(*this); }
};

/// DECLARE name CURSOR FOR select
class ASTPLDeclareCursorStmt : public IAST
{
public:
    static constexpr QueryKind KIND = T_PLDeclareCursorStmt;

    String _cursor_name;
    ASTPtr _select_stmt;

    ASTPLDeclareCursorStmt() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
