/*
 * Checks the decoders of the controller's JSON requests and the text they are logged as. Envelope
 * and job fields are looked up without regard to key case, with an exact spelling winning, and
 * each field must have its own JSON kind; text fields have byte limits. Errors name a key, offset
 * or limit but never a value. MaskedForLog re-serialises a request with every password replaced
 * and cuts it to kMaxLoggedRequestBytes. ParseDecimal turns decimal text into an integer, giving 0
 * for anything it does not accept.
 */
#include "dump/decode/request_json.h"

#include <gtest/gtest.h>

#include <string>

namespace dump
{
namespace
{

// Type() is the low byte of MsgType: 257 and -255 both end in byte 0x01 and give 1. A null type or
// data, or a whole document of null, leaves the defaults of 0 and empty. A type given as a string,
// a fraction, an exponent form or a value beyond int64 fails, and so do trailing text and an
// unclosed object.
TEST(RequestJson, EnvelopeKeysAndKinds)
{
    struct Case
    {
        const char * text;
        bool ok;
        int64_t type;
        uint8_t low;
        const char * data;
    } cases[] = {
        {R"({"type":1,"data":"{}"})", true, 1, 1, "{}"},
        {R"({"TYPE":257,"Data":"x"})", true, 257, 1, "x"},
        {R"({"type":-255})", true, -255, 1, ""},
        {R"({"Type":2,"type":1})", true, 1, 1, ""}, // the exact key wins
        {R"({"type":1,"Type":2})", true, 1, 1, ""},
        {R"({"TyPe":8,"other":[1,{"a":2}]})", true, 8, 8, ""},
        {R"({"type":null,"data":null})", true, 0, 0, ""},
        {"null", true, 0, 0, ""},
        {R"( {"type" : 0 , "data" : "a\"b"} )", true, 0, 0, "a\"b"},
        {R"({"type":"1"})", false, 0, 0, ""},
        {R"({"type":1.5})", false, 0, 0, ""},
        {R"({"type":1e2})", false, 0, 0, ""},
        {R"({"type":18446744073709551615})", false, 0, 0, ""},
        {R"({"data":5})", false, 0, 0, ""},
        {R"({"DATA":{}})", false, 0, 0, ""}, // a wrong kind under any spelling fails
        {R"([1])", false, 0, 0, ""},
        {R"("text")", false, 0, 0, ""},
        {"", false, 0, 0, ""},
        {R"({"type":1} x)", false, 0, 0, ""},
        {R"({"type":1)", false, 0, 0, ""},
    };
    for (const Case & c : cases)
    {
        SCOPED_TRACE(c.text);
        UnixCommMsg msg;
        Status st = DecodeUnixCommMsg(c.text, msg);
        ASSERT_EQ(st.ok(), c.ok) << st.message();
        if (!c.ok)
            continue;
        EXPECT_EQ(msg.MsgType, c.type);
        EXPECT_EQ(msg.Type(), c.low);
        EXPECT_EQ(msg.MsgData, c.data);
    }
}

// Every job field is a JSON string, even the port and position, and is kept as given; a key
// spelled DUMP_HOST still fills DumpHost, and an unknown key with an object value is skipped.
TEST(RequestJson, DumpJobFieldsAreStrings)
{
    DumpJobMsg job;
    ASSERT_TRUE(DecodeDumpJobMsg(R"({"job_type":"0","DUMP_HOST":"h","dump_port":"3307",
      "dump_user":"u","dump_pwd":"p","dump_binlog_file":"f","dump_binlog_pos":"4",
      "dump_tables":"db.*","exclude_gtids":"0-1-2","hex_blob":"1",
      "table_column_infos":"[]","unknown":{"x":1}})",
                                 job)
                    .ok());
    EXPECT_EQ(job.JobType, "0");
    EXPECT_EQ(job.DumpHost, "h");
    EXPECT_EQ(job.DumpPort, "3307");
    EXPECT_EQ(job.DumpUser, "u");
    EXPECT_EQ(job.DumpPwd, "p");
    EXPECT_EQ(job.DumpBinlogFile, "f");
    EXPECT_EQ(job.DumpBinlogPos, "4");
    EXPECT_EQ(job.DumpTables, "db.*");
    EXPECT_EQ(job.ExcludeGtids, "0-1-2");
    EXPECT_EQ(job.HexBlob, "1");
    EXPECT_EQ(job.TableColumnInfos, "[]");

    DumpJobMsg numeric;
    // A number where a string field belongs fails instead of being converted.
    EXPECT_FALSE(DecodeDumpJobMsg(R"({"dump_port":3307})", numeric).ok());
}

