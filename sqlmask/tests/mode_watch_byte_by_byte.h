#pragma once
// The mode watch as it was before it read runs of bytes at once: every byte
// through the lexer on its own, every byte of a piece looked at for its
// words, the hidden global mode fed every byte. Kept to check that the
// watch's scans decide as these do (mode_watch_test.cpp); what a word or
// token means is judged by the rules both share (sqlmask/mode_watch_rules.h),
// what the watch decides is told in sqlmask/mode_watch.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/cut_tail.h"
#include "sqlmask/mode_watch_rules.h"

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
        void byte(char c);
        void code(char c, bool blankBefore);
        void endToken();
        void token(std::string_view word, char punctuation);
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
        mode_watch::BodyTokens tokens_;
        // During read(): the piece's offset of the byte read, and whether
        // the ranges have a body open.
        size_t at_ = 0;
        bool inBody_ = false;
        std::vector<size_t> * bodies_ = nullptr;
    };

    bool pieceMaySetMode(std::string_view piece);

    // A word this long or shorter that a read ends in is read with the next
    // read (longer ones are no word the watch looks for).
    static constexpr size_t kLongestCutWord = 64;

    bool set_ = false;
    mode_watch::HiddenGlobalMode hidden_;
    // The word the last read ended in.
    CutTail cut_;
    Scope scope_;
    // The ranges of the piece being read that are inside a body.
    std::vector<size_t> bodies_;
    mode_watch::ModeStatements statements_;
};

} // namespace sqlmask::byte_by_byte
