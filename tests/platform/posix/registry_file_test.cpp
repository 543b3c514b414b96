// The machine hive's REGEDIT4 file: the round trip of raw typed bytes, damaged files moved
// aside, and replacing the file so that an interrupted write leaves the old one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <functional>

#include "platform/posix/posix_registry.h"
#include "support/temp_dir.h"

using namespace zorvik;

using platform::Hive;
using platform::HiveRegistry;
using platform::RegistryType;
using platform::RegistryValue;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Holds a value for each case the file form must carry: text with and without its closing zero,
// zeros inside text, characters that need an escape, the unnamed default value, a dword of the
// wrong length, an unknown type and an empty value. All values of k are added before the second
// h.add, so the reference is not used after the hive has grown.
Hive sampleHive() {
    Hive h;
    auto& k = h.add("SOFTWARE\\tolvo\\Zorvik", nullptr);
    // The bytes are in little-endian order: 40 e2 01 00 is 0x0001e240, or 123456, and is written
    // as dword:0001e240.
    k.values.push_back({"time", RegistryType::Dword, {0x40, 0xe2, 0x01, 0x00}});
    k.values.push_back({"lastLogin", RegistryType::String, bytes("alice")});  // no zero
    // The length is given to std::string because a plain literal would end at the first zero, and
    // the stored zero is what is being tested here.
    k.values.push_back({"plain", RegistryType::String, bytes(std::string("text\0", 5))});
    k.values.push_back({"two zeros", RegistryType::String, bytes(std::string("a\0b\0", 4))});
    k.values.push_back(
        {"with \"quotes\" and \\", RegistryType::String, bytes(std::string("q\"\\\0", 4))});
    k.values.push_back({"line break", RegistryType::String, bytes(std::string("a\r\nb\0", 5))});
    k.values.push_back({"", RegistryType::Binary, {1, 2, 3}});  // the default value
    k.values.push_back({"short dword", RegistryType::Dword, {1, 2}});
    k.values.push_back(
        {"other type", static_cast<RegistryType>(7), bytes(std::string("x\0\0", 3))});
    k.values.push_back({"empty", RegistryType::Binary, {}});
    // 300 bytes take several lines in the file. The factor 7 is odd, so the bytes run through all
    // 256 values.
    std::vector<uint8_t> big(300);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    k.values.push_back({"big", RegistryType::Binary, big});
    // The top bit is set, so this dword comes back wrong if it passes through a signed number on
    // the way.
    h.add("SOFTWARE\\Other", nullptr).values.push_back({"n", RegistryType::Dword, {0, 0, 0, 0x80}});
    return h;
}

TEST(HiveFile, RoundTripKeepsEveryByteAndType) {
    Hive h = sampleHive();
    std::string text = platform::formatHiveFile(h);
    Hive back;
    std::string error;
    ASSERT_TRUE(platform::parseHiveFile(text, back, &error)) << error << "\n" << text;
    EXPECT_EQ(back, h);
    // Readable where the form allows it.
    EXPECT_EQ(text.rfind("REGEDIT4\r\n", 0), 0u);
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\tolvo\\Zorvik]"), std::string::npos);
    EXPECT_NE(text.find("\"time\"=dword:0001e240"), std::string::npos);
    EXPECT_NE(text.find("\"plain\"=\"text\""), std::string::npos);
    // Quoted text stands for text with one closing zero. This value was stored without it, so it
    // has to be written as bytes with its type number in brackets, or reading it back would add a
    // zero.
    EXPECT_NE(text.find("\"lastLogin\"=hex(1):61,6c,69,63,65"), std::string::npos);
    EXPECT_NE(text.find("@=hex:01,02,03"), std::string::npos);
    // Steps from one line end to the next, so the limit of 80 characters is checked on every line
    // of the file.
    for (size_t p = 0, e; (e = text.find("\r\n", p)) != std::string::npos; p = e + 2)
        EXPECT_LE(e - p, 80u) << "long lists are wrapped";
}

