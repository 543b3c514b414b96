#pragma once
// A simple automatic player: it answers the dancers first, then serves the guest who has
// waited longest, refills when the tray is empty, and presses Space on every screen that
// waits for it. It presses at most one key every other tick, so that each press is a new
// key edge.
#include <vector>

namespace zorvik {

class BarGame;

class AutoPlayer {
public:
    // The keys to tap before the next pass.
    std::vector<int> choose(const BarGame& game);

private:
    bool pressedLastTick = false;
};

}  // namespace zorvik
