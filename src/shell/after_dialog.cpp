/*
 * Runs after a modal dialog closes: re-bases the loop, holds keys still down and records whether
 * F1 is among them.
 */
#include "shell/after_dialog.h"

#include "engine/game_loop.h"
#include "engine/input.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace zorvik {

bool f1FromDialog = false;

void afterDialog(GameLoop& loop) {
    loop.rebase();
    inputState.holdKeysFromDialog();
    f1FromDialog = platform::keyboard().asyncKeyState(platform::vk::F1) != 0;
}

}  // namespace zorvik
