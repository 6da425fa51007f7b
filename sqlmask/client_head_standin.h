/*
 * Decides from a statement's first tokens whether it opens a stored program or compound block.
 * Each token moves a small step machine, and once it reaches Done the verdict in program() is
 * fixed and later tokens are ignored. A program is found in three ways: a block's opening word or
 * a '<' at the start, a word followed by ':' (a label), or CREATE or ALTER followed by a program's
 * kind past any accepted modifiers and account. SET STATEMENT ... FOR starts the look over at the
 * statement that follows FOR.
 */
#pragma once
// A stand-in for the program head recogniser (program_head.h), until it
// lands: the same interface, the common heads only.

#include <array>
#include <compare>
#include <cstdint>
#include <string_view>

#include "sqlmask/ascii.h"

namespace sqlmask
{

class ProgramHead
{
public:
    void word(std::string_view w) { token(w, Kind::Word, '\0'); }
    void quotedName(std::string_view name) { token(name, Kind::Other, '\0'); }
    // A quoted text counts as a quoted name with no text: at the start it may be a label, and
    // after CREATE it is taken as part of the modifiers or account.
    void quoted() { token({}, Kind::Other, '\0'); }
    void punctuation(char c) { token({}, Kind::Punctuation, c); }
    bool program() const { return program_; }
    bool settled() const { return step_ == Step::Done; }
    auto operator<=>(const ProgramHead &) const = default;

private:
    enum class Kind : std::uint8_t
    {
        Word,
        Other,
        Punctuation
    };
    enum class Step : std::uint8_t
    {
        Start,
        First,
        Set,
        SetStatement,
        Create,
        Account,
        Done
    };
    template <size_t N>
    static bool isOneOf(std::string_view w, const std::array<std::string_view, N> & words)
    {
        for (std::string_view x : words)
            if (EqualsIgnoreCase(w, x))
                return true;
        return false;
    }
    void token(std::string_view w, Kind kind, char c)
    {
        static constexpr std::array<std::string_view, 8> kOpenings
            = {"BEGIN", "IF", "CASE", "LOOP", "WHILE", "REPEAT", "FOR", "DECLARE"};
        static constexpr std::array<std::string_view, 5> kKinds
            = {"PROCEDURE", "FUNCTION", "TRIGGER", "EVENT", "PACKAGE"};
        // Words that may stand between CREATE and the program's kind (OR REPLACE, DEFINER, SQL
        // SECURITY, AGGREGATE, IF NOT EXISTS); each keeps the step at Create.
        static constexpr std::array<std::string_view, 11> kBefore
            = {"OR",      "REPLACE",   "DEFINER", "CURRENT_USER", "SQL",   "SECURITY",
               "INVOKER", "AGGREGATE", "IF",      "NOT",          "EXISTS"};
        const bool word = kind == Kind::Word;
        // Any case that sets no other step settles the head, with program_ false unless that case
        // set it.
        Step next = Step::Done;
        switch (step_)
        {
            case Step::Start:
                if (word && isOneOf(w, kOpenings))
                    program_ = true;
                else if (word && (EqualsIgnoreCase(w, "CREATE") || EqualsIgnoreCase(w, "ALTER")))
                    next = Step::Create;
                else if (word && EqualsIgnoreCase(w, "SET"))
                    next = Step::Set;
                else if (kind == Kind::Punctuation && c == '<')
                    program_ = true;
                else if (kind != Kind::Punctuation)
                    next = Step::First;
                break;
            case Step::First:
                // A word or name at the start is a label only if ':' comes next; any other token
                // settles it as not a program.
                program_ = kind == Kind::Punctuation && c == ':';
                break;
            case Step::Set:
                if (word && EqualsIgnoreCase(w, "STATEMENT"))
                    next = Step::SetStatement;
                break;
            case Step::SetStatement:
                // The step stays here through the statement's options. depth_ keeps a FOR inside
                // parentheses from ending them, and a ')' with no '(' open is ignored.
                next = Step::SetStatement;
                if (kind == Kind::Punctuation && c == '(')
                    ++depth_;
                else if (kind == Kind::Punctuation && c == ')' && depth_ > 0)
                    --depth_;
                else if (word && depth_ == 0 && EqualsIgnoreCase(w, "FOR"))
                    next = Step::Start;
                break;
            case Step::Create:
                if (word && isOneOf(w, kKinds))
                    program_ = true;
                else if (kind == Kind::Punctuation && (c == '=' || c == '@'))
                    next = Step::Account;
                else if ((word && isOneOf(w, kBefore)) || kind == Kind::Other
                         || (kind == Kind::Punctuation && (c == '(' || c == ')')))
                    next = Step::Create;
                break;
            case Step::Account:
                next = Step::Create;
                break;
            case Step::Done:
                return;
        }
        step_ = next;
    }

    Step step_ = Step::Start;
    bool program_ = false;
    // Parentheses open in SET STATEMENT's options, counted only in that step.
    std::uint8_t depth_ = 0;
};

} // namespace sqlmask
