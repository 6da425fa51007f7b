#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

/// The memory a statement's syntax tree may take while it is parsed.
///
/// A node costs a few hundred bytes while a token of text can be one or two
/// bytes, so a tree can take hundreds of times the text it is read from
/// (SELECT NOT NOT ... 1, 1+1+1+..., a long list of short values). The parse
/// entry of the service gives each statement an allowance in proportion to
/// the text the parse has examined so far, with a fixed floor; a parse that
/// would go beyond it stops with an exception and the statement is not parsed.
///
/// What is counted is an estimate, the same in every build: every node
/// (`NODE_BYTES` from its constructor to its destructor), every operator
/// waiting on the expression engine's stack (the nodes it will become) and
/// the elements of the containers that a single node holds in any number
/// (literal collections, the parts of a compound name).
///
/// The account lives on the parsing thread for the time of one parse
/// (`TreeBudgetScope`); without a scope nothing is ever refused. It is
/// per thread because the nodes are made everywhere in the grammar and
/// cannot be handed an account of their own.

namespace vexo::sql
{

class Tokens;

/// Estimated bytes of a node of another kind than those below, with its
/// control block, the allocator's rounding and its slot in its parent's
/// child list.
inline constexpr int64_t TREE_NODE_BYTES = 256;

namespace detail
{
struct TreeBudgetAccount
{
    int64_t used = 0;
    int64_t limit = std::numeric_limits<int64_t>::max();
};
inline thread_local constinit TreeBudgetAccount tree_budget_account;

/// The account's limit is reached: raises the allowance or throws.
void treeBudgetLimitReached();
}

/// Adds `bytes` to the account of the parse running on this thread; throws
/// InternalException when the allowance is exhausted.
inline void chargeTree(int64_t bytes)
{
    auto & account = detail::tree_budget_account;
    account.used += bytes;
    if (account.used > account.limit) [[unlikely]]
        detail::treeBudgetLimitReached();
}

/// Takes `bytes` off the account again.
inline void refundTree(int64_t bytes) noexcept
{
    detail::tree_budget_account.used -= bytes;
}

/// A charge for the elements of a container that is being filled: refunded
/// when the guard goes away, unless a node took it over (HeldTreeCharge)
/// with the container.
class TreeCharge
{
public:
    TreeCharge() = default;
    TreeCharge(const TreeCharge &) = delete;
    TreeCharge & operator=(const TreeCharge &) = delete;
    ~TreeCharge() { refundTree(_bytes); }

    void add(int64_t bytes)
    {
        chargeTree(bytes);
        _bytes += bytes;
    }
    /// Hands the charge over: the guard refunds nothing any more.
    int64_t release() { return std::exchange(_bytes, 0); }

private:
    int64_t _bytes = 0;
};

/// The charge for what a node holds beside itself (the parts of a name, the
/// values of a collection), refunded with the node and charged again for
/// each copy of it: the account holds it exactly while the node lives.
class HeldTreeCharge
{
public:
    HeldTreeCharge() = default;
    /// Takes over what `charge` holds.
    explicit HeldTreeCharge(TreeCharge && charge) : _bytes(charge.release()) { }
    HeldTreeCharge(const HeldTreeCharge & other) : _bytes(other._bytes) { chargeTree(_bytes); }
    HeldTreeCharge(HeldTreeCharge && other) noexcept : _bytes(std::exchange(other._bytes, 0)) { }
    HeldTreeCharge & operator=(const HeldTreeCharge & other)
    {
        chargeTree(other._bytes);
        refundTree(std::exchange(_bytes, other._bytes));
        return *this;
    }
    HeldTreeCharge & operator=(HeldTreeCharge && other) noexcept
    {
        refundTree(std::exchange(_bytes, std::exchange(other._bytes, 0)));
        return *this;
    }
    ~HeldTreeCharge() { refundTree(_bytes); }

private:
    int64_t _bytes = 0;
};

/// The allowance of one parse on this thread: at least `floor_bytes`, and
/// `bytes_per_text_byte` for each byte from `text_begin` (where `tokens`
/// start) to the end of the furthest token examined. Once exhausted it stays
/// so: every later charge of the parse throws too, so that no rule that
/// takes an exception for a mismatch can go on with a part of the tree.
/// Restores the previous account on exit.
class TreeBudgetScope
{
public:
    TreeBudgetScope(Tokens & tokens, const char * text_begin, size_t floor_bytes, size_t bytes_per_text_byte);
    ~TreeBudgetScope();
    TreeBudgetScope(const TreeBudgetScope &) = delete;
    TreeBudgetScope & operator=(const TreeBudgetScope &) = delete;

    /// Whether the parse ran out of its allowance.
    bool exceeded() const { return _exceeded; }

private:
    friend void detail::treeBudgetLimitReached();

    /// The allowance for the text examined so far.
    int64_t allowance() const;

    Tokens & _tokens;
    const char * _text_begin;
    int64_t _floor_bytes;
    int64_t _bytes_per_text_byte;
    bool _exceeded = false;
    detail::TreeBudgetAccount _saved_account;
    TreeBudgetScope * _saved_scope;
};

}
