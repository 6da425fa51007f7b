#pragma once
// Errors in the agent are values: a Status is either ok or carries the
// error's text, which callers log or print as it is.

#include <string.h>

#include <string>
#include <utility>

namespace dump
{

// The system's text for an errno value; safe from any thread.
inline std::string ErrnoText(int err)
{
    char buf[128];
    return ::strerror_r(err, buf, sizeof buf); // the GNU form returns the text
}

class [[nodiscard]] Status
{
public:
    Status() = default;
    static Status Ok() { return Status(); }
    static Status Error(std::string message) { return Status(std::move(message), true); }
    // "what: <the system's text for err>".
    static Status Errno(const std::string & what, int err) { return Error(what + ": " + ErrnoText(err)); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string & message() const { return message_; }

    // Prefixes the message with context ("connect: " + message).
    Status Wrap(const std::string & context) const { return ok() ? *this : Error(context + ": " + message_); }

private:
    Status(std::string message, bool failed) : message_(std::move(message)), failed_(failed) { }
    std::string message_;
    bool failed_ = false;
};

} // namespace dump
