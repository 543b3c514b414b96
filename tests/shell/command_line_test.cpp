// The desktop program's arguments: help and version succeed on standard output, anything
// else it does not know fails with the usage on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/commands.h"
#include "shell/watching.h"

using namespace zorvik;

namespace {

// The stream was just written to, so it must be rewound before it can be read from the start. Text
// is appended by the count read, as the buffer has no closing NUL.
std::string contents(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

TEST(CommandLine, HelpAndVersionSucceedWrongOptionsFailWithTheUsage) {
    struct Case {
        std::vector<const char*> args;
        // -1 means nothing was decided here and the program goes on to run; 0 means the request
        // was answered; 2 means the arguments were wrong.
        int status;
        const char* out;  // the start of standard output
        const char* err;  // the start of standard error
    };
    const std::string usage = "usage: zorvik [--server URL] [--help] [--version] [RECORDING.zvr]\n";
    const std::string version = std::string("zorvik ") + programVersion() + "\n";
    // The cases keep bare pointers into usage and version, so both strings have to outlive this
    // table. The case with --version after a server URL shows that reading goes on past an
    // option's value.
    const std::vector<Case> cases = {
        {{}, -1, "", ""},
        {{"--server", "http://127.0.0.1:8036"}, -1, "", ""},
        {{"--server=http://127.0.0.1:8036"}, -1, "", ""},
        {{"--help"}, 0, usage.c_str(), ""},
        {{"-h"}, 0, usage.c_str(), ""},
        {{"--version"}, 0, version.c_str(), ""},
        {{"--server", "http://x.example", "--version"}, 0, version.c_str(), ""},
        {{"--bogus"}, 2, "", "zorvik: unknown option \"--bogus\"\nusage: zorvik"},
        {{"game.zvr"}, -1, "", ""},  // a recording to watch
        {{"a.zvr", "b.zvr"}, 2, "", "zorvik: unknown option \"b.zvr\"\nusage: zorvik"},
        {{"--server"}, 2, "", "zorvik: a URL must follow \"--server\"\nusage: zorvik"},
    };
    for (const Case& c : cases) {
        // The program's own name comes first, as in a real argv, so options start at index 1.
        std::vector<const char*> argv = {"zorvik"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out && err);
        EXPECT_EQ(readCommandLine(int(argv.size()), argv.data(), out, err), c.status);
        setStartupRecording("");  // no later program of this process is to show it
        const std::string o = contents(out), e = contents(err);
        std::fclose(out);
        std::fclose(err);
        // Only the start is compared, so the help may go on after the usage line. Output shorter
        // than expected still fails.
        EXPECT_EQ(o.substr(0, std::string(c.out).size()), c.out);
        EXPECT_EQ(e.substr(0, std::string(c.err).size()), c.err);
        if (*c.out) {
            EXPECT_EQ(o.back(), '\n');
        }
        if (*c.err) {
            EXPECT_EQ(e.back(), '\n');
        }
        // An empty expectation is strict: nothing at all may be written to that stream.
        if (!*c.out) {
            EXPECT_EQ(o, "");
        }
        if (!*c.err) {
            EXPECT_EQ(e, "");
        }
    }
    // Some cases name a server; clearing the override keeps it from reaching later tests in this
    // process.
    setServerOverride("");
}

TEST(CommandLine, HelpNamesTheOptionsTheKeysAndTheExitStatuses) {
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(out);
    const char* argv[] = {"zorvik", "--help"};
    // Both streams go to the same file, since only the text and the status matter here.
    EXPECT_EQ(readCommandLine(2, argv, out, out), 0);
    const std::string help = contents(out);
    std::fclose(out);
    for (const char* part : {"--server URL", "--version", "arrow keys", "Space", "F1", "P, Pause",
                             "F11", "F12", "Ctrl+Plus", "Ctrl+0", "Exit status: 0"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

}  // namespace
