#include "shell/program_objects.h"

#include <cstdio>

#include "data/data_file.h"
#include "engine/counter.h"
#include "engine/game_loop.h"
#include "engine/input.h"
#include "graphics/image.h"
#include "online/computer_id.h"
#include "online/config.h"
#include "online/score_report.h"
#include "shell/commands.h"
#include "shell/settings_store.h"
#include "shell/shell_state.h"
#include "sound/sound_effect.h"
#include "ui/info_dialogs.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik {

void resetProgramObjects() {
    if (game || mainWindow)
        std::fprintf(stderr, "zorvik: program objects reset while a game or window exists\n");

    unmountArchive();
    screenImage.resize(0, 0);
    screenImage.setPalette(ScreenImage().currentPalette());

    inputState.reset();
    appState.foreground = true;
    playTimeThisRun = 0;
    tamperFlag = false;

    soundDevice.release();
    soundDevice.muted = false;

    textTable.detachWindow();
    textTable.clear();
    infoCaption = nullptr;
    infoBody = nullptr;
    registrationOffered = false;
    registrationRequested = false;

    settings.close();
    bestScore.set(0);  // its words stay in the score report, cleared at the next start-up
    online::wipeSecrets(online::scoreReport);
    online::config = online::OnlineConfig{};
    online::computerId = {};
    soundEffectsOn = true;
    infoPending = false;
    playTimeAtBest = 0;
    storedPlayTime = 0;
}

}  // namespace zorvik
