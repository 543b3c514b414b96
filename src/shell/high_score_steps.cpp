// The high-score steps of the shell.
#include "shell/high_score_steps.h"

#include <ctime>

#include "game/bar_game.h"
#include "platform/platform.h"
#include "platform/user_data.h"
#include "scores/high_scores.h"
#include "shell/kept_recordings.h"
#include "shell/settings_store.h"
#include "ui/high_score_dialogs.h"

namespace zorvik {

namespace {

// The game's gamesEnded count when a finished game was last looked at; a differing count means
// there is a new one.
uint64_t gamesLookedAt = 0;
bool namePending = false;
HighScore pendingGame;

}  // namespace

void loadHighScores() {
    highScores.load();
    namePending = false;
    gamesLookedAt = 0;
}

void noteFinishedGame(const BarGame& game, int32_t finishedScore) {
    const GameView view = game.view();
    // Calls repeat while the game stays idle, so the count is what limits each finished game to
    // one look. It is stored before the place is checked, so a game that did not place is not
    // looked at again either.
    if (view.gamesEnded == gamesLookedAt) return;
    gamesLookedAt = view.gamesEnded;
    if (highScores.placeFor(finishedScore) == 0) return;
    // The date of the game's kept recording, which the entry thereby points at.
    int64_t date = int64_t(std::time(nullptr));
    // Overwrites `date` only when a kept recording of this score is waiting; otherwise the current
    // time stands.
    takeKeptRecordingDate(finishedScore, date);
    pendingGame = HighScore{{}, finishedScore, view.lastGameLevel, date};
    namePending = true;
}

std::string suggestedPlayerName() {
    if (const char* login = settings.readString("lastLogin")) {
        // Without an '@', find() gives npos and substr() keeps the whole login. A cleaned name of
        // "?" counts as no name and falls through to the next source.
        std::string name =
            HighScoreTable::cleanName(std::string(login).substr(0, std::string(login).find('@')));
        if (name != "?") return name;
    }
    if (platform::UserData* data = platform::userData()) {
        std::string user = HighScoreTable::cleanName(data->userName());
        if (user != "?") return user;
    }
    return "Player";
}

bool askHighScoreName() {
    if (!namePending) return false;
    // Cleared before the dialog runs, so a call made while it is open returns at once instead of
    // asking twice.
    namePending = false;
    HighScore game = pendingGame;
    bool shown = false;
    game.name = runHighScoreNameDialog(highScores.placeFor(game.score), game.score,
                                       suggestedPlayerName(), &shown);
    if (highScores.add(game) != 0) highScores.save();
    return shown;
}

void openHighScores() {
    // Every game on the table whose recording is kept can be watched from it.
    std::vector<bool> watchable;
    for (const HighScore& g : highScores.games())
        watchable.push_back(hasKeptRecording(recordingName(g.date, g.score)));
    const int row = runHighScoresDialog(highScores, watchable);
    // A negative row means that no game was chosen to watch.
    if (row < 0) return;
    const HighScore& g = highScores.games()[size_t(row)];
    watchKeptRecording(recordingName(g.date, g.score));
}

}  // namespace zorvik
