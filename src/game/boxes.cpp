/*
 * Paints the level and score boxes straight into screenImage. Both go through paintCounterBox,
 * which sizes the box by the digits of its value, frames it and borrows the counter to draw the
 * number.
 */
#include "game/boxes.h"

#include <algorithm>

#include "engine/counter.h"
#include "graphics/animation_set.h"
#include "graphics/image.h"

namespace zorvik {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

}  // namespace

int32_t boxExtraWidth(int32_t value) {
    int32_t digits = 1;
    // Values below 10, negative ones included, count as one digit and add nothing; 250 is divided
    // twice, so its 3 digits add 28.
    for (int64_t v = value; v >= 10; v /= 10) ++digits;
    return 14 * (digits - 1);
}

void paintCounterBox(int32_t x, int32_t y, int32_t width, int32_t height, CounterDisplay& counter,
                     float counterX, float counterY, int32_t widthFor) {
    const int32_t w = boxExtraWidth(std::max(counter.get(), widthFor));
    // The black rectangle, inset by a pixel on each side, leaves the white one showing as the
    // frame.
    screenImage.fillRect(x, y, width + w, height, kWhite);
    screenImage.fillRect(x + 1, y + 1, width - 2 + w, height - 2, kBlack);
    // The counter is drawn at the box for this moment only; its own place stays.
    const Vec3 kept{counter.x, counter.y, counter.z};
    counter.setXY(counterX, counterY);
    counter.draw();
    counter.setPosition(kept);
}

void paintLevelBox(CounterDisplay& level, AnimationSet& misc) {
    paintCounterBox(133, 135, 118, 52, level, 220, 134);
    misc.drawFrame(140, 140, 8);
}

void paintScoreBox(CounterDisplay& score, int32_t widthFor) {
    paintCounterBox(216, 135, 33, 32, score, 220, 135, widthFor);
}

}  // namespace zorvik
