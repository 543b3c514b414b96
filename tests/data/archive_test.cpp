// The stored-only archive: mounting, the scan of local headers, and what a damaged or
// unusual archive gives.
#include <gtest/gtest.h>

#include "data/asset_problems.h"
#include "data/data_file.h"
#include "support/file_builders.h"

using namespace zorvik;

using namespace testfiles;

namespace {

// Builds small archives in memory, writes them to a temporary folder and checks what mountArchive
// and DataFile::load make of them. The mounted archive is global state, so the fixture unmounts it
// after each test. Lookups go through one helper that turns the result into text, which lets a
// test tell an empty entry from a failed one. Together the tests fix the scan's rule: entries are
// walked in order, and the first unreadable one hides itself and those after it, but not those
// before.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class Archive : public ::testing::Test {
protected:
    void TearDown() override { unmountArchive(); }

    // True says only that the file was read. Damaged archives mount as well, and the damage shows
    // at lookup.
    bool mount(const Bytes& zip) { return mountArchive(dir.file("archive.zip", zip).c_str()); }

    // The looked-up contents as text, or "<fail>".
    std::string lookUp(const char* name) {
        DataFile f;
        if (!f.load(name)) return "<fail>";
        // Built from pointer and length, since entry data has no terminating zero. An empty entry
        // gives "" and so differs from "<fail>".
        return std::string(reinterpret_cast<const char*>(f.data), f.size);
    }

    // Destroyed after TearDown has run, so the archive is unmounted before its folder goes away.
    TempDir dir;
};

TEST_F(Archive, FindsStoredEntriesByExactName) {
    // Nine extra bytes sit between this entry's name and its data. A reader that ignored their
    // length would return 0x55 bytes instead of "alpha".
    ZipEntry withExtra{"background_a.ani", text("alpha"), 0, ~0u, Bytes(9, 0x55)};
    ASSERT_TRUE(mount(buildZip({{"gamepal.pal", text("palette")},
                                {"intro.ani", text("intro!")},
                                withExtra,
                                {"empty.ani", {}}})));
    EXPECT_NE(resourceArchive.size, 0u);

    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"gamepal.pal", "palette"},
        {"intro.ani", "intro!"},
        {"background_a.ani", "alpha"},  // the extra field is skipped
        {"Intro.ani", "<fail>"},        // case matters
        {"intro.an", "<fail>"},
        {"intro.ani2", "<fail>"},
        {"sub/intro.ani", "<fail>"},
        {"missing.ani", "<fail>"},
        {"empty.ani", ""},
        {"", "<fail>"},
    };
    // The near misses cover a prefix, a longer name, another case and a folder in front. The entry
    // without data is found, although an empty file on disk fails to load.
    for (const Case& c : cases) EXPECT_EQ(lookUp(c.name), c.expected) << c.name;

    // The target owns its copy; the archive itself stays as mounted.
    DataFile f;
    ASSERT_TRUE(f.load("intro.ani"));
    EXPECT_FALSE(f.resourceBacked);
    EXPECT_EQ(f.cursor, 0u);
    // The pointer must lie outside the mounted bytes, before their start or at or past their end,
    // which shows that the entry was copied out.
    EXPECT_TRUE(f.data < resourceArchive.data ||
                f.data >= resourceArchive.data + resourceArchive.size);
}

TEST_F(Archive, MountedArchiveIsTheOnlySource) {
    const std::string onDisk = dir.file("loose.ani", text("disk"));
    ASSERT_TRUE(mount(buildZip({{"intro.ani", text("x")}})));
    // The file exists on disk and its full path is given, yet the lookup fails: there is no fall
    // back to disk while an archive is mounted.
    EXPECT_EQ(lookUp(onDisk.c_str()), "<fail>");
    DataFile f;
    EXPECT_FALSE(f.load(413u));  // numbers are not searched in the archive
    unmountArchive();
    EXPECT_EQ(resourceArchive.size, 0u);
    EXPECT_EQ(lookUp(onDisk.c_str()), "disk");
    EXPECT_EQ(lookUp("intro.ani"), "<fail>");
}

TEST_F(Archive, RemountReplacesTheOldArchive) {
    ASSERT_TRUE(mount(buildZip({{"a.pal", text("first")}})));
    ASSERT_TRUE(
        mountArchive(dir.file("second.zip", buildZip({{"b.pal", text("second")}})).c_str()));
    EXPECT_EQ(lookUp("a.pal"), "<fail>");
    EXPECT_EQ(lookUp("b.pal"), "second");
    // A failed mount does not keep the old archive: the size is 0 afterwards.
    EXPECT_FALSE(mountArchive(dir.path("none.zip").c_str()));
    EXPECT_EQ(resourceArchive.size, 0u);
}

