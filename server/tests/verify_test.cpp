// Verified scores below HTTP: a report through the report service, its recording through the
// upload, the database queue, and the real zorvik-verify in its sandbox, on the run's
// database (SQLite, or PostgreSQL in the postgres suite). Recordings are made by the real
// zorvik-headless; forgeries are edited with the recording format's own reader and writer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "config/load.h"
#include "raw_http.h"
#include "record/recording.h"
#include "recorded_games.h"
#include "report/form.h"
#include "report/protocol.h"
#include "report/reply.h"
#include "server_process.h"
#include "services/services.h"
#include "support/temp_dir.h"
#include "verify/queue.h"
#include "verify/sandbox.h"

namespace zorvik::server {
namespace {
namespace fs = std::filesystem;
using test::decoded;
using test::eventually;
using test::freshDatabase;
using test::kHonestScript;
using test::kHonestSeed;
using test::recordGame;

constexpr const char* kPassword = "pass-word-1";

#ifdef ZORVIK_ASAN
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The same, with the bartender's arrows pressed in every tick for two seconds: no hand
// does that.
std::string botScript() {
    std::string s = "ticks 1100\n@3 space\n";
    for (int t = 200; t < 250; ++t) {
        s += '@';
        s += std::to_string(t);
        s += t % 2 ? " left\n" : " right\n";
    }
    return s;
}

// A clean round that runs its 24 seconds out (a golden replay's keys), then nothing until
// the guests' warnings end the game.
std::string fullRoundScript() {
    std::ifstream in(std::string(ZORVIK_REPLAYS_DIR) + "/round_end/clean_round_raises_level.keys");
    std::string script, line;
    while (std::getline(in, line))
        if (line.rfind("ticks ", 0) == 0)
            script += "ticks 4000\n";
        else if (!line.empty() && line[0] != '#')
            script += line + "\n";
    return script;
}

std::string encoded(const record::Recording& r) {
    const std::vector<uint8_t> b = record::encode(r);
    return std::string(b.begin(), b.end());
}

// The op positions of the recording's stream: where each op starts and ends.
struct OpSpan {
    record::Op op;
    size_t end = 0;
};
std::vector<OpSpan> spans(const record::Recording& r) {
    std::vector<OpSpan> out;
    record::OpReader reader(r.ops);
    record::Op o;
    std::string why;
    while (reader.next(o, why)) {
        if (!out.empty()) out.back().end = o.at;
        out.push_back({o, 0});
    }
    if (!out.empty()) out.back().end = r.ops.size();
    return out;
}

// A recording's game as the keys of each tick and the readings between ticks, to be
// edited and written out again with the format's own writer.
struct Ticks {
    std::vector<uint8_t> keys;
    std::vector<std::pair<size_t, record::Op>> events;  // before the tick of that index
};
Ticks ticksOf(const record::Recording& r) {
    Ticks t;
    record::OpReader reader(r.ops);
    record::Op o;
    std::string why;
    uint8_t last = 0;
    while (reader.next(o, why)) {
        using Kind = record::Op::Kind;
        if (o.kind == Kind::Keys) {
            last = o.keys;
            t.keys.push_back(o.keys);
        } else if (o.kind == Kind::Ticks || o.kind == Kind::Repeat) {
            t.keys.insert(t.keys.end(), o.ticks,
                          o.kind == Kind::Repeat ? last : record::withoutEdges(last));
        } else {
            t.events.emplace_back(t.keys.size(), o);
        }
    }
    return t;
}
std::vector<uint8_t> opsOf(const Ticks& t) {
    using Kind = record::Op::Kind;
    std::vector<uint8_t> out;
    record::OpWriter w(out);
    auto sorted = t.events;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t e = 0;
    auto events = [&](size_t before) {
        for (; e < sorted.size() && sorted[e].first <= before; ++e) {
            const record::Op& o = sorted[e].second;
            if (o.kind == Kind::NewGame) {
                w.newGame();
                continue;
            }
            const uint8_t code = o.kind == Kind::RoundStart  ? record::op::kRoundStart
                                 : o.kind == Kind::TimeUp    ? record::op::kTimeUp
                                 : o.kind == Kind::Stopwatch ? record::op::kStopwatch
                                 : o.kind == Kind::Rebase    ? record::op::kRebase
                                 : o.kind == Kind::Backlog   ? record::op::kBacklog
                                 : o.kind == Kind::Pause     ? record::op::kPause
                                                             : record::op::kResume;
            w.reading(code, o.offset);
        }
    };
    for (size_t i = 0; i < t.keys.size(); ++i) {
        events(i);
        w.tick(t.keys[i]);
    }
    events(SIZE_MAX);
    w.flush();
    return out;
}

// The verdict of the newest report that `where` picks, once it no longer waits.
std::string settledVerdict(const std::string& database, const std::string& where) {
    std::string v;
    eventually([&] {
        auto rows = test::sql(
            database, "SELECT verdict FROM reports WHERE " + where + " ORDER BY id DESC LIMIT 1");
        v = rows.empty() ? "" : rows[0][0];
        return !v.empty() && v != verdict::kPending && v != verdict::kNotVerified;
    });
    return v;
}

class Verification : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(servicesInit());
        dir = scratch.dir;
        config.dataDir = dir.string();
        config.database = freshDatabase(dir);
        config.verifyProgram = ZORVIK_VERIFY_BIN;
        // Generous limits: no test here may depend on the machine's speed.
        config.verifyTimeLimitMs = 120000;
        config.argonOps = 1;
        config.argonMemKiB = 8192;
        config.hashThreads = 1;
        config.dbPool = 8;
    }
    void TearDown() override { services.reset(); }
    void start() {
        services = std::make_unique<Services>(config, Services::Role::Serve);
        services->accounts.addMember("ann@example.org", "Ann", kPassword, true);
        services->accounts.addMember("bob@example.org", "Bob", kPassword, true);
    }
    // A report of `score` and play time; the reply's upload id.
    ReportOutcome report(const std::string& login, int score, uint32_t playTime) {
        report::ReportValues v = test::gameReport(login, kPassword, score);
        v.playTimeAtBest = playTime;
        v.totalPlayTime = playTime;
        return services->reports.take(report::encodeBody(v, report::kDefaultKey), "127.0.0.1");
    }
    static std::string which(const std::string& login, int score) {
        return "login = '" + login + "' AND score = " + std::to_string(score);
    }
    std::string verdictOf(const std::string& login, int score) {
        auto rows = test::sql(config.database, "SELECT verdict FROM reports WHERE " +
                                                   which(login, score) + " ORDER BY id DESC");
        return rows.empty() ? "" : rows[0][0];
    }
    // The verdict of the member's newest report of that score, once it no longer waits.
    std::string settled(const std::string& login, int score) {
        return settledVerdict(config.database, which(login, score));
    }
    double metric(const std::string& name) {
        for (const Metric& m : services->metrics().all)
            if (m.name == name) return m.value;
        ADD_FAILURE() << "no metric " << name;
        return -1;
    }
    UploadAnswer upload(const ReportOutcome& out, const std::string& bytes) {
        return services->recordings.upload(out.upload, std::string(report::kRecordingContentType),
                                           bytes);
    }

