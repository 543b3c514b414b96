#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "scores/high_scores.h"

namespace zorvik {

// Info → High scores (template 141): the table, best first; an empty table says so.
void runHighScoresDialog(const HighScoreTable& table);

// A game that placed (template 142): asks for the player's name, offering `suggested`.
// Answers what was typed, or the suggestion when the field was left empty or the dialog
// could not be shown (`shown` then false).
std::string runHighScoreNameDialog(size_t place, int32_t score, const std::string& suggested,
                                   bool* shown = nullptr);

// "YYYY-MM-DD" of a date in seconds since 1970, in local time.
std::string highScoreDate(int64_t date);

}  // namespace zorvik
