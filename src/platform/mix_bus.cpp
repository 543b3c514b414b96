// The effects' mix: conversion at load, voices with ramps and fades, headroom and a limiter.
#include "platform/mix_bus.h"

#include <algorithm>
#include <cmath>

namespace zorvik {

namespace platform {

// Maps attenuation to amplitude as 10^(x/2000): -600 gives about 0.501 and -2000 gives 0.1.
// Positive input is held at 1, so a volume can lower a clip but never amplify it, and kVolumeMin
// or less gives exact silence.
float gainOf(int32_t hundredthsDb) {
    if (hundredthsDb >= 0) return 1.0f;
    if (hundredthsDb <= kVolumeMin) return 0.0f;
    return float(std::pow(10.0, hundredthsDb / 2000.0));
}

std::shared_ptr<const MixClip> convertClip(const PcmFormat& f, const uint8_t* samples,
                                           uint32_t size, int outRate, const Resampler& resample) {
    if (!samples || outRate <= 0 || f.formatTag != 1 || f.channels == 0 || f.channels > 2 ||
        f.samplesPerSecond == 0 || (f.bitsPerSample != 8 && f.bitsPerSample != 16))
        return nullptr;
    const int channels = f.channels;
    const size_t bytesPerSample = f.bitsPerSample / 8;
    // Whole frames only: 10 bytes of 16-bit stereo make 2 frames and the last 2 bytes are dropped.
    const size_t frames = size / (bytesPerSample * size_t(channels));
    if (frames == 0) return nullptr;

    std::vector<float> in(frames * size_t(channels));
    for (size_t i = 0; i < in.size(); ++i) {
        if (bytesPerSample == 1) {
            // Unsigned 8-bit rests at 128, so 0 becomes -1, 128 becomes 0 and 255 about 0.992.
            in[i] = (float(samples[i]) - 128.0f) / 128.0f;
        } else {
            // Built byte by byte, so neither the host's byte order nor the alignment of the buffer
            // matters.
            const int16_t v = int16_t(uint16_t(samples[2 * i]) | uint16_t(samples[2 * i + 1]) << 8);
            in[i] = float(v) / 32768.0f;
        }
    }
    auto clip = std::make_shared<MixClip>();
    clip->channels = channels;
    if (int(f.samplesPerSecond) == outRate) {
        clip->samples = std::move(in);
        return clip;
    }
    if (!resample) return nullptr;

    // The clip with a cycle's worth of context on either side, so the filter sees the end
    // before the start and the start after the end; the middle is kept.
    const double ratio = double(outRate) / double(f.samplesPerSecond);
    const size_t pad = 256;
    std::vector<float> padded((frames + 2 * pad) * size_t(channels));
    for (size_t i = 0; i < frames + 2 * pad; ++i) {
        // Wraps any index into the clip, even when the clip is shorter than the padding. With 100
        // frames, 256 % 100 is 56, so i = 0 reads frame 44 and i = 256 reads frame 0, where the
        // kept middle begins.
        const size_t from = (i + frames - pad % frames) % frames;
        for (int c = 0; c < channels; ++c)
            padded[i * size_t(channels) + size_t(c)] = in[from * size_t(channels) + size_t(c)];
    }
    std::vector<float> out;
    if (!resample(padded, channels, double(f.samplesPerSecond), double(outRate), out))
        return nullptr;
    const size_t produced = out.size() / size_t(channels);
    // The padding is scaled by the same ratio as the clip: from 22050 to 44100, 1000 frames are
    // kept as 2000, starting at output frame 512.
    const size_t first = size_t(std::lround(double(pad) * ratio));
    const size_t keep = size_t(std::lround(double(frames) * ratio));
    // A resampler may return fewer frames than the ratio promises; without this check the copy
    // would read past the end of its output.
    if (first + keep > produced) return nullptr;
    clip->samples.assign(out.begin() + long(first * size_t(channels)),
                         out.begin() + long((first + keep) * size_t(channels)));
    return clip;
}

// The later initializers use sampleRate, so it must stay declared before them in the class. At
// 44100 Hz the ramp is 88 frames and the fade 220; both are at least 1, because the curves divide
// by them.
MixBus::MixBus(int rate, int channels)
    : sampleRate(rate > 0 ? rate : 44100),
      outChannels(std::max(1, channels)),
      rampFrames(uint32_t(std::max(1.0, kRampInMs * sampleRate / 1000.0))),
      fadeFrames(uint32_t(std::max(1.0, kFadeOutMs * sampleRate / 1000.0))),
      // A change of volume or pan glides over about 5 ms instead of stepping.
      gainSmoothing(float(1.0 - std::exp(-1.0 / (0.005 * sampleRate)))),
      // The limiter lets go over about 80 ms.
      limiterRelease(float(1.0 - std::exp(-1.0 / (0.080 * sampleRate)))) {
    // Raised-cosine ramps: no corner at either end, so a start or a stop spreads far less
    // energy over the spectrum than a straight line would.
    const auto curve = [](uint32_t n) {
        std::vector<float> c(n + 1);
        for (uint32_t i = 0; i <= n; ++i)
            c[i] = float(0.5 - 0.5 * std::cos(3.14159265358979 * double(i) / double(n)));
        return c;
    };
    rampCurve = curve(rampFrames);
    fadeCurve = curve(fadeFrames);
}

// The caller must hold the lock for as long as it uses the pointer: addVoice can move the vector's
// storage, and remove can empty the slot.
MixBus::Voice* MixBus::find(uint32_t voice) {
    if (voice == 0 || voice > voices.size() || !voices[voice - 1].clip) return nullptr;
    return &voices[voice - 1];
}

// Sets only the targets while the voice sounds; mix() then glides to them. Voice and group gains
// multiply, so their decibels add: -600 and -600 leave about a quarter. The caller holds the lock.
void MixBus::retarget(Voice& v) {
    const float g = gainOf(v.volume) * gainOf(groupVolume[v.group]);
    // Pan only lowers the far side: at +600 the left falls to about half and the right keeps its
    // full level.
    v.targetLeft = g * (v.pan > 0 ? gainOf(-v.pan) : 1.0f);
    v.targetRight = g * (v.pan < 0 ? gainOf(v.pan) : 1.0f);
    if (!v.main.on && !v.tail.on) {  // nothing sounds: the next play starts at the new level
        v.left = v.targetLeft;
        v.right = v.targetRight;
    }
}

// Takes the first free slot before growing, so the handle of a removed voice can come back for a
// new one. Refusing a null or empty clip lets mixPlay rely on at least one frame.
uint32_t MixBus::addVoice(std::shared_ptr<const MixClip> clip) {
    if (!clip || clip->frames() == 0) return 0;
    std::lock_guard<std::mutex> g(lock);
    Voice v;
    v.clip = std::move(clip);
    retarget(v);
    for (size_t i = 0; i < voices.size(); ++i)
        if (!voices[i].clip) {
            voices[i] = std::move(v);
            return uint32_t(i + 1);
        }
    voices.push_back(std::move(v));
    return uint32_t(voices.size());
}

// The mutex is not recursive, so it is released before addVoice and setGroup take it themselves;
// the local pointer keeps the clip alive in between. Only clip and group carry over: the copy
// starts at volume 0 and pan 0.
uint32_t MixBus::duplicate(uint32_t voice) {
    std::shared_ptr<const MixClip> clip;
    int group = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        Voice* v = find(voice);
        if (!v) return 0;
        clip = v->clip;
        group = v->group;
    }
    uint32_t d = addVoice(std::move(clip));
    if (d) setGroup(d, group);
    return d;
}

void MixBus::remove(uint32_t voice) {
    std::shared_ptr<const MixClip> last;  // freed outside the lock
    std::lock_guard<std::mutex> g(lock);
    if (Voice* v = find(voice)) {
        // Moved out first, since the reset below would otherwise drop the reference under the
        // lock. `last` is declared before the guard and is therefore destroyed after it, so the
        // audio thread does not wait for the memory to be freed.
        last = std::move(v->clip);
        *v = Voice{};
    }
}

bool MixBus::exists(uint32_t voice) {
    std::lock_guard<std::mutex> g(lock);
    return find(voice) != nullptr;
}

bool MixBus::playing(uint32_t voice) {
    std::lock_guard<std::mutex> g(lock);
    Voice* v = find(voice);
    return v && v->main.on && v->main.fade == 0;
}

bool MixBus::play(uint32_t voice, bool looping) {
    std::lock_guard<std::mutex> g(lock);
    Voice* v = find(voice);
    if (!v) return false;
    // A sounding play is left alone, and its loop flag too, whatever `looping` says.
    if (v->main.on && v->main.fade == 0) return true;
    // A play that ended in the middle of a glide leaves the gains short of their targets; with
    // nothing sounding they can jump there unheard.
    if (!v->main.on && !v->tail.on) {
        v->left = v->targetLeft;
        v->right = v->targetRight;
    }
    if (v->main.on) v->tail = v->main;  // the stopped play fades on while the new one starts
    v->main = Play{};
    v->main.on = true;
    v->main.loop = looping;
    return true;
}

void MixBus::stop(uint32_t voice) {
    std::lock_guard<std::mutex> g(lock);
    Voice* v = find(voice);
    // Only marks the play; mix() counts the fade down. A second stop must not set the count again,
    // or the level would jump back up.
    if (v && v->main.on && v->main.fade == 0) v->main.fade = fadeFrames;
}

bool MixBus::setVolume(uint32_t voice, int32_t hundredthsDb) {
    std::lock_guard<std::mutex> g(lock);
    Voice* v = find(voice);
    if (!v) return false;
    v->volume = hundredthsDb;
    retarget(*v);
    return true;
}

bool MixBus::setPan(uint32_t voice, int32_t pan) {
    std::lock_guard<std::mutex> g(lock);
    Voice* v = find(voice);
    if (!v) return false;
    v->pan = std::clamp(pan, kPanLeft, kPanRight);
    retarget(*v);
    return true;
}

bool MixBus::setGroup(uint32_t voice, int group) {
    std::lock_guard<std::mutex> g(lock);
    Voice* v = find(voice);
    // The group indexes groupVolume, so the range is checked before it is stored.
    if (!v || group < 0 || group >= kGroups) return false;
    if (v->group != group) {
        v->group = group;
        retarget(*v);
    }
    return true;
}

void MixBus::setGroupVolume(int group, int32_t hundredthsDb) {
    if (group < 0 || group >= kGroups) return;
    std::lock_guard<std::mutex> g(lock);
    // Kept even when no voice is in the group, because retarget reads it for voices that join
    // later.
    groupVolume[group] = hundredthsDb;
    for (Voice& v : voices)
        if (v.clip && v.group == group) retarget(v);
}

// Adds one play to `out`, so plays can overlap, and clears p.on when the play ends. The ramp,
// closing and fade factors multiply, so a stop during the start ramp continues from the level
// reached.
void MixBus::mixPlay(const Voice& v, Play& p, float left, float right, float leftStep,
                     float rightStep, float* out, int frames) {
    const MixClip& c = *v.clip;
    const size_t n = c.frames();
    const float* s = c.samples.data();
    const bool stereo = c.channels == 2;
    for (int i = 0; i < frames; ++i) {
        float env = 1.0f;
        if (p.ramp < rampFrames) env = rampCurve[p.ramp++];
        // A one-shot that ends on a sound closes as softly as it opened.
        if (!p.loop && n - p.pos <= rampFrames) env *= rampCurve[n - p.pos - 1];
        // With 220 fade frames the factors run from fadeCurve[219] down to fadeCurve[1]; at index
        // 0 the gain is zero, so the play ends without adding that frame.
        if (p.fade > 0) {
            env *= fadeCurve[--p.fade];
            if (p.fade == 0) {
                p.on = false;
                return;
            }
        }
        const float l = left + leftStep * float(i), r = right + rightStep * float(i);
        if (stereo) {
            out[2 * i] += s[2 * p.pos] * l * env;
            out[2 * i + 1] += s[2 * p.pos + 1] * r * env;
        } else {
            const float x = s[p.pos] * env;
            out[2 * i] += x * l;
            out[2 * i + 1] += x * r;
        }
        // Keeps pos below n at the top of each pass, which the sample reads and the closing ramp's
        // index need.
        if (++p.pos == n) {
            if (!p.loop) {
                p.on = false;
                return;
            }
            p.pos = 0;
        }
    }
}

void MixBus::mix(float* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> g(lock);
    // The scratch never shrinks, so the audio thread allocates only when a callback is larger than
    // those before it.
    if (sum.size() < size_t(frames) * 2) sum.resize(size_t(frames) * 2);
    std::fill(sum.begin(), sum.begin() + frames * 2, 0.0f);
    // The gains glide towards their targets; within one callback, in a straight line.
    const float glide = 1.0f - std::pow(1.0f - gainSmoothing, float(frames));
    for (Voice& v : voices) {
        if (!v.clip || (!v.main.on && !v.tail.on)) continue;
        // `glide` compounds the per-frame smoothing over the callback, so the speed of a change
        // hardly depends on its size: 512 frames at 44100 Hz cover about 90% of the way.
        const float newLeft = v.left + (v.targetLeft - v.left) * glide;
        const float newRight = v.right + (v.targetRight - v.right) * glide;
        const float ls = (newLeft - v.left) / float(frames);
        const float rs = (newRight - v.right) / float(frames);
        if (v.main.on) mixPlay(v, v.main, v.left, v.right, ls, rs, sum.data(), frames);
        if (v.tail.on) mixPlay(v, v.tail, v.left, v.right, ls, rs, sum.data(), frames);
        // Stored only after both plays are mixed, since main and tail start from the same old
        // gains.
        v.left = newLeft;
        v.right = newRight;
    }
    // Headroom, then a limiter that acts at once and lets go slowly: the sum never passes
    // the ceiling, and a single clip is never touched.
    float g1 = limiterGain;
    for (int i = 0; i < frames; ++i) {
        float l = sum[2 * i] * kHeadroom, r = sum[2 * i + 1] * kHeadroom;
        // Release comes before the peak test, so the test has the last word on each frame. A peak
        // of 1.5 sets the gain to 0.891 / 1.5 = 0.594, and both sides share it, which keeps the
        // balance.
        g1 += (1.0f - g1) * limiterRelease;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        if (peak * g1 > kCeiling) g1 = kCeiling / peak;
        l *= g1;
        r *= g1;
        float* o = out + size_t(i) * size_t(outChannels);
        if (outChannels == 1) {
            // The average of two sides within the ceiling is within it too.
            o[0] = 0.5f * (l + r);
        } else {
            o[0] = l;
            o[1] = r;
            for (int c = 2; c < outChannels; ++c) o[c] = 0.0f;
        }
    }
    // Carried into the next callback, so the release goes on smoothly across the boundary.
    limiterGain = g1;
}

// Stopping first also lets the same resource start over: its voice is then fading, so play() moves
// it to the tail and begins again instead of returning early.
bool MixedAudio::simplePlay(uint32_t resource, bool looping) {
    if (simpleVoice) bus.stop(simpleVoice);  // the cut fades out beside the new clip
    simpleVoice = simpleClip(resource);
    if (!simpleVoice) return false;
    // The fallback player's one loop is the booth music.
    bus.setGroup(simpleVoice, int(looping ? AudioGroup::Music : AudioGroup::Effects));
    return bus.play(simpleVoice, looping);
}

AudioBuffer MixedAudio::simpleClip(uint32_t resource) {
    auto it = simpleClips.find(resource);
    if (it != simpleClips.end()) return it->second;
    // A null clip gives voice 0, and that is stored like any other result.
    const AudioBuffer voice = bus.addVoice(waveClip(resource));
    simpleClips[resource] = voice;
    return voice;
}

}  // namespace platform

}  // namespace zorvik
