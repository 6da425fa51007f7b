#pragma once

#include <cstdint>

#include <absl/container/inlined_vector.h>

#include "parser/iast.h"
#include "parser/token_iterator.h"

/// The contract of every grammar rule: a rule is asked to parse at a
/// position; it succeeds by building a node and moving the position, or
/// fails leaving the position where it was and the node empty, while
/// recording in `Expected` what it would have accepted.

namespace vexo::sql
{

/// A text of static storage duration: a string literal or a constant array.
/// `Expected` keeps descriptions by address and `ParserKeyword` keeps its
/// text by address, so both take only texts that can never dangle. The
/// constructor runs at compile time and refuses any run-time pointer:
///
///     ParserKeyword("ORDER BY")                                  // fine
///     static constexpr StaticText words[] = {"LEFT", "RIGHT"};  // fine
///     ParserKeyword(some_std_string.c_str())                     // does not compile
class StaticText
{
public:
    consteval StaticText(const char * text) : _text(text) { }

    /// For texts known to be static that arrive as run-time pointers: the
    /// `getName` of a rule and `getTokenName`. Do not use it for anything else.
    static StaticText fromStaticStorage(const char * text)
    {
        StaticText result;
        result._text = text;
        return result;
    }

    const char * c_str() const { return _text; }

private:
    StaticText() = default;
    const char * _text = "";
};

/// What the parse would have accepted at the furthest token it reached.
struct Expected
{
    /// Descriptions, in order of first recording; compared by address.
    absl::InlinedVector<const char *, 7> _variants;
    /// Start of the token at which they were recorded; null at first.
    const char * _max_parsed_pos = nullptr;

    void add(const char * current_pos, StaticText description);
    void add(TokenIterator it, StaticText description);
};

class IParser
{
public:
    /// A position in the token array of one parse, with the nesting depth of rules.
    struct Pos : TokenIterator
    {
        uint32_t _depth = 0;
        uint32_t _max_depth = 0; /// 0: no limit.

        Pos(Tokens & tokens, uint32_t max_depth) : TokenIterator(tokens), _max_depth(max_depth) { }

        /// Throws when the depth exceeds a non-zero maximum.
        void increaseDepth();
        /// Throws on an unbalanced decrease (a defect in a grammar rule).
        void decreaseDepth();
    };

    /// A static description of what the rule reads, listed in syntax errors.
    virtual const char * getName() const = 0;

    /// Parses at `pos`. On success moves `pos` and fills `node`; on failure
    /// leaves `pos` as it was and `node` empty.
    virtual bool parse(Pos & pos, ASTPtr & node, Expected & expected) = 0;

    virtual ~IParser() = default;

    /// Parses into a throwaway node; the position moves on success.
    bool ignore(Pos & pos, Expected & expected);
    /// The same, recording nothing for syntax errors.
    bool ignore(Pos & pos);
    /// Like `ignore`; on failure the position (index and depth) is put back.
    bool check(Pos & pos, Expected & expected);
    /// Look-ahead: would the rule accept here? The caller's position never moves.
    bool checkWithoutMoving(Pos pos, Expected & expected);
};

using ParserPtr = std::unique_ptr<IParser>;

/// Base of every grammar rule: implements `parse` once around `parseImpl`.
class IParserBase : public IParser
{
public:
    struct IncreaseDepthTag
    { };

    /// Runs `func` (returning bool); on failure puts the position back.
    template <typename F>
    static bool wrapParseImpl(Pos & pos, const F & func)
    {
        Pos begin = pos;
        bool res = func();
        if (!res)
            pos = begin;
        return res;
    }

    /// Like the above, with the depth raised around `func`.
    template <typename F>
    static bool wrapParseImpl(Pos & pos, IncreaseDepthTag, const F & func)
    {
        Pos begin = pos;
        pos.increaseDepth();
        bool res = func();
        pos.decreaseDepth();
        if (!res)
            pos = begin;
        return res;
    }

    bool parse(Pos & pos, ASTPtr & node, Expected & expected) override;

protected:
    virtual bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) = 0;
};

}
