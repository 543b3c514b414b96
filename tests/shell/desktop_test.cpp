// The desktop around the game, through the whole program on the headless backend: pause
// and auto-pause, the game controller and remapped keys, zoom kept in the settings, and
// screenshots.
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "platform/controls.h"
#include "platform/headless/headless_audio.h"
#include "platform/png_encoder.h"
#include "platform/posix/posix_pictures.h"
#include "platform/registry.h"
#include "session_fixture.h"
#include "shell/desktop.h"
#include "shell/headless/key_script.h"
#include "shell/settings_store.h"
#include "shell/shell_state.h"
#include "shell/watching.h"
#include "ui/command_ids.h"

using namespace zorvik;

namespace {

std::vector<std::string> play(const std::string& script, uint32_t seed = 777) {
    KeyScript parsed;
    std::string error;
    EXPECT_TRUE(parseKeyScript(script, parsed, error)) << error;
    std::ostringstream out;
    EXPECT_EQ(runKeyScript(parsed, seed, parsed.ticks, out, ""), 0);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A state line without its pass number (and, for a frozen game, its play time).
std::string state(const std::string& line, bool withPlayTime = true) {
    std::string s = line.substr(line.find(' ') + 1);
    if (!withPlayTime) s = s.substr(0, s.find(" playtime="));
    return s;
}

// A game played from the title: start, walk to the bar, refill, serve table 1, and so on.
// `shift` moves everything from tick 100 on by that many ticks.
std::string game(uint32_t shift, const std::string& extra, uint32_t ticks = 420) {
    auto at = [&](uint32_t t) { return "@" + std::to_string(t < 100 ? t : t + shift) + " "; };
    std::string s = "ticks " + std::to_string(ticks + shift) + "\n";
    s += at(40) + "space\n" + at(90) + "space\n" + at(104) + "up\n" + at(120) + "space\n" +
         at(150) + "down\n" + at(170) + "space\n" + at(200) + "space\n" + at(260) + "left\n" +
         at(300) + "space\n";
    return s + extra;
}

TEST(Pause, NoTickWhilePausedNoBurstAfterAndTheSameGameAsNeverPaused) {
    const std::vector<std::string> plain = play(game(0, ""));
    // Paused at tick 100 for 60 passes; P goes down at 100 and again at 160.
    const std::vector<std::string> paused = play(game(60, "@100 p\n@160 p\n"));
    ASSERT_EQ(plain.size(), 420u);
    ASSERT_EQ(paused.size(), 480u);
    ASSERT_NE(plain[98].find("scene=play"), std::string::npos) << plain[98];
    for (size_t i = 0; i < 99; ++i) ASSERT_EQ(paused[i], plain[i]) << i;
    // Frozen: the state of the last tick before the pause, marked as paused.
    for (size_t i = 99; i < 159; ++i) {
        ASSERT_NE(paused[i].find(" paused=1"), std::string::npos) << paused[i];
        ASSERT_EQ(state(paused[i], false), state(plain[98], false)) << i;
    }
    // Resumed: tick by tick the game that never paused, play time included.
    for (size_t i = 159; i < paused.size(); ++i)
        ASSERT_EQ(state(paused[i]), state(plain[i - 60])) << i;
}

TEST(Pause, TheResumingKeyDoesNotActOnTheGame) {
    // Resumed with Space while the bartender stands at the bar: that Space refills nothing.
    const std::vector<std::string> plain = play(game(0, ""));
    const std::vector<std::string> paused = play(game(60, "@100 pause\n@160 space\n"));
    for (size_t i = 159; i < paused.size(); ++i)
        ASSERT_EQ(state(paused[i]), state(plain[i - 60])) << i;
}

TEST(Pause, TheWindowGoingToTheBackgroundPausesUntilAKey) {
    const std::vector<std::string> plain = play(game(0, ""));
    // Focus lost at 100 and back at 130: still paused until P at 160.
    const std::vector<std::string> lines = play(game(60, "@100 blur\n@130 focus\n@160 p\n"));
    for (size_t i = 99; i < 159; ++i)
        ASSERT_NE(lines[i].find(" paused=1"), std::string::npos) << i << ": " << lines[i];
    for (size_t i = 159; i < lines.size(); ++i)
        ASSERT_EQ(state(lines[i]), state(plain[i - 60])) << i;
    // Minimising does the same.
    const std::vector<std::string> minimised =
        play(game(60, "@100 minimise\n@130 restore\n@160 p\n"));
    EXPECT_NE(minimised[120].find(" paused=1"), std::string::npos);
    EXPECT_EQ(state(minimised[300]), state(plain[240]));
    // With the setting off the game plays on in the background (keys do not reach it).
    const std::vector<std::string> off = play(game(0, "@50 menu 40225\n@100 blur\n@101 focus\n"));
    for (const std::string& line : off) ASSERT_EQ(line.find("paused"), std::string::npos) << line;
    // The title and the boxes between games never pause.
    const std::vector<std::string> title = play("ticks 60\n@20 blur\n@30 p\n");
    for (const std::string& line : title) ASSERT_EQ(line.find("paused"), std::string::npos);
}

TEST(Pause, ScriptsThatNeverPauseReadAsBefore) {
    // The pause key and the window's focus read no differently from any other key.
    for (const std::string& line : play(game(0, "")))
        ASSERT_EQ(line.find("paused"), std::string::npos);
}

class DesktopTest : public SessionTest {};

TEST_F(DesktopTest, PausedPassesRunNoTickAndSilenceTheSound) {
    start();
    startGame();
    const uint32_t ticksBefore = game().tickCount;
    session->backend().window->chooseMenu(command::kPause);
    tick();
    ASSERT_TRUE(gamePaused());
    EXPECT_TRUE(backend().audio->allPaused);
    EXPECT_EQ(backend().window->banner, "Paused - P or Space goes on");
    for (int i = 0; i < 100; ++i) {
        tick();
        ASSERT_EQ(game().ticksLastPass, 0u);
    }
    // Twenty minutes away: no catch-up when it goes on.
    backend().clock->set(backend().clock->now + 20 * 60 * 1000);
    tick({'P'});
    EXPECT_FALSE(gamePaused());
    EXPECT_FALSE(backend().audio->allPaused);
    EXPECT_EQ(backend().window->banner, "");
    for (int i = 0; i < 20; ++i) {
        tick();
        ASSERT_LE(game().ticksLastPass, 1u);
    }
    EXPECT_LE(game().tickCount - ticksBefore, 23u);
}

// The controller reaches the game as the same key states as the keyboard, latch included:
// a button pressed and let go between two polls still counts once.
TEST(Gamepad, ButtonsAndStickPlayTheSameGameAsTheKeys) {
    const std::string keys = game(0, "");
    std::string pad =
        "ticks 420\n@40 pad-start\n@90 pad-a\n@104 pad-up\n@120 pad-a\n"
        "@150 stick-down\n@170 pad-a\n@200 pad-a\n@260 pad-left\n@300 pad-a\n";
    EXPECT_EQ(play(pad), play(keys));
    // Start pauses a game in progress too, and goes on again.
    const std::vector<std::string> paused = play(game(60, "@100 pad-start\n@160 pad-start\n"));
    EXPECT_NE(paused[120].find(" paused=1"), std::string::npos);
    EXPECT_EQ(state(paused[300]), state(play(keys)[240]));
}

TEST_F(DesktopTest, RemappedKeysStandForTheGamesKeys) {
    platform::Controls mine = platform::Controls::defaults();
    std::string error;
    ASSERT_TRUE(mine.setKey(platform::Action::Fire, 'X', error)) << error;
    ASSERT_TRUE(mine.setKey(platform::Action::Down, 'S', error)) << error;
    start(4242, [&](platform::headless::Backend& b) {
        bool created = false;
        char path[100];
        buildSettingsPath("Zorvik", path, sizeof path);
        auto key = b.registry->createKey(path, &created);
        const std::string text = mine.encode();
        b.registry->setValue(key, kControlsValue, platform::RegistryType::String,
                             reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
        b.registry->closeKey(key);
    });
    ASSERT_GE(until([&] { return game().awaitingStart && !game().currentScene()->onHold; }), 0);
    tick({platform::vk::Space});  // Space is no longer the fire key
    ticks(5);
    EXPECT_TRUE(game().awaitingStart);
    tick({'X'});
    ASSERT_GE(until([&] {
                  return game().currentScene() == &game().scenes().playScene &&
                         !game().scenes().playScene.onHold;
              }),
              0);
    const int32_t row = game().view().row;
    tick({platform::vk::Down});  // not a move any more
    ticks(10);
    EXPECT_EQ(game().view().row, row);
    tick({'S'});
    ticks(10);
    EXPECT_NE(game().view().row, row);
}

// A screen change (a larger monitor, or a smaller one) is seen: the Zoom list offers what
// fits now, and a zoom that no longer fits gives way.
TEST_F(DesktopTest, TheZoomListFollowsAScreenChange) {
    start();
    platform::Menu* menu = backend().window->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->findById(command::kZoom1 + 3), nullptr);
    backend().window->largestZoom = 5;  // a 4K screen came
    tick();
    EXPECT_NE(menu->findById(command::kZoom1 + 4), nullptr);
    EXPECT_EQ(backend().window->zoom(), 3);  // kept as it was
    backend().window->largestZoom = 2;       // moved to a small one
    tick();
    EXPECT_EQ(menu->findById(command::kZoom1 + 2), nullptr);
    EXPECT_EQ(backend().window->zoom(), 2);
    EXPECT_TRUE(menu->findById(command::kZoom1 + 1)->checked);
}

TEST_F(DesktopTest, ZoomFromTheMenuAndKeysIsKeptForTheNextStart) {
    start();
    platform::Menu* menu = backend().window->menu();
    ASSERT_NE(menu, nullptr);
    // 1× to 3× on this (1920 × 1080) desktop, the largest chosen and checked.
    EXPECT_NE(menu->findById(command::kZoom1 + 2), nullptr);
    EXPECT_EQ(menu->findById(command::kZoom1 + 3), nullptr);
    EXPECT_EQ(backend().window->zoom(), 3);
    EXPECT_TRUE(menu->findById(command::kZoom1 + 2)->checked);
    EXPECT_EQ(menu->findById(command::kZoom1 + 1)->text, "2\xD7");
    backend().window->chooseMenu(command::kZoomOut);  // Ctrl+Minus
    tick();
    EXPECT_EQ(backend().window->zoom(), 2);
    EXPECT_TRUE(menu->findById(command::kZoom1 + 1)->checked);
    EXPECT_FALSE(menu->findById(command::kZoom1 + 2)->checked);
    backend().window->chooseMenu(command::kZoom1);
    tick();
    EXPECT_EQ(backend().window->zoom(), 1);
    backend().window->chooseMenu(command::kZoomOut);  // not below 1×
    tick();
    EXPECT_EQ(backend().window->zoom(), 1);
    EXPECT_EQ(settings.readDword(kZoomValue), 1u);
    // The shortcuts the window is given.
    bool f12 = false, ctrlPlus = false;
    for (const platform::Shortcut& s : backend().window->options.shortcuts) {
        f12 |= s.key == platform::vk::F12 && !s.ctrl && s.command == command::kScreenshot;
        ctrlPlus |= s.key == platform::vk::Plus && s.ctrl && s.command == command::kZoomIn;
    }
    EXPECT_TRUE(f12);
    EXPECT_TRUE(ctrlPlus);

    // The next start opens at the kept zoom.
    auto stored = [](uint32_t zoom, uint32_t full) {
        return [=](platform::headless::Backend& b) {
            bool created = false;
            char path[100];
            buildSettingsPath("Zorvik", path, sizeof path);
            auto key = b.registry->createKey(path, &created);
            uint8_t bytes[4] = {uint8_t(zoom), 0, 0, 0};
            b.registry->setValue(key, kZoomValue, platform::RegistryType::Dword, bytes, 4);
            bytes[0] = uint8_t(full);
            b.registry->setValue(key, kFullScreenValue, platform::RegistryType::Dword, bytes, 4);
            b.registry->closeKey(key);
        };
    };
    session.reset();
    start(4242, stored(2, 1));
    tick();
    EXPECT_EQ(backend().window->zoom(), 2);
    EXPECT_TRUE(backend().window->full);  // full screen kept too
    // Leaving full screen is kept as well.
    backend().window->push(platform::WindowEvent::Type::MaximiseToggle);
    ticks(2);
    EXPECT_FALSE(backend().window->full);
    EXPECT_EQ(settings.readDword(kFullScreenValue), 0u);
}

TEST_F(DesktopTest, ScreenshotIsThePresentedPictureAtTwiceItsSize) {
    TempDir dir;
    setenv("XDG_PICTURES_DIR", dir.path("pictures").c_str(), 1);
    start();
    ticks(30);
    backend().window->chooseMenu(command::kScreenshot);  // F12
    tick();
    const platform::headless::Frame* frame = backend().window->lastFrame();
    ASSERT_NE(frame, nullptr);
    const std::string folder = dir.path("pictures/Zorvik");
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("zorvik-", 0), 0u);
    EXPECT_EQ(files[0].extension(), ".png");
    // The same path whichever separators it was written with (a Windows build mixes them).
    auto slashes = [](std::string p) {
        std::replace(p.begin(), p.end(), '\\', '/');
        return p;
    };
    EXPECT_NE(slashes(backend().window->note).find(slashes(files[0].string())), std::string::npos);

    const std::string bytes = readFile(files[0].string());
    int w = 0, h = 0, n = 0;
    unsigned char* rgba = stbi_load_from_memory(
        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &w, &h, &n, 4);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    size_t wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = frame->pixels[size_t(y / 2) * 400 + size_t(x / 2)];
            const unsigned char* q = rgba + (size_t(y) * size_t(w) + size_t(x)) * 4;
            wrong += q[0] != uint8_t(p >> 16) || q[1] != uint8_t(p >> 8) || q[2] != uint8_t(p) ||
                     q[3] != 255;
        }
    stbi_image_free(rgba);
    EXPECT_EQ(wrong, 0u);
    // The file is the encoded picture and nothing else, and far smaller than raw pixels.
    std::vector<uint32_t> big(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            big[size_t(y) * 800 + size_t(x)] = frame->pixels[size_t(y / 2) * 400 + size_t(x / 2)];
    EXPECT_EQ(bytes.size(), platform::encodePng(big.data(), 800, 600).size());
    EXPECT_LT(bytes.size(), 800u * 600u * 4u);

    // A second one in the same second does not overwrite the first; the note goes after 3 s.
    backend().window->chooseMenu(command::kScreenshot);
    tick();
    EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(folder),
                                   std::filesystem::directory_iterator())),
              2u);
    ticks(80);
    EXPECT_EQ(backend().window->note, "");

    // A folder that cannot be made: a clear note, no crash.
    writeFile(dir.path("file"), "x");
    setenv("XDG_PICTURES_DIR", dir.path("file").c_str(), 1);
    backend().window->chooseMenu(command::kScreenshot);
    tick();
    EXPECT_EQ(backend().window->note.rfind("No screenshot: cannot create", 0), 0u)
        << backend().window->note;
    unsetenv("XDG_PICTURES_DIR");
}

