#include "parser/tree_budget.h"

#include <algorithm>

#include "common/exception.h"
#include "parser/token_iterator.h"

namespace vexo::sql
{

namespace
{
/// The allowance of the parse running on this thread, if it has one.
thread_local TreeBudgetScope * current_scope = nullptr;

/// Larger settings are taken as these, which keep every allowance of a
/// text below 4 GiB far from overflowing.
constexpr size_t MOST_FLOOR_BYTES = size_t{1} << 40;
constexpr size_t MOST_BYTES_PER_TEXT_BYTE = size_t{1} << 16;
}

TreeBudgetScope::TreeBudgetScope(Tokens & tokens, const char * text_begin, size_t floor_bytes,
                                 size_t bytes_per_text_byte)
    : _tokens(tokens)
    , _text_begin(text_begin)
    , _floor_bytes(static_cast<int64_t>(std::min(floor_bytes, MOST_FLOOR_BYTES)))
    , _bytes_per_text_byte(static_cast<int64_t>(std::min(bytes_per_text_byte, MOST_BYTES_PER_TEXT_BYTE)))
    , _saved_account(detail::tree_budget_account)
    , _saved_scope(current_scope)
{
    current_scope = this;
    detail::tree_budget_account = {0, allowance()};
}

TreeBudgetScope::~TreeBudgetScope()
{
    detail::tree_budget_account = _saved_account;
    current_scope = _saved_scope;
}

int64_t TreeBudgetScope::allowance() const
{
    const Token furthest = _tokens.max();
    const int64_t examined = furthest._end > _text_begin ? furthest._end - _text_begin : 0;
    return std::max(_floor_bytes, _bytes_per_text_byte * examined);
}

namespace detail
{

void treeBudgetLimitReached()
{
    TreeBudgetScope * scope = current_scope;
    if (!scope)
        return;
    if (!scope->_exceeded)
    {
        /// The parse has read further since the limit was set.
        tree_budget_account.limit = scope->allowance();
        if (tree_budget_account.used <= tree_budget_account.limit)
            return;
        scope->_exceeded = true;
        tree_budget_account.limit = std::numeric_limits<int64_t>::min();
    }
    throw InternalException("Statement is too large to parse: its syntax tree would exceed %lld bytes",
                            static_cast<long long>(scope->allowance()));
}

}

}
