#pragma once

#include <string>
#include <string_view>

/// Request text as the log may keep it: every password of an account
/// statement masked, as vexo::sql::myparser::maskPasswords does. Text that
/// cannot hold one (the usual DDL) is copied without being lexed.
std::string loggableText(std::string_view text);

/// The same without a copy when nothing is masked: the text itself, or the
/// masked copy that the object keeps.
class LoggableText
{
public:
    /// `may_hold_secrets` false: the caller knows that the text, a part of
    /// a text that holds none, has nothing to mask, so it is not even scanned.
    explicit LoggableText(std::string_view text, bool may_hold_secrets = true);

    std::string_view view() const { return masked_ ? std::string_view(copy_) : text_; }
    /// Whether the text went through the masking: it may hold a password.
    bool masked() const { return masked_; }

private:
    std::string_view text_;
    std::string copy_;
    bool masked_ = false;
};
