#include "parser/iast.h"

#include <vector>

namespace vexo::sql
{

namespace
{
/// Sub-trees waiting to be freed by the outermost releaseSubtree on this
/// thread. Most released sub-trees are small (a failed alternative's few
/// nodes), so the queue starts on the stack.
using ReleaseQueue = absl::InlinedVector<ASTPtr, 16>;
thread_local ReleaseQueue * pending_release = nullptr;
}

void releaseSubtree(ASTPtr && node) noexcept
{
    if (!node)
        return;
    if (node.use_count() > 1)
    {
        node.reset();
        return;
    }
    try
    {
        if (pending_release)
        {
            pending_release->push_back(std::move(node));
            return;
        }
        ReleaseQueue queue;
        pending_release = &queue;
        queue.push_back(std::move(node));
        while (!queue.empty())
        {
            ASTPtr next = std::move(queue.back());
            queue.pop_back();
            next.reset(); /// its destructors may queue its children
        }
        pending_release = nullptr;
    }
    catch (...)
    {
        /// No memory for the queue: free the rest the ordinary way.
        pending_release = nullptr;
        node.reset();
    }
}

namespace
{
/// Child slots of fresh copies whose sub-trees are still to be copied.
thread_local std::vector<ASTPtr *> * pending_clones = nullptr;
}

void cloneInPlace(ASTPtr & slot)
{
    if (!slot)
        return;
    if (pending_clones)
    {
        pending_clones->push_back(&slot);
        return;
    }

    std::vector<ASTPtr *> queue;
    pending_clones = &queue;
    try
    {
        slot = slot->clone();
        while (!queue.empty())
        {
            ASTPtr * next = queue.back();
            queue.pop_back();
            *next = (*next)->clone();
        }
    }
    catch (...)
    {
        pending_clones = nullptr;
        throw;
    }
    pending_clones = nullptr;
}

void IAST::throwCastError()
{
    throw InternalException("Failed to cast statement to type - statement type mismatch");
}

}
