// Recordings in the window, on the headless backend: watching one freezes the player's
// game and leaves it as it was; the title's attract mode starts after its idle time and
// ends at the first key.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/input.h"
#include "engine/scene.h"
#include "game/bar_game.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_keyboard.h"
#include "platform/headless/headless_window.h"
#include "platform/keyboard.h"
#include "platform/resources.h"
#include "record/recording.h"
#include "record/replay.h"
#include "shell/headless/headless_session.h"
#include "shell/shell_state.h"
#include "shell/watching.h"
#include "support/temp_dir.h"

using namespace zorvik;

namespace {

namespace vk = platform::vk;

// A short recorded game: the first seconds of a game from the title.
std::vector<uint8_t> shortRecording() {
    HeadlessSession session(11);
    record::Recording rec;
    {
        // The attract mode's own recording is a game like any other.
        const auto r = platform::findResource("RCDATA", "attract");
        std::string why;
        EXPECT_TRUE(record::decode(r.bytes.data(), r.bytes.size(), rec, why)) << why;
    }
    return record::encode(rec);
}

void tap(HeadlessSession& s, int key) {
    s.backend().keyboard->press(key);
    s.pass();
    s.backend().keyboard->release(key);
}

}  // namespace

TEST(Watching, ARecordingPlaysInPlaceOfThePlayersGameAndGivesItBack) {
    const std::vector<uint8_t> file = shortRecording();
    HeadlessSession session(3);
    for (int i = 0; i < 20; ++i) session.pass();
    tap(session, vk::Space);
    for (int i = 0; i < 100; ++i) session.pass();  // a game in play
    const std::string before = session.stateLine().substr(session.stateLine().find(' '));
    const uint32_t playTime = playTimeThisRun;
    const int32_t best = bestScore.get();

    std::string why;
    ASSERT_TRUE(startWatching(file, why)) << why;
    ASSERT_NE(watching, nullptr);
    EXPECT_NE(session.backend().window->banner.find("Replay"), std::string::npos);
    for (int i = 0; i < 200; ++i) session.pass();
    const uint32_t atOne = watching->replay().ticksDone();
    EXPECT_GE(atOne, 150u);
    // Right doubles the speed twice: 4x.
    tap(session, vk::Right);
    tap(session, vk::Right);
    EXPECT_EQ(watching->speed, 4);
    // Four ticks of the recording per tick of time.
    const uint32_t before4x = watching->replay().ticksDone();
    const uint32_t startMs = session.backend().clock->now;
    for (int i = 0; i < 50; ++i) session.pass();
    const uint32_t spentMs = session.backend().clock->now - startMs;
    EXPECT_NEAR(double(watching->replay().ticksDone() - before4x), spentMs * 4 / 40.0, 2.0);
    EXPECT_GT(spentMs, 0u);
    // P pauses; Space then steps one tick.
    tap(session, platform::actionKey(platform::Action::Pause));
    EXPECT_TRUE(watching->paused);
    const uint32_t pausedAt = watching->replay().ticksDone();
    for (int i = 0; i < 10; ++i) session.pass();
    EXPECT_EQ(watching->replay().ticksDone(), pausedAt);
    tap(session, vk::Space);
    EXPECT_EQ(watching->replay().ticksDone(), pausedAt + 1);
    // Esc gives the window back; the player's game stands where it stood.
    tap(session, vk::Escape);
    EXPECT_EQ(watching, nullptr);
    EXPECT_EQ(session.backend().window->banner, "");
    const std::string after = session.stateLine();
    EXPECT_EQ(after.substr(after.find(' ')), before);
    EXPECT_EQ(playTimeThisRun, playTime);
    EXPECT_EQ(bestScore.get(), best);
    EXPECT_FALSE(session.game().isPaused());
}

TEST(Watching, TheAttractModeStartsAfterTheIdleTimeAndEndsAtAKey) {
    HeadlessSession session(5);
    int passes = 0;
    while (!watching && passes < 2000) {
        session.pass();
        ++passes;
    }
    ASSERT_NE(watching, nullptr);
    EXPECT_EQ(watching->kind, Watching::Kind::Attract);
    // 30 seconds of 40 ms ticks, give or take the first passes.
    EXPECT_NEAR(passes, int(kAttractIdleMs / 40), 5);
    EXPECT_EQ(session.backend().window->banner, "Press Space to play");
    for (int i = 0; i < 100; ++i) session.pass();
    EXPECT_GE(watching->replay().ticksDone(), 90u);
    // The player's game is still on its title, untouched.
    EXPECT_TRUE(session.game().idle);
    EXPECT_EQ(session.game().currentScene(), &session.game().scenes().titleScene);
    tap(session, vk::Space);
    EXPECT_EQ(watching, nullptr);
    // The Space acted on the title as always: the game starts.
    for (int i = 0; i < 3; ++i) session.pass();
    EXPECT_EQ(session.game().currentScene(), &session.game().scenes().playScene);
}

// A file named on the command line or picked to watch: what cannot be shown is said, and a
// file too large for any recording is refused by its size, not read into memory first.
TEST(Watching, AFileThatCannotBeShownIsSaidWithoutReadingItWhole) {
    const TempDir scratch;
    const std::filesystem::path dir = scratch.dir;
    auto sparse = [&](const char* name, std::uintmax_t bytes) {
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary).put('Z');
        std::filesystem::resize_file(p, bytes);
        return p.string();
    };
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {(dir / "missing.zvr").string(), "it cannot be read"},
        {dir.string(), "it cannot be read"},
        {sparse("just-over.zvr", record::kMaxFileBytes + 1), "the file is larger than 1 MiB"},
        {sparse("three-gib.zvr", std::uintmax_t(3) << 30), "the file is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(startWatchingFile(c.path, why)) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
}
