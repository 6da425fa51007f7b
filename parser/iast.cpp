#include "parser/iast.h"

#include <vector>

namespace vexo::sql
{

namespace
{
/// Sub-trees waiting to be freed by the outermost releaseSubtree on this thread.
thread_local std::vector<ASTPtr> * pending_release = nullptr;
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
        std::vector<ASTPtr> queue;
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

void IAST::throwCastError()
{
    throw InternalException("Failed to cast statement to type - statement type mismatch");
}

}
