// Info → Online high scores: the JSON reader, the lists' answers field by field, the kept
// answer, and the dialog against loopback servers that answer well, badly or not at all.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "fake_peer.h"
#include "online/config.h"
#include "online/json.h"
#include "online/online_scores.h"
#include "online/online_scores_dialog.h"
#include "online/score_report.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_user_files.h"
#include "platform/resources.h"
#include "record/recording.h"
#include "record/replay.h"
#include "score_server.h"
#include "shell/auto_player.h"
#include "shell/commands.h"
#include "shell/session_fixture.h"
#include "shell/watching.h"
#include "ui/command_ids.h"
#include "ui/text_table.h"

using namespace zorvik;
using namespace zorvik::online;
using platform::headless::DialogAnswer;

namespace {

// An entry as the API writes it.
std::string entryJson(int rank, const std::string& name, int64_t score,
                      const std::string& recording = "null",
                      const std::string& verdict = "verified",
                      const std::string& date = "2026-12-18") {
    return "{\"rank\":" + std::to_string(rank) + ",\"name\":\"" + name +
           "\",\"score\":" + std::to_string(score) + ",\"level\":3,\"date\":\"" + date +
           "\",\"verdict\":\"" + verdict + "\",\"recording\":" + recording + "}";
}

// Only the week's list carries the "week" key. The entries are joined as given, with a comma
// before each but the first, so a test can put in an entry of the wrong shape and have the rest of
// the answer stay good.
std::string listJson(const std::string& period, const std::vector<std::string>& entries) {
    std::string out = "{\"api\":1,\"period\":\"" + period + "\",";
    if (period == "week") out += "\"week\":\"2026-W51\",";
    out += "\"lists\":\"verified\",\"entries\":[";
    for (size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
    return out + "]}";
}

// Later tests count on these rows: the first has recording 42, the second none, so row 0 has a
// Watch button and row 1 has not.
std::string weekJson() {
    return listJson(
        "week", {entryJson(1, "Ada", 1530, "\"/api/v1/recordings/42\""), entryJson(2, "Bo", 900)});
}
// The first row differs from the week's in name and recording (7, not 42), so a test can tell from
// row 0 alone which list is shown.
std::string allJson() {
    return listJson(
        "all", {entryJson(1, "Cy", 4100, "\"/api/v1/recordings/7\""),
                entryJson(2, "Ada", 1530, "\"/api/v1/recordings/42\""), entryJson(3, "Di", 12)});
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The JSON reader

TEST(JsonReader, ReadsAnObjectInItsOrder) {
    json::Value v;
    std::string why;
    // The key "b" comes twice on purpose. Both are kept as members, which makes three of them, and
    // find() gives the first, the array, not the number 2.
    ASSERT_TRUE(json::parse(" {\"b\":[1,true,null],\"a\":{\"x\":\"y\"},\"b\":2} ", v, why)) << why;
    ASSERT_TRUE(v.isObject());
    ASSERT_EQ(v.members.size(), 3u);
    EXPECT_EQ(v.members[0].key, "b");
    const json::Value* b = v.find("b");  // the first of two
    ASSERT_TRUE(b && b->isArray());
    ASSERT_EQ(b->items.size(), 3u);
    EXPECT_EQ(b->items[1].type, json::Value::Type::Bool);
    EXPECT_TRUE(b->items[1].boolean);
    EXPECT_TRUE(b->items[2].isNull());
    EXPECT_EQ(v.find("a")->find("x")->text, "y");
    EXPECT_EQ(v.find("missing"), nullptr);
    EXPECT_EQ(b->find("x"), nullptr);  // not an object
}

TEST(JsonReader, RefusesWhatIsNotJson) {
    // Each text breaks one rule of JSON: a comma with nothing after it, a key without quotes, a
    // raw tab inside a string, an unknown or short escape, a leading zero or plus, a number
    // without its digits, something after the value. The last one ends right after a backslash,
    // where a reader must not step past the end.
    const char* const cases[] = {
        "",         "   ",       "{",           "[1,]",   "{\"a\":1,}",
        "{a:1}",    "{\"a\" 1}", "[1 2]",       "\"open", "\"tab\there\"",
        "\"\\x\"",  "\"\\u12\"", "\"\\u12G4\"", "01",     "-",
        "1.",       "1e",        ".5",          "+1",     "tru",
        "nul",      "{} x",      "[]]",         "<html>", "\"a\"\"b\"",
        "{\"a\":}", "[\"\\",
    };
    for (const char* c : cases) {
        json::Value v;
        std::string why;
        EXPECT_FALSE(json::parse(c, v, why)) << c;
        // The reason has to name the place in the text, whichever rule was broken.
        EXPECT_NE(why.find("at byte"), std::string::npos) << c << ": " << why;
    }
    // A NUL inside the text is not white space.
    json::Value v;
    std::string why;
    // The explicit length of 3 carries the NUL into the reader. A plain literal would be measured
    // up to the NUL, leave "{}" and be accepted.
    EXPECT_FALSE(json::parse(std::string_view("{}\0", 3), v, why));
}

TEST(JsonReader, ResolvesEscapesToUtf8) {
    // The raw strings hand the backslashes to the reader instead of the compiler. The expected
    // text is a std::string because the last case holds a NUL, at which a C string would end.
    const struct {
        const char* json;
        std::string text;
    } cases[] = {
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a pair: one character
        {R"("\ud83dx")", "\xEF\xBF\xBDx"},          // a lone high half
        {R"("\ude00")", "\xEF\xBF\xBD"},            // a lone low half
        {R"("\ud83d\u0041")",
         "\xEF\xBF\xBD"
         "A"},                                 // a half, then a character
        {"\"\xC3\xA9 raw\"", "\xC3\xA9 raw"},  // UTF-8 as it came
        {R"("\u0000")", std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        json::Value v;
        std::string why;
        ASSERT_TRUE(json::parse(c.json, v, why)) << c.json << ": " << why;
        EXPECT_EQ(v.text, c.text) << c.json;
    }
}

TEST(JsonReader, WholeNumbersInRangeOnly) {
    // Range and wholeness are matters for integer(), not for parse(): every text here is good JSON
    // and must parse, even with 29 digits. The bounds are inclusive, so 2147483647 passes for
    // INT32_MAX and 2147483648 does not. 1.0 and 1e2 are refused for the way they are written,
    // although their values are whole.
    const struct {
        const char* json;
        int64_t lo, hi;
        bool ok;
        int64_t value;
    } cases[] = {
        {"0", 0, 10, true, 0},
        {"-0", -1, 1, true, 0},
        {"1530", 0, INT32_MAX, true, 1530},
        {"2147483647", 0, INT32_MAX, true, INT32_MAX},
        {"2147483648", 0, INT32_MAX, false, 0},
        {"-2147483648", INT32_MIN, INT32_MAX, true, INT32_MIN},
        {"9223372036854775807", INT64_MIN, INT64_MAX, true, INT64_MAX},
        {"9223372036854775808", INT64_MIN, INT64_MAX, false, 0},
        {"-9223372036854775808", INT64_MIN, INT64_MAX, true, INT64_MIN},
        {"-9223372036854775809", INT64_MIN, INT64_MAX, false, 0},
        {"99999999999999999999999999999", INT64_MIN, INT64_MAX, false, 0},
        {"1.0", 0, 10, false, 0},
        {"1e2", 0, 1000, false, 0},
        {"-5", 0, 10, false, 0},
        {"\"5\"", 0, 10, false, 0},
    };
    for (const auto& c : cases) {
        json::Value v;
        std::string why;
        ASSERT_TRUE(json::parse(c.json, v, why)) << c.json << ": " << why;
        // A start value that no case expects, so an integer() that returned true without storing
        // anything would be noticed.
        int64_t n = -12345;
        EXPECT_EQ(v.integer(c.lo, c.hi, n), c.ok) << c.json;
        // After a refusal only the return value counts; the 0 in those rows is not compared.
        if (c.ok) {
            EXPECT_EQ(n, c.value) << c.json;
        }
    }
}

TEST(JsonReader, NestingIsBounded) {
    json::Value v;
    std::string why;
    const std::string deepest(json::kMaxDepth, '[');
    EXPECT_TRUE(json::parse(deepest + std::string(json::kMaxDepth, ']'), v, why)) << why;
    // One level more than the bound, with as many closings as openings. The text is well formed,
    // so its depth is all there is to refuse.
    EXPECT_FALSE(json::parse("[" + deepest + "]" + std::string(json::kMaxDepth, ']'), v, why));
    EXPECT_NE(why.find("nested too deeply"), std::string::npos);
    // A megabyte of openings ends at the bound, not at the end of the stack.
    EXPECT_FALSE(json::parse(std::string(1 << 20, '{'), v, why));
    // An array may directly hold another one, so this text leads the reader down level by level
    // until the bound stops it.
    EXPECT_FALSE(json::parse(std::string(1 << 20, '['), v, why));
}

// ---------------------------------------------------------------------------------------
// The lists' answers

TEST(OnlineLists, TheWindowShowsLatin1AndMarksTheRest) {
    // The expected text has one byte for each character shown: C3 A9 becomes the single byte E9.
    // What has no place there becomes "?", one for a whole character such as the three bytes of
    // the euro sign, but one for each byte in FF FE, where neither can begin a character.
    const struct {
        std::string utf8, shown;
    } cases[] = {
        {"Ada", "Ada"},
        {"Jos\xC3\xA9", "Jos\xE9"},        // é
        {"\xC3\x9F\xC3\xBF", "\xDF\xFF"},  // ß ÿ
        {"\xE2\x82\xAC 5", "? 5"},         // € is not Latin-1
        {"\xF0\x9F\x98\x80!", "?!"},       // nor is an emoji
        {"a\nb\tc\x7F", "a?b?c?"},         // control characters
        {"\xC2\x85", "?"},                 // a C1 control
        {"\xC0\xA1", "?"},                 // overlong
        {"\xE0\x80\xAF", "?"},             // overlong
        {"\xFF\xFE", "??"},                // no UTF-8 at all
        {"\xC3", "?"},                     // cut off
        {"\xE2\x82", "?"},                 // cut off
        {std::string("a\0b", 3), "a?b"},
    };
    for (const auto& c : cases) EXPECT_EQ(windowText(c.utf8), c.shown) << c.utf8;
    // The limit counts characters as shown, not the bytes that came in: three é are six bytes of
    // UTF-8, and a limit of 2 leaves two é instead of one.
    EXPECT_EQ(windowText(std::string(500, 'x'), 40).size(), 40u);
    EXPECT_EQ(windowText("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xE9\xE9");
}

TEST(OnlineLists, ReadsTheServersAnswer) {
    OnlineList list;
    std::string why;
    // The period asked for is handed in as well, since an answer for the other list has to be
    // refused even when it is well formed.
    ASSERT_TRUE(parseOnlineList(weekJson(), "week", list, why)) << why;
    EXPECT_EQ(list.period, "week");
    EXPECT_EQ(list.week, "2026-W51");
    EXPECT_EQ(list.lists, "verified");
    ASSERT_EQ(list.entries.size(), 2u);
    const OnlineEntry& a = list.entries[0];
    EXPECT_EQ(a.rank, 1);
    EXPECT_EQ(a.name, "Ada");
    EXPECT_EQ(a.score, 1530);
    EXPECT_EQ(a.level, 3);
    EXPECT_EQ(a.date, "2026-12-18");
    EXPECT_EQ(a.verdict, "verified");
    EXPECT_EQ(a.recording, "/api/v1/recordings/42");
    EXPECT_EQ(list.entries[1].recording, "");  // null: nothing to watch
    // Names with escapes and UTF-8 come out in the window's text.
    ASSERT_TRUE(parseOnlineList(
        listJson("all", {entryJson(1, R"(\"Q\" \\ \u00e9\u20ac\u0007 \u00c5sa)", 5)}), "all", list,
        why))
        << why;
    EXPECT_EQ(list.entries[0].name, "\"Q\" \\ \xE9?? \xC5sa");
    // Keys it does not know, and the week's title missing, are no fault.
    ASSERT_TRUE(parseOnlineList(R"({"api":1,"new":{"x":[1]},"period":"all","entries":[]})", "all",
                                list, why))
        << why;
    // The same list object held an entry from the call before, so this also shows that parsing
    // starts afresh and does not append.
    EXPECT_TRUE(list.entries.empty());
}

TEST(OnlineLists, AtMostTenRowsAndOnlyTheApisRecordingPaths) {
    std::vector<std::string> entries;
    // Only the first and the last of these are kept. The others are a zero, a letter after the
    // digits, a way out of the folder, a full address, no number at all, and 17 digits where the
    // last one has 16.
    const char* paths[] = {"\"/api/v1/recordings/1\"",
                           "\"/api/v1/recordings/0\"",
                           "\"/api/v1/recordings/12x\"",
                           "\"/api/v1/recordings/../../admin\"",
                           "\"http://elsewhere.example/api/v1/recordings/3\"",
                           "\"/api/v1/recordings/\"",
                           "\"/api/v1/recordings/12345678901234567\"",
                           "\"/api/v1/recordings/9007199254740992\""};
    // Twelve entries for a list that keeps ten; the first eight carry the paths and the others
    // null.
    for (int i = 0; i < 12; ++i)
        entries.push_back(entryJson(i + 1, "P", 100 - i, i < 8 ? paths[i] : "null"));
    OnlineList list;
    std::string why;
    ASSERT_TRUE(parseOnlineList(listJson("all", entries), "all", list, why)) << why;
    ASSERT_EQ(list.entries.size(), 10u);
    // A path that is not accepted costs the entry only its recording. The row itself stays, so the
    // indexes here still match those of the paths.
    const char* kept[] = {
        "/api/v1/recordings/1", "", "", "", "", "", "", "/api/v1/recordings/9007199254740992"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list.entries[size_t(i)].recording, kept[i]) << i;
}

TEST(OnlineLists, RefusesAnswersOfAnotherShape) {
    // A faultless entry to put before a broken one: a single bad entry refuses the whole answer,
    // not just its own row.
    const std::string good = entryJson(1, "Ada", 1530);
    const struct {
        std::string body;
        const char* period;
    } cases[] = {
        {"garbage", "week"},
        {"", "week"},
        {"[]", "week"},
        {"{}", "week"},
        {R"({"api":2,"period":"week","entries":[]})", "week"},
        {R"({"api":"1","period":"week","entries":[]})", "week"},
        {R"({"api":1,"period":"all","entries":[]})", "week"},  // another list
        {R"({"api":1,"entries":[]})", "week"},
        {R"({"api":1,"period":"week"})", "week"},
        {R"({"api":1,"period":"week","entries":{}})", "week"},
        {R"({"api":1,"period":"week","week":51,"entries":[]})", "week"},
        {R"({"api":1,"period":"week","entries":[1]})", "week"},
        {listJson(
             "week",
             {R"({"rank":1,"name":"A","score":"1530","level":3,"date":"2026-12-18","verdict":"verified","recording":null})"}),
         "week"},
        {listJson(
             "week",
             {R"({"rank":1,"name":7,"score":1530,"level":3,"date":"2026-12-18","verdict":"verified","recording":null})"}),
         "week"},
        {listJson(
             "week",
             {R"({"rank":1,"name":"A","score":1530,"level":3,"date":"2026-12-18","verdict":"verified","recording":42})"}),
         "week"},
        {listJson("week", {R"({"rank":1,"name":"A","score":1530,"level":3,"verdict":"verified"})"}),
         "week"},
        {listJson("week", {entryJson(1, "A", 99999999999)}), "week"},  // beyond 32 bits
        {listJson("week", {entryJson(1, "A", 1, "null", "verified", "2026-13-01")}), "week"},
        {listJson("week", {entryJson(1, "A", 1, "null", "verified", "yesterday")}), "week"},
        {listJson("week", {entryJson(0, "A", 1)}), "week"},  // rank 0
        {listJson("week", {good, "{\"rank\":2}"}), "week"},
        {listJson("week", {good}).substr(0, 60), "week"},  // cut off
        {"{\"api\":1,\"period\":\"week\",\"entries\":[" + std::string(100, '[') + "]}", "week"},
    };
    // A refusal must give a reason, but the server's words stay empty, because none of these
    // bodies has an "error" text. That keeps a malformed answer apart from one in which the server
    // itself reports an error.
    for (const auto& c : cases) {
        OnlineList list;
        std::string why, serverWords;
        EXPECT_FALSE(parseOnlineList(c.body, c.period, list, why, &serverWords)) << c.body;
        EXPECT_FALSE(why.empty()) << c.body;
        EXPECT_EQ(serverWords, "") << c.body;
    }
}

TEST(OnlineLists, AnErrorAnswerBringsTheServersWords) {
    OnlineList list;
    std::string why, words;
    // An error answer is still no list, so the call returns false, but it fills the words to show.
    // The \n in the raw string is a JSON escape for a line break.
    EXPECT_FALSE(parseOnlineList(R"({"api":1,"error":"limit must be 1 to 100\n"})", "week", list,
                                 why, &words));
    // The server's words go through the same conversion as the names, so the line break comes out
    // as "?".
    EXPECT_EQ(words, "limit must be 1 to 100?");
}

TEST(OnlineLists, TheKeptAnswerReadsBackAndADamagedOneDoesNot) {
    OnlineScores s;
    s.server = "http://127.0.0.1:8036";
    s.fetchedAt = 1797600000;
    s.weekBody = weekJson();
    s.allBody = allJson();
    // Only the server, the time and the two raw bodies are set here, not the parsed lists.
    // Decoding parses the bodies again, which is how back.week and back.all come by their entries
    // below.
    const std::string bytes = encodeKeptScores(s);
    OnlineScores back;
    ASSERT_TRUE(decodeKeptScores(bytes, back));
    EXPECT_EQ(back.server, s.server);
    EXPECT_EQ(back.fetchedAt, s.fetchedAt);
    EXPECT_EQ(back.week.entries.size(), 2u);
    EXPECT_EQ(back.all.entries.size(), 3u);
    EXPECT_EQ(back.all.entries[0].name, "Cy");
    // Every cut, and a byte changed in each part, is refused (or reads as what it says).
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(decodeKeptScores(bytes.substr(0, n), back)) << n;
    EXPECT_FALSE(decodeKeptScores(bytes + "x", back));
    // Each word leads to one part of the file, and the first byte found is overwritten: the z of
    // the heading, the f of the time, the line break before each body, and the opening quote of a
    // key, which makes the first body bad JSON.
    for (const char* from : {"zorvik", "fetched 1", "\nweek ", "\nall ", "\"api\":1"}) {
        std::string damaged = bytes;
        const size_t at = damaged.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        damaged[at] = 'Q';
        EXPECT_FALSE(decodeKeptScores(damaged, back)) << from;
    }
}

TEST(OnlineLists, AgesInPlainWords) {
    // The text table is shared by the whole program, so it is loaded for this test and cleared at
    // its end, lest a later test find it filled.
    textTable.load(builtInTextTable());
    const struct {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {-500, "a moment ago"},   {0, "a moment ago"},   {59, "a moment ago"},
        {60, "a minute ago"},     {119, "a minute ago"}, {120, "2 minutes ago"},
        {3599, "59 minutes ago"}, {3600, "an hour ago"}, {3 * 3600 + 5, "3 hours ago"},
        {86399, "23 hours ago"},  {86400, "a day ago"},  {40 * 86400, "40 days ago"},
    };
    // Ages are rounded down to the largest unit that fits: 119 seconds is still a minute, 86399 is
    // 23 hours, and days are the largest unit, so 40 of them stay days. A negative age, as after
    // the clock was set back, counts as a moment.
    for (const auto& c : cases) EXPECT_EQ(ageText(c.seconds), c.text) << c.seconds;
    textTable.clear();
}

// ---------------------------------------------------------------------------------------
// The dialog

namespace {

// A loopback HTTP server answering the API's paths as the test tells it.
class ApiPeer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // The order matters: the route is in place before the server listens, and the port is bound,
    // hence known, before the thread starts. The constructor returns only once the server runs, so
    // a test can use url() at once.
    explicit ApiPeer(Handler h) : handler(std::move(h)) {
        server.Get(".*", [this](const httplib::Request& q, httplib::Response& r) {
            ++requests;
            handler(q, r);
        });
        // The system picks a free port, so servers of several tests do not get in each other's
        // way.
        port = server.bind_to_any_port("127.0.0.1");
        worker = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // stop() makes listen_after_bind() return, and only then can join() finish. The join has to
    // come before the members go, as the thread uses both the server and the handler, and
    // destroying a thread that is still joinable ends the program.
    ~ApiPeer() {
        server.stop();
        worker.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }

    // Atomic because the server's threads count while the test's thread reads.
    std::atomic<int> requests{0};

private:
    Handler handler;
    httplib::Server server;
    int port = 0;
    std::thread worker;
};

// The two lists, and the recordings by path.
ApiPeer::Handler listsAnd(std::map<std::string, std::string> recordings = {},
                          std::string week = weekJson(), std::string all = allJson()) {
    // Everything is captured by value, since the server calls this long after listsAnd() has
    // returned. A list request counts only with limit=10 and a known period; with anything else it
    // falls through to the recordings and ends as a 404, so a wrongly built request shows up as a
    // failed test.
    return [=](const httplib::Request& q, httplib::Response& r) {
        if (q.path == "/api/v1/lists" && q.get_param_value("limit") == "10") {
            const std::string p = q.get_param_value("period");
            if (p == "week" || p == "all") {
                r.set_content(p == "week" ? week : all, "application/json; charset=utf-8");
                return;
            }
        }
        if (auto it = recordings.find(q.path); it != recordings.end()) {
            r.set_content(it->second, "application/x-zorvik-recording");
            return;
        }
        // A path that is not in the map gets the API's error form, whose words the dialog is
        // expected to pass on to the player.
        r.status = 404;
        r.set_content(R"({"api":1,"error":"no such recording"})", "application/json");
    };
}

const platform::Resource& shippedRecording() {
    // Looked up once and kept for the whole run, so the reference stays good across tests. The
    // callers check `found` before they use the bytes.
    static const platform::Resource r = platform::findResource("RCDATA", "attract");
    return r;
}

// Runs the whole program without a window against a server chosen by the test. startOn() sets the
// address and the kept file, open() plays one visit to the dialog and returns its record, and the
// helpers below read texts from that record.
class OnlineScoresDialogTest : public SessionTest {
protected:
    void TearDown() override {
        SessionTest::TearDown();
        // The server's address and the environment variable belong to the process, not to the
        // session, so they would otherwise carry over into the next test.
        setServerOverride("");
        unsetenv("ZORVIK_HTTP_LIBRARY");
    }
    // Starts the program on `server` with `kept` as the kept answer's file (none: empty).
    void startOn(const std::string& server, const std::string& kept = {}) {
        // The address is set before the program starts, and the kept answer is put into the user's
        // files by start()'s hook, so both are there before the first tick.
        setServerOverride(server);
        start(4242, [&](platform::headless::Backend& b) {
            if (!kept.empty()) b.userData->files[kOnlineScoresFile] = kept;
        });
        ticks(2);
    }
    // Info → Online high scores with these answers; the dialog as it ended.
    const platform::headless::ShownDialog& open(std::vector<DialogAnswer> answers) {
        // The answers must be queued before the menu command. The dialog runs to its end within
        // the one tick that handles the command, so a test has no chance to step in while it is
        // open.
        for (auto& a : answers) backend().dialogs->answer(std::move(a));
        backend().window->chooseMenu(command::kOnlineScores);
        tick();
        // An empty record to return a reference to if the dialog never came up. The expectation
        // below has then failed already, and a test that looks up a text in it gets an exception
        // from at() instead of following a null pointer.
        static const platform::headless::ShownDialog none;
        const auto* d = backend().dialogs->last();
        EXPECT_TRUE(d && d->number == kOnlineScoresDialog);
        return d && d->number == kOnlineScoresDialog ? *d : none;
    }
    std::string status(const platform::headless::ShownDialog& d) {
        return d.texts.at(item::kOnlineStatus);
    }
    // A cell of the list as the dialog ended, or as it opened.
    static std::string cell(const platform::headless::ShownDialog& d, int row, uint16_t col,
                            bool atOpen = false) {
        // Each row takes ten item numbers, with the column added: column c of row 2 is
        // kOnlineCells + 20 + c. This must agree with the dialog's own numbering, and a column has
        // to stay below 10 or it would land in the next row.
        return (atOpen ? d.initTexts : d.texts).at(uint16_t(item::kOnlineCells + 10 * row + col));
    }
    static uint16_t watchOf(int row) {
        return uint16_t(item::kOnlineCells + 10 * row + column::kWatch);
    }
    // A kept answer of `server`, `age` seconds old.
    static std::string keptOf(const std::string& server, int64_t age) {
        OnlineScores s;
        s.server = server;
        // The age is taken from the real clock, which runs on during the test. The ages in use
        // therefore leave room: 3 * 3600 + 40 seconds reads as 3 hours for almost another hour,
        // and 90 seconds as a minute for another 30 seconds.
        s.fetchedAt = int64_t(std::time(nullptr)) - age;
        s.weekBody = listJson("week", {entryJson(1, "Kept", 777)});
        s.allBody = listJson("all", {entryJson(1, "Kept", 777), entryJson(2, "Old", 5)});
        return encodeKeptScores(s);
    }
    std::string keptFile() {
        auto& files = backend().userData->files;
        auto it = files.find(kOnlineScoresFile);
        // No file and an empty file look the same here. The tests that compare before and after
        // start with a kept answer, so for them the difference does not matter.
        return it == files.end() ? "" : it->second;
    }
};

}  // namespace

TEST_F(OnlineScoresDialogTest, ShowsBothListsAndKeepsThem) {
    ApiPeer peer(listsAnd());
    startOn(peer.url());
    // It opens on this week's list; the button beside the title shows all time's.
    const auto& d =
        open({DialogAnswer::press(item::kOtherList), DialogAnswer::press(platform::kIdOk)});
    // One record holds both views: initTexts is the dialog as it opened, here with this week's
    // list, and texts is how it ended, after the switch to all time's.
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.caption, "Online high scores");
    EXPECT_EQ(d.initTexts.at(item::kListTitle), "This week (2026-W51)");
    EXPECT_EQ(d.initTexts.at(item::kOtherList), "Show all time");
    EXPECT_EQ(cell(d, 0, column::kRank, true), "1.");
    EXPECT_EQ(cell(d, 0, column::kName, true), "Ada");
    EXPECT_EQ(cell(d, 0, column::kScore, true), "1530");
    EXPECT_EQ(cell(d, 0, column::kLevel, true), "3");
    EXPECT_EQ(cell(d, 0, column::kDate, true), "2026-12-18");
    EXPECT_EQ(cell(d, 0, column::kVerdict, true), "verified");
    EXPECT_EQ(cell(d, 0, column::kWatch, true), "Watch");
    EXPECT_EQ(cell(d, 1, column::kName, true), "Bo");
    EXPECT_EQ(cell(d, 1, column::kWatch, true), "");  // no recording
    EXPECT_EQ(cell(d, 2, column::kName, true), "");
    EXPECT_EQ(d.texts.at(item::kListTitle), "All time");
    EXPECT_EQ(d.texts.at(item::kOtherList), "Show this week");
    EXPECT_EQ(cell(d, 0, column::kName), "Cy");
    EXPECT_EQ(cell(d, 1, column::kName), "Ada");
    EXPECT_EQ(cell(d, 2, column::kScore), "12");
    EXPECT_EQ(cell(d, 2, column::kWatch), "");
    EXPECT_EQ(cell(d, 3, column::kRank), "");
    EXPECT_EQ(status(d), "Only games that the server has re-played and verified are listed.");
    // Both lists are fetched for one visit, one request each. Switching between them with the
    // button costs no further request.
    EXPECT_EQ(peer.requests, 2);
    // Kept, for when the server cannot be reached.
    OnlineScores kept;
    ASSERT_TRUE(decodeKeptScores(keptFile(), kept));
    EXPECT_EQ(kept.server, peer.url());
    // Two minutes of leeway, so that a slow machine does not fail the test.
    EXPECT_NEAR(double(kept.fetchedAt), double(std::time(nullptr)), 120.0);
    EXPECT_EQ(kept.all.entries.size(), 3u);
    // The game goes on after it.
    ticks(3);
    // The last pass ran a single tick, so the time spent in the dialog is not being made up for in
    // a burst.
    EXPECT_EQ(game().ticksLastPass, 1u);
}

TEST_F(OnlineScoresDialogTest, SaysLoadingAndPaintsOnWhileTheServerIsSlow) {
    ApiPeer peer([inner = listsAnd()](const httplib::Request& q, httplib::Response& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        inner(q, r);
    });
    startOn(peer.url());
    const auto& d = open({DialogAnswer::press(platform::kIdOk)});
    // What stood there at the first redraw, while the server was still holding back its answer.
    // With nothing kept, the cells are empty until the lists arrive.
    EXPECT_EQ(d.firstRedrawTexts.at(item::kOnlineStatus),
              "Loading the high scores from " + peer.url() + "...");
    EXPECT_EQ(d.firstRedrawTexts.at(uint16_t(item::kOnlineCells + column::kName)), "");
    // The busy hook kept the dialog drawn while each answer was on its way.
    EXPECT_GE(d.redraws, 3);
    EXPECT_EQ(cell(d, 0, column::kName), "Ada");
}

TEST_F(OnlineScoresDialogTest, ServerDownShowsTheKeptAnswerWithItsAge) {
    // Nothing listens on this port, so the connection is refused at once and the test need not
    // wait for a time-out.
    const std::string down = "http://127.0.0.1:" + std::to_string(test::closedPort());
    startOn(down, keptOf(down, 3 * 3600 + 40));
    const std::string before = keptFile();
    const auto& d =
        open({DialogAnswer::press(item::kOtherList), DialogAnswer::press(platform::kIdOk)});
    EXPECT_EQ(status(d),
              "As of 3 hours ago: the server cannot be reached (it refused the connection).");
    EXPECT_EQ(cell(d, 0, column::kName, true), "Kept");
    EXPECT_EQ(cell(d, 1, column::kName), "Old");
    // A failed fetch leaves the file as it was, byte for byte. Were it written again with a new
    // time, the age shown next time would be wrong.
    EXPECT_EQ(keptFile(), before);
}

TEST_F(OnlineScoresDialogTest, AServerThatNeverAnswersEndsInTheKeptAnswer) {
    test::FakePeer silent(test::FakePeer::Mode::Silent);
    startOn(silent.url(), keptOf(silent.url(), 90));
    const auto& d = open({DialogAnswer::press(platform::kIdOk)});
    // The kept answer was 90 seconds old at the start, and "a minute ago" holds up to 119, so the
    // wait for the time-out has to end within the remaining 29 seconds.
    EXPECT_EQ(status(d),
              "As of a minute ago: the server cannot be reached (it did not answer in time).");
    EXPECT_EQ(cell(d, 0, column::kName), "Kept");
    EXPECT_EQ(silent.requests(), 1);  // the second list is not asked for after a time-out
    EXPECT_GT(d.redraws, 10);         // painted on all the while
}

TEST_F(OnlineScoresDialogTest, ServerDownWithNothingKeptSaysSo) {
    const std::string down = "http://127.0.0.1:" + std::to_string(test::closedPort());
    // What is kept from another server is not this one's.
    startOn(down, keptOf("http://elsewhere.example:8036", 60));
    const auto& d = open({DialogAnswer::press(platform::kIdOk)});
    EXPECT_EQ(status(d),
              "The online high scores cannot be shown: the server cannot be reached (it "
              "refused the connection).");
    EXPECT_EQ(cell(d, 0, column::kName), "");
    EXPECT_EQ(cell(d, 0, column::kWatch), "");
}

TEST_F(OnlineScoresDialogTest, OfflineSaysWhy) {
    ApiPeer peer(listsAnd());
    {
        // The variable names the HTTP library to load. With a path that does not exist the game
        // has no means to connect, although the server itself is up.
        setenv("ZORVIK_HTTP_LIBRARY", "/nonexistent/libcurl.so.4", 1);
        startOn(peer.url(), keptOf(peer.url(), 2 * 86400 + 7));
        const auto& d = open({DialogAnswer::press(platform::kIdOk)});
        EXPECT_EQ(status(d),
                  "As of 2 days ago: the game is offline (the HTTP library "
                  "/nonexistent/libcurl.so.4 is missing).");
        EXPECT_EQ(cell(d, 0, column::kName), "Kept");
        unsetenv("ZORVIK_HTTP_LIBRARY");
    }
    // The first program has to end before the second one starts. The second is given no kept
    // answer, so its message has no age to begin with.
    session.reset();
    startOn(peer.url());
    // Cleared only after the start, when the address was already in place, to bring about the
    // other way of being offline.
    online::config.scoreServer.clear();
    const auto& d = open({DialogAnswer::press(platform::kIdOk)});
    EXPECT_EQ(status(d),
              "The online high scores cannot be shown: the game is offline (no score server is "
              "set).");
    EXPECT_EQ(d.redraws, 0);  // nothing to wait for
    // The same server stood ready through both halves and was not asked once.
    EXPECT_EQ(peer.requests, 0);
}

TEST_F(OnlineScoresDialogTest, AnswersThatAreNotTheListsKeepTheKeptOne) {
    // In form an empty list, padded with spaces between its brackets, so its size is what sets it
    // apart.
    const std::string megabyte =
        "{\"api\":1,\"period\":\"week\",\"entries\":[" + std::string(1 << 20, ' ') + "]}";
    const struct {
        const char* what;
        std::string week;
        const char* reason;
    } cases[] = {
        {"garbage", "\x01\x02 not json at all", "the server's answer is not a high-score list"},
        {"an HTML page", "<html><body>Welcome</body></html>",
         "the server's answer is not a high-score list"},
        {"a megabyte", megabyte, "the server's answer is not a high-score list"},
        {"cut off", weekJson().substr(0, 50), "the server's answer is not a high-score list"},
        {"wrong types", R"({"api":1,"period":"week","entries":"none"})",
         "the server's answer is not a high-score list"},
        {"huge numbers", listJson("week", {entryJson(1, "A", 1LL << 40)}),
         "the server's answer is not a high-score list"},
        {"an API error", R"({"api":1,"error":"too many requests"})",
         "the server says: too many requests"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the week's answer is bad; all time's is a good list. The kept answer must appear
        // all the same, since the two lists are taken together or not at all.
        ApiPeer peer(listsAnd({}, c.week));
        startOn(peer.url(), keptOf(peer.url(), 10 * 60));
        const std::string before = keptFile();
        const auto& d = open({DialogAnswer::press(platform::kIdOk)});
        EXPECT_EQ(status(d), std::string("As of 10 minutes ago: ") + c.reason + ".");
        EXPECT_EQ(cell(d, 0, column::kName), "Kept");
        // The bad answer must not replace the good one that was kept, or the next failure would
        // have nothing to show.
        EXPECT_EQ(keptFile(), before);
        session.reset();
    }
}

TEST_F(OnlineScoresDialogTest, WatchPlaysTheDownloadedRecordingToItsEnd) {
    const platform::Resource& file = shippedRecording();
    ASSERT_TRUE(file.found);
    record::Recording rec;
    std::string why;
    // Decoded here only to learn the score that the recording ends with, for the comparison after
    // the replay.
    ASSERT_TRUE(record::decode(file.bytes.data(), file.bytes.size(), rec, why)) << why;
    ApiPeer peer(
        listsAnd({{"/api/v1/recordings/7", std::string(file.bytes.begin(), file.bytes.end())}}));
    startOn(peer.url());
    // Watch on the all-time list's first row.
    const auto& d = open({DialogAnswer::press(item::kOtherList), DialogAnswer::press(watchOf(0))});
    EXPECT_TRUE(d.ended);
    ASSERT_NE(watching, nullptr);
    EXPECT_EQ(watching->kind, Watching::Kind::Watch);
    EXPECT_TRUE(game().isPaused());  // the player's game waits meanwhile
    watching->speed = 8;
    int32_t lastScore = -1;
    // The score is read before each tick because that tick may end the replay and set `watching`
    // to null. The count is only a bound, so a replay that never ends fails the test instead of
    // hanging it.
    for (int i = 0; i < 20000 && watching; ++i) {
        lastScore = watching->game().score();
        tick();
    }
    EXPECT_EQ(watching, nullptr);  // it ended by itself
    EXPECT_EQ(lastScore, rec.result.score);
    EXPECT_FALSE(game().isPaused());
}

TEST_F(OnlineScoresDialogTest, ARefusedOrDamagedDownloadSaysSoAndTheListStays) {
    const platform::Resource& file = shippedRecording();
    ASSERT_TRUE(file.found);
    std::string damaged(file.bytes.begin(), file.bytes.end());
    // One flipped bit in the middle; the length stays the same, so only the content gives the
    // damage away.
    damaged[damaged.size() / 2] ^= 0x20;
    ApiPeer peer(listsAnd(
        {{"/api/v1/recordings/42", damaged}, {"/api/v1/recordings/7", std::string(2 << 20, 'Z')}}));
    startOn(peer.url());
    // This week's first (42, damaged) and second (no recording), all time's first (7, 2 MB).
    const auto& d = open({DialogAnswer::press(watchOf(0)), DialogAnswer::press(watchOf(1)),
                          DialogAnswer::press(item::kOtherList), DialogAnswer::press(watchOf(0)),
                          DialogAnswer::press(platform::kIdOk)});
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(watching, nullptr);
    // The last line says why the 2 MB answer is not watched; the list stays.
    EXPECT_EQ(status(d),
              "The recording cannot be downloaded: the server's answer is larger than any "
              "recording.");
    EXPECT_EQ(cell(d, 0, column::kName), "Cy");
    EXPECT_EQ(peer.requests, 4);  // two lists, two downloads; none for a row without one
}

TEST_F(OnlineScoresDialogTest, EachFailedWatchHasItsLine) {
    const platform::Resource& file = shippedRecording();
    ASSERT_TRUE(file.found);
    std::string damaged(file.bytes.begin(), file.bytes.end());
    damaged[damaged.size() / 2] ^= 0x20;
    // An empty map makes the server answer 404 with its own words. The other two cases are
    // downloads that succeed, and it is the file itself that cannot be used, hence the different
    // opening of the line.
    const struct {
        const char* what;
        std::map<std::string, std::string> recordings;
        const char* line;
    } cases[] = {
        {"refused", {}, "The recording cannot be downloaded: the server says: no such recording."},
        {"damaged",
         {{"/api/v1/recordings/42", damaged}},
         "The recording cannot be shown: the file is damaged (its checksum does not match)."},
        {"not a recording",
         {{"/api/v1/recordings/42", "<html>hello</html>"}},
         "The recording cannot be shown: the file is not a recording of this game."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ApiPeer peer(listsAnd(c.recordings));
        startOn(peer.url());
        const auto& d =
            open({DialogAnswer::press(watchOf(0)), DialogAnswer::press(platform::kIdOk)});
        EXPECT_EQ(status(d), c.line);
        EXPECT_EQ(watching, nullptr);
        // Ends this program before the next case starts its own on a new server.
        session.reset();
    }
}

// The whole way on the real server: a game played to its end and registered, the server's
// re-play verifying it, the dialog listing it, and its Watch playing the server's copy of
// the recording to the registered score.
TEST_F(OnlineScoresDialogTest, ARegisteredGameIsListedByTheServerAndWatchedToItsScore) {
    // The test needs the real server program, so without it the test is skipped and does not count
    // as failed.
    if (!test::serverBuilt()) GTEST_SKIP() << "zorvik-server is not built";
    test::ScoreServer server({"--lists", "verified"});
    server.addMember("ann@x.example", "s3cret pw");
    startOn(server.url());
    // Yes to the question, then the member's login; the name for this computer's table as
    // offered.
    auto& dialogs = *backend().dialogs;
    dialogs.answer(DialogAnswer::press(platform::kIdYes));
    dialogs.answer(DialogAnswer::type(1003, "ann@x.example"));
    dialogs.answer(DialogAnswer::type(1004, "s3cret pw"));
    dialogs.answer(DialogAnswer::press(platform::kIdOk));
    // The automatic player at a person's pace: a key every fourth tick at most, which the
    // server's bound on key changes takes for a hand.
    AutoPlayer player;
    for (int pass = 0; game().view().gamesEnded < 1 && pass < 100000; ++pass) {
        // Keys are chosen on passes 0, 4, 8 and so on, held for that one pass and released before
        // the next, so each press is seen as a separate one.
        const std::vector<int> keys = pass % 4 ? std::vector<int>{} : player.choose(game());
        for (int k : keys) backend().keyboard->press(k);
        session->pass();
        for (int k : keys) backend().keyboard->release(k);
    }
    // Registering takes a while after the game has ended, so the program runs on until the
    // registration's dialog, number 131, has been shown.
    ASSERT_GE(until([&] { return dialogsShown(131) == 1; }, 600), 0);
    ASSERT_EQ(online::scoreReport.status, 0) << online::scoreReport.message;
    // The registered score, as the registration's caption gave it.
    std::string registered;
    for (const auto& shown : dialogs.shown)
        if (shown.number == 131) registered = shown.initCaption;
    // Cuts out what stands between the parentheses: a caption ending in "(1530)" gives "1530". It
    // is kept as text, as the dialog's cell is text too.
    registered = registered.substr(registered.find('(') + 1);
    registered = registered.substr(0, registered.find(')'));
    ASSERT_FALSE(registered.empty());
    // The server lists it once its re-play agrees: a minute at most on a slow machine.
    httplib::Client api("127.0.0.1", server.port);
    bool listed = false;
    // 1200 tries, 100 ms apart, give the server about two minutes. A request that fails outright
    // counts as not listed yet and is tried again.
    for (int i = 0; i < 1200 && !listed; ++i) {
        auto r = api.Get("/api/v1/lists?period=all&limit=10");
        listed = r && r->body.find("\"verdict\":\"verified\"") != std::string::npos;
        if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string reports;
    // Asked for only on failure, so that the message of the assertion below shows how the server
    // stands with the report.
    if (!listed) server.admin({"reports", "list"}, &reports);
    ASSERT_TRUE(listed) << reports;

    const auto& d = open({DialogAnswer::press(item::kOtherList), DialogAnswer::press(watchOf(0))});
    // The single game is both this week's and all time's best, so the same row is expected in both
    // lists, with nothing below it.
    for (bool atOpen : {true, false}) {  // this week's, then all time's
        EXPECT_EQ(cell(d, 0, column::kRank, atOpen), "1.");
        EXPECT_EQ(cell(d, 0, column::kName, atOpen), "Ann");
        EXPECT_EQ(cell(d, 0, column::kVerdict, atOpen), "verified");
        EXPECT_EQ(cell(d, 0, column::kWatch, atOpen), "Watch");
        EXPECT_EQ(cell(d, 1, column::kName, atOpen), "");
    }
    EXPECT_EQ(cell(d, 0, column::kScore), registered);
    EXPECT_TRUE(d.ended);
    ASSERT_NE(watching, nullptr) << status(d);
    watching->speed = 8;
    int32_t last = -1;
    // A larger bound than for the shipped recording, since the length of the game just played is
    // not known beforehand.
    for (int i = 0; i < 200000 && watching; ++i) {
        last = watching->game().score();
        tick();
    }
    EXPECT_EQ(watching, nullptr);
    EXPECT_EQ(std::to_string(last), registered);
}
