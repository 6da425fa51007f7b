#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
    consteval StaticText(const char * text) : _text(text), _size(std::char_traits<char>::length(text)) { }

    /// For texts known to be static that arrive as run-time pointers: the
    /// `getName` of a rule and `getTokenName`. Do not use it for anything else.
    static StaticText fromStaticStorage(const char * text)
    {
        StaticText result;
        result._text = text;
        result._size = std::char_traits<char>::length(text);
        return result;
    }

    const char * c_str() const { return _text; }
    /// The text without its terminating NUL, measured once.
    std::string_view view() const { return {_text, _size}; }

private:
    StaticText() = default;
    const char * _text = "";
    size_t _size = 0;
};

/// What the parse would have accepted at the furthest token it reached.
struct Expected
{
    /// Descriptions, in order of first recording; compared by address.
    absl::InlinedVector<const char *, 7> _variants;
    /// Start of the token at which they were recorded; null at first.
    const char * _max_parsed_pos = nullptr;
    /// One bit per hash of each listed description: a clear bit proves a
    /// description absent without scanning the list.
    uint64_t _listed_hashes = 0;
    /// Off: nothing is kept. A parse whose syntax error may never be written
    /// runs with it off, and again with it on only when the error is needed;
    /// no rule's outcome depends on what was recorded, so both runs agree.
    bool _recording = true;

    void add(const char * current_pos, StaticText description)
    {
        if (reaches(current_pos))
            record(current_pos, description.c_str());
    }
    /// Looks at the token even when nothing is kept: the furthest token
    /// examined is part of the parse's outcome.
    void add(TokenIterator it, StaticText description) { add(it->_begin, description); }

    /// Whether a description recorded at `current_pos` would be kept: the
    /// recording is on and the position is not before the furthest one seen.
    bool reaches(const char * current_pos) const
    {
        return _recording && (!_max_parsed_pos || current_pos >= _max_parsed_pos);
    }

    /// An Expected that keeps nothing.
    static Expected silent()
    {
        Expected expected;
        expected._recording = false;
        return expected;
    }

    /// `add` for a position that `reaches`.
    void record(const char * current_pos, const char * text);

private:
    static uint64_t hashBit(const char * text)
    {
        return uint64_t{1} << ((reinterpret_cast<uintptr_t>(text) * 0x9E3779B97F4A7C15ULL) >> 58);
    }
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
        void increaseDepth()
        {
            ++_depth;
            if (_max_depth > 0 && _depth > _max_depth) [[unlikely]]
                throwTooDeep();
        }
        /// Throws on an unbalanced decrease (a defect in a grammar rule).
        void decreaseDepth()
        {
            if (_depth == 0) [[unlikely]]
                throwUnbalancedDepth();
            --_depth;
        }

    private:
        [[noreturn]] void throwTooDeep() const;
        [[noreturn]] static void throwUnbalancedDepth();
    };

    /// A static description of what the rule reads, listed in syntax errors.
    virtual const char * getName() const = 0;

    /// Parses at `pos`. On success moves `pos` and fills `node`; on failure
    /// leaves `pos` as it was and `node` empty.
    virtual bool parse(Pos & pos, ASTPtr & node, Expected & expected) = 0;

    virtual ~IParser() = default;

    /// Parses into a throwaway node; the position moves on success.
    bool ignore(Pos & pos, Expected & expected)
    {
        ASTPtr ignore_node;
        return parse(pos, ignore_node, expected);
    }
    /// The same, recording nothing for syntax errors.
    bool ignore(Pos & pos)
    {
        Expected expected = Expected::silent();
        return ignore(pos, expected);
    }
    /// Like `ignore`; on failure the position (index and depth) is put back.
    bool check(Pos & pos, Expected & expected)
    {
        const Pos begin = pos;
        if (ignore(pos, expected))
            return true;
        pos = begin;
        return false;
    }
    /// Look-ahead: would the rule accept here? The caller's position never moves.
    bool checkWithoutMoving(Pos pos, Expected & expected) { return ignore(pos, expected); }
};

using ParserPtr = std::unique_ptr<IParser>;

/// Base of every grammar rule: implements `parse` once around `parseImpl`.
class IParserBase : public IParser
{
public:
    bool parse(Pos & pos, ASTPtr & node, Expected & expected) override;

protected:
    virtual bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) = 0;
};

}
