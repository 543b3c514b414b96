#pragma once
// The calendar in the player's time zone.
#include <ctime>

namespace zorvik {

namespace platform {

// `when` as local time into `out`; false (and `out` untouched) when it cannot be had.
bool localTime(std::time_t when, std::tm& out);

}  // namespace platform

}  // namespace zorvik
