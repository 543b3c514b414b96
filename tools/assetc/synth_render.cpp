/*
 * Renders a clip description to 16-bit samples. Each note is synthesised into its own oversampled
 * buffer, given its tremolo and flicker, and added to a dry mix and to a send mix that feeds echo
 * and then reverb. The result is folded round if it loops, low-passed, reduced to the output rate,
 * freed of DC, scaled to its loudness, limited, faded if it is a one-shot, and quantised. The
 * order matters: the loudness is measured on the finished mix, and the limiter needs the scaled
 * signal. Random numbers come from a generator seeded per note, so equal input gives equal output.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

#include "synth_clip.h"
#include "synth_dsp.h"

namespace assetc {

namespace synth {
namespace {

// Renders one note at the oversampled rate into `out` from its start.
void renderNote(const Instrument& in, const Note& note, double beatSeconds, Random& rng,
                std::vector<double>& out) {
    const double held = note.len * beatSeconds;
    const double gain = in.get("gain", 0.5) * note.velocity;
    const auto& kind = in.kind;
    std::vector<double> freqs = note.freqs;
    if (freqs.empty()) freqs.push_back(in.get("pitch", 220.0));
    const double octave = std::pow(2.0, in.get("octave", 0));
    // Applies to written notes and to the instrument's own pitch alike; octave=-1 halves every
    // frequency.
    for (double& f : freqs) f *= octave;

    // Seven time constants take an exponential down to e^-7, about -61 dB, where cutting it off is
    // not heard. A tone with r=0.05 rings for 0.35 s past its end.
    double ring = 0;  // seconds after the note's end that it may still sound
    if (kind == "tone")
        ring = in.get("r", 0.05) * 7;
    else if (kind == "kick")
        ring = in.get("decay", 0.3) * 7;
    else
        ring = std::max(in.get("decay", 0.2), in.get("r", 0.0)) * 7;
    const bool gated = kind == "tone";
    const double total = std::min((gated ? held : 0.0) + ring, held + kMaxTail);
    const size_t count = size_t(std::max(0.0, total) * kRate) + 1;
    // The note is cut at the end of the caller's buffer, so the loops below can write without
    // checks.
    const size_t n = std::min(count, out.size());

    if (kind == "tone") {
        const int voices = std::clamp(int(in.get("voices", 1)), 1, 7);
        const double detune = in.get("detune", 0);
        // The floors on attack and release keep adsr() from dividing by zero and leave a short
        // ramp against clicks.
        const double a = std::max(0.0005, in.get("a", 0.005)), d = in.get("d", 0.2);
        const double s = in.get("s", 0.7), r = std::max(0.002, in.get("r", 0.05));
        const double cutoff = in.get("lp", 0), envAmount = in.get("env", 0);
        const double filterDecay = std::max(0.001, in.get("fd", 0.15)), q = in.get("q", 0.2);
        const double sub = in.get("sub", 0), pw = in.get("pw", 0.3);
        const double bend = in.get("bend", 0), bendTime = std::max(0.001, in.get("bt", 0.05));
        const double vib = in.get("vib", 0), vibRate = in.get("vr", 5.5);
        const double hp = in.get("hp", 0);
        std::vector<double> phases(freqs.size() * size_t(voices));
        // Random starting phases keep stacked voices from peaking together at the onset. They are
        // drawn before anything else, so changing the number of draws also shifts the flicker
        // drawn later from the same generator.
        for (double& p : phases) p = rng.uniform();
        double subPhase = 0;
        Svf filter, highpass;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            // Both terms are in semitones, hence vibrato cents divided by 100. With bend=12 the
            // note starts an octave high and settles towards its pitch as the exponential fades.
            const double pitchMod = std::pow(2.0, (bend * std::exp(-t / bendTime) +
                                                   vib / 100.0 * std::sin(2 * kPi * vibRate * t)) /
                                                      12.0);
            double v = 0;
            for (size_t f = 0; f < freqs.size(); ++f)
                for (int k = 0; k < voices; ++k) {
                    // Spreads the voices evenly about the pitch: three voices with detune=20 sit
                    // at -10, 0 and +10 cents. A single voice stays at the centre and avoids
                    // dividing by zero.
                    const double spread = voices > 1 ? (double(k) / (voices - 1) - 0.5) : 0.0;
                    const double freq =
                        freqs[f] * pitchMod * std::pow(2.0, spread * detune / 1200.0);
                    v += oscillator(in.wave, phases[f * size_t(voices) + size_t(k)], freq, pw);
                }
            // Voices out of step add in power, not amplitude, so the root keeps the level about
            // even: four voices are halved.
            v /= std::sqrt(double(voices * int(freqs.size())));
            if (sub > 0) {
                v += sub * std::sin(2 * kPi * subPhase);
                // Follows the first frequency of a chord, including its bend and vibrato, an
                // octave lower. It joins after the voice scaling but before the filters, so they
                // shape it as well.
                subPhase += freqs[0] * pitchMod / 2 / kRate;
                subPhase -= std::floor(subPhase);
            }
            // With lp=800, env=2000 and fd=0.15 the cutoff starts at 2800 Hz and is near 1536 Hz
            // after 0.15 s.
            if (cutoff > 0)
                v = filter.run(v, cutoff + envAmount * std::exp(-t / filterDecay), q).low;
            if (hp > 0) v = highpass.run(v, hp, 0.1).high;
            out[i] += v * gain * adsr(t, held, a, d, s, r);
        }
        return;
    }
    if (kind == "kick") {
        const double f0 = in.get("f0", 160), f1 = in.get("f1", 48);
        const double sweep = in.get("sweep", 0.04), decay = in.get("decay", 0.3);
        const double click = in.get("click", 0.3), drive = in.get("drive", 1.5);
        double phase = 0;
        Svf clickFilter;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            const double f = f1 + (f0 - f1) * std::exp(-t / sweep);
            // The phase is accumulated because the frequency moves; computing it from time times
            // frequency would bend the sweep. With the defaults the pitch is about 89 Hz after
            // 0.04 s.
            phase += f / kRate;
            double v = std::sin(2 * kPi * phase) * std::exp(-t / decay);
            // Dividing by tanh(drive) brings a full-scale sine back to 1, so drive changes the
            // shape more than the peak.
            v = std::tanh(v * drive) / std::tanh(drive);
            // Added after the saturation, so drive does not touch the click.
            v += click * clickFilter.run(rng.bipolar(), 3000, 0.2).band * std::exp(-t / 0.004);
            out[i] += v * gain * std::min(1.0, t / 0.0008);
        }
        return;
    }
    if (kind == "noise" || kind == "clap" || kind == "crackle") {
        const double lp = in.get("lp", 4500), hp = in.get("hp", 0), bp = in.get("bp", 0);
        const double q = in.get("q", 0.3), a = std::max(0.0002, in.get("a", 0.001));
        const double decay = std::max(0.001, in.get("decay", 0.1));
        const int bursts = kind == "clap" ? std::clamp(int(in.get("bursts", 4)), 1, 8) : 1;
        const double spacing = in.get("spacing", 0.011);
        const double rate = in.get("rate", 60), sparkDecay = in.get("spark", 0.003);
        Svf f1, f2, f3;
        double spark = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            double x = rng.bipolar();
            double env;
            if (kind == "clap") {
                // A few quick slaps, then the room's longer tail.
                const int k = int(t / spacing);
                // With four bursts 0.011 s apart, slaps start at 0, 11 and 22 ms with a 3 ms fall,
                // and the fourth at 33 ms takes the long decay. At 25 ms, k is 2 and the slap is 3
                // ms old.
                env = k < bursts - 1 ? std::exp(-(t - k * spacing) / 0.003)
                                     : std::exp(-(t - (bursts - 1) * spacing) / decay);
            } else if (kind == "crackle") {
                // A chance per sample of 60 / 44100 averages 60 sparks a second at irregular
                // times. A new spark replaces what is left of the last one.
                if (rng.uniform() < rate / kRate) spark = 0.4 + 0.6 * rng.uniform();
                env = spark * (t < held ? 1.0 : std::exp(-(t - held) / decay));
                spark *= std::exp(-1.0 / (sparkDecay * kRate));
            } else {
                env = std::min(1.0, t / a) * std::exp(-std::max(0.0, t - a) / decay);
                if (in.get("hold", 0) > 0 && t < held) env = std::min(1.0, t / a);
                if (in.get("hold", 0) > 0 && t >= held) env = std::exp(-(t - held) / decay);
            }
            // The filters run in series, each with its own state, and a value of 0 skips one. The
            // envelope is applied after them, so it shapes their ringing too.
            if (bp > 0) x = f1.run(x, bp, q).band * 2.0;
            if (lp > 0) x = f2.run(x, lp, 0.1).low;
            if (hp > 0) x = f3.run(x, hp, 0.1).high;
            out[i] += x * env * gain;
        }
    }
    if (kind == "fm") {
        const double ratio = in.get("ratio", 3.5), index = in.get("index", 2);
        const double indexDecay = std::max(0.001, in.get("idecay", 0.2));
        const double a = std::max(0.0002, in.get("a", 0.001)), decay = in.get("decay", 0.5);
        std::vector<double> cp(freqs.size()), mp(freqs.size());
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            const double env = std::min(1.0, t / a) * std::exp(-t / decay);
            // The fading index makes the strike bright and the tail close to a plain sine: with
            // the defaults it falls from 2 to about 0.74 in 0.2 s.
            const double idx = index * std::exp(-t / indexDecay);
            double v = 0;
            for (size_t f = 0; f < freqs.size(); ++f) {
                const double mod = std::sin(2 * kPi * mp[f]);
                v += std::sin(2 * kPi * cp[f] + idx * mod);
                cp[f] += freqs[f] / kRate;
                mp[f] += freqs[f] * ratio / kRate;
                // Phases count whole cycles, so dropping the integer part leaves the sine
                // unchanged and keeps precision.
                cp[f] -= std::floor(cp[f]);
                mp[f] -= std::floor(mp[f]);
            }
            out[i] += v / std::sqrt(double(freqs.size())) * env * gain;
        }
    }
}

// Amplitude wobble shared by all kinds: tremolo and the on-off flicker of a failing tube.
void applyModulation(const Instrument& in, std::vector<double>& buffer, Random& rng) {
    const double trem = in.get("trem", 0), tremRate = in.get("tr", 6);
    const double flicker = in.get("flicker", 0);
    if (trem <= 0 && flicker <= 0) return;
    double level = 1, target = 1, clock = 0;
    for (size_t i = 0; i < buffer.size(); ++i) {
        const double t = double(i) / kRate;
        double m = 1;
        // Swings between 1 and 1 - trem, so it only ever lowers the level for depths up to 1. Time
        // starts with the note, so each note begins at the same point of the wobble.
        if (trem > 0) m *= 1 - trem * 0.5 * (1 + std::sin(2 * kPi * tremRate * t));
        if (flicker > 0) {
            // Reaches 1 flicker times a second: at flicker=10 a new target is drawn about every
            // 4410 samples. About a third of the targets are nearly dark.
            clock += flicker / kRate;
            if (clock >= 1) {
                clock -= 1;
                target = rng.uniform() < 0.35 ? 0.15 * rng.uniform() : 0.7 + 0.3 * rng.uniform();
            }
            // Glides to the target with a time constant of about 50 samples, roughly 1 ms, so that
            // the switching does not click.
            level += (target - level) * 0.02;
            m *= level;
        }
        buffer[i] *= m;
    }
}

}  // namespace
}  // namespace synth

using namespace synth;

// Fails on a parse error or a silent result, and in both cases leaves `out` untouched, since it is
// filled only at the end. `error` may be null.
bool renderClip(const std::string& source, uint32_t seed, RenderedClip& out, std::string* error) {
    Clip clip;
    std::string why;
    if (!parseClip(source, clip, why)) {
        if (error) *error = why;
        return false;
    }
    const double beat = clip.beatSeconds();
    const double seconds = clip.lengthSeconds > 0 ? clip.lengthSeconds : clip.lengthBeats * beat;
    const size_t outLength = size_t(std::llround(seconds * kSampleRate));
    // An exact multiple of the output length, so that taking every fourth sample lands on the
    // clip's end and on the loop's seam.
    const size_t length = outLength * kOversample;
    // Room for the longest ring of a note plus 2 s for the effects.
    const size_t tail = size_t((kMaxTail + 2.0) * kRate);
    std::vector<double> dry(length + tail, 0.0), send(length + tail, 0.0);

    uint32_t noteIndex = 0;
    for (const Note& note : clip.notes) {
        const Instrument& in = clip.instruments.at(note.inst);
        const size_t start = size_t(std::llround(note.at * beat * kRate));
        if (start >= length) continue;  // notes past the clip's end are dropped
        std::vector<double> voice(dry.size() - start, 0.0);
        // Each rendered note has its own stream, so changing one note's sound leaves the noise of
        // the others alone. The unsigned arithmetic wraps by design of the type.
        Random noteRng(seed * 2654435761u + ++noteIndex * 40503u);
        renderNote(in, note, beat, noteRng, voice);
        applyModulation(in, voice, noteRng);
        // Scales only the share sent to the effects; wet=0 leaves the instrument fully audible but
        // dry.
        const double sendLevel = in.get("wet", 1.0);
        for (size_t i = 0; i < voice.size(); ++i) {
            dry[start + i] += voice[i];
            send[start + i] += voice[i] * sendLevel;
        }
    }
    if (clip.echoMix > 0) {
        // Works on a copy because applyEcho replaces its input. The repeats also go back into the
        // send, so the reverb hears them, which is why echo comes first.
        std::vector<double> echo = send;
        applyEcho(echo, clip.echoBeats * beat, clip.echoFeedback);
        for (size_t i = 0; i < dry.size(); ++i) {
            dry[i] += echo[i] * clip.echoMix;
            send[i] += echo[i] * clip.echoMix;
        }
    }
    if (clip.reverbMix > 0) {
        applyReverb(send, clip.reverbSize);
        for (size_t i = 0; i < dry.size(); ++i) dry[i] += send[i] * clip.reverbMix;
    }

    std::vector<double> mix;
    if (clip.loops) {
        // Whatever rings past the end comes round again at the start, as it will when the
        // clip repeats; the filters then run over two laps and keep the second, so their
        // state at the seam is that of a running loop.
        std::vector<double> lap(dry.begin(), dry.begin() + long(length));
        // The remainder matters when the tail is longer than the clip: 6 s of tail wraps six times
        // round a 1 s loop.
        for (size_t i = length; i < dry.size(); ++i) lap[(i - length) % length] += dry[i];
        mix.reserve(length * 2);
        mix.insert(mix.end(), lap.begin(), lap.end());
        mix.insert(mix.end(), lap.begin(), lap.end());
    } else {
        mix.assign(dry.begin(), dry.begin() + long(length));
    }

    // Below 4.5 kHz before taking every fourth sample: an eighth-order Butterworth.
    static const double qs[4] = {0.5098, 0.6013, 0.9000, 2.5629};
    std::vector<Biquad> lowpass;
    for (double q : qs) lowpass.push_back(Biquad::lowpass(4300.0, kRate, q));
    std::vector<double> down;
    down.reserve(mix.size() / kOversample + 1);
    double dcIn = 0, dcOut = 0;
    for (size_t i = 0; i < mix.size(); ++i) {
        double v = mix[i];
        // Runs on every oversampled sample, including those dropped below, because the filters'
        // state depends on them all.
        for (Biquad& b : lowpass) v = b.run(v);
        if (i % kOversample == 0) {
            // One-pole high-pass near 20 Hz keeps the kick's weight and drops DC.
            const double y = v - dcIn + 0.9886 * dcOut;
            // This filter runs at the output rate, where its factor gives (1 - 0.9886) * 11025 / 2
            // pi, about 20 Hz; another rate would move the corner.
            dcIn = v;
            dcOut = y;
            down.push_back(y);
        }
    }
    // Drops the first lap, which only served to settle the filters.
    if (clip.loops) down.erase(down.begin(), down.begin() + long(outLength));
    down.resize(outLength);

    double mean = 0;
    for (double v : down) mean += v;
    mean /= double(std::max<size_t>(1, down.size()));
    for (double& v : down) v -= mean;

    // Loudness: the loudest 0.3 s window, so that short and long clips match by ear.
    const size_t window = std::min(down.size(), size_t(0.3 * kSampleRate));
    double loudest = 0, sum = 0;
    for (size_t i = 0; i < down.size(); ++i) {
        sum += down[i] * down[i];
        // A running sum: the newest square enters and the one leaving the window goes, so the cost
        // does not grow with the window. A clip shorter than 0.3 s is measured as one window.
        if (i >= window) sum -= down[i - window] * down[i - window];
        if (i + 1 >= window) loudest = std::max(loudest, sum / double(window));
    }
    // Also catches an empty clip, and keeps the scale below from dividing by zero.
    if (loudest <= 0) {
        if (error) *error = "the clip is silent";
        return false;
    }
    const double scale = std::pow(10.0, clip.level / 20.0) / std::sqrt(loudest);
    // Stays 0.1 dB under the published ceiling, at about 0.881, with the knee at 0.661. A scaled
    // sample of 1.0 comes out near 0.862, while anything below the knee passes unchanged.
    const double ceiling = std::pow(10.0, (kPeakCeilingDb - 0.1) / 20.0);
    const double knee = ceiling * 0.75;
    double peak = 0;
    for (double& v : down) {
        v *= scale;
        // Soft limit: transients above the knee bend towards the ceiling, never past it.
        const double m = std::fabs(v);
        if (m > knee)
            v = std::copysign(knee + (ceiling - knee) * std::tanh((m - knee) / (ceiling - knee)),
                              v);
        peak = std::max(peak, std::fabs(v));
    }
    // A loop must keep its ends as they are, or each repeat would dip at the seam. The default
    // fade-in of 0.003 s covers 33 samples, rising from 0 along half a cosine.
    if (!clip.loops) {
        const size_t in = std::min(down.size(), size_t(clip.fadeIn * kSampleRate));
        const size_t fo = std::min(down.size(), size_t(clip.fadeOut * kSampleRate));
        for (size_t i = 0; i < in; ++i)
            down[i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(in));
        for (size_t i = 0; i < fo; ++i)
            down[down.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(fo));
    }
    out.samples.resize(down.size());
    double energy = 0;
    peak = 0;
    for (size_t i = 0; i < down.size(); ++i) {
        const long s = std::lround(std::clamp(down[i], -1.0, 1.0) * 32767.0);
        out.samples[i] = int16_t(std::clamp<long>(s, -32767, 32767));
        // Levels are taken from the rounded samples, so the reported figures describe what is
        // stored.
        const double q = out.samples[i] / 32768.0;
        energy += q * q;
        peak = std::max(peak, std::fabs(q));
    }
    out.loops = clip.loops;
    out.peakDb = toDb(peak);
    out.rmsDb = toDb(std::sqrt(energy / double(std::max<size_t>(1, down.size()))));
    return true;
}

}  // namespace assetc
