#pragma once
// Where a client ends each statement of a script it sends to the server:
// the mariadb (mysql) command-line client reading the script in batch mode,
// with stored programs and compound blocks taken whole. The one reader of
// these ends: a script's log is masked one client statement at a time.
//
// As the client reads (checked against mariadb 10.11):
// - A statement ends just past the delimiter (';' unless changed), wherever
//   it stands in code, even inside a word or inside an executable comment
//   ("/*!", "/*M!": read as code, so a ';' there ends the statement), but
//   not inside a quoted text ('...', "..." with backslash escapes, `...`
//   without; doubled quotes close and reopen) or a comment: '#' and "--"
//   followed by a blank or the line's end (before a statement's first code,
//   "--" alone), to the line's end; "/* */" (inside an
//   executable comment, a comment opened there ends at the second "*/",
//   as the client reads it).
// - Backslash commands in code: "\g" and "\G" end the statement, "\c"
//   drops it (taken as an end), "\d x" changes the delimiter (a command of
//   its own at a statement's start). The others run and leave the
//   statement as it is: \e \q \n \t \p \s \# \W \w alone, \? \h \r \P \R
//   \. \! \T \u \C with their argument, which the client takes up to the
//   delimiter (taken with it, ending nothing) or the line's end (inside
//   "/*!", up to its "*/"). At a statement's start, before its first code,
//   such a command is a statement of its own (the client sends nothing).
//   Any other backslash takes the byte after it.
// - A named command (?, clear, connect, edit, ego, exit, go, help,
//   nopager, notee, pager, print, prompt, quit, rehash, source, status,
//   system, tee, use, charset, warnings, nowarning; any letter case) as the
//   first word of a line at a statement's start, up to a space, a tab or the
//   line's end, its line holding neither "\g" nor the delimiter anywhere
//   (quoted or not) and nothing after a command that takes no argument, is a
//   statement of its own, ended just past its line's end (the client runs
//   it, sends nothing and reads the next line afresh). Not inside a
//   program's blocks (the program goes on: a later end).
// - A UTF-8 byte order mark opening the script is skipped by the client: a
//   statement of its own.
// - "DELIMITER x" (any letter case, then a blank) as the first word of a
//   line at a statement's start (comments before it on earlier lines) is a
//   command of its own, ended just past its line's end: the delimiter
//   becomes x, its first word up to a space (a backslash takes the byte
//   after it) or a quoted text, at most 15 bytes. An empty one or one
//   holding a backslash leaves it unchanged. Elsewhere (after other text on
//   its line, or with a quoted argument its line does not close) it is an
//   ordinary statement's first word, and that statement, ended by the
//   delimiter, changes the delimiter to its argument.
// - At the end of the script, what is left is sent as a statement (finish).
// Plus, while the delimiter is ';': a stored program's definition or a
// compound block (its head as ProgramHead recognises it) ends at the ';'
// after the END that closes its outermost block (client_blocks.h). Where
// its blocks never close (a script of broken programs), two bounds stop it
// from running on; both are places the server never receives as inside one
// statement (checked against mariadb 10.11):
// - After each ';' inside it the client's own buffer is empty (the client
//   ends its statements there), so a DELIMITER line or "\d" there is a
//   command and ends the program's statement (with the command: a later
//   end); so does a statement there whose first word is DELIMITER (at its
//   ';'); and "--" alone opens a comment.
// - After a ';' inside it, outside executable comments (a version the
//   server does not reach makes theirs a comment), a program's head the
//   server refuses inside another (ClientBlocks::refusedInside) closes
//   every block still open: the statement ends where that program does.
//   (The program before it and the refused one are read as one statement:
//   more masked than the two apart, never less.)
//
// A backslash command inside a statement (not "\g", "\G", "\c") and its
// argument are dropped by the client: the bytes around them join (IDENTI\WFIED
// is IDENTIFIED). Such bytes are reported (Dropped), and the words around
// them read as one. Also reported (checked against mariadb 10.11):
// - LineEnd: the end of a line that begins with "delimiter" (any letter
//   case, a byte above 0x7F for any letter: the client compares in latin1;
//   a statement's first bytes read as a line's), but a DELIMITER command's
//   own. The client sends such a line joined to the next, without its
//   line's end, unless that end is inside a quoted text or a comment: it
//   may drop it (read both ways).
// - Shell: what a shell runs. "\!" anywhere in code hands the rest of its
//   line, from the first space after it, to /bin/sh, even past the
//   delimiter that ends its argument (the bytes after that delimiter are
//   also read as SQL); a system command line, from the first space after
//   its name. Reported at the line's end (after the bytes dropped inside
//   it); past kShells on one line, the next ones as ShellUnread.
//
// Doubtful places: where the client may read a line otherwise than this
// reader does, a reader told to stop at them (stopAtDoubts) stops there and
// is told which way to read on (decide): as this header says (the reading
// above), or otherwise. The other way, checked against mariadb 10.11:
// - Command: a line's first word that is no command name here, but may be
//   one: `sandbox` (not in every client); a name with bytes above 0x7F
//   where a letter stands (the client compares names in latin1, which
//   folds accented letters: D\xc9LIMITER is DELIMITER); a name and a CR at
//   its line's end (the client drops that CR). Otherwise: the command (a
//   DELIMITER line's argument read as on a DELIMITER line).
// - Backslash: "\-" (sandbox). Otherwise: a command without an argument.
// - Delimiter: a DELIMITER line whose argument the client may read
//   otherwise: the client keeps only the line's first 255 bytes and takes
//   a CR inside it as a byte of it (one at the line's end it drops);
//   a delimiter with a byte above 0x7F (one whose first character is
//   multi-byte is never found by a client in a multi-byte character set).
//   Otherwise: the argument read as the client's 255 bytes, a CR a byte of
//   it; with a byte above 0x7F, a delimiter never found (delimiterMatches).
// - ShortArgument: "\d" with a quoted or escaped argument. Otherwise: the
//   client drops the bytes after "\d" up to the first occurrence of the
//   new delimiter on the line (inside the argument itself, when it holds
//   it), and reads on from there.
// - Blank: a byte 0xA0 or 0xFF where the client's own character set may
//   take it as a blank (0xA0 in latin1, latin2, latin5, latin7, cp1250,
//   greek, hebrew, armscii8, geostd8, dec8; 0xFF in cp852, cp866,
//   keybcs2): right after "--" in code, and at a line's start before the
//   statement's first code. Otherwise: "--" opens a comment; the line's
//   leading bytes 0xA0, 0xFF, spaces and tabs are blanks the client skips
//   (a command name after them is its command).
//
// Not followed: the client keeps a program's ';'s as ends (here the program
// is whole: a later end); "\c" sends nothing (taken as an end). The quoting is the client's default one unless a
// ClientQuoting says otherwise: a server in NO_BACKSLASH_ESCAPES or
// ANSI_QUOTES mode (the client follows the server's mode) and a multi-byte
// client character set (a character's second byte may be '\\' or '`') move
// where quoted texts end.
//
// Results do not depend on how the script is cut into calls of read(). An
// end found is reported as soon as its last byte is read. Memory: a few
// dozen bytes of state whatever the input; time linear in its length.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sqlmask/client_blocks.h"
#include "sqlmask/program_head.h"

