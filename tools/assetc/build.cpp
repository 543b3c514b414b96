#include "build.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "asset_table.h"
#include "byte_io.h"
#include "font_source.h"
#include "quantise.h"
#include "rle.h"
#include "stored_zip.h"
#include "svg_raster.h"
#include "synth.h"
#include "wave_file.h"

namespace assetc {

namespace fs = std::filesystem;

void restartWithOneOpenMpThread(char** argv) {
#ifdef __linux__
    if (const char* n = std::getenv("OMP_NUM_THREADS"); n && std::strcmp(n, "1") == 0) return;
    setenv("OMP_NUM_THREADS", "1", 1);
    execv("/proc/self/exe", argv);
    std::perror("restarting with OMP_NUM_THREADS=1");
    std::exit(2);
#else
    (void)argv;
#endif
}

bool runParallel(size_t count, unsigned threads,
                 const std::function<bool(size_t, std::string*)>& job, std::string* error) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = unsigned(std::min<size_t>(threads, std::max<size_t>(1, count)));
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex lock;
    size_t firstFailure = count;
    std::string firstError;
    auto worker = [&] {
        // Every job runs even after a failure, so which error is reported never depends
        // on timing.
        for (size_t i; (i = next++) < count;) {
            std::string why;
            if (!job(i, &why)) {
                std::lock_guard<std::mutex> guard(lock);
                if (i < firstFailure) firstFailure = i, firstError = why;
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    if (failed && error) *error = firstError;
    return !failed;
}

bool listFrameFiles(const fs::path& folder, size_t expected, std::vector<fs::path>& files,
                    std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = folder.string() + ": " + why;
        return false;
    };
    files.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail("missing (the set's art folder)");
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".svg") files.push_back(e.path());
    if (ec) return fail(ec.message());
    std::sort(files.begin(), files.end());
    for (size_t i = 0; i < std::max(files.size(), expected); ++i) {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "%02zu-", i);
        if (i >= files.size())
            return fail("frame " + std::to_string(i) + " is missing (" + prefix +
                        "<role>.svg); the set has " + std::to_string(expected) + " frames");
        const std::string name = files[i].filename().string();
        if (i >= expected)
            return fail(name + " is one frame too many; the set has " + std::to_string(expected) +
                        " frames");
        if (name.rfind(prefix, 0) != 0)
            return fail(name + " is not frame " + std::to_string(i) + " (expected " + prefix +
                        "<role>.svg)");
    }
    return true;
}

