// The JSON API over real HTTP: a real zorvik-server on loopback (SQLite, or PostgreSQL in
// the postgres suite), games recorded by the real zorvik-headless and verified by the real
// zorvik-verify, the bytes served back played again by zorvik-headless.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "http/json.h"
#include "raw_http.h"
#include "record/recording.h"
#include "recorded_games.h"
#include "report/form.h"
#include "report/protocol.h"
#include "report/reply.h"
#include "scores/leaderboard.h"
#include "server_process.h"
#include "support/temp_dir.h"

namespace zorvik::server {
namespace {
namespace fs = std::filesystem;
using test::decoded;
using test::eventually;
using test::RawConnection;
using test::recordGame;
using test::ServerProcess;

// The members made by start() and the reports sent by report() share this password, so the two
// must stay equal or the server would not take the reports as Ann's and Bob's.
constexpr const char* kPassword = "pass-word-1";

// The last state line zorvik-headless --play prints for a recording.
std::string lastPlayedLine(const fs::path& dir, const std::string& bytes) {
    const fs::path in = dir / "served.zvr", out = dir / "served.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the command below opens the file.
    std::ofstream(in, std::ios::binary) << bytes;
    const std::string cmd =
        std::string(ZORVIK_HEADLESS_BIN) + " --play " + in.string() + " --out " + out.string();
    // The function returns a value, so it can use EXPECT but not ASSERT, which needs a void
    // function. When the command fails the test is marked failed and the reading below still runs.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(out);
    std::string line, last;
    // Empty lines are skipped, so a blank line at the end does not replace the last state line. An
    // output file that is missing or empty gives an empty string.
    while (std::getline(f, line))
        if (!line.empty()) last = line;
    return last;
}

// The day in UTC, because the API's dates are compared with it whatever the time zone of the
// machine. The format gives ten characters and a terminator, which fit the buffer of 16.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// The usual path through the fixture is start(), then report() for an upload id, upload() with the
// recording's bytes, reportId() to learn the row's id from the database, and settled() to wait for
// the verdict. The server is started by each test and not in SetUp, because the tests differ in
// the lists mode they need.
class Api : public ::testing::Test {
protected:
    void start(const std::string& lists) {
        // The verifier gets two minutes (120000 ms) per game here, so that a slow machine does not
        // turn a good recording into one that ran out of time.
        server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--lists", lists, "--verify-time-limit-ms", "120000"});
        test::addMember(*server, "ann@example.org", "Ann", kPassword);
        test::addMember(*server, "bob@example.org", "Bob", kPassword);
    }
    // Reports `score` for the login over HTTP; the reply's upload id.
    std::string report(const std::string& login, int score, uint32_t playTime) {
        report::ReportValues v = test::gameReport(login, kPassword, score);
        // The same play time goes in as the time at the best score and as the total, as if the
        // login had played just this one game.
        v.playTimeAtBest = playTime;
        v.totalPlayTime = playTime;
        auto r = test::postReport(*server, v);
        EXPECT_TRUE(r && r->status == 200);
        if (!r) return "";
        const report::Reply reply = report::parseReply(r->body);
        // Status 0 and 1 both mean that the report was taken. Anything higher is a refusal, and
        // the upload id returned below would then be of no use.
        EXPECT_LE(reply.status, 1) << r->body;
        return reply.upload;
    }
    // Gives the HTTP status, or 0 when no reply came at all. The tests expect 202 for a recording
    // that goes on to verification and 200 for one refused on the spot.
    int upload(const std::string& id, const std::string& bytes) {
        auto r = server->client().Post(std::string(report::kRecordingPath) + "?id=" + id, bytes,
                                       std::string(report::kRecordingContentType));
        return r ? r->status : 0;
    }
    // The result is empty when the connection failed, so callers test it before they read the
    // status or a header.
    httplib::Result get(const std::string& path, const httplib::Headers& h = {}) {
        return server->client().Get(path, h);
    }
    std::string body(const std::string& path) {
        auto r = get(path);
        // A status other than 200 marks the test failed but the body is still returned, so the
        // comparison in the caller shows what the server said instead.
        EXPECT_TRUE(r && r->status == 200) << path << (r ? " " + r->body : "");
        return r ? r->body : "";
    }
    // The newest report of a login, as the API names it.
    std::string reportId(const std::string& login) {
        // Ids grow with each report, so the highest is the newest. Call it after report() for the
        // login and before that login reports again, or the id will belong to another report.
        return test::sql(server->database(),
                         "SELECT MAX(id) FROM reports WHERE login = '" + login + "'")
            .at(0)
            .at(0);
    }
    std::string verdict(const std::string& id) {
        return test::sql(server->database(), "SELECT verdict FROM reports WHERE id = " + id)
            .at(0)
            .at(0);
    }
    // Waits until the report has a verdict other than "not verified" and "pending".
    std::string settled(const std::string& id) {
        // The lambda writes each verdict it reads into v. If the wait runs out, the last one seen
        // is returned, so the caller's comparison fails with "pending" in its message and not with
        // a bare time-out.
        std::string v;
        eventually([&] {
            v = verdict(id);
            return v != "pending" && v != "not verified";
        });
        return v;
    }

