// The bar game object: how it is built from its assets, and the flow of a game through
// the title, the rounds, the round ends and the game over.
#include "game/bar_game.h"

#include <algorithm>

#include "base/asset_catalog.h"
#include "data/data_file.h"
#include "engine/input.h"
#include "engine/sprite.h"
#include "engine/text_node.h"
#include "graphics/image.h"
#include "graphics/palette.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "ui/command_ids.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik {

namespace {

constexpr uint32_t kArchive = 413;
constexpr uint32_t kFontStrip = 246;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kPanelBorder = 0xFFEEEEEE;
constexpr uint32_t kPanelInside = 0xFFDDDDDD;
constexpr float kHudZ = -20000;

TextNode* makePrompt(AnimationSet& font, const char* key, float x, float y) {
    auto* text = new TextNode();
    text->setGridSize(30, 1);
    text->setFont(&font);
    text->setColour(kWhite);
    text->setPosition(x, y, -100);
    text->setShadow(kBlack);
    text->print(textTable.lookup(key));
    return text;
}

Sprite* makeSprite(Image* image, float x, float y, float z) {
    auto* sprite = new Sprite(image);
    sprite->setPosition(x, y, z);
    return sprite;
}

}  // namespace

void BarGame::padFrames(AnimationSet& set, int32_t needed) {
    // Without this an empty set hands out null frames and a short one hands out frame 0
    // in place of the missing frame (a bottle where the word LEVEL belongs).
    while (set.frameCount() < needed) {
        Image* blank = set.appendBlankFrame(1, 1);
        blank->updateAlphaFlag();
        blank->buildSpanList();
    }
}

const BarGame::DancerLayout BarGame::kDancerLayout[kDancers] = {
    {51, 240, 9, 10, 5, 71, 180},
    {151, 245, 3, 4, 6, 171, 180},
    {251, 250, 6, 7, 5, 271, 180},
    {351, 250, 0, 1, 4, 371, 180},
};

const BarGame::TablePlace BarGame::kTablePlaces[kTables] = {
    {171, 184, -2000, 171, 124, -10000},
    {263, 185, -2000, 263, 125, -10000},
    {356, 186, -2000, 356, 125, -10000},
};

