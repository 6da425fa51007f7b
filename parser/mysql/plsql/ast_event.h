#pragma once

#include <cstdint>
#include <memory>

#include "parser/iast.h"

/// Nodes of CREATE, ALTER and DROP EVENT: the event record with its schedule
/// (a single time AT, or a repeating EVERY with optional STARTS and ENDS).

namespace vexo::sql::myparser
{

/// Units of a repeating schedule.
enum EventInterval : uint8_t
{
    INTERVAL_DAY_HOUR = 0,
    INTERVAL_DAY_MICROSECOND = 1,
    INTERVAL_DAY_MINUTE = 2,
    INTERVAL_DAY_SECOND = 3,
    INTERVAL_HOUR_MICROSECOND = 4,
    INTERVAL_HOUR_MINUTE = 5,
    INTERVAL_HOUR_SECOND = 6,
    INTERVAL_MINUTE_MICROSECOND = 7,
    INTERVAL_MINUTE_SECOND = 8,
    INTERVAL_SECOND_MICROSECOND = 9,
    INTERVAL_YEAR_MONTH = 10,
    INTERVAL_DAY = 11,
    INTERVAL_WEEK = 12,
    INTERVAL_HOUR = 13,
    INTERVAL_MINUTE = 14,
    INTERVAL_MONTH = 15,
    INTERVAL_QUARTER = 16,
    INTERVAL_SECOND = 17,
    INTERVAL_MICROSECOND = 18,
    INTERVAL_YEAR = 19,
    INTERVAL_NULL = 20,
};

/// The schedule of an event; one subclass per form.
class EventSchedulerInfo
{
public:
    enum EventSchedulerType : uint8_t
    {
        S_AT = 0,
        S_EVERY = 1,
    };

    EventSchedulerType _s_type;

    explicit EventSchedulerInfo(EventSchedulerType type) : _s_type(type) { }
    virtual std::shared_ptr<EventSchedulerInfo> clone() const = 0;

protected:
    ~EventSchedulerInfo() = default;
};

using EventSchedulerInfoPtr = std::shared_ptr<EventSchedulerInfo>;

/// AT expr
class EventAtSchedulerInfo final : public EventSchedulerInfo
{
public:
    ASTPtr _at_expr;

    EventAtSchedulerInfo() : EventSchedulerInfo(S_AT) { }
    EventSchedulerInfoPtr clone() const override;
};

/// EVERY expr unit [STARTS expr] [ENDS expr]
class EventEverySchedulerInfo final : public EventSchedulerInfo
{
public:
    ASTPtr _every_expr;
    ASTPtr _starts_expr; /// empty without STARTS
    ASTPtr _ends_expr;   /// empty without ENDS
    EventInterval _e_interval = INTERVAL_NULL;

    EventEverySchedulerInfo() : EventSchedulerInfo(S_EVERY) { }
    EventSchedulerInfoPtr clone() const override;
};

/// The event of CREATE and ALTER EVENT: the DEFINER before the word EVENT and everything after it.
struct ExtraEventInfo
{
    enum EventOnCompletion : uint8_t
    {
        ON_COMPLETION_DEFAULT = 0,
        ON_COMPLETION_DROP = 1,
        ON_COMPLETION_RESERVE = 2,
    };

    enum EventStatus : uint8_t
    {
        ENABLED = 0,
        DISABLED = 1,
        SLAVESIDE_DISABLE = 2,
    };

    String _event_name;
    String _event_user; /// the DEFINER identifier
    EventSchedulerInfoPtr _scheduler_info;
    EventOnCompletion _on_completion = ON_COMPLETION_DEFAULT;
    EventStatus _status = ENABLED;
    String _comment;    /// without quotes
    ASTPtr _event_body; /// the statement after DO

    /// A copy that shares nothing with this record.
    std::shared_ptr<ExtraEventInfo> clone() const;
};

using ExtraEventInfoPtr = std::shared_ptr<ExtraEventInfo>;

/// CREATE [DEFINER = user] EVENT [IF NOT EXISTS] event_tail
class ASTCreateEvent : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateEvent;

    bool _if_not_exists = false;
    ExtraEventInfoPtr _extra_info;

    ASTCreateEvent() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ALTER [DEFINER = user] EVENT event_tail
class ASTAlterEvent : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterEvent;

    ExtraEventInfoPtr _extra_info;

    ASTAlterEvent() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// DROP EVENT [IF EXISTS] name
class ASTDropEvent : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropEvent;

    bool _if_exists = false;
    String _event_name;

    ASTDropEvent() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTDropEvent>(*this); }
};

}
