// The bartender: the grid of places, the pose table, the moves, and his share of the
// play tick (the booth sound, refilling, serving, starting the music).
#include "game/bartender.h"

#include "engine/input.h"
#include "engine/sprite.h"
#include "game/bar_game.h"

namespace zorvik {

namespace {

using Entry = BartenderPosition::PoseEntry;

// [pose][row][column]
const Entry kPoses[3][2][3] = {
    {
        // Idle
        {{129, 95, -1000, 0, 4, 4, 10},
         {264, 70, -1000, 11, 3, 3, 1},
         {297, 109, -1000, 11, 0, 0, 1}},
        {{164, 128, -1000, 0, 6, 6, 3},
         {258, 131, -1000, 8, 6, 6, 3},
         {336, 131, -1000, 11, 6, 6, 3}},
    },
    {
        // Active
        {{129, 95, -1001, 0, 5, 5, 10},
         {264, 70, -1001, 63, 1, 2, 4},
         {297, 109, -1000, 11, 0, 0, 1}},
        {{164, 128, -1001, 0, 7, 7, 3},
         {258, 131, -1001, 8, 7, 7, 3},
         {336, 131, -1001, 11, 7, 7, 3}},
    },
    {
        // Refill
        {{129, 95, -1001, 63, 5, 5, 10},
         {264, 70, -1001, 11, 1, 2, 4},
         {297, 109, -1000, 11, 0, 0, 1}},
        {{164, 128, -1001, 0, 7, 7, 3},
         {258, 131, -1001, 8, 7, 7, 3},
         {336, 131, -1001, 11, 7, 7, 3}},
    },
};

constexpr int32_t kRight = 1, kLeft = 2;  // bits of the horizontal step
constexpr int32_t kDown = 1, kUp = 2;     // bits of the vertical step

int32_t stepBits(int32_t press) { return press == 1 ? 1 : press == -1 ? 2 : 0; }

}  // namespace

BartenderPosition::BartenderPosition(InputState* in) : input(in) { reset(); }

void BartenderPosition::reset() {
    column = 0;
    row = 0;
}

const BartenderPosition::PoseEntry& BartenderPosition::entry(Pose pose, int32_t r, int32_t c) {
    // The grid keeps the cell in range; clamping only guards a caller that set it by hand.
    const int p = int(pose) < 0 || int(pose) > 2 ? 0 : int(pose);
    r = r < 0 ? 0 : r > 1 ? 1 : r;
    c = c < 0 ? 0 : c > 2 ? 2 : c;
    return kPoses[p][r][c];
}

void BartenderPosition::move(Pose pose) {
    int32_t h = stepBits(input->horizontalPress);
    int32_t v = stepBits(input->verticalPress);
    if (column == 2) h &= kLeft;
    if (column == 0) h &= kRight;
    if (row == 1) v &= kUp;
    if (row == 0) v &= kDown;
    const int32_t blocked = entry(pose, row, column).blocked;
    if (blocked & kNoRight) h &= ~kRight;
    if (blocked & kNoDown) v &= ~kDown;
    if (blocked & kNoLeft) h &= ~kLeft;
    if (blocked & kNoUp) v &= ~kUp;
    column += ((h & kRight) ? 1 : 0) - ((h & kLeft) ? 1 : 0);
    row += ((v & kDown) ? 1 : 0) - ((v & kUp) ? 1 : 0);
}

void BartenderPosition::showPose(Sprite& sprite, Pose pose) const {
    const float oldX = sprite.x, oldY = sprite.y, oldZ = sprite.z;
    const PoseEntry& e = entry(pose, row, column);
    sprite.setPosition(e.x, e.y, e.z);
    // Only a new place restarts the frames; the z of the busy poses differs by one from
    // the idle pose of the same cell, which is what makes a change of pose show.
    if (e.x != oldX || e.y != oldY || e.z != oldZ) {
        sprite.setFrameRange(e.firstFrame, e.lastFrame);
        sprite.setTicksPerFrame(e.ticksPerFrame);
    }
}

// The bartender's part of a play tick: his place decides what Space does there, and his
// pose follows.
void BarGame::bartenderStep() {
    using Pose = BartenderPosition::Pose;
    GameScenes& s = gameScenes;
    Pose pose = inputState.fireHeld ? Pose::Active : Pose::Idle;
    int32_t c = 0, r = 0;
    bartender.cell(c, r);
    play.tickStartColumn = c;
    play.tickStartRow = r;
    const bool atBooth = r == 0 && c == 1;

    if (r == 0 && c != 1) gameSounds.boothLoop.stop();
    if (atBooth) gameSounds.boothLoop.play();  // a loop that already sounds goes on

    if (r == 1) {
        const TableState& table = play.tables[c];
        if (inputState.firePressed && play.drinks >= 1 && table.guest && table.drinksServed < 3) {
            serve(c);
        } else {
            pose = Pose::Idle;
        }
    } else if (c == 0) {
        if (play.actionCountdown > 0) {
            play.actionCountdown -= 1;
            pose = Pose::Refill;
        } else {
            if (inputState.firePressed && play.drinks != kTrayCapacity) {
                play.drinks = kTrayCapacity;
                play.actionCountdown = 20;
            }
            pose = Pose::Idle;
        }
    } else if (atBooth) {
        if (play.actionCountdown > 0) {
            play.actionCountdown -= 1;
            pose = Pose::Active;
            if (play.actionCountdown == 0) {
                s.speakersOverlay->setBlink(false);
                s.speakersOverlay->visible = false;
            }
        } else if (inputState.firePressed) {
            startMusic();
        }
    }

    bartender.move(pose);
    bartender.showPose(*s.bartenderSprite, pose);
    s.crateSprite->visible = atBooth;
}

}  // namespace zorvik
