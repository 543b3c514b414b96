#pragma once
#include <cstdint>

namespace zorvik {

// The player's two sound levels, kept in the settings as "effectsVolume" and "musicVolume"
// (0 to 100; a missing value is full volume).
void loadSoundLevels();
// Settings → Volume…: the dialog, and the levels stored on OK.
void openVolumeDialog();

}  // namespace zorvik
