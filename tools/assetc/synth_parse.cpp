/*
 * Turns the text of a clip description into a Clip, one line at a time from top to bottom. Each
 * line loses its comment, is split at the bar into statement words and sequence tokens, and is
 * then dispatched on its first word. Settings overwrite fields of the clip, while notes and
 * sequences both end up as plain entries in one note list. Instruments are looked up by name, so
 * they must be defined before the lines that play them. The first error stops the parse and leaves
 * the clip partly filled.
 */
#include "synth_clip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace assetc::synth {

namespace {

// "A4" = 440 Hz; sharps '#', flats 'b'; or a plain frequency.
bool parsePitch(const std::string& text, double& hz) {
    // Semitones above C, indexed by letter from A, because octave numbers change at C and not at
    // A.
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
        if (i >= text.size()) return false;
        char* end = nullptr;
        const long octave = std::strtol(text.c_str() + i, &end, 10);
        if (*end != '\0' || octave < -1 || octave > 9) return false;
        // Octave -1 starts at 0, so A4 gives 5 * 12 + 9 = 69 and exactly 440 Hz, and F#3 gives 4 *
        // 12 + 6 = 54, about 185 Hz. An accidental may cross the octave: Cb4 is 59, the same as
        // B3.
        const int midi = int(octave + 1) * 12 + semis;
        hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        return true;
    }
    char* end = nullptr;
    hz = std::strtod(text.c_str(), &end);
    // The range test also turns away infinity and NaN, and the end test turns away trailing
    // characters.
    return *end == '\0' && hz > 0 && hz < 20000;
}

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole word must be a number, so "3x" fails, and so does a value that overflows to
    // infinity.
    return *end == '\0' && std::isfinite(value);
}

}  // namespace

bool parseClip(const std::string& source, Clip& clip, std::string& error) {
    std::istringstream in(source);
    std::string line;
    int lineNo = 0;
    // Always returns false so that a caller can report and leave in one statement. It reads lineNo
    // by reference, which is why the checks on the whole clip set it to 0 first.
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
                line.erase(i);
                break;
            }
        std::string tail;
        // The comment is already gone here, so a bar inside one is not seen. Keeping the tokens
        // out of the word list lets the statements below check their exact word count.
        if (auto bar = line.find('|'); bar != std::string::npos) {
            tail = line.substr(bar + 1);
            line.erase(bar);
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        const std::string& op = w[0];
        // Runs parallel to the words: num[i] is the value of w[i] once numbers() has accepted that
        // position, and stays 0 otherwise.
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
            // "1.5s" sets seconds and "16" sets beats, which at tempo 125 last 16 * 0.48 = 7.68 s.
            // A lone "s" becomes empty and is refused as a number. If both forms are given, the
            // renderer uses the seconds.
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
            // Held at 0.9 so that the repeats die away; out-of-range values are pulled in here and
            // not reported.
            clip.echoFeedback = std::clamp(num[2], 0.0, 0.9);
            clip.echoMix = std::clamp(num[3], 0.0, 1.0);
        } else if (op == "inst") {
            static const char* kinds[] = {"tone", "kick", "noise", "clap", "fm", "crackle"};
            if (w.size() < 3) return fail("inst takes a name and a kind");
            // The renderer only compares kind names and would leave an unknown kind silent, so it
            // has to be caught here.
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
                // Only pitch accepts note names, so pitch=A2 is stored as 110; other keys need
                // plain numbers. The key itself is stored unchecked, and the renderer looks up the
                // ones it uses.
                if (key == "pitch" ? !parsePitch(value, v) : !parseNumber(value, v))
                    return fail("bad value for " + key);
                inst.params[key] = v;
            }
            // Defining a name again replaces the instrument. Notes hold the name and are resolved
            // at render time, so earlier notes also play with the later definition.
            clip.instruments[w[1]] = inst;
        } else if (op == "note" || op == "seq") {
            if (w.size() < 2 || !clip.instruments.count(w[1]))
                return fail("unknown instrument \"" + (w.size() > 1 ? w[1] : "") + "\"");
            auto pitchList = [&](const std::string& token, std::vector<double>& freqs) {
                // These tokens succeed with an empty list, which the renderer takes as the
                // instrument's own pitch. "C4+E4+G4" gives three frequencies, and one bad part
                // fails the whole token.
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
                // Relies on the numbers() call just above having filled num[5].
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
                    // Rests and holds count as steps too: eight tokens at step 0.5 put the second
                    // pass 4 beats after the first.
                    const double base = num[2] + r * step * double(tokens.size());
                    // Reset for each pass, so a leading "_" does not stretch the note that ended
                    // the previous pass. The pointer goes into a vector that may reallocate, so it
                    // must be taken afresh after each push_back.
                    Note* last = nullptr;
                    for (size_t i = 0; i < tokens.size(); ++i) {
                        const std::string& t = tokens[i];
                        if (t == ".") {
                            last = nullptr;
                            continue;
                        }
                        if (t == "_") {
                            // With step 0.5, "C4 _ _" is one note of 1.5 beats. After a rest there
                            // is nothing to hold, and "_" is just a silent step.
                            if (last) last->len += step;
                            continue;
                        }
                        Note n{w[1], base + double(i) * step, step, {}, velocity};
                        // An accent is 30 percent louder but stops at full velocity: 0.6 becomes
                        // 0.78, 0.9 becomes 1.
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
    // Both lengths start at -1 and accepted ones are above 0, so a negative value means the
    // statement never came.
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

}  // namespace assetc::synth
