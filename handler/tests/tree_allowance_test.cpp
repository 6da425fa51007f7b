#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "handler/sql_handler.h"
#include "handler/tests/handler_replies.h"
#include "handler/tests/large_statements.h"
#include "handler/tests/reply_bytes.h"

/// The allowance of a statement's syntax tree where it grows with the text:
/// once the text examined is long enough that its allowance per byte passes
/// the floor, a statement whose tree would take more than that comes back
/// not parsed, and one whose tree takes less parses.

namespace
{

/// A multi-row INSERT of at least `size` bytes led by a row that holds a
/// text of `text_bytes`.
std::string insertLedByALongText(size_t text_bytes, size_t size)
{
    return multiRowInsert(std::string(text_bytes, 'x'), size);
}

/// The long text costs one node, and the rows after it about 47 tree bytes
/// per byte of text: they take the tree past the floor only when the text
/// examined, some 3.4 MiB, has an allowance above the floor. At 3.75 MiB
/// the tree would take about 18.7 bytes per byte of text, and the statement
/// comes back not parsed, with the one after it; the same statement with a
/// few rows parses. (That a tree below the allowance per byte parses past
/// the floor is the long SELECT's test.)
TEST(TreeAllowance, PastTheFloorATreeBeyondItsAllowancePerByteIsNotParsed)
{
    constexpr size_t MIB = size_t{1} << 20;
    constexpr size_t TEXT_BYTES = 9 * MIB / 4;
    /// A mebibyte of rows, whose tree is still below the floor, takes the
    /// text examined to an allowance above it.
    static_assert((TEXT_BYTES + MIB) * MaxTreeBytesPerStatementByte > MinStatementTreeBytes);

    SqlHandler handler(S_Rewrite, true);
    const std::string few_rows = insertLedByALongText(TEXT_BYTES, TEXT_BYTES + (64 << 10));
    const std::string many_rows = insertLedByALongText(TEXT_BYTES, TEXT_BYTES + 3 * MIB / 2) + "SELECT 1;";
    /// The count and the item's length word, whose top bit flags a statement not parsed.
    const std::string parsed = Bytes().word(1).item(few_rows + ";").bytes;
    const std::string not_parsed = Bytes().word(1).item(many_rows, true).bytes;
    const std::string few_rows_reply = socketReply(handler, few_rows);
    EXPECT_EQ(few_rows_reply.substr(0, 8), parsed.substr(0, 8));
    EXPECT_TRUE(few_rows_reply == parsed);
    const std::string many_rows_reply = socketReply(handler, many_rows);
    EXPECT_EQ(many_rows_reply.substr(0, 8), not_parsed.substr(0, 8));
    EXPECT_TRUE(many_rows_reply == not_parsed);
}

}
