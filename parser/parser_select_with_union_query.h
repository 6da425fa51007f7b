#pragma once

#include <cstddef>
#include <unordered_map>

#include "parser/iparser_base.h"

namespace vexo::sql
{

/// SELECT blocks joined by UNION, EXCEPT and INTERSECT, into an ASTSelectWithUnionQuery.
class ParserSelectWithUnionQuery : public IParserBase
{
public:
    const char * getName() const override;
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// The outcomes of ParserSelectWithUnionQuery by token index, kept while the
/// outermost scope for one token array lives on this thread. A bracket can
/// start both a subquery and a bracketed expression, and the grammar tries one
/// after the other, so without this the query inside nested brackets would be
/// parsed once per way of reading each bracket: twice per level, exponential
/// in the nesting. The rule has no parameters, so its outcome at a token is
/// the same every time. ParserSelectWithUnionQuery opens a scope itself;
/// statement rules open one for their whole parse so that sibling attempts
/// share it.
class SelectWithUnionOutcomes
{
public:
    struct Outcome
    {
        bool matched = false;
        ASTPtr node;
        size_t end_index = 0;
    };

    /// Becomes the active table unless one is active for this token array already.
    explicit SelectWithUnionOutcomes(const Tokens * tokens);
    ~SelectWithUnionOutcomes();

    SelectWithUnionOutcomes(const SelectWithUnionOutcomes &) = delete;
    SelectWithUnionOutcomes & operator=(const SelectWithUnionOutcomes &) = delete;

    /// The table in use on this thread; valid while some scope lives.
    static SelectWithUnionOutcomes & active() { return *current; }

    const Outcome * find(size_t index) const;
    void remember(size_t index, Outcome outcome);

private:
    static thread_local SelectWithUnionOutcomes * current;

    SelectWithUnionOutcomes * _previous;
    const Tokens * _tokens = nullptr;
    std::unordered_map<size_t, Outcome> _outcomes;
};

}
