// The state line: what the headless runner prints after every tick.
#include "record/state_line.h"

#include <sstream>

#include "engine/scene.h"
#include "engine/sprite.h"
#include "game/bar_game.h"

namespace zorvik::record {

namespace {

const char* sceneName(const BarGame& g, const Scene* scene) {
    if (scene == &g.titleScene) return "title";
    if (scene == &g.playScene) return "play";
    if (scene == &g.roundEndScene) return "roundend";
    if (scene == &g.gameOverScene) return "gameover";
    return "none";
}

}  // namespace

std::string stateLine(const BarGame& g, uint32_t tick, int32_t best, uint32_t playTime) {
    std::ostringstream s;
    const Scene* scene = g.currentScene();
    int32_t column = 0, row = 0;
    g.bartender->cell(column, row);
    s << "tick=" << tick << " scene=" << sceneName(g, scene)
      << " hold=" << (scene && scene->onHold ? 1 : 0) << " score=" << g.score()
      << " level=" << g.level() << " warnings=" << g.warningsLeft() << " drinks=" << g.drinks
      << " cell=" << column << ',' << row << " action=" << g.actionCountdown;
    for (int t = 0; t < BarGame::kTables; ++t) {
        const BarGame::Table& table = g.tables[t];
        s << " t" << t << '=';
        if (!table.guest) {
            s << '-';
        } else if (table.guest->currentFrame() & 1) {
            s << 'S' << table.glassesShown << '@' << table.waitTicks;
        } else {
            s << 'W' << table.drinksServed << '.' << table.glassesShown << '@' << table.waitTicks;
        }
    }
    for (int d = 0; d < BarGame::kDancers; ++d) {
        const BarGame::DancerSlot& slot = g.dancers[d];
        s << " d" << d << '=';
        if (slot.timer == -1) {
            s << '-';
            continue;
        }
        s << slot.timer;
        if (slot.skull->visible)
            s << '!';
        else if (slot.notesIcon->visible)
            s << '?';
    }
    s << " neon=" << (g.neonOverlay->visible ? 1 : 0) << " idle=" << (g.idle ? 1 : 0)
      << " best=" << best << " playtime=" << playTime;
    // Only while paused, so a game that never pauses reads as it always has.
    if (g.isPaused()) s << " paused=1";
    return s.str();
}

}  // namespace zorvik::record