TEST_F(DesktopTest, ControlsDialogChangesByPressingRefusesConflictsAndIsKept) {
    using platform::headless::DialogAnswer;
    start();
    auto& dialogs = *backend().dialogs;
    auto& keys = *backend().keyboard;
    // Fire becomes X; then Left is asked to become X too (refused), then Escape keeps it;
    // the pad's Fire becomes B. OK.
    keys.queueCapture('X');
    keys.queueCapture('X');
    keys.queueCapture(platform::vk::Escape);
    keys.queueCapture(platform::PadButton::B);
    dialogs.answer(DialogAnswer::press(3304));
    dialogs.answer(DialogAnswer::press(3300));
    dialogs.answer(DialogAnswer::press(3300));
    dialogs.answer(DialogAnswer::press(3404));
    dialogs.answer(DialogAnswer::press(platform::kIdOk));
    backend().window->chooseMenu(command::kControls);
    tick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const auto& shown = dialogs.shown.back();
    EXPECT_EQ(shown.number, 390u);
    EXPECT_EQ(shown.result, platform::kIdOk);
    EXPECT_EQ(shown.caption, "Controls");
    EXPECT_EQ(shown.initTexts.at(3000), "Move left");
    EXPECT_EQ(shown.initTexts.at(3104), "Space");
    EXPECT_EQ(shown.initTexts.at(3200), "D-pad left");  // by its name, not the settings' word
    EXPECT_EQ(shown.texts.at(3104), "X");
    EXPECT_EQ(shown.texts.at(3100), "Left");  // the refused change left it alone
    EXPECT_EQ(shown.texts.at(3204), "B");
    const platform::Controls* now = keys.controls();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->keys[size_t(platform::Action::Fire)], 'X');
    EXPECT_EQ(now->pad[size_t(platform::Action::Fire)], platform::PadButton::B);
    const char* stored = settings.readString(kControlsValue);
    ASSERT_NE(stored, nullptr);
    platform::Controls read;
    ASSERT_TRUE(platform::Controls::decode(stored, read));
    EXPECT_EQ(read, *now);

    // The refusal was said: run it again and look at the status line after the conflict.
    keys.queueCapture(platform::vk::Left);
    dialogs.answer(DialogAnswer::press(3304));
    dialogs.answer(DialogAnswer::press(platform::kIdCancel));
    backend().window->chooseMenu(command::kControls);
    tick();
    EXPECT_EQ(dialogs.shown.back().texts.at(3500),
              "Left is already the one for \"Move left\"; change that one first.");
    EXPECT_EQ(keys.controls()->keys[size_t(platform::Action::Fire)], 'X');  // Cancel kept it

    // Defaults, then OK: back to Space, and kept so.
    dialogs.answer(DialogAnswer::press(3501));
    dialogs.answer(DialogAnswer::press(platform::kIdOk));
    backend().window->chooseMenu(command::kControls);
    tick();
    EXPECT_EQ(*keys.controls(), platform::Controls::defaults());
    ASSERT_TRUE(platform::Controls::decode(settings.readString(kControlsValue), read));
    EXPECT_EQ(read, platform::Controls::defaults());
}

}  // namespace

