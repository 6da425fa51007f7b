/*
 * Decodes the controller's JSON requests into plain structs and writes a password-masked,
 * size-capped copy of a request for logging. The decoders go through decodeText: it parses into a
 * rapidjson document, then DecodeJsonObject matches each JsonField key, checks the value's kind
 * and length with checkKind, and writes it through the field's target pointer with assign.
 * MaskedForLog does not build a document. It streams SAX events from rapidjson's Reader into
 * PasswordMasker, which rewrites them into a Writer while hiding passwords and stopping at a byte
 * budget.
 */
#include "dump/decode/request_json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace dump
{
namespace
{

// Iterative parsing keeps nesting depth off the call stack; both ParseJson and MaskedForLog use
// these flags.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

// Built from the stored length, so a key with an embedded NUL keeps all of its bytes when
// compared.
std::string_view nameOf(const rapidjson::Value & name)
{
    return {name.GetString(), name.GetStringLength()};
}

// The text names only the JSON kind and the key, never the value, so a password sent with the
// wrong kind is not echoed.
Status kindError(const rapidjson::Value & value, const char * key, const char * wanted)
{
    return Status::Error(std::string("json: cannot decode ") + JsonKindName(value) + " into \"" + key + "\" (" + wanted
                         + ")");
}

// Whether value is null or of the kind the target wants, in range.
Status checkKind(const rapidjson::Value & value, const JsonField & field)
{
    // Null passes for every target; assign then leaves the field as it was.
    if (value.IsNull())
        return Status::Ok();
    // Visited on the field's target alternative; the pointer's type only selects the overload and
    // is never dereferenced here.
    struct Checker
    {
        const rapidjson::Value & v;
        const char * key;
        size_t maxBytes;
        Status operator()(std::string *) const
        {
            if (!v.IsString())
                return kindError(v, key, "a string");
            // The limit counts bytes of the decoded string: with kMaxHostBytes of 255, a 256-byte
            // host name fails.
            if (v.GetStringLength() > maxBytes)
                return Status::Error(std::string("json: \"") + key + "\" is longer than " + std::to_string(maxBytes)
                                     + " bytes");
            return Status::Ok();
        }
        // IsInt64 is false for a number with a fraction, such as 1.5, and for one beyond the int64
        // range; both fail with integerError.
        Status operator()(int64_t *) const { return v.IsInt64() ? Status::Ok() : integerError("a 64-bit integer"); }
        Status operator()(int32_t *) const { return v.IsInt() ? Status::Ok() : integerError("a 32-bit integer"); }
        Status operator()(uint32_t *) const
        {
            return v.IsUint() ? Status::Ok() : integerError("an unsigned 32-bit integer");
        }
        // Tells a value of the wrong kind apart from a number that is the right kind but does not
        // fit the target.
        Status integerError(const char * wanted) const
        {
            if (!v.IsNumber())
                return kindError(v, key, wanted);
            return Status::Error(std::string("json: number for \"") + key + "\" is not " + wanted);
        }
    };
    return std::visit(Checker{value, field.key, field.maxBytes}, field.target);
}

// Runs only on a value checkKind accepted, so each Get call matches the value's actual kind.
void assign(const rapidjson::Value & value, const JsonField & field)
{
    if (value.IsNull())
        return;
    struct Assigner
    {
        const rapidjson::Value & v;
        void operator()(std::string * out) const { out->assign(v.GetString(), v.GetStringLength()); }
        void operator()(int64_t * out) const { *out = v.GetInt64(); }
        void operator()(int32_t * out) const { *out = v.GetInt(); }
        void operator()(uint32_t * out) const { *out = v.GetUint(); }
    };
    std::visit(Assigner{value}, field.target);
}

Status decodeText(std::string_view text, std::initializer_list<JsonField> fields)
{
    rapidjson::Document doc;
    Status st = ParseJson(text, doc);
    if (!st)
        return st;
    return DecodeJsonObject(doc, fields);
}

// Copies SAX events to a writer, replacing the value of every "dump_pwd" key,
// and stops writing once the output reaches `budget` bytes (a long text is cut
// before it is written); the parse goes on to tell whether the text is JSON.
class PasswordMasker : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, PasswordMasker>
{
public:
    // out is the buffer the writer fills; it is read only to measure how much has been written so
    // far.
    PasswordMasker(rapidjson::Writer<rapidjson::StringBuffer> & w, const rapidjson::StringBuffer & out, size_t budget)
        : w_(w)
        , out_(out)
        , budget_(budget)
    { }

    // True once any part of the input was left out of the output.
    bool cut() const { return cut_; }

    bool Null()
    {
        return scalar([&] { return w_.Null(); });
    }
    bool Bool(bool b)
    {
        return scalar([&] { return w_.Bool(b); });
    }
    // With kParseNumbersAsStringsFlag a number arrives as its source text and is copied unchanged,
    // never re-formatted or range-checked.
    bool RawNumber(const char * s, rapidjson::SizeType n, bool)
    {
        return scalar([&] { return w_.RawValue(s, fit(n), rapidjson::kNumberType); });
    }
    bool String(const char * s, rapidjson::SizeType n, bool copy)
    {
        return scalar([&] { return w_.String(s, fit(n), copy); });
    }
    // Every key resets maskNext_, so only the value right after a "dump_pwd" key (any letter case)
    // is masked. Keys inside a masked value, or after the cut, are dropped.
    bool Key(const char * s, rapidjson::SizeType n, bool copy)
    {
        if (skipDepth_ > 0 || cut_)
            return true;
        maskNext_ = EqualsIgnoreCase({s, n}, "dump_pwd");
        return within(w_.Key(s, fit(n), copy));
    }
    bool StartObject()
    {
        return open([&] { return w_.StartObject(); });
    }
    bool StartArray()
    {
        return open([&] { return w_.StartArray(); });
    }
    bool EndObject(rapidjson::SizeType n)
    {
        return close([&] { return w_.EndObject(n); });
    }
    bool EndArray(rapidjson::SizeType n)
    {
        return close([&] { return w_.EndArray(n); });
    }

private:
    // The part of a text of n bytes that still fits the budget; marks the
    // output cut when that is not all of it.
    rapidjson::SizeType fit(rapidjson::SizeType n)
    {
        // Bytes left before the budget, 0 once it is used up; a text longer than this is shortened
        // to it.
        size_t room = budget_ > out_.GetSize() ? budget_ - out_.GetSize() : 0;
        if (n <= room)
            return n;
        cut_ = true;
        return static_cast<rapidjson::SizeType>(room);
    }
    // Marks the output cut once it reaches the budget.
    bool within(bool written)
    {
        if (out_.GetSize() >= budget_)
            cut_ = true;
        return written;
    }
    // A masked scalar of any kind becomes the string "******": {"dump_pwd":123} is logged as
    // {"dump_pwd":"******"}.
    template <class Emit>
    bool scalar(Emit emit)
    {
        if (skipDepth_ > 0 || cut_)
            return true;
        if (maskNext_)
            return within(mask());
        return within(emit());
    }
    // A masked object or array is written as one "******". skipDepth_ counts its nesting:
    // {"dump_pwd":{"a":[1]}} goes to depth 1, then 2, back to 1, then 0, and nothing inside is
    // written.
    template <class Emit>
    bool open(Emit emit)
    {
        // After the cut nothing more is written, but returning true lets the reader parse to the
        // end, so invalid JSON is still caught.
        if (cut_)
            return true;
        if (skipDepth_ > 0)
        {
            ++skipDepth_;
            return true;
        }
        if (maskNext_)
        {
            skipDepth_ = 1;
            return within(mask());
        }
        return within(emit());
    }
    template <class Emit>
    bool close(Emit emit)
    {
        if (cut_)
            return true;
        // When the count drops back to 0, the closing bracket of the masked value is swallowed
        // because its opening was never written.
        if (skipDepth_ > 0)
        {
            --skipDepth_;
            return true;
        }
        return within(emit());
    }
    bool mask()
    {
        // Cleared before writing, so the next value is written normally again.
        maskNext_ = false;
        return w_.String("******");
    }

    rapidjson::Writer<rapidjson::StringBuffer> & w_;
    const rapidjson::StringBuffer & out_;
    size_t budget_;
    bool cut_ = false;
    bool maskNext_ = false;
    int skipDepth_ = 0;
};

} // namespace

// Scans every member. Among duplicates the last exact match wins, and without one the last
// case-folded match wins.
const rapidjson::Value * FindJsonMember(const rapidjson::Value & object, std::string_view key)
{
    const rapidjson::Value * exact = nullptr;
    const rapidjson::Value * folded = nullptr;
    for (const auto & m : object.GetObject())
    {
        std::string_view name = nameOf(m.name);
        if (name == key)
            exact = &m.value;
        else if (EqualsIgnoreCase(name, key))
            folded = &m.value;
    }
    return exact ? exact : folded;
}

const char * JsonKindName(const rapidjson::Value & value)
{
    switch (value.GetType())
    {
        case rapidjson::kNullType:
            return "null";
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            return "bool";
        case rapidjson::kObjectType:
            return "object";
        case rapidjson::kArrayType:
            return "array";
        case rapidjson::kStringType:
            return "string";
        case rapidjson::kNumberType:
            return "number";
    }
    // Reached only for a type outside the listed kinds.
    return "value";
}

Status ParseJson(std::string_view text, rapidjson::Document & doc)
{
    // The size is passed, so the text needs no terminating NUL.
    doc.Parse<kParseFlags>(text.data(), text.size());
    if (doc.HasParseError())
    {
        return Status::Error("invalid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": "
                             + rapidjson::GetParseError_En(doc.GetParseError()));
    }
    return Status::Ok();
}

// Null returns Ok and leaves every field untouched, matching the rule for a single null value.
Status DecodeJsonObject(const rapidjson::Value & value, std::initializer_list<JsonField> fields)
{
    if (value.IsNull())
        return Status::Ok();
    if (!value.IsObject())
    {
        return Status::Error(std::string("json: cannot decode ") + JsonKindName(value) + " into an object");
    }
    // Each member whose name matches the key, exact or folded, is kind-checked, even one that is
    // not chosen. So {"Type":"x","type":1} fails on "Type" although the exact "type" is a number.
    for (const JsonField & field : fields)
    {
        const rapidjson::Value * exact = nullptr;
        const rapidjson::Value * folded = nullptr;
        for (const auto & m : value.GetObject())
        {
            std::string_view name = nameOf(m.name);
            bool isExact = name == field.key;
            if (!isExact && !EqualsIgnoreCase(name, field.key))
                continue;
            Status st = checkKind(m.value, field);
            if (!st)
                return st;
            (isExact ? exact : folded) = &m.value;
        }
        // An exact match beats a folded one; among duplicates of the same sort the last in the
        // object wins.
        if (const rapidjson::Value * chosen = exact ? exact : folded)
            assign(*chosen, field);
    }
    return Status::Ok();
}

Status DecodeUnixCommMsg(std::string_view text, UnixCommMsg & out)
{
    // "data" stays text; the request inside it is decoded by a second call such as
    // DecodeDumpJobMsg.
    return decodeText(text, {{"type", &out.MsgType}, {"data", &out.MsgData}});
}

Status DecodeDumpConfig(std::string_view text, DumpConfig & out)
{
    return decodeText(text, {{"local_ip", &out.LocalIp, kMaxHostBytes}, {"hostname", &out.HostName, kMaxHostBytes}});
}

Status DecodeDumpJobMsg(std::string_view text, DumpJobMsg & out)
{
    // Most numbers travel as text here, each capped at kMaxNumberTextBytes; only
    // "table_column_infos" may grow to kMaxLayoutsBytes.
    return decodeText(text,
                      {
                          {"job_type", &out.JobType, kMaxNumberTextBytes},
                          {"dump_host", &out.DumpHost, kMaxHostBytes},
                          {"dump_port", &out.DumpPort, kMaxNumberTextBytes},
                          {"dump_user", &out.DumpUser, kMaxUserBytes},
                          {"dump_pwd", &out.DumpPwd, kMaxPasswordBytes},
                          {"dump_binlog_file", &out.DumpBinlogFile, kMaxBinlogFileBytes},
                          {"dump_binlog_pos", &out.DumpBinlogPos, kMaxNumberTextBytes},
                          {"dump_tables", &out.DumpTables, kMaxTableFilterBytes},
                          {"exclude_gtids", &out.ExcludeGtids, kMaxGtidSetBytes},
                          {"hex_blob", &out.HexBlob, kMaxNumberTextBytes},
                          {"table_column_infos", &out.TableColumnInfos, kMaxLayoutsBytes},
                      });
}

Status DecodeRspQueryMsg(std::string_view text, RspQueryMsg & out)
{
    return decodeText(text,
                      {{"msg_deal", &out.MsgDeal, kMaxNumberTextBytes},
                       {"table_column_infos", &out.TableColumnInfos, kMaxLayoutsBytes}});
}

// std::from_chars accepts a leading '-' but not '+', so one '+' is stripped here. "+42" gives 42,
// while "+-5" gives 0 instead of being read as -5.
int64_t ParseDecimal(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return 0;
    }
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed: "12a", " 7" and an out-of-range value (ec set) all give 0.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return 0;
    return v;
}

