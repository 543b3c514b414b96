// Games recorded in the whole program on the headless backend, re-played on a game object
// of their own: every state line the same, and the verification's verdicts on recordings
// that were tampered with.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/game_loop.h"
#include "engine/scene.h"
#include "game/bar_game.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_keyboard.h"
#include "platform/headless/headless_window.h"
#include "platform/keyboard.h"
#include "record/recorder.h"
#include "record/recording.h"
#include "record/replay.h"
#include "record/state_line.h"
#include "shell/auto_player.h"
#include "shell/headless/headless_session.h"
#include "shell/shell_state.h"
#include "ui/command_ids.h"

using namespace zorvik;
using namespace zorvik::record;

namespace {

namespace vk = platform::vk;

// A state line without its tick number, which counts passes in the live program.
std::string body(const std::string& line) { return line.substr(line.find(' ') + 1); }

// A recorder that also keeps the live game's state line after every tick.
class LineRecorder : public Recorder {
public:
    // Keeps a reference, so the map has to outlive the recorder.
    explicit LineRecorder(std::map<uint32_t, std::string>& into) : lines(into) {}
    // Takes the line once the recorder has done its own work for the tick. The cast holds because
    // the recorder is attached to a session's BarGame. Best score and play time come from the live
    // program's own values here, while a re-play has to supply them from the recording.
    void tickEnds(GameLoop& loop) override {
        Recorder::tickEnds(loop);
        const auto& g = static_cast<const BarGame&>(loop);
        lines[loop.ticksRun] = body(stateLine(g, loop.ticksRun, bestScore.get(), playTimeThisRun));
    }

private:
    std::map<uint32_t, std::string>& lines;
};

// A run of the program with the automatic player: three games, one with a pause, an
// info dialog and a stalled process mid-round, passes that come late by a few
// milliseconds, and the state line after every tick.
struct RecordedRun {
    std::vector<Recording> games;
    std::map<uint32_t, std::string> lines;  // by the program's tick number