    TempDir scratch;
    fs::path dir;
    Config config;
    std::unique_ptr<Services> services;
};

TEST_F(Verification, AnHonestGameIsVerifiedAndListed) {
    config.lists = "verified";
    start();
    const std::string game = recordGame(dir, kHonestScript, kHonestSeed);
    const record::Recording rec = decoded(game);
    ASSERT_TRUE(rec.result.ended);
    const int score = rec.result.score;
    ASSERT_GT(score, 0);
    const uint32_t playTime = rec.start.playTime + rec.result.playTime;

    const ReportOutcome out = report("ann@example.org", score, playTime);
    ASSERT_EQ(out.status, report::status::kNewBest) << out.message;
    ASSERT_EQ(out.upload.size(), 43u);
    // Accepted, but not on the lists until a re-play confirms it.
    EXPECT_EQ(verdictOf("ann@example.org", score), "not verified");
    EXPECT_TRUE(services->lists.top(10).allTime.empty());

    const UploadAnswer up = upload(out, game);
    EXPECT_EQ(up.httpStatus, 202) << up.text;
    EXPECT_EQ(settled("ann@example.org", score), "verified");
    const TopLists lists = services->lists.top(10);
    ASSERT_EQ(lists.allTime.size(), 1u);
    EXPECT_EQ(lists.allTime[0].name, "Ann");
    EXPECT_EQ(lists.allTime[0].score, score);
    EXPECT_EQ(lists.allTime[0].verdict, "verified");
    EXPECT_TRUE(lists.allTime[0].recording);
    EXPECT_EQ(lists.allTime[0].level, rec.result.level);
    EXPECT_EQ(services->lists.recording(lists.allTime[0].reportId), game);
    ASSERT_EQ(lists.thisWeek.size(), 1u);
    EXPECT_EQ(metric("zorvik_verified_total"), 1);

    // The upload id is spent; the same game for another member's report proves nothing.
    EXPECT_EQ(upload(out, game).httpStatus, 409);
    const ReportOutcome bob = report("bob@example.org", score, playTime);
    ASSERT_EQ(bob.status, report::status::kNewBest);
    EXPECT_EQ(upload(bob, game).httpStatus, 200);
    EXPECT_EQ(verdictOf("bob@example.org", score).rfind("refused: the same game", 0), 0u);
    EXPECT_EQ(services->lists.top(10).allTime.size(), 1u);
}

