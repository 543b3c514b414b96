#pragma once
// The built assets that the game loads and the asset compiler makes: the WAVE clips by
// resource number and the frame count of each animation set. Both sides read them here,
// so a clip or a frame cannot be added to one and forgotten in the other. The resource
// numbers of the archive and the font strip are here too (resources/resources.txt embeds
// them under the same numbers).
#include <array>
#include <cstdint>

namespace zorvik::assets {

// Resources beside the clips: the archive of pictures and palettes, and the font strip.
namespace resource {
constexpr uint32_t kArchive = 413;
constexpr uint32_t kFontStrip = 246;
}  // namespace resource

namespace clip {
constexpr uint32_t kWarning = 414;
constexpr uint32_t kNeonBuzz[3] = {416, 415, 417};
constexpr uint32_t kServe = 418;
constexpr uint32_t kBoothLoop = 421;
constexpr uint32_t kJingles[5] = {422, 423, 424, 427, 426};
constexpr uint32_t kSatisfied = 428;
}  // namespace clip

// Every clip, in resource-number order.
constexpr std::array<uint32_t, 12> kClipNumbers = {414, 415, 416, 417, 418, 421,
                                                   422, 423, 424, 426, 427, 428};

// Frames of each animation set in the archive.
namespace frames {
constexpr int32_t kBackground = 3;
constexpr int32_t kNumbers = 10;
constexpr int32_t kIntro = 1;
constexpr int32_t kBartender = 8;
constexpr int32_t kGuests = 8;
constexpr int32_t kDancers = 12;
constexpr int32_t kMisc = 9;
}  // namespace frames

}  // namespace zorvik::assets
