// The flow of a game through the title, the rounds, the round ends and the game over.
#include "game/bar_game.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/sprite.h"
#include "engine/text_node.h"
#include "game/boxes.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "ui/command_ids.h"
#include "ui/main_window.h"

namespace zorvik {

BarGame::BarGame(AppState* state) : GameLoop(state), bartender(&inputState) {
    random.seed(platform::clock().nowMs());
    loadSounds(gameSounds);
    buildScenes(gameAssets, gameScenes);
    newGame();
}

BarGame::~BarGame() = default;

void BarGame::update() {
    // Read again each tick, ahead of the hold test, so flipping the switch takes effect during a
    // hold too.
    soundDevice.muted = soundEffectsSwitch ? !*soundEffectsSwitch : false;
    Scene* scene = currentScene();
    if (scene && scene->onHold) return;
    playing = scene == &gameScenes.playScene;
    awaitingStart = false;
    if (scene == &gameScenes.titleScene) {
        titleTick();
    } else if (scene == &gameScenes.playScene) {
        playTick();
    } else if (scene == &gameScenes.roundEndScene) {
        roundEndTick();
    } else if (scene == &gameScenes.gameOverScene) {
        gameOverTick();
    }
}

// Starts a game in two steps: a key only posts the start command, and a later tick that finds
// startRequested set builds the round before asking for its scene.
void BarGame::titleTick() {
    awaitingStart = true;
    if (inputState.firePressed || inputState.enterPressed) {
        // The same path as the menu's start command: the shell accepts it between passes.
        if (mainWindow) mainWindow->pendingCommand = command::kStart;
    } else if (startRequested) {
        startRequested = false;
        idle = false;
        newRound();
        requestScene(&gameScenes.playScene);
    }
}

void BarGame::playTick() {
    GameScenes& s = gameScenes;
    s.roundClock.update();
    // roundOver is raised by the later steps of a tick and acted on here one tick later, before
    // the rules of play can run again.
    if (play.roundOver) {
        // The last picture of the round stays on screen, with the skull shown steadily.
        for (TableNodes& table : s.tables) table.tableSkull->setBlink(false);
        gameSounds.boothLoop.stop();
        requestScene(&s.roundEndScene);
        play.roundOver = false;
        return;
    }
    neonSign();
    bartenderStep();
    s.trayCounter->set(play.drinks);
    guestArrival();
    updateTables();
    updateDancers();
    if (s.roundClock.timeUp) {
        s.speakersOverlay->visible = false;
        // The level rises as time runs out, so the round-end box already shows the next one: after
        // level 1 it shows 2.
        s.levelCounter->add(1);
        gameSounds.boothLoop.stop();
        play.roundOver = true;
    }
    // With no warnings left the game ends: idle makes continueAfterBox go to a new game rather
    // than a new round, and boxPending, still set from newRound, lets gameOverTick paint the
    // score.
    if (s.warningsCounter->get() <= 0) {
        idle = true;
        // The score is brought up to 0 only at the end of the tick, so a negative one has to be
        // cut here as well.
        play.lastGameScore = std::max(s.scoreCounter->get(), 0);
        play.lastGameLevel = s.levelCounter->get();
        ++play.gamesEnded;
        gameSounds.boothLoop.stop();
        s.playScene.hold(50);
        requestScene(&s.gameOverScene);
    }
    if (s.scoreCounter->get() < 0) s.scoreCounter->set(0);
}

// Puts the round's own state back to its start; score, level and warnings belong to the game and
// carry over from round to round.
void BarGame::newRound() {
    GameScenes& s = gameScenes;
    gameSounds.boothLoop.stop();
    play.roundClean = true;
    play.roundOver = false;

    for (int d = 0; d < kDancers; ++d) {
        DancerNodes& slot = s.dancers[d];
        // Gives 80 to 119. With the threshold at 300 the first request comes at 290, that is 171
        // to 210 ticks into the round.
        play.dancerTimers[d] = 80 + int32_t(nextRandom() % 40);
        slot.dancer->visible = true;
        slot.bubble->visible = false;
        slot.notesIcon->visible = false;
        slot.skull->visible = false;
    }
    // Levels 1 to 3 leave out 3, 2 and 1 dancers; from level 4 on nobody is left out.
    const int32_t off = 4 - std::min(s.levelCounter->get(), 4);
    for (int32_t i = 0; i < off; ++i) {
        // Drawn again while the slot is already out; a free one remains among the four, as at most
        // three are taken at level 1 and up.
        int d = int(nextRandom() % 4);
        while (play.dancerTimers[d] == -1) d = int(nextRandom() % 4);
        // -1 marks a dancer who is away: updateDancers and startMusic skip the slot.
        play.dancerTimers[d] = -1;
        s.dancers[d].dancer->visible = false;
    }

    play.boxPending = true;
    s.trayCounter->set(kTrayCapacity);
    for (TableState& table : play.tables) {
        table.drinksServed = 0;
        table.waitTicks = 0;
        table.glassesShown = 0;
        // Cleared before the scene reset below drops the guests, so that no table points to a
        // dropped node.
        table.guest = nullptr;
    }
    for (int d = 0; d < kDancers; ++d) {
        const DancerLayout& layout = kDancerLayout[d];
        Sprite* dancer = s.dancers[d].dancer;
        // One frame as both ends holds the dancer still until startMusic sets a dance range.
        dancer->setFrameRange(layout.standingFrame(), layout.standingFrame());
        dancer->setTicksPerFrame(layout.ticksPerFrame);
        dancer->setAnimate(true);
        s.dancers[d].bubble->visible = false;
        s.dancers[d].notesIcon->visible = false;
    }
    bartender.reset();
    play.drinks = kTrayCapacity;
    for (TableNodes& table : s.tables) {
        table.thirstBubble->visible = false;
        table.tableSkull->visible = false;
        table.tableSkull->setBlink(false);
        for (int j = 0; j < 3; ++j) {
            table.glasses[j]->visible = false;
            table.thirstMarkers[j]->visible = false;
        }
    }
    // One countdown serves both the refill at the bar and the music at the booth; a rest from the
    // last round would keep the bartender busy at the start of this one.
    play.actionCountdown = 0;
    s.speakersOverlay->visible = false;
    idle = false;

    // Drops the last round's club picture and guests; the permanent nodes come back.
    s.playScene.reset();
    s.playScene.addNode(new ImageNode(gameAssets.backgroundSet.frameAt(2)));

    s.roundClock.msPerClockSecond = kRoundMsPerClockSecond;
    s.roundClock.start();
}

// lastGameScore and lastGameLevel are left as they are, so the ended game's result can still be
// read at the title.
void BarGame::newGame() {
    startRequested = false;
    awaitingStart = true;
    idle = true;
    requestScene(&gameScenes.titleScene);
    gameScenes.warningsCounter->set(kStartWarnings);
    gameScenes.scoreCounter->set(0);
    gameScenes.levelCounter->set(1);
}

void BarGame::roundEndTick() {
    GameScenes& s = gameScenes;
    gameSounds.boothLoop.stop();
    s.roundEndText->visible = play.roundClean;
    // The first tick in the scene paints and holds; update then skips the scene until the hold is
    // over, and later ticks find boxPending false and deal with the keys.
    if (play.boxPending) {
        s.roundEndScene.hold(50);
        if (play.roundClean) paintLevelBox(*s.levelCounter, gameAssets.miscSet);
        play.boxPending = false;
        return;
    }
    // A warning ended the round: it is played again without waiting for a key. A clean
    // round waits for Space or Return.
    if (!play.roundClean || inputState.firePressed || inputState.enterPressed) {
        s.roundEndText->visible = false;
        continueAfterBox();
    }
}

void BarGame::gameOverTick() {
    if (play.boxPending) {
        gameScenes.gameOverScene.hold(60);
        paintScoreBox(*gameScenes.scoreCounter);
        play.boxPending = false;
        return;
    }
    if (inputState.firePressed || inputState.enterPressed) continueAfterBox();
}

void BarGame::continueAfterBox() {
    if (idle) {
        newGame();
    } else {
        newRound();
        requestScene(&gameScenes.playScene);
    }
}

void BarGame::clearScores() {
    // Read before the counter is zeroed: with 250 shown, the repainted box is as wide as for three
    // digits though it holds only a 0.
    const int32_t shown = gameScenes.scoreCounter->get();
    gameScenes.scoreCounter->set(0);
    play.lastGameScore = 0;
    // The game-over picture keeps its score box until a key goes on: it shows the 0 now,
    // over the whole of the old box.
    if (currentScene() == &gameScenes.gameOverScene && !play.boxPending)
        paintScoreBox(*gameScenes.scoreCounter, shown);
}

void BarGame::holdPicture(uint32_t ticks) {
    Scene* behind = currentScene();
    (behind ? behind : &gameScenes.gameOverScene)->hold(ticks);
}

BarGame::Inheritance BarGame::inheritance() const {
    Inheritance in;
    in.randomState = random.state;
    in.neonLit = gameScenes.neonOverlay->visible;
    // inherit has to list the scenes in this same order, since a hold is matched to its scene only
    // by index.
    const Scene* scenes[3] = {&gameScenes.playScene, &gameScenes.roundEndScene,
                              &gameScenes.gameOverScene};
    for (int i = 0; i < 3; ++i) in.holds[i] = {scenes[i]->onHold, scenes[i]->holdTicks};
    return in;
}

void BarGame::inherit(const Inheritance& from) {
    random.state = from.randomState;
    gameScenes.neonOverlay->visible = from.neonLit;
    Scene* scenes[3] = {&gameScenes.playScene, &gameScenes.roundEndScene,
                        &gameScenes.gameOverScene};
    for (int i = 0; i < 3; ++i) {
        scenes[i]->onHold = from.holds[i].onHold;
        scenes[i]->holdTicks = from.holds[i].ticks;
    }
}

GameView BarGame::view() const {
    const GameScenes& s = gameScenes;
    GameView v;
    const Scene* scene = currentScene();
    using Screen = GameView::Screen;
    v.screen = scene == &s.titleScene      ? Screen::Title
               : scene == &s.playScene     ? Screen::Play
               : scene == &s.roundEndScene ? Screen::RoundEnd
               : scene == &s.gameOverScene ? Screen::GameOver
                                           : Screen::None;
    v.onHold = scene && scene->onHold;
    v.score = score();
    v.level = level();
    v.warnings = warningsLeft();
    v.drinks = play.drinks;
    bartender.cell(v.column, v.row);
    v.actionCountdown = play.actionCountdown;
    for (int t = 0; t < kTables; ++t) {
        const TableState& table = play.tables[t];
        GameView::Table& out = v.tables[t];
        out.seated = table.guest != nullptr;
        // An odd current frame of the guest's sprite means satisfied; the guest test comes first
        // because an empty table has a null pointer.
        out.satisfied = table.guest && (table.guest->currentFrame() & 1) != 0;
        out.drinksServed = table.drinksServed;
        out.glassesShown = table.glassesShown;
        out.waitTicks = table.waitTicks;
    }
    for (int d = 0; d < kDancers; ++d) {
        GameView::Dancer& out = v.dancers[d];
        out.timer = play.dancerTimers[d];
        out.onFloor = out.timer != -1;
        out.gaveUp = s.dancers[d].skull->visible;
        out.asking = s.dancers[d].notesIcon->visible;
    }
    v.neonLit = s.neonOverlay->visible;
    v.idle = idle;
    v.paused = isPaused();
    v.roundClean = play.roundClean;
    v.roundOver = play.roundOver;
    v.boxPending = play.boxPending;
    v.danceThreshold = danceThreshold();
    v.lastGameScore = play.lastGameScore;
    v.lastGameLevel = play.lastGameLevel;
    v.gamesEnded = play.gamesEnded;
    v.guestsCreated = play.guestsCreated;
    v.guestGiveUps = play.guestGiveUps;
    v.dancerGiveUps = play.dancerGiveUps;
    return v;
}

const char* screenName(GameView::Screen screen) {
    switch (screen) {
        case GameView::Screen::Title: return "title";
        case GameView::Screen::Play: return "play";
        case GameView::Screen::RoundEnd: return "roundend";
        case GameView::Screen::GameOver: return "gameover";
        // There is no default, so compilers that check enum switches can point out a new screen
        // without a name.
        case GameView::Screen::None: break;
    }
    return "none";
}

}  // namespace zorvik
