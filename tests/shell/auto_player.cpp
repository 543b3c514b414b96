#include "auto_player.h"

#include <algorithm>

#include "engine/scene.h"
#include "game/bar_game.h"
#include "platform/keyboard.h"

using namespace zorvik;

namespace {

namespace vk = platform::vk;

// The arrow that takes the bartender one cell towards the target, or 0 when he is there.
int stepTowards(int32_t c, int32_t r, int32_t tc, int32_t tr) {
    if (c == tc && r == tr) return 0;
    if (r == 0) {
        if (c == 1) return vk::Left;              // the booth leads only to the bar
        return (tr == 0) ? vk::Right : vk::Down;  // from the bar
    }
    if (tr == 0) return c > 0 ? vk::Left : vk::Up;  // back to table 0, then up
    return tc > c ? vk::Right : vk::Left;
}

}  // namespace

std::vector<int> AutoPlayer::choose(const BarGame& game) {
    if (pressedLastTick) {
        pressedLastTick = false;
        return {};
    }
    std::vector<int> keys;
    const GameView view = game.view();
    if (view.screen != GameView::Screen::Play) {
        keys.push_back(vk::Space);  // title, round end and game over all wait for Space
    } else {
        const int32_t c = view.column, r = view.row;
        const int32_t b = view.danceThreshold;
        bool dancerUrgent = false;
        for (const GameView::Dancer& dancer : view.dancers)
            dancerUrgent |= dancer.onFloor && dancer.timer >= std::min(b - 10, b + 50);

        int32_t targetColumn = 0, targetRow = 0;
        bool act = false;
        int bestTable = -1;
        for (int t = 0; t < kTables; ++t) {
            const GameView::Table& table = view.tables[t];
            if (!table.seated || table.drinksServed >= 3) continue;
            if (bestTable < 0 || table.waitTicks > view.tables[bestTable].waitTicks) bestTable = t;
        }
        if (dancerUrgent) {
            targetColumn = 1;
            act = view.actionCountdown == 0;
        } else if (bestTable >= 0 && view.drinks > 0) {
            targetColumn = bestTable;
            targetRow = 1;
            act = true;
        } else if (view.drinks < kTrayCapacity) {
            act = view.actionCountdown == 0;
        }
        const int arrow = stepTowards(c, r, targetColumn, targetRow);
        if (arrow)
            keys.push_back(arrow);
        else if (act)
            keys.push_back(vk::Space);
    }
    pressedLastTick = !keys.empty();
    return keys;
}
