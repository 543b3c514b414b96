#pragma once
#include <cstdint>

#include "graphics/counter.h"

// Program-wide values of the shell: the best score of this run, the switches and requests
// that the commands set between passes, and the play time kept across runs.

// The best score of this run; never shown. Its guarded value lives in `reportGuardWords`,
// the two words the score report will carry.
extern CounterDisplay bestScore;
extern uint32_t reportGuardWords[2];

extern bool soundEffectsOn;      // the sound-effects switch; command 40034 flips it
extern bool infoPending;         // open the info dialog at the end of this pass
extern uint32_t playTimeAtBest;  // playTimeThisRun when bestScore was last raised
extern uint32_t storedPlayTime;  // the "time" value that earlier runs stored

// Command identifiers of the menu and the buttons.
namespace command {
constexpr uint16_t kNewGame = 40001;
constexpr uint16_t kStart = 40028;
constexpr uint16_t kQuit = 40024;
constexpr uint16_t kGameRules = 40002;
constexpr uint16_t kCompetitionInfo = 40030;
constexpr uint16_t kMakerInfo = 40006;
constexpr uint16_t kRegister = 40007;
constexpr uint16_t kSendGame = 40031;
constexpr uint16_t kMakerSite = 40010;
constexpr uint16_t kClientSite = 40009;
constexpr uint16_t kSoundEffects = 40034;
}  // namespace command

// The settings key below the machine root: "SOFTWARE\tolvo\" and the title, blanks as
// underscores, cut to 99 characters.
void buildSettingsPath(const char* title, char* out, size_t capacity);
