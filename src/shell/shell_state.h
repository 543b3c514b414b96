#pragma once
#include <cstdint>

#include "engine/counter.h"
#include "ui/command_ids.h"

namespace zorvik {

// Program-wide values of the shell: the best score of this run, the switches and requests
// that the commands set between passes, and the play time kept across runs.

// The best score of this run; never shown. Its guarded value lives in the two guard words
// of the score report.
extern CounterDisplay bestScore;

extern bool soundEffectsOn;      // the sound-effects switch; command 40034 flips it
extern bool infoPending;         // open the info dialog at the end of this pass
extern uint32_t playTimeAtBest;  // playTimeThisRun when bestScore was last raised
extern uint32_t storedPlayTime;  // the "time" value that earlier runs stored
extern uint32_t playTimeSaved;   // the part of playTimeThisRun already added to "time"

// The settings key below the machine root: "SOFTWARE\tolvo\" and the title, blanks as
// underscores, cut to 99 characters.
void buildSettingsPath(const char* title, char* out, size_t capacity);

}  // namespace zorvik