namespace sqlmask
{

// The client's character sets whose characters of two bytes may end in a
// byte that means something alone ('\\', '`').
enum class ClientCharset : std::uint8_t
{
    SingleByte,
    Big5,
    Gbk,
    Sjis, // and cp932
    Euckr
};

// How the client reads quoted texts and characters.
struct ClientQuoting
{
    // A backslash escapes the next byte in '...' / in "..." texts.
    bool apostropheEscapes = true;
    bool doubleQuoteEscapes = true;
    // A lead byte followed by a trail byte is one character, read as
    // nothing else (client_quoting.h).
    ClientCharset charset = ClientCharset::SingleByte;
};

class ClientStatements
{
public:
    ClientStatements() = default;
    explicit ClientStatements(const ClientQuoting & quoting) { useQuoting(quoting); }
    // Reads the rest of the script with `quoting`.
    void useQuoting(const ClientQuoting & quoting)
    {
        charset_ = quoting.charset;
        apostropheEscapes_ = quoting.apostropheEscapes;
        doubleQuoteEscapes_ = quoting.doubleQuoteEscapes;
    }
    ClientQuoting quoting() const { return {apostropheEscapes_, doubleQuoteEscapes_, charset_}; }
    // Bytes [begin, end) of the script that the client drops from the
    // statement they stand in (Command: a backslash command and its
    // argument), may drop (LineEnd: the line's end after a line that begins
    // with "delimiter"), or hands to a shell (Shell: the command line of
    // "\!" or system, which may reach past the statement's end).
    struct Dropped
    {
        enum class Kind : std::uint8_t
        {
            Command,
            LineEnd,
            Shell,
            ShellUnread // command lines of more shells than are read on one line
        };
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        Kind kind = Kind::Command;
    };
    // Reads the script's next bytes, in any chunking (results do not depend
    // on how the script is cut); appends to `ends` the offset, counted from
    // the script's first byte, just past each statement end found, and to
    // `dropped` (when given) the bytes the client drops inside a statement,
    // the line ends it may drop and the shell's command lines, each as soon
    // as its last byte is read (a shell's at its line's end: after the
    // bytes dropped inside it). Returns how many of `bytes` it read: all of them, unless it
    // stopped at a doubtful place (doubtful()): decide, then read the rest.
    size_t read(std::string_view bytes, std::vector<std::uint64_t> & ends, std::vector<Dropped> * dropped = nullptr);
    // The kinds of doubtful places (see above).
    enum class Doubt : std::uint8_t
    {
        None,
        Command,
        Backslash,
        Delimiter,
        ShortArgument,
        Blank
    };
    // Whether read() stops at each doubtful place (else it reads each as
    // this header says, as it does by default).
    void stopAtDoubts(bool on) { stopAtDoubts_ = on; }
    // The doubtful place read() stopped at, or None.
    Doubt doubt() const { return doubt_; }
    bool doubtful() const { return doubt_ != Doubt::None; }
    // Reads on from the doubtful place: `otherwise`, the other way.
    void decide(bool otherwise);
    // Where the command line that a shell is to run begins, while its line
    // has not ended (else UINT64_MAX): its bytes are reported at the line's
    // end (or finish()).
    std::uint64_t shellBegin() const
    {
        if (shellCount_ > 0)
            return shells_[0];
        return commandLine_ && commandSystem_ && systemSpace_ ? systemBegin_ : UINT64_MAX;
    }
    // Whether the client finds the delimiter in force (a reading otherwise
    // of a delimiter with a byte above 0x7F never does).
    bool delimiterMatches() const { return !delimiterDead_; }
    // The script has ended: the client runs a DELIMITER line without its
    // line's end and sends the statement left open, whose end (the script's
    // end) is appended, and to `dropped` what ends with the script (a
    // shell's command line). Call once, after the last read().
    void finish(std::vector<std::uint64_t> & ends, std::vector<Dropped> * dropped = nullptr);
    // Whether the script so far ends inside a statement (anything but blanks
    // read since the last end), or on a line that may turn out to be one (a
    // client command's line, decided at its end).
    bool inStatement() const;
    // Whether the script so far ends inside a quoted text or a block
    // comment: a statement that more text must finish.
    bool inQuoteOrComment() const { return mode_ == Mode::Quoted || mode_ == Mode::Comment; }
    // Bytes read so far.
    std::uint64_t offset() const { return offset_; }
    // The delimiter in force (as far as the script has been read up to its
    // last byte that decides anything).
    std::string_view delimiter() const { return {delimiter_.data(), delimiterSize_}; }

