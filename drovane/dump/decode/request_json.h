#pragma once
// The controller's JSON requests.
//
// Every request is an envelope {"type": number, "data": "<the request's own
// JSON as a string>"}. Keys are matched ignoring ASCII letter case, an exact
// match preferred; unknown keys are ignored; an absent key or a JSON null
// leaves its field empty; a value of the wrong JSON kind fails the whole text.
// Numbers travel as decimal text inside strings, except the few fields
// declared as numbers. Error texts never quote the request.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "dump/ascii_text.h"
#include "dump/status.h"

namespace dump
{

// The most a text field of a request may hold; a longer one fails the
// request (the error names the field and its limit, never its value).
inline constexpr size_t kMaxHostBytes = 255;            // host names and addresses
inline constexpr size_t kMaxNumberTextBytes = 32;       // numbers sent as text
inline constexpr size_t kMaxUserBytes = 512;            // user names
inline constexpr size_t kMaxPasswordBytes = 4096;       // passwords
inline constexpr size_t kMaxBinlogFileBytes = 512;      // binlog file names
inline constexpr size_t kMaxTableFilterBytes = 1 << 20; // the table filter
inline constexpr size_t kMaxGtidSetBytes = 64 << 10;    // GTID sets
inline constexpr size_t kMaxLayoutsBytes = 16 << 20;    // layout lists (JSON text)

// The most of a request's text a log line shows.
inline constexpr size_t kMaxLoggedRequestBytes = 2048;

// The envelope of every JSON request.
struct UnixCommMsg
{
    int64_t MsgType = 0; // "type"; only its low 8 bits name the request
    std::string MsgData; // "data"

    uint8_t Type() const { return static_cast<uint8_t>(MsgType & 0xff); }
};

// Req_InitCfg.
struct DumpConfig
{
    std::string LocalIp;  // "local_ip"
    std::string HostName; // "hostname"
};

// Req_DumpJob. Numeric fields stay text here; see ParseDecimal.
struct DumpJobMsg
{
    std::string JobType;          // "job_type": 0 adds a job, anything else deletes it
    std::string DumpHost;         // "dump_host"
    std::string DumpPort;         // "dump_port"
    std::string DumpUser;         // "dump_user"
    std::string DumpPwd;          // "dump_pwd"
    std::string DumpBinlogFile;   // "dump_binlog_file"
    std::string DumpBinlogPos;    // "dump_binlog_pos"
    std::string DumpTables;       // "dump_tables"
    std::string ExcludeGtids;     // "exclude_gtids"
    std::string HexBlob;          // "hex_blob"
    std::string TableColumnInfos; // "table_column_infos": JSON array as text
};

// Rsp_QueryMsg: the controller's answer to a query message.
struct RspQueryMsg
{
    std::string MsgDeal;          // "msg_deal": "0" when processed
    std::string TableColumnInfos; // "table_column_infos": optional layout changes
};

Status DecodeUnixCommMsg(std::string_view text, UnixCommMsg & out);
Status DecodeDumpConfig(std::string_view text, DumpConfig & out);
Status DecodeDumpJobMsg(std::string_view text, DumpJobMsg & out);
Status DecodeRspQueryMsg(std::string_view text, RspQueryMsg & out);

// A decimal integer with an optional sign, as the controller writes numbers
// inside strings; 0 for anything else (empty text, blanks, overflow).
int64_t ParseDecimal(std::string_view text);

// The request text as it may be logged: re-written compactly with the value
// of every "dump_pwd" key (any letter case, any depth) replaced by "******",
// and cut to at most kMaxLoggedRequestBytes (a cut text ends in
// "... (cut, N bytes)"). Text that is not valid JSON is not shown at all.
std::string MaskedForLog(std::string_view text);

// Building blocks for decoding other records with the same key rules.

// One field of a record: its JSON key and where the value goes.
struct JsonField
{
    const char * key;
    std::variant<std::string *, int64_t *, int32_t *, uint32_t *> target;
    size_t maxBytes = SIZE_MAX; // the longest text a string field takes
};

// Parses text into doc (iteratively, so deep nesting cannot exhaust the
// stack). Errors give the offset and the reason, never the text.
Status ParseJson(std::string_view text, rapidjson::Document & doc);
// Decodes an object (or null, which leaves every field as it is) into fields.
Status DecodeJsonObject(const rapidjson::Value & value, std::initializer_list<JsonField> fields);
// The member of an object named `key`: an exact match, else one that
// differs only in letter case; null when there is none.
const rapidjson::Value * FindJsonMember(const rapidjson::Value & object, std::string_view key);
// Name of a value's JSON kind for error texts ("string", "number", ...).
const char * JsonKindName(const rapidjson::Value & value);

} // namespace dump
