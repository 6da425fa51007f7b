#pragma once
// How long to look for an answer without sleeping before a thread waits for
// it. Waking a sleeping thread costs tens of microseconds, more than a quick
// peer needs to answer, so a short spin first pays off while answers come
// that fast; when spins keep ending without the answer, spinning would only
// burn a core, so it stops, and is tried again after a number of waits in
// case the peer has become quick again.

#include <chrono>
#include <cstdint>

namespace dump
{

class AdaptiveSpin
{
public:
    // Waits without a spin after which spinning is tried again.
    static constexpr uint32_t kRearmAfter = 64;

    explicit AdaptiveSpin(std::chrono::nanoseconds budget = {}) : budget_(budget) { }

    // The spin for the next wait: the budget, or zero while spinning is off.
    std::chrono::nanoseconds Next() const { return score_ > 0 ? budget_ : std::chrono::nanoseconds{0}; }
    // The wait that Next was asked for has ended; `answeredInSpin` when the
    // answer came while it spun. A spin that ends without the answer only
    // burnt the core (the peer is slow, or not even running because the
    // machine is busy), so a few of them turn spinning off; it needs about
    // four answers caught per spin that missed to stay on.
    void Record(bool answeredInSpin)
    {
        if (score_ == 0)
        {
            if (++unspun_ >= kRearmAfter)
            {
                score_ = kMiss;
                unspun_ = 0;
            }
        }
        else if (answeredInSpin)
        {
            score_ = score_ + 1 < kMaxScore ? score_ + 1 : kMaxScore;
        }
        else
        {
            score_ = score_ > kMiss ? score_ - kMiss : 0;
        }
    }

private:
    static constexpr uint32_t kMiss = 4;
    static constexpr uint32_t kMaxScore = 8;

    std::chrono::nanoseconds budget_;
    uint32_t score_ = kMaxScore;
    uint32_t unspun_ = 0;
};

// Calls `poll` until it returns true or `budget` has passed, and returns what
// it returned last. The clock is read once every few dozen calls, and the CPU
// is told between calls that this is a spin (so a sibling hyper-thread gets
// the core's resources).
template <typename Poll>
bool SpinFor(std::chrono::nanoseconds budget, Poll poll)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + budget;
    for (uint32_t i = 1;; ++i)
    {
        if (poll())
            return true;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if (i % 32 == 0 && Clock::now() >= until)
            return false;
    }
}

} // namespace dump
