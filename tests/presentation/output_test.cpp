#include <gtest/gtest.h>

#include <string>

#include "presentation/output.h"

namespace {
int count_of(const std::string &text, const std::string &part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
}
} // namespace

TEST(Messages, WithoutADisplayMessagesGoToTheErrorStream)
{
    testing::internal::CaptureStderr();
    OUTPUT_message("Hello from a test");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Hello from a test"), std::string::npos);
}

TEST(Messages, RepeatsInsideTheTickLoopAreCappedWithOneNote)
{
    OUTPUT_set_message_rate_limit(true);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 50; i++) OUTPUT_message("Same message every tick");
    OUTPUT_message("A different message");
    std::string output = testing::internal::GetCapturedStderr();
    OUTPUT_set_message_rate_limit(false);
    EXPECT_EQ(count_of(output, "Kestran: Same message every tick"), 3);
    EXPECT_EQ(count_of(output, "further copies are suppressed"), 1);
    EXPECT_EQ(count_of(output, "A different message"), 1);
    // Outside the tick loop every message is shown.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; i++) OUTPUT_message("Same message every tick");
    EXPECT_EQ(count_of(testing::internal::GetCapturedStderr(), "Same message every tick"), 5);
}
