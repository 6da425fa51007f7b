/*
 * Deep-copies the event nodes. Each clone copies the object, then replaces its AST and schedule
 * pointers with copies made by cloneChild or by the schedule's own virtual clone. The create and
 * alter nodes copy their event record through cloneInfo, which keeps a null record null.
 */
#include "parser/mysql/plsql/ast_event.h"

#include "parser/ast_clone_helpers.h"

namespace vexo::sql::myparser
{

EventSchedulerInfoPtr EventAtSchedulerInfo::clone() const
{
    auto copy = std::make_shared<EventAtSchedulerInfo>(*this);
    // The copy constructor first shares `_at_expr` with the source; cloneChild then replaces it.
    cloneChild(copy->_at_expr, _at_expr);
    return copy;
}

EventSchedulerInfoPtr EventEverySchedulerInfo::clone() const
{
    auto copy = std::make_shared<EventEverySchedulerInfo>(*this);
    cloneChild(copy->_every_expr, _every_expr);
    cloneChild(copy->_starts_expr, _starts_expr);
    cloneChild(copy->_ends_expr, _ends_expr);
    return copy;
}

ExtraEventInfoPtr ExtraEventInfo::clone() const
{
    auto copy = std::make_shared<ExtraEventInfo>(*this);
    // The virtual call copies the right schedule subclass, and a null schedule stays null.
    if (_scheduler_info)
        copy->_scheduler_info = _scheduler_info->clone();
    cloneChild(copy->_event_body, _event_body);
    return copy;
}

namespace
{

ExtraEventInfoPtr cloneInfo(const ExtraEventInfoPtr & info)
{
    return info ? info->clone() : nullptr;
}

}

ASTPtr ASTCreateEvent::clone() const
{
    auto copy = std::make_shared<ASTCreateEvent>(*this);
    copy->_extra_info = cloneInfo(_extra_info);
    return copy;
}

ASTPtr ASTAlterEvent::clone() const
{
    auto copy = std::make_shared<ASTAlterEvent>(*this);
    copy->_extra_info = cloneInfo(_extra_info);
    return copy;
}

}
