// Picture nodes: a frame placed by its hot spot, an animated and blinking sprite, and a
// plain picture placed by its top-left corner.
#include "engine/sprite.h"

#include "graphics/animation_set.h"
#include "graphics/image.h"

namespace zorvik {

FrameNode::FrameNode(Image* img) {
    setImage(img);
    setPosition(100, 100, 100);
}

FrameNode::FrameNode(AnimationSet* frames) : set(frames) {
    selectFrame(0);
    setPosition(100, 100, 100);
}

// A null image keeps the old hot spot; draw() then shows nothing.
void FrameNode::setImage(Image* img) {
    image = img;
    if (image) {
        hotSpotX = image->hotSpotX;
        hotSpotY = image->hotSpotY;
    }
}

void FrameNode::selectFrame(uint16_t index) {
    if (!set) return;
    set->select(index);
    setImage(set->current());
}

void FrameNode::draw() {
    if (expired || !visible || !image || !target) return;
    // The hot spot lands on the node's position: x 100 with hot spot 12 draws from 88.
    target->draw(*image, ix - hotSpotX, iy - hotSpotY);
}

Sprite::Sprite(Image* img) : FrameNode(img) { kind = 1; }

Sprite::Sprite(AnimationSet* frames) : FrameNode(frames) {
    kind = 1;
    // The last frame is inclusive: four frames give 3.
    if (frames && frames->frameCount() > 0) lastFrame = frames->frameCount() - 1;
}

void Sprite::animate() {
    if (!animating) return;
    ++tickCounter;
    // A frame stays for ticksPerFrame + 1 calls; with 2, every third call advances.
    if (tickCounter > ticksPerFrame) {
        tickCounter = 0;
        ++frame;
        if (frame > lastFrame) frame = firstFrame;
        selectFrame(uint16_t(frame));
    }
}

void Sprite::setFrameRange(int32_t first, int32_t last) {
    // Setting the same range again must not disturb the running animation.
    if (first == firstFrame && last == lastFrame) return;
    const int64_t offset = int64_t(frame) - firstFrame;
    firstFrame = first;
    lastFrame = last;
    // Keeps the place within the range if it fits: frame 2 of 0-3 becomes 10 in 8-11, but 4 in
    // 4-5.
    frame = offset <= int64_t(last) - first ? int32_t(first + offset) : first;
    selectFrame(uint16_t(frame));
}

void Sprite::setBlinkPeriod(int32_t n) {
    blinkOn = n;
    blinkOff = n;
    blinkShown = true;
}

void Sprite::draw() {
    if (blinking) {
        // Counted per drawing pass, not per tick.
        ++blinkCounter;
        if (blinkCounter >= blinkOn + blinkOff) blinkCounter = 0;
        // With a period of 3, counts 0 to 2 show the sprite and 3 to 5 hide it.
        blinkShown = blinkCounter < blinkOn;
        if (!blinkShown) return;
    }
    FrameNode::draw();
}

ImageNode::ImageNode(Image* img) : image(img) {
    kind = 2;
    // Depth 200 sorts ahead of the frame nodes' initial 100, so the picture is drawn behind them.
    setPosition(0, 0, 200);
}

void ImageNode::draw() {
    if (!visible || !image || !target) return;
    target->draw(*image, ix, iy);
}

}  // namespace zorvik
