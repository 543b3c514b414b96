// Temporary shell steps until the game lands: an empty game with no scene.
#include "shell/commands.h"

#include "engine/game_loop.h"
#include "engine/input.h"

GameLoop* game = nullptr;

namespace {
class EmptyGame : public GameLoop {
public:
    EmptyGame() : GameLoop(&appState) {}
    void update() override {}
};
}  // namespace

void shellFirstStartup() {}
void shellSecondStartup() {}
void layoutButtonBar(ButtonBar&) {}
void attachTextTable(MainWindow&) {}
GameLoop* createGame() { return new EmptyGame(); }
void actOnCommand(uint16_t) {}
void shellPerPassSteps() {}
void shellShutdownStep() {}
