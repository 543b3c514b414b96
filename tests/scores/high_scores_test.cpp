// The ten best games: their order, ties, the game that does not place, the file form, and a
// damaged or unreadable file that is kept instead of written over.
#include "scores/high_scores.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_user_files.h"
#include "platform/platform.h"

using namespace zorvik;

namespace {

// The default date matters beyond this helper: a stored-file test below expects 1700000000 in the
// written line.
HighScore game(const char* name, int32_t score, int32_t level = 1, int64_t date = 1700000000) {
    return HighScore{name, score, level, date};
}

std::vector<int32_t> scores(const HighScoreTable& t) {
    std::vector<int32_t> out;
    for (const HighScore& g : t.games()) out.push_back(g.score);
    return out;
}

// Places count from 1, and 0 means the game does not place. placeFor only asks; add gives the same
// answer and also enters the game.
TEST(HighScoreTable, KeepsTheTenBestBestFirst) {
    HighScoreTable t;
    EXPECT_EQ(t.placeFor(0), 0u) << "a game without points never places";
    EXPECT_EQ(t.add(game("nil", 0)), 0u);
    EXPECT_EQ(t.placeFor(1), 1u);
    // Exactly ten games, so each one places while there is still room, even the 5. The two 300s
    // show that equal scores are both kept.
    const int32_t played[] = {50, 300, 120, 10, 90, 300, 75, 20, 5, 260};
    for (int32_t s : played) EXPECT_NE(t.add(game("p", s)), 0u) << s;
    EXPECT_EQ(scores(t), (std::vector<int32_t>{300, 300, 260, 120, 90, 75, 50, 20, 10, 5}));

    // The eleventh game: below the last, or equal to it, it does not place and changes
    // nothing; above it, it pushes the last one out.
    EXPECT_EQ(t.placeFor(4), 0u);
    EXPECT_EQ(t.add(game("low", 5)), 0u);
    EXPECT_EQ(t.games().size(), 10u);
    EXPECT_EQ(t.games().back().score, 5);
    // 6 beats the last score of 5 and takes its place as tenth; the 301 below then pushes the 6
    // out again.
    EXPECT_EQ(t.add(game("in", 6)), 10u);
    EXPECT_EQ(t.games().size(), 10u);
    EXPECT_EQ(t.games().back().name, "in");
    EXPECT_EQ(t.add(game("top", 301)), 1u);
    EXPECT_EQ(scores(t), (std::vector<int32_t>{301, 300, 300, 260, 120, 90, 75, 50, 20, 10}));
}

TEST(HighScoreTable, ATieRanksBelowTheGamesAlreadyThere) {
    HighScoreTable t;
    t.add(game("first", 100));
    t.add(game("second", 100));
    // Two games with 100 are already there, so a third one would come after both, at 3.
    EXPECT_EQ(t.placeFor(100), 3u);
    EXPECT_EQ(t.add(game("third", 100)), 3u);
    // A better game moves the tied ones down by one without changing their order, hence the
    // indexes 1 to 3 below.
    EXPECT_EQ(t.add(game("better", 101)), 1u);
    ASSERT_EQ(t.games().size(), 4u);
    EXPECT_EQ(t.games()[1].name, "first");
    EXPECT_EQ(t.games()[2].name, "second");
    EXPECT_EQ(t.games()[3].name, "third");
}

TEST(HighScoreTable, NamesAreCleaned) {
    // Control characters become blanks, outer blanks go and inner ones stay, and an empty result
    // becomes "?". The order of steps shows in the 25-character case: the cut at 24 leaves a blank
    // at the end, so blanks have to be trimmed after the cut as well. Tabs and newlines must not
    // survive, since the file holds one game per line and parse refuses control characters in a
    // name.
    const std::pair<std::string, std::string> cases[] = {
        {"Ann", "Ann"},
        {"  Ann  Lee ", "Ann  Lee"},
        {"tab\there\nnew", "tab here new"},
        {"", "?"},
        {"   ", "?"},
        {std::string(40, 'x'), std::string(24, 'x')},
        {std::string(23, 'x') + " y", std::string(23, 'x')},  // no blank left at the cut
        {"J\xF6rg", "J\xF6rg"},                               // 8-bit letters stay
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(HighScoreTable::cleanName(in), out) << in;
}

TEST(HighScoreTable, FileFormReadsBackTheSame) {
    HighScoreTable t;
    t.add(game("Ann Lee", 420, 7, 1766000000));
    t.add(game("Bo", 420, 6, 1766000100));
    t.add(game("Cy", 15, 1, 0));
    const std::string text = t.format();
    // Each line is score, level, date, name. The name comes last because it may hold blanks, as
    // "Ann Lee" does.
    EXPECT_EQ(text, "ZORVIK-SCORES 1\n420 7 1766000000 Ann Lee\n420 6 1766000100 Bo\n15 1 0 Cy\n");
    HighScoreTable back;
    ASSERT_TRUE(back.parse(text));
    EXPECT_EQ(back.games(), t.games());
    // A header alone is a valid file with no games, and reading it replaces the three games held
    // before.
    EXPECT_TRUE(back.parse("ZORVIK-SCORES 1\n"));
    EXPECT_TRUE(back.games().empty());
}

TEST(HighScoreTable, DamagedFilesAreRefusedWholeAndChangeNothing) {
    const char* ok = "ZORVIK-SCORES 1\n10 1 5 A\n";
    std::string eleven = "ZORVIK-SCORES 1\n";
    // Each line is valid and equal scores are in order, so only the count is wrong.
    for (int i = 0; i < 11; ++i) eleven += "10 1 5 A\n";
    // Each text breaks one rule. The cut file lacks only its final newline, which is how a
    // half-written last line is noticed. In the NUL case the length 27 is the full text: 16 for
    // the header line and 11 for the game line with its NUL.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"other header", "ZORVIK-SCORES 2\n10 1 5 A\n"},
        {"cut in a line", "ZORVIK-SCORES 1\n10 1 5 A"},
        {"not a number", "ZORVIK-SCORES 1\nten 1 5 A\n"},
        {"no name", "ZORVIK-SCORES 1\n10 1 5\n"},
        {"empty name", "ZORVIK-SCORES 1\n10 1 5 \n"},
        {"control in name", "ZORVIK-SCORES 1\n10 1 5 A\tB\n"},
        {"zero score", "ZORVIK-SCORES 1\n0 1 5 A\n"},
        {"level 0", "ZORVIK-SCORES 1\n10 0 5 A\n"},
        {"huge number", "ZORVIK-SCORES 1\n99999999999 1 5 A\n"},
        {"out of order", "ZORVIK-SCORES 1\n10 1 5 A\n20 1 5 B\n"},
        {"eleven games", eleven},
        {"too long", std::string(ok) + std::string(5000, '#')},
        {"nul byte", std::string("ZORVIK-SCORES 1\n10 1 5 A\0B\n", 27)},
    };
    for (const auto& [what, text] : cases) {
        HighScoreTable t;
        // The game already in the table shows that parse replaces nothing until the whole text has
        // been accepted.
        t.add(game("kept", 77));
        EXPECT_FALSE(t.parse(text)) << what;
        ASSERT_EQ(t.games().size(), 1u) << what;
        EXPECT_EQ(t.games()[0].name, "kept") << what;
    }
}

// Gives each test its own user files in memory, which the test can fill, make unreadable and
// inspect.
class StoredTable : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Services s;
        s.userData = &files;
        platform::install(s);
    }
    // The services hold a pointer to the files member, so it is taken out before the fixture is
    // destroyed.
    void TearDown() override { platform::install(platform::Services{}); }
    platform::headless::MemoryUserData files;
};

