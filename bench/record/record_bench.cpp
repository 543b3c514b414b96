// Recorded games: verification as a whole process against real time, the recorder's cost
// per tick, and the size of ten minutes of play.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/run_quietly.h"
#include "engine/game_loop.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "game/bar_game.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_keyboard.h"
#include "record/recorder.h"
#include "record/recording.h"
#include "shell/auto_player.h"
#include "shell/headless/headless_session.h"
#include "shell/shell_state.h"

using namespace zorvik;

namespace {

constexpr uint32_t kTenMinutes = 10 * 60 * 25;

// Ten minutes of play by the automatic player, game after game, with passes late by a few
// milliseconds as on a desktop; written as files in a scratch folder.
struct TenMinutes {
    std::vector<std::string> files;
    uint32_t ticks = 0;
    size_t bytes = 0;
    size_t longestFile = 0;
    uint32_t longestTicks = 0;

    TenMinutes() {
        char dir[] = "/tmp/zorvik-bench-record.XXXXXX";
        if (!mkdtemp(dir)) return;
        HeadlessSession session(1234);
        record::Recorder recorder;
        recorder.best = &bestScore;
        recorder.attach(session.game());
        AutoPlayer player;
        std::mt19937 late(5);
        auto& backend = session.backend();
        size_t kept = 0;
        for (int pass = 0; ticks < kTenMinutes && pass < 200000; ++pass) {
            std::vector<int> keys = player.choose(session.game());
            backend.clock->advance(late() % 7 == 0 ? late() % 60 : late() % 3);
            for (int k : keys) backend.keyboard->press(k);
            session.pass();
            for (int k : keys) backend.keyboard->release(k);
            for (; kept < recorder.finished.size(); ++kept) {
                const std::vector<uint8_t> b = record::encode(recorder.finished[kept]);
                const std::string name = std::string(dir) + "/" + std::to_string(kept) + ".zvr";
                if (FILE* f = std::fopen(name.c_str(), "wb")) {
                    std::fwrite(b.data(), 1, b.size(), f);
                    std::fclose(f);
                }
                files.push_back(name);
                ticks += recorder.finished[kept].result.ticks;
                bytes += b.size();
                if (b.size() > longestFile) {
                    longestFile = b.size();
                    longestTicks = recorder.finished[kept].result.ticks;
                }
            }
        }
        recorder.detach();
        folder = dir;
    }
    ~TenMinutes() {
        for (const std::string& f : files) std::remove(f.c_str());
        if (!folder.empty()) rmdir(folder.c_str());
    }
    TenMinutes(const TenMinutes&) = delete;
    TenMinutes& operator=(const TenMinutes&) = delete;
    std::string folder;
};

const TenMinutes& tenMinutes() {
    static const TenMinutes t;
    return t;
}

bool runVerify(const std::string& file) {
    const char* argv[] = {ZORVIK_HEADLESS_PROGRAM, "--verify", file.c_str(), nullptr};
    return bench::runQuietly(argv);
}

// Ten minutes of play verified, one whole zorvik-headless --verify process per game (a
// single ten-minute game would pay the process start once, not once per game).
void verifyTenMinutesAsProcesses(benchmark::State& state) {
    const TenMinutes& t = tenMinutes();
    for (auto _ : state) {
        for (const std::string& f : t.files) {
            if (!runVerify(f)) {
                state.SkipWithError("a recording did not verify");
                return;
            }
        }
    }
    state.counters["games"] = double(t.files.size());
    state.counters["ticks"] = double(t.ticks);
    state.counters["bytes"] = double(t.bytes);
    // Real time of the play over the time it takes to verify it.
    state.counters["x_real_time"] = benchmark::Counter(
        double(t.ticks) * 0.040 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(verifyTenMinutesAsProcesses)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The longest game of the stretch, verified as one whole process.
void verifyLongestGameProcess(benchmark::State& state) {
    const TenMinutes& t = tenMinutes();
    std::string longest;
    for (const std::string& f : t.files) {
        FILE* in = std::fopen(f.c_str(), "rb");
        if (!in) continue;
        std::fseek(in, 0, SEEK_END);
        if (size_t(std::ftell(in)) == t.longestFile) longest = f;
        std::fclose(in);
    }
    for (auto _ : state) {
        if (!runVerify(longest)) {
            state.SkipWithError("the recording did not verify");
            return;
        }
    }
    state.counters["ticks"] = double(t.longestTicks);
    state.counters["bytes"] = double(t.longestFile);
    state.counters["x_real_time"] = benchmark::Counter(
        double(t.longestTicks) * 0.040 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(verifyLongestGameProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The recorder's own work in one play tick: the calls the loop makes into it (tick begin,
// keys, the round clock's reading, tick end) while a recording runs, with a key change
// every few ticks as in play.
void recorderPerTick(benchmark::State& state) {
    HeadlessSession session(77);
    record::Recorder recorder;
    recorder.best = &bestScore;
    BarGame& game = session.game();
    recorder.attach(game);
    auto& backend = session.backend();
    for (int i = 0; i < 200 && !recorder.recording(); ++i) {
        const bool title = game.awaitingStart && game.currentScene() == &game.scenes().titleScene;
        if (title) backend.keyboard->press(platform::vk::Space);
        session.pass();
        backend.keyboard->release(platform::vk::Space);
    }
    if (!recorder.recording()) {
        state.SkipWithError("no game started");
        return;
    }
    InputState keys;
    uint32_t n = 0;
    for (auto _ : state) {
        keys.horizontalPress = (++n % 8 == 0) ? 1 : 0;
        recorder.tickBegins(game);
        recorder.polled(game, keys);
        recorder.reading(game, ClockUse::RoundClock, game.baseTime + game.tickCount * 40 + 2);
        recorder.beforeUpdate(game);
        recorder.tickEnds(game);
    }
    if (!recorder.recording()) state.SkipWithError("the recording ended");
    recorder.detach();
}
// Well inside the 24 hours of ticks after which a recording ends.
BENCHMARK(recorderPerTick)->Unit(benchmark::kNanosecond)->Iterations(1000000);

}  // namespace

BENCHMARK_MAIN();