BarGame::BarGame(AppState* state) : GameLoop(state) {
    random.seed(platform::clock().nowMs());

    for (int i = 0; i < 5; ++i) jingles[i].load(assets::clip::kJingles[i]);
    boothLoop.load(assets::clip::kBoothLoop);
    boothLoop.looping = true;
    boothLoop.group = platform::AudioGroup::Music;
    satisfiedSound.load(assets::clip::kSatisfied);
    for (int i = 0; i < 3; ++i) neonBuzz[i].load(assets::clip::kNeonBuzz[i]);
    serveSound.load(assets::clip::kServe);
    warningSound.load(assets::clip::kWarning);

    // Loading turns colour indices into colours through the selected palette, so each
    // batch of sets is loaded right after its own palette is selected.
    mountArchive(kArchive);
    playScene.palette.load("gamepal.pal");
    titleScene.palette.load("intro_vrim01.pal");
    unmountArchive();

    playScene.palette.select();
    fontSet.load(kFontStrip);

    mountArchive(kArchive);
    {
        Palette batch;
        batch.load("background_vrim01.pal");
        batch.select();
        backgroundSet.load("background.ani");
        batch.load("numbers_vrim01.pal");
        batch.select();
        numbersSet.load("numbers.ani");
    }
    titleScene.palette.select();
    titleSet.load("intro.ani");
    unmountArchive();
    padFrames(backgroundSet, assets::frames::kBackground);
    padFrames(numbersSet, assets::frames::kNumbers);
    padFrames(titleSet, assets::frames::kIntro);

    scoreCounter = new CounterDisplay(&numbersSet);
    scoreCounter->spacing = -10;
    scoreCounter->alignment = 1;
    scoreCounter->setPosition(143, 275, kHudZ);
    levelCounter = new CounterDisplay(&numbersSet);
    levelCounter->spacing = -10;
    levelCounter->alignment = 1;
    // Off screen: play never shows it; the level box draws it at the round's end.
    levelCounter->setPosition(-339, -5, 0);

    mountArchive(kArchive);
    speakersOverlay = makeSprite(backgroundSet.frameAt(1), 299, 97, -1900);
    playScene.addPermanentNode(speakersOverlay);

    {
        Palette batch;
        batch.load("gaster_vrim01.pal");
        batch.select();
        bartenderSet.load("bartender.ani");
        guestSet.load("barsnubbar.ani");
        dancerSet.load("dansare.ani");
        batch.load("misc_vrim02.pal");
        batch.select();
        miscSet.load("misc.ani");
    }
    padFrames(bartenderSet, assets::frames::kBartender);
    padFrames(guestSet, assets::frames::kGuests);
    padFrames(dancerSet, assets::frames::kDancers);
    padFrames(miscSet, assets::frames::kMisc);

    warningsCounter = new CounterDisplay(miscSet.frameAt(3), kStartWarnings);
    warningsCounter->spacing = 0;
    warningsCounter->set(kStartWarnings);
    warningsCounter->setPosition(50, 282, kHudZ);
    trayCounter = new CounterDisplay(miscSet.frameAt(7), kTrayCapacity);
    trayCounter->setPosition(280, 279, kHudZ);
    playScene.addPermanentNode(trayCounter);

    roundClock.createDisplays(&numbersSet);
    roundClock.setDuration(20, 0);
    roundClock.start();

    titlePicture = new ImageNode(titleSet.frameAt(0));
    titleScene.addNode(titlePicture);
    pressSpaceText = makePrompt(fontSet, "[space_continue]", 140, 280);
    titleScene.addPermanentNode(pressSpaceText);
    roundEndText = makePrompt(fontSet, "[space_continue2]", 148, 162);
    roundEndText->visible = false;
    roundEndScene.addPermanentNode(roundEndText);
    playScene.addPermanentNode(levelCounter);
    playScene.addPermanentNode(scoreCounter);
    playScene.addPermanentNode(warningsCounter);

    bartender = new BartenderPosition(&inputState);

    buildBubbleSet();
    buildTables();
    // The bubble copies were taken above, so every bubble is faded exactly once.
    Image* bubble = miscSet.frameAt(4);
    bubble->fadeAlpha(100);
    bubble->updateAlphaFlag();
    bubble->buildSpanList();
    buildDancers();
    unmountArchive();

    hudPanels[0] = addPanel(82, 17, 183, 290);  // behind the score
    hudPanels[1] = addPanel(51, 18, 73, 290);   // behind the warnings
    hudPanels[2] = addPanel(98, 20, 323, 289);  // behind the tray

    bartenderSprite = new Sprite(&bartenderSet);
    bartenderSprite->setAnimate(true);
    bartenderSprite->setTicksPerFrame(1);
    bartenderSprite->setPosition(100, 100, -1000);
    playScene.addPermanentNode(bartenderSprite);
    crateSprite = makeSprite(bartenderSet.frameAt(0), 220, 130, -1000);
    crateSprite->visible = false;
    playScene.addPermanentNode(crateSprite);
    neonOverlay = makeSprite(backgroundSet.frameAt(0), 168, 57, -101);
    playScene.addPermanentNode(neonOverlay);

    newGame();
}

BarGame::~BarGame() {
    delete bartender;
    bartender = nullptr;
    // The panel sprites only point at these; the scenes release the sprites afterwards.
    for (Image*& image : panelImages) {
        delete image;
        image = nullptr;
    }
}