TEST(RequestJson, ConfigAndQueryAnswer)
{
    DumpConfig cfg;
    // Config keys match in any case, as "HostName" shows; the query answer refuses a numeric
    // msg_deal.
    ASSERT_TRUE(DecodeDumpConfig(R"({"local_ip":"10.0.0.1","HostName":"box"})", cfg).ok());
    EXPECT_EQ(cfg.LocalIp, "10.0.0.1");
    EXPECT_EQ(cfg.HostName, "box");

    RspQueryMsg rsp;
    ASSERT_TRUE(DecodeRspQueryMsg(R"({"msg_deal":"0","table_column_infos":"[]"})", rsp).ok());
    EXPECT_EQ(rsp.MsgDeal, "0");
    EXPECT_EQ(rsp.TableColumnInfos, "[]");
    EXPECT_FALSE(DecodeRspQueryMsg(R"({"msg_deal":0})", rsp).ok());
}

TEST(RequestJson, ErrorsNeverQuoteTheRequest)
{
    // The password shows up in a syntax error (missing comma, bare word), under an unknown key, as
    // a wrong kind and in a non-object document; in each of these failing cases the message must
    // not contain it.
    const char * texts[] = {
        R"({"dump_pwd":"hunter2" "x"})",
        R"({"dump_pwd":hunter2})",
        R"({"hunter2":1,"dump_pwd":["hunter2"]})",
        R"(["hunter2"])",
    };
    for (const char * text : texts)
    {
        DumpJobMsg job;
        Status st = DecodeDumpJobMsg(text, job);
        ASSERT_FALSE(st.ok()) << text;
        EXPECT_EQ(st.message().find("hunter2"), std::string::npos) << st.message();
    }
}

TEST(RequestJson, ParseErrorNamesOffsetAndReason)
{
    UnixCommMsg msg;
    Status st = DecodeUnixCommMsg(R"({"type":1,})", msg);
    // Offset 10 is the '}' that follows the trailing comma, counting from 0.
    EXPECT_EQ(st.message(), "invalid JSON at offset 10: Missing a name for object member.");
    st = DecodeUnixCommMsg(R"({"type":"x"})", msg);
    // A kind mismatch names the key and the target type, not the value given.
    EXPECT_EQ(st.message(), R"(json: cannot decode string into "type" (a 64-bit integer))");
}

// A megabyte of '[' fails both unclosed and closed. MaskedForLog treats the closed text as valid
// JSON and cuts it, but reports the text one byte short as invalid, with its full length.
TEST(RequestJson, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    std::string deep(1 << 20, '[');
    UnixCommMsg msg;
    EXPECT_FALSE(DecodeUnixCommMsg(deep, msg).ok());
    deep += std::string(1 << 20, ']');
    EXPECT_FALSE(DecodeUnixCommMsg(deep, msg).ok());
    EXPECT_EQ(MaskedForLog(deep.substr(0, deep.size() - 1)), "(not valid JSON, 2097151 bytes)");
    std::string masked = MaskedForLog(deep);
    EXPECT_LE(masked.size(), kMaxLoggedRequestBytes);
    EXPECT_TRUE(masked.ends_with("... (cut, 2097152 bytes)")) << masked.substr(masked.size() - 40);
}