TEST(HiveFile, ReadsTheUsualVariants) {
    const std::string text =
        "REGEDIT4\n"
        "; a comment\n"
        "\n"
        "[hkey_local_machine\\Software\\\\tolvo\\Zorvik\\]\n"
        "\"A\"=\"x\"\n"
        "\"B\"=hex:0A,0b,\\\n"
        "   0c\n"
        "\"A\"=dword:FFFFFFFF\n";
    Hive h;
    std::string error;
    ASSERT_TRUE(platform::parseHiveFile(text, h, &error)) << error;
    // Keys are found without regard to case, but path keeps the spelling of the file, less the
    // doubled and the trailing backslash.
    platform::RegistryKeyData* k = h.find("SOFTWARE\\TOLVO\\zorvik");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->path, "Software\\tolvo\\Zorvik");
    ASSERT_EQ(k->values.size(), 2u);  // a later line for A replaces it
    EXPECT_EQ(k->find("a")->type, RegistryType::Dword);
    // The backslash at the end of the line continues the list, and the spaces before the next byte
    // are skipped, so 0A, 0b and 0c give 10, 11 and 12.
    EXPECT_EQ(k->find("b")->bytes, (std::vector<uint8_t>{10, 11, 12}));
    EXPECT_NE(h.find("Software"), nullptr);  // the keys above exist too
}

