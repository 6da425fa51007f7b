/*
 * Tests FieldVal, a tagged value whose payload is one of several kinds: integers of several
 * widths, floats, strings, arrays, tuples, maps, bools, objects and IP addresses. The tests cover
 * its text form, fixed tag numbers, checked access, copy and move, and visitor dispatch. Most of
 * them observe values through FieldVisitorToString, applied by applyVisitor or toString, and
 * compare the output with literal text. The last test covers SettingsChanges, an ordered list of
 * name/value pairs with insert, set, lookup and remove.
 */
#include <limits>

#include <gtest/gtest.h>

#include "common/exception.h"
#include "common/field_val.h"
#include "common/field_val_visitor_to_string.h"
#include "common/settings_changes.h"

namespace vexo::sql
{
namespace
{

// The second limb holds address bytes 8 to 15 with the lowest byte at the lowest bits, so shifting
// by 56 sets byte 15 and gives ::1.
IPv6 ipv6Loopback()
{
    UInt128 value;
    value.items[1] = UInt64{1} << 56; /// address byte 15
    return IPv6(value);
}

TEST(FieldValText, EveryTag)
{
    struct Case
    {
        FieldVal value;
        FieldVal::Types::Which tag;
        const char * type_name;
        const char * text;
    };
    // Floats with no fraction keep a trailing dot ("1."). The exponent form starts below 1e-6 and
    // at 1e21. Integers of 128 and 256 bits are quoted. Strings are single-quoted with backslash
    // escapes. A one-element tuple prints as tuple(x) and a longer one in bare parentheses. Maps
    // print as a flat key/value list. Object keys come out sorted by bytes, so "B" precedes "q".
    const Case cases[] = {
        {FieldVal(), FieldVal::Types::Null, "Null", "NULL"},
        {Null(Null::Value::PositiveInfinity), FieldVal::Types::Null, "Null", "+Inf"},
        {Null(Null::Value::NegativeInfinity), FieldVal::Types::Null, "Null", "-Inf"},
        {UInt64(0), FieldVal::Types::UInt64, "UInt64", "0"},
        {std::numeric_limits<UInt64>::max(), FieldVal::Types::UInt64, "UInt64", "18446744073709551615"},
        {std::numeric_limits<Int64>::min(), FieldVal::Types::Int64, "Int64", "-9223372036854775808"},
        {-5, FieldVal::Types::Int64, "Int64", "-5"},
        {1.0, FieldVal::Types::Float64, "Float64", "1."},
        {0.5, FieldVal::Types::Float64, "Float64", "0.5"},
        {1e-6, FieldVal::Types::Float64, "Float64", "0.000001"},
        {1e-7, FieldVal::Types::Float64, "Float64", "1e-7"},
        {1e21, FieldVal::Types::Float64, "Float64", "1e21"},
        {-0.0, FieldVal::Types::Float64, "Float64", "-0."},
        {-std::numeric_limits<double>::infinity(), FieldVal::Types::Float64, "Float64", "-inf"},
        {std::numeric_limits<UInt128>::max(), FieldVal::Types::UInt128, "UInt128",
         "'340282366920938463463374607431768211455'"},
        {std::numeric_limits<Int128>::min(), FieldVal::Types::Int128, "Int128",
         "'-170141183460469231731687303715884105728'"},
        {UInt256(7), FieldVal::Types::UInt256, "UInt256", "'7'"},
        {std::numeric_limits<Int256>::min(), FieldVal::Types::Int256, "Int256",
         "'-57896044618658097711785492504343953926634992332820282019728792003956564819968'"},
        {"", FieldVal::Types::String, "String", "''"},
        {"'", FieldVal::Types::String, "String", "'\\''"},
        {String("a\"b\\c\n\0", 7), FieldVal::Types::String, "String", "'a\"b\\\\c\\n\\0'"},
        {Array{}, FieldVal::Types::Array, "Array", "[]"},
        {Array{FieldVal(), true, 2.0}, FieldVal::Types::Array, "Array", "[NULL, true, 2.]"},
        {Tuple{}, FieldVal::Types::Tuple, "Tuple", "tuple()"},
        {Tuple{UInt64(1)}, FieldVal::Types::Tuple, "Tuple", "tuple(1)"},
        {Tuple{UInt64(1), "a"}, FieldVal::Types::Tuple, "Tuple", "(1, 'a')"},
        {Tuple{Tuple{UInt64(1), "a"}}, FieldVal::Types::Tuple, "Tuple", "tuple((1, 'a'))"},
        {Tuple{Array{Tuple{}}, Map{}, FieldVal()}, FieldVal::Types::Tuple, "Tuple", "([tuple()], [], NULL)"},
        {Map{UInt64(1), "a", UInt64(2), "b"}, FieldVal::Types::Map, "Map", "[1, 'a', 2, 'b']"},
        {true, FieldVal::Types::Bool, "Bool", "true"},
        {false, FieldVal::Types::Bool, "Bool", "false"},
        {Object{}, FieldVal::Types::Object, "Object", "{}"},
        {Object{{"b", UInt64(1)}, {"a", UInt64(1)}}, FieldVal::Types::Object, "Object", "{\"a\": 1, \"b\": 1}"},
        {Object{{"q\"'", Array{"x"}}, {"B", Object{{"z", FieldVal()}}}}, FieldVal::Types::Object, "Object",
         "{\"B\": {\"z\": NULL}, \"q\\\"'\": ['x']}"},
        {IPv4(0x7F000001), FieldVal::Types::IPv4, "IPv4", "'127.0.0.1'"},
        {ipv6Loopback(), FieldVal::Types::IPv6, "IPv6", "'::1'"},
    };
    for (const auto & c : cases)
    {
        EXPECT_EQ(c.value.getType(), c.tag) << c.text;
        EXPECT_EQ(c.value.getTypeName(), c.type_name) << c.text;
        EXPECT_EQ(applyVisitor(FieldVisitorToString(), c.value), c.text);
    }
}

TEST(FieldValText, TagNumbersAreFixed)
{
    using T = FieldVal::Types;
    // The numbering has gaps (6 to 15, 19 to 23, and 27), and no tag in this list uses those
    // numbers.
    const std::pair<T::Which, UInt32> tags[] = {
        {T::Null, 0},    {T::UInt64, 1},  {T::Int64, 2},  {T::Float64, 3},  {T::UInt128, 4}, {T::Int128, 5},
        {T::String, 16}, {T::Array, 17},  {T::Tuple, 18}, {T::UInt256, 24}, {T::Int256, 25}, {T::Map, 26},
        {T::Bool, 28},   {T::Object, 29}, {T::IPv4, 30},  {T::IPv6, 31},
    };
    for (const auto & [tag, number] : tags)
        EXPECT_EQ(static_cast<UInt32>(tag), number) << fieldTypeToString(tag);
}

TEST(FieldValAccess, SafeGetChecksTheExactTag)
{
    struct Case
    {
        FieldVal value;
        bool want_string;
        const char * error; /// null: succeeds
    };
    // safeGet wants the exact tag. An Int64 or a Bool still fails when UInt64 is asked for, and
    // the error names the held type and the number of the requested tag: 1 for UInt64, 16 for
    // String.
    const Case cases[] = {
        {"s", true, nullptr},
        {UInt64(5), false, nullptr},
        {"s", false, "Bad get: has String, requested 1"},
        {Int64(5), false, "Bad get: has Int64, requested 1"},
        {true, false, "Bad get: has Bool, requested 1"},
        {FieldVal(), true, "Bad get: has Null, requested 16"},
        {Array{"s"}, true, "Bad get: has Array, requested 16"},
    };
    for (const auto & c : cases)
    {
        // Works on a copy so that the final check can show a failed get leaves the value
        // unchanged.
        FieldVal value = c.value;
        try
        {
            if (c.want_string)
                EXPECT_EQ(value.safeGet<String>(), "s");
            else
                EXPECT_EQ(value.safeGet<UInt64>(), 5u);
            // Reaching this point means the get succeeded, so the case must expect no error.
            EXPECT_EQ(c.error, nullptr);
        }
        catch (const InternalException & e)
        {
            // ASSERT stops this test if an exception arrives for a case that expected success,
            // because c.error would then be null.
            ASSERT_NE(c.error, nullptr);
            EXPECT_EQ(e.raw_message, c.error);
        }
        EXPECT_EQ(value, c.value);
    }
    // Covers the const overload of safeGet.
    const FieldVal const_value = "x";
    EXPECT_EQ(const_value.safeGet<String>(), "x");
}

TEST(FieldValCopy, AssignmentAcrossTags)
{
    FieldVal array = Array{"a", UInt64(1)};
    const FieldVal text = "text";
    // Assigning from another tag replaces both the tag and the payload: the array becomes a
    // string.
    array = text;
    EXPECT_EQ(array.getType(), FieldVal::Types::String);
    EXPECT_EQ(array.get<String>(), "text");

    FieldVal same = Array{UInt64(1)};
    // This is a self-assignment; the array must survive it rather than be destroyed before it is
    // copied from itself.
    same = *&same;
    EXPECT_EQ(toString(same), "[1]");

    FieldVal target = Tuple{UInt64(1), UInt64(2)};
    // Assigning a temporary with the same tag but a different payload leaves only the new tuple.
    target = FieldVal(Tuple{"x"});
    EXPECT_EQ(toString(target), "tuple('x')");

    FieldVal plain;
    plain = UInt64(3);
    EXPECT_EQ(plain.getType(), FieldVal::Types::UInt64);
    plain = String("s");
    EXPECT_EQ(plain.getType(), FieldVal::Types::String);
    plain = 2.5;
    EXPECT_EQ(plain.getType(), FieldVal::Types::Float64);
    // A string_view is stored under the String tag, so it prints quoted.
    plain = std::string_view("v");
    EXPECT_EQ(toString(plain), "'v'");
    plain = false;
    EXPECT_EQ(toString(plain), "false");
    plain = Int64(-1);
    EXPECT_EQ(toString(plain), "-1");
}

TEST(FieldValCopy, DeepCopiesAreIndependent)
{
    // Three levels of nesting; changing the innermost string through the copy must leave the
    // original's string untouched.
    FieldVal original = Array{Object{{"k", Array{"deep"}}}};
    FieldVal copy = original;
    copy.get<Array>()[0].get<Object>()["k"].get<Array>()[0] = "changed";
    EXPECT_EQ(toString(original), "[{\"k\": ['deep']}]");
    EXPECT_EQ(toString(copy), "[{\"k\": ['changed']}]");
}

TEST(FieldValCopy, MoveLeavesTagWithEmptyPayload)
{
    struct Case
    {
        FieldVal value;
        const char * after_move;
    };
    // A moved-from value keeps its tag, but its string or container payload is empty; a plain
    // number keeps its value, 9.
    const Case cases[] = {
        {"text", "''"},
        {Array{UInt64(1)}, "[]"},
        {Tuple{UInt64(1), UInt64(2)}, "tuple()"},
        {Map{UInt64(1), UInt64(2)}, "[]"},
        {Object{{"a", UInt64(1)}}, "{}"},
        {UInt64(9), "9"},
    };
    for (const auto & c : cases)
    {
        FieldVal source = c.value;
        FieldVal moved(std::move(source));
        EXPECT_EQ(moved, c.value);
        // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move): the moved-from state is under test
        EXPECT_EQ(source.getType(), c.value.getType());
        EXPECT_EQ(toString(source), c.after_move);

        FieldVal source2 = c.value;
        // The target starts out as a string, so the move assignment crosses tags in most of the
        // cases.
        FieldVal target = "other";
        target = std::move(source2);
        EXPECT_EQ(target, c.value);
        // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is under test
        EXPECT_EQ(toString(source2), c.after_move);
    }
}

TEST(FieldValCopy, BoolWordIsNormalised)
{
    FieldVal flag = true;
    // A Bool is stored in a UInt64 word, so writing 42 through get<UInt64> gives it a raw word
    // other than 1.
    flag.get<UInt64>() = 42;
    // Copying writes 1 back into the word. The copy therefore reads 1, while the original, which
    // still holds 42, prints as true.
    FieldVal copy = flag;
    EXPECT_EQ(copy.get<UInt64>(), 1u);
    EXPECT_TRUE(copy.getBool());
    EXPECT_EQ(toString(flag), "true");
}

// The template takes a non-const reference, so it only binds when dispatch hands over a mutable
// payload; calls counts the visits.
struct CountingVisitor : StaticVisitor<int>
{
    int calls = 0;
    template <typename T>
    int operator()(T &)
    {
        return ++calls;
    }
};

TEST(FieldValDispatch, MutableVisitorOnMutableValue)
{
    CountingVisitor visitor;
    FieldVal value = Array{UInt64(1)};
    // dispatch returns the visitor's result. The second call returns 2, which shows the same
    // visitor object, with its count, is reused.
    EXPECT_EQ(FieldVal::dispatch(visitor, value), 1);
    EXPECT_EQ(FieldVal::dispatch(visitor, value), 2);
    // The generic lambda changes only Array payloads; for every other type the if constexpr body
    // is dropped.
    auto append = [](auto & payload) {
        if constexpr (std::is_same_v<std::decay_t<decltype(payload)>, Array>)
            payload.push_back("x");
    };
    FieldVal::dispatch(append, value);
    EXPECT_EQ(toString(value), "[1, 'x']");
}

TEST(SettingsChangesList, LookupInsertSetRemove)
{
    SettingsChanges changes;
    EXPECT_TRUE(changes.insertSetting("a", UInt64(1)));
    EXPECT_TRUE(changes.insertSetting("b", "two"));
    // Inserting a name that already exists returns false and keeps the first value, 1.
    EXPECT_FALSE(changes.insertSetting("a", UInt64(9)));
    EXPECT_EQ(*changes.tryGet("a"), FieldVal(UInt64(1)));
    // Lookup is case-sensitive: "A" does not find "a".
    EXPECT_EQ(changes.tryGet("A"), nullptr);

    FieldVal out = "untouched";
    // On a miss, the overload with an output argument leaves that argument as it was.
    EXPECT_FALSE(changes.tryGet("missing", out));
    EXPECT_EQ(out, FieldVal("untouched"));
    EXPECT_TRUE(changes.tryGet("b", out));
    EXPECT_EQ(out, FieldVal("two"));

    // setSetting overwrites an existing name in place, so "a" stays at index 0, and appends a name
    // that is new.
    changes.setSetting("a", 2.5);
    changes.setSetting("c", true);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0]._value, FieldVal(2.5));
    EXPECT_EQ(SettingsChanges::find(changes, "c")->_value, FieldVal(true));
    EXPECT_EQ(SettingsChanges::find(changes, "zz"), nullptr);

    EXPECT_FALSE(changes.removeSetting("zz"));
    // Removing "a" keeps the remaining entries in their original order.
    EXPECT_TRUE(changes.removeSetting("a"));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0]._name, "b");
    EXPECT_EQ(changes[1]._name, "c");
}

}
}
