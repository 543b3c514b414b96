// The shell's work around the main loop: start-up steps, the command table, the per-pass
// steps (best score, registration question, dialogs, F1) and the stored play time.
#include "shell/commands.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/asset_problems.h"
#include "engine/game_loop.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "game/bar_game.h"
#include "online/computer_id.h"
#include "online/config.h"
#include "online/online_dialogs.h"
#include "online/online_scores_dialog.h"
#include "online/pages.h"
#include "online/score_report.h"
#include "platform/dialogs.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "shell/after_dialog.h"
#include "shell/desktop.h"
#include "shell/high_score_steps.h"
#include "shell/kept_recordings.h"
#include "shell/settings_store.h"
#include "shell/shell_state.h"
#include "shell/sound_levels.h"
#include "shell/watching.h"
#include "ui/button_bar.h"
#include "ui/info_dialogs.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik {

BarGame* game = nullptr;

CounterDisplay bestScore;
bool soundEffectsOn = true;
bool infoPending = false;
uint32_t playTimeAtBest = 0;
uint32_t storedPlayTime = 0;
uint32_t playTimeSaved = 0;

namespace {

// Adds the play time not yet saved to the stored value as it is now: a crash then loses at
// most the game in progress, and copies of the program sharing the settings add up instead
// of overwriting each other. Unsaved time stays pending for the next try.
void savePlayTime() {
    if (settings.addDword("time", playTimeThisRun - playTimeSaved)) playTimeSaved = playTimeThisRun;
}

std::string serverOverride;  // --server: all three endpoints for this run

// The endpoints and the report key from the settings key; what is not there keeps its
// default. A damaged key is reported and not used.
void loadOnlineSettings() {
    online::OnlineConfig c;
    if (const char* v = settings.readString(online::kWebServerValue)) c.webServer = v;
    if (const char* v = settings.readString(online::kRedirectServerValue)) c.redirectServer = v;
    if (const char* v = settings.readString(online::kScoreServerValue)) c.scoreServer = v;
    if (const char* v = settings.readString(online::kReportKeyValue)) {
        if (auto key = report::parseKey(v))
            c.key = *key;
        else
            std::fprintf(stderr, "zorvik: setting %s is not 16 hex digits; the default is used\n",
                         online::kReportKeyValue);
    }
    if (!serverOverride.empty()) c.webServer = c.redirectServer = c.scoreServer = serverOverride;
    online::config = c;
}

void refreshComputerIdentity() { online::refreshComputerId(); }

void fillScoreReportStartupFields() {
    online::ScoreReport& r = online::scoreReport;
    r.gameId = report::kGameId;
    r.versionGameId = 1;
    r.loginName[0] = '\0';
    r.password[0] = '\0';
    r.score = 0;
    if (const char* last = settings.readString("lastLogin")) online::copyField(r.loginName, last);
}

void openRegistrationDialog() {
    online::RegistrationHooks hooks;
    hooks.bestScore = bestScore.get();
    hooks.playTimeAtBest = playTimeAtBest;
    hooks.totalPlayTime = playTimeThisRun + storedPlayTime;
    hooks.clearScores = [] {
        if (game) game->clearScores();
        bestScore.set(0);
    };
    hooks.storeLastLogin = [](const std::string& login) {
        settings.writeString("lastLogin", login.c_str());
    };
    online::runRegistrationDialog(hooks);
}

void tellNoScoreYet() {
    platform::dialogs().messageBox(textTable.lookup("[reg_noscore_body]"),
                                   textTable.lookup("[reg_noscore_head]"),
                                   platform::MessageButtons::Ok);
}

void openSendGameDialog() { online::runSendGameDialog(); }

// Info → Online high scores; a listed game's recording plays in the window.
void openOnlineScores() {
    online::OnlineScoresHooks hooks;
    hooks.watch = [](const std::vector<uint8_t>& file, std::string& why) {
        return startWatching(file, why);
    };
    online::runOnlineScoresDialog(hooks);
}

void openWebPage(const char* pathAndQuery) {
    std::string base = online::config.redirectServer;
    while (!base.empty() && base.back() == '/') base.pop_back();
    online::openUrl(base + pathAndQuery);
}

// The redirect page that sends the player on to the site behind a button.
void openRedirect(const char* button) {
    openWebPage(
        ("/redirect.asp?gameid=" + std::to_string(report::kGameId) + "&button=" + button).c_str());
}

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
    f1FromDialog = false;
    registrationOffered = false;
    registrationRequested = false;
    char path[100];
    buildSettingsPath("Zorvik", path, sizeof path);
    // Without the key the game runs with no stored values and saves nothing.
    settings.open(path);
}

