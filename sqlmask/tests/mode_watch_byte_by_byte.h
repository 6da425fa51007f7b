#pragma once
// The mode watch as it was before it read runs of bytes at once: every byte
// through the lexer on its own. Kept to check that the watch decides as it
// did (mode_watch_test.cpp); what it decides is told in sqlmask/mode_watch.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/cut_tail.h"

namespace sqlmask::byte_by_byte
{

class ModeWatch
{
public:
    // Reads the script's next bytes (cut anywhere): whether a mode may have
    // been set by now.
    bool read(std::string_view bytes);

private:
    // Where a script's bytes stand: inside a stored program's definition or
    // a compound block, or at the top (see above).
    class Scope
    {
    public:
        // Reads `piece`, the script's next bytes; `bodies` gets the ranges
        // of it (offsets, begin and end) that are inside a body.
        void read(std::string_view piece, std::vector<size_t> & bodies);

    private:
        enum class Lex : std::uint8_t
        {
            Code,
            Quoted,
            LineComment,
            Comment,     // "/* */"
            CommentOpen, // after "/*": '!' or "M!" make it code
            CommentM,    // after "/*M"
            Dash,        // after "--": a blank makes it a comment
            Backslash,   // a client command's letter follows
            Version,     // the version of an executable comment
            Delimiter    // a DELIMITER line, held to its end
        };
        // What the server statement read so far is.
        enum class Head : std::uint8_t
        {
            Start,    // no token yet
            Create,   // CREATE or ALTER and what may come before the kind
            Account,  // a definer's user or host
            Begin,    // BEGIN: NOT ATOMIC make it a block
            BeginNot, // BEGIN NOT
            Program,  // a program or block: its words are the body's
            Other     // anything else: at the top
        };
        // Where a program's body starts.
        enum class Start : std::uint8_t
        {
            None,    // found, or not looked for
            Name,    // a procedure's or function's name, up to its '('
            Params,  // its parameters
            Traits,  // what may come before its body: the body starts at another word
            Type,    // a word of the returned type or a character set follows
            Trigger, // a trigger's head, up to ROW
            Order,   // FOLLOWS or PRECEDES: a trigger's name follows
            Event,   // an event's head, up to DO
            First    // the body's first token follows
        };

        void byte(char c);
        void code(char c, bool blankBefore);
        void endToken();
        void token(std::string_view word, char punctuation);
        void headToken(std::string_view word, char punctuation);
        void bodyToken(std::string_view word, char punctuation);
        void startToken(std::string_view word, char punctuation);
        void open();
        void semicolon();
        void endClientStatement();
        void delimiterLine();
        void mark(size_t at);

        Lex lex_ = Lex::Code;
        char quote_ = '\0';
        bool escaped_ = false;
        bool closing_ = false;
        bool star_ = false;       // a '*' in a comment: '/' closes it
        bool executable_ = false; // inside "/*!": its "*/" is blank
        unsigned version_ = 0;
        unsigned versionDigits_ = 0;
        char previous_ = '\0'; // the last byte of code
        std::string delimiter_ = ";";
        std::string recent_;    // the last bytes of code, as many as the delimiter's
        bool content_ = false;  // code since the client statement's start
        bool lineBlank_ = true; // only blanks on this line so far
        bool unsure_ = false;   // the script may be read otherwise: no body any more
        bool utf8_ = true;
        CutTail utf8Cut_;
        std::string line_; // a DELIMITER line's bytes after the word
        // The token being read: a word (ASCII letters, digits, '_', '$' and
        // bytes above 0x7F), upper case, its start at a line's blank start.
        std::string word_;
        bool wordAtLineStart_ = false;
        bool slash_ = false; // a '/' read: '*' opens a comment
        bool dash_ = false;  // a '-' read: another opens "--"
        static constexpr size_t kLongestWord = 32;
        // The server statement.
        Head head_ = Head::Start;
        Start start_ = Start::None;
        std::uint64_t depth_ = 0;
        std::uint32_t parens_ = 0;
        bool statementStart_ = false; // a BEGIN here opens a block
        bool ifPending_ = false;      // IF or REPEAT: a block unless '(' or NOT follows
        bool global_ = false;         // the body's statement holds GLOBAL
        bool declare_ = false;        // the body's statement is DECLARE
        bool handler_ = false;        // ... HANDLER: a BEGIN after its conditions opens a block
        bool label_ = false;          // a word at a statement's start: a label if ':' follows
        std::uint8_t accountStep_ = 0;
        std::string last_; // the last word, or a byte of punctuation
        std::string beforeLast_;
        // During read(): the piece's offset of the byte read, and whether
        // the ranges have a body open.
        size_t at_ = 0;
        bool inBody_ = false;
        std::vector<size_t> * bodies_ = nullptr;
    };

    bool pieceMaySetMode(std::string_view piece);
    bool openStatementMaySetMode(std::string_view piece);
    bool keepOpen(std::string_view statement, bool body);
    bool dynamicMaySetMode(std::string_view piece, size_t at, std::string_view word, bool body);
    bool executeMaySetMode(std::string_view name) const;
    void notePrepared(std::string_view name, bool may);
    bool assignmentMaySetMode(std::string_view value) const;
    void noteVariable(std::string_view piece, size_t at, bool body);
    void forgetVariables();

    // A statement's text longer than this that goes on past its piece may set one.
    static constexpr size_t kLongestOpenStatement = 64 * 1024;
    // A word this long or shorter that a read ends in is read with the next
    // read (longer ones are no word the watch looks for).
    static constexpr size_t kLongestCutWord = 64;
    // Past this many variables mentioned, any may have changed.
    static constexpr size_t kMostChangedVariables = 256;
    // Past this many prepared names, any may run anything.
    static constexpr size_t kMostPreparedNames = 256;

    bool set_ = false;
    // The word the last read ended in.
    CutTail cut_;
    // "PREPARE name FROM" or "EXECUTE IMMEDIATE" whose quoted text went on
    // past the last piece (the input is cut at ';'), kept to its end.
    std::string open_;
    bool openInBody_ = false;
    // User variables (upper case) saved from @@sql_mode, mentioned neither
    // before nor since.
    std::vector<std::string> saved_;
    // User variables mentioned other than by a save; once any may have
    // changed (a quoted name, a prepared text, too many), none is kept.
    std::vector<std::string> changed_;
    bool anyChanged_ = false;
    Scope scope_;
    // The ranges of the piece being read that are inside a body.
    std::vector<size_t> bodies_;
    // Names (upper case) a PREPARE the script holds named; those a body
    // prepared from a text that may set a mode; whether any name may run
    // such a text (a quoted name, too many names).
    std::vector<std::string> prepared_;
    std::vector<std::string> mayRun_;
    bool anyMayRun_ = false;
};

} // namespace sqlmask::byte_by_byte
