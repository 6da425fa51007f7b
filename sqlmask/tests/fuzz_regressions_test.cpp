// Replays the saved inputs of the server reading's fuzz target
// (tests/fuzz_corpus/server_reading_fuzz/: the seeds and every finding)
// through the target's own entry point. Each must run cleanly.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sqlmask/fuzz/server_reading_entry.h"

namespace
{

namespace fs = std::filesystem;

std::string readFile(const fs::path & path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegressions, SavedServerReadingInputsRunCleanly)
{
    const fs::path dir = fs::path(SQLMASK_FUZZ_CORPUS) / "server_reading_fuzz";
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    size_t replayed = 0;
    for (const auto & file : fs::directory_iterator(dir))
    {
        if (!file.is_regular_file())
            continue;
        SCOPED_TRACE(file.path().filename().string());
        const std::string input = readFile(file.path());
        sqlmask_fuzz::ServerReadingEntry({reinterpret_cast<const uint8_t *>(input.data()), input.size()});
        ++replayed;
    }
    EXPECT_GT(replayed, 0u);
}

} // namespace