std::string MaskedForLog(std::string_view text)
{
    // The note holds the full input size. Its length is reserved from the limit, so a cut text
    // plus the note fit kMaxLoggedRequestBytes: a 100000-byte input gives a 23-byte note and a
    // budget of 2025.
    const std::string cutNote = "... (cut, " + std::to_string(text.size()) + " bytes)";
    const size_t budget = kMaxLoggedRequestBytes - cutNote.size();
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    PasswordMasker masker(writer, out, budget);
    rapidjson::Reader reader;
    rapidjson::MemoryStream ms(text.data(), text.size());
    constexpr unsigned flags = kParseFlags | rapidjson::kParseNumbersAsStringsFlag;
    // On invalid JSON only the size is shown, since a broken text could not be masked.
    if (!reader.Parse<flags>(ms, masker))
    {
        return "(not valid JSON, " + std::to_string(text.size()) + " bytes)";
    }
    std::string_view written(out.GetString(), out.GetSize());
    if (!masker.cut())
        return std::string(written);
    // Escapes may have run past the budget; cut there, at a character's start.
    size_t keep = std::min(written.size(), budget);
    // Backs up over UTF-8 continuation bytes (10xxxxxx) so the cut never splits a multi-byte
    // character.
    while (keep > 0 && keep < written.size() && (static_cast<unsigned char>(written[keep]) & 0xC0) == 0x80)
        --keep;
    return std::string(written.substr(0, keep)) + cutNote;
}

} // namespace dump