TEST_F(Archive, EntryThatIsNotStoredEndsTheScan) {
    // Method 8 is deflate. The unreadable entry comes first here, so even the good palette after
    // it is out of reach.
    ASSERT_TRUE(
        mount(buildZip({{"intro.ani", text("deflated"), 8, 5}, {"gamepal.pal", text("palette")}})));
    EXPECT_EQ(lookUp("intro.ani"), "<fail>");
    EXPECT_EQ(lookUp("gamepal.pal"), "<fail>");

    // Now the bad entry is in the middle, stating 3 bytes against 4. The entry before it can still
    // be read.
    ASSERT_TRUE(mount(buildZip({{"gamepal.pal", text("palette")},
                                {"intro.ani", text("1234"), 0, 3},  // sizes disagree
                                {"last.ani", text("z")}})));
    EXPECT_EQ(lookUp("gamepal.pal"), "palette");
    EXPECT_EQ(lookUp("intro.ani"), "<fail>");
    EXPECT_EQ(lookUp("last.ani"), "<fail>");
}

// Unlike an unreadable entry, a name of 300 characters does not end the scan: the reader steps
// over it and finds the next one.
TEST_F(Archive, OverlongEntryNameIsSkipped) {
    const std::string longName(300, 'n');
    ASSERT_TRUE(mount(buildZip({{longName, text("long")}, {"after.ani", text("found")}})));
    EXPECT_EQ(lookUp(longName.c_str()), "<fail>");
    EXPECT_EQ(lookUp("after.ani"), "found");
}

TEST_F(Archive, EveryTruncationFailsWithoutReadingPastTheData) {
    const Bytes zip = buildZip({{"gamepal.pal", text("palette")}, {"intro.ani", text("intro!")}});
    // Where the second entry's data ends; shorter archives cannot hold it.
    const size_t complete = 2 * 30 + 11 + 7 + 9 + 6;
    // The sum is 93: two 30-byte headers, names of 11 and 9, data of 7 and 6. Cuts run from 1 to
    // 92, leaving out 0 because an empty file does not load and the mount would fail.
    for (size_t cut = 1; cut < complete; ++cut) {
        SCOPED_TRACE(cut);
        Bytes part(zip.begin(), zip.begin() + cut);
        ASSERT_TRUE(mount(part));
        EXPECT_EQ(lookUp("intro.ani"), "<fail>");
        // The scan moves the archive's shared cursor, which must stop at the end even when a cut
        // header promises more.
        EXPECT_LE(resourceArchive.cursor, resourceArchive.size);
    }
    // At exactly 93 bytes the lookup works, so nothing after the last entry's data is needed.
    ASSERT_TRUE(mount(Bytes(zip.begin(), zip.begin() + complete)));
    EXPECT_EQ(lookUp("intro.ani"), "intro!");
}

TEST_F(Archive, NotAnArchive) {
    ASSERT_TRUE(mount(text("RIFF....PAL ")));
    EXPECT_EQ(lookUp("gamepal.pal"), "<fail>");
}

}  // namespace

namespace {

// A damaged install is said once per entry that cannot be read, with the reason; a name that
// is simply not in the archive (an alpha companion that was never made) is not.
TEST_F(Archive, ADamagedEntryIsReportedOnceWithItsReason) {
    // The list of problems is shared by the whole program, so earlier tests could have left
    // entries in it.
    clearAssetProblems();
    // The first entry takes 30 + 11 + 7 = 48 bytes, which is the offset named in the message
    // below.
    ASSERT_TRUE(mount(buildZip({{"gamepal.pal", text("palette")},
                                {"intro.ani", text("deflated"), 8, 5},
                                {"last.ani", text("z")}})));
    testing::internal::CaptureStderr();
    // This lookup already meets the damage and causes the one report. The two for intro.ani add
    // nothing.
    EXPECT_EQ(lookUp("missing_a.ani"), "<fail>");  // the scan stops at the damage first
    EXPECT_EQ(lookUp("intro.ani"), "<fail>");
    EXPECT_EQ(lookUp("intro.ani"), "<fail>");
    EXPECT_EQ(lookUp("gamepal.pal"), "palette");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "zorvik: damaged install: archive entry \"intro.ani\" at byte 48: compressed, not "
              "stored; it and the entries after it cannot be read\n");
    ASSERT_EQ(assetProblems().size(), 1u);

    // Cut short in the middle of an entry.
    Bytes zip = buildZip({{"gamepal.pal", text("palette")}, {"intro.ani", text("frames")}});
    // The second header starts at 48 and needs 30 bytes, but only 12 are left.
    zip.resize(60);
    ASSERT_TRUE(mount(zip));
    testing::internal::CaptureStderr();
    EXPECT_EQ(lookUp("intro.ani"), "<fail>");
    EXPECT_EQ(lookUp("last.ani"), "<fail>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zorvik: damaged install: resource archive at byte 48: cut short; the entries from "
              "there on cannot be read\n");

    ASSERT_TRUE(mount(buildZip({{"gamepal.pal", text("palette")}})));
    // Emptied after the mount, so whatever is in the list at the end comes from the lookup alone.
    clearAssetProblems();
    testing::internal::CaptureStderr();
    EXPECT_EQ(lookUp("intro_a.ani"), "<fail>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(assetProblems().empty());
}

}  // namespace
