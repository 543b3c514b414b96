// The play screen's busiest picture, composed four ways on the same images:
//   ours     the scene draw (club picture, ~40 sprites with alpha, 3 translucent bubbles)
//   sdl      SDL_BlitSurface, ARGB8888, blend mode BLEND (NONE for the opaque picture)
//   pixman   pixman_image_composite32, OVER on premultiplied sources (SRC for the picture)
//   memcpy   a row copy of every byte the frame must write: the lower bound
// and the start-up decode of every asset. With "--frames-of=<method> N" the program just
// draws N frames of one method, for instruction counts under callgrind:
//   valgrind --tool=callgrind --toggle-collect=zorvik_frame_<method> zorvik_bench_blit --frames-of=<method> 50
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "engine/scene.h"
#include "graphics/animation_set.h"
#include "graphics/image.h"
#include "graphics/palette.h"
#include "engine/sprite.h"
#include "platform/resources.h"

// Counts allocations, so that the benchmark can show that drawing makes none. (The
// replaced new and delete pair malloc with free, which the compiler cannot see through.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

using namespace zorvik;
static size_t allocationCount = 0;
void* operator new(size_t n) {
    ++allocationCount;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr int32_t kW = 400, kH = 300;

uint32_t lcgState = 12345;
uint32_t nextRandom() {
    lcgState = lcgState * 214013 + 2531011;
    return (lcgState >> 16) & 0x7FFF;
}

// A figure: opaque interior, an anti-aliased rim, transparent outside the ellipse.
Image* figure(int32_t w, int32_t h) {
    Image* img = new Image(w, h);
    const float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const float dx = (x - cx) / (cx + 0.5f), dy = (y - cy) / (cy + 0.5f);
            const float r = dx * dx + dy * dy;
            const float edge = (1.0f - r) * 12.0f;  // about two pixels of rim
            const uint32_t a = edge >= 1.0f ? 255 : edge <= 0.0f ? 0 : uint32_t(1 + edge * 253);
            img->row(y)[x] = a << 24 | (nextRandom() * 0x9E3779u & 0xFFFFFF);
        }
    img->updateAlphaFlag();
    img->buildSpanList();
    return img;
}

// A speech bubble after fading: translucent everywhere inside, transparent outside.
Image* bubble(int32_t w, int32_t h) {
    Image* img = figure(w, h);
    img->fadeAlpha(100);
    img->updateAlphaFlag();
    img->buildSpanList();
    return img;
}

struct Placed {
    Image* image;
    int32_t x, y;  // top-left
};

struct Frame {
    Image club{kW, kH};
    std::vector<Image*> owned;
    std::vector<Placed> placed;  // back to front, the club picture first
    Scene scene;

    Frame() {
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                club.row(y)[x] = 0xFF000000 | uint32_t(x * 0x010203 + y * 0x030102);
        club.updateAlphaFlag();
        placed.push_back({&club, 0, 0});
        // Figure sizes of the game's frames: bartender, guests, dancers, bottles, glasses.
        const int32_t sizes[][2] = {{56, 41}, {60, 82}, {45, 53}, {84, 120}, {102, 122},
                                    {24, 27}, {16, 17}, {20, 18}, {25, 15},  {72, 19}};
        for (int i = 0; i < 40; ++i) {
            const int32_t w = sizes[i % 10][0], h = sizes[i % 10][1];
            Image* img = figure(w, h);
            owned.push_back(img);
            // Inside the screen, as the play scene's figures stand; every tenth one across
            // an edge (left, right, bottom, then left again), as the HUD and speakers do.
            int32_t x = int32_t(nextRandom() % uint32_t(kW - w));
            int32_t y = int32_t(nextRandom() % uint32_t(kH - h));
            if (i % 10 == 9) {
                const int edge = i / 10 % 3;
                if (edge == 0) x = -w / 3;
                if (edge == 1) x = kW - 2 * w / 3;
                if (edge == 2) y = kH - h / 2;
            }
            placed.push_back({img, x, y});
        }
        for (int i = 0; i < 3; ++i) {
            Image* img = bubble(72, 50);
            owned.push_back(img);
            placed.push_back({img, 40 + 120 * i, 60 + 20 * i});
        }
        // The same pictures as scene nodes: depth falls from back to front.
        screenImage.resize(kW, kH);
        float z = 0;
        for (const Placed& p : placed) {
            if (p.image == &club) {
                ImageNode* node = new ImageNode(&club);
                node->setPosition(0, 0, 1000);
                scene.addNode(node);
                continue;
            }
            Sprite* s = new Sprite(p.image);
            s->setPosition(float(p.x + p.image->hotSpotX), float(p.y + p.image->hotSpotY), 500 - z);
            z += 1;
            scene.addNode(s);
        }
        scene.tick();  // ends the initial hold
        scene.tick();  // enters the nodes
    }
    ~Frame() {
        for (Image* i : owned) delete i;
    }
};

