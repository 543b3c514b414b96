#pragma once
// Info → Online high scores (template 143): the score server's top ten of this week, and
// at a press of the button beside its title, of all time. The lists load when the dialog
// opens ("Loading..." on its status line, the window painting on while the exchange
// blocks); when the server cannot be reached the last good answer is shown with its age,
// and a game offline says so. A listed game's Watch downloads its recording and hands it to
// the program to play.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorvik::online {

inline constexpr uint32_t kOnlineScoresDialog = 143;

// Control identifiers of the template.
namespace item {
inline constexpr uint16_t kListTitle = 1800;
inline constexpr uint16_t kOtherList = 1801;  // shows the other list
inline constexpr uint16_t kOnlineStatus = 1802;
inline constexpr uint16_t kOnlineCells = 2000;  // + 10 × row + column
}  // namespace item

// The columns of a row.
namespace column {
inline constexpr uint16_t kRank = 0;
inline constexpr uint16_t kName = 1;
inline constexpr uint16_t kScore = 2;
inline constexpr uint16_t kLevel = 3;
inline constexpr uint16_t kDate = 4;
inline constexpr uint16_t kWatch = 5;
inline constexpr uint16_t kVerdict = 6;
}  // namespace column

struct OnlineScoresHooks {
    // Plays a downloaded recording file in the window; false with the reason it cannot.
    std::function<bool(const std::vector<uint8_t>& file, std::string& why)> watch;
    // Seconds since 1970, UTC: when the lists came, and how old a kept answer is.
    std::function<int64_t()> now;
};

// Runs the dialog modally; 0 when it was closed or a game is being watched, -1 when it
// cannot be shown.
int runOnlineScoresDialog(const OnlineScoresHooks& hooks);

// "3 hours ago" for an age in seconds; a negative age (the clock was put back) is "a
// moment ago".
std::string ageText(int64_t seconds);

}  // namespace zorvik::online
