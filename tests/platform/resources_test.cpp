// Built-in resources: look-up by type and number or name, and the report of what is missing.
#include <gtest/gtest.h>

#include <string>

#include "platform/resources.h"

using namespace zorvik;

namespace {

TEST(Resources, FindsByTypeAndNumberOrName) {
    auto menu = platform::findResource("MENU", 128);
    ASSERT_TRUE(menu.found);
    EXPECT_GT(menu.bytes.size(), 0u);
    EXPECT_TRUE(platform::findResource("menu", 128).found);  // types ignore case
    EXPECT_FALSE(platform::findResource("DIALOG", 128).found);
    // A name and a number never match each other.
    EXPECT_FALSE(platform::findResource("MENU", "128").found);
}

TEST(Resources, EveryEntryEndsInAZeroByteAfterItsData) {
    // Text resources are read as zero-terminated strings.
    for (uint32_t i = 0; i < platform::kResourceCount; ++i) {
        const auto& e = platform::kResourceTable[i];
        if (e.data) {
            EXPECT_EQ(e.data[e.size], 0) << e.type << " " << e.number;
        }
    }
}

TEST(Resources, MissingResourceIsReportedOncePerName) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::findResource("RCDATA", 4242).found);
    EXPECT_FALSE(platform::findResource("RCDATA", 4242).found);
    EXPECT_FALSE(platform::findResource("RCDATA", "nothing.pal").found);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "zorvik: resource RCDATA 4242 is missing\n"
              "zorvik: resource RCDATA \"nothing.pal\" is missing\n");
}

}  // namespace
