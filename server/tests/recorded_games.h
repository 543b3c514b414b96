#pragma once
// Recorded games for the server tests: made by the real zorvik-headless from a key script,
// read with the recording format's own reader.

#include <filesystem>
#include <functional>
#include <string>

#include "record/recording.h"

namespace zorvik::server::test {

// One guest served three drinks, one served one, then nothing until the third warning:
// 81 points on level 1, the game over in tick 876, a registration 30680 ms into the run.
inline constexpr const char* kHonestScript =
    "ticks 1100\n@3 space\n@60 down\n@70 space\n@72 space\n@74 space\n@150 space\n";
inline constexpr int kHonestSeed = 1;

// Plays a key script in the real headless runner and returns the recording of its game.
std::string recordGame(const std::filesystem::path& dir, const std::string& script = kHonestScript,
                       int seed = kHonestSeed);
// The recording read back (a test failure when it is not one).
record::Recording decoded(const std::string& bytes);

// Polls `done` until it holds, for two minutes at most: no test here counts on a speed.
bool eventually(const std::function<bool()>& done);

}  // namespace zorvik::server::test
