#pragma once

#include <chrono>
#include <ctime>
#include <thread>

/// The service names its log files by the UTC date. A test that looks for
/// today's file, or names it in an expected message, must see the same date
/// as the program it ran, so no test starts in the last moments of a day.

namespace quistor_testing
{

/// Seconds from `now` to the next UTC midnight, 1 to 86400.
inline std::chrono::seconds timeLeftInUtcDay(std::time_t now)
{
    constexpr std::time_t day = 24 * 60 * 60;
    return std::chrono::seconds(day - (now % day + day) % day);
}

/// Sleeps through the last `margin` of the UTC day, to a second past midnight.
inline void waitOutTheDaysEnd(std::chrono::seconds margin)
{
    const std::chrono::seconds left = timeLeftInUtcDay(std::time(nullptr));
    if (left <= margin)
        std::this_thread::sleep_for(left + std::chrono::seconds(1));
}

}
