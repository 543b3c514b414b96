// The player's finished games kept as recordings in the data folder: named by date and
// score, pointed at by the high-score table, the oldest let go beyond fifty, a failed
// write said once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/bar_game.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_keyboard.h"
#include "platform/headless/headless_user_files.h"
#include "platform/headless/headless_window.h"
#include "record/recording.h"
#include "record/replay.h"
#include "scores/high_scores.h"
#include "shell/auto_player.h"
#include "shell/headless/headless_session.h"
#include "shell/kept_recordings.h"
#include "shell/watching.h"
#include "ui/command_ids.h"

using namespace zorvik;

namespace {

// Plays `games` games with the automatic player, then `after` passes more (past the game
// over's holds, so that the last game is kept and entered).
void play(HeadlessSession& session, int games, int after = 300) {
    AutoPlayer player;
    BarGame& g = session.game();
    auto& keys = *session.backend().keyboard;
    for (int pass = 0; g.view().gamesEnded < uint64_t(games) && pass < 100000; ++pass) {
        const std::vector<int> press = player.choose(g);
        for (int k : press) keys.press(k);
        session.pass();
        for (int k : press) keys.release(k);
    }
    for (int i = 0; i < after; ++i) session.pass();
}

std::vector<std::string> kept(platform::headless::MemoryUserData& data) {
    return data.list(kRecordingsFolder);
}

}  // namespace

TEST(KeptRecordings, NamesSayWhenTheGameEndedAndItsScore) {
    EXPECT_EQ(recordingName(0, 5), "recordings/1970-01-01_00-00-00_5.zvr");
    EXPECT_EQ(recordingName(1798763742, 1701), "recordings/2027-01-01_00-35-42_1701.zvr");
    EXPECT_EQ(recordingName(951782400, 0), "recordings/2000-02-29_00-00-00_0.zvr");
}

TEST(KeptRecordings, EachFinishedGameIsKeptAndTheTablePointsAtIt) {
    HeadlessSession session(808);
    auto& data = *session.backend().userData;
    play(session, 2);
    const std::vector<KeptRecording> games = keptRecordings();
    ASSERT_EQ(games.size(), 2u);
    for (const KeptRecording& k : games) {
        const std::string& bytes = data.files.at(k.name);
        BarGame watched(&appState);
        const record::Verification v =
            record::verify(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), watched);
        EXPECT_EQ(v.verdict, record::Verdict::Match) << k.name << ": " << record::describe(v);
        EXPECT_EQ(v.replayed.score, k.score);
    }
    // Every game on the table has its recording.
    ASSERT_FALSE(highScores.games().empty());
    for (const HighScore& h : highScores.games())
        EXPECT_TRUE(data.files.count(recordingName(h.date, h.score))) << h.score;
}

TEST(KeptRecordings, TheLastFiftyAndThoseOnTheTableStay) {
    HeadlessSession session(808);
    auto& data = *session.backend().userData;
    // Sixty older games, the oldest of which holds a place in the table.
    for (int i = 0; i < 60; ++i) data.files.emplace(recordingName(1000000 + i * 100, 10 + i), "x");
    data.files.emplace("recordings/notes.txt", "not a recording");
    highScores.add(HighScore{"Ann", 10, 1, 1000000});
    play(session, 1);
    const std::vector<KeptRecording> games = keptRecordings();
    EXPECT_EQ(games.size(), kKeptRecordings + 1);
    EXPECT_TRUE(data.files.count(recordingName(1000000, 10)));   // on the table
    EXPECT_FALSE(data.files.count(recordingName(1000100, 11)));  // let go
    EXPECT_TRUE(data.files.count("recordings/notes.txt"));       // not ours: left alone
    EXPECT_GT(games.front().endedAt, 1000000 + 60 * 100);        // today's game, newest
}

TEST(KeptRecordings, AFailedWriteIsSaidOnceAndThePlayGoesOn) {
    HeadlessSession session(808);
    auto& data = *session.backend().userData;
    data.failWrites = true;
    auto& note = session.backend().window->note;
    play(session, 1, 60);  // the note shows for a few seconds after the game over
    EXPECT_NE(note.find("could not be kept"), std::string::npos) << note;
    note.clear();
    play(session, 2, 60);
    EXPECT_EQ(note, "");  // said once
    EXPECT_TRUE(kept(data).empty());
    EXPECT_EQ(session.game().view().gamesEnded, 2u);
}

TEST(KeptRecordings, TheTableAndTheListWatchAKeptGame) {
    HeadlessSession session(808);
    play(session, 1);
    auto& dialogs = *session.backend().dialogs;
    using platform::headless::DialogAnswer;
    // Info -> High scores, Watch in the first row.
    ASSERT_FALSE(highScores.games().empty());
    dialogs.answer(DialogAnswer::press(2005));
    session.backend().window->chooseMenu(command::kHighScores);
    session.pass();
    ASSERT_NE(watching, nullptr);
    EXPECT_EQ(watching->kind, Watching::Kind::Watch);
    stopWatching();
    // Game -> Watch a recording..., the newest.
    dialogs.answer(DialogAnswer::press(2005));
    session.backend().window->chooseMenu(command::kWatchRecording);
    session.pass();
    ASSERT_NE(watching, nullptr);
    stopWatching();
    // A damaged file is said, and nothing is shown.
    auto& data = *session.backend().userData;
    const std::string name = keptRecordings().front().name;
    data.files[name][100] ^= 1;
    dialogs.answer(DialogAnswer::press(2005));
    session.backend().window->chooseMenu(command::kWatchRecording);
    session.pass();
    EXPECT_EQ(watching, nullptr);
    EXPECT_NE(session.backend().window->note.find("cannot be shown"), std::string::npos);
}