    // The longest delimiter the client keeps (a longer one is cut).
    static constexpr size_t kLongestDelimiter = 15;

private:
    // A byte the reader has not read yet: more may come, or the script ended.
    static constexpr int kMore = -2;
    static constexpr int kEnd = -1;
    // Bytes kept of a word: more than any keyword.
    static constexpr size_t kWordBytes = 24;

    // What the client reads the next byte as.
    enum class Mode : std::uint8_t
    {
        Code,
        Quoted,        // in quote_
        Comment,       // a "/* */" comment
        LineComment,   // to the line's end
        CommandLine,   // the DELIMITER command's line after the word
        ShortArgument, // the argument of "\d"
        SkipArgument   // the argument of another backslash command
    };

    // The argument of a DELIMITER command as the client takes it: the first
    // word up to a space (a backslash takes the next byte), or a quoted text
    // (a doubled quote stands for one); at most kLongestDelimiter bytes kept.
    class Argument
    {
    public:
        Argument() = default;
        // `line`: read from a line (a '\r' ends it too), or from a statement.
        explicit Argument(bool line) : line_(line) { }
        void feed(char c);
        // Whether it ended before `c` (a space after a bare one, a byte after
        // its closing quote).
        bool endsBefore(char c) const;
        // As many bytes as the client keeps of a bare one.
        bool full() const { return state_ == State::Bare && size_ == kLongestDelimiter && !escaped_; }
        // Goes on as a statement's text (a space alone ends a bare one).
        void fromStatement() { line_ = false; }
        // A quoted argument whose quote has not closed.
        bool open() const { return state_ == State::Quoted && !closing_; }
        char quote() const { return quote_; }
        // The bytes kept, or empty when the client refuses them.
        std::string_view value() const;
        // The bytes kept, also of a quoted one left open (empty when refused).
        std::string_view kept() const;

