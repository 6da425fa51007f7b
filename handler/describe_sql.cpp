#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "handler/sql_handler.h"

/// The JSON description of one statement. Only the common members are
/// written so far: need_event 0, event_type 0, parse_result 1, the
/// description of a statement that is no event for the client.
bool SqlHandler::parserSql(ASTPtr & /*ast*/, corvane::Buffer & res)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    writer.Key("need_event");
    writer.Int(0);
    writer.Key("event_type");
    writer.Int(0);
    writer.Key("parse_result");
    writer.Int(1);
    writer.EndObject();

    const auto length = static_cast<uint32_t>(text.GetSize());
    res.Write(&length, sizeof(length));
    res.Write(text.GetString(), text.GetSize());
    return false;
}
