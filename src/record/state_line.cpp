// The state line: what the headless runner prints after every tick.
#include "record/state_line.h"

#include <sstream>

#include "game/bar_game.h"

namespace zorvik::record {

// Turns the game's state after a tick into one line of name=value words parted by blanks, so two
// runs can be compared as text. It takes one GameView from the game and reads the game's state
// from that alone, while tick, best and playTime come from the caller. An unseated table or a
// dancer off the floor prints as "-", which hides any values left in that slot.
std::string stateLine(const BarGame& game, uint32_t tick, int32_t best, uint32_t playTime) {
    std::ostringstream s;
    const GameView g = game.view();
    s << "tick=" << tick << " scene=" << screenName(g.screen) << " hold=" << (g.onHold ? 1 : 0)
      << " score=" << g.score << " level=" << g.level << " warnings=" << g.warnings
      << " drinks=" << g.drinks << " cell=" << g.column << ',' << g.row
      << " action=" << g.actionCountdown;
    for (int t = 0; t < kTables; ++t) {
        const GameView::Table& table = g.tables[t];
        s << " t" << t << '=';
        if (!table.seated) {
            // Satisfied is tested before waiting. A waiting table with 1 drink served, 2 glasses
            // shown and 300 wait ticks reads "W1.2@300"; a satisfied one drops the served count
            // and reads "S2@300".
            s << '-';
        } else if (table.satisfied) {
            s << 'S' << table.glassesShown << '@' << table.waitTicks;
        } else {
            s << 'W' << table.drinksServed << '.' << table.glassesShown << '@' << table.waitTicks;
        }
    }
    for (int d = 0; d < kDancers; ++d) {
        const GameView::Dancer& dancer = g.dancers[d];
        s << " d" << d << '=';
        if (!dancer.onFloor) {
            s << '-';
            continue;
        }
        // The mark after the timer is at most one character: a dancer who gave up shows "!" even
        // if asking is also set.
        s << dancer.timer;
        if (dancer.gaveUp)
            s << '!';
        else if (dancer.asking)
            s << '?';
    }
    s << " neon=" << (g.neonLit ? 1 : 0) << " idle=" << (g.idle ? 1 : 0) << " best=" << best
      << " playtime=" << playTime;
    // Only while paused, so a game that never pauses reads as it always has.
    if (g.paused) s << " paused=1";
    return s.str();
}

}  // namespace zorvik::record
