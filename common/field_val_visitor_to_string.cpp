/*
 * Turns each kind of field value into its SQL literal text, dispatching on the value's type
 * through applyVisitor. Arrays, maps, tuples and objects recurse into the same visitor for each
 * element and join the results. Every result is built in its own local owned-string buffer,
 * sometimes wrapped in single quotes, and returned as a separate String. No state is shared
 * between calls.
 */
#include "common/field_val_visitor_to_string.h"

#include "common/buffer/write_buffer.h"
#include "common/write_helpers.h"

namespace vexo::sql
{

namespace
{

/// The text that `write` puts into a fresh buffer.
template <typename Writer>
String textOf(Writer && write)
{
    // Each call owns its buffer, so a nested element formatted during an outer call writes into a
    // different buffer than the outer one.
    WriteBufferFromOwnString buf;
    write(buf);
    return buf.str();
}

/// The text that `write` puts out, between single quotes.
template <typename Writer>
String quotedTextOf(Writer && write)
{
    return textOf([&](WriteBuffer & buf) {
        writeChar('\'', buf);
        write(buf);
        writeChar('\'', buf);
    });
}

template <typename T>
String intText(const T & x)
{
    return textOf([&](WriteBuffer & buf) { writeIntText(x, buf); });
}

template <typename T>
String quotedIntText(const T & x)
{
    // The 128- and 256-bit integers come out quoted while the 64-bit ones stay bare, e.g. UInt128
    // 5 gives '5' but UInt64 5 gives 5.
    return quotedTextOf([&](WriteBuffer & buf) { writeIntText(x, buf); });
}

/// The element texts separated by ", ".
void writeElements(const FieldValVector & elements, WriteBuffer & buf)
{
    for (size_t i = 0; i < elements.size(); ++i)
    {
        if (i)
            writeString(", ", buf);
        // Each element is formatted to a string of its own and then copied in, so [1, 'a'] is
        // assembled from "1" and "'a'".
        writeString(applyVisitor(FieldVisitorToString(), elements[i]), buf);
    }
}

// Array and Map both go through here, so a Map prints exactly like an array of its elements; no
// elements gives "[]".
String formatBracketed(const FieldValVector & elements)
{
    return textOf([&](WriteBuffer & buf) {
        writeChar('[', buf);
        writeElements(elements, buf);
        writeChar(']', buf);
    });
}

}

String FieldVisitorToString::operator()(const Null & x) const
{
    // The infinity markers win over the plain NULL text.
    if (x.isPositiveInfinity())
        return "+Inf";
    if (x.isNegativeInfinity())
        return "-Inf";
    return "NULL";
}

String FieldVisitorToString::operator()(const UInt64 & x) const
{
    return intText(x);
}
String FieldVisitorToString::operator()(const Int64 & x) const
{
    return intText(x);
}

String FieldVisitorToString::operator()(const Float64 & x) const
{
    return formatFloat(x);
}

String FieldVisitorToString::operator()(const UInt128 & x) const
{
    return quotedIntText(x);
}
String FieldVisitorToString::operator()(const Int128 & x) const
{
    return quotedIntText(x);
}
String FieldVisitorToString::operator()(const UInt256 & x) const
{
    return quotedIntText(x);
}
String FieldVisitorToString::operator()(const Int256 & x) const
{
    return quotedIntText(x);
}

String FieldVisitorToString::operator()(const String & x) const
{
    return textOf([&](WriteBuffer & buf) { writeQuotedString(x, buf); });
}

String FieldVisitorToString::operator()(const Array & x) const
{
    return formatBracketed(x);
}

String FieldVisitorToString::operator()(const Map & x) const
{
    return formatBracketed(x);
}

String FieldVisitorToString::operator()(const Tuple & x) const
{
    WriteBufferFromOwnString buf;
    /// A single element in plain brackets would read back as that element.
    writeString(x.size() >= 2 ? "(" : "tuple(", buf);
    writeElements(x, buf);
    writeChar(')', buf);
    return buf.str();
}

String FieldVisitorToString::operator()(const Object & x) const
{
    WriteBufferFromOwnString buf;
    writeChar('{', buf);
    bool first = true;
    for (const auto & [key, value] : x)
    {
        if (!first)
            writeString(", ", buf);
        first = false;
        // Keys are double-quoted and values are formatted recursively, e.g. {"a": 1, "b": 'x'}.
        writeDoubleQuotedString(key, buf);
        writeString(": ", buf);
        writeString(applyVisitor(*this, value), buf);
    }
    writeChar('}', buf);
    return buf.str();
}

String FieldVisitorToString::operator()(const bool & x) const
{
    return x ? "true" : "false";
}

String FieldVisitorToString::operator()(const IPv4 & x) const
{
    return quotedTextOf([&](WriteBuffer & buf) { writeIPv4Text(x, buf); });
}

String FieldVisitorToString::operator()(const IPv6 & x) const
{
    return quotedTextOf([&](WriteBuffer & buf) { writeIPv6Text(x, buf); });
}

String toString(const FieldVal & value)
{
    return applyVisitor(FieldVisitorToString(), value);
}

}
