#pragma once
// Captures what the agent's logger writes while it lives, whatever an
// earlier test in the same process did to the logger (a test may silence it,
// or point it at files): adds a sink and lets INFO and above through, as
// the program starts; the sink goes and the level is put back with it.

#include <algorithm>
#include <memory>
#include <utility>

#include <spdlog/sinks/sink.h>

#include "dump/dump_log.h"

namespace testing_support
{

class LogCapture
{
public:
    explicit LogCapture(std::shared_ptr<spdlog::sinks::sink> sink) : sink_(std::move(sink)), level_(dump::Log().level())
    {
        dump::Log().sinks().push_back(sink_);
        dump::Log().set_level(spdlog::level::info);
    }
    ~LogCapture()
    {
        auto & sinks = dump::Log().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
        dump::Log().set_level(level_);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture & operator=(const LogCapture &) = delete;

private:
    std::shared_ptr<spdlog::sinks::sink> sink_;
    spdlog::level::level_enum level_;
};

} // namespace testing_support
