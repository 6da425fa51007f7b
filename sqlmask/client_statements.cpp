// Where a client ends each statement of a script (see client_statements.h).

#include "sqlmask/client_statements.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "sqlmask/ascii.h"
#include "sqlmask/client_quoting.h"

namespace sqlmask
{
namespace
{

// The client's blanks.
bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A byte that a single-byte client character set may take as a blank.
bool isHighBlank(int c)
{
    return c == 0xA0 || c == 0xFF;
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isQuote(int c)
{
    return c == '\'' || c == '"' || c == '`';
}

// What the client's reading of code looks at a byte for.
enum ByteClass : std::uint8_t
{
    kPlain = 0,
    kWord = 1,    // of a bare word, a keyword or a number
    kSpecial = 2, // may open or close something: a quote, a comment, a command
};

constexpr std::array<std::uint8_t, 256> byteClasses()
{
    std::array<std::uint8_t, 256> classes{};
    for (unsigned c = 0; c < 256; ++c)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
            || c >= 0x80)
            classes[c] = kWord;
    }
    for (unsigned char c : std::string_view("\\'\"`#-/*"))
        classes[c] = kSpecial;
    return classes;
}

constexpr std::array<std::uint8_t, 256> kByteClasses = byteClasses();

ByteClass classOf(char c)
{
    return static_cast<ByteClass>(kByteClasses[static_cast<unsigned char>(c)]);
}

bool isWordByte(char c)
{
    return classOf(c) == kWord;
}

// Whether byte `b` (in ASCII upper case) of a line's first word may be
// the client's `letter` of a command name: the client compares names in
// latin1, which takes accented letters (bytes above 0x7F) as plain ones.
bool mayBeLetter(char b, char letter)
{
    return b == letter || (static_cast<unsigned char>(b) >= 0x80 && letter >= 'A' && letter <= 'Z');
}

// How many of `text`'s first bytes are none of `a`, `b`.
size_t runWithout(std::string_view text, char a, char b)
{
    size_t i = 0;
    while (i < text.size() && text[i] != a && text[i] != b)
        ++i;
    return i;
}

} // namespace

// Takes the next byte of a DELIMITER command's argument.
void ClientStatements::Argument::feed(char c)
{
    switch (state_)
    {
        case State::Blanks:
            if (isBlank(c))
                return;
            if (isQuote(c))
            {
                state_ = State::Quoted;
                quote_ = c;
                return;
            }
            state_ = State::Bare;
            [[fallthrough]];
        case State::Bare:
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == ' ' || (line_ && c == '\r'))
                state_ = State::Done;
            if (state_ == State::Bare && !escaped_)
                take(c);
            return;
        case State::Quoted:
            if (closing_)
            {
                closing_ = false;
                if (c != quote_)
                    state_ = State::Done;
                else
                    take(c);
            }
            else if (escaped_)
            {
                escaped_ = false;
                take(c);
            }
            else if (c == '\\')
                escaped_ = true;
            else if (c == quote_)
                closing_ = true;
            else
                take(c);
            return;
        case State::Done:
            return;
    }
}

void ClientStatements::Argument::take(char c)
{
    backslash_ = backslash_ || c == '\\';
    if (size_ < kLongestDelimiter)
        bytes_[size_++] = c;
}

bool ClientStatements::Argument::endsBefore(char c) const
{
    if (state_ == State::Bare)
        return !escaped_ && (c == ' ' || (line_ && c == '\r'));
    return state_ == State::Done || (state_ == State::Quoted && closing_ && c != quote_);
}

std::string_view ClientStatements::Argument::value() const
{
    if (open() || escaped_ || backslash_)
        return {};
    return {bytes_.data(), size_};
}

std::string_view ClientStatements::Argument::kept() const
{
    if (escaped_ || backslash_)
        return {};
    return {bytes_.data(), size_};
}

size_t ClientStatements::read(std::string_view bytes, std::vector<std::uint64_t> & ends, std::vector<Dropped> * dropped)
{
    input_ = bytes;
    ends_ = &ends;
    dropped_ = dropped;
    offset_ += bytes.size();
    while (undecided() > 0 && doubt_ == Doubt::None)
    {
        if (!run() && !step(false, ends))
            break;
    }
    dropped_ = nullptr;
    if (doubt_ != Doubt::None)
    {
        // The rest is read after the caller decides.
        offset_ -= input_.size();
        const size_t read = bytes.size() - input_.size();
        input_ = {};
        return read;
    }
    // What is left needs bytes not read yet: fewer than a delimiter's length.
    std::memcpy(pending_.data() + pendingSize_, input_.data(), input_.size());
    pendingSize_ = static_cast<std::uint8_t>(pendingSize_ + input_.size());
    input_ = {};
    return bytes.size();
}

void ClientStatements::decide(bool otherwise)
{
    decidedKind_ = doubt_;
    decidedAt_ = done_;
    decidedOtherwise_ = otherwise;
    doubt_ = Doubt::None;
}

// At a doubtful place: 1 to read it otherwise, 0 to read it as this reader
// does, kMore to stop there (read() returns; the caller decides).
int ClientStatements::doubtHere(Doubt kind)
{
    if (!stopAtDoubts_ || finishing_)
        return 0;
    if (decidedAt_ == done_ && decidedKind_ == kind)
        return decidedOtherwise_ ? 1 : 0;
    doubt_ = kind;
    return kMore;
}

// Bytes the client drops from the statement they stand in (or may drop, or
// hands to a shell).
void ClientStatements::drop(std::uint64_t begin, std::uint64_t end, Dropped::Kind kind)
{
    if (dropped_ == nullptr || end <= begin)
        return;
    if (kind == Dropped::Kind::Command && !dropped_->empty() && dropped_->back().kind == kind
        && dropped_->back().end >= begin)
        dropped_->back().end = std::max(dropped_->back().end, end);
    else
        dropped_->push_back({begin, end, kind});
}

