// Verification throughput: one recorded game of ten minutes' play, re-played by the whole
// zorvik-verify process (spawned as a program, and as the server runs it, in its sandbox),
// beside the same re-play in-process. The figure is real time over verification time: how
// many minutes of play one core checks per minute.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/run_quietly.h"
#include "game/bar_game.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_keyboard.h"
#include "platform/headless/headless_services.h"
#include "record/play_digest.h"
#include "record/recorder.h"
#include "record/recording.h"
#include "record/replay.h"
#include "shell/auto_player.h"
#include "shell/headless/headless_session.h"
#include "shell/program_objects.h"
#include "shell/shell_state.h"
#ifdef ZORVIK_BENCH_SANDBOX
#include "verify/sandbox.h"
#endif

using namespace zorvik;

namespace {

constexpr uint32_t kTenMinutes = 10 * 60 * 25;
// The automatic player taps a key every other tick, faster than the server's bound for a
// person: lifted here, where the re-play's speed is what is measured.
constexpr const char* kKeyBound = "1000";

// One game of ten minutes or more by the automatic player, with passes late by a few
// milliseconds as on a desktop: the first such game of a few runs of the program, else the
// longest one met (the player loses most games within seven minutes). Kept as a file.
struct TenMinuteGame {
    std::vector<uint8_t> bytes;
    record::Recording rec;
    std::string file;
    std::string score, playTime;
    int seed = 0;

    TenMinuteGame() {
        for (int s = 1; s <= 8 && rec.result.ticks < kTenMinutes; ++s) play(uint32_t(s));
        char dir[] = "/tmp/zorvik-bench-verify.XXXXXX";
        if (!mkdtemp(dir)) return;
        folder = dir;
        file = folder + "/game.zvr";
        if (FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        score = std::to_string(rec.result.score);
        playTime = std::to_string(rec.start.playTime + rec.result.playTime);
    }
    ~TenMinuteGame() {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    TenMinuteGame(const TenMinuteGame&) = delete;
    TenMinuteGame& operator=(const TenMinuteGame&) = delete;

    double minutes() const { return rec.result.ticks * 0.040 / 60; }

private:
    void play(uint32_t s) {
        HeadlessSession session(s);
        record::Recorder recorder;
        recorder.best = &bestScore;
        recorder.attach(session.game());
        AutoPlayer player;
        std::mt19937 late(s);
        auto& backend = session.backend();
        for (int pass = 0; recorder.finished.size() < 3 && pass < 200000; ++pass) {
            std::vector<int> keys = player.choose(session.game());
            backend.clock->advance(late() % 7 == 0 ? late() % 60 : late() % 3);
            for (int k : keys) backend.keyboard->press(k);
            session.pass();
            for (int k : keys) backend.keyboard->release(k);
        }
        recorder.detach();
        for (const record::Recording& r : recorder.finished)
            if (r.result.ended && r.result.ticks > rec.result.ticks) {
                rec = r;
                bytes = record::encode(r);
                seed = int(s);
            }
    }
    std::string folder;
};

const TenMinuteGame& game() {
    static const TenMinuteGame g;
    return g;
}

void figures(benchmark::State& state, const TenMinuteGame& g) {
    state.counters["minutes"] = g.minutes();
    state.counters["ticks"] = double(g.rec.result.ticks);
    state.counters["bytes"] = double(g.bytes.size());
    // Real time of the play over the time it takes to verify it.
    state.counters["x_real_time"] = benchmark::Counter(
        g.minutes() * 60 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ten_min_games_per_s"] = benchmark::Counter(
        g.minutes() / 10 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// zorvik-verify as a plain program: spawned, the recording as its file, its line to
// /dev/null, its exit status checked.
void verifyProcess(benchmark::State& state) {
    const TenMinuteGame& g = game();
    const char* argv[] = {
        ZORVIK_VERIFY_PROGRAM, "--score", g.score.c_str(), "--play-time", g.playTime.c_str(),
        "--max-key-changes",   kKeyBound, g.file.c_str(),  nullptr};
    for (auto _ : state) {
        if (!bench::runQuietly(argv)) {
            state.SkipWithError("the game did not verify");
            return;
        }
    }
    figures(state, g);
}
BENCHMARK(verifyProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

#ifdef ZORVIK_BENCH_SANDBOX
// As the server runs it: the recording through a pipe, the limits, the system-call filter,
// the empty working folder, its line read back.
void verifySandboxed(benchmark::State& state) {
    const TenMinuteGame& g = game();
    char dir[] = "/tmp/zorvik-bench-empty.XXXXXX";
    if (!mkdtemp(dir)) return state.SkipWithError("no scratch folder");
    server::SandboxLimits limits;
    limits.emptyDir = dir;
    limits.timeLimitMs = 60000;
    const std::string input(g.bytes.begin(), g.bytes.end());
    for (auto _ : state) {
        const server::SandboxRun r = server::runSandboxed(
            ZORVIK_VERIFY_PROGRAM,
            {"--score", g.score, "--play-time", g.playTime, "--max-key-changes", kKeyBound}, input,
            limits);
        if (r.end != server::SandboxRun::End::Answered || r.line.rfind("verified", 0) != 0) {
            state.SkipWithError(("the game did not verify: " + r.line + r.detail).c_str());
            break;
        }
    }
    rmdir(dir);
    figures(state, g);
}
BENCHMARK(verifySandboxed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
#endif

// The same re-play in this process: what the program does after it has started (the
// recording decoded, the game object built, every tick re-played).
void replayInProcess(benchmark::State& state) {
    const TenMinuteGame& g = game();
    platform::headless::installServices();
    for (auto _ : state) {
        resetProgramObjects();
        BarGame bar(&appState);
        record::Verification v = record::verify(g.bytes.data(), g.bytes.size(), bar);
        if (v.verdict != record::Verdict::Match) {
            state.SkipWithError(("the game did not verify: " + v.reason).c_str());
            break;
        }
    }
    figures(state, g);
}
BENCHMARK(replayInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The ticks alone: the game object built and the recording decoded before the clock runs.
void replayTicksOnly(benchmark::State& state) {
    const TenMinuteGame& g = game();
    platform::headless::installServices();
    for (auto _ : state) {
        state.PauseTiming();
        resetProgramObjects();
        auto bar = std::make_unique<BarGame>(&appState);
        state.ResumeTiming();
        record::Replay replay(g.rec, *bar);
        if (replay.run() != record::Verdict::Match) {
            state.SkipWithError(("the game did not verify: " + replay.reason).c_str());
            break;
        }
        state.PauseTiming();
        bar.reset();
        state.ResumeTiming();
    }
    figures(state, g);
}
BENCHMARK(replayTicksOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The fingerprint's share of a re-play: one tick's state added, as every re-played tick
// does (so that a copy of a registered game is known however its file is spelt).
void playDigestPerTick(benchmark::State& state) {
    GameView v;
    v.screen = GameView::Screen::Play;
    record::PlayDigest d;
    for (auto _ : state) {
        ++v.tables[0].waitTicks;
        d.add(v);
    }
    benchmark::DoNotOptimize(d.hex());
}
BENCHMARK(playDigestPerTick)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
