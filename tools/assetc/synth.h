#pragma once
// The sound clips' synthesiser. A clip is described in a small text file, one statement a
// line ('#' starts a comment); times are in beats of the clip's tempo:
//
//   tempo 125                 beats per minute (default 120)
//   length 16                 clip length in beats, or "length 1.5s" in seconds
//   loop                      the clip repeats: tails wrap round to its start, no fades
//   level -14                 loudness: RMS of the loudest 0.3 s, dBFS (default -14)
//   fade 0.003 0.04           fade-in and fade-out of a one-shot, seconds
//   reverb 0.5 0.2            room size 0..1, wet level
//   echo 0.75 0.35 0.3        delay in beats, feedback, wet level
//   inst <name> <kind> key=value ...
//   note <inst> <at> <len> <pitch> [velocity]
//   seq <inst> <at> <step> <repeat> [velocity] | <token> <token> ...
//
// Kinds: tone (oscillators through an envelope and a resonant filter), kick, noise, clap,
// fm (two-operator bells and glass), crackle (random sparks). A pitch is a note name (A4,
// F#3, Bb2), a frequency in Hz, or "-" for the instrument's own. Sequence tokens: "." rest,
// "x" a hit, "X" an accented hit, a note name or a chord "C4+E4+G4", "_" holds the
// previous token one step longer.
//
// A '#' at the start of a word begins a comment, so F#3 stays a note.
//
// Everything is rendered at four times the output rate, low-passed below 4.5 kHz, taken
// down to 11025 Hz, freed of DC, brought to the loudness and kept under -1 dBFS.
#include <cstdint>
#include <string>
#include <vector>

namespace assetc {

struct RenderedClip {
    std::vector<int16_t> samples;   // 11025 Hz mono
    bool loops = false;
    double peakDb = 0;              // highest |sample| in dBFS
    double rmsDb = 0;               // RMS of the whole clip in dBFS
};

// `seed` makes the noise of each clip its own and the same on every build.
bool renderClip(const std::string& source, uint32_t seed, RenderedClip& out,
                std::string* error);

constexpr double kPeakCeilingDb = -1.0;

}  // namespace assetc
