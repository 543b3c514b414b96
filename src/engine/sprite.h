#pragma once
#include <cstdint>

#include "engine/scene_node.h"

namespace zorvik {

class AnimationSet;
class Image;

// Shows one image, or the current frame of a set, with the image's hot spot on the node's
// position.
class FrameNode : public SceneNode {
public:
    explicit FrameNode(Image* image);
    explicit FrameNode(AnimationSet* set);
    void draw() override;
    void setImage(Image* image);
    void selectFrame(uint16_t index);

    Image* image = nullptr;
    AnimationSet* set = nullptr;
    int32_t hotSpotX = 0;
    int32_t hotSpotY = 0;
};

// A frame node with frame animation over a range and blinking.
class Sprite : public FrameNode {
public:
    explicit Sprite(Image* image);
    explicit Sprite(AnimationSet* set);
    void animate() override;
    void draw() override;

    void setFrameRange(int32_t first, int32_t last);
    void setTicksPerFrame(int32_t n) { ticksPerFrame = n; }
    void setAnimate(bool on) { animating = on; }
    void setBlinkPeriod(int32_t n);
    void setBlink(bool on) { blinking = on; }
    int32_t currentFrame() const { return frame; }

    bool animating = false;
    int32_t ticksPerFrame = 0;
    int32_t tickCounter = 0;
    int32_t frame = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    bool blinking = false;
    int32_t blinkOn = 1;
    int32_t blinkOff = 1;
    int32_t blinkCounter = 0;
    bool blinkShown = true;
};

// Shows one image with its top-left corner at the node's position.
class ImageNode : public SceneNode {
public:
    explicit ImageNode(Image* image);
    void draw() override;
    Image* image = nullptr;
};

}  // namespace zorvik