// Follows the decided bytes from `at` on (once each): a line's first bytes
// as the client compares them with "delimiter" (a byte above 0x7F may be a
// letter its character set folds), and the line a shell runs.
void ClientStatements::follow(std::uint64_t at, std::string_view bytes)
{
    if (at + bytes.size() <= followed_)
        return;
    if (at < followed_)
    {
        bytes.remove_prefix(followed_ - at);
        at = followed_;
    }
    followed_ = at + bytes.size();
    static constexpr std::string_view kWord = "DELIMITER";
    size_t i = 0;
    while (i < bytes.size())
    {
        if (lineWord_ >= kWord.size() && !shellNamed_)
        {
            // Nothing to look at before the line's end.
            const void * found = std::memchr(bytes.data() + i, '\n', bytes.size() - i);
            if (found == nullptr)
                return;
            i = static_cast<size_t>(static_cast<const char *>(found) - bytes.data());
        }
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\n')
        {
            followLineEnd(at + i);
            ++i;
            continue;
        }
        if (lineWord_ < kWord.size())
            lineWord_ = mayBeLetter(AsciiUpper(static_cast<char>(b)), kWord[lineWord_])
                ? static_cast<std::uint8_t>(lineWord_ + 1)
                : kNoWord;
        if (shellNamed_ && b == ' ')
        {
            shellNamed_ = false;
            if (shellCount_ < kShells)
                shells_[shellCount_++] = at + i;
            else if (!shellsUnread_)
                shellsUnread_ = true, unreadBegin_ = at + i;
        }
        ++i;
    }
}

// The line's end at `at`: after "delimiter", one the client may drop (as it
// joins the line to the next); the shells' command lines end there.
void ClientStatements::followLineEnd(std::uint64_t at)
{
    // (Not a DELIMITER command's own line: it ends a statement of its own.)
    if (lineWord_ != kNoWord && lineWord_ >= 9 && mode_ != Mode::CommandLine)
        drop(at, at + 1, Dropped::Kind::LineEnd);
    lineWord_ = 0;
    // (lineByte has decided a system command's line by its end.)
    if (commandLine_ && commandFound_ && commandSystem_ && systemSpace_)
        drop(systemBegin_, at, Dropped::Kind::Shell);
    endShells(at);
}

// The shells' command lines end at `end`: their bytes are reported.
void ClientStatements::endShells(std::uint64_t end)
{
    for (size_t i = 0; i < shellCount_; ++i)
        drop(shells_[i], end, Dropped::Kind::Shell);
    if (shellsUnread_)
        drop(unreadBegin_, end, Dropped::Kind::ShellUnread);
    shellCount_ = 0;
    shellNamed_ = false;
    shellsUnread_ = false;
}

// Reads `bytes` (decided already, just before the undecided ones) again.
void ClientStatements::giveBack(std::string_view bytes)
{
    std::memmove(pending_.data() + bytes.size(), pending_.data(), pendingSize_);
    std::memcpy(pending_.data(), bytes.data(), bytes.size());
    pendingSize_ = static_cast<std::uint8_t>(pendingSize_ + bytes.size());
    done_ -= bytes.size();
}

void ClientStatements::finish(std::vector<std::uint64_t> & ends, std::vector<Dropped> * dropped)
{
    ends_ = &ends;
    dropped_ = dropped;
    finishing_ = true;
    doubt_ = Doubt::None;
    while (undecided() > 0 && step(true, ends))
    { }
    endWord(kEnd);
    if (commandLine_ && commandSystem_ && systemSpace_)
        drop(systemBegin_, done_, Dropped::Kind::Shell);
    if (commandLine_)
        commandDecided(true); // its line ended with the script
    else if (mode_ == Mode::CommandLine || mode_ == Mode::ShortArgument)
        setDelimiter(argument_);
    mode_ = Mode::Code;
    endShells(done_);
    if (content_)
        endStatement(ends);
    dropped_ = nullptr;
}

bool ClientStatements::inStatement() const
{
    if (content_ || commandLine_)
        return true;
    for (size_t i = 0; i < pendingSize_; ++i)
        if (!isBlank(pending_[i]))
            return true;
    return false;
}

// The undecided byte `i` places ahead (the kept ones, then the input's), or
// kMore / kEnd.
int ClientStatements::at(size_t i, bool eof) const
{
    if (i < pendingSize_)
        return static_cast<unsigned char>(pending_[i]);
    if (i - pendingSize_ < input_.size())
        return static_cast<unsigned char>(input_[i - pendingSize_]);
    return eof ? kEnd : kMore;
}

size_t ClientStatements::undecided() const
{
    return pendingSize_ + input_.size();
}

// Takes the input's next bytes that no rule of the client's looks at one
// by one in the current place (inside a quoted text or a comment, words,
// blanks and punctuation of code once the statement's code has begun);
// false when there are none. Not while bytes are kept undecided or a
// DELIMITER statement's argument is read.
bool ClientStatements::run()
{
    if (pendingSize_ > 0 || argumentStatement_ || commandLine_ || input_.empty())
        return false;
    const size_t single = singleBytes();
    if (single < input_.size() && (mode_ == Mode::Code || mode_ == Mode::Quoted))
    {
        // Runs stop before a possible character of two bytes.
        if (single == 0)
            return false;
        const std::string_view rest = input_.substr(single);
        input_ = input_.substr(0, single);
        const bool ran = run();
        input_ = {input_.data(), input_.size() + rest.size()};
        return ran;
    }
    size_t n = 0;
    switch (mode_)
    {
        case Mode::Quoted:
            n = quote_ == '`' ? nameRun() : runWithout(input_, quote_, escapes() ? '\\' : quote_);
            break;
        case Mode::Comment:
            n = runWithout(input_, '*', '/');
            break;
        case Mode::LineComment:
            n = runWithout(input_, '\n', '\n');
            break;
        case Mode::Code:
            return code_ && codeRun();
        default:
            return false;
    }
    if (n == 0)
        return false;
    skip(n);
    return true;
}

// The bytes of a back-quoted name up to its quote; the first ones are kept.
size_t ClientStatements::nameRun()
{
    const size_t n = runWithout(input_, '`', '`');
    for (size_t i = 0; i < n && wordSize_ < kWordBytes; ++i)
        word_[wordSize_++] = AsciiUpper(input_[i]);
    return n;
}

