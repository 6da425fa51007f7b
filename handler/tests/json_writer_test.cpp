#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "handler/describe_sql.h"

/// The description's writer must give the bytes of rapidjson's own writer
/// for every value: its shortcuts only skip work, never change the text.

namespace
{

using corvane::JsonWriter;

/// `value` as rapidjson's writer writes a string.
std::string rapidjsonString(std::string_view value)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    return {text.GetString(), text.GetSize()};
}

/// `value` as the description's writer writes a string.
std::string writerText(std::string_view value)
{
    rapidjson::StringBuffer text;
    JsonWriter writer(text);
    writer.text(value);
    return {text.GetString(), text.GetSize()};
}

TEST(JsonWriter, EveryByteAsRapidjsonWritesIt)
{
    for (int byte = 0; byte < 256; ++byte)
    {
        const char c = static_cast<char>(byte);
        for (const std::string & value : {std::string(1, c), "ab" + std::string(1, c) + "cd", std::string(3, c)})
        {
            const std::string expected = rapidjsonString(value);
            EXPECT_EQ(writerText(value), expected) << "byte " << byte;
            /// The shortcut is taken exactly for the values rapidjson copies as they are.
            EXPECT_EQ(JsonWriter::needsNoEscape(value), expected == '"' + value + '"') << "byte " << byte;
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
        EXPECT_EQ(writerText(value), rapidjsonString(value)) << value;
}

TEST(JsonWriter, DocumentAsRapidjsonWritesIt)
{
    rapidjson::StringBuffer expected_text;
    rapidjson::Writer<rapidjson::StringBuffer> expected(expected_text);
    rapidjson::StringBuffer text;
    JsonWriter writer(text);

    expected.StartObject();
    writer.StartObject();
    expected.Key("need_event");
    writer.key("need_event");
    expected.Int(1);
    writer.Int(1);
    expected.Key("tables");
    writer.key("tables");
    expected.StartArray();
    writer.StartArray();
    for (const std::string_view name : {"t1", "t\"2", ""})
    {
        expected.StartObject();
        writer.StartObject();
        expected.Key("table_name");
        writer.key("table_name");
        expected.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        writer.text(name);
        expected.EndObject();
        writer.EndObject();
    }
    expected.EndArray();
    writer.EndArray();
    expected.EndObject();
    writer.EndObject();

    EXPECT_EQ(std::string_view(text.GetString(), text.GetSize()),
              std::string_view(expected_text.GetString(), expected_text.GetSize()));
}

}