TEST(HiveFile, RejectsDamagedText) {
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"empty", ""},
        {"no header", "[HKEY_LOCAL_MACHINE\\A]\n"},
        {"other header", "Windows Registry Editor Version 5.00\n"},
        {"value before a key", "REGEDIT4\n\"a\"=dword:00000001\n"},
        {"key outside the machine root", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n"},
        {"the root itself", "REGEDIT4\n[HKEY_LOCAL_MACHINE]\n"},
        {"unclosed key", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\n"},
        {"unclosed name", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a=dword:00000001\n"},
        {"no equals", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\" dword:00000001\n"},
        {"short dword", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=dword:1\n"},
        {"bad hex", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex:0g\n"},
        {"trailing comma", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex:01,\n"},
        {"bad type", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex(zz):01\n"},
        {"unclosed text", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"open\n"},
        {"unknown escape", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"\\n\"\n"},
        {"stray line", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\nhello\n"},
        {"zero byte", std::string("REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"x\0\"\n", 38)},
    };
    for (const auto& [name, text] : bad) {
        Hive h;
        std::string error;
        EXPECT_FALSE(platform::parseHiveFile(text, h, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        // Several of these texts have a good key line before the damage. The hive still has to
        // come back empty, so that a caller never works with half a file.
        EXPECT_TRUE(h.keys.empty()) << name;
    }
}

TEST(HiveRegistry, QueryCopiesOnlyWhatFits) {
    HiveRegistry r;
    bool created = false;
    platform::RegistryKey k = r.createKey("\\A\\B", &created);
    ASSERT_NE(k, 0u);
    EXPECT_TRUE(created);
    const uint8_t data[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(r.setValue(k, "Five", RegistryType::Binary, data, 5));
    uint8_t buf[8] = {};
    // On entry size is the room in the buffer, on return the length of the value. With room for 4
    // and a value of 5 bytes the call fails, says 5 and leaves the buffer alone, so a caller can
    // try again with enough room.
    uint32_t size = 4;
    EXPECT_FALSE(r.queryValue(k, "five", nullptr, buf, &size));  // names without case
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(buf[0], 0);  // nothing copied
    size = 8;
    RegistryType t{};
    EXPECT_TRUE(r.queryValue(k, "FIVE", &t, buf, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(t, RegistryType::Binary);
    EXPECT_FALSE(r.queryValue(k, "missing", nullptr, buf, &size));
    // Opening a key again gives a handle of its own, the next number, although it is the same key.
    EXPECT_EQ(r.createKey("a\\b", &created), k + 1);
    EXPECT_FALSE(created);  // the same key, any case, any slashes
    r.closeKey(k);
    // A closed handle must fail for reading and for writing, even though the key itself still
    // exists.
    EXPECT_FALSE(r.queryValue(k, "five", nullptr, buf, &size));
    EXPECT_FALSE(r.setValue(k, "x", RegistryType::Binary, data, 1));
    // A path of nothing but backslashes names no key, and the answer is the handle 0, which stands
    // for failure throughout these tests.
    EXPECT_EQ(r.createKey("\\\\", nullptr), 0u);
}

class HiveFileTest : public ::testing::Test {
protected:
    std::string file() const { return tmp.path("zorvik/machine.reg"); }
    // The game's own key, created on first use.
    static platform::RegistryKey gameKey(HiveRegistry& r) {
        return r.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
    }
    // Stores the play time as the game does: a little-endian DWORD.
    static bool setTime(HiveRegistry& r, platform::RegistryKey k, uint32_t value) {
        // Builds the bytes by shifting, so the order in the file does not depend on the machine: 1
        // gives 01 00 00 00.
        const uint8_t t[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
        return r.setValue(k, "time", RegistryType::Dword, t, 4);
    }
    // The stored login name, or "(none)" when the value cannot be read.
    static std::string lastLogin(HiveRegistry& r, platform::RegistryKey k) {
        // The size returned sets the length of the string, since the name is stored without a
        // closing zero.
        uint8_t buf[16];
        uint32_t size = sizeof buf;
        if (!r.queryValue(k, "lastLogin", nullptr, buf, &size)) return "(none)";
        return std::string(reinterpret_cast<char*>(buf), size);
    }
    // Leaves a file with time 1 and the login name carol, which later checks compare against. The
    // registry is gone when the function returns, so each test opens the file anew. A failed
    // ASSERT ends only this helper, not the test that called it.
    void writeSample() {
        HiveRegistry r(file());
        platform::RegistryKey k = gameKey(r);
        ASSERT_NE(k, 0u);
        ASSERT_TRUE(setTime(r, k, 1));
        ASSERT_TRUE(r.setValue(k, "lastLogin", RegistryType::String,
                               reinterpret_cast<const uint8_t*>("carol"), 5));
    }
    TempDir tmp;
};

TEST_F(HiveFileTest, WritesAreKeptAcrossRuns) {
    writeSample();
    struct stat st;
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // settings are the user's own
    HiveRegistry again(file());
    EXPECT_EQ(lastLogin(again, gameKey(again)), "carol");
    // New contents are written to a temporary file which is then renamed over the old one, so none
    // may be left after a successful write.
    EXPECT_FALSE(std::filesystem::exists(file() + ".tmp"));
}

TEST_F(HiveFileTest, AWriteInterruptedBeforeTheRenameLeavesTheOldFile) {
    writeSample();
    const std::string before = readFile(file());
    {
        HiveRegistry r(file());
        std::string seen;
        // The hook runs when the temporary file is complete but has not yet replaced the real one.
        // Returning false stops the write at that point, as a crash would.
        r.beforeRename = [&](const std::string& temp) {
            seen = readFile(temp);
            return false;  // the power goes here
        };
        platform::RegistryKey k = gameKey(r);
        EXPECT_FALSE(setTime(r, k, 0x09090909));
        EXPECT_NE(seen.find("dword:09090909"), std::string::npos) << "the new file was complete";
        // What the program holds still matches the disk.
        uint8_t buf[4];
        // The failed write must be undone in memory too. Otherwise the program would go on with
        // 0x09090909 while the file still says 1.
        uint32_t size = 4;
        ASSERT_TRUE(r.queryValue(k, "time", nullptr, buf, &size));
        EXPECT_EQ(buf[0], 1);
    }
    EXPECT_EQ(readFile(file()), before);
    HiveRegistry next(file());  // a left-over temporary file does not matter
    EXPECT_TRUE(next.movedAside().empty());
    // The temporary file left by the interrupted write is still there, and the next write has to
    // succeed in spite of it.
    EXPECT_TRUE(setTime(next, gameKey(next), 2));
    EXPECT_NE(readFile(file()).find("dword:00000002"), std::string::npos);
}

TEST_F(HiveFileTest, ADamagedFileIsMovedAsideAndNothingIsOverwritten) {
    std::filesystem::create_directories(tmp.path("zorvik"));
    const std::string damaged =
        "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\tolvo\\Zorvik]\r\n\"time\"=dword:zz\r\n";
    writeFile(file(), damaged);
    {
        HiveRegistry r(file());
        // The damaged file is renamed, not deleted, and the registry starts empty. It stays
        // writable because the real name is free again.
        EXPECT_EQ(r.movedAside(), file() + ".bad");
        EXPECT_TRUE(r.hive().keys.empty());
        EXPECT_TRUE(r.writable());
        bool created = false;
        EXPECT_NE(r.createKey("SOFTWARE\\tolvo\\Zorvik", &created), 0u);
        EXPECT_TRUE(created);
    }
    EXPECT_EQ(readFile(file() + ".bad"), damaged);
    // A second damaged file does not replace the first one kept aside.
    writeFile(file(), "garbage");
    HiveRegistry r(file());
    // As .bad is taken, the next free name gets a number, and both damaged files keep their
    // contents.
    EXPECT_EQ(r.movedAside(), file() + ".bad.1");
    EXPECT_EQ(readFile(file() + ".bad"), damaged);
    EXPECT_EQ(readFile(file() + ".bad.1"), "garbage");
}

TEST_F(HiveFileTest, NamesTheFileCannotHoldAreRefused) {
    writeSample();
    {
        HiveRegistry r(file());
        platform::RegistryKey k = gameKey(r);
        // The value itself is good, so only the name can be the reason for the refusal.
        const uint8_t t[4] = {7, 0, 0, 0};
        for (const std::string& name :
             {std::string("two\nlines"), std::string("cr\r"), std::string("z\0", 2)}) {
            // The file is made of lines, and a line break or a zero inside a name would make it
            // unreadable at the next start. Key paths are refused for the same reason as value
            // names.
            EXPECT_FALSE(r.setValue(k, name, RegistryType::Dword, t, 4));
            EXPECT_EQ(r.createKey("SOFTWARE\\" + name, nullptr), 0u);
        }
    }
    HiveRegistry next(file());  // still readable: nothing was moved aside
    EXPECT_TRUE(next.movedAside().empty());
    EXPECT_EQ(lastLogin(next, gameKey(next)), "carol");
}

TEST_F(HiveFileTest, AFileThatCannotBeReadIsNeverReplaced) {
    // A folder where the file should be: it opens but does not read, even for root.
    std::filesystem::create_directories(file());
    writeFile(file() + "/keep", "mine");
    HiveRegistry r(file());
    // Unlike a damaged file, one that cannot be read is not moved aside, since its contents are
    // unknown. The registry refuses changes instead, so even creating a key gives 0.
    EXPECT_FALSE(r.writable());
    EXPECT_TRUE(r.movedAside().empty());
    EXPECT_EQ(gameKey(r), 0u);
    EXPECT_EQ(readFile(file() + "/keep"), "mine");
}

// Puts the four little-endian bytes together again, and gives 0xFFFFFFFF when the value is missing
// or does not fit, a number these tests never store.
uint32_t timeIn(HiveRegistry& r) {
    platform::RegistryKey k = r.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
    uint8_t buf[4] = {};
    uint32_t size = 4;
    if (!r.queryValue(k, "time", nullptr, buf, &size)) return 0xFFFFFFFFu;
    return uint32_t(buf[0]) | uint32_t(buf[1]) << 8 | uint32_t(buf[2]) << 16 |
           uint32_t(buf[3]) << 24;
}

TEST_F(HiveFileTest, TwoCopiesOnOneFileAddUpAndKeepEachOthersValues) {
    writeSample();  // time 1
    // Both copies read the file now, while time is 1. From here on each holds a state that the
    // other one's writes make old.
    HiveRegistry first(file()), second(file());
    platform::RegistryKey a = first.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
    platform::RegistryKey b = second.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
    uint32_t total = 0;
    // addToDword has to add to what the file holds at that moment: 1 + 1000 = 1001, then 1001 +
    // 500 = 1501 by the second copy, and 1501 + 20 = 1521 by the first. Adding to the value held
    // in memory would lose the other copy's share.
    ASSERT_TRUE(first.addToDword(a, "time", 1000, &total));
    EXPECT_EQ(total, 1001u);
    // The second copy still holds the file as it was at its start.
    ASSERT_TRUE(second.setValue(b, "lastLogin", RegistryType::String,
                                reinterpret_cast<const uint8_t*>("dave"), 4));
    ASSERT_TRUE(second.addToDword(b, "time", 500, &total));
    EXPECT_EQ(total, 1501u);
    ASSERT_TRUE(first.addToDword(a, "time", 20, &total));
    EXPECT_EQ(total, 1521u);

    HiveRegistry later(file());
    EXPECT_EQ(timeIn(later), 1521u);
    platform::RegistryKey k = later.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
    uint8_t buf[16];
    uint32_t size = sizeof buf;
    ASSERT_TRUE(later.queryValue(k, "lastLogin", nullptr, buf, &size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), "dave");
}

// A tmpfs of its own under the test's folder; skipped where the test may not mount.
class MountedHiveTest : public HiveFileTest {
protected:
    void mountTmpfs(const char* options) {
        std::filesystem::create_directories(tmp.path("zorvik"));
        // Mounting needs rights that a test often lacks. GTEST_SKIP returns only from this helper,
        // so each test has to look at mounted afterwards and return by itself.
        if (::mount("tmpfs", tmp.path("zorvik").c_str(), "tmpfs", 0, options) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override {
        // Must happen while the temporary directory still exists, and TearDown runs before the
        // members are destroyed. MNT_DETACH takes the mount out of the tree even if something
        // still has a file open on it.
        if (mounted) ::umount2(tmp.path("zorvik").c_str(), MNT_DETACH);
    }
    bool mounted = false;
};

// Every failed write says once which file could not be written and why, and leaves the
// file as it was.
void expectOneReportedFailure(
    const std::string& file, const std::string& reason, const std::function<void()>& arm = [] {}) {
    // Taken before the registry opens the file, so the last comparison covers opening it as well
    // as both failed writes.
    const std::string before = readFile(file);
    testing::internal::CaptureStderr();
    {
        HiveRegistry r(file);
        platform::RegistryKey k = r.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
        ASSERT_NE(k, 0u);
        // Sets up the cause of the failure again before each write, because the write before may
        // have used it up.
        arm();
        EXPECT_FALSE(r.addToDword(k, "time", 5, nullptr));
        arm();
        EXPECT_FALSE(r.addToDword(k, "time", 6, nullptr));  // the same cause is said once
        // After two failed additions the value in memory is still the 1 from writeSample, not 6 or
        // 12.
        EXPECT_EQ(timeIn(r), 1u);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // The whole of the error output is compared, so a second message for the second failure would
    // be caught. The registry has been destroyed by now, so anything it says on closing is
    // included.
    EXPECT_EQ(err, "zorvik: cannot write settings file " + file + " (" + reason +
                       "); the change is not saved\n");
    EXPECT_EQ(readFile(file), before);
}

TEST_F(HiveFileTest, AWriteToAFullDeviceIsReported) {
    writeSample();
    // The temporary file lands on a device that takes no bytes.
    expectOneReportedFailure(file(), "No space left on device", [&] {
        // Opening the temporary name follows the link to /dev/full, where every write fails for
        // lack of space. create_symlink throws when the name exists, so the second round also
        // shows that the failed write removed its temporary file.
        std::filesystem::create_symlink("/dev/full", file() + ".tmp");
    });
}

TEST_F(MountedHiveTest, AReadOnlyFolderIsReported) {
    mountTmpfs("size=256k,mode=0700");
    if (!mounted) return;
    writeSample();
    // The sample has to be written first, because after this remount the folder can still be read
    // but takes no changes.
    ASSERT_EQ(
        ::mount(nullptr, tmp.path("zorvik").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    expectOneReportedFailure(file(), "Read-only file system");
}

TEST_F(MountedHiveTest, AFullDiskIsReported) {
    mountTmpfs("size=64k,mode=0700");
    if (!mounted) return;
    writeSample();
    // Fill every block that is left.
    const std::string filler = tmp.path("zorvik/filler");
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    // Whole blocks first, then single bytes, until even one byte more is refused. The sample file
    // stays readable, and only the new temporary file finds no room.
    while (::write(fd, block.data(), block.size()) > 0) {}
    while (::write(fd, block.data(), 1) > 0) {}
    ::close(fd);
    expectOneReportedFailure(file(), "No space left on device");
}

TEST_F(HiveFileTest, AFirstRunInAFolderThatCannotBeMadeIsReported) {
    writeFile(tmp.path("plain"), "x");
    // plain is an ordinary file, so no folder can be made below it and the system answers "Not a
    // directory".
    const std::string blocked = tmp.path("plain") + "/zorvik/machine.reg";
    // Capturing starts before the registry is built, so the check for a single line covers the
    // constructor as well as createKey.
    testing::internal::CaptureStderr();
    HiveRegistry r(blocked);
    EXPECT_EQ(r.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings file " + blocked + " (Not a directory)"), std::string::npos)
        << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

TEST(HivePath, FollowsTheConfigurationFolder) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because setenv may make the pointers from getenv invalid. After this
    // the pointers only tell whether the variable was set at all.
    std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(platform::defaultHivePath(), "/cfg/zorvik/machine.reg");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the standard says
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(platform::defaultHivePath(), "/home/u/.config/zorvik/machine.reg");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // With neither variable there is no folder to use, and the answer is an empty path rather than
    // one relative to the current folder.
    EXPECT_EQ(platform::defaultHivePath(), "");
    // Both variables are unset at this point, so one that was not set before the test simply stays
    // that way.
    if (oldXdg) setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1);
    if (oldHome) setenv("HOME", keepHome.c_str(), 1);
}

}  // namespace