// Code that no rule looks at: bytes of words, blanks and punctuation other
// than the delimiter's first byte and kSpecial, each taken as codeByte does
// (a word's bytes and blanks a run at a time).
bool ClientStatements::codeRun()
{
    const char first = delimiter_[0];
    const size_t size = input_.size();
    size_t n = 0;
    while (n < size)
    {
        const char c = input_[n];
        if (c == first || classOf(c) == kSpecial || (firstToken_ && inWord_ && !isWordByte(c)))
            break; // (the end of a first word DELIMITER begins its argument)
        if (versionDigits_ == 0 && isWordByte(c))
            n = wordRun(n, first);
        else if (versionDigits_ == 0 && isBlank(c))
            n = blankRun(n, first);
        else
        {
            lineBlank_ = c == '\n';
            if (c == '\n')
                lineStart_ = done_ + n + 1;
            content_ = true;
            codeByte(c, false);
            ++n;
        }
    }
    if (n == 0)
        return false;
    executableSlash_ = false;
    follow(done_, input_.substr(0, n));
    input_.remove_prefix(n);
    done_ += n;
    return true;
}

// The bytes of a word from input_[n] on (none of them `first`); returns
// where they end.
size_t ClientStatements::wordRun(size_t n, char first)
{
    if (!inWord_)
    {
        inWord_ = true;
        wordSize_ = 0;
        number_ = isDigit(input_[n]);
    }
    for (; n < input_.size() && isWordByte(input_[n]) && input_[n] != first; ++n)
    {
        if (wordSize_ < kWordBytes)
            word_[wordSize_] = AsciiUpper(input_[n]);
        ++wordSize_;
    }
    code_ = true;
    lineBlank_ = false;
    content_ = true;
    return n;
}

// The blanks from input_[n] on (none of them `first`), which end a word;
// returns where they end.
size_t ClientStatements::blankRun(size_t n, char first)
{
    endWord(static_cast<unsigned char>(input_[n]));
    for (; n < input_.size() && isBlank(input_[n]) && input_[n] != first; ++n)
        if (input_[n] == '\n')
            lineBlank_ = true, lineStart_ = done_ + n + 1;
    return n;
}

// Decides the input's next n bytes, none of which a rule looks at.
void ClientStatements::skip(size_t n)
{
    const std::string_view run = input_.substr(0, n);
    const size_t line = run.rfind('\n');
    if (line != std::string_view::npos)
        lineBlank_ = true, lineStart_ = done_ + line + 1;
    const std::string_view tail = run.substr(line == std::string_view::npos ? 0 : line + 1);
    lineBlank_ = lineBlank_ && tail.find_first_not_of(" \t\r\v\f") == std::string_view::npos;
    content_ = content_ || run.find_first_not_of(" \t\n\r\v\f") != std::string_view::npos;
    executableSlash_ = false;
    follow(done_, run);
    input_.remove_prefix(n);
    done_ += n;
}

// Decides about the first undecided byte (and maybe some after it); false
// when that needs bytes not read yet.
bool ClientStatements::step(bool eof, std::vector<std::uint64_t> & ends)
{
    if (charset_ != ClientCharset::SingleByte && (mode_ == Mode::Code || mode_ == Mode::Quoted))
    {
        const int size = multiByteAhead(eof);
        if (size == kMore)
            return false;
        if (size == 2)
        {
            const auto lead = static_cast<char>(at(0, eof));
            if (mode_ == Mode::Code)
                codeByte(lead, false), codeByte(lead, false); // a word's character
            consume(2);
            return true;
        }
    }
    switch (mode_)
    {
        case Mode::Code:
            return stepCode(eof, ends);
        case Mode::Quoted:
            return stepQuoted(eof);
        case Mode::Comment:
            return stepComment(eof);
        case Mode::LineComment:
            if (at(0, eof) == '\n')
                mode_ = Mode::Code;
            consume(1);
            return true;
        case Mode::CommandLine:
            return stepCommandLine(eof, ends);
        case Mode::ShortArgument:
            return stepShortArgument(eof, ends);
        case Mode::SkipArgument:
            return stepSkipArgument(eof, ends);
    }
    return false;
}

// Code, in the order the client looks: a command line, a backslash command,
// the delimiter, a comment, the "*/" of an executable comment, a quote.
bool ClientStatements::stepCode(bool eof, std::vector<std::uint64_t> & ends)
{
    const int c = at(0, eof);
    if (done_ == 0 && c == 0xEF)
        return byteOrderMark(eof, ends);
    if (!code_ && lineBlank_ && isHighBlank(c))
    {
        // (No command name begins with a letter that such a byte folds to.)
        const int blanks = highBlanks(eof);
        if (blanks == 0)
        {
            codeByte(static_cast<char>(c), false);
            consume(1);
        }
        return blanks != kMore;
    }
    if (!code_ && lineBlank_)
    {
        const int command = delimiterCommandAhead(eof);
        if (command != 0)
        {
            if (command == kMore)
                return false;
            lineColumn_ = done_ - lineStart_ + 9;
            consume(9);
            mode_ = Mode::CommandLine;
            argument_ = Argument(true);
            clientArgument_ = Argument(false);
            heldCr_ = false;
            return true;
        }
        if (!program_ && !commandLine_ && namedCommandAhead(eof) == kMore)
            return false;
        if (mode_ == Mode::CommandLine)
            return true; // a DELIMITER line spelt otherwise
    }
    if (c == '\\')
    {
        const int next = at(1, eof);
        return next != kMore && backslash(next, ends);
    }
    const int delimiter = delimiterAhead(eof);
    if (delimiter != 0)
        return delimiter == 1 && delimiterFound(ends);
    if (c == '#' || c == '-' || c == '/')
    {
        const int opened = commentOpening(eof);
        if (opened != 0)
            return opened == 1;
    }
    if (c == '*' && (serverComment_ || executable_))
    {
        const int next = at(1, eof);
        if (next == kMore)
            return false;
        if (next == '/')
        {
            endWord(c); // a word of the comment's own
            serverComment_ = false;
            const bool executable = executable_;
            executable_ = false;
            consume(1);
            executableSlash_ = executable;
            return true;
        }
    }
    if (isQuote(c))
    {
        endWord(c);
        code_ = true;
        quote_ = static_cast<char>(c);
        wordSize_ = 0;
        if (c != '`')
            emit(BlockToken::Kind::Literal, {}, '\0');
        enter(Mode::Quoted, 1);
        return true;
    }
    codeByte(static_cast<char>(c), executableSlash_);
    consume(1);
    return true;
}

