#pragma once

#include <string>

/// The system's text for an error number (thread-safe).
std::string systemErrorText(int error);