void BarGame::buildBubbleSet() {
    const Image* source = miscSet.frameAt(4);
    for (int i = 0; i < 8; ++i) bubbleSet.appendCopyOfFrame(*source);
    for (uint16_t i : {2, 3, 6, 7}) {
        Image* frame = bubbleSet.frameAt(i);
        frame->mirrorHorizontally();
        frame->buildSpanList();
    }
    for (uint16_t i = 0; i < 8; ++i) {
        Image* frame = bubbleSet.frameAt(i);
        frame->fadeAlpha(100);
        frame->updateAlphaFlag();
        frame->buildSpanList();
    }
}

void BarGame::buildTables() {
    for (int t = 0; t < kTables; ++t) {
        const TablePlace& place = kTablePlaces[t];
        const float ax = place.anchorX, ay = place.anchorY, az = place.anchorZ;
        Table& table = tables[t];
        table.thirstBubble = new Sprite(&bubbleSet);
        table.thirstBubble->setPosition(ax, ay, az);
        playScene.addPermanentNode(table.thirstBubble);
        for (int j = 0; j < 3; ++j) {
            Sprite* marker = makeSprite(miscSet.frameAt(7), ax + 8 * j - 8, ay, az - 100);
            marker->setBlinkPeriod(3);
            table.thirstMarkers[j] = marker;
            playScene.addPermanentNode(marker);
        }
        for (int j = 0; j < 3; ++j) {
            table.glasses[j] = makeSprite(miscSet.frameAt(0), ax + 8 * j - 8, ay + 34, -100);
            playScene.addPermanentNode(table.glasses[j]);
        }
        table.tableSkull = makeSprite(miscSet.frameAt(5), ax, ay, az - 100);
        table.tableSkull->setBlinkPeriod(3);
        playScene.addPermanentNode(table.tableSkull);
    }
}

void BarGame::buildDancers() {
    for (int d = 0; d < kDancers; ++d) {
        const DancerLayout& layout = kDancerLayout[d];
        DancerSlot& slot = dancers[d];
        slot.dancer = new Sprite(&dancerSet);
        slot.dancer->setPosition(layout.x, layout.y, -3000);
        slot.dancer->setFrameRange(layout.firstDanceFrame, layout.lastDanceFrame);
        slot.dancer->setTicksPerFrame(layout.ticksPerFrame);
        slot.dancer->setAnimate(true);
        playScene.addPermanentNode(slot.dancer);
        slot.bubble = makeSprite(miscSet.frameAt(4), layout.iconX, layout.iconY, -20000);
        playScene.addPermanentNode(slot.bubble);
        slot.notesIcon = makeSprite(miscSet.frameAt(6), layout.iconX, layout.iconY, -20001);
        slot.notesIcon->setBlinkPeriod(3);
        playScene.addPermanentNode(slot.notesIcon);
        slot.skull = makeSprite(miscSet.frameAt(5), layout.iconX, layout.iconY, -20001);
        playScene.addPermanentNode(slot.skull);
    }
}

Sprite* BarGame::addPanel(int32_t w, int32_t h, float x, float y) {
    auto* image = new Image(w, h);
    image->fillPixels(kPanelBorder);
    image->setPixel(0, 0, 0x00000000);
    image->setPixel(w - 1, 0, 0x00000000);
    image->setPixel(0, h - 1, 0x00000000);
    image->setPixel(w - 1, h - 1, 0x00000000);
    image->fillRect(1, 1, w - 2, h - 2, kPanelInside);
    image->updateAlphaFlag();
    image->buildSpanList();
    for (Image*& slot : panelImages) {
        if (!slot) {
            slot = image;
            break;
        }
    }
    Sprite* panel = makeSprite(image, x, y, kHudZ);
    playScene.addPermanentNode(panel);
    return panel;
}

// ---------------------------------------------------------------------------------------
// Flow of the game