TEST_F(Verification, ForgedReportsStayOffTheLists) {
    config.lists = "verified";
    start();
    const std::string game = recordGame(dir, kHonestScript, kHonestSeed);
    const record::Recording honest = decoded(game);
    const int score = honest.result.score;
    const uint32_t playTime = honest.start.playTime + honest.result.playTime;
    const std::vector<OpSpan> ops = spans(honest);

    auto edited = [&](const std::function<void(record::Recording&)>& edit) {
        record::Recording r = honest;
        edit(r);
        return encoded(r);
    };
    // The bytes of the nth op that `match` picks replaced by others.
    auto replaced = [&](const std::function<bool(const record::Op&)>& match, int nth,
                        const std::vector<uint8_t>& bytes) {
        return edited([&](record::Recording& r) {
            for (const OpSpan& s : ops)
                if (match(s.op) && nth-- == 0) {
                    r.ops.erase(r.ops.begin() + long(s.op.at), r.ops.begin() + long(s.end));
                    r.ops.insert(r.ops.begin() + long(s.op.at), bytes.begin(), bytes.end());
                    return;
                }
            ADD_FAILURE() << "no such op";
        });
    };
    // The game with its last Space in play two ticks later, claiming the honest result.
    auto oneKeyChanged = [&] {
        std::string script = kHonestScript;
        script.replace(script.find("@150 space"), 10, "@152 space");
        record::Recording r = decoded(recordGame(dir, script, kHonestSeed));
        const uint32_t ticks = r.result.ticks;
        r.result = honest.result;
        r.result.ticks = ticks;
        return encoded(r);
    };
    std::string truncated = game.substr(0, game.size() / 2);
    std::string fuzzed = game;
    std::mt19937 rng(7);
    for (int i = 0; i < 8; ++i) fuzzed[rng() % fuzzed.size()] ^= char(1 + rng() % 255);

    // A game whose round runs out of time, with that moment recorded 25 ticks later: the
    // round gets a second more than its time, as from a clock slowed down.
    struct {
        std::string bytes;
        int score = 0;
    } slowedClock;
    {
        record::Recording r = decoded(recordGame(dir, fullRoundScript(), 1));
        Ticks t = ticksOf(r);
        bool moved = false;
        for (auto& [before, o] : t.events)
            if (o.kind == record::Op::Kind::TimeUp && !moved) before += 25, moved = true;
        ASSERT_TRUE(moved) << "the game's round never ran out of time";
        r.ops = opsOf(t);
        slowedClock = {encoded(r), r.result.score};
    }
    struct Case {
        const char* name;
        std::string bytes;
        int reportedScore;
        const char* verdict;  // the stored verdict starts with this
    };
    const Case cases[] = {
        {"the right key and password with a raised score", game, score + 500,
         "mismatch: the re-played game ends at"},
        {"one key changed, the result kept", oneKeyChanged(), score, "mismatch"},
        {"a clock reading earlier than its tick was due",
         replaced([](const record::Op& o) { return o.kind == record::Op::Kind::RoundStart; }, 0,
                  {record::op::kRoundStart, 5 /* -3 in zigzag form */}),
         score, "refused"},
        {"a slowed clock: the round's time found up a second late", slowedClock.bytes,
         slowedClock.score, "refused: the round ending"},
        {"another start state",
         edited([](record::Recording& r) { r.start.randomState ^= 0x10000; }), score, "mismatch"},
        {"a truncated upload", truncated, score, "refused"},
        {"a fuzzed upload", fuzzed, score, "refused"},
        {"input no person makes", recordGame(dir, botScript(), kHonestSeed), score,
         "refused: input no person makes"},
    };
    int nth = 0;
    for (const Case& c : cases) {
        ++nth;
        const std::string login = "ann@example.org";
        // Distinct scores keep the reports apart (the same body twice is a resend).
        report::ReportValues v = test::gameReport(login, kPassword, c.reportedScore);
        v.playTimeAtBest = playTime;
        v.totalPlayTime = playTime + uint32_t(nth);
        const ReportOutcome out =
            services->reports.take(report::encodeBody(v, report::kDefaultKey), "127.0.0.1");
        ASSERT_LE(out.status, 1) << c.name << ": " << out.message;
        const UploadAnswer up = upload(out, c.bytes);
        ASSERT_EQ(up.httpStatus, 202) << c.name << ": " << up.text;
        const auto id =
            test::sql(config.database, "SELECT MAX(id) FROM reports WHERE login = '" + login + "'");
        const std::string verdict = settledVerdict(config.database, "id = " + id.at(0).at(0));
        EXPECT_EQ(verdict.rfind(c.verdict, 0), 0u) << c.name << ": " << verdict;
    }
    EXPECT_TRUE(services->lists.top(10).allTime.empty());
    EXPECT_TRUE(services->lists.top(10).thisWeek.empty());
    // With lists = "all" the same reports would stand: the setting is what keeps them off.
    EXPECT_EQ(test::sql(config.database, "SELECT COUNT(*) FROM best_scores").at(0).at(0), "2");
}

