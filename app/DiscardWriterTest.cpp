/*
 * Checks that DiscardWriter reports each write as complete.
 */
#include "DiscardWriter.h"

#include <gtest/gtest.h>

#include <string>

using zintorel::DiscardWriter;

TEST(DiscardWriterTest, TakesEveryByteAndReportsTheFullLength)
{
    DiscardWriter writer;
    // Length 0 checks that an empty write also succeeds, reporting 0.
    for (std::size_t length : { 0u, 1u, 4096u }) {
        std::string bytes(length, 'x');
        auto written = writer.Write(bytes);
        ASSERT_TRUE(written.HasValue());
        EXPECT_EQ(written.Value(), length);
    }
}
