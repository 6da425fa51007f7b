// Replays the saved inputs of the fuzz targets (tests/fuzz_corpus/<target>/:
// the seeds and every finding) through the targets' own entry points, and a
// few findings that are too large to keep as files, built here instead.
// Each input must come back without a crash, hang or sanitizer report.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"

namespace
{

namespace fs = std::filesystem;

using Entry = void (*)(std::span<const uint8_t>);

struct Target
{
    const char * dir; // the fuzz target's name
    Entry entry;
};

const Target kTargets[] = {
    {"controller_frames_fuzz", drovane_fuzz::ControllerFrames},
    {"request_json_fuzz", drovane_fuzz::RequestJson},
    {"row_decoder_fuzz", drovane_fuzz::RowImages},
};

fs::path corpusDir(const char * target)
{
    return fs::path(DROVANE_FUZZ_CORPUS) / target;
}

std::string readFile(const fs::path & path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::span<const uint8_t> bytes(const std::string & s)
{
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

class FuzzRegressions : public ::testing::TestWithParam<Target>
{
protected:
    static void SetUpTestSuite() { drovane_fuzz::QuietLog(); }
};

TEST_P(FuzzRegressions, SavedInputsRunCleanly)
{
    const fs::path dir = corpusDir(GetParam().dir);
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    size_t replayed = 0;
    for (const auto & file : fs::directory_iterator(dir))
    {
        if (!file.is_regular_file())
            continue;
        SCOPED_TRACE(file.path().filename().string());
        std::string input = readFile(file.path());
        GetParam().entry(bytes(input));
        ++replayed;
    }
    EXPECT_GT(replayed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, ::testing::ValuesIn(kTargets),
                         [](const auto & info) { return std::string(info.param.dir); });

// ---- findings built in code ---------------------------------------------------

// A JSON array nested deeper than the stack allows a recursive parser.
std::string deepArray(size_t depth)
{
    return std::string(depth, '[');
}

std::string escapedForJson(const std::string & text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string frame(const std::string & body)
{
    std::string out;
    dump::AppendText(out, body);
    return out;
}

// {"type": type, "data": "<data>"} with data already JSON text.
std::string request(int type, const std::string & data)
{
    return "{\"type\":" + std::to_string(type) + ",\"data\":\"" + escapedForJson(data) + "\"}";
}

constexpr size_t kDeep = 300000;

TEST(FuzzFindings, DeeplyNestedLayoutListIsRefusedNotOverflowed)
{
    drovane_fuzz::QuietLog();
    std::vector<dump::ColumnStatMsg> changes;
    EXPECT_FALSE(dump::DecodeColumnStatMsgs(deepArray(kDeep), changes).ok());
    std::string text = deepArray(kDeep);
    drovane_fuzz::RequestJson(bytes(text));
}

TEST(FuzzFindings, DeeplyNestedLayoutsFromTheControllerLeaveTheAgentRunning)
{
    drovane_fuzz::QuietLog();
    const std::string layouts = escapedForJson(deepArray(kDeep));
    const std::string job = "{\"job_type\":\"0\",\"table_column_infos\":\"" + layouts + "\"}";
    const std::string answer = "{\"msg_deal\":\"0\",\"table_column_infos\":\"" + layouts + "\"}";
    const std::string stream = frame(request(dump::Req_DumpJob, job)) + frame(request(dump::Rsp_QueryMsg, answer));
    drovane_fuzz::ControllerFrames(bytes(stream));
}

TEST(FuzzFindings, DeeplyNestedRequestEnvelopeIsRefused)
{
    drovane_fuzz::QuietLog();
    const std::string stream = frame(deepArray(kDeep)) + frame("{\"type\":0,\"data\":\"" + deepArray(kDeep) + "\"}");
    drovane_fuzz::ControllerFrames(bytes(stream));
    dump::UnixCommMsg envelope;
    EXPECT_FALSE(dump::DecodeUnixCommMsg(deepArray(kDeep), envelope).ok());
    EXPECT_EQ(dump::MaskedForLog(deepArray(kDeep)).rfind("(not valid JSON", 0), 0u);
}

} // namespace
