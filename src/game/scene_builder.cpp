// Building the bar game's scenes: the sounds, the sets from the archive, the HUD, the
// tables, the dancers and the bartender, in the order their palettes need.
#include "base/asset_catalog.h"
#include "data/data_file.h"
#include "engine/sprite.h"
#include "engine/text_node.h"
#include "game/game_scenes.h"
#include "graphics/image.h"
#include "graphics/palette.h"
#include "platform/audio.h"
#include "ui/text_table.h"

namespace zorvik {

namespace {

// Pixels carry alpha in the top byte, then red, green and blue: 0xFF on top is opaque, and the
// 0x00000000 of the panel corners lets the background through.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kPanelBorder = 0xFFEEEEEE;
constexpr uint32_t kPanelInside = 0xFFDDDDDD;
constexpr float kHudZ = -20000;

// The key is looked up once, here, so the text table has to be filled before buildScenes runs. The
// caller owns the node until it hands it to a scene.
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

// Makes eight private copies of the thirst bubble. A guest and his bubble are given the same frame
// number, which guestArrival draws as 0, 2, 4 or 6, so guests with 2 or 6 get a mirrored bubble.
// miscSet must be padded before this runs, because the source is dereferenced and frameAt returns
// null for an empty set.
void buildBubbleSet(GameAssets& a) {
    const Image* source = a.miscSet.frameAt(4);
    for (int i = 0; i < 8; ++i) a.bubbleSet.appendCopyOfFrame(*source);
    for (uint16_t i : {2, 3, 6, 7}) {
        Image* frame = a.bubbleSet.frameAt(i);
        frame->mirrorHorizontally();
        frame->buildSpanList();
    }
    for (uint16_t i = 0; i < 8; ++i) {
        Image* frame = a.bubbleSet.frameAt(i);
        // Fading changes alpha values, so the flag and the spans are worked out again. Image::draw
        // copies whole rows when the flag says there is no alpha, and it copies or blends by span
        // kind, so stale data would draw the bubble as if it were not faded.
        frame->fadeAlpha(100);
        frame->updateAlphaFlag();
        frame->buildSpanList();
    }
}

// Places the nodes of the three tables around their anchors. Visibility is left alone here;
// updateTables sets it for glasses and markers from the table's counts.
void buildTables(GameAssets& a, GameScenes& s) {
    for (int t = 0; t < kTables; ++t) {
        const TablePlace& place = kTablePlaces[t];
        const float ax = place.anchorX, ay = place.anchorY, az = place.anchorZ;
        TableNodes& table = s.tables[t];
        table.thirstBubble = new Sprite(&a.bubbleSet);
        table.thirstBubble->setPosition(ax, ay, az);
        s.playScene.addPermanentNode(table.thirstBubble);
        for (int j = 0; j < 3; ++j) {
            // Three markers, 8 apart and centred on the anchor: with ax 171 they stand at 163, 171
            // and 179. They all point at one shared image, so repainting misc frame 7 would change
            // them all.
            Sprite* marker = makeSprite(a.miscSet.frameAt(7), ax + 8 * j - 8, ay, az - 100);
            marker->setBlinkPeriod(3);
            table.thirstMarkers[j] = marker;
            s.playScene.addPermanentNode(marker);
        }
        for (int j = 0; j < 3; ++j) {
            // Glasses use the same three columns as the markers, at ay + 34, which is 158 for the
            // first table. They appear from j = 0 up, while markers disappear from j = 0 up. A
            // guest who arrives with two drinks counted shows one marker at 179, and his first
            // glass appears at 163.
            table.glasses[j] = makeSprite(a.miscSet.frameAt(0), ax + 8 * j - 8, ay + 34, -100);
            s.playScene.addPermanentNode(table.glasses[j]);
        }
        table.tableSkull = makeSprite(a.miscSet.frameAt(5), ax, ay, az - 100);
        table.tableSkull->setBlinkPeriod(3);
        s.playScene.addPermanentNode(table.tableSkull);
    }
}

// Sets up a dancer per slot with its own frame range and speed, plus a bubble, notes and a skull
// that share one spot. The four bubbles point at the same misc frame 4, which buildScenes fades in
// place.
void buildDancers(GameAssets& a, GameScenes& s) {
    for (int d = 0; d < kDancers; ++d) {
        const DancerLayout& layout = kDancerLayout[d];
        DancerNodes& slot = s.dancers[d];
        slot.dancer = new Sprite(&a.dancerSet);
        slot.dancer->setPosition(layout.x, layout.y, -3000);
        slot.dancer->setFrameRange(layout.firstDanceFrame, layout.lastDanceFrame);
        slot.dancer->setTicksPerFrame(layout.ticksPerFrame);
        slot.dancer->setAnimate(true);
        s.playScene.addPermanentNode(slot.dancer);
        slot.bubble = makeSprite(a.miscSet.frameAt(4), layout.iconX, layout.iconY, -20000);
        s.playScene.addPermanentNode(slot.bubble);
        slot.notesIcon = makeSprite(a.miscSet.frameAt(6), layout.iconX, layout.iconY, -20001);
        slot.notesIcon->setBlinkPeriod(3);
        s.playScene.addPermanentNode(slot.notesIcon);
        slot.skull = makeSprite(a.miscSet.frameAt(5), layout.iconX, layout.iconY, -20001);
        s.playScene.addPermanentNode(slot.skull);
    }
}

// Paints a bordered box, files the image in GameScenes for deletion and adds a sprite that merely
// points at it. panelImages has three slots for the three calls, so another panel needs a larger
// array.
Sprite* addPanel(GameScenes& s, int32_t w, int32_t h, float x, float y) {
    auto* image = new Image(w, h);
    image->fillPixels(kPanelBorder);
    // Clearing the corner pixels rounds the box: for 82 × 17 these are (0,0), (81,0), (0,16) and
    // (81,16). They give the image transparency, so the flag and spans have to be computed after
    // the painting.
    image->setPixel(0, 0, 0x00000000);
    image->setPixel(w - 1, 0, 0x00000000);
    image->setPixel(0, h - 1, 0x00000000);
    image->setPixel(w - 1, h - 1, 0x00000000);
    image->fillRect(1, 1, w - 2, h - 2, kPanelInside);
    image->updateAlphaFlag();
    image->buildSpanList();
    for (Image*& slot : s.panelImages) {
        if (!slot) {
            slot = image;
            break;
        }
    }
    Sprite* panel = makeSprite(image, x, y, kHudZ);
    s.playScene.addPermanentNode(panel);
    return panel;
}

}  // namespace

// Columns follow DancerLayout: position, first and last dance frame, ticks per frame, icon
// position. The standing frame is the first plus 2, so the slots use frames 9–11, 3–5, 6–8 and 0–2
// without overlap. Icons sit 20 further along x than their dancer.
const DancerLayout kDancerLayout[kDancers] = {
    {51, 240, 9, 10, 5, 71, 180},
    {151, 245, 3, 4, 6, 171, 180},
    {251, 250, 6, 7, 5, 271, 180},
    {351, 250, 0, 1, 4, 371, 180},
};

// Seat first, then anchor. The index is also the bartender's column: updateTables compares it with
// tickStartColumn, so the order of the rows matters.
const TablePlace kTablePlaces[kTables] = {
    {171, 184, -2000, 171, 124, -10000},
    {263, 185, -2000, 263, 125, -10000},
    {356, 186, -2000, 356, 125, -10000},
};

GameScenes::~GameScenes() {
    // The panel sprites only point at these; the scenes release the sprites afterwards.
    for (Image*& image : panelImages) {
        // This body runs before the scene members are destroyed, so the panel sprites briefly
        // point at deleted images and their destruction must not read them. Slots never filled are
        // null, which delete accepts.
        delete image;
        image = nullptr;
    }
}

void padFrames(AnimationSet& set, int32_t needed) {
    // Without this an empty set hands out null frames and a short one hands out frame 0
    // in place of the missing frame (a bottle where the word LEVEL belongs).
    while (set.frameCount() < needed) {
        // Appending moves the set's current frame to the blank one. With 5 frames loaded and 8
        // needed, indices 5, 6 and 7 become blanks; a set that is long enough is left untouched.
        Image* blank = set.appendBlankFrame(1, 1);
        blank->updateAlphaFlag();
        blank->buildSpanList();
    }
}

void loadSounds(GameSounds& sounds) {
    for (int i = 0; i < 5; ++i) sounds.jingles[i].load(assets::clip::kJingles[i]);
    sounds.boothLoop.load(assets::clip::kBoothLoop);
    // The booth music repeats until stopped, as guestGivesUp does when a round is lost.
    sounds.boothLoop.looping = true;
    sounds.boothLoop.group = platform::AudioGroup::Music;
    sounds.satisfiedSound.load(assets::clip::kSatisfied);
    for (int i = 0; i < 3; ++i) sounds.neonBuzz[i].load(assets::clip::kNeonBuzz[i]);
    sounds.serveSound.load(assets::clip::kServe);
    sounds.warningSound.load(assets::clip::kWarning);
}

// Expects fresh assets and scenes: nodes are allocated and the pointers overwritten without
// releasing earlier ones. The order is palettes, sets, padding, then the nodes that take frames
// from those sets.
void buildScenes(GameAssets& a, GameScenes& s) {
    using assets::resource::kArchive;

    // Loading turns colour indices into colours through the selected palette, so each
    // batch of sets is loaded right after its own palette is selected.
    mountArchive(kArchive);
    s.playScene.palette.load("gamepal.pal");
    s.titleScene.palette.load("intro_vrim01.pal");
    unmountArchive();

    s.playScene.palette.select();
    a.fontSet.load(assets::resource::kFontStrip);

    mountArchive(kArchive);
    {
        Palette batch;
        batch.load("background_vrim01.pal");
        batch.select();
        a.backgroundSet.load("background.ani");
        batch.load("numbers_vrim01.pal");
        batch.select();
        a.numbersSet.load("numbers.ani");
    }
    s.titleScene.palette.select();
    a.titleSet.load("intro.ani");
    unmountArchive();
    // Padding comes before any frameAt below. Sprites are built on the returned frame pointer, so
    // a blank appended later would not reach them.
    padFrames(a.backgroundSet, assets::frames::kBackground);
    padFrames(a.numbersSet, assets::frames::kNumbers);
    padFrames(a.titleSet, assets::frames::kIntro);

    s.scoreCounter = new CounterDisplay(&a.numbersSet);
    s.scoreCounter->spacing = -10;
    s.scoreCounter->alignment = 1;
    s.scoreCounter->setPosition(143, 275, kHudZ);
    s.levelCounter = new CounterDisplay(&a.numbersSet);
    s.levelCounter->spacing = -10;
    s.levelCounter->alignment = 1;
    // Off screen: play never shows it; the level box draws it at the round's end.
    s.levelCounter->setPosition(-339, -5, 0);

    mountArchive(kArchive);
    s.speakersOverlay = makeSprite(a.backgroundSet.frameAt(1), 299, 97, -1900);
    // Nodes go in as permanent because the next round clears the scene of guests, which
    // guestArrival adds with addNode. The pointers kept in GameScenes must survive that.
    s.playScene.addPermanentNode(s.speakersOverlay);

    {
        Palette batch;
        batch.load("gaster_vrim01.pal");
        batch.select();
        a.bartenderSet.load("bartender.ani");
        a.guestSet.load("barsnubbar.ani");
        a.dancerSet.load("dansare.ani");
        batch.load("misc_vrim02.pal");
        batch.select();
        a.miscSet.load("misc.ani");
    }
    padFrames(a.bartenderSet, assets::frames::kBartender);
    padFrames(a.guestSet, assets::frames::kGuests);
    padFrames(a.dancerSet, assets::frames::kDancers);
    padFrames(a.miscSet, assets::frames::kMisc);

    // Built from a single picture and a maximum, unlike the digit counters above. It starts full
    // at 3, and guestGivesUp takes one away.
    s.warningsCounter = new CounterDisplay(a.miscSet.frameAt(3), kStartWarnings);
    s.warningsCounter->spacing = 0;
    s.warningsCounter->set(kStartWarnings);
    s.warningsCounter->setPosition(50, 282, kHudZ);
    s.trayCounter = new CounterDisplay(a.miscSet.frameAt(7), kTrayCapacity);
    s.trayCounter->setPosition(280, 279, kHudZ);
    s.playScene.addPermanentNode(s.trayCounter);

    s.roundClock.createDisplays(&a.numbersSet);
    s.roundClock.setDuration(kRoundClockMinutes, 0);
    s.roundClock.start();

    s.titlePicture = new ImageNode(a.titleSet.frameAt(0));
    s.titleScene.addNode(s.titlePicture);
    s.pressSpaceText = makePrompt(a.fontSet, "[space_continue]", 140, 280);
    s.titleScene.addPermanentNode(s.pressSpaceText);
    s.roundEndText = makePrompt(a.fontSet, "[space_continue2]", 148, 162);
    s.roundEndText->visible = false;
    s.roundEndScene.addPermanentNode(s.roundEndText);
    s.playScene.addPermanentNode(s.levelCounter);
    s.playScene.addPermanentNode(s.scoreCounter);
    s.playScene.addPermanentNode(s.warningsCounter);

    // The bubble set has to be filled before buildTables puts sprites on it.
    buildBubbleSet(a);
    buildTables(a, s);
    // The bubble copies were taken above, so every bubble is faded exactly once.
    Image* bubble = a.miscSet.frameAt(4);
    bubble->fadeAlpha(100);
    bubble->updateAlphaFlag();
    bubble->buildSpanList();
    buildDancers(a, s);
    unmountArchive();

    s.hudPanels[0] = addPanel(s, 82, 17, 183, 290);  // behind the score
    s.hudPanels[1] = addPanel(s, 51, 18, 73, 290);   // behind the warnings
    s.hudPanels[2] = addPanel(s, 98, 20, 323, 289);  // behind the tray

    s.bartenderSprite = new Sprite(&a.bartenderSet);
    s.bartenderSprite->setAnimate(true);
    s.bartenderSprite->setTicksPerFrame(1);
    s.bartenderSprite->setPosition(100, 100, -1000);
    s.playScene.addPermanentNode(s.bartenderSprite);
    // The crate is one fixed frame of the bartender's set and stays hidden until the game shows
    // it.
    s.crateSprite = makeSprite(a.bartenderSet.frameAt(0), 220, 130, -1000);
    s.crateSprite->visible = false;
    s.playScene.addPermanentNode(s.crateSprite);
    s.neonOverlay = makeSprite(a.backgroundSet.frameAt(0), 168, 57, -101);
    s.playScene.addPermanentNode(s.neonOverlay);
}

}  // namespace zorvik
