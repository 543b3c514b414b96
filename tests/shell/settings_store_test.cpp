// The settings store over the machine hive, in memory and in its file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

#include "platform/headless/headless_services.h"
#include "platform/platform.h"
#include "platform/posix/posix_registry.h"
#include "shell/settings_store.h"
#include "support/temp_dir.h"

using namespace zorvik;

namespace {

// Tests a settings store through whichever registry is installed in the platform services: the
// headless one by default, or a file-backed hive put in its place. Values go in through the store
// or as raw bytes past it, and are read back both ways to pin down the stored form. A store has to
// be opened on a key path before it reads or writes anything; without a key, reads give 0 or null
// and writes return false.
constexpr const char* kPath = "SOFTWARE\\tolvo\\Zorvik";

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { platform::headless::installServices(); }
    // The in-memory registry comes back for the next test.
    void TearDown() override { platform::headless::installServices(); }
    // Makes `hive` the program's registry, as the desktop program's start-up does.
    static void useRegistry(platform::HiveRegistry& hive) {
        // Only the registry is replaced and the other services stay as they are. The services hold
        // a pointer, so the hive must outlive its use.
        platform::Services s = platform::services();
        s.registry = &hive;
        platform::install(s);
    }
    // Stores raw bytes under `name` the way another program could have.
    void storeRaw(const char* name, platform::RegistryType type, const std::string& bytes) {
        // Exactly the given bytes are stored, with no zero added, which lets a test choose whether
        // the text is terminated.
        platform::Registry& r = platform::registry();
        platform::RegistryKey k = r.createKey(kPath, nullptr);
        ASSERT_TRUE(r.setValue(k, name, type, reinterpret_cast<const uint8_t*>(bytes.data()),
                               uint32_t(bytes.size())));
        r.closeKey(k);
    }
    SettingsStore store;
};

TEST_F(SettingsStoreTest, FirstRunCreatesTheKeyWithNoValues) {
    ASSERT_TRUE(store.open(kPath));
    EXPECT_NE(store.key, 0u);
    EXPECT_EQ(store.disposition, 1u);
    // A missing number reads as 0, just like a stored 0, while a missing string reads as null.
    EXPECT_EQ(store.readDword("time"), 0u);
    EXPECT_EQ(store.readString("lastLogin"), nullptr);
    SettingsStore again;
    ASSERT_TRUE(again.open(kPath));
    EXPECT_EQ(again.disposition, 2u);  // found, not created
}

TEST_F(SettingsStoreTest, ValuesRoundTripAndLastLoginHasNoTerminatingZero) {
    ASSERT_TRUE(store.open(kPath));
    EXPECT_TRUE(store.writeDword("time", 123456789));
    EXPECT_TRUE(store.writeString("lastLogin", "alice@zorvik.example"));
    EXPECT_EQ(store.readDword("time"), 123456789u);
    ASSERT_NE(store.readString("lastLogin"), nullptr);
    EXPECT_STREQ(store.readString("lastLogin"), "alice@zorvik.example");

    platform::RegistryType type{};
    uint8_t raw[64];
    // Goes in as the room in raw and comes back as the number of bytes stored.
    uint32_t size = sizeof raw;
    ASSERT_TRUE(platform::registry().queryValue(store.key, "lastLogin", &type, raw, &size));
    EXPECT_EQ(type, platform::RegistryType::String);
    // That is 20 bytes; 21 would mean the terminating zero had been stored too.
    EXPECT_EQ(size, std::strlen("alice@zorvik.example"));  // the characters only
}