    TempDir scratch;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(Api, AVerifiedEntryLinksTheRecordingThatPlaysToItsScore) {
    start("verified");
    const std::string game = recordGame(scratch.dir);
    const record::Recording rec = decoded(game);
    const int score = rec.result.score;
    ASSERT_GT(score, 0);
    // The recording holds the play time at its start and the time the game itself took. The report
    // states their sum, which is what the verifier can compare with the recording.
    const uint32_t playTime = rec.start.playTime + rec.result.playTime;
    // The inner call reports the score and yields the upload id, then the outer one posts the
    // recording under it. 202 says only that the bytes were taken; the verdict comes later, hence
    // settled() below.
    ASSERT_EQ(upload(report("ann@example.org", score, playTime), game), 202);
    const std::string ann = reportId("ann@example.org");
    // Bob's better score came without a recording: never verified, never listed.
    report("bob@example.org", score + 100, playTime);
    const std::string bob = reportId("bob@example.org");
    // The lists are read only after this wait. In "verified" mode Ann's entry does not exist
    // before her verdict does, and the exact comparisons below would fail.
    ASSERT_EQ(settled(ann), "verified");

    // The tail shared by both lists, closed by the brackets of the array and of the whole object.
    // Ann is expected at rank 1 as the only entry: if Bob's score, 100 higher, were listed, he
    // would stand first and the text would differ.
    const std::string entries =
        "[{\"rank\":1,\"name\":\"Ann\",\"score\":" + std::to_string(score) +
        ",\"level\":" + std::to_string(rec.result.level) + ",\"date\":\"" + today() +
        "\",\"verdict\":\"verified\",\"recording\":\"/api/v1/recordings/" + ann + "\"}]}";
    EXPECT_EQ(body("/api/v1/lists?period=all"),
              "{\"api\":1,\"period\":\"all\",\"lists\":\"verified\",\"entries\":" + entries);
    // The weekly answer names the ISO week as well. The limit is not repeated in the body, and
    // with one entry it cuts nothing off.
    EXPECT_EQ(body("/api/v1/lists?period=week&limit=5"),
              "{\"api\":1,\"period\":\"week\",\"week\":\"" + isoWeek(std::time(nullptr)) +
                  "\",\"lists\":\"verified\",\"entries\":" + entries);

    auto r = get("/api/v1/recordings/" + ann);
    ASSERT_TRUE(r && r->status == 200);
    EXPECT_EQ(r->body, game);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/x-zorvik-recording");
    EXPECT_EQ(r->get_header_value("Content-Disposition"),
              "attachment; filename=\"zorvik-" + ann + ".zvr\"");
    // 86400 seconds is one day. A recording's bytes do not change under its id, so caches may keep
    // them without asking again.
    EXPECT_EQ(r->get_header_value("Cache-Control"), "public, max-age=86400, immutable");
    // The bytes as served, not the ones uploaded, are played, so the link is followed to its end:
    // list entry, recording, game, score.
    const std::string last = lastPlayedLine(scratch.dir, r->body);
    EXPECT_NE(last.find(" scene=gameover "), std::string::npos) << last;
    // The spaces on both sides make it the whole value of that one field. Without the last one a
    // score of 120 would also be found in " score=1200".
    EXPECT_NE(last.find(" score=" + std::to_string(score) + " "), std::string::npos) << last;

    // The report without a recording has none to serve.
    auto none = get("/api/v1/recordings/" + bob);
    ASSERT_TRUE(none);
    // The answer has the same status and words as one for an id that does not exist, so it does
    // not tell that Bob's report is there.
    EXPECT_EQ(none->status, 404);
    EXPECT_EQ(none->body, "{\"api\":1,\"error\":\"no such recording\"}");

    // A report the admin flags leaves the lists, and its recording is no longer served.
    ASSERT_EQ(server->admin({"reports", "flag", ann, "cheated"}), 0);
    EXPECT_EQ(get("/api/v1/recordings/" + ann)->status, 404);
    // The recording must be gone at the first request, but the list is polled, because the server
    // keeps a list's answer for a short while before it reads the database again.
    EXPECT_TRUE(eventually([&] {
        return body("/api/v1/lists?period=all") ==
               "{\"api\":1,\"period\":\"all\",\"lists\":\"verified\",\"entries\":[]}";
    }));
}

TEST_F(Api, EveryReportIsListedWithItsVerdictWhenListsAreAll) {
    start("all");
    const std::string game = recordGame(scratch.dir);
    const record::Recording rec = decoded(game);
    const int score = rec.result.score;
    const uint32_t playTime = rec.start.playTime + rec.result.playTime;
    ASSERT_EQ(upload(report("ann@example.org", score, playTime), game), 202);
    const std::string ann = reportId("ann@example.org");
    ASSERT_EQ(settled(ann), "verified");
    // Bob sends Ann's game as his: refused; with lists = "all" it is listed, but the copy
    // is not served under his name.
    ASSERT_EQ(upload(report("bob@example.org", score, playTime + 1), game), 200);
    const std::string bob = reportId("bob@example.org");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // verdict begins with "refused: ". The reason follows in the database; the list shows just
    // "refused".
    ASSERT_EQ(verdict(bob).rfind("refused: ", 0), 0u);
    // A report whose recording never came, listed at once though the list was just read.
    EXPECT_EQ(body("/api/v1/lists?period=all").find("Cy"), std::string::npos);
    test::addMember(*server, "cy@example.org", "Cy", kPassword);
    report("cy@example.org", score + 5, playTime);
    const std::string cy = reportId("cy@example.org");

    const std::string level = std::to_string(rec.result.level), s = std::to_string(score);
    // Equal scores share a rank. With a score of 500, Cy's 505 is rank 1, and Ann and Bob with 500
    // are both rank 2. Cy's level is 0 because the level comes from a recording, and he sent none.
    // Bob's entry has a level but a null link, since his recording was refused.
    EXPECT_EQ(body("/api/v1/lists?period=all"),
              "{\"api\":1,\"period\":\"all\",\"lists\":\"all\",\"entries\":["
              "{\"rank\":1,\"name\":\"Cy\",\"score\":" +
                  std::to_string(score + 5) + ",\"level\":0,\"date\":\"" + today() +
                  "\",\"verdict\":\"not verified\",\"recording\":null},"
                  "{\"rank\":2,\"name\":\"Ann\",\"score\":" +
                  s + ",\"level\":" + level + ",\"date\":\"" + today() +
                  "\",\"verdict\":\"verified\",\"recording\":\"/api/v1/recordings/" + ann +
                  "\"},"
                  "{\"rank\":2,\"name\":\"Bob\",\"score\":" +
                  s + ",\"level\":" + level + ",\"date\":\"" + today() +
                  "\",\"verdict\":\"refused\",\"recording\":null}]}");
    EXPECT_EQ(get("/api/v1/recordings/" + bob)->status, 404);
    EXPECT_EQ(get("/api/v1/recordings/" + cy)->status, 404);
}

TEST_F(Api, BadQueriesAndUnknownPathsAnswerJsonErrors) {
    start("all");
    struct Case {
        const char* target;
        int status;
        const char* error;
    };
    // A missing period is "required" while an empty or misspelled one is "must be", so the two are
    // told apart. For the limit, 0 and 101 lie just outside the range, signs and fractions are not
    // whole numbers here, and the value of twenty digits is beyond 64 bits and must be refused,
    // not wrapped round. No report exists in this test, so recording 1 is as unknown as the
    // malformed ids.
    const Case cases[] = {
        {"/api/v1/lists", 400, "period is required: week or all"},
        {"/api/v1/lists?limit=5", 400, "period is required: week or all"},
        {"/api/v1/lists?period=month", 400, "period must be week or all"},
        {"/api/v1/lists?period=", 400, "period must be week or all"},
        {"/api/v1/lists?period=ALL", 400, "period must be week or all"},
        {"/api/v1/lists?period=all&limit=0", 400, "limit must be a whole number from 1 to 100"},
        {"/api/v1/lists?period=all&limit=101", 400, "limit must be a whole number from 1 to 100"},
        {"/api/v1/lists?period=all&limit=abc", 400, "limit must be a whole number from 1 to 100"},
        {"/api/v1/lists?period=all&limit=-1", 400, "limit must be a whole number from 1 to 100"},
        {"/api/v1/lists?period=all&limit=+5", 400, "limit must be a whole number from 1 to 100"},
        {"/api/v1/lists?period=all&limit=5.0", 400, "limit must be a whole number from 1 to 100"},
        {"/api/v1/lists?period=all&limit=", 400, "limit must be a whole number from 1 to 100"},
        {"/api/v1/lists?period=all&limit=99999999999999999999", 400,
         "limit must be a whole number from 1 to 100"},
        {"/api/v1/lists?period=all&period=week", 400, "each parameter may be given once"},
        {"/api/v1/lists?period=all&limit=5&limit=5", 400, "each parameter may be given once"},
        {"/api/v1/lists?period=all&sort=name", 400,
         "unknown parameter; known are period and limit"},
        {"/api/v1/lists?period", 400, "malformed query"},
        {"/api/v1/lists?period=%zz", 400, "malformed query"},
        {"/api/v1/nothing", 404, "no such API path; see /api/v1/lists"},
        {"/api/v2/lists?period=all", 404, "no such API path; see /api/v1/lists"},
        {"/api/v1/lists/?period=all", 404, "no such API path; see /api/v1/lists"},
        {"/api/v1/recordings/", 404, "no such recording"},
        {"/api/v1/recordings/1", 404, "no such recording"},
        {"/api/v1/recordings/0", 404, "no such recording"},
        {"/api/v1/recordings/01", 404, "no such recording"},
        {"/api/v1/recordings/-1", 404, "no such recording"},
        {"/api/v1/recordings/abc", 404, "no such recording"},
        {"/api/v1/recordings/1.zvr", 404, "no such recording"},
        {"/api/v1/recordings/1/2", 404, "no such recording"},
        {"/api/v1/recordings/9007199254740993", 404, "no such recording"},
        {"/api/v1/recordings/99999999999999999999999", 404, "no such recording"},
    };
    for (const Case& c : cases) {
        auto r = get(c.target);
        // An ASSERT, because the lines below dereference the result and a failed connection leaves
        // it empty.
        ASSERT_TRUE(r) << c.target;
        EXPECT_EQ(r->status, c.status) << c.target;
        EXPECT_EQ(r->body, std::string("{\"api\":1,\"error\":\"") + c.error + "\"}") << c.target;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8")
            << c.target;
        // Errors must not stay in a cache: a recording that is not found now may be served once
        // its report is verified.
        EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store") << c.target;
    }
    // Well-formed queries in other spellings are the same query.
    EXPECT_EQ(body("/api/v1/lists?limit=010&period=%61ll&"),
              "{\"api\":1,\"period\":\"all\",\"lists\":\"all\",\"entries\":[]}");
    auto post = server->client().Post("/api/v1/lists?period=all", "", "text/plain");
    ASSERT_TRUE(post);
    // HTTP asks for an Allow header with a 405, naming the methods the path does take.
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
}

TEST_F(Api, TagsHeadAndSecurityHeaders) {
    start("verified");
    const std::string game = recordGame(scratch.dir);
    const record::Recording rec = decoded(game);
    ASSERT_EQ(upload(report("ann@example.org", rec.result.score,
                            rec.start.playTime + rec.result.playTime),
                     game),
              202);
    const std::string ann = reportId("ann@example.org");
    ASSERT_EQ(settled(ann), "verified");

    // Both elements must be std::string for the braced list to have one type, so the literal is
    // wrapped. The list and the recording go through the same checks, as both are expected to
    // follow the same rules for tags.
    for (const std::string& path :
         {std::string("/api/v1/lists?period=all"), "/api/v1/recordings/" + ann}) {
        auto first = get(path);
        ASSERT_TRUE(first && first->status == 200) << path;
        const std::string tag = first->get_header_value("ETag");
        // More than two characters means that there is something between the quotes.
        ASSERT_GT(tag.size(), 2u) << path;
        EXPECT_EQ(tag.front(), '"');
        EXPECT_EQ(tag.back(), '"');
        EXPECT_EQ(first->get_header_value("X-Content-Type-Options"), "nosniff") << path;
        EXPECT_EQ(first->get_header_value("X-Frame-Options"), "DENY") << path;
        EXPECT_EQ(first->get_header_value("Referrer-Policy"), "no-referrer") << path;
        EXPECT_NE(first->get_header_value("Content-Security-Policy").find("default-src 'none'"),
                  std::string::npos)
            << path;
        struct Case {
            std::string ifNoneMatch;
            int status;
        };
        // A weak tag and one in a list match as well, and * matches whatever is there. Another
        // tag, the same tag without its quotes, and an empty header do not match, so the full
        // answer comes back.
        const Case cases[] = {{tag, 304}, {"W/" + tag, 304},  {"\"other\", " + tag, 304},
                              {"*", 304}, {"\"other\"", 200}, {tag.substr(1, tag.size() - 2), 200},
                              {"", 200}};
        for (const Case& c : cases) {
            auto r = get(path, {{"If-None-Match", c.ifNoneMatch}});
            ASSERT_TRUE(r) << path << " " << c.ifNoneMatch;
            EXPECT_EQ(r->status, c.status) << path << " " << c.ifNoneMatch;
            // A 304 repeats the tag but has neither a body nor a Content-Length, so a client keeps
            // the copy it has and is not told that it is of length 0.
            EXPECT_EQ(r->get_header_value("ETag"), tag) << path << " " << c.ifNoneMatch;
            EXPECT_EQ(r->body, c.status == 304 ? "" : first->body) << path;
            EXPECT_EQ(r->has_header("Content-Length"), c.status != 304) << path;
        }
        auto head = server->client().Head(path);
        ASSERT_TRUE(head) << path;
        EXPECT_EQ(head->status, 200) << path;
        EXPECT_EQ(head->body, "") << path;
        EXPECT_EQ(head->get_header_value("ETag"), tag) << path;
        // HEAD states the length that GET would send, though its own body is empty.
        EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(first->body.size()));
    }
    EXPECT_EQ(get("/api/v1/lists?period=all")->get_header_value("Cache-Control"),
              "public, max-age=30");
    // The tag follows the body: a new name, a new tag (within the second the answer is kept).
    const std::string before = get("/api/v1/lists?period=all")->get_header_value("ETag");
    // The rename reaches Ann's entry, whose name is part of the list's body. The tag must change
    // with it, or clients that send the old one would be told 304 and go on showing the old name.
    test::sql(server->database(), "UPDATE members SET display_name = 'Anne'");
    EXPECT_TRUE(eventually(
        [&] { return get("/api/v1/lists?period=all")->get_header_value("ETag") != before; }));
}

TEST_F(Api, NamesAreEscapedAndAHundredEntriesFit) {
    start("all");
    // 120 members and their all-time scores, straight into the database: each ranked by
    // score, the same score twice sharing a rank.
    const char* const seed =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
        "INSERT INTO members (login, display_name, password_hash, confirmed, created_at) "
        "SELECT 'm' || i || '@example.org', 'M' || i, 'x', 1, 0 FROM n";
    test::sql(server->database(), seed);
    // The score falls as the id grows, so no two of these members tie. The time is a few seconds
    // into day 20000 after 1970, the date checked below. LIKE 'm%' leaves out Ann and Bob, and
    // report 0 stands for no report, hence level 0 and "not verified".
    test::sql(server->database(),
              "INSERT INTO best_scores (member_id, period, score, reached_at, report_id) "
              "SELECT id, 'all', 10000 - id, 86400 * 20000 + id, 0 FROM members WHERE login "
              "LIKE 'm%'");
    // Ann's name has what a JSON string must escape and letters beyond ASCII.
    const bool pg = test::usingPostgres();
    // The function that turns a code into a character is chr in PostgreSQL and char in SQLite. The
    // codes used are 92 (backslash), 1, 10 (line feed) and 127 (delete).
    const std::string ch = pg ? "chr" : "char";
    test::sql(server->database(), "UPDATE members SET display_name = 'Q\"u' || " + ch + "(92) || " +
                                      ch + "(1) || " + ch + "(10) || " + ch +
                                      "(127) || 'Zoë 🍸' WHERE login = 'ann@example.org'");
    // 20000 is above all the seeded scores, which stay below 10000, so Ann is first. Time 0 gives
    // the date 1970-01-01.
    test::sql(server->database(),
              "INSERT INTO best_scores (member_id, period, score, reached_at, report_id) SELECT "
              "id, 'all', 20000, 0, 0 FROM members WHERE login = 'ann@example.org'");

    const std::string all = body("/api/v1/lists?period=all&limit=100");
    EXPECT_EQ(all.rfind("{\"api\":1,\"period\":\"all\",\"lists\":\"all\",\"entries\":["
                        "{\"rank\":1,\"name\":\"Q\\\"u\\\\\\u0001\\u000a\\u007fZoë 🍸\","
                        "\"score\":20000,\"level\":0,\"date\":\"1970-01-01\","
                        "\"verdict\":\"not verified\",\"recording\":null},",
                        0),
              0u)
        << all.substr(0, 300);
    std::size_t entries = 0;
    // Counts the entries by their opening text. The step ++p moves past the hit, or the same one
    // would be found for ever. There are 121 scores, so 100 shows that the limit cut the list.
    for (std::size_t p = 0; (p = all.find("{\"rank\":", p)) != std::string::npos; ++p) ++entries;
    EXPECT_EQ(entries, 100u);
    EXPECT_NE(all.find("{\"rank\":100,\"name\":\"M"), std::string::npos);
    EXPECT_NE(all.find("\"date\":\"2024-10-04\""), std::string::npos);  // day 20000
    auto top10 = body("/api/v1/lists?period=all");
    entries = 0;
    for (std::size_t p = 0; (p = top10.find("{\"rank\":", p)) != std::string::npos; ++p) ++entries;
    // Without a limit the list has ten entries.
    EXPECT_EQ(entries, 10u);
}

TEST(ApiJson, StringsStayValidUtf8) {
    struct Case {
        std::string in, out;
    };
    // The control characters need an explicit length of 3, because the NUL would end a plain
    // literal at once. Each byte that is not part of valid UTF-8 becomes one U+FFFD: two for the
    // overlong slash, three for the surrogate, four for the code beyond the last. U+2028 and
    // U+2029 are valid, but they are escaped because older JavaScript takes them for line ends.
    const Case cases[] = {
        {"", "\"\""},
        {"Ada", "\"Ada\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\0\t\x1f", 3), "\"\\u0000\\u0009\\u001f\""},
        {"é€😀", "\"é€😀\""},
        {"\xff", "\"\xEF\xBF\xBD\""},                                  // never a UTF-8 byte
        {"a\xC3", "\"a\xEF\xBF\xBD\""},                                // cut off
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong '/'
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // > U+10FFFF
        {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\""},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonString(c.in), c.out) << c.in;
}

// The status of a POST whose head declares `length` bytes, sent without its body: a refusal
// at the head comes at once, anything else waits for the body (and its time runs out).
int declared(const ServerProcess& s, const std::string& target, std::size_t length) {
    RawConnection c(s.port());
    if (!c.send("POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: " +
                std::string(report::kRecordingContentType) +
                "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n"))
        return 0;
    return test::statusOf(c.readReply(60));
}

// The recording's upload has a body limit of its own: a day's game fits, however the body
// comes, and more is refused as soon as it shows.
TEST(RecordingUpload, BodyLimitOfItsOwn) {
    // A body as large as the limit needs time to arrive, so the read time-out is raised to 60
    // seconds; otherwise the test could fail on a slow machine for a reason other than size.
    ServerProcess s({"--read-timeout", "60"});
    // Larger than other bodies may be, but within the limit: the upload service answers.
    auto fits = s.client().Post("/recording?id=" + std::string(43, 'A'),
                                std::string(report::kMaxRecordingBytes, 'x'),
                                std::string(report::kRecordingContentType));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->status, 404);
    EXPECT_EQ(fits->body, "refused: unknown upload id\n");
    EXPECT_EQ(declared(s, "/recording?id=x", report::kMaxRecordingBytes + 1), 413);
    // The higher limit belongs to the recording's path alone: the length that was just taken there
    // is too much for a report.
    EXPECT_EQ(declared(s, std::string(report::kReportPath), report::kMaxRecordingBytes), 413);

