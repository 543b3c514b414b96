// zorvik-headless run as a user would: bad arguments and scripts get a message naming what
// is wrong and a failing exit status, and output that cannot be written fails the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

using namespace zorvik;

namespace {

// Starts the headless program as a child process and judges it by its exit status, its output and
// its messages. run feeds it a script in a scratch folder and returns an Outcome; the table of
// cases goes through it one row per test, and two further tests use it for number parsing and
// frame files. The damage test instead changes single bytes in a copy of the program with
// damagedCopy, runs that with stderrOf, and checks the complaints line by line.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the program through the shell with `args` (already quoted) and `script` on its
// standard input, in `dir`; standard output goes to `stdoutPath` unless that is empty.
Outcome run(const std::string& dir, const std::string& args, const std::string& script,
            const std::string& stdoutPath = {}) {
    // Kept apart from `dir`, so the redirected files never mix with what the program writes to its
    // current folder.
    TempDir scratch;
    writeFile(scratch.path("in"), script);
    // When the output goes elsewhere, the scratch file is never created, and the outcome's `out`
    // says nothing about what was written.
    const std::string out = stdoutPath.empty() ? scratch.path("out") : stdoutPath;
    // The folder stands in single quotes, so its path must not contain one. `args` is left bare
    // for the shell to split, which is how '' reaches the program as an empty argument.
    const std::string command = "cd '" + dir + "' && '" ZORVIK_HEADLESS_PROGRAM "' " + args +
                                " <'" + scratch.path("in") + "' >'" + out + "' 2>'" +
                                scratch.path("err") + "'";
    Outcome o;
    const int raw = std::system(command.c_str());
    // Death by a signal is folded into the shell's own convention, so signal 11 reads as 139 and
    // cannot pass for an ordinary 0, 1 or 2.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    o.out = readFile(scratch.path("out"));
    o.err = readFile(scratch.path("err"));
    return o;
}

struct Case {
    // Becomes the test's name, so it must still be unique once blanks and punctuation have turned
    // into underscores.
    const char* name;
    const char* args;
    const char* script;
    int status;
    const char* message;  // a part of the one line on standard error
    const char* stdoutPath = "";
};

// Status 2 stands for bad arguments or scripts, 1 for output that cannot be written, and 0 for a
// mere warning. /dev/full is the Linux device on which every write fails for lack of space.
// Several numbers lie just past a limit, such as 4294967296 after 4294967295, while 4000000000
// also exceeds a signed 32-bit integer.
const Case kCases[] = {
    {"script is a directory", ".", "", 2, "cannot read . (it is a directory)"},
    {"script is missing", "no-such-file", "", 2, "cannot read no-such-file (No such file"},
    {"out on a full device", "--out /dev/full -", "ticks 3\n", 1,
     "cannot write /dev/full (No space left on device)"},
    {"stdout on a full device", "-", "ticks 3\n", 1,
     "cannot write standard output (No space left on device)", "/dev/full"},
    {"seed in hex", "--seed 0x10 -", "", 2, "--seed takes a decimal number, not \"0x10\""},
    {"seed negative", "--seed -1 -", "", 2, "--seed takes a decimal number, not \"-1\""},
    {"seed empty", "--seed '' -", "", 2, "--seed takes a decimal number, not \"\""},
    {"seed too large", "--seed 4294967296 -", "", 2,
     "--seed 4294967296 is out of range (0 to 4294967295)"},
    {"ticks not a number", "--ticks ten -", "", 2, "--ticks takes a decimal number, not \"ten\""},
    {"ticks beyond a day", "--ticks 2160001 -", "", 2,
     "--ticks 2160001 is out of range (0 to 2160000)"},
    {"option without value", "--seed", "", 2, "--seed needs a value"},
    {"tick beyond the limit", "-", "@2147483647 space\n", 2,
     "line 1: tick 2147483647 is beyond the limit of 2160000"},
    {"range beyond the limit", "-", "@1..2160001 space\n", 2,
     "line 1: tick 2160001 is beyond the limit of 2160000"},
    {"ticks instruction beyond the limit", "-", "ticks 4000000000\n", 2,
     "line 1: ticks 4000000000 is beyond the limit of 2160000"},
    {"tick zero", "-", "# start\n@0 space\n", 2, "line 2: ticks start at 1"},
    {"frame zero", "-", "frames 0\n", 2, "line 1: frames: ticks start at 1"},
    {"tick not a number", "-", "@x space\n", 2, "line 1: \"x\" is not a tick number"},
    {"range backwards", "-", "@5..3 space\n", 2, "line 1: a range of ticks runs from the first"},
    {"frames without a folder", "-", "ticks 2\nframes 1\n", 0,
     "no --frames DIR was given; writing them to the current folder"},
};

class HeadlessRunnerArguments : public testing::TestWithParam<Case> {};

TEST_P(HeadlessRunnerArguments, FailsWithAMessageNamingTheFault) {
    const Case& c = GetParam();
    TempDir dir;
    const Outcome o = run(dir.dir, c.args, c.script, c.stdoutPath);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(o.err.rfind("zorvik-headless: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    // The first line break must also be the last character. Empty text would satisfy this too,
    // since npos equals 0 - 1, but the prefix check above rules it out.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    if (c.status != 0) {
        EXPECT_EQ(o.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadlessRunnerArguments, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                             // GoogleTest accepts only letters, digits and underscores here: "seed
                             // in hex" becomes "seed_in_hex". The cast below is needed because
                             // isalnum is undefined for negative char values.
                             std::string n = param.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(HeadlessRunner, NumbersAreDecimalWithLeadingZeros) {
    TempDir dir;
    // Read as octal, 010 would be 8 and 0050 would be 40, and the output could not be expected to
    // match the plain run's.
    const Outcome padded = run(dir.dir, "--seed 010 --ticks 0050 -", "");
    const Outcome plain = run(dir.dir, "--seed 10 --ticks 50 -", "");
    ASSERT_EQ(padded.status, 0) << padded.err;
    EXPECT_EQ(padded.out, plain.out);
    const Outcome scripted = run(dir.dir, "-", "seed 010\nticks 050\n");
    EXPECT_EQ(scripted.out, plain.out);
}

TEST(HeadlessRunner, FramesWithoutAFolderStillLandInTheCurrentOne) {
    TempDir dir;
    // run changes to `dir` first, so that is the current folder in which the picture must appear.
    const Outcome o = run(dir.dir, "-", "ticks 2\nframes 2\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_FALSE(readFile(dir.path("tick-2.png")).empty());
}

}  // namespace

namespace {

// A copy of the program whose built-in archive is damaged the way a broken download or a
// bad disk does it; `patch` gets the offset of the bartender's entry in the program's bytes.
std::string damagedCopy(const TempDir& dir,
                        const std::function<void(std::string&, size_t)>& patch) {
    std::string program = readFile(ZORVIK_HEADLESS_PROGRAM);
    const std::string name = "bartender.ani";
    size_t entry = std::string::npos;
    // Walks the local file headers of the ZIP archive inside the executable. The signature may
    // also turn up by chance in other bytes, so the name has to match as well.
    for (size_t at = program.find("PK\x03\x04"); at != std::string::npos;
         at = program.find("PK\x03\x04", at + 4)) {
        // A local header has 30 fixed bytes before the name, with the name's length in bytes 26
        // and 27, low byte first. Comparing the length too keeps out longer names that merely
        // begin the same way.
        if (program.compare(at + 30, name.size(), name) == 0 &&
            uint8_t(program[at + 26]) == name.size() && program[at + 27] == 0) {
            entry = at;
            break;
        }
    }
    EXPECT_NE(entry, std::string::npos) << "the archive entry is in the program";
    // ASSERT cannot be used in a function that returns a value, so the missing entry is reported
    // above and the function left by hand.
    if (entry == std::string::npos) return {};
    patch(program, entry);
    const std::string path = dir.path("zorvik-headless");
    // The new file needs its execute permission set before the shell can start it.
    writeFile(path, program);
    ::chmod(path.c_str(), 0755);
    return path;
}

std::string stderrOf(const TempDir& dir, const std::string& program, int& status) {
    // The status of a pipeline is that of its last command, so printf cannot hide the program's.
    // The doubled backslash leaves the \n for the shell's printf to turn into a line break.
    const std::string command =
        "printf 'ticks 3\\n' | '" + program + "' - >/dev/null 2>'" + dir.path("err") + "'";
    const int raw = std::system(command.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return readFile(dir.path("err"));
}

TEST(DamagedInstall, EachDamagedAssetIsSaidOnceAndTheGameGoesOn) {
    struct Damage {
        const char* name;
        std::function<void(std::string&, size_t)> patch;
        // Fragments that must each occur somewhere in the messages. Text that varies, such as a
        // byte offset, is left out by splitting the message around it.
        std::vector<std::string> lines;
    };
    // Bytes 8 and 9 of a local header hold the compression method, where 0 is stored and 8 is
    // deflate. The first case claims deflate, and the entries behind it become unreadable too,
    // hence the other three names. Both patches overwrite one byte in place, so no offset in the
    // program shifts.
    const Damage cases[] = {
        {"an entry that is not stored",
         [](std::string& p, size_t entry) { p[entry + 8] = 8; },
         {"archive entry \"bartender.ani\" at byte ",
          "compressed, not stored; it and the entries "
          "after it cannot be read",
          "frames bartender.ani: cannot be loaded; they are not shown",
          "frames barsnubbar.ani: cannot be loaded", "frames dansare.ani: cannot be loaded",
          "frames misc.ani: cannot be loaded"}},
        {"a damaged frame",
         [](std::string& p, size_t entry) {
             // The second frame's header, inside the entry's data.
             const size_t first = p.find("kqv/rle", entry);
             // The search resumes one byte after the first match and so finds the second header.
             // The message calls it frame 1 because it counts from 0.
             p[p.find("kqv/rle", first + 1)] = 'X';
         },
         {"frames bartender.ani: ", " frames cannot be read, the first is frame 1"}},
    };
    for (const Damage& c : cases) {
        TempDir dir;
        const std::string program = damagedCopy(dir, c.patch);
        int status = -1;
        const std::string err = stderrOf(dir, program, status);
        EXPECT_EQ(status, 0) << c.name << ": the game goes on";
        for (const std::string& part : c.lines)
            EXPECT_NE(err.find(part), std::string::npos) << c.name << ": " << part << "\n" << err;
        // Once each, however often the game asks for them.
        std::istringstream lines(err);
        std::vector<std::string> seen;
        for (std::string line; std::getline(lines, line);) {
            // Every line needs this prefix, so any unrelated message on standard error fails the
            // test as well.
            EXPECT_EQ(line.rfind("zorvik: damaged install: ", 0), 0u) << c.name << ": " << line;
            // Counted before the line is added, so a first appearance gives 0 and a repeat gives
            // 1.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), line), 0) << c.name << ": " << line;
            seen.push_back(line);
        }
    }
}

}  // namespace