// A cheat downloads a verified game from the lists and sends it for his own report, with
// every byte changed that the re-play does not look at, so that it is not the same file.
TEST_F(Verification, AnotherMembersGameIsRefusedHoweverItsFileIsSpelt) {
    config.lists = "verified";
    start();
    const std::string game = recordGame(dir, kHonestScript, kHonestSeed);
    const record::Recording honest = decoded(game);
    const int score = honest.result.score;
    const uint32_t playTime = honest.start.playTime + honest.result.playTime;
    const ReportOutcome ann = report("ann@example.org", score, playTime);
    ASSERT_EQ(upload(ann, game).httpStatus, 202);
    ASSERT_EQ(settled("ann@example.org", score), "verified");

    record::Recording copy = honest;
    // The header's bookkeeping: when it was played, the run's ticks and best before it.
    copy.start.startedAt += 86400 * 3;
    copy.start.tickOrdinal += 5000;
    copy.start.bestScore += 700;
    // The op stream spelt otherwise: its first run of several ticks as two runs.
    bool split = false;
    for (const OpSpan& sp : spans(honest))
        if (sp.op.kind == record::Op::Kind::Ticks && sp.op.ticks >= 2 && sp.end == sp.op.at + 1 &&
            honest.ops[sp.op.at] <= record::op::kShortRunLast) {
            copy.ops[sp.op.at] = 0;  // one tick
            copy.ops.insert(copy.ops.begin() + long(sp.op.at) + 1, uint8_t(sp.op.ticks - 2));
            split = true;
            break;
        }
    ASSERT_TRUE(split);
    const std::string copied = encoded(copy);
    ASSERT_NE(copied, game);
    ASSERT_EQ(decoded(copied).ops.size(), honest.ops.size() + 1);

    const ReportOutcome bob = report("bob@example.org", score, playTime);
    ASSERT_EQ(bob.status, report::status::kNewBest) << bob.message;
    EXPECT_EQ(upload(bob, copied).httpStatus, 202);
    const std::string annId =
        test::sql(config.database, "SELECT id FROM reports WHERE login = 'ann@example.org'")[0][0];
    EXPECT_EQ(settled("bob@example.org", score),
              "refused: the same game was registered before (report " + annId + ")");

    // Bob's own game, played from the same start with one key otherwise, is his.
    std::string script = kHonestScript;
    script.replace(script.find("@150 space"), 10, "@152 space");
    const std::string own = recordGame(dir, script, kHonestSeed);
    const record::Recording mine = decoded(own);
    const ReportOutcome bobsOwn =
        report("bob@example.org", mine.result.score, mine.start.playTime + mine.result.playTime);
    ASSERT_LE(bobsOwn.status, 1) << bobsOwn.message;
    EXPECT_EQ(upload(bobsOwn, own).httpStatus, 202);
    EXPECT_EQ(settledVerdict(config.database,
                             "login = 'bob@example.org' AND id = (SELECT "
                             "MAX(id) FROM reports)"),
              "verified");

    const TopLists lists = services->lists.top(10);
    ASSERT_EQ(lists.allTime.size(), 2u);
    EXPECT_EQ(metric("zorvik_verified_total"), 2);
    // Ann's re-run keeps her game hers.
    EXPECT_TRUE(services->recordings.reverify(std::stoll(annId)));
    EXPECT_TRUE(eventually([&] { return metric("zorvik_verified_total") == 3; }));
    EXPECT_EQ(verdictOf("ann@example.org", score), "verified");
}

