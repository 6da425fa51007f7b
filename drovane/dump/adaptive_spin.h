#pragma once
// How long to look for an answer without sleeping before a thread waits for
// it. Waking a sleeping thread costs tens of microseconds, more than a quick
// peer needs to answer, so a short spin first pays off while answers come
// that fast; when the peer takes longer, spinning would only burn a core, so
// it stops until a wait is short again.

#include <chrono>

namespace dump
{

class AdaptiveSpin
{
public:
    explicit AdaptiveSpin(std::chrono::nanoseconds budget = {}) : budget_(budget) { }

    // The spin for the next wait: the budget, or zero after a long wait.
    std::chrono::nanoseconds Next() const { return spinning_ ? budget_ : std::chrono::nanoseconds{0}; }
    // A wait ended after `waited` in all, spin and sleep together.
    void Record(std::chrono::nanoseconds waited) { spinning_ = waited <= 2 * budget_; }

private:
    std::chrono::nanoseconds budget_;
    bool spinning_ = true;
};

} // namespace dump