TEST_F(SettingsStoreTest, ReadsLookAtBytesNotTypes) {
    using T = platform::RegistryType;
    struct Case {
        const char* name;
        T type;
        std::string bytes;
        // The bytes read lowest first, with missing ones as zero: 61 62 in hex gives 0x6261. A
        // value longer than four bytes gives 0.
        uint32_t dword;
        std::optional<std::string> text;  // nullopt: readString fails
    };
    // The limit for text is 1024 bytes including its zero: 1023 characters fit with or without a
    // stored zero, and 1024 characters do not. Strings with a zero inside are given a length,
    // since the constructor would otherwise stop at the zero.
    const std::vector<Case> cases = {
        {"text that fits in four", T::String, std::string("abc\0", 4), 0x00636261, "abc"},
        {"short text", T::String, "ab", 0x6261, "ab"},
        {"text longer than four", T::String, "12345", 0, "12345"},
        {"dword read as text", T::Dword, std::string("\x41\x42\x43\x00", 4), 0x00434241, "ABC"},
        {"empty value", T::Binary, "", 0, ""},
        {"1023 characters", T::String, std::string(1023, 'x'), 0, std::string(1023, 'x')},
        {"1024 bytes ending in zero", T::String, std::string(1023, 'y') + '\0', 0,
         std::string(1023, 'y')},
        {"1024 characters: no room for the zero", T::String, std::string(1024, 'z'), 0,
         std::nullopt},
        {"1025 characters", T::String, std::string(1025, 'w'), 0, std::nullopt},
    };
    ASSERT_TRUE(store.open(kPath));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same value while the store stays open, so the reads below must
        // see the new bytes and nothing kept from the case before.
        storeRaw("v", c.type, c.bytes);
        EXPECT_EQ(store.readDword("v"), c.dword);
        const char* got = store.readString("v");
        if (c.text) {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(std::string(got), *c.text);
        } else {
            EXPECT_EQ(got, nullptr);
        }
    }
}

TEST_F(SettingsStoreTest, WithoutAKeyReadsAreEmptyAndWritesFail) {
    EXPECT_FALSE(store.open(""));  // no key path: nothing opened
    EXPECT_EQ(store.key, 0u);
    EXPECT_EQ(store.readDword("time"), 0u);
    EXPECT_EQ(store.readString("lastLogin"), nullptr);
    EXPECT_FALSE(store.writeDword("time", 1));
    EXPECT_FALSE(store.writeString("lastLogin", "x"));
    ASSERT_TRUE(store.open(kPath));
    store.close();
    // Once closed, the store must refuse writes just like one that was never opened.
    EXPECT_FALSE(store.writeDword("time", 1));
}

TEST_F(SettingsStoreTest, AKeyThatCannotBeSavedLeavesTheProgramWithoutStoredValues) {
    // A settings folder below a plain file cannot be made.
    TempDir tmp;
    // The plain file takes the place of a folder in the hive's path, so the hive can be
    // constructed but opening the key fails.
    writeFile(tmp.path("file"), "x");
    platform::HiveRegistry blocked(tmp.path("file") + "/zorvik/machine.reg");
    useRegistry(blocked);
    EXPECT_FALSE(store.open(kPath));
    EXPECT_EQ(store.readDword("time"), 0u);
    EXPECT_FALSE(store.writeDword("time", 5));
}

TEST_F(SettingsStoreTest, ValuesSurviveTheRunInTheFile) {
    TempDir tmp;
    const std::string file = tmp.path("zorvik/machine.reg");
    {
        // This hive is gone at the end of the block, so what the second one finds can only have
        // come from the file.
        platform::HiveRegistry hive(file);
        useRegistry(hive);
        SettingsStore first;
        ASSERT_TRUE(first.open(kPath));
        EXPECT_EQ(first.disposition, 1u);
        ASSERT_TRUE(first.writeDword("time", 90000));
        ASSERT_TRUE(first.writeString("lastLogin", "bob"));
        first.close();
    }
    platform::HiveRegistry hive(file);
    useRegistry(hive);
    SettingsStore next;
    ASSERT_TRUE(next.open(kPath));
    // Found rather than created: the key itself came back from the file, not only its values.
    EXPECT_EQ(next.disposition, 2u);
    EXPECT_EQ(next.readDword("time"), 90000u);
    EXPECT_STREQ(next.readString("lastLogin"), "bob");
    next.close();
}

}  // namespace
