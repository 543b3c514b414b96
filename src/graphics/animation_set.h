#pragma once
#include <cstdint>
#include <vector>

#include "platform/resources.h"

namespace zorvik {

class Image;

// The frames of one RLE file with its alpha companion merged in, and a current frame.
class AnimationSet {
public:
    AnimationSet() = default;
    virtual ~AnimationSet();
    AnimationSet(const AnimationSet&) = delete;
    AnimationSet& operator=(const AnimationSet&) = delete;

    bool load(platform::ResourceName name);
    void clear();
    void appendFrame(Image* frame);
    Image* appendBlankFrame(int32_t w, int32_t h);
    Image* appendCopyOfFrame(const Image& frame);
    int32_t frameCount() const { return int32_t(frames.size()); }
    void select(uint16_t index);
    Image* frameAt(uint16_t index) const;
    Image* current() const { return currentFrame; }
    void drawCurrent(int32_t x, int32_t y) const;
    void drawFrame(int32_t x, int32_t y, uint16_t index);

private:
    std::vector<Image*> frames;
    Image* currentFrame = nullptr;
};

}  // namespace zorvik