// The longest game the format holds, in a few bytes: a day of ticks in which nothing is
// pressed, claimed as a finished game. Its re-play is real work that no honest game asks
// for, and the time limit ends it.
TEST_F(Verification, ADayOfTicksRunsPastTheTimeLimitAndIsRefused) {
    config.verifyTimeLimitMs = 200;
    start();
    record::Recording r = decoded(recordGame(dir, kHonestScript, kHonestSeed));
    r.result.ticks = record::kMaxTicks;
    r.ops.clear();
    record::OpWriter w(r.ops);
    for (uint32_t i = 0; i < record::kMaxTicks; ++i) w.tick(0);
    w.flush();
    const std::string longest = encoded(r);
    ASSERT_LT(longest.size(), 128u);
    const ReportOutcome out = report("ann@example.org", 100, 1000);
    ASSERT_EQ(upload(out, longest).httpStatus, 202);
    EXPECT_EQ(settled("ann@example.org", 100), "refused: the re-play ran past its time limit");
    EXPECT_EQ(metric("zorvik_verify_timeouts_total"), 1);
    EXPECT_TRUE(services->health().ok);
}

TEST_F(Verification, UploadsAreCheckedBeforeTheyAreStored) {
    start();
    const ReportOutcome out = report("ann@example.org", 100, 1000);
    ASSERT_EQ(out.upload.size(), 43u);
    const std::string type(report::kRecordingContentType);
    struct Case {
        const char* name;
        std::string id, type, body;
        int status;
    };
    const Case cases[] = {
        {"a form instead of a recording", out.upload, "application/x-www-form-urlencoded", "x",
         415},
        {"over the recording's limit", out.upload, type,
         std::string(report::kMaxRecordingBytes + 1, 'x'), 413},
        {"empty", out.upload, type, "", 400},
        {"an id never issued", std::string(43, 'A'), type, "x", 404},
        {"an id of another form", "../../etc/passwd", type, "x", 404},
    };
    for (const Case& c : cases)
        EXPECT_EQ(services->recordings.upload(c.id, c.type, c.body).httpStatus, c.status) << c.name;
    EXPECT_EQ(test::sql(config.database, "SELECT state FROM verifications").at(0).at(0),
              "awaiting");
    EXPECT_EQ(metric("zorvik_recordings_refused_total"), 5);
}

// Stand-ins for a verifier that hangs and one that crashes: the server's side of the
// sandbox is what is under test here.
fs::path script(const fs::path& dir, const std::string& name, const std::string& body) {
    fs::path p = dir / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
}

TEST_F(Verification, AVerifierPastItsTimeLimitIsKilledAndTheRecordingRefused) {
    config.verifyProgram = script(dir, "hangs", "exec sleep 1000").string();
    config.verifyTimeLimitMs = 300;
    start();
    const ReportOutcome out = report("ann@example.org", 100, 1000);
    ASSERT_EQ(upload(out, "recording").httpStatus, 202);
    EXPECT_EQ(settled("ann@example.org", 100), "refused: the re-play ran past its time limit");
    EXPECT_EQ(metric("zorvik_verify_timeouts_total"), 1);
}

TEST_F(Verification, AVerifierThatCrashesIsRetriedABoundedNumberOfTimes) {
    config.verifyProgram = script(dir, "crashes", "kill -SEGV $$").string();
    config.verifyMaxAttempts = 3;
    start();
    const ReportOutcome out = report("ann@example.org", 100, 1000);
    ASSERT_EQ(upload(out, "recording").httpStatus, 202);
    // Pending while it is retried; the services answer on meanwhile.
    EXPECT_EQ(verdictOf("ann@example.org", 100), "pending");
    EXPECT_TRUE(services->health().ok);
    EXPECT_EQ(settled("ann@example.org", 100), "refused: the verifier failed on it 3 times");
    EXPECT_EQ(metric("zorvik_verify_failures_total"), 3);
    EXPECT_EQ(metric("zorvik_verify_retries_total"), 2);
    EXPECT_TRUE(eventually([&] { return metric("zorvik_verify_pending") == 0; }));
}

TEST_F(Verification, AServerThatDiesMidVerificationLosesNothing) {
    // This "server" claims the work and never finishes it (as if killed); the next one takes
    // it up once the claim's lease has run out.
    config.verifyWorkers = 0;
    config.verifyLeaseSeconds = 1;
    start();
    const std::string game = recordGame(dir, kHonestScript, kHonestSeed);
    const record::Recording rec = decoded(game);
    const ReportOutcome out =
        report("ann@example.org", rec.result.score, rec.start.playTime + rec.result.playTime);
    ASSERT_EQ(upload(out, game).httpStatus, 202);
    {
        auto db = Database::open(config.database, 1);
        auto c = db->lease();
        // One moment for both claims: on a slow machine the second would otherwise come
        // after the one-second lease and rightly take the row.
        const std::int64_t now = unixNow();
        ASSERT_TRUE(claimVerification(*c, "dead-server", now, 1, 3));
        // Claimed: nobody else gets it while the lease runs.
        EXPECT_FALSE(claimVerification(*c, "other", now, 1, 3));
    }
    Config second = config;
    second.verifyWorkers = 1;
    Services next(second, Services::Role::Serve);
    EXPECT_EQ(settled("ann@example.org", rec.result.score), "verified");
    auto attempts = test::sql(config.database, "SELECT attempts FROM verifications");
    EXPECT_EQ(attempts.at(0).at(0), "2");
}

