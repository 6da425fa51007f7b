#include "dump/query_status.h"

#include <cstddef>

namespace dump
{
namespace
{

constexpr unsigned kSqlModeCode = 1;
constexpr size_t kUnknown = static_cast<size_t>(-1);

// Reads the block front to back; every read is checked against its end.
class StatusReader
{
public:
    explicit StatusReader(std::string_view block) : block_(block) { }

    // The next byte; false past the end.
    bool byte(unsigned & out)
    {
        if (at_ >= block_.size())
            return false;
        out = static_cast<unsigned char>(block_[at_++]);
        return true;
    }
    // Skips `n` bytes; false when fewer are left.
    bool skip(size_t n)
    {
        if (n > block_.size() - at_)
            return false;
        at_ += n;
        return true;
    }
    // Skips a text of one length byte and its bytes.
    bool skipCountedText()
    {
        unsigned length = 0;
        return byte(length) && skip(length);
    }
    // Skips a text ended by a NUL byte.
    bool skipNulText()
    {
        size_t nul = block_.find('\0', at_);
        if (nul == std::string_view::npos)
            return false;
        at_ = nul + 1;
        return true;
    }
    // Eight bytes, least significant first.
    bool le64(std::uint64_t & out)
    {
        if (block_.size() - at_ < 8)
            return false;
        out = 0;
        for (size_t i = 0; i < 8; ++i)
            out |= std::uint64_t(static_cast<unsigned char>(block_[at_ + i])) << (8 * i);
        at_ += 8;
        return true;
    }

private:
    std::string_view block_;
    size_t at_ = 0;
};

// The fixed size of the value of status variable `code`; kUnknown for the
// variables of varying size and for codes this reader does not know.
size_t fixedSize(unsigned code)
{
    switch (code)
    {
        case 0:  // flags2
        case 3:  // auto_increment increment and offset
        case 10: // master data written
            return 4;
        case 1:   // sql_mode
        case 9:   // table map for update
        case 17:  // DDL logged with xid
        case 129: // xid
            return 8;
        case 4: // character sets of the client, connection and server
            return 6;
        case 7:  // lc_time_names
        case 8:  // database character set
        case 18: // default utf8mb4 collation
            return 2;
        case 13:  // microseconds
        case 128: // high-resolution time
            return 3;
        case 16:  // explicit_defaults_for_timestamp
        case 19:  // sql_require_primary_key
        case 20:  // default table encryption
        case 130: // GTID flags
            return 1;
        default:
            return kUnknown;
    }
}

// Skips the value of a variable of varying size. `known` is false for a code
// this reader does not know.
bool skipVarying(StatusReader & reader, unsigned code, bool & known)
{
    known = true;
    switch (code)
    {
        case 2: // catalog: counted text and a NUL
            return reader.skipCountedText() && reader.skip(1);
        case 5: // time zone
        case 6: // catalog without NUL
            return reader.skipCountedText();
        case 11: // invoker: user, then host
            return reader.skipCountedText() && reader.skipCountedText();
        case 12: // updated databases: a count, then NUL-ended names
        {
            constexpr unsigned kOverMaxDatabases = 254;
            unsigned count = 0;
            if (!reader.byte(count))
                return false;
            for (unsigned i = 0; count != kOverMaxDatabases && i < count; ++i)
                if (!reader.skipNulText())
                    return false;
            return true;
        }
        default:
            known = false;
            return true;
    }
}

} // namespace

std::optional<std::uint64_t> SqlModeFromStatus(std::string_view status)
{
    StatusReader reader(status);
    std::optional<std::uint64_t> mode;
    unsigned code = 0;
    while (reader.byte(code))
    {
        if (code == kSqlModeCode)
        {
            std::uint64_t value = 0;
            if (!reader.le64(value))
                return std::nullopt;
            mode = value; // a later entry wins, as for the server
            continue;
        }
        const size_t size = fixedSize(code);
        if (size != kUnknown)
        {
            if (!reader.skip(size))
                return std::nullopt;
            continue;
        }
        bool known = false;
        if (!skipVarying(reader, code, known))
            return std::nullopt;
        if (!known)
            break; // the server, too, skips everything from an unknown code on
    }
    return mode;
}

} // namespace dump
