// Standalone rendering helpers: the names of event and column types.
#include <gtest/gtest.h>

#include "dump/event_printer.h"

namespace dump
{
namespace
{

TEST(EventPrinterNamesTest, KnownAndUnknownCodes)
{
    EXPECT_EQ(EventTypeName(2), "QueryEvent");
    EXPECT_EQ(EventTypeName(162), "MariadbGTIDEvent");
    EXPECT_EQ(EventTypeName(23), "WriteRowsEventV1");
    EXPECT_EQ(EventTypeName(200), "UnknownEvent");
    EXPECT_EQ(ColumnTypeName(15), "VARCHAR");
    EXPECT_EQ(ColumnTypeName(100), "UNKNOWN");
}

} // namespace
} // namespace dump
