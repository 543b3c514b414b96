// The player's data files on disk: whole reads with a bound, atomic replacement, and damaged
// files moved aside under names not yet taken.
#include "platform/posix/posix_user_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/temp_dir.h"

using namespace zorvik;

namespace {

// Runs UserFiles against a real temporary directory, with file names relative to the folder given
// to the constructor. Results are checked through the class and also on the disk itself, by stat,
// exists and readFile. The steps in a test depend on their order, since later ones use the files
// that earlier ones left behind. The choice of folder from the environment is tested apart from
// the class, and so is a UserFiles with an empty folder name.
TEST(UserFiles, ReadsWritesAndKeepsDamagedFilesAside) {
    TempDir tmp;
    platform::UserFiles files(tmp.path("data/zorvik"));  // made when first written
    std::string bytes = "x";
    EXPECT_EQ(files.read("scores", bytes, 100), platform::FileRead::Missing);
    // The string went in holding "x", so this shows that a missing file clears the caller's
    // buffer.
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(files.write("scores", "first\n"));
    ASSERT_TRUE(files.write("scores", "second\n"));
    EXPECT_EQ(files.read("scores", bytes, 100), platform::FileRead::Read);
    EXPECT_EQ(bytes, "second\n");
    EXPECT_FALSE(std::filesystem::exists(tmp.path("data/zorvik/scores.tmp")));
    struct stat st;
    ASSERT_EQ(::stat(tmp.path("data/zorvik").c_str(), &st), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits; 0700 gives
    // access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A file longer than asked for comes back one byte longer than the bound, no more.
    ASSERT_TRUE(files.write("big", std::string(100000, 'b')));
    // An overlong file still reports Read. With a bound of 10 the 100000 bytes come back as 11, so
    // a caller must compare the size with the bound to notice.
    EXPECT_EQ(files.read("big", bytes, 10), platform::FileRead::Read);
    EXPECT_EQ(bytes.size(), 11u);

    EXPECT_EQ(files.keepAside("scores"), tmp.path("data/zorvik/scores.bad"));
    ASSERT_TRUE(files.write("scores", "third\n"));
    // scores.bad is taken by "second", so "third" gets a number instead of overwriting it.
    EXPECT_EQ(files.keepAside("scores"), tmp.path("data/zorvik/scores.bad.1"));
    EXPECT_EQ(readFile(tmp.path("data/zorvik/scores.bad")), "second\n");
    EXPECT_EQ(readFile(tmp.path("data/zorvik/scores.bad.1")), "third\n");
    EXPECT_EQ(files.keepAside("scores"), "") << "nothing left to move";
}

TEST(UserFiles, AFileWithoutReadPermissionIsUnreadable) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir tmp;
    platform::UserFiles files(tmp.dir);
    ASSERT_TRUE(files.write("scores", "x\n"));
    ::chmod(tmp.path("scores").c_str(), 0);
    std::string bytes;
    EXPECT_EQ(files.read("scores", bytes, 100), platform::FileRead::Unreadable);
}

TEST(UserFiles, TheFolderFollowsTheDataHome) {
    // setenv may invalidate what getenv returned, so the values are copied first. The old pointers
    // are later compared with null only, which tells an unset variable from an empty one.
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(platform::defaultUserDataFolder(), "/somewhere/data/zorvik");
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(platform::defaultUserDataFolder(), "/home/ann/.local/share/zorvik");
    // The environment belongs to the whole process, so it is put back for later tests. The checks
    // above are EXPECT, not ASSERT, so a failure still reaches this point.
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(UserFiles, WithoutAFolderNothingIsKept) {
    platform::UserFiles files("");
    std::string bytes;
    EXPECT_EQ(files.read("scores", bytes, 100), platform::FileRead::Missing);
    EXPECT_FALSE(files.write("scores", "x"));
    EXPECT_EQ(files.keepAside("scores"), "");
}

}  // namespace

namespace {

TEST(UserFiles, AFolderOfFilesIsMadeListedAndEmptied) {
    TempDir tmp;
    platform::UserFiles files(tmp.path("data/zorvik"));
    EXPECT_TRUE(files.list("recordings").empty());
    ASSERT_TRUE(files.write("recordings/a.zvr", "a"));
    ASSERT_TRUE(files.write("recordings/b.zvr", "b"));
    ASSERT_TRUE(files.write("scores", "s"));
    std::vector<std::string> names = files.list("recordings");
    // Sorting keeps the comparison independent of the order in which list returns the names.
    std::sort(names.begin(), names.end());
    // The names include the folder, so they can go straight back to read or remove.
    EXPECT_EQ(names, (std::vector<std::string>{"recordings/a.zvr", "recordings/b.zvr"}));
    std::string bytes;
    EXPECT_EQ(files.read("recordings/b.zvr", bytes, 10), platform::FileRead::Read);
    EXPECT_EQ(bytes, "b");
    EXPECT_TRUE(files.remove("recordings/a.zvr"));
    EXPECT_FALSE(files.remove("recordings/a.zvr"));
    EXPECT_EQ(files.list("recordings"), std::vector<std::string>{"recordings/b.zvr"});
    // The data folder stays the player's own.
    struct stat st;
    ASSERT_EQ(::stat(tmp.path("data/zorvik").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
