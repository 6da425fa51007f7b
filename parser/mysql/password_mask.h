#pragma once

#include <string_view>

#include "base/types.h"

namespace vexo::sql::myparser
{

/// The text of a request as it may be written to a log: every password and
/// authentication string of an account statement replaced by '***'. A
/// quoted value is masked when it follows, in a statement that names
/// IDENTIFIED, a word ending in PASSWORD (PASSWORD, MASTER_PASSWORD ...) or
/// CHALLENGE_RESPONSE, one of BY, AS, USING, REPLACE, PASSWORD, "=" or
/// "PASSWORD(" (a character-set introducer such as _utf8mb4 in between
/// changes nothing):
///
///     CREATE USER u IDENTIFIED BY 'pw'                  -> ... IDENTIFIED BY '***'
///     ... IDENTIFIED WITH p AS 'hash' AND BY 'pw'       -> ... AS '***' AND BY '***'
///     SET PASSWORD FOR u = 'new' REPLACE 'old'          -> ... = '***' REPLACE '***'
///
/// A quote left open in such a place masks the rest of the text. Comments
/// are searched as well. Everything else, user and host names, plugin
/// names and comments included, is kept byte for byte. Never throws on bad
/// input; time linear in the text's length.
String maskPasswords(std::string_view text);

}
