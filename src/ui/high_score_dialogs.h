#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scores/high_scores.h"

namespace zorvik {

// One row of a table of games: who or when, score, level, date, and whether its recording
// can be watched.
struct GameRow {
    std::string name;
    int32_t score = 0;
    int32_t level = 0;
    int64_t date = 0;
    bool watchable = false;
};

// Info → High scores (template 141): the table, best first; an empty table says so. A
// game whose row is `watchable` has a Watch button: the row it was pressed in, else -1.
int runHighScoresDialog(const HighScoreTable& table, const std::vector<bool>& watchable = {});
// Game → Watch a recording… (template 141 too): the kept games, at most ten, newest
// first; the row whose Watch was pressed, or -1.
int runRecordingsDialog(const std::vector<GameRow>& rows);

// A game that placed (template 142): asks for the player's name, offering `suggested`.
// Answers what was typed, or the suggestion when the field was left empty or the dialog
// could not be shown (`shown` then false).
std::string runHighScoreNameDialog(size_t place, int32_t score, const std::string& suggested,
                                   bool* shown = nullptr);

// "YYYY-MM-DD" of a date in seconds since 1970, in local time.
std::string highScoreDate(int64_t date);

}  // namespace zorvik