// A byte 0xA0 or 0xFF at a line's start, before the statement's first
// code: read as this reader reads it (0), or otherwise, with the bytes
// 0xA0, 0xFF, spaces and tabs after it, as blanks the client skips (1: its
// statement goes on as it was, and what follows is at a line's start), or
// kMore (at most kLongestDelimiter looked at: past them, the rest is
// decided again).
int ClientStatements::highBlanks(bool eof)
{
    const int otherwise = doubtHere(Doubt::Blank);
    if (otherwise != 1)
        return otherwise;
    size_t n = 1;
    for (; n < kLongestDelimiter; ++n)
    {
        const int b = at(n, eof);
        if (b == kMore)
            return kMore;
        if (b != ' ' && b != '\t' && !isHighBlank(b))
            break;
    }
    const bool content = content_;
    consume(n);
    lineBlank_ = true;
    content_ = content;
    return 1;
}

// At a line's first non-blank byte, before the statement's first code: 1
// when the DELIMITER command's word is here, 0 when not, kMore.
int ClientStatements::delimiterCommandAhead(bool eof) const
{
    static constexpr std::string_view kWord = "DELIMITER";
    for (size_t i = 0; i <= kWord.size(); ++i)
    {
        const int b = at(i, eof);
        if (b == kMore)
            return kMore;
        if (i == kWord.size())
            return b == kEnd || isBlank(b) ? 1 : 0;
        if (b == kEnd || AsciiUpper(static_cast<char>(b)) != kWord[i])
            return 0;
    }
    return 0;
}

// 1 when the delimiter begins here, 0 when not, kMore. `bytes`: as its
// bytes (the client's search for it after a command), also when the client
// never finds it in code.
int ClientStatements::delimiterAhead(bool eof, bool bytes) const
{
    if (delimiterDead_ && !bytes)
        return 0;
    for (size_t i = 0; i < delimiterSize_; ++i)
    {
        const int b = at(i, eof);
        if (b == kMore)
            return kMore;
        if (b != static_cast<unsigned char>(delimiter_[i]))
            return 0;
    }
    return 1;
}

// A backslash in code and the byte after it: \g, \G and \c end the statement
// (\c drops it), \d changes the delimiter, \N is NULL; the client keeps the
// others as two bytes of the statement (the second one a plain byte).
bool ClientStatements::backslash(int next, std::vector<std::uint64_t> & ends)
{
    // (A command inside a statement joins the bytes around it: a word goes on.)
    if (next == 'g' || next == 'G' || next == 'c')
    {
        endWord('\\');
        consume(2);
        endStatement(ends);
        return true;
    }
    commandBegin_ = done_;
    if (next == 'd')
    {
        shortAtStart_ = !code_;
        consume(2);
        mode_ = Mode::ShortArgument;
        argument_ = Argument(true);
        shortRawSize_ = 0;
        shortRawOver_ = false;
        return true;
    }
    if (next == kEnd || next == '\n') // the client drops a backslash that ends a line
    {
        endWord('\\');
        consume(1);
        return true;
    }
    bool alone = std::string_view("eqntps#Ww").find(static_cast<char>(next)) != std::string_view::npos;
    const bool argument = std::string_view("?hrPR.!TuC").find(static_cast<char>(next)) != std::string_view::npos;
    if (next == '-')
    {
        const int otherwise = doubtHere(Doubt::Backslash);
        if (otherwise == kMore)
            return false;
        alone = otherwise == 1;
    }
    if (alone || argument)
    {
        const bool atStart = !code_ && !program_; // the client's buffer is empty
        consume(2);
        if (next == '!') // a shell runs its line from the next space on, whatever ends the argument
            shellNamed_ = true;
        if (argument)
        {
            skipAtStart_ = atStart;
            mode_ = Mode::SkipArgument;
        }
        else if (atStart)
            endStatement(ends);
        else
            drop(commandBegin_, done_);
        return true;
    }
    endWord('\\');
    code_ = true;
    if (next == 'N')
        emit(BlockToken::Kind::Literal, {}, '\0');
    else
    {
        emit(BlockToken::Kind::Punctuation, {}, '\\');
        codeByte(static_cast<char>(next), false);
        endWord(kEnd);
    }
    consume(2);
    return true;
}

// The delimiter ends the statement, unless it is the ';' inside a program's
// block. A statement whose first word is DELIMITER is that command.
bool ClientStatements::delimiterFound(std::vector<std::uint64_t> & ends)
{
    endWord(static_cast<unsigned char>(delimiter_[0]));
    if (delimiterSize_ == 1 && delimiter_[0] == ';' && program_ && !argumentStatement_ && !blocks_.semicolon())
    {
        // The client sends what it has: its buffer is empty again.
        consume(1);
        code_ = false;
        firstToken_ = true;
        inner_ = Inner::Head;
        innerHead_ = ProgramHead();
        return true;
    }
    const bool command = argumentStatement_;
    argumentStatement_ = false;
    consume(delimiterSize_);
    if (command)
        setDelimiter(argument_);
    endStatement(ends);
    return true;
}

