#pragma once
// The readings of one text and the reading that advances one of them.
//
// Readings advance in lockstep: the one at the nearest place reads its next
// token; two at one place in equal states become one. A reading alone runs
// on without touching the queue. The work is bounded by the number of
// distinct states at each place, so it is linear in the text; a budget in
// proportion to the text's length stops a text built to keep very many
// states apart, which is then masked whole.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "sqlmask/reading_state.h"
#include "sqlmask/server_reading.h"

namespace sqlmask
{

class Readings
{
public:
    Readings(std::string_view text, const ServerReadOptions & options);

    ServerReading run();

    // Queues a reading from `at` in `state`.
    void fork(size_t at, const ReadState & state);
    // Takes `units` of work from the budget; false once it is spent.
    bool spend(size_t units);
    // Masks [begin, end); an empty range shows "***" at `begin`.
    void mask(size_t begin, size_t end);
    // Masks [begin, end) if the stored program whose statement began at
    // `start`, or one before it, turns out to hold a secret word.
    void maskInProgram(size_t begin, size_t end);
    // The stored program whose statement began at `start` holds a secret word.
    void programHoldsSecret(size_t start);
    // The statement is the server's SET PASSWORD.
    void setPasswordStatement() { setPassword_ = true; }
    // A reading ended at the text's end in `state`.
    void ended(const ReadState & state);
    UnqualifiedAccountTables accountTables() const { return accountTables_; }

    // The work one reading may do per byte of the text, and in any case.
    static constexpr size_t kBudgetPerByte = 256;
    static constexpr size_t kBudgetFloor = 1 << 16;

private:
    static constexpr std::uint8_t kByte = 1;  // the byte is masked
    static constexpr std::uint8_t kEmpty = 2; // "***" before the byte

    void start(const ServerStates & states);
    void advance(size_t at, ReadState state);
    void maskAfterLastEquals();
    std::vector<MaskSpan> spans() const;

    std::string_view text_;
    UnqualifiedAccountTables accountTables_;
    ServerStates startStates_;
    size_t budget_;
    bool overBudget_ = false;
    bool setPassword_ = false;
    size_t programSecretFrom_; // the first program statement known to hold a secret word
    ServerStates ends_;
    std::set<std::pair<size_t, ReadState>> queue_; // the nearest place first
    std::vector<std::uint8_t> marks_;              // one per byte and one for the end
    std::vector<std::uint8_t> programMarks_;       // the same, for maskInProgram
};

// One reading from a place and state on; step() reads one token (or the rest
// of a quoted text or comment).
class Reading
{
public:
    Reading(Readings & readings, std::string_view text, size_t at, const ReadState & state)
        : readings_(readings)
        , text_(text)
        , at_(at)
        , st_(state)
    { }

    // Reads on; false at the text's end.
    bool step();
    size_t at() const { return at_; }
    const ReadState & state() const { return st_; }

private:
    void sqlToken();
    void stringBody();
    void nameBody(char close);
    void commentBody();
    void lineCommentBody();

    void blockComment();
    void lineComment(size_t from);
    void openString(char quote);
    bool hexIntroduced() const;
    void hexString();
    void word();
    void number();
    void punctuation(char c);
    void endStatement();

    void name(std::string_view name, bool bare, bool closesGroup = true);
    void openingWord(std::string_view name);
    void headToken(std::string_view word, char punctuation, bool bare);
    bool accountTable(std::string_view name) const;
    void literal(size_t begin, size_t end);
    void maskLiteral(size_t begin, size_t end);
    void textRead(size_t begin, size_t end, bool closed);
    void closeGroup();
    void secretRead();
    bool keepsUserAndHost(size_t begin, size_t end);
    void commentText(size_t begin, size_t end);
    void forkAt(size_t at, ReadState state) { readings_.fork(at, state); }

    Readings & readings_;
    std::string_view text_;
    size_t at_;
    ReadState st_;
};

} // namespace sqlmask
