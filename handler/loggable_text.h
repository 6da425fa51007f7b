#pragma once

#include <string>
#include <string_view>

/// Request text as the log may keep it: every password of an account
/// statement masked, as vexo::sql::myparser::maskPasswords does. Text that
/// cannot hold one (the usual DDL) is copied without being lexed.
std::string loggableText(std::string_view text);