    // Each pass lets the automatic player choose keys, may add one of the disturbances, moves the
    // clock and runs the session once. The pass limit ends the loop if games stop finishing; the
    // tests then see too few games. The same seed drives the session and the lateness, so a run
    // can be repeated.
    void play(uint32_t seed, int gamesWanted) {
        HeadlessSession session(seed);
        LineRecorder recorder(lines);
        recorder.best = &bestScore;
        recorder.attach(session.game());
        auto& backend = session.backend();
        AutoPlayer player;
        std::mt19937 late(seed);
        BarGame& g = session.game();
        int pass = 0;
        while (recorder.finished.size() < size_t(gamesWanted) && pass < 400000) {
            ++pass;
            const Scene& play = g.scenes().playScene;
            // Disturbances belong in running play only, so scenes outside the round and its holds
            // are left out.
            const bool inRound = g.currentScene() == &play && !play.onHold;
            std::vector<int> keys = player.choose(g);
            if (inRound && g.view().gamesEnded == 0 && g.level() == 2) {
                // Game 1, round 2: the events a real run meets.
                const uint32_t roundTicks = g.ticksRun % 600;
                // The count is the program's ticks modulo 600, not ticks since the round began, so
                // the three events may come in another order than written. Several passes can see
                // the same tick and the count comes round again, so the flags keep each event to
                // one time.
                if (roundTicks == 100 && !stalled) {
                    backend.clock->advance(2000);  // stopped and continued: a burst
                    stalled = true;
                }
                if (roundTicks == 200 && !dialogShown) {
                    backend.window->chooseMenu(command::kGameRules);
                    dialogShown = true;
                }
                if (roundTicks == 300 && !paused) {
                    // Replaces the automatic player's keys for this pass, so that Pause is pressed
                    // alone.
                    keys = {platform::actionKey(platform::Action::Pause)};
                    paused = true;
                    pauseAt = pass;
                }
            }
            // Stands outside the round's block, since it has to act while the game is paused. The
            // pass number matches once, twelve passes after the pause, and the same key then
            // resumes.
            if (paused && g.isPaused() && pass == pauseAt + 12)
                keys = {platform::actionKey(platform::Action::Pause)};
            // Passes come late by a few milliseconds, sometimes by more than a tick.
            backend.clock->advance(late() % 7 == 0 ? late() % 60 : late() % 3);
            // Keys go down before the pass and up after it, so each press is seen by exactly one
            // pass.
            for (int k : keys) backend.keyboard->press(k);
            session.pass();
            for (int k : keys) backend.keyboard->release(k);
        }
        // finish comes before the move, so that what it completes is in the list, and the recorder
        // lets go of the game while the session still exists.
        recorder.finish();
        games = std::move(recorder.finished);
        recorder.detach();
    }
    bool stalled = false, dialogShown = false, paused = false;
    int pauseAt = 0;
};

// Played on the first call and shared by the tests, since three whole games take many passes. It
// is never deleted, and it is const so that no test can change what another one reads.
const RecordedRun& threeGames() {
    static const RecordedRun* run = [] {
        auto* r = new RecordedRun;
        r->play(20261218, 3);
        return r;
    }();
    return *run;
}

// A re-play on a game object of its own beside the session's.
struct Stage {
    // Member order matters: the session is built before the game that uses appState, and the game
    // is destroyed before the session.
    Stage() : session(7) {}
    HeadlessSession session;
    std::unique_ptr<BarGame> game = std::make_unique<BarGame>(&appState);
};

// Stops at the end or at the first entry that cannot be read, and drops the reason, so it suits
// only streams known to be good.
std::vector<Op> opsOf(const Recording& r) {
    std::vector<Op> ops;
    OpReader reader(r.ops);
    Op o;
    std::string why;
    while (reader.next(o, why)) ops.push_back(o);
    return ops;
}

// Writes ops back as they stand, each tick run on its own.
std::vector<uint8_t> opsBytes(const std::vector<Op>& ops) {
    std::vector<uint8_t> out;
    // Seven bits a byte, lowest first, with the top bit set while more follow: 200 becomes 0xC8
    // 0x01.
    auto varint = [&](uint32_t v) {
        while (v >= 0x80) {
            out.push_back(uint8_t(v | 0x80));
            v >>= 7;
        }
        out.push_back(uint8_t(v));
    };
    // Indexed by the number of Op::Kind, so the order has to follow that enum. The two zeros stand
    // for kinds that the switch writes itself; a kind put in between would shift every code after
    // it.
    static const uint8_t codes[] = {0,
                                    0,
                                    op::kRoundStart,
                                    op::kTimeUp,
                                    op::kStopwatch,
                                    op::kRebase,
                                    op::kBacklog,
                                    op::kPause,
                                    op::kResume,
                                    op::kNewGame};
    for (const Op& o : ops) {
        switch (o.kind) {
            case Op::Kind::Ticks:
                out.push_back(op::kLongRun);
                varint(o.ticks);
                break;
            case Op::Kind::Keys:
                out.push_back(op::kKeys);
                out.push_back(o.keys);
                break;
            case Op::Kind::NewGame: out.push_back(op::kNewGame); break;
            case Op::Kind::Repeat:
                out.push_back(op::kRepeat);
                varint(o.ticks);
                break;
            default:
                out.push_back(codes[int(o.kind)]);
                // Folds the sign into the lowest bit, so that small offsets of either sign stay
                // short: 3 becomes 6 and -3 becomes 5.
                varint((uint32_t(o.offset) << 1) ^ uint32_t(o.offset >> 31));
        }
    }
    return out;
}

// encode writes a checksum that fits the edited recording, so the verdict is not about a broken
// seal. Each call gets a stage of its own, and nothing carries over between cases.
Verification verifyOn(const Recording& r) {
    Stage stage;
    const std::vector<uint8_t> bytes = encode(r);
    return verify(bytes.data(), bytes.size(), *stage.game);
}

}  // namespace

