// The desktop program's command line as a user meets it: help and version without a
// display, a wrong option refused with the usage.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

using namespace zorvik;

namespace {

TEST(DesktopProgram, HelpVersionAndAWrongOptionExitAsTheManualSays) {
    struct Case {
        const char* args;
        int status;
        const char* out;  // the start of standard output
        const char* err;  // the start of standard error
    };
    const Case cases[] = {
        {"--help", 0, "usage: zorvik [--server URL] [--help] [--version] [RECORDING.zvr]\nZorvik:", ""},
        {"--version", 0, "zorvik 0.", ""},
        {"--fullscreen", 2, "", "zorvik: unknown option \"--fullscreen\"\nusage: zorvik"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TempDir scratch;
        // No display: help and version must not need one.
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY '" ZORVIK_DESKTOP_PROGRAM "' " +
            std::string(c.args) + " >'" + scratch.path("out") + "' 2>'" + scratch.path("err") + "'";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        const std::string out = readFile(scratch.path("out")), err = readFile(scratch.path("err"));
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
        if (*c.out) {
            EXPECT_EQ(out.back(), '\n');
        }
        if (*c.err) {
            EXPECT_EQ(err.back(), '\n');
        }
        if (!*c.err) {
            EXPECT_EQ(err, "");
        }
    }
}

}  // namespace
