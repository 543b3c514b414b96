// Music and dancers: the neon sign, starting the music at the DJ booth, and the dancers
// who ask for music and give up when it does not come.
#include "engine/sprite.h"
#include "game/bar_game.h"

namespace zorvik {

// Draws one random number per tick and a second when the sign flips, so the later random sequence
// depends on the sign's state; Inheritance carries neonLit for this. A lit sign goes out about
// once in 5 ticks, a dark one comes on about once in 17.
void BarGame::neonSign() {
    Sprite* neon = gameScenes.neonOverlay;
    const uint32_t r = nextRandom();
    const uint32_t k = neon->visible ? 5 : 17;
    if (r % k == 0) {
        gameSounds.neonBuzz[nextRandom() % 3].play();
        neon->visible = !neon->visible;
    }
}

void BarGame::startMusic() {
    GameScenes& s = gameScenes;
    s.scoreCounter->add(18);
    for (int d = 0; d < kDancers; ++d) {
        if (play.dancerTimers[d] == -1) continue;
        DancerNodes& slot = s.dancers[d];
        // Restarts the patience at 0 to 39, below the mark of 80 at which updateDancers ends the
        // dance.
        play.dancerTimers[d] = int32_t(nextRandom() % 40);
        slot.bubble->visible = false;
        slot.notesIcon->visible = false;
        slot.skull->visible = false;
        slot.notesIcon->setBlink(false);
        slot.dancer->setFrameRange(kDancerLayout[d].firstDanceFrame,
                                   kDancerLayout[d].lastDanceFrame);
    }
    s.speakersOverlay->visible = true;
    s.speakersOverlay->setBlinkPeriod(3);
    s.speakersOverlay->setBlink(true);
    // bartenderStep counts this down at the booth, where the Active pose blocks all four moves,
    // and hides the speakers at 0.
    play.actionCountdown = 10;
    gameSounds.jingles[nextRandom() % 5].play();
}

int32_t BarGame::danceThreshold() const {
    const int32_t l = gameScenes.levelCounter->get();
    // Whole division: 300 at level 11, 150 at 12, 100 at 13.
    return l <= 10 ? 300 : 300 / (l - 10);
}

void BarGame::updateDancers() {
    const int32_t b = danceThreshold();
    for (int d = 0; d < kDancers; ++d) {
        int32_t& timer = play.dancerTimers[d];
        if (timer == -1) continue;
        DancerNodes& slot = gameScenes.dancers[d];
        const int32_t standing = kDancerLayout[d].standingFrame();
        // Equality tests: a timer that starts past a mark never triggers it.
        if (timer == 80) slot.dancer->setFrameRange(standing, standing);
        // At level 1 the marks fall at 290 for the request, 340 for the blinking and 380 for
        // giving up.
        if (timer == b - 10) {
            slot.bubble->visible = true;
            slot.notesIcon->visible = true;
            slot.notesIcon->setBlink(false);
            slot.dancer->setFrameRange(standing, standing);
        }
        if (timer == b + 40) slot.notesIcon->setBlink(true);
        if (timer == b + 80) dancerGivesUp(d);
        timer += 1;
    }
}

void BarGame::dancerGivesUp(int d) {
    GameScenes& s = gameScenes;
    // The requests are all hidden first, so that the bubble shown below singles out this dancer.
    for (DancerNodes& slot : s.dancers) {
        slot.notesIcon->visible = false;
        slot.bubble->visible = false;
    }
    for (TableNodes& table : s.tables) table.tableSkull->setBlink(false);
    gameSounds.warningSound.play();
    DancerNodes& slot = s.dancers[d];
    slot.bubble->visible = true;
    slot.notesIcon->visible = false;
    slot.skull->visible = true;
    s.warningsCounter->add(-1);
    play.dancerGiveUps += 1;
    gameSounds.boothLoop.stop();
    s.speakersOverlay->visible = false;
    // playTick acts on roundOver in the next tick; roundClean being false makes roundEndTick play
    // the round again without a key.
    play.roundClean = false;
    play.roundOver = true;
}

}  // namespace zorvik
