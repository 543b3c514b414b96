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
// A pitch is a note name (A4, F#3, Bb2), a frequency in Hz, or "-" for the instrument's
// own. Sequence tokens: "." rest, "x" a hit, "X" an accented hit, a note name or a chord
// "C4+E4+G4", "_" holds the previous token one step longer. Times in keys are seconds.
//
// Kinds and their keys (defaults in brackets):
//   every kind  gain [0.5], wet: share sent to echo and reverb [1], pitch [220 Hz],
//               octave shift [0], trem: tremolo depth 0..1 with tr: its rate [6 Hz],
//               flicker: random on-off changes per second, as of a failing tube [0]
//   tone        wave=sine|tri|saw|square|pulse [saw], pw: pulse width [0.3], voices [1]
//               with detune: their spread in cents [0], a d s r [0.005 0.2 0.7 0.05],
//               lp: resonant low-pass in Hz, 0 off [0], env: Hz added to lp at the start,
//               fading over fd [0, 0.15], q: resonance 0..0.97 [0.2], hp [0], sub: a sine an
//               octave down [0], bend: semitones off at the start, back over bt [0, 0.05],
//               vib: vibrato in cents at vr [0, 5.5 Hz]; sounds while held, then r
//   kick        f0 -> f1: pitch sweep over sweep [160 -> 48 Hz, 0.04], decay [0.3],
//               click [0.3], drive [1.5]
//   noise       bp: band-pass centre with q [off, 0.3], lp [4500], hp [0], a [0.001],
//               decay [0.1], hold=1 keeps it up while the note is held
//   clap        the noise keys, plus bursts [4] slaps spacing apart [0.011]
//   crackle     rate: sparks per second [60] of length spark [0.003] while held, then
//               decay; lp, hp
//   fm          ratio: modulator to carrier [3.5], index [2] fading over idecay [0.2],
//               a [0.001], decay [0.5]
// Struck kinds ring for about seven times their decay, at most 4 s past the note.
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
    std::vector<int16_t> samples;  // 11025 Hz mono
    bool loops = false;
    double peakDb = 0;  // highest |sample| in dBFS
    double rmsDb = 0;   // RMS of the whole clip in dBFS
};

// `seed` makes the noise of each clip its own and the same on every build.
bool renderClip(const std::string& source, uint32_t seed, RenderedClip& out, std::string* error);

constexpr double kPeakCeilingDb = -1.0;

}  // namespace assetc
