#pragma once
#include <cstdint>

namespace zorvik {

// Command identifiers of the menu and the buttons: one table for the menu template, the
// button column, the shell that acts on them and the game, which issues the start command.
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
constexpr uint16_t kVolume = 40071;          // Settings → Volume…
constexpr uint16_t kHighScores = 40072;      // Info → High scores
constexpr uint16_t kWatchRecording = 40073;  // Game → Watch a recording…
constexpr uint16_t kOnlineScores = 40074;    // Info → Online high scores
// The desktop's own: zoom (kZoom1 + n - 1 is n×), full screen, pause, controls, screenshot.
constexpr uint16_t kZoom1 = 40201;
constexpr uint16_t kZoomLast = 40216;
constexpr uint16_t kZoomIn = 40220;
constexpr uint16_t kZoomOut = 40221;
constexpr uint16_t kZoomReset = 40222;
constexpr uint16_t kFillScreen = 40223;
constexpr uint16_t kPause = 40224;
constexpr uint16_t kAutoPause = 40225;
constexpr uint16_t kControls = 40226;
constexpr uint16_t kScreenshot = 40227;
constexpr uint16_t kAttractSound = 40228;  // Settings → Sound in the attract mode
}  // namespace command

}  // namespace zorvik
