/*
 * Supplies the fixed tables that the asset tool works from: animation sets with their files and
 * frame sizes, palettes, clip numbers and the order of the glyphs. Each accessor builds its table
 * on the first call and returns a reference to that one static copy, so callers may keep the
 * reference. Repeated frame counts and clip numbers come from the asset catalogue, which keeps
 * both sides in step.
 */
#include "asset_table.h"

#include "base/asset_catalog.h"

namespace assetc {

namespace {
namespace frames = zorvik::assets::frames;

// count must not be negative, as the cast to size_t would turn it into a huge length.
std::vector<FrameSize> repeat(FrameSize size, int count) {
    return std::vector<FrameSize>(size_t(count), size);
}
}  // namespace

const std::vector<SetEntry>& animationSets() {
    static const std::vector<SetEntry> sets = {
        {"background",
         "background.ani",
         "background_vrim01.pal",
         {{172, 115}, {202, 90}, {400, 300}},
         2},
        {"numbers", "numbers.ani", "numbers_vrim01.pal", repeat({24, 27}, frames::kNumbers), 10},
        {"intro", "intro.ani", "intro_vrim01.pal", {{400, 300}}, 0},
        {"bartender",
         "bartender.ani",
         "gaster_vrim01.pal",
         {{21, 23}, {56, 41}, {56, 41}, {56, 41}, {60, 82}, {60, 82}, {45, 53}, {45, 53}},
         8},
        {"barsnubbar", "barsnubbar.ani", "gaster_vrim01.pal", repeat({84, 120}, frames::kGuests),
         8},
        {"dansare", "dansare.ani", "gaster_vrim01.pal", repeat({102, 122}, frames::kDancers), 12},
        {"misc",
         "misc.ani",
         "misc_vrim02.pal",
         {{7, 16}, {72, 19}, {41, 19}, {16, 17}, {44, 33}, {20, 18}, {25, 15}, {6, 21}, {70, 19}},
         9},
    };
    return sets;
}

const std::vector<std::string>& paletteBatches() {
    // Each palette is listed once, although three of the sets share gaster_vrim01.pal.
    static const std::vector<std::string> batches = {
        "intro_vrim01.pal",  "background_vrim01.pal", "numbers_vrim01.pal",
        "gaster_vrim01.pal", "misc_vrim02.pal",
    };
    return batches;
}

const std::vector<int>& clipNumbers() {
    static const std::vector<int> clips(zorvik::assets::kClipNumbers.begin(),
                                        zorvik::assets::kClipNumbers.end());
    return clips;
}

const std::vector<uint8_t>& glyphOrder() {
    // A glyph's place is its index: digits from 0, signs from 10, 'a' at 20, 'A' at 65, 94 in all.
    // Inserting one shifts all that follow.
    static const std::vector<uint8_t> order = [] {
        std::vector<uint8_t> o;
        for (char c = '0'; c <= '9'; ++c) o.push_back(uint8_t(c));
        for (char c : std::string(":#.+-*/=, ")) o.push_back(uint8_t(c));
        for (char c = 'a'; c <= 'z'; ++c) o.push_back(uint8_t(c));
        o.insert(o.end(), {0xE5, 0xE4, 0xF6});
        for (char c : std::string("!?\"'()&@~_\\<>;[]")) o.push_back(uint8_t(c));
        for (char c = 'A'; c <= 'Z'; ++c) o.push_back(uint8_t(c));
        o.insert(o.end(), {0xC5, 0xC4, 0xD6});
        return o;
    }();
    return order;
}

}  // namespace assetc
