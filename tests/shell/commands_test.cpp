// The shell's command table, start-up and per-pass steps, on the real program.
#include <gtest/gtest.h>

#include <cstring>

#include "data/asset_problems.h"
#include "engine/game_loop.h"
#include "platform/headless/headless_browser.h"
#include "platform/headless/headless_machine_facts.h"
#include "platform/platform.h"
#include "platform/posix/posix_registry.h"
#include "platform/registry.h"
#include "session_fixture.h"
#include "shell/commands.h"
#include "shell/shell_state.h"
#include "sound/sound_effect.h"
#include "support/temp_dir.h"
#include "ui/info_dialogs.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

using namespace zorvik;

namespace {

namespace vk = platform::vk;

// From the last warning to the best-score question: the play picture holds for 50 ticks
// (51 skipped), the game-over scene enters on hold, paints its box and holds for 60 more
// (61 skipped).
constexpr int kPassesToTheQuestion = 51 + 1 + 61;

TEST(SettingsPath, IsTheMakersKeyWithBlanksAsUnderscores) {
    char path[100];
    buildSettingsPath("Zorvik", path, sizeof path);
    EXPECT_STREQ(path, "SOFTWARE\\tolvo\\Zorvik");
    buildSettingsPath("Bar Game 2", path, sizeof path);
    EXPECT_STREQ(path, "SOFTWARE\\tolvo\\Bar_Game_2");
    char tiny[10];
    buildSettingsPath("A long title", tiny, sizeof tiny);
    EXPECT_EQ(std::strlen(tiny), 9u);
}

TEST_F(SessionTest, ButtonColumnFillsTwoToThreeHundredBesideThePicture) {
    start();
    const auto& buttons = backend().window->buttons;
    ASSERT_EQ(buttons.size(), 7u);
    const int heights[] = {38, 49, 38, 38, 38, 49, 48};
    int top = 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i].x, 401) << i;
        EXPECT_EQ(buttons[i].y, top) << i;
        EXPECT_EQ(buttons[i].height, heights[i]) << i;
        top += heights[i];
    }
    EXPECT_EQ(top, 300);
    // The text table replaced the keys with texts.
    EXPECT_EQ(buttons[0].caption, textTable.lookup("[bgrp_gamerules]"));
    EXPECT_NE(buttons[0].caption, "[bgrp_gamerules]");
}

TEST_F(SessionTest, SpaceOnTheTitleStartsInTheFirstLaterTickWithoutAPress) {
    start();
    ASSERT_GE(until([&] { return game().awaitingStart && !game().scenes().titleScene.onHold; }), 0);
    // Each press issues the start command again; play begins once the presses stop.
    for (int i = 0; i < 4; ++i) {
        tick({i % 2 ? vk::Return : vk::Space});
        EXPECT_TRUE(game().startRequested) << i;
        EXPECT_EQ(game().requestedScene, &game().scenes().titleScene) << i;
    }
    tick();
    EXPECT_EQ(game().requestedScene, &game().scenes().playScene);
    EXPECT_FALSE(game().idle);
    tick();
    EXPECT_EQ(game().currentScene(), &game().scenes().playScene);
}

