#pragma once
// STAND-IN until branch sqlmask-client is merged: a minimal
// sqlmask::ClientStatements with the library's interface, used only where
// the library does not have sqlmask/client_statements.h yet. Remove this
// file and client_statements_standin.cpp once it has.

#if __has_include("sqlmask/client_statements.h")
#include "sqlmask/client_statements.h"
#else
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sqlmask
{

/// Where a client (mysql, mariadb) ends the statements of a script: at its
/// delimiter outside quoted texts and comments; a DELIMITER line is a
/// command of its own; while the delimiter is ';', a compound block or
/// stored program ends at the ';' after the END that closes it.
class ClientStatements
{
public:
    /// Appends to `ends` the offset just past each statement end in `bytes`,
    /// counted from the script's first byte; `bytes` may be cut anywhere.
    void read(std::string_view bytes, std::vector<std::uint64_t> & ends);
    /// Anything but blanks since the last end.
    bool inStatement() const { return in_statement_; }
    /// Bytes read so far.
    std::uint64_t offset() const { return offset_; }

private:
    enum class Place : std::uint8_t
    {
        Code,
        Apostrophes,
        DoubleQuotes,
        Backquotes,
        LineComment,
        BlockComment,
        DelimiterLine,
    };

    void step(char c, std::vector<std::uint64_t> & ends);
    void code(char c, char p1, char p2, std::vector<std::uint64_t> & ends);
    void word(std::vector<std::uint64_t> & ends);
    void next(char c);
    void end(std::vector<std::uint64_t> & ends);

    Place place_ = Place::Code;
    bool escaped_ = false;
    char last_ = '\0';
    char before_last_ = '\0';
    bool in_statement_ = false;
    std::uint64_t offset_ = 0;
    std::string delimiter_ = ";";
    std::string recent_;
    std::string word_;
    std::string line_;
    unsigned words_ = 0;
    int depth_ = 0;
    bool pending_begin_ = false;
    bool pending_end_ = false;
    bool pending_opener_ = false;
    bool oracle_declare_ = false;
};

} // namespace sqlmask
#endif
