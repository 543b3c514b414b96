// Pieces of the server that need no process: the ISO week, the template layer, settings.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <fstream>

#include "config/load.h"
#include "http/html.h"
#include "scores/leaderboard.h"

namespace zorvik::server {
namespace {

// The first four cases are two pairs one second apart, each straddling a Monday midnight. A week
// takes the year its Thursday falls in, so late December can be W01 and early January W53. Time 0
// is itself a Thursday, hence week 1 of 1970.
TEST(IsoWeek, BoundariesInUtc) {
    struct Case {
        std::int64_t t;
        const char* week;
    };
    const Case cases[] = {
        {1799020799, "2026-W53"},  // Sun 2027-01-03 23:59:59 UTC belongs to 2026's 53rd week
        {1799020800, "2027-W01"},  // Mon 2027-01-04 00:00:00
        {1766966399, "2025-W52"},  // Sun 2025-12-28 23:59:59
        {1766966400, "2026-W01"},  // Mon 2025-12-29: the week of 2026's first Thursday
        {1609459200, "2020-W53"},  // Fri 2021-01-01 in 2020's 53rd week
        {0, "1970-W01"},
    };
    for (const auto& c : cases) EXPECT_EQ(isoWeek(c.t), c.week) << c.t;
}

TEST(Html, EscapesByDefault) {
    using namespace html;
    EXPECT_EQ(render("<p>{a}</p>", {{"a", std::string("<x y=\"'&'\">")}}).text,
              "<p>&lt;x y=&quot;&#39;&amp;&#39;&quot;&gt;</p>");
    // The explicit length 1 keeps the NUL in the string, since a plain literal would end before it
    // and give an empty value.
    EXPECT_EQ(render("{a}{b}", {{"a", raw("<b>")}, {"b", std::string("\0", 1)}}).text,
              "<b>&#xFFFD;");
    EXPECT_EQ(render("{missing}", {}).text, "{missing}");
    // Escaping works on UTF-8 bytes, so é becomes two escapes. A space becomes %20, not a plus
    // sign, and the slash is escaped too.
    EXPECT_EQ(urlEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}

struct Loaded {
    Config config;
    std::string error;
};
Loaded load(const std::string& toml, std::vector<std::string> args) {
    const std::string path = testing::TempDir() + "/zorvik-server-test.toml";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // parsing opens the file. Each call overwrites the same path.
    std::ofstream(path) << toml;
    Loaded out;
    CLI::App app;
    auto apply = addConfigOptions(app, out.config);
    // Inserted before argv is built, because growing the vector later would invalidate the
    // pointers taken from its strings.
    args.insert(args.begin(), {"zorvik-server", "--config", path});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        apply();
        finishConfig(out.config);
    } catch (const std::exception& e) {
        // Parser and settings errors both end up here as text. An empty error means that all three
        // steps passed, so check it before relying on config.
        out.error = e.what();
    }
    return out;
}

TEST(Settings, FileThenFlags) {
    auto l = load(
        "listen = \"0.0.0.0:9000\"\ncurrent_version = 4\n[limits]\nlogin_failures = 3\n"
        "[http]\ntrusted_proxies = [\"10.0.0.1\"]\n",
        {"--listen", "127.0.0.1:7000"});
    ASSERT_EQ(l.error, "");
    // Both sources set listen, and the flag's port 7000 beats the file's 9000. The values below
    // come from the file alone, except the last, a default that neither source sets.
    EXPECT_EQ(l.config.listen, "127.0.0.1:7000");
    EXPECT_EQ(l.config.version, 4);
    EXPECT_EQ(l.config.loginFailures, 3);
    ASSERT_EQ(l.config.trustedProxies.size(), 1u);
    EXPECT_EQ(l.config.tolvoUrl, "/about");
    struct Bad {
        const char* toml;
        const char* says;
    };
    const Bad bad[] = {{"listen = [", "settings file"},
                       {"current_version = \"x\"", "current_version"},
                       {"key = \"123\"", "16 hex digits"},
                       {"[limits]\nlogin_failures = -1", "login_failures"}};
    for (const auto& b : bad)
        EXPECT_NE(load(b.toml, {}).error.find(b.says), std::string::npos) << b.toml;
}

}  // namespace
}  // namespace zorvik::server
