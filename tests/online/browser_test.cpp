// The desktop's browser opener: helpers tried in order, the URL handed over as one
// argument with no shell in between, and only web URLs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/posix/posix_browser.h"
#include "support/temp_dir.h"

using namespace zorvik;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(DesktopShell, FallsBackToTheNextHelperAndPassesTheUrlAsOneArgument) {
    TempDir dir;
    const std::string log = dir.path("args");
    const std::string helper = dir.path("browser");
    // Writes each argument on a line of its own, so a split or an expansion would show.
    writeFile(helper,
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done\n");
    chmod(helper.c_str(), 0755);
    // /bin/false starts and gives up at once: the URL goes on past the missing program.
    platform::DesktopShell shell({"/bin/false", dir.path("missing"), helper});
    const std::string url =
        "http://127.0.0.1/x?a=1&b=$(touch${IFS}" + dir.path("pwned") + ")';`id`|x";
    EXPECT_TRUE(shell.openUrl(url));
    for (int i = 0; i < 1000 && readFile(log) != url + "\n"; ++i) sleepMs(20);
    EXPECT_EQ(readFile(log), url + "\n");
    EXPECT_FALSE(std::ifstream(dir.path("pwned")).good());
}

// A browser that keeps running: the opener returns while it runs, and once it ends it is
// reaped, not left a zombie.
TEST(DesktopShell, ReturnsWhileTheBrowserRunsAndLeavesNoZombie) {
    TempDir dir;
    const std::string pidFile = dir.path("pid"), release = dir.path("release");
    const std::string helper = dir.path("browser");
    // Runs until the test lets it go (or 60 s pass).
    writeFile(helper, "#!/bin/sh\necho $$ > '" + pidFile + ".tmp'; mv '" + pidFile + ".tmp' '" +
                          pidFile + "'\nfor i in $(seq 3000); do [ -e '" + release +
                          "' ] && exit 0; sleep 0.02; done\n");
    chmod(helper.c_str(), 0755);
    platform::DesktopShell shell({helper});
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(shell.openUrl("http://127.0.0.1/page"));
    // For the record only (no speed is assumed): how long the game's frame stood still.
    RecordProperty("open_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - t0)
                                      .count()));
    for (int i = 0; i < 1000 && readFile(pidFile).empty(); ++i) sleepMs(20);
    const std::string pid = readFile(pidFile).substr(0, readFile(pidFile).find('\n'));
    ASSERT_FALSE(pid.empty());
    EXPECT_FALSE(std::ifstream(release).good());  // it still runs: nobody waited for it
    writeFile(release, "");
    // Gone from the process table once it ended: reaped.
    bool gone = false;
    for (int i = 0; i < 1000 && !gone; ++i) {
        gone = !std::ifstream("/proc/" + pid + "/stat").good();
        if (!gone) sleepMs(20);
    }
    EXPECT_TRUE(gone) << "process " << pid << " left behind";
}

TEST(DesktopShell, RefusesWhatIsNotAWebUrlAndSaysWhenNoHelperWorks) {
    TempDir dir;
    const std::string log = dir.path("args");
    const std::string helper = dir.path("browser");
    writeFile(helper, "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
    chmod(helper.c_str(), 0755);
    platform::DesktopShell shell({helper});
    for (const char* bad : {"file:///etc/passwd", "--help", "javascript:x", "http://a b"})
        EXPECT_FALSE(shell.openUrl(bad)) << bad;
    EXPECT_FALSE(std::ifstream(log).good());  // never started

    platform::DesktopShell none({dir.path("missing"), dir.path("missing too")});
    EXPECT_FALSE(none.openUrl("https://example.org/"));
}

}  // namespace