// '#', "-- " (a blank or the end after it; before the statement's first
// code, "--" alone) and "/*" open comments; "/*!" and "/*M!" executable
// comments, read as code. 1 when one opened, 0 when not, kMore.
int ClientStatements::commentOpening(bool eof)
{
    const int c = at(0, eof);
    if (c == '#')
    {
        endWord(c);
        enter(Mode::LineComment, 1);
        return 1;
    }
    const int next = at(1, eof);
    if (next == kMore)
        return kMore;
    const int third = c == '-' && !code_ ? kEnd : at(2, eof);
    if (c == '-')
    {
        if (next != '-')
            return 0;
        if (code_ && third == kMore)
            return kMore;
        if (code_ && third != kEnd && !isBlank(third))
        {
            const int otherwise = isHighBlank(third) ? doubtHere(Doubt::Blank) : 0;
            if (otherwise != 1)
                return otherwise;
        }
        endWord(c);
        enter(Mode::LineComment, 2);
        return 1;
    }
    if (next != '*')
        return 0;
    if (third == kMore)
        return kMore;
    const int fourth = third == 'M' ? at(3, eof) : kEnd;
    if (fourth == kMore)
        return kMore;
    endWord(c);
    if (third == '!' || fourth == '!')
    {
        serverComment_ = serverComment_ || third == '!'; // the client's flag is for "/*!" only
        executable_ = true;
        versionDigits_ = 6;
        code_ = true;
        consume(third == '!' ? 3 : 4);
        return 1;
    }
    enter(Mode::Comment, 2);
    return 1;
}

// Two when a character of two bytes of the multi-byte character set comes
// next (a lead byte, then a trail byte on the same line), else 0, or kMore.
int ClientStatements::multiByteAhead(bool eof) const
{
    const int lead = at(0, eof);
    if (lead < 0 || !isLeadByte(charset_, static_cast<unsigned char>(lead)))
        return 0;
    const int trail = at(1, eof);
    if (trail == kMore)
        return kMore;
    return trail >= 0 && isTrailByte(charset_, static_cast<unsigned char>(trail)) ? 2 : 0;
}

// How many of the input's first bytes no character of two bytes can begin at.
size_t ClientStatements::singleBytes() const
{
    if (charset_ == ClientCharset::SingleByte)
        return input_.size();
    size_t i = 0;
    while (i < input_.size() && !isLeadByte(charset_, static_cast<unsigned char>(input_[i])))
        ++i;
    return i;
}

// Whether a backslash escapes the next byte in the open quoted text.
bool ClientStatements::escapes() const
{
    return quote_ == '\'' ? apostropheEscapes_ : quote_ == '"' && doubleQuoteEscapes_;
}

// Inside a quoted text: a backslash takes the next byte where it escapes.
bool ClientStatements::stepQuoted(bool eof)
{
    const int c = at(0, eof);
    if (c == '\\' && escapes())
    {
        const int next = at(1, eof);
        if (next == kMore)
            return false;
        consume(next == kEnd ? 1 : 2);
        return true;
    }
    if (c == quote_)
    {
        consume(1);
        mode_ = Mode::Code;
        if (quote_ == '`')
            emit(BlockToken::Kind::Name, {word_.data(), std::min<size_t>(wordSize_, kWordBytes)}, '\0');
        wordSize_ = 0;
        return true;
    }
    if (quote_ == '`' && wordSize_ < kWordBytes)
        word_[wordSize_++] = AsciiUpper(static_cast<char>(c));
    consume(1);
    return true;
}

// Inside "/* */". As the client reads: "/*!" here sets its flag for
// executable comments, and "*/" then only clears it, so the comment goes on
// to the next "*/".
bool ClientStatements::stepComment(bool eof)
{
    const int c = at(0, eof);
    if (c != '/' && c != '*')
    {
        consume(1);
        return true;
    }
    const int next = at(1, eof);
    if (next == kMore)
        return false;
    if (c == '*' && next == '/')
    {
        if (serverComment_)
        {
            serverComment_ = false;
            executable_ = false;
            consume(1);
            return true;
        }
        consume(2);
        mode_ = Mode::Code;
        return true;
    }
    if (c == '/' && next == '*')
    {
        const int third = at(2, eof);
        const int fourth = third == 'M' ? at(3, eof) : kEnd;
        if (third == kMore || fourth == kMore)
            return false;
        if (third == '!')
            serverComment_ = true;
        consume(third == '!' || fourth == '!' ? 1 : 2);
        return true;
    }
    consume(1);
    return true;
}

// The DELIMITER command's line up to its end. A quoted argument the line
// does not close makes it no command: a statement whose first word is
// DELIMITER, inside that quoted text.
bool ClientStatements::stepCommandLine(bool eof, std::vector<std::uint64_t> & ends)
{
    const int c = at(0, eof);
    if (c != '\n')
    {
        argument_.feed(static_cast<char>(c));
        clientArgumentByte(static_cast<char>(c));
        consume(1);
        return true;
    }
    if (argument_.open())
    {
        mode_ = Mode::Quoted;
        quote_ = argument_.quote();
        code_ = true;
        emit(BlockToken::Kind::Word, "DELIMITER", '\0');
        if (quote_ != '`')
            emit(BlockToken::Kind::Literal, {}, '\0');
        wordSize_ = 0;
        argument_.fromStatement();
        argumentStatement_ = true;
        return true;
    }
    if (!delimiterLineEnd(eof))
        return false;
    consume(1);
    mode_ = Mode::Code;
    endStatement(ends);
    return true;
}

// A byte of a DELIMITER line after its word, as the client may read it: a
// CR at the line's end dropped, the line cut after 255 bytes.
void ClientStatements::clientArgumentByte(char c)
{
    static constexpr std::uint64_t kLine = 255;
    if (heldCr_ && heldCrColumn_ < kLine)
        clientArgument_.feed('\r');
    heldCr_ = c == '\r';
    heldCrColumn_ = lineColumn_;
    if (!heldCr_ && lineColumn_ < kLine)
        clientArgument_.feed(c);
    ++lineColumn_;
}

// A DELIMITER line's end: its argument sets the delimiter, or, where the
// client may read it otherwise, the reading decided. False to stop there.
bool ClientStatements::delimiterLineEnd(bool eof)
{
    (void)eof;
    const auto high = [](std::string_view bytes) {
        return std::any_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
    };
    const std::string_view value = argument_.value();
    const std::string_view other = clientArgument_.kept();
    int otherwise = 0;
    if (other != value || high(value))
        otherwise = doubtHere(Doubt::Delimiter);
    if (otherwise == kMore)
        return false;
    if (otherwise == 0)
        setDelimiter(argument_);
    else if (!other.empty())
        setDelimiterTo(other, high(other));
    else if (high(value))
        setDelimiterTo(value, true);
    return true;
}

