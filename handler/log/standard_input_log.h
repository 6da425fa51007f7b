#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/async_log.h"
#include "handler/log/followed_tables.h"
#include "handler/log/request_log.h"
#include "sqlmask/client_quoting.h"
#include "sqlmask/client_statements.h"

/// The log of standard input, whose unit is the client statement: a script
/// reaches a server through a client that ends its statements at the
/// delimiter (sqlmask::ClientStatements), while quistor cuts it into pieces
/// at each ';' outside apostrophes. Every byte of the input is fed here in
/// order; each client statement is read once, as one statement from plain
/// SQL (clientStatementSpans), when it ends. The log lines of the calling
/// thread are held, in order, while a line before them shows a statement
/// that has not ended; a line is masked with the spans of every statement
/// it shows. The client's quoting is not known: its statements are found
/// under every quoting it may use (sqlmask/client_quoting.h), a line is held
/// until all of them end what it shows and masked with all their spans.
/// Where the client may read a line otherwise than the emulation does (a
/// doubtful place of sqlmask::ClientStatements), a reading forks: one
/// reads it as the emulation does, one otherwise; a fork ends once it is in
/// step with another reading of its quoting (between statements, at the
/// same place, with the same delimiter). Past MAX_FORKS live forks, a
/// reading reads on as the emulation does and its open statement is masked
/// as after a secret word. A part fed is read in runs, each ending just
/// after a line's end or a backslash, and each byte of a character that is
/// not UTF-8 (once the script held one or named a multi-byte set, each
/// byte above 0x7F) a run of its own; readings start, rest and rejoin, and forks are counted, only where
/// a run ends, so that where read() cuts the input changes none of them. A
/// quoting's reading starts before the run holding its first byte read
/// otherwise (a run holds one at most, at its end), with the default
/// quoting's forks; a character whose next bytes have not come, and tell
/// whether it is UTF-8, waits for them. A statement is read without the bytes the
/// client drops from it (a backslash command inside it), its spans moved
/// back to the input's bytes. At the end of the input, and once the open statement passes
/// the statement length limit (when its bytes are no longer kept), what
/// shows it is masked as after a secret word: every literal.
class StandardInputLog final
    : public RequestLog
    , private asynclog::LineHold
{
    using Dropped = sqlmask::ClientStatements::Dropped;

public:
    explicit StandardInputLog(size_t statement_limit);
    /// Lets everything held go (finish).
    ~StandardInputLog() override;
    StandardInputLog(const StandardInputLog &) = delete;
    StandardInputLog & operator=(const StandardInputLog &) = delete;

    /// Holds the log lines of the calling thread here while it lives.
    class Holding
    {
    public:
        explicit Holding(StandardInputLog & log) : before_(asynclog::holdLines(&log)) { }
        ~Holding() { asynclog::holdLines(before_); }
        Holding(const Holding &) = delete;
        Holding & operator=(const Holding &) = delete;

    private:
        asynclog::LineHold * before_;
    };

    /// The next bytes of the input, whether handled, dropped or refused.
    void feed(std::string_view bytes);
    /// `piece` is the last piece.size() bytes fed.
    void begin(std::string_view piece) override;
    void line(asynclog::LogLevel level, const LogSite & site, std::string_view prefix, std::string_view part,
              std::string_view suffix) override;
    void rewriteLine(asynclog::LogLevel level, const LogSite & site, std::string_view prefix, std::string_view part,
                     std::string_view rewritten) override;
    /// Lets go the lines whose statements have all ended.
    void release();
    /// The input ended (`input_ended`) or was stopped: every line goes. The
    /// statement left open at the end of the input is whole (no more of it
    /// can come) and is read as one, unless a quoted text or comment is open
    /// in it; that one, and the one left open by a stop, is masked as after
    /// a secret word.
    void finish(bool input_ended = false);

private:
    /// A client statement that has ended, with its spans (relative to its start).
    struct Statement
    {
        uint64_t begin = 0;
        uint64_t end = 0;
        /// It passed the length limit: masked as after a secret word.
        bool too_long = false;
        std::vector<sqlmask::MaskSpan> spans;
    };

    /// A held line: its record (with the time it was logged at), and for a
    /// line that shows the input's bytes from `offset`, the text and the
    /// suffix still to add.
    struct Held
    {
        asynclog::LogLine record;
        bool shows = false;
        std::string text;
        std::string suffix;
        uint64_t offset = 0;
        /// A rewrite line: the rewrite of the statement `text`, shown in its place.
        bool rewrite = false;
        std::string rewritten;
    };

    /// The client's statements under one quoting (client_quoting.h).
    struct Reading
    {
        sqlmask::ClientStatements client;
        /// Where its open statement begins; whether it passed the limit (or
        /// is masked as after a secret word for another cause).
        uint64_t open_begin = 0;
        bool open_too_long = false;
        /// The bytes the client drops from the open statement.
        std::vector<sqlmask::ClientStatements::Dropped> open_dropped;
        /// It forked from another reading at a doubtful place.
        bool fork = false;
        std::deque<Statement> ended;
        /// Whether it reads the input now (else it waits to start, or rests
        /// in step with the default quoting's reading).
        bool active = false;
        /// Whether the input since the open statement's start is all blanks
        /// (or it holds no statement of its own: it does not read now).
        bool openIsBlank() const { return !active || (!client.inStatement() && !open_too_long); }
    };

    void hold(asynclog::LogLine && logline) override;
    /// Starts the quotings that may read `bytes` otherwise than the default
    /// one, from the default one's state.
    void startQuotings(std::string_view bytes);
    /// Reads a run of a part: one that ends just after a byte where the
    /// readings may change course (`at_turn`), or the part's last bytes.
    void readRun(std::string_view run, bool at_turn);
    /// Starts `reading` from the default quoting's state.
    void startReading(Reading & reading);
    /// Whether `quoting`'s reading, resting, is to start before `run` (the
    /// script counting it).
    bool mayReadOtherwise(const sqlmask::ClientQuoting & quoting, std::string_view run) const;
    /// The length of the UTF-8 character that `from` begins with (a byte
    /// above 0x7F first): 0 where it is none, -1 where bytes after `from` tell.
    static int utf8Character(std::string_view from);
    /// Sets `reading`'s client to the default quoting's, under its own quoting.
    void followDefault(Reading & reading) const;
    /// Sets the quotings that have come back to the default one's state there.
    void rejoinQuotings();
    void endStatement(Reading & reading, uint64_t end);
    /// Reads `bytes` with readings_[index], forking it at each doubtful place.
    void readOn(size_t index, std::string_view bytes);
    /// Takes the ends and dropped bytes `reading` found.
    void takeEnds(Reading & reading);
    /// Ends the forks that are in step with another reading of their quoting.
    void rejoinForks();
    bool inStep(const Reading & a, const Reading & b) const;
    /// The spans of the input's bytes [begin, end) read by `read` without
    /// the `dropped` ones, moved back to the input's bytes.
    std::vector<sqlmask::MaskSpan> spansWithout(uint64_t begin, uint64_t end,
                                                const std::vector<sqlmask::ClientStatements::Dropped> & dropped,
                                                std::vector<sqlmask::MaskSpan> (*read)(std::string_view)) const;
    /// The spans of the statement [begin, end) read by `read` without the
    /// `dropped` bytes the client drops for certain, and where it may drop
    /// a line's end (after a line that begins with "delimiter"), also
    /// without those: each way's spans moved back to the input's bytes.
    std::vector<sqlmask::MaskSpan> statementSpans(uint64_t begin, uint64_t end, const std::vector<Dropped> & dropped,
                                                  std::vector<sqlmask::MaskSpan> (*read)(std::string_view));
    /// A shell's command line has ended: its spans, read as a statement and
    /// as the shell unquotes it, go with `reading`'s ended statements.
    void shellLine(Reading & reading, const Dropped & line);
    /// Where `reading`'s shell line that has not ended begins (UINT64_MAX: none).
    uint64_t openShell(const Reading & reading) const;
    /// The spans of the input's bytes [begin, end), read once per feed.
    const std::vector<sqlmask::MaskSpan> & spansOf(uint64_t begin, uint64_t end);
    /// Drops the kept bytes no open statement holds.
    void trimKept();
    /// Whether `held` can go now: every statement it shows has ended, or
    /// it shows the open statement that passed the limit (or `all`).
    bool ready(const Held & held, bool all) const;
    /// Whether the bytes [offset, offset + size) can be shown now.
    bool shown(uint64_t offset, size_t size) const;
    void send(Held & held);
    std::string masked(std::string_view text, uint64_t offset) const;
    /// The spans of the statements that the bytes [offset, offset + size)
    /// meet, relative to `offset`, added to `spans`; true where those bytes
    /// are masked as after a secret word instead.
    bool partSpans(uint64_t offset, size_t size, std::vector<sqlmask::MaskSpan> & spans) const;
    /// Whether the reading masks any of the bytes [offset, offset + size).
    bool masks(uint64_t offset, size_t size) const;
    /// The place of `part` in the input: ALONE where it is not in the piece.
    uint64_t placeOf(std::string_view part) const;
    void releaseFront(bool all);

    size_t limit_;
    /// The default quoting's reading first, then one per other quoting.
    std::vector<Reading> readings_;
    /// What the input so far tells of the client's quoting.
    sqlmask::ScriptSoFar script_;
    std::vector<uint64_t> ends_;
    /// The live forks where the run being read began.
    size_t turn_forks_ = 0;
    /// The run being read is a byte whose character is not UTF-8.
    bool run_not_utf8_ = false;
    /// The last bytes fed, not read yet: a character whose bytes to come
    /// tell whether it is UTF-8.
    std::string unread_;
    std::vector<sqlmask::ClientStatements::Dropped> dropped_;
    /// The ended statements of forks that ended.
    std::deque<Statement> retired_;
    /// Bytes fed so far; the bytes kept from `kept_begin_` on (every open
    /// statement within the limit).
    uint64_t fed_ = 0;
    uint64_t kept_begin_ = 0;
    std::string kept_;
    /// The statements read during this feed.
    std::vector<Statement> read_;
    /// The tables that may hold an account table's rows under another
    /// name: every statement is read through it, in the stream's order.
    mutable FollowedTables followed_;
    /// The piece being handled: its first byte's place in the input and in memory.
    uint64_t piece_offset_ = 0;
    const char * piece_data_ = nullptr;
    size_t piece_size_ = 0;
    std::deque<Statement> ended_;
    std::deque<Held> held_;
};
