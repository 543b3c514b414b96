#pragma once
// The boxes painted straight into the screen picture at the end of a round (the level) and
// of a game (the score), over whatever it shows.
#include <cstdint>

namespace zorvik {

class AnimationSet;
class CounterDisplay;

// The widths of the boxes grow with their value: digits of the value (0 counts as one)
// set 14 pixels apart.
int32_t boxExtraWidth(int32_t value);

// A white-framed black box, one digit step wider per digit after the first, with
// `counter` drawn in it at (counterX, counterY); the counter keeps its own place.
// `widthFor` (when larger) sizes the box instead, so that it covers a box painted before it.
void paintCounterBox(int32_t x, int32_t y, int32_t width, int32_t height, CounterDisplay& counter,
                     float counterX, float counterY, int32_t widthFor = 0);

// The level box shows the word LEVEL (frame 8 of the misc set) beside the level.
void paintLevelBox(CounterDisplay& level, AnimationSet& misc);
void paintScoreBox(CounterDisplay& score, int32_t widthFor = 0);

}  // namespace zorvik