TEST(Sandbox, TheVerifierHasNoNetworkNoFilesAndNoMemoryBeyondItsLimit) {
    const TempDir scratch;
    const fs::path dir = scratch.dir;
    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    SandboxLimits limits;
    limits.emptyDir = empty.string();
    limits.timeLimitMs = 60000;
    // A descriptor of the caller's: the child must not see it.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    const std::string probe =
        "import os, socket\n"
        "out = [os.getcwd(), str(sorted(int(f) for f in os.listdir('/proc/self/fd')))]\n"
        "try:\n    socket.socket(); out.append('network')\n"
        "except OSError as e:\n    out.append('no network')\n"
        "print(' '.join(out))\n";
    SandboxRun r = runSandboxed("/usr/bin/python3", {"-c", probe}, "", limits);
    ::close(leaked);
    EXPECT_EQ(r.end, SandboxRun::End::Answered) << r.detail;
    // Its standard input, output and error, and the listing's own descriptor.
    EXPECT_EQ(r.line, empty.string() + " [0, 1, 2, 3] no network");
    if (!kSanitized) {
        limits.memoryMiB = 64;
        r = runSandboxed("/usr/bin/python3",
                         {"-c",
                          "try:\n x = bytearray(256 << 20); print('got it')\n"
                          "except MemoryError:\n print('refused')"},
                         "", limits);
        EXPECT_EQ(r.line, "refused");
    }
    // Standard input arrives whole, in pieces larger than a pipe holds.
    r = runSandboxed("/usr/bin/wc", {"-c"}, std::string(1 << 20, 'x'), limits);
    EXPECT_EQ(r.line, "1048576");
}

// The whole path over real HTTP: the report, its reply's upload id, the recording's POST, the
// verdict, and the start page, which lists the score only once it is verified.
TEST(VerifiedOverHttp, ReportUploadVerdictAndTheStartPage) {
    const TempDir scratch;
    const fs::path dir = scratch.dir;
    const std::string game = recordGame(dir, kHonestScript, kHonestSeed);
    const record::Recording rec = decoded(game);
    // The verifier is found beside the server (in the build tree: src/).
    test::ServerProcess s({"--lists", "verified"});
    test::addMember(s, "ann@example.org", "Annabel Verified", "secret1");
    report::ReportValues v = test::gameReport("ann@example.org", "secret1", rec.result.score);
    v.playTimeAtBest = rec.start.playTime + rec.result.playTime;
    auto posted = test::postReport(s, v);
    ASSERT_TRUE(posted);
    const report::Reply reply = report::parseReply(posted->body);
    ASSERT_EQ(reply.status, report::status::kNewBest) << posted->body;
    ASSERT_EQ(reply.ticket.size(), 43u);
    ASSERT_EQ(reply.upload.size(), 43u) << posted->body;
    EXPECT_LT(posted->body.size(), 255u);

    auto client = s.client();
    EXPECT_EQ(client.Get("/")->body.find("Annabel Verified"), std::string::npos);
    // Over the upload's body limit: refused at its head, before any of it is stored.
    {
        test::RawConnection big(s.port());
        ASSERT_TRUE(big.send(
            "POST /recording?id=" + reply.upload +
            " HTTP/1.1\r\nHost: x\r\nContent-Type: " + std::string(report::kRecordingContentType) +
            "\r\nContent-Length: " + std::to_string(report::kMaxRecordingBytes + 1) + "\r\n\r\n"));
        EXPECT_EQ(test::statusOf(big.readReply(60)), 413);
    }
    auto up = client.Post("/recording?id=" + reply.upload, game,
                          std::string(report::kRecordingContentType));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->status, 202) << up->body;
    EXPECT_EQ(up->body.rfind("received", 0), 0u) << up->body;

    EXPECT_TRUE(eventually(
        [&] { return client.Get("/")->body.find("Annabel Verified") != std::string::npos; }));
    EXPECT_EQ(test::sql(s.database(), "SELECT verdict FROM reports")[0][0], "verified");
    const std::string metrics = client.Get("/metrics")->body;
    EXPECT_NE(metrics.find("zorvik_verified_total 1"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("zorvik_recordings_received_total 1"), std::string::npos);
    // The admin's view and re-run: the verdict stands until the new re-play gives one.
    std::string out;
    EXPECT_EQ(s.admin({"reports", "list"}, &out), 0);
    EXPECT_NE(out.find("\tverified\n"), std::string::npos) << out;
    EXPECT_EQ(s.admin({"reports", "verify", "1"}, &out), 0) << out;
    EXPECT_EQ(test::sql(s.database(), "SELECT verdict FROM reports")[0][0], "verified");
    EXPECT_NE(s.admin({"reports", "verify", "99"}, &out), 0);
    EXPECT_TRUE(eventually([&] {
        return test::sql(s.database(), "SELECT state FROM verifications")[0][0] == "done";
    }));
    EXPECT_EQ(test::sql(s.database(), "SELECT attempts FROM verifications")[0][0], "1");
    EXPECT_NE(client.Get("/")->body.find("Annabel Verified"), std::string::npos);
    // The id is spent.
    EXPECT_EQ(
        client
            .Post("/recording?id=" + reply.upload, game, std::string(report::kRecordingContentType))
            ->status,
        409);
}

