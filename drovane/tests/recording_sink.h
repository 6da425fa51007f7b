#pragma once
// A message sink for tests of a dump job without a controller: it keeps every
// message the job hands over, acknowledging each at once.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dump/encode/message_sink.h"
#include "fake_controller.h"

namespace testing_support
{

struct Message
{
    char kind = 0; // Q query, R row, X commit, G GTID
    std::string payload;
};

class RecordingSink : public dump::MessageSink
{
public:
    bool SendQueryMsg(std::string_view p) override { return add('Q', p); }
    bool SendRowMsg(std::string_view head, std::string_view values) override
    {
        return add('R', std::string(head).append(values));
    }
    bool SendXidMsg(std::string_view p) override { return add('X', p); }
    bool SendGtidMsg(std::string_view p) override { return add('G', p); }

    size_t size()
    {
        std::lock_guard lock(mu_);
        return messages_.size();
    }
    // Waits until at least `count` messages arrived, then a little longer to
    // catch any extra one; returns those from `from` on.
    std::vector<Message> takeFrom(size_t from, size_t count)
    {
        using namespace std::chrono_literals;
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, 20s, [&] { return messages_.size() >= count; });
        cv_.wait_for(lock, 300ms, [&] { return messages_.size() > count; });
        return {messages_.begin() + std::min(from, messages_.size()), messages_.end()};
    }
    // Waits until the messages so far satisfy `done`; returns them all.
    std::vector<Message> waitUntil(const std::function<bool(const std::vector<Message> &)> & done,
                                   std::chrono::seconds limit)
    {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, limit, [&] { return done(messages_); });
        return messages_;
    }

private:
    bool add(char kind, std::string_view payload)
    {
        std::lock_guard lock(mu_);
        messages_.push_back({kind, std::string(payload)});
        cv_.notify_all();
        return true;
    }
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Message> messages_;
};

// The GTID and binlog file a message carries (empty for a commit message).
inline std::pair<std::string, std::string> MessagePlace(const Message & m)
{
    switch (m.kind)
    {
        case 'Q':
        {
            QueryMessage q = DecodeQueryPayload(m.payload).value_or(QueryMessage{});
            return {q.gtid, q.binlogFile};
        }
        case 'R':
        {
            RowMessage r = DecodeRowPayload(m.payload).value_or(RowMessage{});
            return {r.gtid, r.binlogFile};
        }
        case 'G':
        {
            GtidMessage g = DecodeGtidPayload(m.payload).value_or(GtidMessage{});
            return {g.gtid, g.binlogFile};
        }
        default:
            return {};
    }
}

} // namespace testing_support
