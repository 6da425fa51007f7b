#include <gtest/gtest.h>

#include <chrono>

#include "handler/tests/day_end.h"

using namespace std::chrono_literals;

namespace
{

/// Every test of this program may run the service and look for its dated log
/// file; none starts in the last two minutes of a UTC day. Two minutes hold the
/// longest test of the program many times over, on a loaded machine too.
class NoTestAcrossMidnight : public ::testing::Environment
{
public:
    void SetUp() override { quistor_testing::waitOutTheDaysEnd(120s); }
};

// NOLINTNEXTLINE(cert-err58-cpp): registered at start-up, as every test case is
[[maybe_unused]] ::testing::Environment * const no_test_across_midnight
    = ::testing::AddGlobalTestEnvironment(new NoTestAcrossMidnight);

TEST(DayEnd, TimeLeftInTheUtcDay)
{
    using quistor_testing::timeLeftInUtcDay;
    constexpr std::time_t midnight = 1797379200; // 2026-12-16 00:00:00 UTC
    EXPECT_EQ(timeLeftInUtcDay(midnight), 86400s);
    EXPECT_EQ(timeLeftInUtcDay(midnight - 1), 1s);
    EXPECT_EQ(timeLeftInUtcDay(midnight - 120), 120s);
    EXPECT_EQ(timeLeftInUtcDay(midnight + 1), 86399s);
}

}