Frame& frame() {
    static Frame* f = new Frame();
    return *f;
}

struct SdlFrame {
    SDL_Surface* dst;
    std::vector<SDL_Surface*> sources;
    SdlFrame() {
        dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        for (const Placed& p : frame().placed) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
                p.image->pixels.data(), p.image->width, p.image->height, 32, p.image->width * 4,
                SDL_PIXELFORMAT_ARGB8888);
            SDL_SetSurfaceBlendMode(s,
                                    p.image->hasAlpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            sources.push_back(s);
        }
    }
};

SdlFrame& sdlFrame() {
    static SdlFrame* f = new SdlFrame();
    return *f;
}

struct PixmanFrame {
    pixman_image_t* dst;
    std::vector<uint32_t> dstBits = std::vector<uint32_t>(size_t(kW) * kH);
    std::vector<std::vector<uint32_t>> premultiplied;
    std::vector<pixman_image_t*> sources;
    PixmanFrame() {
        dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dstBits.data(), kW * 4);
        premultiplied.reserve(frame().placed.size());
        for (const Placed& p : frame().placed) {
            std::vector<uint32_t> bits(p.image->pixels.size());
            for (size_t i = 0; i < bits.size(); ++i) {
                const uint32_t s = p.image->pixels[i], a = s >> 24;
                auto ch = [&](int shift) { return ((s >> shift & 0xFF) * a + 127) / 255 << shift; };
                bits[i] = a << 24 | ch(16) | ch(8) | ch(0);
            }
            premultiplied.push_back(std::move(bits));
            sources.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, p.image->width,
                                                       p.image->height, premultiplied.back().data(),
                                                       p.image->width * 4));
        }
    }
};

PixmanFrame& pixmanFrame() {
    static PixmanFrame* f = new PixmanFrame();
    return *f;
}

std::vector<uint32_t>& memcpyTarget() {
    static auto* v = new std::vector<uint32_t>(size_t(kW) * kH);
    return *v;
}

}  // namespace

extern "C" __attribute__((noinline)) void zorvik_frame_ours() { frame().scene.draw(); }

extern "C" __attribute__((noinline)) void zorvik_frame_sdl() {
    SdlFrame& f = sdlFrame();
    const auto& placed = frame().placed;
    for (size_t i = 0; i < placed.size(); ++i) {
        SDL_Rect at{placed[i].x, placed[i].y, 0, 0};
        SDL_BlitSurface(f.sources[i], nullptr, f.dst, &at);
    }
}

extern "C" __attribute__((noinline)) void zorvik_frame_pixman() {
    PixmanFrame& f = pixmanFrame();
    const auto& placed = frame().placed;
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        pixman_image_composite32(p.image->hasAlpha ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, f.sources[i],
                                 nullptr, f.dst, 0, 0, 0, 0, p.x, p.y, p.image->width,
                                 p.image->height);
    }
}

extern "C" __attribute__((noinline)) void zorvik_frame_memcpy() {
    uint32_t* dst = memcpyTarget().data();
    for (const Placed& p : frame().placed) {
        const int32_t x0 = std::max(p.x, 0), x1 = std::min(p.x + p.image->width, kW);
        const int32_t y0 = std::max(p.y, 0), y1 = std::min(p.y + p.image->height, kH);
        if (x1 <= x0) continue;
        for (int32_t y = y0; y < y1; ++y)
            std::memcpy(dst + size_t(y) * kW + x0, p.image->row(y - p.y) + (x0 - p.x),
                        size_t(x1 - x0) * 4);
    }
}

