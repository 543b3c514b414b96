#pragma once
#include <cstdint>
#include <string>

namespace zorvik {

class ButtonBar;
class BarGame;
class MainWindow;

// The shell's work around the main loop: start-up, the command table, the per-pass steps
// (best score, registration question, dialogs, F1) and shutdown. The entry point calls
// these at their places.
void shellFirstStartup();                  // switches, flags and the settings key
void shellSecondStartup();                 // identity, score report, best score, play time
void layoutButtonBar(ButtonBar& bar);      // the seven buttons of the column
void attachTextTable(MainWindow& window);  // localises menu and buttons
BarGame* createGame();                     // the game object, after the window exists
void actOnCommand(uint16_t command);       // one pending menu or button command
void shellPerPassSteps();                  // after the command of the pass
void shellShutdownStep();                  // the stored play time, the password wiped
// Points all three online endpoints at `baseUrl` for this run (--server); empty: the
// settings decide. Takes effect at the next start-up.
void setServerOverride(const std::string& baseUrl);

extern BarGame* game;

}  // namespace zorvik
