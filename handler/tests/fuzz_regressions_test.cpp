/*
 * Feeds fuzz inputs to quistor_fuzz::HandleRequest outside the fuzzer. No output is checked; a
 * test passes when every input is handled without crashing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "handler/fuzz/fuzz_entries.h"

/// Replays the seeds and every saved finding of the service's fuzz target
/// through the same entry point the fuzzer ran.

namespace
{

void replay(const std::string & bytes)
{
    quistor_fuzz::HandleRequest(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

TEST(FuzzRegressions, SavedInputs)
{
    // directory_iterator throws if the directory is missing, and an empty one fails the count
    // check, so an absent corpus cannot pass silently.
    const std::filesystem::path corpus = std::filesystem::path(HANDLER_FUZZ_CORPUS) / "sql_handler_fuzz";
    size_t replayed = 0;
    for (const auto & entry : std::filesystem::directory_iterator(corpus))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        replay(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        ++replayed;
    }
    EXPECT_GT(replayed, 0u);
}

TEST(FuzzRegressions, EdgeInputs)
{
    // An empty input, single bytes, an unclosed quote, embedded NULs and 5000 open parentheses.
    for (const std::string & input :
         {std::string(), std::string("m"), std::string("m;"), std::string("\0\0", 2), std::string("m'"),
          std::string("mSELECT 1;") + std::string(1, '\0') + "x", std::string("t") + std::string(5000, '(')})
        replay(input);
}

}
