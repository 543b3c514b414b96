#pragma once
#include <cstdint>

#include "engine/game_loop.h"
#include "engine/scene.h"
#include "game/bartender.h"
#include "game/random.h"
#include "graphics/animation_set.h"
#include "engine/counter.h"
#include "sound/sound_effect.h"

namespace zorvik {

class AppState;
class Image;
class ImageNode;
class Sprite;
class TextNode;

// The bar game: its four scenes, the assets they show, the sounds, and the rules of play
// that run once per tick.
class BarGame : public GameLoop {
public:
    static constexpr int kTables = 3;
    static constexpr int kDancers = 4;
    static constexpr int32_t kTrayCapacity = 10;
    static constexpr int32_t kStartWarnings = 3;

    struct Table {
        Sprite* guest = nullptr;   // the seated guest; the sprite belongs to playScene
        int32_t drinksServed = 0;  // drinks counted as had; 3 = satisfied
        int32_t glassesShown = 0;  // drinks really served, as glasses on the table
        int32_t waitTicks = 0;
        Sprite* thirstBubble = nullptr;
        Sprite* thirstMarkers[3] = {};
        Sprite* glasses[3] = {};
        Sprite* tableSkull = nullptr;
    };

    struct DancerSlot {
        Sprite* dancer = nullptr;
        Sprite* bubble = nullptr;
        Sprite* notesIcon = nullptr;
        Sprite* skull = nullptr;
        int32_t timer = -1;  // ticks since the music; -1 when the slot sits out the round
    };

    // The fixed facts of a dancer slot: where it stands and which frames it dances.
    struct DancerLayout {
        float x, y;
        int32_t firstDanceFrame, lastDanceFrame;
        int32_t ticksPerFrame;
        float iconX, iconY;
        int32_t standingFrame() const { return firstDanceFrame + 2; }
    };
    static const DancerLayout kDancerLayout[kDancers];

    struct TablePlace {
        float seatX, seatY, seatZ;
        float anchorX, anchorY, anchorZ;
    };
    static const TablePlace kTablePlaces[kTables];

    // The game's interface: the shell builds it, runs it through GameLoop, reads its
    // score and scenes, and points soundEffectsSwitch at its own switch.
    explicit BarGame(AppState* state);
    ~BarGame() override;
    BarGame(const BarGame&) = delete;
    BarGame& operator=(const BarGame&) = delete;

    void update() override;
    void newGame();
    void newRound();

    int32_t score() const { return scoreCounter->get(); }
    int32_t level() const { return levelCounter->get(); }
    int32_t warningsLeft() const { return warningsCounter->get(); }

    // Everything below is public for the tests, the benchmarks and the headless session's
    // state line, which drive one rule at a time and read the game's state; the shell
    // uses only the scenes, lastGameScore and soundEffectsSwitch.

    // Steps of a play tick.
    void playTick();
    void bartenderStep();
    void guestArrival();
    void serve(int t);
    void updateTables();
    void neonSign();
    void startMusic();
    void updateDancers();
    // The dancers' patience: 300 up to level 10, then 300 / (level - 10).
    int32_t danceThreshold() const;

    uint32_t nextRandom() { return random.next(); }

    // The widths of the boxes painted at the end of a round and of a game: digits of the
    // value (0 counts as one) set 14 pixels apart.
    static int32_t boxExtraWidth(int32_t value);
    // Pads a set that came up short (a damaged or missing asset) with empty 1 × 1 frames,
    // so every frame the game selects exists and simply shows nothing.
    static void padFrames(AnimationSet& set, int32_t needed);
    // Paint the boxes straight into the screen picture, over whatever it shows.
    // A white-framed black box, one digit step wider per digit after the first, with
    // `counter` drawn in it at (counterX, counterY).
    void paintCounterBox(int32_t x, int32_t y, int32_t width, int32_t height,
                         CounterDisplay& counter, float counterX, float counterY);
    void paintLevelBox();
    void paintScoreBox();

    // Assets, loaded once. Declared before the scenes so that they outlive every node.
    AnimationSet backgroundSet;
    AnimationSet numbersSet;
    AnimationSet titleSet;
    AnimationSet fontSet;
    AnimationSet bartenderSet;
    AnimationSet guestSet;
    AnimationSet dancerSet;
    AnimationSet miscSet;
    AnimationSet bubbleSet;

    Scene titleScene;
    Scene playScene;
    Scene roundEndScene;
    Scene gameOverScene;

    SoundEffect jingles[5];
    SoundEffect boothLoop;
    SoundEffect satisfiedSound;
    SoundEffect neonBuzz[3];
    SoundEffect serveSound;
    SoundEffect warningSound;

    CountdownClock roundClock;

    // Nodes; the scenes own them, the game keeps plain pointers.
    CounterDisplay* scoreCounter = nullptr;
    CounterDisplay* levelCounter = nullptr;
    CounterDisplay* warningsCounter = nullptr;
    CounterDisplay* trayCounter = nullptr;
    Sprite* bartenderSprite = nullptr;
    Sprite* crateSprite = nullptr;
    Sprite* speakersOverlay = nullptr;
    Sprite* neonOverlay = nullptr;
    Sprite* hudPanels[3] = {};
    ImageNode* titlePicture = nullptr;
    TextNode* pressSpaceText = nullptr;
    TextNode* roundEndText = nullptr;
    Table tables[kTables];
    DancerSlot dancers[kDancers];

    bool roundClean = true;
    bool roundOver = false;
    bool boxPending = false;
    int32_t drinks = kTrayCapacity;
    int32_t actionCountdown = 0;
    BartenderPosition* bartender = nullptr;
    // The bartender's cell when the current tick began, before his move; a guest waits
    // on while the bartender stands at his table.
    int32_t tickStartColumn = 0;
    int32_t tickStartRow = 0;
    GameRandom random;

    // The final score of the game that ended last, until the shell has compared it with
    // the best score (0 then). A key pressed in the very tick the game-over hold ends
    // starts a new game and clears the score before the shell looks; this keeps it.
    int32_t lastGameScore = 0;
    // Games that ended since construction, and the level the last one reached: the shell
    // enters each finished game in the high-score table once.
    uint64_t gamesEnded = 0;
    int32_t lastGameLevel = 0;

    // The player's sound-effects switch; null means on. The shell points it at its own.
    const bool* soundEffectsSwitch = nullptr;

    // Guests created since construction (the one allocation of a play tick).
    uint64_t guestsCreated = 0;
    // Warnings taken since construction, by cause.
    uint64_t guestGiveUps = 0;
    uint64_t dancerGiveUps = 0;

private:
    void titleTick();
    void roundEndTick();
    void gameOverTick();
    void guestGivesUp(int t);
    void dancerGivesUp(int d);
    void continueAfterBox();
    Sprite* addPanel(int32_t w, int32_t h, float x, float y);
    void buildTables();
    void buildDancers();
    void buildBubbleSet();

    // The images the game painted itself (HUD panels), owned here.
    Image* panelImages[3] = {};
};

}  // namespace zorvik
