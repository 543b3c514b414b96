#pragma once
#include <cstdint>
#include <string>

namespace zorvik {

class BarGame;

// The local high-score table around the main loop: loaded at start-up, each finished game
// looked at once, the name asked for after the registration question, and the table shown
// from the Info menu.
void loadHighScores();
// Called while the game is idle and its scene not on hold, with the finished game's score.
void noteFinishedGame(const BarGame& game, int32_t finishedScore);
// Asks for the name of a game that placed, enters it and saves the table. True when the
// dialog was on screen (without one the game is entered under the offered name).
bool askHighScoreName();
void openHighScores();
// The name offered: the part before the '@' of the last login, else the user's name.
std::string suggestedPlayerName();

}  // namespace zorvik