// The argument of "\d", up to a space, its quote or its line's end; the
// client skips it (and on to the delimiter's next occurrence on the line
// when it is quoted or escaped: not followed here).
bool ClientStatements::stepShortArgument(bool eof, std::vector<std::uint64_t> & ends)
{
    const int c = at(0, eof);
    if (!argument_.full() && c != '\n' && !argument_.endsBefore(static_cast<char>(c)))
    {
        argument_.feed(static_cast<char>(c));
        if (shortRawSize_ < kShortRaw)
            shortRaw_[shortRawSize_++] = static_cast<char>(c);
        else
            shortRawOver_ = true;
        consume(1);
        if (!argument_.full())
            return true;
    }
    const std::string_view raw(shortRaw_.data(), shortRawSize_);
    const size_t first = raw.find_first_not_of(" \t");
    const bool quoted
        = (first != std::string_view::npos && isQuote(raw[first])) || raw.find('\\') != std::string_view::npos;
    const int otherwise = quoted ? doubtHere(Doubt::ShortArgument) : 0;
    if (otherwise == kMore)
        return false;
    setDelimiter(argument_);
    if (otherwise == 1)
        return shortArgumentOtherwise();
    mode_ = Mode::Code;
    if (shortAtStart_)
        endStatement(ends);
    else
        drop(commandBegin_, done_);
    return true;
}

// "\d" with a quoted or escaped argument, read otherwise: the client drops
// the bytes after it up to the first occurrence of the (new) delimiter on
// the line, which may be inside the argument (its bytes after it are read
// again), and to the comment's end inside "/*!".
bool ClientStatements::shortArgumentOtherwise()
{
    const std::string_view raw(shortRaw_.data(), shortRawSize_);
    const std::string_view delimiter(delimiter_.data(), delimiterSize_);
    const size_t found = shortRawOver_ || serverComment_ ? std::string_view::npos : raw.find(delimiter);
    if (found != std::string_view::npos)
    {
        giveBack(raw.substr(found + delimiter.size()));
        mode_ = Mode::Code;
        if (shortAtStart_)
            endStatement(*ends_);
        else
            drop(commandBegin_, done_);
        return true;
    }
    // (The delimiter may begin in the argument's last bytes.)
    if (!shortRawOver_ && !serverComment_)
        giveBack(raw.substr(raw.size() - std::min(raw.size(), delimiter.size() - 1)));
    mode_ = Mode::SkipArgument;
    skipAtStart_ = shortAtStart_;
    return true;
}

// The argument of a backslash command other than \d, which the client
// skips: up to the delimiter (skipped too: it ends nothing) or the line's
// end; inside "/*!", up to its "*/" or the line's end.
bool ClientStatements::stepSkipArgument(bool eof, std::vector<std::uint64_t> & ends)
{
    const int c = at(0, eof);
    bool done = c == '\n';
    if (!done && serverComment_ && c == '*')
    {
        const int next = at(1, eof);
        if (next == kMore)
            return false;
        done = next == '/';
    }
    else if (!done && !serverComment_)
    {
        const int delimiter = delimiterAhead(eof, true);
        if (delimiter == kMore)
            return false;
        if (delimiter == 1)
        {
            consume(delimiterSize_);
            done = true;
        }
    }
    if (!done)
    {
        consume(1);
        return true;
    }
    mode_ = Mode::Code;
    if (skipAtStart_)
        endStatement(ends);
    else
        drop(commandBegin_, done_);
    skipAtStart_ = false;
    return true;
}

// A UTF-8 byte order mark opening the script: the client skips it.
bool ClientStatements::byteOrderMark(bool eof, std::vector<std::uint64_t> & ends)
{
    const int second = at(1, eof);
    const int third = second == 0xBB ? at(2, eof) : kEnd;
    if (second == kMore || third == kMore)
        return false;
    if (third != 0xBF)
    {
        codeByte(static_cast<char>(0xEF), false);
        consume(1);
        return true;
    }
    consume(3);
    lineBlank_ = true; // the first line's command is still at its start
    endStatement(ends);
    return true;
}

namespace
{

// The client's named commands, and whether each takes an argument.
struct NamedCommand
{
    std::string_view name;
    bool argument;
};

constexpr NamedCommand kNamedCommands[] = {
    {"?", true},      {"CLEAR", false}, {"CONNECT", true},  {"EDIT", false},     {"EGO", false},       {"EXIT", false},
    {"GO", false},    {"HELP", true},   {"NOPAGER", false}, {"NOTEE", false},    {"PAGER", true},      {"PRINT", false},
    {"PROMPT", true}, {"QUIT", false},  {"REHASH", false},  {"SOURCE", true},    {"STATUS", false},    {"SYSTEM", true},
    {"TEE", true},    {"USE", true},    {"CHARSET", true},  {"WARNINGS", false}, {"NOWARNING", false},
};

// Names that may be the client's command: one not every client has, and
// DELIMITER spelt otherwise (as DELIMITER itself it is a command of its own).
constexpr NamedCommand kOtherCommands[] = {{"SANDBOX", false}, {"DELIMITER", true}};

// A name's bytes and a CR the client drops at its line's end.
constexpr size_t kLongestCommand = 10;

// Whether some named command's name begins with `prefix`.
bool commandBegins(std::string_view prefix)
{
    for (const NamedCommand & command : kNamedCommands)
        if (command.name.starts_with(prefix))
            return true;
    return false;
}

// Whether `word` may be the client's `name`, a CR after it (at its line's
// end: the client drops it); with `prefix`, the first bytes of such a word.
bool mayBeName(std::string_view word, std::string_view name, bool prefix)
{
    if (word.size() > name.size() + 1 || (!prefix && word.size() < name.size()))
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (i == name.size() ? word[i] != '\r' : !mayBeLetter(word[i], name[i]))
            return false;
    return true;
}

// The command that a line's first word (ASCII upper case) may be, when it
// is no command name here; `lineEnd`, the line ends after it.
const NamedCommand * mayBeCommand(std::string_view word, bool lineEnd)
{
    if (!lineEnd && word.ends_with('\r'))
        return nullptr;
    for (const auto * list : {std::begin(kNamedCommands), std::begin(kOtherCommands)})
    {
        const auto * end = list == std::begin(kNamedCommands) ? std::end(kNamedCommands) : std::end(kOtherCommands);
        for (const auto * command = list; command != end; ++command)
            if (mayBeName(word, command->name, false))
                return command;
    }
    return nullptr;
}

// Whether a line's first word beginning with `prefix` may be a command.
bool mayBeginCommand(std::string_view prefix)
{
    for (const NamedCommand & command : kNamedCommands)
        if (mayBeName(prefix, command.name, true))
            return true;
    for (const NamedCommand & command : kOtherCommands)
        if (mayBeName(prefix, command.name, true))
            return true;
    return false;
}

} // namespace