// A request field longer than its limit fails the request; the error names
// the field and the limit, never the value.
TEST(RequestJson, OverlongFieldsAreRefused)
{
    struct Case
    {
        const char * key;
        size_t limit;
    } cases[] = {
        {"dump_host", kMaxHostBytes},
        {"dump_port", kMaxNumberTextBytes},
        {"dump_user", kMaxUserBytes},
        {"dump_pwd", kMaxPasswordBytes},
        {"dump_binlog_file", kMaxBinlogFileBytes},
        {"dump_tables", kMaxTableFilterBytes},
        {"exclude_gtids", kMaxGtidSetBytes},
        {"table_column_infos", kMaxLayoutsBytes},
        {"JOB_TYPE", kMaxNumberTextBytes},
    };
    for (const Case & c : cases)
    {
        SCOPED_TRACE(c.key);
        DumpJobMsg job;
        // A value of exactly the limit is accepted and one byte more fails, so each limit is
        // inclusive.
        std::string fits = std::string(R"({")") + c.key + R"(":")" + std::string(c.limit, 'h') + R"("})";
        EXPECT_TRUE(DecodeDumpJobMsg(fits, job).ok());
        std::string over = std::string(R"({")") + c.key + R"(":")" + std::string(c.limit + 1, 'h') + R"("})";
        Status st = DecodeDumpJobMsg(over, job);
        ASSERT_FALSE(st.ok());
        // The error names the key in lower case whatever spelling the request used, as JOB_TYPE
        // shows.
        std::string key = c.key == std::string("JOB_TYPE") ? "job_type" : c.key;
        EXPECT_EQ(st.message(), "json: \"" + key + "\" is longer than " + std::to_string(c.limit) + " bytes");
    }
    // The config's host name and the answer's msg_deal have limits too.
    DumpConfig cfg;
    EXPECT_FALSE(DecodeDumpConfig(R"({"hostname":")" + std::string(kMaxHostBytes + 1, 'h') + R"("})", cfg).ok());
    RspQueryMsg answer;
    EXPECT_FALSE(
        DecodeRspQueryMsg(R"({"msg_deal":")" + std::string(kMaxNumberTextBytes + 1, '0') + R"("})", answer).ok());
}

// However long the request, its logged text stays within 2 KiB, passwords
// masked; a short one is logged whole.
TEST(RequestJson, LoggedRequestIsCutTo2KiB)
{
    std::string host(30 << 20, 'h');
    std::string request = R"({"dump_pwd":"secret","dump_host":")" + host + R"(","dump_user":"u"})";
    std::string logged = MaskedForLog(request);
    EXPECT_LE(logged.size(), kMaxLoggedRequestBytes);
    // The password is masked before the cut, and the cut note gives the full request size.
    EXPECT_TRUE(logged.starts_with(R"({"dump_pwd":"******","dump_host":"hhh)")) << logged.substr(0, 60);
    EXPECT_TRUE(logged.ends_with("... (cut, " + std::to_string(request.size()) + " bytes)"));

    std::string wide = R"({"a":")";
    for (int i = 0; i < 1000; ++i)
        wide += "\u00e9"; // two bytes each once written
    wide += R"("})";
    logged = MaskedForLog(wide);
    EXPECT_LE(logged.size(), kMaxLoggedRequestBytes);
    std::string kept = logged.substr(0, logged.find("..."));
    // Each é takes two bytes once written, and the prefix after the 6-byte {"a":" must be even, so
    // the cut falls between characters.
    EXPECT_EQ((kept.size() - 6) % 2, 0u) << "a character was split"; // after {"a":" come whole characters
    // Five thousand short array elements are cut just like one long string.
    std::string many = "[";
    for (int i = 0; i < 5000; ++i)
        many += (i ? ",1" : "1");
    many += "]";
    EXPECT_LE(MaskedForLog(many).size(), kMaxLoggedRequestBytes);
    EXPECT_EQ(MaskedForLog(R"({"x":[1,2]})"), R"({"x":[1,2]})");
}

// ParseDecimal accepts an optional sign followed only by decimal digits, leading zeros allowed. A
// space, a second sign, a lone sign, hex, empty text or a value beyond int64 gives 0, and
// INT64_MAX itself is kept.
TEST(RequestJson, ParseDecimalLikeTheController)
{
    struct Case
    {
        const char * text;
        int64_t value;
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {"-1", -1},
        {"+5", 5},
        {"007", 7},
        {"abc", 0},
        {"", 0},
        {" 1", 0},
        {"1 ", 0},
        {"1x", 0},
        {"+-1", 0},
        {"-", 0},
        {"+", 0},
        {"0x10", 0},
        {"99999999999999999999", 0},
        {"9223372036854775807", INT64_MAX},
    };
    for (const Case & c : cases)
        EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
}

TEST(RequestJson, PasswordIsMaskedWhateverItsSpelling)
{
    struct Case
    {
        const char * text;
        const char * logged;
    } cases[] = {
        {R"({"type":1,"dump_pwd":"secret"})", R"({"type":1,"dump_pwd":"******"})"},
        {R"({"DUMP_PWD":"secret"})", R"({"DUMP_PWD":"******"})"},
        {R"({"dump\u005fpwd":"secret"})", R"({"dump_pwd":"******"})"},
        {R"({"dump_pwd":"se\u0063ret"})", R"({"dump_pwd":"******"})"},
        {R"({"dump_pwd":{"a":["secret",{"b":1}]},"x":2})", R"({"dump_pwd":"******","x":2})"},
        {R"({"a":{"Dump_Pwd":"secret"},"n":1.50})", R"({"a":{"Dump_Pwd":"******"},"n":1.50})"},
        {R"({"dump_pwd":"a","Dump_pwd":"b"})", R"({"dump_pwd":"******","Dump_pwd":"******"})"},
        {R"({ "dump_host" : "h\n" })", R"({"dump_host":"h\n"})"},
        {R"({"dump_pwd":"secret")", "(not valid JSON, 20 bytes)"},
        {R"(secret)", "(not valid JSON, 6 bytes)"},
    };
    for (const Case & c : cases)
    {
        std::string logged = MaskedForLog(c.text);
        EXPECT_EQ(logged, c.logged) << c.text;
        EXPECT_EQ(logged.find("secret"), std::string::npos);
    }
}

} // namespace
} // namespace dump
