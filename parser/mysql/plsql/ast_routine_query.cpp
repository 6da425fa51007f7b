/*
 * Clone methods for the trigger, procedure and function nodes that own child nodes. Each makes a
 * member-wise copy of the node, which carries the strings, flags and enum values across, and then
 * hands every ASTPtr field, paired with the source's field, to cloneChild. The DROP PROCEDURE and
 * DROP FUNCTION nodes hold only strings and flags, so their clones stay inline in the header.
 */
#include "parser/mysql/plsql/ast_routine_query.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTCreateTrigger::clone() const
{
    auto copy = std::make_shared<ASTCreateTrigger>(*this);
    cloneChild(copy->_tbl_name, _tbl_name);
    cloneChild(copy->_body, _body);
    return copy;
}

// The trigger name here is an identifier node rather than a string, which is why DROP TRIGGER,
// unlike the other DROP nodes, needs a child cloned.
ASTPtr ASTDropTrigger::clone() const
{
    auto copy = std::make_shared<ASTDropTrigger>(*this);
    cloneChild(copy->_trigger_name, _trigger_name);
    return copy;
}

ASTPtr ProcedureProcParameter::clone() const
{
    auto copy = std::make_shared<ProcedureProcParameter>(*this);
    cloneChild(copy->_param_type, _param_type);
    return copy;
}

ASTPtr ASTCreateProcedure::clone() const
{
    auto copy = std::make_shared<ASTCreateProcedure>(*this);
    cloneChild(copy->_proc_params, _proc_params);
    cloneChild(copy->_charactistic_options, _charactistic_options);
    cloneChild(copy->_routine_body, _routine_body);
    return copy;
}

ASTPtr ASTAlterProcedure::clone() const
{
    auto copy = std::make_shared<ASTAlterProcedure>(*this);
    cloneChild(copy->_charactistic_options, _charactistic_options);
    return copy;
}

ASTPtr ASTCreateFunction::clone() const
{
    auto copy = std::make_shared<ASTCreateFunction>(*this);
    cloneChild(copy->_function_params, _function_params);
    cloneChild(copy->_return_type, _return_type);
    cloneChild(copy->_charactistic_options, _charactistic_options);
    cloneChild(copy->_routine_body, _routine_body);
    return copy;
}

ASTPtr ASTAlterFunction::clone() const
{
    auto copy = std::make_shared<ASTAlterFunction>(*this);
    cloneChild(copy->_charactistic_options, _charactistic_options);
    return copy;
}

}