    private:
        enum class State : std::uint8_t
        {
            Blanks,
            Bare,
            Quoted,
            Done
        };
        void take(char c);
        std::array<char, kLongestDelimiter> bytes_{};
        std::uint8_t size_ = 0;
        State state_ = State::Blanks;
        char quote_ = '\0';
        bool line_ = true;
        bool escaped_ = false;   // a backslash came before
        bool closing_ = false;   // a quote came: its text ends unless another follows
        bool backslash_ = false; // a backslash was taken: refused
    };

    // Undecided bytes (the longest decision looks at kLongestDelimiter; a
    // "\d" argument read otherwise may give back kShortRaw).
    static constexpr size_t kShortRaw = 32;
    std::array<char, 64> pending_{};
    std::uint8_t pendingSize_ = 0;
    ClientCharset charset_ = ClientCharset::SingleByte;
    bool apostropheEscapes_ = true;
    bool doubleQuoteEscapes_ = true;
    std::uint64_t reported_ = 0; // the last end reported
    std::uint64_t offset_ = 0;   // bytes read
    std::uint64_t done_ = 0;     // bytes decided
    std::string_view input_;     // during read(): the bytes after pending_
    std::array<char, kLongestDelimiter> delimiter_{';'};
    std::uint8_t delimiterSize_ = 1;
    bool delimiterDead_ = false;  // never found (a reading otherwise)
    std::uint64_t lineStart_ = 0; // the current line's first byte

    // Doubtful places: the one read() stopped at, the last one decided.
    bool stopAtDoubts_ = false;
    bool finishing_ = false;
    Doubt doubt_ = Doubt::None;
    Doubt decidedKind_ = Doubt::None;
    bool decidedOtherwise_ = false;
    std::uint64_t decidedAt_ = UINT64_MAX;
    std::vector<Dropped> * dropped_ = nullptr; // during read()
    std::uint64_t commandBegin_ = 0;           // the backslash of a command inside a statement

    // Lines that begin with "delimiter" (their ends the client may drop),
    // and the lines a shell runs: followed on every byte decided, once.
    // The command lines a shell runs on this line, each from the first
    // space after its "\!" to the line's end (past kShells, the next ones
    // are reported unread: masked whole); the system command's, from the
    // first space after its name.
    static constexpr size_t kShells = 3;
    std::array<std::uint64_t, kShells> shells_{};
    std::uint64_t unreadBegin_ = 0;
    std::uint64_t systemBegin_ = 0;
    std::uint64_t followed_ = 0; // bytes followed (a "\d" argument may be read again)
    static constexpr std::uint8_t kNoWord = 0xFF;
    std::uint8_t lineWord_ = 0; // bytes of the word matched on this line (kNoWord: none)
    std::uint8_t shellCount_ = 0;
    bool shellNamed_ = false;   // a "\!" came: its command line begins at the next space
    bool shellsUnread_ = false; // more came than are kept: from unreadBegin_ on
    bool systemSpace_ = false;  // the system command's line has its space, at systemBegin_

    // A DELIMITER line read as the client may: its first 255 bytes, a CR a
    // byte of the argument but at the line's end.
    Argument clientArgument_{false};
    std::uint64_t lineColumn_ = 0; // the next byte's place on the line
    bool heldCr_ = false;          // a CR not given to clientArgument_ yet
    std::uint64_t heldCrColumn_ = 0;

    // The bytes after "\d" up to its argument's end.
    std::array<char, kShortRaw> shortRaw_{};
    std::uint8_t shortRawSize_ = 0;
    bool shortRawOver_ = false;

    Mode mode_ = Mode::Code;
    char quote_ = '\0';
    bool serverComment_ = false; // the client's flag for "/*!": its "*/" is code
    bool lineBlank_ = true;      // only blanks on this line so far
    bool content_ = false;       // anything but blanks since the last end
    bool code_ = false;          // code or quoted text since the last end (the client's buffer)

    // Tokens of the statement's code.
    std::array<char, kWordBytes> word_{};
    std::uint64_t wordSize_ = 0;
    bool inWord_ = false;
    bool number_ = false;
    bool executable_ = false;        // inside an executable comment: its "*/" is blank
    bool executableSlash_ = false;   // the last byte was the '*' of its "*/"
    std::uint8_t versionDigits_ = 0; // of "/*!NNNNNN" still skipped
    bool firstToken_ = true;

