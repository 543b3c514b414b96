// The shell's work around the main loop: start-up steps, the command table, the per-pass
// steps (best score, registration question, dialogs, F1) and the stored play time.
#include "shell/commands.h"

#include <algorithm>
#include <cstdio>

#include "engine/game_loop.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "game/bar_game.h"
#include "ui/main_window.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "shell/desktop.h"
#include "shell/settings_store.h"
#include "shell/shell_state.h"
#include "ui/button_bar.h"
#include "ui/info_dialogs.h"
#include "ui/text_table.h"

namespace zorvik {

BarGame* game = nullptr;

CounterDisplay bestScore;
uint32_t reportGuardWords[2] = {0, 0};
bool soundEffectsOn = true;
bool infoPending = false;
uint32_t playTimeAtBest = 0;
uint32_t storedPlayTime = 0;

namespace {

// Online steps. They belong to the online services, which are not built yet; each keeps
// its place in the order here so that they slot in without moving anything.
void refreshComputerIdentity() {}
void fillScoreReportStartupFields() {}
void openRegistrationDialog() {}
void openSendGameDialog() {}
void openWebPage(const char* /*pathAndQuery*/) {}

void requestInfo(const char* captionKey, const char* bodyKey) {
    infoCaption = textTable.lookup(captionKey);
    infoBody = textTable.lookup(bodyKey);
    infoPending = true;
}

void toggleSoundEffects() {
    if (mainWindow && mainWindow->handle()) {
        if (platform::Menu* menu = mainWindow->handle()->menu()) {
            if (platform::MenuItem* item = menu->findById(command::kSoundEffects))
                item->checked = !item->checked;
        }
    }
    soundEffectsOn = !soundEffectsOn;
}

}  // namespace

void buildSettingsPath(const char* title, char* out, size_t capacity) {
    if (capacity == 0) return;
    std::snprintf(out, capacity, "SOFTWARE\\tolvo\\%s", title ? title : "");
    for (char* p = out; *p; ++p) {
        if (*p == ' ') *p = '_';
    }
}

void shellFirstStartup() {
    soundEffectsOn = true;
    infoPending = false;
    registrationOffered = false;
    registrationRequested = false;
    char path[100];
    buildSettingsPath("Zorvik", path, sizeof path);
    // Without the key the game runs with no stored values and saves nothing.
    settings.open(path);
}

void shellSecondStartup() {
    refreshComputerIdentity();
    // The report's words start cleared (static storage); the online services will clear
    // the whole report here before the move.
    bestScore.relocate(&reportGuardWords[0], &reportGuardWords[1]);
    fillScoreReportStartupFields();
    bestScore.set(0);
    playTimeAtBest = 0;
    storedPlayTime = settings.readDword("time");
}

void layoutButtonBar(ButtonBar& bar) {
    struct Entry {
        const char* caption;
        uint16_t command;
        int32_t height;
    };
    // Fills the column from 2 to 300 exactly, beside the 300-pixel picture.
    static const Entry kButtons[] = {
        {"[bgrp_gamerules]", command::kGameRules, 38},
        {"[bgrp_compoinfo]", command::kCompetitionInfo, 49},
        {"[bgrp_reg]", command::kRegister, 38},
        {"[bgrp_clientwww]", command::kClientSite, 38},
        {"[bgrp_tolvowww]", command::kMakerSite, 38},
        {"[bgrp_send]", command::kSendGame, 49},
        {"", 0, 48},
    };
    bar.setColumn(401, 2, 130);
    for (const Entry& e : kButtons) bar.addButton(new BarButton(e.caption, e.command), e.height);
}

void attachTextTable(MainWindow& window) {
    textTable.attachWindow(window.handle());
    textTable.setButtonBar(&window.buttonBar);
    textTable.load(builtInTextTable());
}

BarGame* createGame() {
    auto* barGame = new BarGame(&appState);
    barGame->soundEffectsSwitch = &soundEffectsOn;
    game = barGame;
    return barGame;
}

void actOnCommand(uint16_t id) {
    BarGame* barGame = game;
    if (!barGame) return;
    switch (id) {
        case command::kNewGame: barGame->newGame(); break;
        case command::kStart:
            if (barGame->awaitingStart) {
                barGame->rebase();  // the time spent on the title is not caught up
                barGame->startRequested = true;
            }
            break;
        case command::kQuit:
            if (mainWindow) mainWindow->quit();
            break;
        case command::kGameRules:
            requestInfo("[txt_info_gamerules_head]", "[txt_info_gamerules_body]");
            break;
        case command::kCompetitionInfo:
            requestInfo("[txt_info_compoinfo_head]", "[txt_info_compoinfo_body]");
            break;
        case command::kMakerInfo:
            requestInfo("[txt_info_tolvo_head]", "[txt_info_tolvo_body]");
            break;
        case command::kRegister:
            if (barGame->idle) registrationRequested = true;
            break;
        case command::kSendGame:
            openSendGameDialog();
            barGame->rebase();
            break;
        case command::kMakerSite: openWebPage("/redirect.asp?gameid=36&button=tolvo"); break;
        case command::kClientSite: openWebPage("/redirect.asp?gameid=36&button=client"); break;
        case command::kSoundEffects: toggleSoundEffects(); break;
        default: desktopCommand(id); break;  // 0 is the blank filler button
    }
}

void shellPerPassSteps() {
    BarGame* barGame = game;
    if (!barGame) return;
    Scene* scene = barGame->currentScene();
    const bool held = scene && scene->onHold;
    // A score of 0 never beats the initial best, so it never asks. The finished game's
    // score is kept by the game as well, so a new game started in the same tick as the
    // hold ended does not lose a new best.
    if (barGame->idle && !held) {
        const int32_t finished = std::max(barGame->score(), barGame->lastGameScore);
        barGame->lastGameScore = 0;
        if (finished > bestScore.get()) {
            bestScore.set(finished);
            playTimeAtBest = playTimeThisRun;
            registrationOffered = true;
        }
    }
    if (registrationOffered) {
        barGame->run();  // the picture behind the question is current
        runRegistrationQuestion();
        registrationOffered = false;
        barGame->rebase();
        // Keys that answered the question must not act on the picture behind it. That is
        // the game-over scene, unless a new game was chosen during its holds: then it is
        // the title, and a hold left on the game-over scene would delay the next game's.
        Scene* behind = barGame->currentScene();
        (behind ? behind : &barGame->gameOverScene)->hold(20);
    }
    if (registrationRequested) {
        if (bestScore.get() > 0) {
            openRegistrationDialog();
            barGame->rebase();
        }
        registrationRequested = false;
    }
    if (infoPending) {
        runInfoDialog();
        infoPending = false;
        barGame->rebase();
    }
    // Polled whichever window has the focus, on every pass that finds it down.
    if (platform::keyboard().asyncKeyState(platform::vk::F1) != 0) barGame->newGame();
}

void shellShutdownStep() {
    // Only finished stretches of play count: the stopwatch adds a game's time when the
    // play scene stops being current, so a game closed mid-play adds nothing.
    settings.writeDword("time", playTimeThisRun + storedPlayTime);
}

}  // namespace zorvik
