/*
 * Keeps one table that pairs program-wide objects with the function that returns each to its
 * start-up state, so that a process can run the program more than once. resetProgramObjects walks
 * the table from top to bottom, and programObjects gives out a read-only view of the same entries,
 * so an added entry reaches both. The window, the game and a recording on show are not reset but
 * only checked, since their owners must have deleted them before the reset is called.
 */
#include "shell/program_objects.h"

#include <cstdio>

#include "data/asset_problems.h"
#include "data/data_file.h"
#include "engine/counter.h"
#include "engine/game_loop.h"
#include "engine/input.h"
#include "graphics/image.h"
#include "online/computer_id.h"
#include "online/config.h"
#include "online/http.h"
#include "online/recording_upload.h"
#include "online/score_report.h"
#include "scores/high_scores.h"
#include "shell/after_dialog.h"
#include "shell/commands.h"
#include "shell/settings_store.h"
#include "shell/shell_state.h"
#include "shell/watching.h"
#include "sound/sound_effect.h"
#include "ui/info_dialogs.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik {

namespace {

// The window and the game are deleted by endProgram, not here: one still alive means a
// run that did not end.
void checkGone(bool alive, const char* name) {
    // Only reports; the object is neither deleted nor its pointer cleared, and the reset goes on
    // with the entries that follow.
    if (alive) std::fprintf(stderr, "zorvik: program objects reset while %s exists\n", name);
}

// The order here is the order of the resets. The functions are lambdas without captures, as they
// have to convert to the plain function pointer in ProgramObject, so they reach their objects
// through the globals alone.
const ProgramObject kObjects[] = {
    {"data", "resourceArchive", [] { unmountArchive(); }},
    {"data", "assetProblems", [] { clearAssetProblems(); }},
    {"graphics", "screenImage",
     [] {
         // Emptying the image does not bring its palette back, so that is copied from a newly
         // constructed ScreenImage.
         screenImage.resize(0, 0);
         screenImage.setPalette(ScreenImage().currentPalette());
     }},
    {"engine", "inputState", [] { inputState.reset(); }},
    {"engine", "appState", [] { appState.foreground = true; }},
    {"engine", "playTimeThisRun", [] { playTimeThisRun = 0; }},
    {"engine", "tamperFlag", [] { tamperFlag = false; }},
    {"sound", "soundDevice",
     [] {
         // The device is released as well as unmuted: a mute left on by one run would otherwise
         // carry over into the next.
         soundDevice.release();
         soundDevice.muted = false;
     }},
    {"scores", "highScores", [] { highScores = HighScoreTable{}; }},
    {"ui", "textTable",
     [] {
         // Clearing the text alone would leave the table tied to the last run's window, so it is
         // detached first.
         textTable.detachWindow();
         textTable.clear();
     }},
    {"ui", "mainWindow", [] { checkGone(mainWindow != nullptr, "the window"); }},
    {"ui", "infoCaption", [] { infoCaption = nullptr; }},
    {"ui", "infoBody", [] { infoBody = nullptr; }},
    {"ui", "registrationOffered", [] { registrationOffered = false; }},
    {"ui", "registrationRequested", [] { registrationRequested = false; }},
    // Its guard words hold bestScore's value; the whole record is cleared at the next
    // start-up, the password now.
    {"online", "scoreReport", [] { online::wipeSecrets(online::scoreReport); }},
    {"online", "config", [] { online::config = online::OnlineConfig{}; }},
    {"online", "computerId", [] { online::computerId = {}; }},
    // Handles of the last run's backend, which is gone: forgotten, not closed.
    {"online", "rootHandle", [] { online::rootHandle = 0; }},
    {"online", "connectionHandle", [] { online::connectionHandle = 0; }},
    {"online", "bestRecording", [] { online::dropBestRecording(); }},
    {"shell", "settings", [] { settings.close(); }},
    {"shell", "bestScore", [] { bestScore.set(0); }},
    {"shell", "soundEffectsOn", [] { soundEffectsOn = true; }},
    {"shell", "infoPending", [] { infoPending = false; }},
    {"shell", "playTimeAtBest", [] { playTimeAtBest = 0; }},
    {"shell", "storedPlayTime", [] { storedPlayTime = 0; }},
    {"shell", "playTimeSaved", [] { playTimeSaved = 0; }},
    {"shell", "f1FromDialog", [] { f1FromDialog = false; }},
    {"shell", "game", [] { checkGone(game != nullptr, "a game"); }},
    {"shell", "watching", [] { checkGone(watching != nullptr, "a recording on show"); }},
};

}  // namespace

// The span points into the static table, so it stays valid for the whole program and needs no
// freeing.
std::span<const ProgramObject> programObjects() { return kObjects; }

void resetProgramObjects() {
    for (const ProgramObject& object : kObjects) object.reset();
}

}  // namespace zorvik
