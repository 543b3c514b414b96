// The archive the program carries: read in place as a resource, and served by name while
// mounted. Skipped when the program is built without its resources.
#include <gtest/gtest.h>

#include "data/data_file.h"
#include "platform/resources.h"

using namespace zorvik;

namespace {

TEST(BuiltInArchive, ResourceIsReadInPlaceAndServesEntries) {
    const platform::Resource res = platform::findResource("RCDATA", 413u);
    if (!res.found) GTEST_SKIP() << "no built-in resource 413";

    DataFile raw;
    ASSERT_TRUE(raw.load(413u));
    EXPECT_TRUE(raw.resourceBacked);
    EXPECT_EQ(raw.data, res.bytes.data());  // not copied
    EXPECT_EQ(raw.size, res.bytes.size());
    const uint8_t bytes[] = {1};
    raw.append(bytes, 1);
    EXPECT_EQ(raw.size, res.bytes.size());

    ASSERT_TRUE(mountArchive(413u));
    EXPECT_TRUE(resourceArchive.resourceBacked);
    for (const char* name : {"gamepal.pal", "intro_vrim01.pal", "background.ani",
                             "background_a.ani", "numbers.ani", "intro.ani", "bartender.ani",
                             "barsnubbar.ani", "dansare.ani", "misc.ani", "misc_a.ani"}) {
        DataFile f;
        EXPECT_TRUE(f.load(name)) << name;
        EXPECT_FALSE(f.resourceBacked);
    }
    DataFile f;
    EXPECT_FALSE(f.load("Intro.ani"));
    EXPECT_FALSE(f.load(246u));  // numbers are not served while mounted
    unmountArchive();
    EXPECT_TRUE(f.load(246u));
}

}  // namespace