    // The DELIMITER command being read, or the statement that is one.
    Argument argument_;
    bool argumentStatement_ = false;
    bool argumentLine_ = false; // on the line of its DELIMITER word
    bool shortAtStart_ = false; // "\d" began the statement

    // A line that may be a named client command (use, warnings ...): read
    // as code meanwhile, its ends held, until its end decides.
    bool commandLine_ = false;
    bool commandParams_ = false;   // the command takes an argument
    std::uint8_t commandName_ = 0; // bytes of its name still to come
    bool commandFound_ = false;    // its line ended: it is the command
    bool commandSystem_ = false;   // the command is system: a shell runs its line
    char commandQuote_ = 0;        // the quote its argument begins with, if any ('\n' once it began otherwise)
    char lineLast_ = '\0';         // the line's last byte (for "\g")
    std::array<char, kLongestDelimiter> lineDelimiter_{};
    std::uint8_t lineDelimiterSize_ = 0;
    bool lineDelimiterDead_ = false;
    std::array<char, kLongestDelimiter> lineTail_{}; // the line's last bytes
    std::uint8_t lineTailSize_ = 0;
    std::array<std::uint64_t, 4> held_{};
    std::uint8_t heldSize_ = 0;
    bool skipAtStart_ = false;                    // a backslash command's argument began the statement
    std::vector<std::uint64_t> * ends_ = nullptr; // during read() and finish()

    ProgramHead head_;
    bool program_ = false;
    ClientBlocks blocks_;

    // The head of a statement inside the program after a ';': a program the
    // server refuses there ends the blocks open before it.
    enum class Inner : std::uint8_t
    {
        Off,      // not after a ';', or no such head
        Head,     // the head is read
        Candidate // a kind of program came: its own blocks are read
    };
    Inner inner_ = Inner::Off;
    ProgramHead innerHead_;
    ClientBlocks innerBlocks_;

    int at(size_t i, bool eof) const;
    size_t undecided() const;
    bool run();
    void report(std::vector<std::uint64_t> & ends, std::uint64_t end);
    int multiByteAhead(bool eof) const;
    size_t singleBytes() const;
    bool escapes() const;
    size_t nameRun();
    bool codeRun();
    size_t wordRun(size_t n, char first);
    size_t blankRun(size_t n, char first);
    void skip(size_t n);
    bool step(bool eof, std::vector<std::uint64_t> & ends);
    bool stepCode(bool eof, std::vector<std::uint64_t> & ends);
    bool stepQuoted(bool eof);
    bool stepComment(bool eof);
    bool stepCommandLine(bool eof, std::vector<std::uint64_t> & ends);
    bool stepShortArgument(bool eof, std::vector<std::uint64_t> & ends);
    bool stepSkipArgument(bool eof, std::vector<std::uint64_t> & ends);
    bool byteOrderMark(bool eof, std::vector<std::uint64_t> & ends);
    int namedCommandAhead(bool eof);
    int doubtHere(Doubt kind);
    int highBlanks(bool eof);
    void drop(std::uint64_t begin, std::uint64_t end, Dropped::Kind kind = Dropped::Kind::Command);
    void follow(std::uint64_t at, std::string_view bytes);
    void followLineEnd(std::uint64_t at);
    void endShells(std::uint64_t end);
    void clientArgumentByte(char c);
    bool delimiterLineEnd(bool eof);
    bool shortArgumentOtherwise();
    void giveBack(std::string_view bytes);
    void setDelimiterTo(std::string_view value, bool dead);
    void lineByte(char b, std::uint64_t at);
    void commandDecided(bool command);
    void pushEnd(std::vector<std::uint64_t> & ends);
    int delimiterCommandAhead(bool eof) const;
    int delimiterAhead(bool eof, bool bytes = false) const;
    bool backslash(int next, std::vector<std::uint64_t> & ends);
    bool delimiterFound(std::vector<std::uint64_t> & ends);
    int commentOpening(bool eof);
    void consume(size_t n);
    void enter(Mode mode, size_t n);
    void endStatement(std::vector<std::uint64_t> & ends);
    void setDelimiter(const Argument & argument);
    void codeByte(char c, bool slash);
    void endWord(int next);
    void emit(BlockToken::Kind kind, std::string_view text, char punctuation);
    void innerToken(const BlockToken & token);
};

} // namespace sqlmask
