// Start-up, the main loop and shutdown, in the order the rest of the program relies on.
#include "shell/entry.h"

#include <cstdio>
#include <cstdlib>

#include "game/bar_game.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "shell/commands.h"
#include "shell/desktop.h"
#include "shell/sound_levels.h"
#include "shell/kept_recordings.h"
#include "shell/watching.h"
#include "sound/sound_effect.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik {

namespace {

bool debugLog() {
    static const bool on = std::getenv("ZORVIK_DEBUG") != nullptr;
    return on;
}

}  // namespace

void startProgram() {
    shellFirstStartup();

    // The key press that started the program must not reach the game.
    while (platform::keyboard().asyncKeyState(platform::vk::Return) != 0)
        platform::clock().sleepMs(1);

    shellSecondStartup();

    mainWindow = new MainWindow("Zorvik");
    mainWindow->setMenuResource(128);
    mainWindow->setIconResource(341);
    mainWindow->setPictureSize(400, 300);
    layoutButtonBar(mainWindow->buttonBar);
    loadDesktopSettings(*mainWindow);
    mainWindow->create();
    // The sound device belongs to the window it was opened for.
    soundDevice.create(mainWindow->handle());
    loadSoundLevels();
    attachTextTable(*mainWindow);
    setUpDesktopMenu(*mainWindow);
    game = createGame();
    watchStartupRecording();  // zorvik FILE
}

void runPass() {
    mainWindow->pumpMessages();
    if (watching && watching->kind == Watching::Kind::Watch) {
        // The player's game is frozen while a recording plays in its place.
        watchingPass();
    } else {
        desktopPassStart();
        game->run();
        watchingPass();  // the title's attract mode shows over the title
    }
    mainWindow->present();
    uint16_t command = mainWindow->takeCommand();
    if (command != 0) {
        if (debugLog()) std::fprintf(stderr, "zorvik: command %u\n", unsigned(command));
        actOnCommand(command);
    }
    shellPerPassSteps();
    attractPassEnd();
}

void endProgram() {
    endWatching();
    stopRecordingGames();
    shellShutdownStep();
    textTable.detachWindow();
    delete mainWindow;
    mainWindow = nullptr;
    delete game;
    game = nullptr;
}

int zorvikMain() {
    startProgram();
    // A window that could not be opened ends the program at once, and not as a success.
    const bool opened = mainWindow->handle() && mainWindow->handle()->exists();
    while (!mainWindow->isQuitting()) runPass();
    endProgram();
    return opened ? 0 : 1;
}

}  // namespace zorvik
