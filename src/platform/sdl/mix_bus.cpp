// Clip conversion for the desktop's mix through soxr.
#include "platform/sdl/mix_bus.h"

#include <soxr.h>

#include <cmath>

namespace zorvik {

namespace platform::sdl {

namespace {

bool soxrResample(const std::vector<float>& in, int channels, double inRate, double outRate,
                  std::vector<float>& out) {
    // soxr counts frames per channel, not samples: 2000 stereo floats are 1000 frames. The
    // division drops an incomplete last frame; channels must not be zero.
    const size_t frames = in.size() / size_t(channels);
    // Rounded up with 16 frames to spare: 1000 frames from 22050 to 44100 Hz get room for 2016.
    const size_t room = size_t(std::ceil(double(frames) * outRate / inRate)) + 16;
    out.assign(room * size_t(channels), 0.0f);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t produced = 0;
    if (soxr_oneshot(inRate, outRate, unsigned(channels), in.data(), frames, nullptr, out.data(),
                     room, &produced, &io, &quality, nullptr) != nullptr)
        return false;
    // Cuts off the unused room, whose zeros would otherwise lengthen the clip with silence.
    out.resize(produced * size_t(channels));
    return true;
}

}  // namespace

std::shared_ptr<const MixClip> convertClip(const PcmFormat& format, const uint8_t* samples,
                                           uint32_t size, int outRate) {
    return platform::convertClip(format, samples, size, outRate, soxrResample);
}

}  // namespace platform::sdl

}  // namespace zorvik