TEST_F(SessionTest, GameMenuCommands) {
    struct Case {
        const char* what;
        uint16_t command;
        bool inPlay;  // chosen in play, else on the title
        bool quits;
        int32_t score;  // after the pass; the game had 250
        bool idle;
        Scene GameScenes::*sceneAfter;  // current one pass later
    };
    const Case kCases[] = {
        {"start works only on the title", 40028, true, false, 250, false, &GameScenes::playScene},
        {"new game returns to the title with the score reset", 40001, true, false, 0, true,
         &GameScenes::titleScene},
        {"quit ends the loop", 40024, false, true, 0, true, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        session.reset();  // one program at a time: they share the services
        start();
        if (c.inPlay) {
            startGame();
            rig().scenes().scoreCounter->set(250);
        } else {
            tick();
        }
        backend().window->chooseMenu(c.command);
        tick();
        EXPECT_FALSE(game().startRequested);
        EXPECT_EQ(session->quitting(), c.quits);
        if (c.quits) continue;
        EXPECT_EQ(game().score(), c.score);
        EXPECT_EQ(game().idle, c.idle);
        tick();
        EXPECT_EQ(game().currentScene(), &(game().scenes().*c.sceneAfter));
    }
}

TEST_F(SessionTest, InfoCommandsOpenTheInfoDialogWithTheirTexts) {
    start();
    tick();
    struct Case {
        uint16_t command;
        const char* head;
        const char* body;
    };
    const Case kCases[] = {
        {40002, "[txt_info_gamerules_head]", "[txt_info_gamerules_body]"},
        {40030, "[txt_info_compoinfo_head]", "[txt_info_compoinfo_body]"},
        {40006, "[txt_info_tolvo_head]", "[txt_info_tolvo_body]"},
    };
    int shown = 0;
    for (const Case& c : kCases) {
        backend().dialogs->answer(platform::headless::DialogAnswer::press(1));
        backend().window->chooseMenu(c.command);
        tick();
        ASSERT_EQ(dialogsShown(129), ++shown) << c.command;
        const auto* dialog = backend().dialogs->last();
        EXPECT_EQ(dialog->initCaption, textTable.lookup(c.head));
        EXPECT_EQ(dialog->initTexts.at(1007), textTable.lookup(c.body));
        EXPECT_EQ(infoCaption, nullptr);
        EXPECT_FALSE(infoPending);
        // The time in the dialog is not caught up.
        tick();
        EXPECT_EQ(game().ticksLastPass, 1u);
    }
    // The game-rules button issues the same command.
    backend().dialogs->answer(platform::headless::DialogAnswer::press(1));
    backend().window->clickButton(1);
    tick();
    EXPECT_EQ(dialogsShown(129), shown + 1);
}

TEST_F(SessionTest, SoundEffectsSwitchFlipsTheCheckMarkAndMutesTheGame) {
    start();
    tick();
    platform::MenuItem* item = backend().window->menu()->findById(40034);
    ASSERT_NE(item, nullptr);
    const bool checked = item->checked;
    backend().window->chooseMenu(40034);
    tick();
    EXPECT_EQ(item->checked, !checked);
    EXPECT_FALSE(soundEffectsOn);
    tick();
    EXPECT_TRUE(soundDevice.muted);
    backend().window->chooseMenu(40034);
    tick();
    tick();
    EXPECT_EQ(item->checked, checked);
    EXPECT_TRUE(soundEffectsOn);
    EXPECT_FALSE(soundDevice.muted);
}

TEST_F(SessionTest, OnlineCommandsOpenTheirDialogAndPagesAndTheFillerNothing) {
    start();
    tick();
    backend().window->chooseMenu(40031);  // no answers queued: the dialog is closed
    tick();
    EXPECT_EQ(dialogsShown(380), 1);
    EXPECT_EQ(game().ticksLastPass, 1u);  // re-based after it
    backend().window->chooseMenu(40010);
    tick();
    backend().window->clickButton(4);  // the sponsor's site
    tick();
    const std::vector<std::string> expected = {
        "http://127.0.0.1:8036/redirect.asp?gameid=36&button=tolvo",
        "http://127.0.0.1:8036/redirect.asp?gameid=36&button=client"};
    EXPECT_EQ(backend().shell->opened, expected);
    const size_t before = backend().dialogs->shown.size();
    backend().window->clickButton(7);  // the blank filler
    tick();
    EXPECT_EQ(backend().dialogs->shown.size(), before);
    EXPECT_EQ(backend().shell->opened.size(), 2u);
    EXPECT_FALSE(session->quitting());
}

TEST_F(SessionTest, RegistrationCommandOnlyWhileNoGameIsPlayed) {
    start();
    startGame();
    backend().window->chooseMenu(40007);
    session->pass();
    EXPECT_FALSE(registrationRequested);
    backend().window->chooseMenu(40001);
    tick();
    backend().window->chooseMenu(40007);
    tick();
    // Taken and cleared in the same pass; with a best score of 0 the dialog does not open,
    // and a box says why.
    EXPECT_FALSE(registrationRequested);
    EXPECT_EQ(backend().dialogs->shown.size(), 0u);
    ASSERT_EQ(backend().dialogs->messages.size(), 1u);
    EXPECT_EQ(backend().dialogs->messages[0].text,
              "Play a game first: there is no score to register yet.");
    EXPECT_EQ(backend().dialogs->messages[0].caption, "Register score");
}

TEST_F(SessionTest, NewBestScoreAsksOnceAfterBothHolds) {
    start();
    startGame();
    endGameWithScore(120);
    EXPECT_EQ(passesUntilQuestion(), kPassesToTheQuestion);
    EXPECT_EQ(bestScore.get(), 120);
    EXPECT_EQ(dialogsShown(135), 1);
    EXPECT_TRUE(game().scenes().gameOverScene.onHold);  // 20 more ticks after the question
    EXPECT_EQ(game().scenes().gameOverScene.holdTicks, 20u);
    ticks(40);
    EXPECT_EQ(dialogsShown(135), 1);
}

TEST_F(SessionTest, BestScoreQuestionOnlyForABetterScore) {
    start();
    struct Game {
        int32_t score;
        bool asks;
    };
    const Game kGames[] = {{0, false}, {60, true}, {60, false}, {30, false}, {61, true}};
    int asked = 0;
    for (const Game& g : kGames) {
        backend().dialogs->answer(platform::headless::DialogAnswer::press(7));  // No
        startGame();
        endGameWithScore(g.score);
        ticks(200);
        asked += g.asks;
        EXPECT_EQ(dialogsShown(135), asked) << g.score;
        // Back to the title for the next game.
        tick({vk::Space});
        ticks(3);
        backend().dialogs->script.clear();
    }
    EXPECT_EQ(bestScore.get(), 61);
}

TEST_F(SessionTest, SpaceInTheTickTheGameOverHoldEndsKeepsTheNewBest) {
    // Tapping Space every other tick through the holds hits the tick in which the hold
    // ends for one of the two phases; that tap starts a new game at once.
    for (int phase = 0; phase < 2; ++phase) {
        start();
        startGame();
        endGameWithScore(80);
        for (int i = 0; i < 200 && dialogsShown(135) == 0; ++i) {
            if (i % 2 == phase)
                tick({vk::Space});
            else
                tick();
        }
        EXPECT_EQ(dialogsShown(135), 1) << phase;
        EXPECT_EQ(bestScore.get(), 80) << phase;
        session.reset();
    }
}

TEST_F(SessionTest, NewGameDuringTheHoldStillAsksAndLeavesTheNextGameOverOnTime) {
    // F1 and the new-game command during the play picture's hold return to the title, so
    // the question comes up over the title. Its extra hold must not wait in the game-over
    // scene for the next game: that game's box and question come as late as ever.
    for (const bool byMenu : {false, true}) {
        start();
        startGame();
        endGameWithScore(70);
        ticks(10);
        if (byMenu) {
            backend().window->chooseMenu(40001);
            tick();
        } else {
            tick({vk::F1});
        }
        ASSERT_GE(until([&] { return dialogsShown(135) == 1; }, 200), 0) << byMenu;
        EXPECT_EQ(bestScore.get(), 70);
        EXPECT_EQ(game().currentScene(), &game().scenes().titleScene);
        EXPECT_EQ(game().scenes().titleScene.holdTicks, 20u);  // the answer's keys do nothing
        ticks(5);
        EXPECT_EQ(game().currentScene(), &game().scenes().titleScene);
        startGame();
        endGameWithScore(90);
        EXPECT_EQ(passesUntilQuestion(), kPassesToTheQuestion) << byMenu;
        EXPECT_EQ(bestScore.get(), 90);
        session.reset();
    }
}

TEST_F(SessionTest, YesToTheQuestionRequestsTheRegistrationInTheSamePass) {
    start();
    startGame();
    backend().dialogs->answer(platform::headless::DialogAnswer::press(6));
    endGameWithScore(45);
    ASSERT_GE(until([&] { return dialogsShown(135) == 1; }, 400), 0);
    // The question, then the registration dialog in the same pass (the high-score name
    // may follow), and the request is cleared.
    EXPECT_EQ(backend().dialogs->shown.at(0).number, 135u);
    EXPECT_EQ(backend().dialogs->shown.at(0).result, 0);
    EXPECT_EQ(dialogsShown(131), 1);
    EXPECT_FALSE(registrationRequested);
    EXPECT_FALSE(registrationOffered);
}

TEST_F(SessionTest, HoldingF1RestartsOnEveryPass) {
    start();
    startGame();
    // The marker score must not raise the best and bring up the question: F1 held through
    // a dialog waits for its release.
    bestScore.set(1000);
    auto& keys = *backend().keyboard;
    keys.press(vk::F1);
    for (int i = 0; i < 4; ++i) {
        rig().scenes().scoreCounter->set(77);
        session->pass();
        EXPECT_EQ(game().score(), 0) << i;
        EXPECT_EQ(game().requestedScene, &game().scenes().titleScene);
    }
    keys.release(vk::F1);
    session->pass();  // the last press is still latched
    rig().scenes().scoreCounter->set(77);
    session->pass();
    EXPECT_EQ(game().score(), 77);
}

uint32_t storedTime() {
    platform::Registry& registry = platform::registry();
    const platform::RegistryKey key = registry.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
    uint8_t bytes[4] = {};
    uint32_t size = 4;
    platform::RegistryType type{};
    if (!registry.queryValue(key, "time", &type, bytes, &size)) return 0xFFFFFFFFu;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

void storeTime(platform::headless::Backend& b, uint32_t ms) {
    const platform::RegistryKey key = b.registry->createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
    const uint8_t bytes[4] = {uint8_t(ms), uint8_t(ms >> 8), uint8_t(ms >> 16), uint8_t(ms >> 24)};
    b.registry->setValue(key, "time", platform::RegistryType::Dword, bytes, 4);
}

TEST_F(SessionTest, StoredPlayTimeAddsFinishedPlayOnly) {
    start(1, [](platform::headless::Backend& b) { storeTime(b, 500000); });
    EXPECT_EQ(storedPlayTime, 500000u);
    startGame();
    ticks(100);
    backend().window->chooseMenu(40001);  // the game ends: its play time counts
    ticks(5);
    const uint32_t finished = playTimeThisRun;
    EXPECT_GT(finished, 100u * 40u);
    startGame();
    ticks(150);  // before any dancer can give up and end the round
    // Closing during the second game: only the first one's time is stored.
    backend().window->push(platform::WindowEvent::Type::Close);
    tick();
    ASSERT_TRUE(session->quitting());
    session->shutdown();
    EXPECT_EQ(storedTime(), 500000u + finished);
}

// The settings in a real file, as the desktop program keeps them.
class FileSettingsTest : public SessionTest {
protected:
    void startOnFile(uint32_t seed) {
        start(seed, [&](platform::headless::Backend& b) {
            platform::Services s = platform::services();
            s.registry = b.registry = &hive;
            platform::install(s);
            storeTime(b, 500000);
        });
    }
    // What a later run would read, whatever happens to this one.
    uint32_t timeOnDisk() {
        platform::HiveRegistry later(dir.path("machine.reg"));
        const platform::RegistryKey key = later.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
        uint8_t bytes[4] = {};
        uint32_t size = 4;
        if (!later.queryValue(key, "time", nullptr, bytes, &size)) return 0xFFFFFFFFu;
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
               uint32_t(bytes[3]) << 24;
    }
    TempDir dir;
    platform::HiveRegistry hive{dir.path("machine.reg")};
};

TEST_F(FileSettingsTest, AFinishedGameIsSavedAtOnceSoACrashLosesOnlyTheGameInProgress) {
    startOnFile(3);
    startGame();
    ticks(100);
    backend().window->chooseMenu(40001);  // the game ends
    ticks(5);
    const uint32_t first = playTimeThisRun;
    ASSERT_GT(first, 0u);
    EXPECT_EQ(timeOnDisk(), 500000u + first) << "saved when the game ended, not at exit";
    startGame();
    ticks(100);
    // The program is killed here: the file already holds every finished game.
    EXPECT_EQ(timeOnDisk(), 500000u + first);
    backend().window->chooseMenu(40001);
    ticks(5);
    EXPECT_EQ(timeOnDisk(), 500000u + playTimeThisRun);
    session->shutdown();
    EXPECT_EQ(timeOnDisk(), 500000u + playTimeThisRun) << "nothing counted twice";
}

TEST_F(FileSettingsTest, AnotherCopysTimeIsAddedToNotOverwritten) {
    startOnFile(5);
    // Another copy of the program on the same file saves its own play in the meantime.
    {
        platform::HiveRegistry other(dir.path("machine.reg"));
        const platform::RegistryKey key = other.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
        ASSERT_TRUE(other.addToDword(key, "time", 70000, nullptr));
    }
    startGame();
    ticks(100);
    backend().window->chooseMenu(40001);
    ticks(5);
    session->shutdown();
    EXPECT_EQ(timeOnDisk(), 500000u + 70000u + playTimeThisRun);
}

TEST_F(SessionTest, AssetsThatCannotBeReadAreShownOnceAtStartUp) {
    start(2, [](platform::headless::Backend&) {
        reportAssetProblem("frames bartender.ani", "3 of 40 frames cannot be read");
    });
    ASSERT_EQ(backend().dialogs->messages.size(), 1u);
    const auto& box = backend().dialogs->messages[0];
    EXPECT_EQ(box.buttons, platform::MessageButtons::Ok);
    EXPECT_NE(box.text.find("frames bartender.ani: 3 of 40 frames cannot be read"),
              std::string::npos)
        << box.text;
    ticks(50);
    EXPECT_EQ(backend().dialogs->messages.size(), 1u);
    session.reset();
    start(2);  // an intact install says nothing
    EXPECT_TRUE(backend().dialogs->messages.empty());
}

TEST_F(SessionTest, FirstRunStoresOnlyThePlayOfThisRun) {
    start(9);
    EXPECT_EQ(storedPlayTime, 0u);
    ticks(50);  // the title only
    session->shutdown();
    EXPECT_EQ(storedTime(), 0u);
}

}  // namespace
