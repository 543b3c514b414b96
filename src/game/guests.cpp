// Guests at the three tables: arrival, service, tips, waiting, leaving and giving up.
#include <algorithm>

#include "engine/sprite.h"
#include "game/bar_game.h"

namespace zorvik {

void BarGame::guestArrival() {
    // One chance in n per tick, n falling from 70 at level 1 to 1 from level 11 on.
    const int32_t l = std::min(gameScenes.levelCounter->get(), 11);
    const double p = double(l - 1) / 10.0;
    const int32_t n = int32_t(p * 1.0 + (1.0 - p) * 70.0);
    // Levels below 1 never happen in play; a hand-set one must not divide by zero.
    if (n <= 0 || nextRandom() % uint32_t(n) != 0) return;

    int t = int(nextRandom() % 3);
    nextRandom();  // drawn and discarded: the draws of an attempt come in pairs
    for (int retries = 0; play.tables[t].guest; ++retries) {
        if (retries == 9) {
            nextRandom();
            nextRandom();
            return;
        }
        t = int(nextRandom() % 3);
        nextRandom();
    }

    TableState& table = play.tables[t];
    TableNodes& nodes = gameScenes.tables[t];
    auto* guest = new Sprite(&gameAssets.guestSet);
    play.guestsCreated += 1;
    const int32_t f = int32_t(nextRandom() % 8) & ~1;
    guest->setFrameRange(f, f);
    const TablePlace& place = kTablePlaces[t];
    guest->setPosition(place.seatX, place.seatY, place.seatZ);
    gameScenes.playScene.addNode(guest);
    table.guest = guest;

    table.glassesShown = 0;
    for (Sprite* marker : nodes.thirstMarkers) marker->setBlink(false);
    table.drinksServed = int32_t(nextRandom() % 3);
    nodes.thirstBubble->visible = true;
    nodes.thirstBubble->setBlink(false);
    nodes.thirstBubble->setFrameRange(f, f);
}

void BarGame::serve(int t) {
    TableState& table = play.tables[t];
    gameSounds.serveSound.play();
    play.drinks -= 1;
    table.drinksServed += 1;
    table.glassesShown = std::min(table.glassesShown + 1, 3);
    if (table.drinksServed == 3) {
        gameSounds.satisfiedSound.play();
        const int32_t cheering = table.guest->currentFrame() + 1;
        table.guest->setFrameRange(cheering, cheering);
        table.guest->setBlink(false);
        gameScenes.scoreCounter->add(1000 / (std::max(table.waitTicks, 0) + 10));
        table.waitTicks = 0;
    }
}

void BarGame::updateTables() {
    for (int t = 0; t < kTables; ++t) {
        TableState& table = play.tables[t];
        TableNodes& nodes = gameScenes.tables[t];
        for (int j = 0; j < 3; ++j) {
            nodes.glasses[j]->visible = j < table.glassesShown;
            nodes.thirstMarkers[j]->visible = j >= table.drinksServed && table.guest != nullptr;
        }
        if (table.drinksServed == 3) nodes.thirstBubble->visible = false;

        if (!table.guest) {
            table.waitTicks = 0;
            table.drinksServed = 0;
            continue;
        }
        table.waitTicks += 1;
        if (table.waitTicks == 70) {
            nodes.thirstBubble->visible = true;
            for (Sprite* marker : nodes.thirstMarkers) marker->setBlink(true);
        }
        if (table.waitTicks > 120) {
            if (play.tickStartRow == 1 && play.tickStartColumn == t) {
                table.waitTicks -= 1;  // he keeps waiting while the bartender is at his table
            } else {
                guestGivesUp(t);
            }
        }
        if (table.guest && (table.guest->currentFrame() & 1) != 0) {
            if (table.waitTicks > 30) {
                table.guest->expired = true;  // the scene drops him at its next tick
                table.guest = nullptr;
                table.waitTicks = 0;
                table.drinksServed = 0;
                table.glassesShown = 0;
                nodes.thirstBubble->visible = false;
                nodes.tableSkull->visible = false;
            }
            table.waitTicks += 1;
        }
    }
}

void BarGame::guestGivesUp(int t) {
    GameScenes& s = gameScenes;
    for (TableNodes& other : s.tables) {
        for (Sprite* marker : other.thirstMarkers) marker->setBlink(false);
    }
    for (DancerNodes& slot : s.dancers) slot.notesIcon->setBlink(false);
    gameSounds.warningSound.play();
    TableState& table = play.tables[t];
    TableNodes& nodes = s.tables[t];
    nodes.tableSkull->visible = true;
    nodes.tableSkull->setBlink(true);
    // He stays seated, angry, until the next round clears the scene.
    table.guest = nullptr;
    table.waitTicks = 0;
    table.drinksServed = 0;
    table.glassesShown = 0;
    for (Sprite* marker : nodes.thirstMarkers) marker->visible = false;
    s.warningsCounter->add(-1);
    play.guestGiveUps += 1;
    gameSounds.boothLoop.stop();
    play.roundClean = false;
    s.speakersOverlay->visible = false;
    play.roundOver = true;
}

}  // namespace zorvik
