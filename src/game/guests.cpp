// Guests at the three tables: arrival, service, tips, waiting, leaving and giving up.
#include <algorithm>

#include "game/bar_game.h"
#include "engine/sprite.h"

namespace zorvik {

void BarGame::guestArrival() {
    // One chance in n per tick, n falling from 70 at level 1 to 1 from level 11 on.
    const int32_t l = std::min(levelCounter->get(), 11);
    const double p = double(l - 1) / 10.0;
    const int32_t n = int32_t(p * 1.0 + (1.0 - p) * 70.0);
    // Levels below 1 never happen in play; a hand-set one must not divide by zero.
    if (n <= 0 || nextRandom() % uint32_t(n) != 0) return;

    int t = int(nextRandom() % 3);
    nextRandom();  // drawn and discarded: the draws of an attempt come in pairs
    for (int retries = 0; tables[t].guest; ++retries) {
        if (retries == 9) {
            nextRandom();
            nextRandom();
            return;
        }
        t = int(nextRandom() % 3);
        nextRandom();
    }

    Table& table = tables[t];
    auto* guest = new Sprite(&guestSet);
    guestsCreated += 1;
    const int32_t f = int32_t(nextRandom() % 8) & ~1;
    guest->setFrameRange(f, f);
    const TablePlace& place = kTablePlaces[t];
    guest->setPosition(place.seatX, place.seatY, place.seatZ);
    playScene.addNode(guest);
    table.guest = guest;

    table.glassesShown = 0;
    for (Sprite* marker : table.thirstMarkers) marker->setBlink(false);
    table.drinksServed = int32_t(nextRandom() % 3);
    table.thirstBubble->visible = true;
    table.thirstBubble->setBlink(false);
    table.thirstBubble->setFrameRange(f, f);
}

void BarGame::serve(int t) {
    Table& table = tables[t];
    serveSound.play();
    drinks -= 1;
    table.drinksServed += 1;
    table.glassesShown = std::min(table.glassesShown + 1, 3);
    if (table.drinksServed == 3) {
        satisfiedSound.play();
        const int32_t cheering = table.guest->currentFrame() + 1;
        table.guest->setFrameRange(cheering, cheering);
        table.guest->setBlink(false);
        scoreCounter->add(1000 / (std::max(table.waitTicks, 0) + 10));
        table.waitTicks = 0;
    }
}

void BarGame::updateTables() {
    for (int t = 0; t < kTables; ++t) {
        Table& table = tables[t];
        for (int j = 0; j < 3; ++j) {
            table.glasses[j]->visible = j < table.glassesShown;
            table.thirstMarkers[j]->visible = j >= table.drinksServed && table.guest != nullptr;
        }
        if (table.drinksServed == 3) table.thirstBubble->visible = false;

        if (!table.guest) {
            table.waitTicks = 0;
            table.drinksServed = 0;
            continue;
        }
        table.waitTicks += 1;
        if (table.waitTicks == 70) {
            table.thirstBubble->visible = true;
            for (Sprite* marker : table.thirstMarkers) marker->setBlink(true);
        }
        if (table.waitTicks > 120) {
            if (tickStartRow == 1 && tickStartColumn == t) {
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
                table.thirstBubble->visible = false;
                table.tableSkull->visible = false;
            }
            table.waitTicks += 1;
        }
    }
}

void BarGame::guestGivesUp(int t) {
    for (Table& other : tables) {
        for (Sprite* marker : other.thirstMarkers) marker->setBlink(false);
    }
    for (DancerSlot& slot : dancers) slot.notesIcon->setBlink(false);
    warningSound.play();
    Table& table = tables[t];
    table.tableSkull->visible = true;
    table.tableSkull->setBlink(true);
    // He stays seated, angry, until the next round clears the scene.
    table.guest = nullptr;
    table.waitTicks = 0;
    table.drinksServed = 0;
    table.glassesShown = 0;
    for (Sprite* marker : table.thirstMarkers) marker->visible = false;
    warningsCounter->add(-1);
    guestGiveUps += 1;
    boothLoop.stop();
    roundClean = false;
    speakersOverlay->visible = false;
    roundOver = true;
}

}  // namespace zorvik
