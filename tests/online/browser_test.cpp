// The desktop's browser opener: helpers tried in order, the URL handed over as one
// argument with no shell in between, and only web URLs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/posix/posix_browser.h"
#include "support/temp_dir.h"

using namespace zorvik;

namespace {

TEST(DesktopShell, FallsBackToTheNextHelperAndPassesTheUrlAsOneArgument) {
    TempDir dir;
    const std::string log = dir.path("args");
    const std::string helper = dir.path("browser");
    // Writes each argument on a line of its own, so a split or an expansion would show.
    writeFile(helper,
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done\n");
    chmod(helper.c_str(), 0755);
    platform::DesktopShell shell({"/bin/false", dir.path("missing"), helper});
    const std::string url =
        "http://127.0.0.1/x?a=1&b=$(touch${IFS}" + dir.path("pwned") + ")';`id`|x";
    EXPECT_TRUE(shell.openUrl(url));
    EXPECT_EQ(readFile(log), url + "\n");
    EXPECT_FALSE(std::ifstream(dir.path("pwned")).good());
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

    platform::DesktopShell none({"/bin/false", dir.path("missing")});
    EXPECT_FALSE(none.openUrl("https://example.org/"));
}

}  // namespace