void BarGame::update() {
    soundDevice.muted = soundEffectsSwitch ? !*soundEffectsSwitch : false;
    Scene* scene = currentScene();
    if (scene && scene->onHold) return;
    playing = scene == &playScene;
    awaitingStart = false;
    if (scene == &titleScene) {
        titleTick();
    } else if (scene == &playScene) {
        playTick();
    } else if (scene == &roundEndScene) {
        roundEndTick();
    } else if (scene == &gameOverScene) {
        gameOverTick();
    }
}

void BarGame::titleTick() {
    awaitingStart = true;
    if (inputState.firePressed || inputState.enterPressed) {
        // The same path as the menu's start command: the shell accepts it between passes.
        if (mainWindow) mainWindow->pendingCommand = command::kStart;
    } else if (startRequested) {
        startRequested = false;
        idle = false;
        newRound();
        requestScene(&playScene);
    }
}

void BarGame::playTick() {
    roundClock.update();
    if (roundOver) {
        // The last picture of the round stays on screen, with the skull shown steadily.
        for (Table& table : tables) table.tableSkull->setBlink(false);
        boothLoop.stop();
        requestScene(&roundEndScene);
        roundOver = false;
        return;
    }
    neonSign();
    bartenderStep();
    trayCounter->set(drinks);
    guestArrival();
    updateTables();
    updateDancers();
    if (roundClock.timeUp) {
        speakersOverlay->visible = false;
        levelCounter->add(1);
        boothLoop.stop();
        roundOver = true;
    }
    if (warningsCounter->get() <= 0) {
        idle = true;
        lastGameScore = std::max(scoreCounter->get(), 0);
        lastGameLevel = levelCounter->get();
        ++gamesEnded;
        boothLoop.stop();
        playScene.hold(50);
        requestScene(&gameOverScene);
    }
    if (scoreCounter->get() < 0) scoreCounter->set(0);
}

void BarGame::newRound() {
    boothLoop.stop();
    roundClean = true;
    roundOver = false;

    for (DancerSlot& slot : dancers) {
        slot.timer = 80 + int32_t(nextRandom() % 40);
        slot.dancer->visible = true;
        slot.bubble->visible = false;
        slot.notesIcon->visible = false;
        slot.skull->visible = false;
    }
    const int32_t off = 4 - std::min(levelCounter->get(), 4);
    for (int32_t i = 0; i < off; ++i) {
        int d = int(nextRandom() % 4);
        while (dancers[d].timer == -1) d = int(nextRandom() % 4);
        dancers[d].timer = -1;
        dancers[d].dancer->visible = false;
    }

    boxPending = true;
    trayCounter->set(kTrayCapacity);
    for (Table& table : tables) {
        table.drinksServed = 0;
        table.waitTicks = 0;
        table.glassesShown = 0;
        table.guest = nullptr;
    }
    for (int d = 0; d < kDancers; ++d) {
        const DancerLayout& layout = kDancerLayout[d];
        Sprite* dancer = dancers[d].dancer;
        dancer->setFrameRange(layout.standingFrame(), layout.standingFrame());
        dancer->setTicksPerFrame(layout.ticksPerFrame);
        dancer->setAnimate(true);
        dancers[d].bubble->visible = false;
        dancers[d].notesIcon->visible = false;
    }
    bartender->reset();
    drinks = kTrayCapacity;
    for (Table& table : tables) {
        table.thirstBubble->visible = false;
        table.tableSkull->visible = false;
        table.tableSkull->setBlink(false);
        for (int j = 0; j < 3; ++j) {
            table.glasses[j]->visible = false;
            table.thirstMarkers[j]->visible = false;
        }
    }
    actionCountdown = 0;
    speakersOverlay->visible = false;
    idle = false;

    // Drops the last round's club picture and guests; the permanent nodes come back.
    playScene.reset();
    playScene.addNode(new ImageNode(backgroundSet.frameAt(2)));

    roundClock.msPerClockSecond = 20;
    roundClock.start();
}

