#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "handler/describe_sql.h"

/// The description's writer must give the bytes of rapidjson's own writer
/// for every value: its shortcuts only skip work, never change the text.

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

TEST(JsonWriter, EveryByteAsRapidjsonWritesIt)
{
    for (int byte = 0; byte < 256; ++byte)
    {
        const char c = static_cast<char>(byte);
        for (const std::string & value : {std::string(1, c), "ab" + std::string(1, c) + "cd", std::string(3, c)})
        {
            const std::string expected = rapidjsonMember(value);
            EXPECT_EQ(writerMember(value), expected) << "byte " << byte;
            /// The shortcut is taken exactly for the values rapidjson copies as they are.
            EXPECT_EQ(JsonWriter::needsNoEscape(value), expected == R"({"v":")" + value + R"("})") << "byte " << byte;
        }
    }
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
        "\xff\xfe bad utf-8",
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