// At a line's first non-blank byte, before the statement's first code: when
// a named command's word is here (up to a space, a tab or the line's end),
// its line is read as a command until it proves not one. kMore when that
// needs bytes not read yet, else 0.
int ClientStatements::namedCommandAhead(bool eof)
{
    std::array<char, kLongestCommand> word{};
    size_t size = 0;
    int b = 0;
    bool known = true;
    bool plain = true;
    for (;; ++size)
    {
        b = at(size, eof);
        if (b == kMore)
            return kMore;
        if (b == kEnd || b == ' ' || b == '\t' || b == '\n')
            break;
        if (size == kLongestCommand)
            return 0;
        word[size] = AsciiUpper(static_cast<char>(b));
        plain = plain && b < 0x80 && b != '\r';
        const std::string_view prefix(word.data(), size + 1);
        known = known && commandBegins(prefix);
        // (ASCII bytes alone begin another name only as they spell it.)
        const bool other = plain
            ? std::string_view("SANDBOX").starts_with(prefix) || std::string_view("DELIMITER").starts_with(prefix)
            : mayBeginCommand(prefix);
        if (!known && !other)
            return 0;
    }
    const std::string_view name(word.data(), size);
    const auto * command = std::find_if(std::begin(kNamedCommands), std::end(kNamedCommands),
                                        [&](const NamedCommand & known) { return known.name == name; });
    if (command == std::end(kNamedCommands))
    {
        command = mayBeCommand(name, b == kEnd || b == '\n');
        const int otherwise = command == nullptr ? 0 : doubtHere(Doubt::Command);
        if (otherwise != 1)
            return otherwise;
        if (command->name == "DELIMITER")
        {
            lineColumn_ = done_ - lineStart_ + size;
            consume(size);
            mode_ = Mode::CommandLine;
            argument_ = Argument(true);
            clientArgument_ = Argument(false);
            heldCr_ = false;
            return 0;
        }
    }
    commandLine_ = true;
    commandSystem_ = command->name == "SYSTEM";
    systemSpace_ = false;
    commandParams_ = command->argument;
    commandName_ = static_cast<std::uint8_t>(size);
    commandFound_ = false;
    commandQuote_ = 0;
    lineLast_ = '\0';
    lineDelimiter_ = delimiter_;
    lineDelimiterSize_ = delimiterSize_;
    lineDelimiterDead_ = delimiterDead_;
    lineTailSize_ = 0;
    heldSize_ = 0;
    return 0;
}

// A byte of a line that may be a named command: "\g" or the delimiter
// anywhere, anything after a command that takes no argument, or an
// argument that begins with a quote the line leaves open, makes it none;
// its line's end makes it one.
void ClientStatements::lineByte(char b, std::uint64_t at)
{
    if (commandFound_)
        return;
    if (commandSystem_ && !systemSpace_ && commandName_ == 0 && b == ' ')
        systemSpace_ = true, systemBegin_ = at;
    if (b == '\n')
    {
        if (commandQuote_ != '\n' && commandQuote_ != 0 && mode_ == Mode::Quoted)
        {
            commandDecided(false);
            return;
        }
        commandFound_ = true;
        return;
    }
    if (commandName_ == 0 && commandParams_ && commandQuote_ == 0 && !isBlank(b))
        commandQuote_ = b == '\'' || b == '"' || b == '`' ? b : '\n';
    bool none = (lineLast_ == '\\' && b == 'g') || (commandName_ == 0 && !commandParams_ && !isBlank(b));
    lineLast_ = b;
    if (commandName_ > 0)
        --commandName_;
    if (lineTailSize_ == kLongestDelimiter)
        std::memmove(lineTail_.data(), lineTail_.data() + 1, --lineTailSize_);
    lineTail_[lineTailSize_++] = b;
    const std::string_view tail(lineTail_.data(), lineTailSize_);
    none = none || tail.ends_with(std::string_view(lineDelimiter_.data(), lineDelimiterSize_));
    if (none)
        commandDecided(false);
}

// The line proved a command (its ends, delimiter and quotes undone: the
// statement ends past it) or not one (the ends found on it stand).
void ClientStatements::commandDecided(bool command)
{
    commandLine_ = false;
    commandFound_ = false;
    if (!command)
    {
        for (size_t i = 0; i < heldSize_; ++i)
            report(*ends_, held_[i]);
        heldSize_ = 0;
        return;
    }
    heldSize_ = 0;
    delimiter_ = lineDelimiter_;
    delimiterSize_ = lineDelimiterSize_;
    delimiterDead_ = lineDelimiterDead_;
    mode_ = Mode::Code;
    serverComment_ = false;
    executable_ = false;
    skipAtStart_ = false;
    endWord(kEnd);
    endStatement(*ends_);
}

// An end found; held while a line may yet prove a command (a few: more on
// such a line join the statements between them).
void ClientStatements::pushEnd(std::vector<std::uint64_t> & ends)
{
    if (!commandLine_)
        report(ends, done_);
    else if (heldSize_ < held_.size())
        held_[heldSize_++] = done_;
}

// Reports an end, once: a command line decided where a statement ended
// (an empty one after it) ends nothing more.
void ClientStatements::report(std::vector<std::uint64_t> & ends, std::uint64_t end)
{
    if (end <= reported_)
        return;
    ends.push_back(end);
    reported_ = end;
}