TEST(RecordReplay, EveryGameOfARunPlaysAgainLineForLine) {
    const RecordedRun& run = threeGames();
    ASSERT_EQ(run.games.size(), 3u);
    // Without this a run that missed its disturbances would pass while testing less.
    EXPECT_TRUE(run.stalled && run.dialogShown && run.paused);
    for (size_t i = 0; i < run.games.size(); ++i) {
        const Recording& rec = run.games[i];
        SCOPED_TRACE("game " + std::to_string(i + 1));
        EXPECT_TRUE(rec.result.ended);
        EXPECT_GT(rec.result.score, 0);
        Stage stage;
        // The replay keeps the live program's tick numbers, so each step finds its line in the map
        // by tickOrdinal. The comparison stops at the first tick that differs, which is where to
        // start looking; later lines would mostly repeat that difference.
        Replay replay(rec, *stage.game);
        int compared = 0;
        while (replay.step()) {
            const std::string got =
                body(stateLine(*stage.game, replay.tickOrdinal(), int32_t(rec.start.bestScore),
                               replay.runPlayTime()));
            const auto live = run.lines.find(replay.tickOrdinal());
            ASSERT_NE(live, run.lines.end());
            ASSERT_EQ(got, live->second) << "tick " << replay.tickOrdinal();
            ++compared;
        }
        EXPECT_EQ(replay.verdict, Verdict::Match) << replay.reason;
        // Catches a re-play that ends early with every line so far equal.
        EXPECT_EQ(uint32_t(compared), rec.result.ticks);
        EXPECT_EQ(replay.replayed().score, rec.result.score);
        EXPECT_EQ(replay.replayed().playTime, rec.result.playTime);
    }
    // The second and third game start from where the one before left the run.
    EXPECT_NE(run.games[1].start.randomState, run.games[0].start.randomState);
    // Play time runs on through the whole session, so a game starts at the previous start plus
    // what that game took.
    EXPECT_EQ(run.games[1].start.playTime,
              run.games[0].start.playTime + run.games[0].result.playTime);
    EXPECT_GE(run.games[2].start.bestScore, uint32_t(run.games[0].result.score));
}

TEST(RecordReplay, TheEventsOfARealRunAreInTheFirstGame) {
    const std::vector<Op> ops = opsOf(threeGames().games[0]);
    auto count = [&](Op::Kind k) {
        int n = 0;
        for (const Op& o : ops) n += o.kind == k;
        return n;
    };
    // At least one, because passes that come late can add further entries. Pause and Resume are
    // exact, as the run presses that key once for each.
    EXPECT_GE(count(Op::Kind::Backlog), 1);  // the stalled process
    EXPECT_GE(count(Op::Kind::Rebase), 1);   // the info dialog
    EXPECT_EQ(count(Op::Kind::Pause), 1);
    EXPECT_EQ(count(Op::Kind::Resume), 1);
    EXPECT_GE(count(Op::Kind::TimeUp), 2);
}