void BarGame::newGame() {
    startRequested = false;
    awaitingStart = true;
    idle = true;
    requestScene(&titleScene);
    warningsCounter->set(kStartWarnings);
    scoreCounter->set(0);
    levelCounter->set(1);
}

void BarGame::roundEndTick() {
    boothLoop.stop();
    roundEndText->visible = roundClean;
    if (boxPending) {
        roundEndScene.hold(50);
        if (roundClean) paintLevelBox();
        boxPending = false;
        return;
    }
    // A warning ended the round: it is played again without waiting for a key. A clean
    // round waits for Space or Return.
    if (!roundClean || inputState.firePressed || inputState.enterPressed) {
        roundEndText->visible = false;
        continueAfterBox();
    }
}

void BarGame::gameOverTick() {
    if (boxPending) {
        gameOverScene.hold(60);
        paintScoreBox();
        boxPending = false;
        return;
    }
    if (inputState.firePressed || inputState.enterPressed) continueAfterBox();
}

void BarGame::continueAfterBox() {
    if (idle) {
        newGame();
    } else {
        newRound();
        requestScene(&playScene);
    }
}

int32_t BarGame::boxExtraWidth(int32_t value) {
    int32_t digits = 1;
    for (int64_t v = value; v >= 10; v /= 10) ++digits;
    return 14 * (digits - 1);
}

void BarGame::paintCounterBox(int32_t x, int32_t y, int32_t width, int32_t height,
                              CounterDisplay& counter, float counterX, float counterY) {
    const int32_t w = boxExtraWidth(counter.get());
    screenImage.fillRect(x, y, width + w, height, kWhite);
    screenImage.fillRect(x + 1, y + 1, width - 2 + w, height - 2, kBlack);
    // The counter is drawn at the box for this moment only; its own place stays.
    const Vec3 kept{counter.x, counter.y, counter.z};
    counter.setXY(counterX, counterY);
    counter.draw();
    counter.setPosition(kept);
}

void BarGame::paintLevelBox() {
    paintCounterBox(133, 135, 118, 52, *levelCounter, 220, 134);
    miscSet.drawFrame(140, 140, 8);
}

void BarGame::paintScoreBox() { paintCounterBox(216, 135, 33, 32, *scoreCounter, 220, 135); }

// The bartender's part of a play tick: his place decides what Space does there, and his
// pose follows.
void BarGame::bartenderStep() {
    using Pose = BartenderPosition::Pose;
    Pose pose = inputState.fireHeld ? Pose::Active : Pose::Idle;
    int32_t c = 0, r = 0;
    bartender->cell(c, r);
    tickStartColumn = c;
    tickStartRow = r;
    const bool atBooth = r == 0 && c == 1;

    if (r == 0 && c != 1) boothLoop.stop();
    if (atBooth) boothLoop.play();  // a loop that already sounds goes on

    if (r == 1) {
        const Table& table = tables[c];
        if (inputState.firePressed && drinks >= 1 && table.guest && table.drinksServed < 3) {
            serve(c);
        } else {
            pose = Pose::Idle;
        }
    } else if (c == 0) {
        if (actionCountdown > 0) {
            actionCountdown -= 1;
            pose = Pose::Refill;
        } else {
            if (inputState.firePressed && drinks != kTrayCapacity) {
                drinks = kTrayCapacity;
                actionCountdown = 20;
            }
            pose = Pose::Idle;
        }
    } else if (atBooth) {
        if (actionCountdown > 0) {
            actionCountdown -= 1;
            pose = Pose::Active;
            if (actionCountdown == 0) {
                speakersOverlay->setBlink(false);
                speakersOverlay->visible = false;
            }
        } else if (inputState.firePressed) {
            startMusic();
        }
    }

    bartender->move(pose);
    bartender->showPose(*bartenderSprite, pose);
    crateSprite->visible = atBooth;
}

}  // namespace zorvik
