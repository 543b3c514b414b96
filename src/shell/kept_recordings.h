#pragma once
// The player's finished games, kept as recordings in the data folder's "recordings"
// ($XDG_DATA_HOME/zorvik/recordings, %APPDATA%\Zorvik\recordings): each named by when the
// game ended (UTC) and its score, the last kKeptRecordings of them and every one that
// holds a place in the high-score table. A table entry points at its game's recording by
// the same date and score, so the scores file keeps its format.
#include <cstdint>
#include <string>
#include <vector>

namespace zorvik {

class BarGame;

namespace record {
struct Recording;
}

constexpr size_t kKeptRecordings = 50;
constexpr const char* kRecordingsFolder = "recordings";

// "recordings/2026-12-19_00-15-42_1701.zvr".
std::string recordingName(int64_t endedAt, int32_t score);

// The shell's recorder listens to the game from its construction to its end.
void startRecordingGames(BarGame& game);
void stopRecordingGames();

// Writes a finished game, then lets the oldest go beyond what is kept. A failure (a full
// disk) is said once per run; nothing else is lost.
void keepRecording(const record::Recording& recording, int64_t endedAt);

// When the last kept game of this score ended, for its high-score entry: true once per
// kept game.
bool takeKeptRecordingDate(int32_t score, int64_t& endedAt);

struct KeptRecording {
    std::string name;
    int64_t endedAt = 0;
    int32_t score = 0;
};
// The kept recordings by their names, newest first.
std::vector<KeptRecording> keptRecordings();

// Whether a kept recording of that name is there.
bool hasKeptRecording(const std::string& name);
// Plays a kept recording in the window; a damaged or missing one is said (once per file).
void watchKeptRecording(const std::string& name);
// Game → Watch a recording…: the newest kept games with their date, score and level.
void openRecordingsList();

}  // namespace zorvik