// Reports `score` for `login` with the play time of `rec`'s game, over HTTP, and uploads
// `game` with the reply's id when there is one.
void registerGame(const test::ServerProcess& s, const std::string& login,
                  const record::Recording& rec, int score, const std::string* game) {
    report::ReportValues v = test::gameReport(login, "secret1", score);
    v.playTimeAtBest = rec.start.playTime + rec.result.playTime;
    auto posted = test::postReport(s, v);
    ASSERT_TRUE(posted);
    const report::Reply reply = report::parseReply(posted->body);
    ASSERT_EQ(reply.upload.size(), 43u) << posted->body;
    if (!game) return;
    auto up = s.client().Post("/recording?id=" + reply.upload, *game,
                              std::string(report::kRecordingContentType));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->status, 202) << up->body;
}

// The member page of `login` (password "secret1"), logged in.
std::string memberPage(const test::ServerProcess& s, const std::string& login) {
    test::Browser b(s);
    b.get("/user/default.asp");
    b.post("/login", {{"login", login}, {"password", "secret1"}});
    auto page = b.get("/user/default.asp");
    return page ? page->body : "";
}

// Two honest games, the same keys from two seeds, recorded by the real runner.
class VerifiedPages : public ::testing::Test {
protected:
    const TempDir scratch;
    const fs::path dir = scratch.dir;
    const std::string honest = recordGame(dir, kHonestScript, kHonestSeed);
    const std::string other = recordGame(dir, kHonestScript, kHonestSeed + 1);
    const record::Recording h = decoded(honest), o = decoded(other);
};

// The member's page over real HTTP, each verdict from the real verifier: an honest game, a
// game reported with a raised score, and a report whose recording never came.
TEST_F(VerifiedPages, TheMemberPageShowsEachReportsVerdict) {
    test::ServerProcess s({"--lists", "verified"});
    test::addMember(s, "ann@example.org", "Ann", "secret1");
    registerGame(s, "ann@example.org", h, h.result.score, &honest);
    const int raised = o.result.score + 1000;
    registerGame(s, "ann@example.org", o, raised, &other);
    registerGame(s, "ann@example.org", h, 7, nullptr);
    EXPECT_EQ(settledVerdict(s.database(), "score = " + std::to_string(h.result.score)),
              "verified");
    EXPECT_EQ(
        settledVerdict(s.database(), "score = " + std::to_string(raised)).rfind("mismatch", 0), 0u);

    const std::string page = memberPage(s, "ann@example.org");
    auto row = [](int score, const std::string& kind, const std::string& text) {
        return "<td class=\"score\">" + std::to_string(score) + "</td><td class=\"verdict " + kind +
               "\">" + text + "</td>";
    };
    EXPECT_NE(page.find(row(h.result.score, "verified", "verified")), std::string::npos) << page;
    EXPECT_NE(page.find(row(
                  raised, "mismatch",
                  "not verified: the re-played game ends at " + std::to_string(o.result.score))),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(row(7, "unverified", "not verified: no recording came")),
              std::string::npos);
}

