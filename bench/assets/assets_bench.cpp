// Speed of the asset build from the real sources in assets/.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "build.h"
#include "rle.h"
#include "svg_raster.h"
#include "synth.h"


namespace {

namespace fs = std::filesystem;
const fs::path kSources = ZORVIK_ASSET_SOURCES;

// The directory is made on the first call and the same path comes back from then on, so main can
// remove exactly what the build benchmark wrote into.
fs::path scratch() {
    static const fs::path dir = [] {
        // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer, and
        // pattern holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "zorvik-assets-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return dir;
}

// The whole build (argument: threads, 0 = one per processor).
void WholeBuild(benchmark::State& state) {
    assetc::BuildOptions options{kSources / "art", kSources / "font" / "glyphs.txt",
                                 kSources / "sound", scratch() / "out", unsigned(state.range(0))};
    for (auto _ : state) {
        std::vector<std::string> summary;
        std::string error;
        if (!assetc::buildAssets(options, summary, &error)) state.SkipWithError(error.c_str());
    }
}
// Wall time, since work done on other threads would not show in the main thread's processor time.
BENCHMARK(WholeBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The booth loop, the longest clip.
void RenderBoothLoop(benchmark::State& state) {
    std::ifstream in(kSources / "sound" / "421-booth-loop.txt");
    std::stringstream text;
    text << in.rdbuf();
    for (auto _ : state) {
        assetc::RenderedClip clip;
        benchmark::DoNotOptimize(assetc::renderClip(text.str(), 1, clip, nullptr));
    }
}
BENCHMARK(RenderBoothLoop)->Unit(benchmark::kMillisecond);

// Run-length encoding the club picture's indices.
void EncodeClubFrame(benchmark::State& state) {
    assetc::RgbaImage club;
    std::string error;
    if (!assetc::rasteriseSvg(kSources / "art" / "background" / "02-club.svg", 400, 300, club,
                              &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    assetc::IndexedFrame frame{400, 300, std::vector<uint8_t>(400 * 300)};
    // Takes the first of each pixel's four bytes and clears its low three bits, which leaves at
    // most 32 values: 0x9D and 0x9A both become 0x98, so close shades join into runs.
    for (size_t i = 0; i < frame.pixels.size(); ++i)
        frame.pixels[i] = uint8_t(club.pixels[i * 4] & 0xF8);
    for (auto _ : state) {
        std::vector<uint8_t> out;
        assetc::encodeFrame(frame, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(EncodeClubFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Comes first, while argv is still whole: Initialize takes the flags it recognises out of it.
    assetc::restartWithOneOpenMpThread(argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With the error_code overload a failed removal is not thrown out of main.
    fs::remove_all(scratch(), ec);
    return 0;
}
