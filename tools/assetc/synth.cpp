/*
 * Compiles a small line-based text language into a finished mono 16-bit clip. parseClip fills a
 * Clip with instruments and notes, and renderClip then renders each note into its own buffer at
 * four times the output rate and adds it to a dry bus and an effect send. Echo comes before
 * reverb, then the mix is folded for loops, low-passed, decimated, levelled, limited, faded and
 * quantised. Every random draw comes from a generator seeded per note, so adding, removing or
 * reordering draws changes the sound of existing clips.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "wave_file.h"

namespace assetc {

namespace {

constexpr int kOversample = 4;
constexpr double kRate = double(kSampleRate) * kOversample;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxTail = 4.0;  // seconds a note may ring past its end

// Deterministic noise: the same clip always gets the same random stream.
struct Random {
    uint32_t state;
    // Zero is replaced because xorshift maps zero to itself and would then return zero for good. A
    // non-zero state never becomes zero, so uniform() stays strictly between 0 and 1.
    explicit Random(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double uniform() { return double(next()) / 4294967296.0; }  // 0 .. 1
    double bipolar() { return uniform() * 2.0 - 1.0; }
};

// Zero-delay-feedback state-variable filter: stable at any cutoff and resonance.
struct Svf {
    // The two integrator states carry over from one sample to the next, so each signal path needs
    // its own Svf.
    double ic1 = 0, ic2 = 0;
    struct Out {
        double low, band, high;
    };
    Out run(double x, double cutoff, double resonance) {
        // Held below half the rate, where tan() would blow up; envelopes may therefore push the
        // cutoff anywhere, even below zero.
        cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
        const double g = std::tan(kPi * cutoff / kRate);
        // k is the damping: resonance 0 gives 2, and the limit of 0.97 gives 0.06, so some damping
        // is left and the filter does not ring for ever.
        const double k = 2.0 - 2.0 * std::clamp(resonance, 0.0, 0.97);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + g * a1 * v3;
        const double v2 = ic2 + g * v1;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, x - k * v1 - v2};
    }
};

// Second-order Butterworth low-pass section (fixed cutoff), direct form I.
struct Biquad {
    // The default coefficients pass the input through unchanged until lowpass() sets them.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad lowpass(double cutoff, double rate, double q) {
        Biquad f;
        const double w = 2 * kPi * cutoff / rate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        // All coefficients are divided by a0 here, which lets run() leave it out of the
        // recurrence.
        const double a0 = 1 + alpha;
        f.b0 = (1 - c) / 2 / a0;
        f.b1 = (1 - c) / a0;
        f.b2 = f.b0;
        f.a1 = -2 * c / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must move first, or both history slots would hold the newest sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Correction that smooths a unit-phase waveform's jump over one sample on each side, which reduces
// aliasing. t is the phase from 0 to 1 and dt the phase step per sample. It runs from 0 to 1 just
// before the wrap and from -1 back to 0 just after it. A saw therefore meets at 0 from both sides:
// 1 - 1 before the wrap and -1 + 1 after it.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One voice definition. Parameters stay as loose key and number pairs, and the default for a
// missing key is given by the code that reads it, so the same key can have different defaults in
// different kinds.
struct Instrument {
    std::string kind;
    std::map<std::string, double> params;
    std::string wave = "saw";
    double get(const std::string& key, double fallback) const {
        auto it = params.find(key);
        return it == params.end() ? fallback : it->second;
    }
};

// One event. It holds the instrument's name, not a copy, so the definition is looked up at render
// time.
struct Note {
    std::string inst;
    double at = 0, len = 0;     // beats
    std::vector<double> freqs;  // empty: the instrument's own pitch
    double velocity = 1;
};

struct Clip {
    double tempo = 120;
    // Negative means not given. parseClip requires at least one of the two, and renderClip prefers
    // seconds when both are set.
    double lengthBeats = -1, lengthSeconds = -1;
    bool loops = false;
    // Target RMS in dBFS for the loudest stretch of the clip, not for its peak.
    double level = -14;
    // Both fades are in seconds, while the echo delay below is in beats and follows the tempo.
    double fadeIn = 0.003, fadeOut = 0.03;
    double reverbSize = 0, reverbMix = 0;
    double echoBeats = 0, echoFeedback = 0, echoMix = 0;
    std::map<std::string, Instrument> instruments;
    std::vector<Note> notes;
    double beatSeconds() const { return 60.0 / tempo; }
};

// "A4" = 440 Hz; sharps '#', flats 'b'; or a plain frequency.
bool parsePitch(const std::string& text, double& hz) {
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (text.empty()) return false;
    const char letter = char(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter >= 'A' && letter <= 'G') {
        size_t i = 1;
        int semis = steps[letter - 'A'];
        if (i < text.size() && text[i] == '#')
            semis++, i++;
        else if (i < text.size() && text[i] == 'b')
            semis--, i++;
        // A letter without an octave is rejected, so "A" alone is not a pitch.
        if (i >= text.size()) return false;
        char* end = nullptr;
        const long octave = std::strtol(text.c_str() + i, &end, 10);
        if (*end != '\0' || octave < -1 || octave > 9) return false;
        // Octave 4 starts at number 60, so A4 is 5 * 12 + 9 = 69, the 440 Hz reference. Bb3 is 4 *
        // 12 + 11 - 1 = 58, eleven semitones lower, or about 233 Hz.
        const int midi = int(octave + 1) * 12 + semis;
        hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        return true;
    }
    char* end = nullptr;
    hz = std::strtod(text.c_str(), &end);
    // The comparisons also reject NaN and infinity, which strtod accepts.
    return *end == '\0' && hz > 0 && hz < 20000;
}

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(value);
}

// Reads the source line by line and stops at the first error, which is reported with its line
// number. An instrument must be defined above the notes that use it; other settings may come in
// any order, and a repeated one replaces the earlier value. On failure the clip may be partly
// filled.
bool parseClip(const std::string& source, Clip& clip, std::string& error) {
    std::istringstream in(source);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // '#' starts a comment only at a word's start: F#3 is a note.
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' &&
                (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
                // Comments are cut before the line is split at '|', so they also work after a
                // seq's tokens.
                line.erase(i);
                break;
            }
        std::string tail;
        if (auto bar = line.find('|'); bar != std::string::npos) {
            tail = line.substr(bar + 1);
            line.erase(bar);
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        const std::string& op = w[0];
        // num runs parallel to the words: once numbers() has succeeded, num[i] is the value of
        // w[i]. The size test has to come first in each condition, because num[i] exists only if
        // that word does.
        std::vector<double> num(w.size(), 0);
        auto numbers = [&](size_t from, size_t count) {
            if (w.size() < from + count) return false;
            for (size_t i = from; i < from + count; ++i)
                if (!parseNumber(w[i], num[i])) return false;
            return true;
        };
        if (op == "tempo") {
            if (w.size() != 2 || !numbers(1, 1) || num[1] < 30 || num[1] > 300)
                return fail("tempo takes beats per minute, 30..300");
            clip.tempo = num[1];
        } else if (op == "length") {
            if (w.size() != 2) return fail("length takes beats or seconds (\"1.5s\")");
            std::string v = w[1];
            // A trailing 's' selects seconds. The limit of 30 applies to the bare number in either
            // unit, so 30 beats at tempo 60 are 30 seconds but at tempo 30 they are 60.
            const bool seconds = !v.empty() && v.back() == 's';
            if (seconds) v.pop_back();
            double value = 0;
            if (!parseNumber(v, value) || value <= 0 || value > 30)
                return fail("length must be above 0 and at most 30");
            (seconds ? clip.lengthSeconds : clip.lengthBeats) = value;
        } else if (op == "loop") {
            clip.loops = true;
        } else if (op == "level") {
            if (w.size() != 2 || !numbers(1, 1) || num[1] > -3 || num[1] < -40)
                return fail("level takes a dBFS value, -40..-3");
            clip.level = num[1];
        } else if (op == "fade") {
            if (w.size() != 3 || !numbers(1, 2) || num[1] < 0 || num[2] < 0)
                return fail("fade takes two lengths in seconds");
            clip.fadeIn = num[1];
            clip.fadeOut = num[2];
        } else if (op == "reverb") {
            if (w.size() != 3 || !numbers(1, 2)) return fail("reverb takes size and level");
            clip.reverbSize = std::clamp(num[1], 0.0, 1.0);
            clip.reverbMix = std::clamp(num[2], 0.0, 1.0);
        } else if (op == "echo") {
            if (w.size() != 4 || !numbers(1, 3) || num[1] <= 0)
                return fail("echo takes delay (beats), feedback and level");
            clip.echoBeats = num[1];
            // Kept below 1 so that repeats die away instead of building up.
            clip.echoFeedback = std::clamp(num[2], 0.0, 0.9);
            clip.echoMix = std::clamp(num[3], 0.0, 1.0);
        } else if (op == "inst") {
            static const char* kinds[] = {"tone", "kick", "noise", "clap", "fm", "crackle"};
            if (w.size() < 3) return fail("inst takes a name and a kind");
            if (std::find(std::begin(kinds), std::end(kinds), w[2]) == std::end(kinds))
                return fail("unknown instrument kind \"" + w[2] + "\"");
            Instrument inst;
            inst.kind = w[2];
            for (size_t i = 3; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                if (eq == std::string::npos) return fail("expected key=value, got " + w[i]);
                const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
                if (key == "wave") {
                    static const char* waves[] = {"sine", "tri", "saw", "square", "pulse"};
                    if (std::find(std::begin(waves), std::end(waves), value) == std::end(waves))
                        return fail("unknown wave \"" + value + "\"");
                    inst.wave = value;
                    continue;
                }
                double v = 0;
                // Only pitch accepts note names as well as plain hertz: pitch=A2 is stored as 110.
                if (key == "pitch" ? !parsePitch(value, v) : !parseNumber(value, v))
                    return fail("bad value for " + key);
                inst.params[key] = v;
            }
            // Defining a name again replaces the instrument for notes already read too, since
            // notes refer to it by name.
            clip.instruments[w[1]] = inst;
        } else if (op == "note" || op == "seq") {
            if (w.size() < 2 || !clip.instruments.count(w[1]))
                return fail("unknown instrument \"" + (w.size() > 1 ? w[1] : "") + "\"");
            // Splits a chord such as C4+E4+G4 into three frequencies. The tokens -, x and X
            // succeed with an empty list, which makes renderNote use the instrument's own pitch.
            auto pitchList = [&](const std::string& token, std::vector<double>& freqs) {
                if (token == "-" || token == "x" || token == "X") return true;
                std::istringstream parts(token);
                for (std::string p; std::getline(parts, p, '+');) {
                    double hz = 0;
                    if (!parsePitch(p, hz)) return false;
                    freqs.push_back(hz);
                }
                return !freqs.empty();
            };
            if (op == "note") {
                if ((w.size() != 5 && w.size() != 6) || !numbers(2, 2) || num[3] <= 0)
                    return fail("note takes instrument, at, length, pitch [, velocity]");
                Note n{w[1], num[2], num[3], {}, 1};
                if (!pitchList(w[4], n.freqs)) return fail("bad pitch " + w[4]);
                if (w.size() == 6 && !numbers(5, 1)) return fail("bad velocity");
                if (w.size() == 6) n.velocity = num[5];
                clip.notes.push_back(n);
            } else {
                if ((w.size() != 5 && w.size() != 6) || !numbers(2, 3) || num[3] <= 0 ||
                    num[4] < 1 || num[4] > 64)
                    return fail("seq takes instrument, at, step, repeat [, velocity] | tokens");
                const double velocity = w.size() == 6 && numbers(5, 1) ? num[5] : 1.0;
                std::istringstream toks(tail);
                std::vector<std::string> tokens;
                for (std::string t; toks >> t;) tokens.push_back(t);
                if (tokens.empty()) return fail("seq without tokens after '|'");
                const double step = num[3];
                for (int r = 0; r < int(num[4]); ++r) {
                    // Each repeat starts one whole pattern later: with step 0.5 and four tokens,
                    // the second pass begins 2 beats after the first.
                    const double base = num[2] + r * step * double(tokens.size());
                    // Points into clip.notes, which may move on push_back, so it is set again
                    // right after each push. Resetting it per repeat means a pattern that opens
                    // with "_" does not lengthen a note from the previous pass.
                    Note* last = nullptr;
                    for (size_t i = 0; i < tokens.size(); ++i) {
                        const std::string& t = tokens[i];
                        if (t == ".") {
                            last = nullptr;
                            continue;
                        }
                        if (t == "_") {
                            // Each "_" adds one step to the note before it: "C4 _ _ ." at step 0.5
                            // gives one note 1.5 beats long. After a rest there is nothing to
                            // extend and it counts as silence.
                            if (last) last->len += step;
                            continue;
                        }
                        Note n{w[1], base + double(i) * step, step, {}, velocity};
                        // An accent is 30 percent stronger: velocity 0.6 becomes 0.78, while 0.9
                        // stops at 1.
                        if (t == "X") n.velocity = std::min(1.0, velocity * 1.3);
                        if (!pitchList(t, n.freqs)) return fail("bad token " + t);
                        clip.notes.push_back(n);
                        last = &clip.notes.back();
                    }
                }
            }
        } else {
            return fail("unknown statement \"" + op + "\"");
        }
    }
    if (clip.lengthBeats < 0 && clip.lengthSeconds < 0) {
        lineNo = 0;
        return fail("the clip has no length");
    }
    if (clip.notes.empty()) {
        lineNo = 0;
        return fail("the clip has no notes");
    }
    return true;
}

// Attack-decay-sustain-release, linear attack and exponential-ish decay and release.
double adsr(double t, double held, double a, double d, double s, double r) {
    double level;
    if (t < a)
        level = t / a;
    else if (d > 0)
        level = s + (1 - s) * std::exp(-(t - a) / d);
    else
        level = s;
    if (t >= held) {
        // The release starts from the level reached at the note's end, so a note shorter than its
        // attack does not jump. Held for 0.005 s with a 0.01 s attack, it falls from 0.5.
        double atRelease;
        if (held < a)
            atRelease = held / a;
        else if (d > 0)
            atRelease = s + (1 - s) * std::exp(-(held - a) / d);
        else
            atRelease = s;
        level = r > 0 ? atRelease * std::exp(-(t - held) / r) : 0;
        // After seven time constants about 0.1 percent is left, so the cut to zero is barely a
        // step. renderNote sizes a tone's ring with the same factor.
        if (t - held > r * 7) level = 0;
    }
    return level;
}

// Returns the sample for the current phase, then advances it, keeping it in 0 to 1 for the next
// call. The caller owns the phase, so pitch may change at every sample without a jump.
double oscillator(const std::string& wave, double& phase, double freq, double pulseWidth) {
    const double dt = freq / kRate;
    double v = 0;
    if (wave == "sine") {
        v = std::sin(2 * kPi * phase);
    } else if (wave == "tri") {
        // The triangle has corners but no jumps, so it goes without the correction the saw and
        // pulse need.
        v = 1.0 - 4.0 * std::fabs(phase - 0.5);
    } else if (wave == "saw") {
        v = 2.0 * phase - 1.0 - polyBlep(phase, dt);
    } else {  // square and pulse
        const double pw = wave == "square" ? 0.5 : pulseWidth;
        v = phase < pw ? 1.0 : -1.0;
        v += polyBlep(phase, dt);
        // The falling edge lies at phase pw; shifting the phase by 1 - pw moves that edge to zero,
        // where polyBlep expects it.
        v -= polyBlep(std::fmod(phase + 1.0 - pw, 1.0), dt);
    }
    phase += dt;
    phase -= std::floor(phase);
    return v;
}

// Renders one note at the oversampled rate into `out` from its start.
void renderNote(const Instrument& in, const Note& note, double beatSeconds, Random& rng,
                std::vector<double>& out) {
    const double held = note.len * beatSeconds;
    const double gain = in.get("gain", 0.5) * note.velocity;
    const auto& kind = in.kind;
    std::vector<double> freqs = note.freqs;
    // Filled before the octave shift, so the shift applies to an instrument's own pitch as well as
    // to written notes.
    if (freqs.empty()) freqs.push_back(in.get("pitch", 220.0));
    const double octave = std::pow(2.0, in.get("octave", 0));
    for (double& f : freqs) f *= octave;

    double ring = 0;  // seconds after the note's end that it may still sound
    if (kind == "tone")
        ring = in.get("r", 0.05) * 7;
    else if (kind == "kick")
        ring = in.get("decay", 0.3) * 7;
    else
        ring = std::max(in.get("decay", 0.2), in.get("r", 0.0)) * 7;
    const bool gated = kind == "tone";
    // A tone held for 1 s with r = 0.05 lasts 1 + 0.35 = 1.35 s. The cap keeps very long releases
    // within kMaxTail after the note's end.
    const double total = std::min((gated ? held : 0.0) + ring, held + kMaxTail);
    const size_t count = size_t(std::max(0.0, total) * kRate) + 1;
    // Bounding by the buffer size keeps the loops below inside it when a note starts near the end.
    const size_t n = std::min(count, out.size());

    if (kind == "tone") {
        const int voices = std::clamp(int(in.get("voices", 1)), 1, 7);
        const double detune = in.get("detune", 0);
        // The lower limits here keep later divisions away from zero; d needs none because adsr()
        // tests it.
        const double a = std::max(0.0005, in.get("a", 0.005)), d = in.get("d", 0.2);
        const double s = in.get("s", 0.7), r = std::max(0.002, in.get("r", 0.05));
        const double cutoff = in.get("lp", 0), envAmount = in.get("env", 0);
        const double filterDecay = std::max(0.001, in.get("fd", 0.15)), q = in.get("q", 0.2);
        const double sub = in.get("sub", 0), pw = in.get("pw", 0.3);
        const double bend = in.get("bend", 0), bendTime = std::max(0.001, in.get("bt", 0.05));
        const double vib = in.get("vib", 0), vibRate = in.get("vr", 5.5);
        const double hp = in.get("hp", 0);
        std::vector<double> phases(freqs.size() * size_t(voices));
        // Random start phases keep stacked voices from all beginning at the same point of the
        // wave.
        for (double& p : phases) p = rng.uniform();
        double subPhase = 0;
        Svf filter, highpass;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            // bend is in semitones and fades out, vib is in cents. With bend = 12 the note starts
            // an octave high; after bt seconds 4.4 semitones are left, a factor of about 1.29.
            const double pitchMod = std::pow(2.0, (bend * std::exp(-t / bendTime) +
                                                   vib / 100.0 * std::sin(2 * kPi * vibRate * t)) /
                                                      12.0);
            double v = 0;
            for (size_t f = 0; f < freqs.size(); ++f)
                for (int k = 0; k < voices; ++k) {
                    // Spreads voices evenly around the pitch: three voices with detune 20 sit at
                    // -10, 0 and +10 cents. A single voice is handled apart to avoid dividing by
                    // zero.
                    const double spread = voices > 1 ? (double(k) / (voices - 1) - 0.5) : 0.0;
                    const double freq =
                        freqs[f] * pitchMod * std::pow(2.0, spread * detune / 1200.0);
                    v += oscillator(in.wave, phases[f * size_t(voices) + size_t(k)], freq, pw);
                }
            // Signals with unrelated phases add in power, so the square root keeps loudness about
            // even: four oscillators are divided by 2.
            v /= std::sqrt(double(voices * int(freqs.size())));
            // The sub sine sits an octave below the first pitch of the chord. It is added after
            // the division, so its level does not depend on the number of voices.
            if (sub > 0) {
                v += sub * std::sin(2 * kPi * subPhase);
                subPhase += freqs[0] * pitchMod / 2 / kRate;
                subPhase -= std::floor(subPhase);
            }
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
            // The pitch falls towards f1: with the defaults it starts at 160 Hz and is near 89 Hz
            // after 0.04 s. The phase is summed step by step because multiplying a changing
            // frequency by t would bend the pitch wrongly.
            const double f = f1 + (f0 - f1) * std::exp(-t / sweep);
            phase += f / kRate;
            double v = std::sin(2 * kPi * phase) * std::exp(-t / decay);
            // Dividing by tanh(drive) maps a full-scale input back to 1, so drive changes the
            // shape and not the peak.
            v = std::tanh(v * drive) / std::tanh(drive);
            v += click * clickFilter.run(rng.bipolar(), 3000, 0.2).band * std::exp(-t / 0.004);
            // A ramp of 0.8 ms stops the note from starting with a step.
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
                // With 4 bursts spaced 0.011 s apart, t = 0.025 falls in burst 2, 0.003 s after
                // its start, so the level is about 0.37. The last burst starts at 0.033 s and uses
                // decay instead.
                env = k < bursts - 1 ? std::exp(-(t - k * spacing) / 0.003)
                                     : std::exp(-(t - (bursts - 1) * spacing) / decay);
            } else if (kind == "crackle") {
                // The chance per sample is rate / kRate, so about `rate` sparks start each second
                // at random times. A new spark replaces the level of the one still fading.
                if (rng.uniform() < rate / kRate) spark = 0.4 + 0.6 * rng.uniform();
                env = spark * (t < held ? 1.0 : std::exp(-(t - held) / decay));
                spark *= std::exp(-1.0 / (sparkDecay * kRate));
            } else {
                env = std::min(1.0, t / a) * std::exp(-std::max(0.0, t - a) / decay);
                if (in.get("hold", 0) > 0 && t < held) env = std::min(1.0, t / a);
                if (in.get("hold", 0) > 0 && t >= held) env = std::exp(-(t - held) / decay);
            }
            // Each filter is skipped at 0 and has its own state. lp defaults to 4500, so a
            // band-passed sound is also low-passed unless lp=0 is given.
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
            // The modulation depth fades on its own clock, so the note starts rich in overtones
            // and settles towards a plain sine.
            const double idx = index * std::exp(-t / indexDecay);
            double v = 0;
            for (size_t f = 0; f < freqs.size(); ++f) {
                const double mod = std::sin(2 * kPi * mp[f]);
                v += std::sin(2 * kPi * cp[f] + idx * mod);
                cp[f] += freqs[f] / kRate;
                // The modulator runs at ratio times the pitch: 220 Hz with the default 3.5 gives
                // 770 Hz.
                mp[f] += freqs[f] * ratio / kRate;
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
    // Leaving early also draws nothing from the generator.
    if (trem <= 0 && flicker <= 0) return;
    double level = 1, target = 1, clock = 0;
    for (size_t i = 0; i < buffer.size(); ++i) {
        const double t = double(i) / kRate;
        double m = 1;
        // The factor swings between 1 and 1 - trem, so it only lowers the level: trem = 0.4 moves
        // between 1 and 0.6. Time counts from the note's start, so the wobble starts afresh with
        // each note.
        if (trem > 0) m *= 1 - trem * 0.5 * (1 + std::sin(2 * kPi * tremRate * t));
        if (flicker > 0) {
            // A new target is chosen `flicker` times a second: about one in three is nearly dark,
            // up to 0.15, and the rest lie between 0.7 and 1.
            clock += flicker / kRate;
            if (clock >= 1) {
                clock -= 1;
                target = rng.uniform() < 0.35 ? 0.15 * rng.uniform() : 0.7 + 0.3 * rng.uniform();
            }
            // Moving 2 percent of the way per sample turns each switch into a short glide, which
            // avoids clicks.
            level += (target - level) * 0.02;
            m *= level;
        }
        buffer[i] *= m;
    }
}

// A small mono room: eight damped combs into four all-passes (the classic tunings).
void applyReverb(std::vector<double>& wet, double size) {
    static const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int passes[4] = {556, 441, 341, 225};
    // Size 0 to 1 gives feedback 0.70 to 0.98, always below 1, so the tail dies away.
    const double feedback = 0.70 + 0.28 * size, damp = 0.35;
    std::vector<std::vector<double>> cb(8), ab(4);
    std::vector<size_t> ci(8, 0), ai(4, 0);
    std::vector<double> store(8, 0);
    for (int k = 0; k < 8; ++k) cb[size_t(k)].assign(size_t(combs[k]), 0);
    for (int k = 0; k < 4; ++k) ab[size_t(k)].assign(size_t(passes[k]), 0);
    for (double& sample : wet) {
        // Scaled down because eight combs, each building up through its feedback, are summed.
        const double x = sample * 0.015;
        double y = 0;
        for (size_t k = 0; k < 8; ++k) {
            double& slot = cb[k][ci[k]];
            // Reading the slot before overwriting it is what makes the delay as long as the
            // buffer.
            const double o = slot;
            // This low-pass sits inside the feedback path, so high frequencies fade sooner than
            // low ones.
            store[k] = o * (1 - damp) + store[k] * damp;
            slot = x + store[k] * feedback;
            ci[k] = (ci[k] + 1) % cb[k].size();
            y += o;
        }
        for (size_t k = 0; k < 4; ++k) {
            double& slot = ab[k][ai[k]];
            const double o = slot;
            // The slot must be written before y is replaced, since both use the incoming value.
            slot = y + o * 0.5;
            y = o - y;
            ai[k] = (ai[k] + 1) % ab[k].size();
        }
        sample = y;
    }
}

// Leaves only the delayed signal in the buffer, without the original. The filter sits in the
// feedback path, so the first repeat keeps the full brightness and darkening starts with the
// second.
void applyEcho(std::vector<double>& wet, double delaySeconds, double feedback) {
    // At least one sample, so that the index and the modulo below stay valid.
    const size_t d = std::max<size_t>(1, size_t(delaySeconds * kRate));
    std::vector<double> line(d, 0);
    size_t idx = 0;
    double lp = 0;
    for (double& sample : wet) {
        const double delayed = line[idx];
        lp += (delayed - lp) * 0.35;  // each repeat a little darker
        line[idx] = sample + lp * feedback;
        idx = (idx + 1) % d;
        sample = delayed;
    }
}

// Silence reads as -120 instead of minus infinity.
double toDb(double v) { return v > 0 ? 20 * std::log10(v) : -120.0; }

}  // namespace

// Renders a clip from its source text. The same source and seed take the same path through every
// random draw. `out` is written only at the end, so a parse error or a silent clip leaves it
// untouched.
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
    // An exact multiple of kOversample, so decimation yields exactly outLength samples per lap.
    const size_t length = outLength * kOversample;
    // Room past the end for ringing notes, echo and reverb; a one-shot clip later drops it, while
    // a loop folds it back.
    const size_t tail = size_t((kMaxTail + 2.0) * kRate);
    std::vector<double> dry(length + tail, 0.0), send(length + tail, 0.0);

    uint32_t noteIndex = 0;
    for (const Note& note : clip.notes) {
        const Instrument& in = clip.instruments.at(note.inst);
        // A negative start wraps to a huge unsigned value, so the test below drops it as well.
        const size_t start = size_t(std::llround(note.at * beat * kRate));
        if (start >= length) continue;  // notes past the clip's end are dropped
        std::vector<double> voice(dry.size() - start, 0.0);
        // The running index gives each note its own stream, even for identical notes. Dropped
        // notes do not count, so only kept notes shift the streams of later ones.
        Random noteRng(seed * 2654435761u + ++noteIndex * 40503u);
        renderNote(in, note, beat, noteRng, voice);
        applyModulation(in, voice, noteRng);
        const double sendLevel = in.get("wet", 1.0);
        for (size_t i = 0; i < voice.size(); ++i) {
            dry[start + i] += voice[i];
            // "wet" scales only what the effects receive; the dry sound keeps its level.
            send[start + i] += voice[i] * sendLevel;
        }
    }
    if (clip.echoMix > 0) {
        // Works on a copy because the send itself is still needed. Echoes are added back to the
        // send so that the reverb hears them, which is why this step comes first.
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
        // The modulo lets a tail longer than the clip wrap several times: in a 1 s loop, sound at
        // 2.5 s lands at 0.5 s.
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
        // The filters must see every sample, including the three of four that are thrown away, or
        // their state would be wrong.
        for (Biquad& b : lowpass) v = b.run(v);
        if (i % kOversample == 0) {
            // One-pole high-pass near 20 Hz keeps the kick's weight and drops DC.
            const double y = v - dcIn + 0.9886 * dcOut;
            dcIn = v;
            dcOut = y;
            down.push_back(y);
        }
    }
    // Removes the first lap, in which the filters were still settling from silence.
    if (clip.loops) down.erase(down.begin(), down.begin() + long(outLength));
    down.resize(outLength);

    double mean = 0;
    for (double v : down) mean += v;
    mean /= double(std::max<size_t>(1, down.size()));
    // Takes out what offset remains, so it counts neither towards loudness nor against the limiter
    // on one side.
    for (double& v : down) v -= mean;

    // Loudness: the loudest 0.3 s window, so that short and long clips match by ear.
    const size_t window = std::min(down.size(), size_t(0.3 * kSampleRate));
    double loudest = 0, sum = 0;
    for (size_t i = 0; i < down.size(); ++i) {
        sum += down[i] * down[i];
        // A running sum: the new square enters and the one leaving the window is subtracted, so
        // the cost does not grow with the window. Only full windows are compared.
        if (i >= window) sum -= down[i - window] * down[i - window];
        if (i + 1 >= window) loudest = std::max(loudest, sum / double(window));
    }
    if (loudest <= 0) {
        if (error) *error = "the clip is silent";
        return false;
    }
    // Target RMS over measured RMS: level -14 is about 0.2, so a loudest window with RMS 0.1 is
    // scaled by about 2. Limiting and fades come later and may leave the result a little quieter.
    const double scale = std::pow(10.0, clip.level / 20.0) / std::sqrt(loudest);
    const double ceiling = std::pow(10.0, (kPeakCeilingDb - 0.1) / 20.0);
    const double knee = ceiling * 0.75;
    double peak = 0;
    for (double& v : down) {
        v *= scale;
        // Soft limit: transients above the knee bend towards the ceiling, never past it.
        const double m = std::fabs(v);
        // The curve leaves the knee with slope 1, so there is no corner. With a ceiling of 0.8 and
        // knee 0.6, an input of 0.8 gives 0.6 + 0.2 * tanh(1), about 0.75.
        if (m > knee)
            v = std::copysign(knee + (ceiling - knee) * std::tanh((m - knee) / (ceiling - knee)),
                              v);
        peak = std::max(peak, std::fabs(v));
    }
    // Loops are not faded, as that would leave a dip at the seam. Fading after the limiter can
    // only lower peaks.
    if (!clip.loops) {
        const size_t in = std::min(down.size(), size_t(clip.fadeIn * kSampleRate));
        const size_t fo = std::min(down.size(), size_t(clip.fadeOut * kSampleRate));
        for (size_t i = 0; i < in; ++i)
            down[i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(in));
        // Counts back from the end, so the very last sample becomes exactly zero.
        for (size_t i = 0; i < fo; ++i)
            down[down.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(fo));
    }
    out.samples.resize(down.size());
    double energy = 0;
    peak = 0;
    for (size_t i = 0; i < down.size(); ++i) {
        const long s = std::lround(std::clamp(down[i], -1.0, 1.0) * 32767.0);
        // The range is kept symmetric, so -32768 is not used.
        out.samples[i] = int16_t(std::clamp<long>(s, -32767, 32767));
        // Peak and RMS are measured on the rounded samples, so they describe what is stored. This
        // RMS covers the whole clip, so it can lie well below the level set for the loudest
        // window.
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
