#pragma once
// The readings of one text and the reading that advances one of them.
//
// Readings advance in lockstep: the one at the nearest place reads its next
// token; two at one place in equal states become one. A reading alone runs
// on without touching the queue. The work is bounded by the number of
// distinct states at each place, so it is linear in the text; a budget in
// proportion to the text's length stops a text built to keep very many
// states apart, which is then masked whole. The words of a run of bytes
// that may be blanks (0xA0, 0xFF) are read by one reading together (a
// reading per word would read the rest of the run again at each such byte).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "sqlmask/reading_state.h"
#include "sqlmask/secret_words.h"
#include "sqlmask/server_reading.h"

namespace sqlmask
{

// Whether `text` holds an account table's name (kAccountTables) anywhere,
// letter case aside: a name read from it can be one only then.
bool MayNameAccountTable(std::string_view text);

class Readings
{
public:
    Readings(std::string_view text, const ServerReadOptions & options);

    ServerReading run();

    // Queues a reading from `at` in `state`.
    void fork(size_t at, const ReadState & state, const Anchors & anchors);
    // Takes `units` of work from the budget; false once it is spent.
    bool spend(size_t units);
    // Masks [begin, end); an empty range shows "***" at `begin`.
    void mask(size_t begin, size_t end);
    // Masks [begin, end), a literal of a stored program's statement, if a
    // program whose statement began at or before it holds a secret word.
    void maskInProgram(size_t begin, size_t end);
    // The stored program whose statement began at `start` holds a secret word.
    void programHoldsSecret(size_t start);
    // Masks [begin, end), a literal of a statement other than a stored
    // program, if its statement names an account table (known once the text
    // has been read: such a text is read twice).
    void maskInStatement(size_t begin, size_t end);
    // The statement that began at `start` names an account table ending at
    // `at`: its literals from its start on are masked.
    void accountTableNamed(size_t start, size_t at);
    // The statement is the server's SET PASSWORD.
    void setPasswordStatement() { setPassword_ = true; }
    // Whether a secret word lies in [begin, end), which follows a byte that
    // no word holds (a comment's body or a part of it, a word, a name).
    bool holdsSecretWord(size_t begin, size_t end);
    // A reading ended at the text's end in `state`.
    void ended(const ReadState & state);
    UnqualifiedAccountTables accountTables() const { return accountTables_; }
    // Whether the text holds an account table's name: only then may a name
    // be one, and only then does a name's place matter (whether it may be a
    // table, what a '.' qualifies).
    bool namesAccountTable() const { return namesAccountTable_; }
    // Whether the text is one statement that no ';' ends.
    bool oneStatement() const { return oneStatement_; }
    // The first byte at or after `at` that is no blank and no byte that may
    // be one (0xA0, 0xFF), or the text's end; the last run looked through is
    // kept, so that the names of a run of such bytes cost one look.
    size_t pastBlanks(size_t at);
    // The end of the run of word bytes, bytes above 0x7F and dots that
    // begins at `at` (a token that begins with a digit), kept likewise.
    size_t numberEnd(size_t at);
    // Reads each bare word alone, as the readings did before the words of a
    // run with bytes that may be blanks were read together: every such byte
    // forks a reading that reads the rest of the word afresh, which costs
    // the square of the run. For the tests, which compare the two.
    void readWordsAlone() { wordsAlone_ = true; }
    bool wordsAlone() const { return wordsAlone_; }
    // Whether the budget was spent (the text is then masked whole).
    bool overBudget() const { return overBudget_; }
    // Keeps in `steps` the place and state of every step of every reading,
    // for the tests.
    void traceSteps(std::vector<std::pair<size_t, ReadState>> * steps) { steps_ = steps; }
    void stepped(size_t at, const ReadState & state)
    {
        if (steps_ != nullptr)
            steps_->emplace_back(at, state);
    }

    // The work all readings together may do per byte of the text, and in
    // any case: a step costs a unit and one more for each byte it reads.
    static constexpr size_t kBudgetPerByte = 64;
    static constexpr size_t kBudgetFloor = 1 << 22;

private:
    void readAll();
    void start(const ServerStates & states);
    void advance(size_t at, const ReadState & state, const Anchors & anchors);
    void maskAfterLastEquals();
    std::vector<MaskSpan> takeSpans();