namespace {

struct RasterJob {
    fs::path file;
    FrameSize size;
    RgbaImage image;
};

// Every frame of every set, and the icon last, rasterised.
struct RasterisedArt {
    std::vector<RasterJob> frames;
    std::vector<size_t> firstJob;  // per set, index of its frame 0 in `frames`
    const RgbaImage& icon() const { return frames.back().image; }
};

// The batches' palettes and indexed frames, with which (set, frame) each batch holds.
struct QuantisedArt {
    std::vector<QuantisedBatch> batches;
    std::vector<std::vector<std::pair<size_t, size_t>>> members;  // per batch: (set, frame)
};

std::string sizeLine(const std::string& name, size_t bytes, const std::string& extra = "") {
    return name + ": " + std::to_string(bytes) + " bytes" + (extra.empty() ? "" : ", " + extra);
}

// 1. Every frame file, checked against the table before any work is done, then rasterised.
bool rasteriseArt(const BuildOptions& options, RasterisedArt& art, std::string* error) {
    for (const SetEntry& set : animationSets()) {
        std::vector<fs::path> files;
        if (!listFrameFiles(options.artDir / set.folder, set.frames.size(), files, error))
            return false;
        art.firstJob.push_back(art.frames.size());
        for (size_t f = 0; f < files.size(); ++f)
            art.frames.push_back({files[f], set.frames[f], {}});
    }
    {
        std::vector<fs::path> files;
        if (!listFrameFiles(options.artDir / kIconFolder, 1, files, error)) return false;
        art.frames.push_back({files[0], kIconSize, {}});
    }
    return runParallel(
        art.frames.size(), options.threads,
        [&](size_t i, std::string* why) {
            RasterJob& j = art.frames[i];
            return rasteriseSvg(j.file, j.size.width, j.size.height, j.image, why);
        },
        error);
}

// 2. One joint palette per batch.
bool quantiseArt(const BuildOptions& options, const RasterisedArt& art, QuantisedArt& out,
                 std::string* error) {
    const std::vector<SetEntry>& sets = animationSets();
    const std::vector<std::string>& batches = paletteBatches();
    out.batches.resize(batches.size());
    out.members.resize(batches.size());
    for (size_t b = 0; b < batches.size(); ++b)
        for (size_t s = 0; s < sets.size(); ++s)
            if (sets[s].batch == batches[b])
                for (size_t f = 0; f < sets[s].frames.size(); ++f) out.members[b].push_back({s, f});
    return runParallel(
        batches.size(), options.threads,
        [&](size_t b, std::string* why) {
            std::vector<BatchFrame> frames;
            for (auto [s, f] : out.members[b])
                frames.push_back(
                    {&art.frames[art.firstJob[s] + f].image, int(f) < sets[s].alphaFrames});
            if (quantiseBatch(frames, out.batches[b], why)) return true;
            *why = batches[b] + ": " + *why;
            return false;
        },
        error);
}

// 3. Palettes first, then each set with its companion, all under lower-case names.
std::vector<ZipEntry> archiveEntries(const QuantisedArt& art) {
    const std::vector<SetEntry>& sets = animationSets();
    const std::vector<std::string>& batches = paletteBatches();
    std::vector<ZipEntry> entries;
    std::map<std::string, const Palette*> paletteOf;
    for (size_t b = 0; b < batches.size(); ++b) paletteOf[batches[b]] = &art.batches[b].palette;
    Palette game = *paletteOf.at(kGamePaletteSource);
    game[0] = {250, 248, 240};  // the font's glyph colour before the text node recolours it
    entries.push_back({kGamePalette, encodePalette(game)});
    for (size_t b = 0; b < batches.size(); ++b)
        entries.push_back({batches[b], encodePalette(art.batches[b].palette)});
    for (size_t s = 0; s < sets.size(); ++s) {
        const SetEntry& set = sets[s];
        const size_t b =
            size_t(std::find(batches.begin(), batches.end(), set.batch) - batches.begin());
        const std::vector<std::pair<size_t, size_t>>& members = art.members[b];
        std::vector<IndexedFrame> colour, alpha;
        size_t colourSeen = 0, alphaSeen = 0;
        for (size_t m = 0; m < members.size(); ++m) {
            const bool keepsAlpha = int(members[m].second) < sets[members[m].first].alphaFrames;
            if (members[m].first == s) {
                colour.push_back(art.batches[b].colour[colourSeen]);
                if (keepsAlpha) alpha.push_back(art.batches[b].alpha[alphaSeen]);
            }
            ++colourSeen;
            if (keepsAlpha) ++alphaSeen;
        }
        entries.push_back({set.file, encodeFile(colour)});
        if (set.alphaFrames > 0) {
            std::string name = set.file;
            name.replace(name.find(".ani"), 4, "_a.ani");
            entries.push_back({name, encodeFile(alpha)});
        }
    }
    for (ZipEntry& e : entries)
        std::transform(e.name.begin(), e.name.end(), e.name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
    return entries;
}

// 4. The font strip.
std::optional<IndexedFrame> buildFont(const fs::path& fontFile, std::string* error) {
    std::vector<uint8_t> fontText;
    if (!readWholeFile(fontFile, fontText)) {
        if (error) *error = fontFile.string() + ": cannot be read";
        return std::nullopt;
    }
    std::string fontWhy;
    std::optional<IndexedFrame> strip =
        buildFontStrip(std::string(fontText.begin(), fontText.end()), &fontWhy);
    if (!strip && error) *error = fontFile.string() + ": " + fontWhy;
    return strip;
}

// 5a. Exactly one description per WAVE number, in the order of clipNumbers().
bool findClipSources(const fs::path& soundDir, std::vector<fs::path>& clipSources,
                     std::string* error) {
    const std::vector<int>& clips = clipNumbers();
    clipSources.assign(clips.size(), {});
    std::error_code ec;
    if (!fs::is_directory(soundDir, ec)) {
        if (error) *error = soundDir.string() + ": missing (the clips' descriptions)";
        return false;
    }
    std::vector<fs::path> soundFiles;
    for (const fs::directory_entry& e : fs::directory_iterator(soundDir, ec))
        if (e.path().extension() == ".txt") soundFiles.push_back(e.path());
    std::sort(soundFiles.begin(), soundFiles.end());
    for (const fs::path& p : soundFiles) {
        const std::string name = p.filename().string();
        const int number = std::atoi(name.c_str());
        auto it = std::find(clips.begin(), clips.end(), number);
        if (name.size() < 4 || name[3] != '-' || it == clips.end()) {
            if (error) *error = p.string() + ": not <wave number>-<name>.txt of a game clip";
            return false;
        }
        fs::path& slot = clipSources[size_t(it - clips.begin())];
        if (!slot.empty()) {
            if (error)
                *error = p.string() + ": a second description of clip " + std::to_string(number);
            return false;
        }
        slot = p;
    }
    for (size_t c = 0; c < clips.size(); ++c)
        if (clipSources[c].empty()) {
            if (error)
                *error =
                    (soundDir / (std::to_string(clips[c]) + "-<name>.txt")).string() + ": missing";
            return false;
        }
    return true;
}

// 5b. Each clip rendered from its description; the seed follows from its WAVE number.
bool renderClips(const BuildOptions& options, const std::vector<fs::path>& clipSources,
                 std::vector<RenderedClip>& rendered, std::string* error) {
    const std::vector<int>& clips = clipNumbers();
    rendered.assign(clips.size(), {});
    return runParallel(
        clips.size(), options.threads,
        [&](size_t c, std::string* why) {
            std::vector<uint8_t> text;
            if (!readWholeFile(clipSources[c], text)) {
                *why = clipSources[c].string() + ": cannot be read";
                return false;
            }
            if (renderClip(std::string(text.begin(), text.end()), uint32_t(clips[c]) * 7919u,
                           rendered[c], why))
                return true;
            *why = clipSources[c].string() + ": " + *why;
            return false;
        },
        error);
}

// 6. The icon: width, height (u32 LE), then R, G, B, A rows.
std::vector<uint8_t> encodeIcon(const RgbaImage& iconImage) {
    std::vector<uint8_t> icon;
    putU32LE(icon, uint32_t(iconImage.width));
    putU32LE(icon, uint32_t(iconImage.height));
    icon.insert(icon.end(), iconImage.pixels.begin(), iconImage.pixels.end());
    return icon;
}

// 7. Everything is built; only now are files replaced. The summary (and the manifest
// that repeats it) lists the archive's entries, the clips, then the other files.
bool writeOutputs(const fs::path& outDir, const std::vector<ZipEntry>& entries,
                  std::vector<uint8_t> zip, const IndexedFrame& strip,
                  const std::vector<RenderedClip>& rendered, std::vector<uint8_t> icon,
                  std::vector<std::string>& summary, std::string* error) {
    const std::vector<int>& clips = clipNumbers();
    std::vector<std::pair<fs::path, std::vector<uint8_t>>> outputs;
    outputs.push_back({outDir / "zorvik.zip", std::move(zip)});
    outputs.push_back({outDir / "font.ani", encodeFile({strip})});
    for (size_t c = 0; c < clips.size(); ++c)
        outputs.push_back({outDir / "wave" / (std::to_string(clips[c]) + ".wav"),
                           encodeWave(rendered[c].samples)});
    outputs.push_back({outDir / "icon341.rgba", std::move(icon)});

    for (const ZipEntry& e : entries)
        summary.push_back(sizeLine("zorvik.zip/" + e.name, e.data.size()));
    for (size_t c = 0; c < clips.size(); ++c) {
        char stats[128];
        std::snprintf(stats, sizeof stats, "%.3f s%s, peak %.2f dBFS, RMS %.2f dBFS",
                      double(rendered[c].samples.size()) / kSampleRate,
                      rendered[c].loops ? " loop" : "", rendered[c].peakDb, rendered[c].rmsDb);
        summary.push_back(sizeLine("wave/" + std::to_string(clips[c]) + ".wav",
                                   outputs[2 + c].second.size(), stats));
    }
    summary.push_back(sizeLine("zorvik.zip", outputs[0].second.size()));
    summary.push_back(sizeLine("font.ani", outputs[1].second.size()));
    summary.push_back(sizeLine("icon341.rgba", outputs.back().second.size()));

    std::string manifest = "# generated by zorvik-assetc from assets/; do not edit\n";
    for (const std::string& line : summary) manifest += line + "\n";
    outputs.push_back(
        {outDir / "manifest.txt", std::vector<uint8_t>(manifest.begin(), manifest.end())});
    for (const auto& [path, bytes] : outputs)
        if (!writeFileAtomically(path, bytes, error)) return false;
    return true;
}

}  // namespace

bool buildAssets(const BuildOptions& options, std::vector<std::string>& summary,
                 std::string* error) {
    RasterisedArt raster;
    if (!rasteriseArt(options, raster, error)) return false;
    QuantisedArt quantised;
    if (!quantiseArt(options, raster, quantised, error)) return false;
    const std::vector<ZipEntry> entries = archiveEntries(quantised);
    std::optional<std::vector<uint8_t>> zip = buildStoredZip(entries, error);
    if (!zip) return false;
    const std::optional<IndexedFrame> strip = buildFont(options.fontFile, error);
    if (!strip) return false;
    std::vector<fs::path> clipSources;
    if (!findClipSources(options.soundDir, clipSources, error)) return false;
    std::vector<RenderedClip> rendered;
    if (!renderClips(options, clipSources, rendered, error)) return false;
    return writeOutputs(options.outDir, entries, std::move(*zip), *strip, rendered,
                        encodeIcon(raster.icon()), summary, error);
}

}  // namespace assetc
