#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zorvik {

namespace record {
struct Recording;
}

// A recording file's bytes; false with a message on standard error when it cannot be read.
bool readRecordingFile(const std::string& path, std::vector<uint8_t>& bytes);

// Re-plays a recording file on the headless backend and writes the state line of each of
// its ticks to `out`, then the verdict line on standard error. 0 on a match, 1 on a
// mismatch or refusal, 2 when the file cannot be read.
int playRecording(const std::string& path, std::ostream& out);

// Re-plays a recording file as fast as it goes, without drawing or state lines, and
// writes one line: the re-played score, level, warnings, ticks, play time and the verdict.
// 0 on a match, 1 on a mismatch or refusal, 2 when the file cannot be read.
int verifyRecording(const std::string& path, std::ostream& out);

// Writes the games of a run: one to `path`, several to numbered files beside it
// (game.zvr: game-1.zvr, game-2.zvr, ...), saying which on standard error. False when a
// file cannot be written or there is no game.
bool writeRecordings(const std::vector<record::Recording>& games, const std::string& path);

}  // namespace zorvik