    std::string_view text_;
    UnqualifiedAccountTables accountTables_;
    bool oneStatement_;
    bool namesAccountTable_;
    ServerStates startStates_;
    size_t budget_;
    bool overBudget_ = false;
    bool setPassword_ = false;
    size_t programSecretFrom_; // the first program statement known to hold a secret word
    ServerStates ends_;
    std::map<std::pair<size_t, ReadState>, Anchors> queue_; // the nearest place first
    // The spans masked, and those masked if their stored program holds a
    // secret word; each list is merged whenever it doubles.
    std::vector<MaskSpan> masks_, programMasks_;
    // The parts of statements from their start to an account table's name
    // (sorted and merged before the text is read again).
    std::vector<MaskSpan> accountStatements_;
    bool readAgain_ = false; // reading the text again, accountStatements_ known
    // Where each secret word in the text ends, found when first asked for.
    std::vector<size_t> wordEnds_;
    bool wordEndsFound_ = false;
    size_t masksMerged_ = 0, programMasksMerged_ = 0, accountStatementsMerged_ = 0;
    // The last runs that pastBlanks() and numberEnd() looked through.
    size_t blanksFrom_ = 1, blanksTo_ = 0, numberFrom_ = 1, numberTo_ = 0;
    bool wordsAlone_ = false;
    std::vector<std::pair<size_t, ReadState>> * steps_ = nullptr;
};

// What is known of a word's bytes without looking at them again: whether it
// holds a secret word, and PASSWORD.
struct WordFacts
{
    bool secret = false;
    bool password = false;
};

// One reading from a place and state on; step() reads one token (or the rest
// of a quoted text or comment).
class Reading
{
public:
    Reading(Readings & readings, std::string_view text, size_t at, const ReadState & state, const Anchors & anchors)
        : readings_(readings)
        , text_(text)
        , at_(at)
        , st_(state)
        , anchors_(anchors)
    { }

    // Reads on; false at the text's end.
    bool step();
    size_t at() const { return at_; }
    const ReadState & state() const { return st_; }
    const Anchors & anchors() const { return anchors_; }

    // Longer than any name the server takes (64 characters of up to four
    // bytes): a longer one is looked up in the words found in the whole text.
    static constexpr size_t kLongestName = 256;

private:
    void sqlToken();
    void stringBody();
    void nameBody(char close);
    void commentBody();
    void lineCommentBody();

    void blockComment();
    void lineComment(size_t from);
    void openString(char quote, CodeUnits units);
    void hexString(const Introducer & introducer);
    void word(CodeUnits units);
    void wordAlone(CodeUnits units);
    void wordsOfRun(size_t begin, size_t end, CodeUnits units);
    void wordRead(std::string_view word, CodeUnits units);
    void forkAtBlankHighByte(size_t begin, CodeUnits units);
    void forkBeforeQuote(size_t begin);
    friend class RunOfWords;
    void number(CodeUnits units);
    void punctuation(char c);
    void endStatement();

    void name(std::string_view name, bool bare, bool closesGroup = true);
    bool openingWord(std::string_view name);
    bool mayPrecedeLoneDot() const;
    void placeAfterPunctuation(char c);
    void headToken(std::string_view word, char punctuation, bool bare);
    bool accountTable(std::string_view name) const;
    UnqualifiedAccountTables unqualifiedAccountTables() const;
    void accountTableRead();
    bool holdsSecretWord(std::string_view name);
    bool holdsPassword(std::string_view name) const;
    void literal(size_t begin, size_t end);
    void maskLiteral(size_t begin, size_t end);
    void textRead(size_t begin, size_t end, bool closed);
    void closeGroup();
    void secretRead();
    bool keepsUserAndHost(size_t begin, size_t end);
    void commentText(size_t begin, size_t end, bool ends);
    void forkAt(size_t at, const ReadState & state) { readings_.fork(at, state, anchors_); }
    // Readings inside a long text, name or comment meet at each multiple.
    static constexpr size_t kChunk = 64;
    size_t chunkEnd() const;

    Readings & readings_;
    std::string_view text_;
    size_t at_;
    ReadState st_;
    Anchors anchors_;
    // The next name's secret words, where they are known (a word of a run
    // read together, whose bytes others stand for).
    const WordFacts * facts_ = nullptr;
};

} // namespace sqlmask
