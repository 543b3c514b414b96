#pragma once
// What the bar game shows and plays: the assets it loads once, and the four scenes with
// the nodes the rules move. The scene builder makes them; the game's flow and rules only
// change what the nodes show.
#include <cstdint>

#include "engine/counter.h"
#include "engine/scene.h"
#include "graphics/animation_set.h"
#include "sound/sound_effect.h"

namespace zorvik {

class Image;
class ImageNode;
class Sprite;
class TextNode;

inline constexpr int kTables = 3;
inline constexpr int kDancers = 4;
inline constexpr int32_t kTrayCapacity = 10;
inline constexpr int32_t kStartWarnings = 3;

// The round lasts 20 minutes of the round clock, whose seconds are 20 ms long: 24 seconds.
inline constexpr int32_t kRoundClockMinutes = 20;
inline constexpr int32_t kRoundMsPerClockSecond = 20;
inline constexpr int32_t kRoundMs = kRoundClockMinutes * 60 * kRoundMsPerClockSecond;
static_assert(kRoundMs == 24000);

// The fixed facts of a dancer slot: where it stands and which frames it dances.
struct DancerLayout {
    float x, y;
    int32_t firstDanceFrame, lastDanceFrame;
    int32_t ticksPerFrame;
    float iconX, iconY;
    int32_t standingFrame() const { return firstDanceFrame + 2; }
};
extern const DancerLayout kDancerLayout[kDancers];

// Where a table's guest sits and where its bubble, bottles, glasses and skull hang.
struct TablePlace {
    float seatX, seatY, seatZ;
    float anchorX, anchorY, anchorZ;
};
extern const TablePlace kTablePlaces[kTables];

// The animation sets, loaded once. They outlive every node that shows them.
struct GameAssets {
    AnimationSet backgroundSet;
    AnimationSet numbersSet;
    AnimationSet titleSet;
    AnimationSet fontSet;
    AnimationSet bartenderSet;
    AnimationSet guestSet;
    AnimationSet dancerSet;
    AnimationSet miscSet;
    AnimationSet bubbleSet;  // mirrored and faded copies of the thirst bubble
};

struct GameSounds {
    SoundEffect jingles[5];
    SoundEffect boothLoop;
    SoundEffect satisfiedSound;
    SoundEffect neonBuzz[3];
    SoundEffect serveSound;
    SoundEffect warningSound;
};

// A table's nodes; the seated guest is the play state's.
struct TableNodes {
    Sprite* thirstBubble = nullptr;
    Sprite* thirstMarkers[3] = {};
    Sprite* glasses[3] = {};
    Sprite* tableSkull = nullptr;
};

struct DancerNodes {
    Sprite* dancer = nullptr;
    Sprite* bubble = nullptr;
    Sprite* notesIcon = nullptr;
    Sprite* skull = nullptr;
};

// The four scenes and their nodes; the scenes own the nodes, these are plain pointers.
struct GameScenes {
    GameScenes() = default;
    ~GameScenes();
    GameScenes(const GameScenes&) = delete;
    GameScenes& operator=(const GameScenes&) = delete;

    Scene titleScene;
    Scene playScene;
    Scene roundEndScene;
    Scene gameOverScene;

    CountdownClock roundClock;

    // The score, level and warnings counters hold the game's values as well as show them.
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
    TableNodes tables[kTables];
    DancerNodes dancers[kDancers];

    // The images the game painted itself (the HUD panels), owned here.
    Image* panelImages[3] = {};
};

// Loads the clips of the sounds.
void loadSounds(GameSounds& sounds);
// Loads the sets from the archive and the font strip, and builds the scenes on them. What
// cannot be read is reported as an asset problem and shows as nothing.
void buildScenes(GameAssets& assets, GameScenes& scenes);

// Pads a set that came up short (a damaged or missing asset) with empty 1 × 1 frames,
// so every frame the game selects exists and simply shows nothing.
void padFrames(AnimationSet& set, int32_t needed);

}  // namespace zorvik