namespace {

template <void (*Draw)()>
void runFrames(benchmark::State& state) {
    Draw();  // builds the method's images outside the timing
    const size_t before = allocationCount;
    for (auto _ : state) {
        Draw();
        benchmark::ClobberMemory();
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(double(allocationCount - before) / double(state.iterations()));
}

void BM_FrameOurs(benchmark::State& s) { runFrames<zorvik_frame_ours>(s); }
void BM_FrameSdlBlitSurface(benchmark::State& s) { runFrames<zorvik_frame_sdl>(s); }
void BM_FramePixmanComposite(benchmark::State& s) { runFrames<zorvik_frame_pixman>(s); }
void BM_FrameMemcpyBound(benchmark::State& s) { runFrames<zorvik_frame_memcpy>(s); }
BENCHMARK(BM_FrameOurs);
BENCHMARK(BM_FrameSdlBlitSurface);
BENCHMARK(BM_FramePixmanComposite);
BENCHMARK(BM_FrameMemcpyBound);

// Every asset the game decodes at start, in the game's order: palettes, the font strip and
// the seven frame files with their companions. Uses the built-in archive when the program
// carries it, else the built one on disk.
bool mountAssets() {
    if (platform::findResource("RCDATA", 413u).found) return mountArchive(413u);
    return mountArchive(ZORVIK_ASSETS_DIR "/zorvik.zip");
}

bool loadFont(AnimationSet& font) {
    if (platform::findResource("RCDATA", 246u).found) return font.load(246u);
    return font.load(ZORVIK_ASSETS_DIR "/font.ani");
}

void decodeAll(int64_t& pixels) {
    Palette play, title, batch;
    AnimationSet sets[8];
    mountAssets();
    play.load("gamepal.pal");
    title.load("intro_vrim01.pal");
    unmountArchive();
    play.select();
    loadFont(sets[0]);
    mountAssets();
    batch.load("background_vrim01.pal");
    batch.select();
    sets[1].load("background.ani");
    batch.load("numbers_vrim01.pal");
    batch.select();
    sets[2].load("numbers.ani");
    title.select();
    sets[3].load("intro.ani");
    batch.load("gaster_vrim01.pal");
    batch.select();
    sets[4].load("bartender.ani");
    sets[5].load("barsnubbar.ani");
    sets[6].load("dansare.ani");
    batch.load("misc_vrim02.pal");
    batch.select();
    sets[7].load("misc.ani");
    unmountArchive();
    pixels = 0;
    for (AnimationSet& s : sets)
        for (int32_t i = 0; i < s.frameCount(); ++i)
            pixels += int64_t(s.frameAt(uint16_t(i))->pixels.size());
}

void BM_DecodeAllAssets(benchmark::State& state) {
    int64_t pixels = 0;
    decodeAll(pixels);
    if (pixels == 0) {
        state.SkipWithError("no assets: build the assets first");
        return;
    }
    for (auto _ : state) decodeAll(pixels);
    state.counters["pixels"] = double(pixels);
}
BENCHMARK(BM_DecodeAllAssets)->Unit(benchmark::kMillisecond);

// The three ways to compose must agree on what is opaque: a sanity check that the frames
// are the same picture (the blend formulas differ slightly, so only coverage is compared).
void checkSameCoverage() {
    zorvik_frame_ours();
    zorvik_frame_sdl();
    const SDL_Surface* s = sdlFrame().dst;
    size_t differ = 0;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const uint32_t a = screenImage.row(y)[x];
            const uint32_t b =
                static_cast<const uint32_t*>(s->pixels)[size_t(y) * (s->pitch / 4) + x];
            for (int shift : {16, 8, 0})
                if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) ++differ;
        }
    std::fprintf(stderr, "ours vs SDL: %zu of %d channel values differ by more than 2\n", differ,
                 kW * kH * 3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--frames-of") == 0) {
        const std::string method = argv[2];
        const int n = std::atoi(argv[3]);
        void (*draw)() = method == "ours"     ? zorvik_frame_ours
                         : method == "sdl"    ? zorvik_frame_sdl
                         : method == "pixman" ? zorvik_frame_pixman
                         : method == "memcpy" ? zorvik_frame_memcpy
                                              : nullptr;
        if (!draw) return 2;
        frame();
        sdlFrame();
        pixmanFrame();
        memcpyTarget();
        for (int i = 0; i < n; ++i) draw();
        return 0;
    }
    checkSameCoverage();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
