#pragma once

#include <string_view>

/// The words that make a text worth reading for secrets: IDENTIFIED,
/// CHALLENGE_RESPONSE, PASSWORD (also inside a longer word such as
/// MASTER_PASSWORD) and CONNECTION, ASCII letter case aside.

/// Whether `text` holds one of the secret words anywhere, quoted or not: a
/// quick look at its bytes, without reading its tokens.
bool holdsSecretWord(std::string_view text);