TEST(RecordReplay, TamperedRecordingsAreNotConfirmed) {
    const Recording& honest = threeGames().games[0];
    // If the untouched recording did not match, the verdicts below would prove nothing about the
    // edits.
    ASSERT_EQ(verifyOn(honest).verdict, Verdict::Match);
    const std::vector<Op> ops = opsOf(honest);
    // Edits a copy, writes the ops back and counts the ticks again. Without the new count, an
    // added or removed tick would be refused as a damaged file before the replay's rules were
    // reached. An edit must therefore change the op list, as r.ops and r.result.ticks are
    // overwritten.
    auto edited = [&](const std::function<void(std::vector<Op>&, Recording&)>& edit) {
        Recording r = honest;
        std::vector<Op> o = ops;
        edit(o, r);
        r.ops = opsBytes(o);
        r.result.ticks = 0;
        for (const Op& x : o) r.result.ticks += x.ticks;
        return r;
    };
    // nth counts from zero and goes down only on ops of the wanted kind, so 1 means the second. It
    // throws when there is none, so a case cannot quietly test an unchanged recording.
    auto firstOf = [](std::vector<Op>& o, Op::Kind k, int nth = 0) -> Op& {
        for (Op& x : o)
            if (x.kind == k && nth-- == 0) return x;
        throw std::runtime_error("no such op");
    };
    struct Case {
        const char* name;
        Recording rec;
        Verdict verdict;
        const char* reason;
    };
    // Refused is for streams that break the clock or pause rules. Mismatch is for streams that
    // obey them but lead to another game than the recording claims.
    const Case cases[] = {
        {"a round end read before its tick was due",
         edited([&](auto& o, auto&) { firstOf(o, Op::Kind::TimeUp).offset = -3; }),
         Verdict::Refused, "behind the tick schedule"},
        {"a slowed clock: a round with more ticks than its time", edited([&](auto& o, auto&) {
             // Puts 200 ticks ahead of the first round end while its clock reading stays the same.
             // The loop has to stop after the insert, as the time-up has moved one place on and
             // would be found again.
             for (size_t i = 0; i < o.size(); ++i)
                 if (o[i].kind == Op::Kind::TimeUp) {
                     Op extra;
                     extra.kind = Op::Kind::Ticks;
                     extra.ticks = 200;
                     o.insert(o.begin() + long(i), extra);
                     break;
                 }
         }),
         Verdict::Refused, "longer than its time allows"},
        {"readings that go backwards",
         edited([&](auto& o, auto&) { firstOf(o, Op::Kind::Stopwatch, 1).offset = -100000; }),
         Verdict::Refused, "backwards"},
        {"a re-base that takes back two ticks",
         edited([&](auto& o, auto&) { firstOf(o, Op::Kind::Rebase).offset = -80; }),
         Verdict::Refused, "more than one tick"},
        {"a backlog dropped where there is none", edited([&](auto& o, auto&) {
             Op b;
             b.kind = Op::Kind::Backlog;
             b.offset = 50;
             // Goes in as the fourth op, early in the game, where the clock has not run ahead of
             // the ticks.
             o.insert(o.begin() + 3, b);
         }),
         Verdict::Refused, "where it has none"},
        {"a second pause", edited([&](auto& o, auto&) {
             for (size_t i = 0; i < o.size(); ++i)
                 if (o[i].kind == Op::Kind::Pause) {
                     // Doubles the first pause, so the copy arrives with the game already paused.
                     // Inserting a vector's own element is allowed by the standard library.
                     o.insert(o.begin() + long(i), o[i]);
                     break;
                 }
         }),
         Verdict::Refused, "while the game is paused"},
        {"a changed start state", edited([&](auto&, auto& r) { r.start.randomState ^= 0x10000; }),
         Verdict::Mismatch, ""},
        {"a changed key", edited([&](auto& o, auto&) {
             // The tenth Space press in play becomes no key at all.
             int seen = 0;
             for (Op& x : o)
                 if (x.kind == Op::Kind::Keys && x.keys == 2 && ++seen == 10) {
                     // The op stays and still counts as one tick, so the timing is untouched and
                     // only the play differs. The run after it carries on from no key too.
                     x.keys = 0;
                     break;
                 }
         }),
         Verdict::Mismatch, ""},
        {"a raised score", edited([&](auto&, auto& r) { r.result.score += 100; }),
         Verdict::Mismatch, "the recording says"},
    };
    // Verdict and reason are both compared, so a case refused under the wrong rule fails as well.
    for (const Case& c : cases) {
        const Verification v = verifyOn(c.rec);
        EXPECT_EQ(v.verdict, c.verdict) << c.name << ": " << describe(v);
        EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.name << ": " << v.reason;
    }
}

TEST(RecordReplay, WatchingLeavesThePlayersGameAlone) {
    // A replay stepping beside a session leaves its keyboard values, play time and window
    // as they were.
    const Recording& rec = threeGames().games[1];
    // Made after threeGames(), which on its first call plays through a session of its own. The
    // other order could have two sessions at work on the same global state.
    HeadlessSession session(99);
    for (int i = 0; i < 40; ++i) session.pass();
    const std::string before = session.stateLine();
    // A copy, since inputState is global and the replay feeds keys to a game in the same process.
    const InputState inputBefore = inputState;
    const uint32_t randomBefore = session.game().inheritance().randomState;
    BarGame watched(&appState);
    Replay replay(rec, watched);
    // Up to 500 ticks are enough to press keys and draw random numbers; the verdict does not
    // matter here.
    for (int i = 0; i < 500 && replay.step(); ++i) {}
    // Compared while the replay still exists, so the session must have been left alone during the
    // stepping and not merely put right when the replay goes.
    EXPECT_EQ(session.stateLine(), before);
    EXPECT_EQ(inputState.fireHeld, inputBefore.fireHeld);
    EXPECT_EQ(inputState.settleTicks, inputBefore.settleTicks);
    // A changed random state would not show at once, but would alter what the player's game does
    // later.
    EXPECT_EQ(session.game().inheritance().randomState, randomBefore);
}
