#include "parser/query_depth_guard.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "common/exception.h"

namespace vexo::sql
{

namespace
{

/// Stack kept free for the rules that run between two checks and for the
/// exception machinery; generous, since sanitizer builds use large frames.
/// A small thread stack keeps half of itself free instead.
constexpr size_t max_stack_reserve = 1024 * 1024;

struct StackBounds
{
    uintptr_t low = 0; /// lowest usable address; 0 when unknown
    size_t reserve = 0;
};

StackBounds currentThreadStack()
{
    StackBounds bounds;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return bounds;
    void * addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0)
    {
        bounds.low = reinterpret_cast<uintptr_t>(addr);
        bounds.reserve = size / 2 < max_stack_reserve ? size / 2 : max_stack_reserve;
    }
    pthread_attr_destroy(&attr);
    return bounds;
}

}

void checkQueryNestingDepth()
{
    thread_local const StackBounds bounds = currentThreadStack();
    if (bounds.low == 0)
        return;

    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (here < bounds.low + bounds.reserve)
        throw InternalException("Query is nested too deeply");
}

}
