#pragma once
// The whole asset build: art, font and sounds in, the game's built files out.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace assetc {

struct BuildOptions {
    std::filesystem::path artDir;    // assets/art: one folder per set, plus icon/
    std::filesystem::path fontFile;  // assets/font/glyphs.txt
    std::filesystem::path soundDir;  // assets/sound: <number>-<name>.txt per clip
    std::filesystem::path outDir;    // zorvik.zip, font.ani, wave/, icon341.rgba
    unsigned threads = 0;            // 0: one per processor
};

// Builds every output or none: on any failure nothing is written and *error says which
// source is at fault. `summary` receives one line per built file (sizes, clip levels).
bool buildAssets(const BuildOptions& options, std::vector<std::string>& summary,
                 std::string* error);

// The frame files of one set folder in name order, checked against the frame table:
// "<NN>-<role>.svg" with NN the frame's index, no more and no fewer than the set has.
bool listFrameFiles(const std::filesystem::path& folder, size_t expected,
                    std::vector<std::filesystem::path>& files, std::string* error);

// Runs job(0) .. job(count - 1) on up to `threads` threads; reports the error of the
// lowest-numbered job that failed.
bool runParallel(size_t count, unsigned threads,
                 const std::function<bool(size_t, std::string*)>& job, std::string* error);

// The quantiser can split its averaging work over OpenMP threads, and how the work is split
// may change the rounding of the palette. Programs that quantise call this first thing in
// main(): it
// restarts the program with one OpenMP thread unless it already has exactly one, so the
// palettes are the same on every machine. The batches still run side by side on our own
// threads. (The OpenMP thread count is read when the library loads, hence the restart.)
void restartWithOneOpenMpThread(char** argv);

}  // namespace assetc