void shellSecondStartup() {
    loadOnlineSettings();
    refreshComputerIdentity();
    // The best score is parked outside the record while it is cleared: a guard whose words
    // were zeroed under it would raise the tamper flag (a second start-up in one process).
    uint32_t parked[2] = {0, 0};
    bestScore.relocate(&parked[0], &parked[1]);
    online::clearScoreReport(online::scoreReport);
    bestScore.relocate(&online::scoreReport.guardValueWord, &online::scoreReport.guardCheckWord);
    fillScoreReportStartupFields();
    bestScore.set(0);
    playTimeAtBest = 0;
    storedPlayTime = settings.readDword("time");
    playTimeSaved = 0;
    loadHighScores();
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
    // The game goes on without what it could not read, but the player is told once why the
    // picture or a figure is missing.
    if (!assetProblems().empty() && platform::services().dialogs) {
        std::string text =
            "Some of the game's files could not be read; it is damaged and may show "
            "wrongly. Reinstalling it should help.\n";
        for (const std::string& p : assetProblems()) text.append("\n").append(p);
        platform::dialogs().messageBox(text, "Zorvik", platform::MessageButtons::Ok);
        afterDialog(*barGame);
    }
    barGame->setSoundEffectsSwitch(&soundEffectsOn);
    game = barGame;
    startRecordingGames(*barGame);
    return barGame;
}

namespace {

// The window's own commands go on under a recording on show; the game's end it.
bool keepsRecordingOnShow(uint16_t id) {
    return (id >= command::kZoom1 && id <= command::kZoomLast) || id == command::kZoomIn ||
           id == command::kZoomOut || id == command::kZoomReset || id == command::kFillScreen ||
           id == command::kScreenshot || id == command::kSoundEffects || id == command::kVolume ||
           id == command::kAttractSound;
}

}  // namespace

void actOnCommand(uint16_t id) {
    BarGame* barGame = game;
    if (!barGame) return;
    if (watching && !keepsRecordingOnShow(id)) stopWatching();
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
            afterDialog(*barGame);
            break;
        case command::kMakerSite: openRedirect("tolvo"); break;
        case command::kClientSite: openRedirect("client"); break;
        case command::kSoundEffects: toggleSoundEffects(); break;
        case command::kHighScores:
            openHighScores();
            afterDialog(*barGame);
            break;
        case command::kWatchRecording:
            openRecordingsList();
            afterDialog(*barGame);
            break;
        case command::kOnlineScores:
            openOnlineScores();
            afterDialog(*barGame);
            break;
        case command::kVolume:
            openVolumeDialog();
            afterDialog(*barGame);
            break;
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
        const int32_t finished = std::max(barGame->score(), barGame->view().lastGameScore);
        noteFinishedGame(*barGame, finished);
        barGame->forgetLastGameScore();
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
        afterDialog(*barGame);
        // Keys that answered the question must not act on the picture behind it. That is
        // the game-over scene, unless a new game was chosen during its holds: then it is
        // the title, and a hold left on the game-over scene would delay the next game's.
        barGame->holdPicture(20);
    }
    if (registrationRequested) {
        if (bestScore.get() > 0) {
            openRegistrationDialog();
            afterDialog(*barGame);
        } else {
            // Chosen with nothing to register: say so rather than do nothing.
            tellNoScoreYet();
            afterDialog(*barGame);
        }
        registrationRequested = false;
    }
    // After the registration question and its dialog, so both can follow one game.
    if (askHighScoreName()) {
        afterDialog(*barGame);
        // As after the question: the keys that typed the name must not act on the game.
        barGame->holdPicture(20);
    }
    if (infoPending) {
        runInfoDialog();
        infoPending = false;
        afterDialog(*barGame);
    }
    // Polled whichever window has the focus, on every pass that finds it down.
    // An F1 held since a dialog waits for its release.
    if (platform::keyboard().asyncKeyState(platform::vk::F1) != 0) {
        if (!f1FromDialog) barGame->newGame();
    } else {
        f1FromDialog = false;
    }
    // The stopwatch has added a finished game's time.
    if (playTimeThisRun != playTimeSaved) savePlayTime();
}

void shellShutdownStep() {
    // Only finished stretches of play count: the stopwatch adds a game's time when the
    // play scene stops being current, so a game closed mid-play adds nothing. Written even
    // when nothing is left to add, so that a first run leaves its "time".
    savePlayTime();
    // The password lives in memory for the run only.
    online::wipeSecrets(online::scoreReport);
}

void setServerOverride(const std::string& baseUrl) { serverOverride = baseUrl; }

}  // namespace zorvik