TEST_F(StoredTable, SavesAndLoadsTheTable) {
    HighScoreTable t;
    // No file yet is the normal first run: the table is empty, and saving is still allowed.
    t.load();
    EXPECT_TRUE(t.games().empty());
    t.add(game("Ann", 200, 3));
    ASSERT_TRUE(t.save());
    HighScoreTable back;
    back.load();
    EXPECT_EQ(back.games(), t.games());
    EXPECT_FALSE(back.loadedDamaged());
}

TEST_F(StoredTable, ADamagedFileIsKeptAsideAndTheTableStartsEmpty) {
    files.files["scores"] = "ZORVIK-SCORES 1\n10 1 5 A\ngarbage\n";
    files.files["scores.bad"] = "an older damaged file";
    HighScoreTable t;
    t.load();
    EXPECT_TRUE(t.loadedDamaged());
    EXPECT_TRUE(t.games().empty());
    // "scores.bad" is already taken by an earlier damaged file, so a number is added and both
    // copies survive.
    EXPECT_EQ(t.movedAsideTo(), "scores.bad.1");
    EXPECT_EQ(files.files["scores.bad.1"], "ZORVIK-SCORES 1\n10 1 5 A\ngarbage\n");
    EXPECT_EQ(files.files["scores.bad"], "an older damaged file");
    EXPECT_EQ(files.files.count("scores"), 0u);
    // The next game is written to a fresh file.
    t.add(game("B", 40));
    EXPECT_TRUE(t.save());
    EXPECT_EQ(files.files["scores"], "ZORVIK-SCORES 1\n40 1 1700000000 B\n");
}

TEST_F(StoredTable, AFileThatCannotBeReadIsNeverWrittenOver) {
    files.files["scores"] = "ZORVIK-SCORES 1\n10 1 5 A\n";
    files.unreadable = true;
    HighScoreTable t;
    t.load();
    // Empty here means unknown, not that there are no scores. Saving now would replace the stored
    // game of 10 points with only B's, so save has to refuse and make no write.
    EXPECT_TRUE(t.games().empty());
    t.add(game("B", 40));
    EXPECT_FALSE(t.save());
    EXPECT_EQ(files.files["scores"], "ZORVIK-SCORES 1\n10 1 5 A\n");
    EXPECT_EQ(files.writes, 0);
}

// Uses no fixture, so no user files are installed. The save fails, but the game stays in the
// table.
TEST(HighScoreTableAlone, WithoutADataFolderTheTableLivesForTheRun) {
    platform::install(platform::Services{});
    HighScoreTable t;
    t.load();
    EXPECT_EQ(t.add(game("A", 5)), 1u);
    EXPECT_FALSE(t.save());
    EXPECT_EQ(t.games().size(), 1u);
}

}  // namespace
