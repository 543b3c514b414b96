// The high-score table in the running program: a game over that places asks for a name,
// after the registration question when both apply; Info → High scores shows the table.
#include <gtest/gtest.h>

#include "platform/headless/headless_user_files.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "scores/high_scores.h"
#include "session_fixture.h"
#include "shell/high_score_steps.h"
#include "ui/command_ids.h"

using namespace zorvik;

namespace {

using platform::headless::DialogAnswer;

constexpr uint32_t kQuestion = 135;
constexpr uint32_t kTable = 141;
constexpr uint32_t kName = 142;
constexpr uint16_t kNameField = 1002;

void storeLogin(platform::headless::Backend& b, const std::string& login) {
    const platform::RegistryKey key = b.registry->createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
    b.registry->setValue(key, "lastLogin", platform::RegistryType::String,
                         reinterpret_cast<const uint8_t*>(login.data()), uint32_t(login.size()));
}

class HighScoreFlow : public SessionTest {
protected:
    // Past the game-over scene, back to the title and into a new game.
    void nextGame() {
        ticks(200);
        tick({platform::vk::Space});
        ticks(3);
        startGame();
    }
    const platform::headless::ShownDialog& shown(size_t i) {
        return backend().dialogs->shown.at(i);
    }
};

TEST_F(HighScoreFlow, APlacingGameAsksForTheNameAfterTheQuestion) {
    start(11, [](platform::headless::Backend& b) {
        storeLogin(b, "ann.lee@example.org");
        b.dialogs->answer(DialogAnswer::press(platform::kIdNo));  // the registration question
        b.dialogs->answer(DialogAnswer::type(kNameField, "Ann"));
        b.dialogs->answer(DialogAnswer::press(platform::kIdOk));
    });
    startGame();
    rig().scenes().levelCounter->set(3);
    endGameWithScore(45);
    ASSERT_GE(until([&] { return dialogsShown(kName) == 1; }, 400), 0);
    ASSERT_EQ(backend().dialogs->shown.size(), 2u);
    EXPECT_EQ(shown(0).number, kQuestion);
    EXPECT_EQ(shown(1).number, kName);
    EXPECT_EQ(shown(1).initTexts.at(kNameField), "ann.lee") << "the last login's name part";
    EXPECT_NE(shown(1).initTexts.at(1001).find("45 points take place 1"), std::string::npos);
    ASSERT_EQ(highScores.games().size(), 1u);
    EXPECT_EQ(highScores.games()[0].name, "Ann");
    EXPECT_EQ(highScores.games()[0].score, 45);
    EXPECT_EQ(highScores.games()[0].level, 3);
    EXPECT_EQ(backend().userData->files.at("scores").rfind("ZORVIK-SCORES 1\n45 3 ", 0), 0u);
    // The keys that typed the name do not act on the game-over scene behind.
    EXPECT_TRUE(game().currentScene()->onHold);

    // A later, lower game asks no question, but still places; without a login the name
    // offered is the user's, and an empty field keeps it.
    backend().userData->user = "Bo Builder";
    storeLogin(backend(), "");
    backend().dialogs->answer(DialogAnswer::type(kNameField, "   "));
    backend().dialogs->answer(DialogAnswer::enter());
    nextGame();
    endGameWithScore(30);
    ASSERT_GE(until([&] { return dialogsShown(kName) == 2; }, 400), 0);
    EXPECT_EQ(dialogsShown(kQuestion), 1);
    EXPECT_EQ(backend().dialogs->last()->initTexts.at(kNameField), "Bo Builder");
    ASSERT_EQ(highScores.games().size(), 2u);
    EXPECT_EQ(highScores.games()[1].name, "Bo Builder");
    ticks(100);  // each game is entered once
    EXPECT_EQ(dialogsShown(kName), 2);
    EXPECT_EQ(highScores.games().size(), 2u);
}

TEST_F(HighScoreFlow, GamesThatDoNotPlaceAskNothing) {
    start(12, [](platform::headless::Backend& b) {
        std::string full = "ZORVIK-SCORES 1\n";
        for (int i = 0; i < 10; ++i) full += "500 4 1700000000 Pro\n";
        b.userData->files["scores"] = full;
    });
    startGame();
    endGameWithScore(0);  // no points: neither question nor name
    ticks(200);
    nextGame();
    endGameWithScore(499);  // the best of the run, below the whole table: only the question
    ASSERT_GE(until([&] { return dialogsShown(kQuestion) == 1; }, 400), 0);
    ticks(50);
    EXPECT_EQ(dialogsShown(kName), 0);
    EXPECT_EQ(highScores.games().back().score, 500);
}

TEST_F(HighScoreFlow, InfoMenuShowsTheTable) {
    start(13, [](platform::headless::Backend& b) {
        b.userData->files["scores"] = "ZORVIK-SCORES 1\n900 8 1766000000 Cy\n40 2 1766000000 Di\n";
        b.dialogs->answer(DialogAnswer::press(platform::kIdOk));
        b.dialogs->answer(DialogAnswer::escape());
    });
    tick();
    backend().window->chooseMenu(command::kHighScores);
    tick();
    ASSERT_EQ(dialogsShown(kTable), 1);
    const auto& t = shown(0).initTexts;
    EXPECT_EQ(t.at(2000), "1.");
    EXPECT_EQ(t.at(2001), "Cy");
    EXPECT_EQ(t.at(2002), "900");
    EXPECT_EQ(t.at(2003), "8");
    EXPECT_EQ(t.at(2004).size(), 10u);  // a date, YYYY-MM-DD
    EXPECT_EQ(t.at(2011), "Di");
    EXPECT_EQ(t.at(2021), "");
    EXPECT_TRUE(shown(0).ended);

    // Empty, it says so; Escape closes it too.
    highScores.clear();
    backend().window->chooseMenu(command::kHighScores);
    tick();
    ASSERT_EQ(dialogsShown(kTable), 2);
    EXPECT_EQ(shown(1).initTexts.at(2001), "No game has placed yet.");
    EXPECT_TRUE(shown(1).ended);
}

TEST_F(HighScoreFlow, ADamagedTableFileIsKeptAsideAtStart) {
    start(14, [](platform::headless::Backend& b) { b.userData->files["scores"] = "junk"; });
    EXPECT_TRUE(highScores.games().empty());
    EXPECT_EQ(backend().userData->files.at("scores.bad"), "junk");
    EXPECT_EQ(backend().userData->files.count("scores"), 0u);
}

}  // namespace