// Decides the first n undecided bytes.
void ClientStatements::consume(size_t n)
{
    executableSlash_ = false;
    const bool buffered = argumentStatement_ && (mode_ == Mode::Code || mode_ == Mode::Quoted);
    for (size_t i = 0; i < n; ++i)
    {
        const char b = static_cast<char>(at(i, false));
        if (b == '\n')
            lineBlank_ = true, lineStart_ = done_ + i + 1;
        else if (!isBlank(b))
            lineBlank_ = false, content_ = true;
        // (The client joins a DELIMITER line to the next without its line's end.)
        if (buffered && !(b == '\n' && argumentLine_ && mode_ == Mode::Code))
            argument_.feed(b);
        argumentLine_ = argumentLine_ && b != '\n';
        if (commandLine_)
            lineByte(b, done_ + i);
        // (Only a line's end and its first bytes, or a shell's space, are looked at.)
        if (b == '\n' || lineWord_ < 9 || shellNamed_)
            follow(done_ + i, std::string_view(&b, 1));
        else
            followed_ = std::max(followed_, done_ + i + 1);
    }
    const size_t kept = std::min<size_t>(n, pendingSize_);
    pendingSize_ = static_cast<std::uint8_t>(pendingSize_ - kept);
    std::memmove(pending_.data(), pending_.data() + kept, pendingSize_);
    input_.remove_prefix(n - kept);
    done_ += n;
    if (commandFound_)
        commandDecided(true);
}

void ClientStatements::enter(Mode mode, size_t n)
{
    mode_ = mode;
    consume(n);
}

void ClientStatements::endStatement(std::vector<std::uint64_t> & ends)
{
    pushEnd(ends);
    lineWord_ = 0; // (a statement's first bytes are read as a line's)
    content_ = false;
    code_ = false;
    firstToken_ = true;
    argumentStatement_ = false;
    shortAtStart_ = false;
    inWord_ = false;
    versionDigits_ = 0;
    head_ = ProgramHead();
    program_ = false;
    blocks_ = ClientBlocks();
    inner_ = Inner::Off;
}

void ClientStatements::setDelimiter(const Argument & argument)
{
    setDelimiterTo(argument.value(), false);
}

// The delimiter becomes `value` (unless empty); `dead`: one never found.
void ClientStatements::setDelimiterTo(std::string_view value, bool dead)
{
    if (value.empty())
        return;
    std::memcpy(delimiter_.data(), value.data(), value.size());
    delimiterSize_ = static_cast<std::uint8_t>(value.size());
    delimiterDead_ = dead;
}

// A byte of code that no rule of the client's took: a word's, a blank or a
// punctuation mark (the digits of an executable comment's version and its
// "*/" are blanks).
void ClientStatements::codeByte(char c, bool slash)
{
    if (versionDigits_ > 0 && isDigit(c))
    {
        --versionDigits_;
        code_ = true;
        return;
    }
    versionDigits_ = 0;
    if (isWordByte(c))
    {
        if (!inWord_)
        {
            inWord_ = true;
            wordSize_ = 0;
            number_ = isDigit(c);
        }
        if (wordSize_ < kWordBytes)
            word_[wordSize_] = AsciiUpper(c);
        ++wordSize_;
        code_ = true;
        return;
    }
    endWord(static_cast<unsigned char>(c));
    if (isBlank(c) || (slash && c == '/'))
        return;
    code_ = true;
    emit(BlockToken::Kind::Punctuation, {}, c);
}

// The word being read ends before `next`. A statement's first word
// DELIMITER, a blank after it, makes the statement that command.
void ClientStatements::endWord(int next)
{
    if (!inWord_)
        return;
    inWord_ = false;
    if (number_)
        return emit(BlockToken::Kind::Literal, {}, '\0');
    if (wordSize_ > kWordBytes)
        return emit(BlockToken::Kind::Name, {word_.data(), kWordBytes}, '\0');
    const std::string_view text(word_.data(), wordSize_);
    if (firstToken_ && text == "DELIMITER" && next != kEnd && isBlank(next))
    {
        argumentStatement_ = true;
        argumentLine_ = true;
        argument_ = Argument(false);
    }
    emit(BlockToken::Kind::Word, text, '\0');
}

namespace
{

void feedHead(ProgramHead & head, const BlockToken & token)
{
    switch (token.kind)
    {
        case BlockToken::Kind::Word:
            return head.word(token.text);
        case BlockToken::Kind::Name:
            return head.quotedName(token.text);
        case BlockToken::Kind::Literal:
            return head.quoted();
        case BlockToken::Kind::Punctuation:
            return head.punctuation(token.punctuation);
    }
}

bool isProgramKind(const BlockToken & token)
{
    return token.is("PROCEDURE") || token.is("FUNCTION") || token.is("TRIGGER") || token.is("EVENT")
        || token.is("PACKAGE");
}

} // namespace

// A token of the statement's code: to the program head until it recognises
// one, then to the blocks.
void ClientStatements::emit(BlockToken::Kind kind, std::string_view text, char punctuation)
{
    firstToken_ = false;
    const BlockToken token{kind, text, punctuation};
    if (program_)
    {
        blocks_.token(token);
        return innerToken(token);
    }
    feedHead(head_, token);
    if (head_.program())
    {
        program_ = true;
        blocks_.start(token);
    }
}

// A token of a statement inside the program, after a ';': once it is the
// head of a program the server refuses there, the blocks are that
// program's (those open before it never close).
void ClientStatements::innerToken(const BlockToken & token)
{
    if (inner_ == Inner::Off)
        return;
    if (executable_) // a version the server does not reach makes it a comment
    {
        inner_ = Inner::Off;
        return;
    }
    if (inner_ == Inner::Head)
    {
        feedHead(innerHead_, token);
        if (!innerHead_.program() && !innerHead_.settled())
            return;
        if (!innerHead_.program() || !isProgramKind(token))
        {
            inner_ = Inner::Off;
            return;
        }
        inner_ = Inner::Candidate;
        innerBlocks_.start(token);
    }
    else
        innerBlocks_.token(token);
    if (innerBlocks_.refusedInside())
    {
        blocks_ = innerBlocks_;
        inner_ = Inner::Off;
    }
}

} // namespace sqlmask