// The attract mode is quiet unless its switch is on; then its game sounds as a replay at
// 1x does. The switch is kept for the next start.
TEST_F(DesktopTest, TheAttractModeSoundsOnlyWithItsSwitchOnAndTheSwitchIsKept) {
    using platform::headless::AudioEvent;
    // The clips started in `passes` passes of the attract mode.
    auto clipsPlayed = [&](int passes) {
        const size_t before = backend().audio->events.size();
        for (int i = 0; i < passes; ++i) {
            tick();
            EXPECT_NE(watching, nullptr) << i;
        }
        int played = 0;
        for (size_t i = before; i < backend().audio->events.size(); ++i) {
            const AudioEvent::Kind k = backend().audio->events[i].kind;
            played += k == AudioEvent::Kind::Play || k == AudioEvent::Kind::SimplePlay;
        }
        return played;
    };
    start();
    platform::MenuItem* item = backend().window->menu()->findById(command::kAttractSound);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text, "Sound in the attract mode");
    EXPECT_FALSE(item->checked);
    ASSERT_GE(until([] { return watching != nullptr; }), 0);
    EXPECT_EQ(clipsPlayed(400), 0);

    // Switched on from the menu during the attract mode: it goes on, now with its sound.
    backend().window->chooseMenu(command::kAttractSound);
    tick();
    ASSERT_NE(watching, nullptr);
    EXPECT_TRUE(backend().window->menu()->findById(command::kAttractSound)->checked);
    EXPECT_EQ(settings.readDword(kAttractSoundValue), 1u);
    EXPECT_GT(clipsPlayed(400), 0);

    // The next start reads it back, and its attract mode sounds from the first tick.
    session.reset();
    start(4242, [](platform::headless::Backend& b) {
        bool created = false;
        char path[100];
        buildSettingsPath("Zorvik", path, sizeof path);
        auto key = b.registry->createKey(path, &created);
        const uint8_t on[4] = {1, 0, 0, 0};
        b.registry->setValue(key, kAttractSoundValue, platform::RegistryType::Dword, on, 4);
        b.registry->closeKey(key);
    });
    EXPECT_TRUE(backend().window->menu()->findById(command::kAttractSound)->checked);
    ASSERT_GE(until([] { return watching != nullptr; }), 0);
    EXPECT_GT(clipsPlayed(400), 0);
    // Switched off again: quiet.
    backend().window->chooseMenu(command::kAttractSound);
    tick();
    EXPECT_EQ(settings.readDword(kAttractSoundValue), 0u);
    EXPECT_EQ(clipsPlayed(400), 0);
}
