#pragma once
#include <cstdint>

#include "platform/controls.h"

namespace zorvik {

// The dialog of template 390: each action with its key and pad button, changed by pressing
// the new one. True with the new controls in `controls` when the player chose OK.
bool runControlsDialog(platform::Controls& controls);

constexpr uint32_t kControlsTemplate = 390;

}  // namespace zorvik
