// The headless runner's script format.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/keyboard.h"
#include "shell/headless/headless_session.h"
#include "shell/headless/key_script.h"

using namespace zorvik;

namespace {

// Checks the script parser by its fields and error texts, and the runner by the state lines it
// writes. Parser tests feed text to parseKeyScript and look at the holds, events and answers it
// collects. Runner tests pass a parsed script on to runKeyScript, with a seed and a number of
// ticks, and read the output back line by line. The last test reduces each line to its scene name
// to see when a key press takes effect.
TEST(KeyScript, ParsesEveryInstruction) {
    KeyScript s;
    std::string error;
    ASSERT_TRUE(
        parseKeyScript("# a game\n"
                       "seed 99\n"
                       "ticks 400   # enough\n"
                       "frames 5 300\n"
                       "@10 space\n"
                       "@12 right down\r\n"
                       "@20..40 f1\n"
                       "@50 menu 40001\n"
                       "@60 button 3\n"
                       "@70 close\n"
                       "answer yes\n"
                       "answer press 1\n",
                       s, error))
        << error;
    EXPECT_TRUE(s.hasSeed);
    EXPECT_EQ(s.seed, 99u);
    EXPECT_EQ(s.ticks, 400u);
    EXPECT_EQ(s.frames, (std::set<uint32_t>{5, 300}));
    // Each key on a line makes its own hold, so the three key lines give four, and holds 1 and 2
    // both come from tick 12.
    ASSERT_EQ(s.holds.size(), 4u);
    EXPECT_EQ(s.holds[1].key, platform::vk::Right);
    EXPECT_EQ(s.holds[2].key, platform::vk::Down);
    EXPECT_EQ(s.holds[3].first, 20u);
    EXPECT_EQ(s.holds[3].last, 40u);
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[0].value, 40001u);
    EXPECT_EQ(s.events[2].kind, KeyScript::Event::Kind::Close);
    ASSERT_EQ(s.answers.size(), 2u);
    EXPECT_EQ(s.answers[0].id, 6);
    // The highest tick named by a frame, hold or event counts, here frame 300; the run length of
    // 400 does not.
    EXPECT_EQ(s.lastNamedTick(), 300u);
}

TEST(KeyScript, RejectsBadLinesNamingThem) {
    // Among these are tick 0, a range that runs backwards, a range on a menu command, missing or
    // surplus words, and 70000, which does not fit in 16 bits.
    const char* kBad[] = {
        "@0 space",     "@5..3 space",      "@x space",  "@5 jump",
        "@5",           "@5..6 menu 40001", "@5 menu",   "@5 menu 70000",
        "seed",         "seed -1",          "ticks 1 2", "frames 0",
        "answer maybe", "answer press",     "dance",     "@5 close now",
    };
    for (const char* line : kBad) {
        KeyScript s;
        std::string error;
        const std::string text = std::string("seed 1\n") + line + "\n";
        EXPECT_FALSE(parseKeyScript(text, s, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << line << ": " << error;
    }
}

TEST(HeadlessRunner, WritesOneStateLinePerTickAndStartsAGameFromSpace) {
    KeyScript s;
    std::string error;
    ASSERT_TRUE(parseKeyScript("@5 space\n", s, error));
    std::ostringstream out;
    EXPECT_EQ(runKeyScript(s, 5, 30, out, ""), 0);
    std::istringstream lines(out.str());
    std::string line;
    int count = 0;
    bool played = false;
    while (std::getline(lines, line)) {
        ++count;
        // The space after the number keeps tick=1 from matching tick=10.
        EXPECT_EQ(line.rfind("tick=" + std::to_string(count) + " ", 0), 0u) << line;
        played |= line.find("scene=play") != std::string::npos;
    }
    EXPECT_EQ(count, 30);
    EXPECT_TRUE(played);
}

TEST(HeadlessRunner, StopsWhenTheWindowCloses) {
    KeyScript s;
    std::string error;
    ASSERT_TRUE(parseKeyScript("@4 close\n", s, error));
    std::ostringstream out;
    EXPECT_EQ(runKeyScript(s, 5, 100, out, ""), 0);
    int count = 0;
    for (char c : out.str()) count += c == '\n';
    // The pass that closes the window still writes its line, so a close at tick 4 leaves 4 lines
    // and not 100.
    EXPECT_EQ(count, 4);
}

}  // namespace

namespace {

// The scene of each tick of a script's run.
std::vector<std::string> scenesOf(const std::string& text) {
    KeyScript s;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(parseKeyScript(text, s, error)) << error;
    std::ostringstream out;
    EXPECT_EQ(runKeyScript(s, s.seed, s.ticks, out, ""), 0);
    std::vector<std::string> scenes;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // The 7 skips " scene=" itself, and the name runs to the next space.
        const size_t at = line.find(" scene=") + 7;
        scenes.push_back(line.substr(at, line.find(' ', at) - at));
    }
    return scenes;
}

// The Return that answers a dialog is still down when the game resumes; it does not act on
// the game behind the dialog, and the next press after its release does.
TEST(KeyScriptRun, KeysThroughADialogWaitForTheirRelease) {
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"Return answers How to play", "@5 button 1\nanswer enter\n"},
        {"Return answers the maker's info from the menu", "@5 menu 40006\nanswer enter\n"},
        {"Return answers the competition info", "@9 button 2\nanswer enter\n"},
    };
    for (const Case& c : cases) {
        // The title leaves its hold at tick 2; without a dialog the key would start a game.
        const std::vector<std::string> scenes =
            scenesOf(std::string("ticks 30\n") + c.script + "@20 space\n");
        ASSERT_EQ(scenes.size(), 30u) << c.name;
        // Entry t belongs to tick t + 1, so these are ticks 1 to 19, all before the space press at
        // tick 20.
        for (size_t t = 0; t < 19; ++t)
            EXPECT_EQ(scenes[t], "title") << c.name << " tick " << t + 1;
        // Entry 25 is tick 26, which leaves the game six ticks to react to the press.
        EXPECT_NE(scenes[25], "title") << c.name << ": a new press after the release starts";
    }
}

}  // namespace
