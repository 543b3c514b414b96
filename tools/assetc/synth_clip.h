#pragma once
// A clip description as parsed from its text (the statements are listed in synth.h).
#include <map>
#include <string>
#include <vector>

namespace assetc::synth {

struct Instrument {
    std::string kind;
    std::map<std::string, double> params;
    std::string wave = "saw";
    double get(const std::string& key, double fallback) const {
        auto it = params.find(key);
        return it == params.end() ? fallback : it->second;
    }
};

struct Note {
    std::string inst;
    double at = 0, len = 0;     // beats
    std::vector<double> freqs;  // empty: the instrument's own pitch
    double velocity = 1;
};

struct Clip {
    double tempo = 120;
    double lengthBeats = -1, lengthSeconds = -1;
    bool loops = false;
    double level = -14;
    double fadeIn = 0.003, fadeOut = 0.03;
    double reverbSize = 0, reverbMix = 0;
    double echoBeats = 0, echoFeedback = 0, echoMix = 0;
    std::map<std::string, Instrument> instruments;
    std::vector<Note> notes;
    double beatSeconds() const { return 60.0 / tempo; }
};

// Parses a whole description; on failure `error` names the line ("line 0" for what the
// clip as a whole lacks).
bool parseClip(const std::string& source, Clip& clip, std::string& error);

}  // namespace assetc::synth
