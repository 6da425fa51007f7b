#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "handler/describe_sql.h"

/// The description's writer must give the bytes of rapidjson's own writer
/// for every well-formed UTF-8 value: its shortcuts only skip work, never
/// change the text. A value that is not well-formed UTF-8 is repaired
/// first, so that the reply stays JSON for any strict reader.

namespace
{

using corvane::JsonWriter;

/// {"v":value} as rapidjson's writer writes it.
std::string rapidjsonMember(std::string_view value)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    writer.Key("v");
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    writer.EndObject();
    return {text.GetString(), text.GetSize()};
}

/// {"v":value} as the description's writer writes it.
std::string writerMember(std::string_view value)
{
    rapidjson::StringBuffer text;
    JsonWriter writer(text);
    writer.StartObject();
    writer.textMember("v", value);
    writer.EndObject();
    return {text.GetString(), text.GetSize()};
}

/// The string of the member "v" of `json` read back by a strict reader: the
/// text must be JSON in well-formed UTF-8. No value when it is not.
std::optional<std::string> strictlyRead(const std::string & json)
{
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("v") || !document["v"].IsString())
        return std::nullopt;
    const auto & value = document["v"];
    return std::string(value.GetString(), value.GetStringLength());
}

constexpr std::string_view REPLACEMENT = "\xef\xbf\xbd";

TEST(JsonWriter, EveryByteAsRapidjsonWritesIt)
{
    for (int byte = 0; byte < 256; ++byte)
    {
        const char c = static_cast<char>(byte);
        for (const std::string & value : {std::string(1, c), "ab" + std::string(1, c) + "cd", std::string(3, c)})
        {
            /// A byte of 0x80 or more alone is no UTF-8: each one becomes U+FFFD.
            std::string repaired;
            for (const char v : value)
                repaired += static_cast<unsigned char>(v) < 0x80 ? std::string(1, v) : std::string(REPLACEMENT);
            const std::string expected = rapidjsonMember(repaired);
            const std::string written = writerMember(value);
            EXPECT_EQ(written, expected) << "byte " << byte;
            EXPECT_EQ(strictlyRead(written), repaired) << "byte " << byte;
            /// The shortcut is taken exactly for the values rapidjson copies as they are.
            EXPECT_EQ(JsonWriter::needsNoEscape(repaired), expected == R"({"v":")" + repaired + R"("})")
                << "byte " << byte;
        }
    }
}

/// Well-formed sequences stay; every byte that begins none becomes U+FFFD.
TEST(JsonWriter, ValueRepairedToUtf8)
{
    const std::string r(REPLACEMENT);
    const struct
    {
        std::string_view value;
        std::string repaired;
    } cases[] = {
        {"", ""},
        {"orders", "orders"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},         /// U+20AC
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},         /// U+FFFD itself
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"}, /// U+1F600
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"}, /// U+10FFFF, the last code point
        {"\xed\x9f\xbf", "\xed\x9f\xbf"},         /// U+D7FF, before the surrogates
        {"a\x80"
         "b",
         "a" + r + "b"},                          /// stray continuation byte
        {"\xff\xfe bad", r + r + " bad"},         /// bytes UTF-8 never uses
        {"\xc3", r},                              /// cut at the end
        {"\xc3(", r + "("},                       /// cut before ASCII
        {"\xe2\x82", r + r},                      /// a three-byte sequence cut
        {"\xe2\x82\xc3\xa9", r + r + "\xc3\xa9"}, /// cut before a good one
        {"\xc0\xaf", r + r},                      /// overlong '/'
        {"\xe0\x80\xaf", r + r + r},              /// overlong '/'
        {"\xf0\x8f\xbf\xbf", r + r + r + r},      /// overlong U+FFFF
        {"\xed\xa0\x80", r + r + r},              /// surrogate U+D800
        {"\xf4\x90\x80\x80", r + r + r + r},      /// above U+10FFFF
        {"\xf5\x80\x80\x80", r + r + r + r},
        {std::string_view("n\0\xff", 3), std::string("n\0", 2) + r}, /// NUL is no invalid byte
    };
    for (const auto & c : cases)
    {
        std::string scratch;
        EXPECT_EQ(JsonWriter::validUtf8(c.value, scratch), c.repaired) << c.value;
        const std::string written = writerMember(c.value);
        EXPECT_EQ(written, rapidjsonMember(c.repaired)) << c.value;
        EXPECT_EQ(strictlyRead(written), c.repaired) << written;
    }
    /// A well-formed value is handed back as it is, without a copy.
    const std::string_view good = "\xc3\xa9";
    std::string scratch;
    EXPECT_EQ(JsonWriter::validUtf8(good, scratch).data(), good.data());
    EXPECT_TRUE(scratch.empty());
}

/// Control bytes, NUL included, are escaped; the text reads back the same.
TEST(JsonWriter, ControlBytesEscaped)
{
    const std::string value("a\0b\x01"
                            "c\x1f\n\t\"\\\x7f",
                            11);
    const std::string written = writerMember(value);
    EXPECT_EQ(written,
              R"({"v":"a\u0000b\u0001c\u001F\n\t\"\\)"
              "\x7f"
              R"("})");
    EXPECT_EQ(strictlyRead(written), value);
}

TEST(JsonWriter, ValuesAsRapidjsonWritesThem)
{
    const std::string_view values[] = {
        "",
        "orders",
        "a\"b",
        "back\\slash",
        "tab\there",
        "line\nend",
        std::string_view("nul\0byte", 8),
        "\xc3\xa9t\xc3\xa9",
        "`quoted` name",
    };
    for (const auto value : values)
        EXPECT_EQ(writerMember(value), rapidjsonMember(value)) << value;
}

TEST(JsonWriter, DocumentAsRapidjsonWritesIt)
{
    rapidjson::StringBuffer expected_text;
    rapidjson::Writer<rapidjson::StringBuffer> expected(expected_text);
    rapidjson::StringBuffer text;
    JsonWriter writer(text);

    expected.StartObject();
    writer.StartObject();
    for (const int value : {1, 0, -7, 2147483647})
    {
        expected.Key("need_event");
        expected.Int(value);
        writer.intMember("need_event", value);
    }
    expected.Key("tables");
    writer.key("tables");
    expected.StartArray();
    writer.StartArray();
    for (const std::string_view name : {"t1", "t\"2", ""})
    {
        expected.StartObject();
        writer.StartObject();
        expected.Key("table_name");
        expected.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        writer.textMember("table_name", name);
        expected.Key("old");
        writer.key("old");
        expected.StartObject();
        writer.StartObject();
        expected.EndObject();
        writer.EndObject();
        expected.Key("col_type");
        expected.Int(3);
        writer.intMember("col_type", 3);
        expected.EndObject();
        writer.EndObject();
    }
    expected.EndArray();
    writer.EndArray();
    expected.Key("is_exist");
    expected.Int(0);
    writer.intMember("is_exist", 0);
    expected.EndObject();
    writer.EndObject();

    EXPECT_EQ(std::string_view(text.GetString(), text.GetSize()),
              std::string_view(expected_text.GetString(), expected_text.GetSize()));
}

}
