// Music and dancers: the neon sign, starting the music at the DJ booth, and the dancers
// who ask for music and give up when it does not come.
#include "game/bar_game.h"
#include "engine/sprite.h"

namespace zorvik {

void BarGame::neonSign() {
    const uint32_t r = nextRandom();
    const uint32_t k = neonOverlay->visible ? 5 : 17;
    if (r % k == 0) {
        neonBuzz[nextRandom() % 3].play();
        neonOverlay->visible = !neonOverlay->visible;
    }
}

void BarGame::startMusic() {
    scoreCounter->add(18);
    for (int d = 0; d < kDancers; ++d) {
        DancerSlot& slot = dancers[d];
        if (slot.timer == -1) continue;
        slot.timer = int32_t(nextRandom() % 40);
        slot.bubble->visible = false;
        slot.notesIcon->visible = false;
        slot.skull->visible = false;
        slot.notesIcon->setBlink(false);
        slot.dancer->setFrameRange(kDancerLayout[d].firstDanceFrame,
                                   kDancerLayout[d].lastDanceFrame);
    }
    speakersOverlay->visible = true;
    speakersOverlay->setBlinkPeriod(3);
    speakersOverlay->setBlink(true);
    actionCountdown = 10;
    jingles[nextRandom() % 5].play();
}

int32_t BarGame::danceThreshold() const {
    const int32_t l = levelCounter->get();
    return l <= 10 ? 300 : 300 / (l - 10);
}

void BarGame::updateDancers() {
    const int32_t b = danceThreshold();
    for (int d = 0; d < kDancers; ++d) {
        DancerSlot& slot = dancers[d];
        if (slot.timer == -1) continue;
        const int32_t standing = kDancerLayout[d].standingFrame();
        // Equality tests: a timer that starts past a mark never triggers it.
        if (slot.timer == 80) slot.dancer->setFrameRange(standing, standing);
        if (slot.timer == b - 10) {
            slot.bubble->visible = true;
            slot.notesIcon->visible = true;
            slot.notesIcon->setBlink(false);
            slot.dancer->setFrameRange(standing, standing);
        }
        if (slot.timer == b + 40) slot.notesIcon->setBlink(true);
        if (slot.timer == b + 80) dancerGivesUp(d);
        slot.timer += 1;
    }
}

void BarGame::dancerGivesUp(int d) {
    for (DancerSlot& slot : dancers) {
        slot.notesIcon->visible = false;
        slot.bubble->visible = false;
    }
    for (Table& table : tables) table.tableSkull->setBlink(false);
    warningSound.play();
    DancerSlot& slot = dancers[d];
    slot.bubble->visible = true;
    slot.notesIcon->visible = false;
    slot.skull->visible = true;
    warningsCounter->add(-1);
    dancerGiveUps += 1;
    boothLoop.stop();
    speakersOverlay->visible = false;
    roundClean = false;
    roundOver = true;
}

}  // namespace zorvik
