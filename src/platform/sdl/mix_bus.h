#pragma once
// The desktop's mix: the common mix bus (platform/mix_bus.h) with clips converted by soxr.
#include "platform/mix_bus.h"

namespace zorvik {

namespace platform::sdl {

using platform::gainOf;
using platform::MixBus;
using platform::MixClip;
using platform::MixedAudio;

// convertClip of platform/mix_bus.h with soxr's high-quality resampler: images of the clip's
// band lie more than 120 dB down.
std::shared_ptr<const MixClip> convertClip(const PcmFormat& format, const uint8_t* samples,
                                           uint32_t size, int outRate);

}  // namespace platform::sdl

}  // namespace zorvik