// "Watch" and ".zvr" on the entries whose recording the server serves, and nowhere else:
// into the browser build when the server has one, else the download itself.
TEST_F(VerifiedPages, WatchLinksOnlyWhereTheRecordingIsServed) {
    fs::create_directories(dir / "web");
    std::ofstream(dir / "web" / "index.html") << "<!DOCTYPE html><title>play</title>\n";
    fs::create_directories(dir / "no-web");
    test::ServerProcess s({"--lists", "all", "--web-dir", (dir / "web").string()});
    struct Player {
        const char* login;
        const char* name;
        const record::Recording* rec;
        int score;
        const std::string* game;
    };
    const Player players[] = {
        {"ann@example.org", "Ann <Verified>", &h, h.result.score, &honest},  // report 1
        {"bob@example.org", "Bob", &h, h.result.score + 1, nullptr},         // 2: no recording
        {"cy@example.org", "Cy", &o, o.result.score + 1000, &other},         // 3: a raised score
    };
    for (const Player& p : players) {
        test::addMember(s, p.login, p.name, "secret1");
        registerGame(s, p.login, *p.rec, p.score, p.game);
    }
    EXPECT_EQ(settledVerdict(s.database(), "id = 1"), "verified");
    EXPECT_EQ(settledVerdict(s.database(), "id = 3").rfind("mismatch", 0), 0u);

    // The list row of the player `name` shows (the first, this week's).
    auto rowOf = [](const std::string& page, const std::string& name) {
        const std::size_t cell = page.find("<td>" + name + "</td>");
        if (cell == std::string::npos) return std::string();
        const std::size_t from = page.rfind("<tr>", cell);
        return page.substr(from, page.find("</tr>", cell) - from);
    };
    auto links = [](int id, bool inPage) {
        const std::string file = "/api/v1/recordings/" + std::to_string(id);
        return "<td class=\"watch\"><a href=\"" + (inPage ? "/play/?watch=" + file : file) +
               "\">Watch</a> <a class=\"small\" href=\"" + file + "\" download";
    };
    // Every report listed: a recording that came is served, whatever its verdict.
    std::string home;
    ASSERT_TRUE(eventually([&] {
        home = s.client().Get("/")->body;
        return rowOf(home, "Ann &lt;Verified&gt;").find("Watch") != std::string::npos;
    })) << home;
    EXPECT_NE(rowOf(home, "Ann &lt;Verified&gt;").find(links(1, true)), std::string::npos) << home;
    EXPECT_NE(rowOf(home, "Cy").find(links(3, true)), std::string::npos) << home;
    // What the links name is the game uploaded for that report.
    auto served = s.client().Get("/api/v1/recordings/1");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, honest);
    const std::string bob = rowOf(home, "Bob");
    ASSERT_FALSE(bob.empty()) << home;
    EXPECT_NE(bob.find("<td class=\"watch\"></td>"), std::string::npos) << bob;

    // Verified scores only, and no browser build: the download itself; Cy is off the lists.
    test::ServerProcess v({"--lists", "verified", "--web-dir", (dir / "no-web").string()},
                          s.database());
    const std::string verified = v.client().Get("/")->body;
    EXPECT_NE(rowOf(verified, "Ann &lt;Verified&gt;").find(links(1, false)), std::string::npos)
        << verified;
    EXPECT_TRUE(rowOf(verified, "Cy").empty());
    // The member's own reports: a Watch where the recording is served.
    const std::string mine = memberPage(v, "ann@example.org");
    const std::size_t at = mine.find("<h2>Your reports</h2>");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(mine.find(links(1, false), at), std::string::npos) << mine;
    const std::string cys = memberPage(v, "cy@example.org");
    const std::size_t from = cys.find("<h2>Your reports</h2>");
    ASSERT_NE(from, std::string::npos);
    const std::string reports = cys.substr(from, cys.find("</section>", from) - from);
    EXPECT_NE(reports.find("mismatch"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("Watch"), std::string::npos) << "a mismatch is not served" << reports;
}

// The game's side: the headless runner plays, registers its best score at a real server,
// and sends that game's recording with the reply's upload id, which the server verifies.
TEST(VerifiedOverHttp, TheGameSendsItsBestGameWithTheRegistration) {
    const TempDir scratch;
    const fs::path dir = scratch.dir;
    test::ServerProcess s({"--lists", "verified"});
    test::addMember(s, "ann@example.org", "Annabel Played", "secret1");
    const std::string script = std::string(kHonestScript) +
                               "ticks 1300\n"
                               "answer yes\n"
                               "answer type 1003 ann@example.org\n"
                               "answer type 1004 secret1\n"
                               "answer ok\n"
                               "answer escape\n";
    std::ofstream(dir / "register.keys") << script;
    const std::string cmd = std::string(ZORVIK_HEADLESS_BIN) + " --seed 1 --server " +
                            "http://127.0.0.1:" + std::to_string(s.port()) + " --record " +
                            (dir / "game.zvr").string() + " " + (dir / "register.keys").string() +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(settledVerdict(s.database(), "1 = 1"), "verified");
    // What the server holds is the game the runner recorded.
    EXPECT_EQ(fromHex(test::sql(s.database(), "SELECT recording FROM verifications")[0][0]),
              readFile(dir / "game.zvr"));
}

}  // namespace
}  // namespace zorvik::server