    // Chunked: refused once the chunks pass the limit.
    RawConnection c(s.port());
    ASSERT_TRUE(
        c.send("POST /recording?id=x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // The chunk size is written in hex: 10000 is 65536 bytes, the length of the data after it.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'A') + "\r\n";
    // A chunked body declares no total, so the server can only count. The loop sends until at
    // least the limit has gone out, and the one-byte chunk after it surely passes it. The closing
    // chunk of size 0 is not sent, so the refusal cannot be waiting for the end of the body.
    for (std::size_t n = 0; n < report::kMaxRecordingBytes; n += 0x10000)
        ASSERT_TRUE(c.send(chunk));
    ASSERT_TRUE(c.send("1\r\nA\r\n"));
    EXPECT_EQ(test::statusOf(c.readReply(60)), 413);
}

TEST(RecordingUpload, TheLimitIsASetting) {
    // With the limit at 4096, a body of exactly 4096 bytes gets through to the service, which does
    // not know the id, and one declared as 4097 is refused at the head. So the limit itself is
    // still allowed.
    ServerProcess s({"--max-recording-bytes", "4096"});
    auto small = s.client().Post("/recording?id=x", std::string(4096, 'x'),
                                 std::string(report::kRecordingContentType));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 404);
    // The path spelled with an escape is the same path, with the same limit.
    EXPECT_EQ(declared(s, "/recording?id=x", 4097), 413);
    // %67 is the letter g. The limit must be chosen by the decoded path, or this spelling would
    // get the limit of another one.
    EXPECT_EQ(declared(s, "/recordin%67?id=x", 4097), 413);
}

}  // namespace
}  // namespace zorvik::server
