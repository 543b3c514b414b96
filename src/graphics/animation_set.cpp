// The frames of one run-length file, with the alpha frames of its "_a.ani" companion
// merged in, and the frame that drawing currently uses.
#include "graphics/animation_set.h"

#include "data/asset_problems.h"

#include <string>

#include "data/data_file.h"
#include "graphics/image.h"

namespace zorvik {

namespace {

// The companion of "name.ani" is "name_a.ani"; whatever followed ".ani" is dropped.
bool companionName(std::string_view name, std::string& out) {
    // The search is case-sensitive and takes the first match: "dansare.ani" gives "dansare_a.ani".
    // Without ".ani" the output is left untouched.
    const size_t at = name.find(".ani");
    if (at == std::string_view::npos) return false;
    out.assign(name.substr(0, at));
    out += "_a.ani";
    return true;
}

}  // namespace

AnimationSet::~AnimationSet() { clear(); }

// Replaces the frames with those of the named file. If the colour file cannot be loaded it returns
// false before clear(), so the old frames stay; damaged frames are reported but still give true.
bool AnimationSet::load(platform::ResourceName name) {
    DataFile colour;
    const std::string what = name.isNumber() ? "frames " + std::to_string(name.number)
                                             : "frames " + std::string(name.text);
    if (!colour.load(name)) {
        reportAssetProblem(what, "cannot be loaded; they are not shown");
        return false;
    }

    // Resources of the program (the font strip) carry no companion.
    DataFile alpha;
    uint32_t alphaFrames = 0;
    std::string companion;
    // A missing companion is no error: alphaFrames stays 0 and the frames load from colour alone.
    if (!name.isNumber() && !platform::probeResource("RCDATA", name).found &&
        companionName(name.text, companion) && alpha.load(companion.c_str()))
        alphaFrames = alpha.readU16BE();

    clear();
    const uint32_t count = colour.readU16BE();
    frames.reserve(count);
    uint32_t unread = 0, firstUnread = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Image* frame = new Image();
        // Both files are read front to back, so frames must be loaded in order. With 12 frames and
        // 8 alpha frames, 0–7 use both files and 8–11 colour alone.
        const bool ok =
            i < alphaFrames ? frame->loadFrameWithAlpha(colour, alpha) : frame->loadFrame(colour);
        if (!ok && unread++ == 0) firstUnread = i;
        appendFrame(frame);
    }
    // The set keeps its count, with blank frames where the file is damaged.
    if (unread != 0) {
        reportAssetProblem(what, std::to_string(unread) + " of " + std::to_string(count) +
                                     " frames cannot be read, the first is frame " +
                                     std::to_string(firstUnread));
    }
    return true;
}

// Deletes the images, so pointers handed out by frameAt or current become invalid.
void AnimationSet::clear() {
    for (Image* f : frames) delete f;
    frames.clear();
    currentFrame = nullptr;
}

// Takes ownership and makes the frame current, so after load the last frame is current, not the
// first.
void AnimationSet::appendFrame(Image* frame) {
    if (!frame) return;
    frame->buildSpanList();
    frames.push_back(frame);
    currentFrame = frame;
}

// The caller paints the frame, then must update its alpha flag and span list.
Image* AnimationSet::appendBlankFrame(int32_t w, int32_t h) {
    Image* frame = new Image(w, h);
    frames.push_back(frame);
    currentFrame = frame;
    return frame;
}

Image* AnimationSet::appendCopyOfFrame(const Image& frame) {
    Image* copy = frame.clone();
    copy->buildSpanList();
    frames.push_back(copy);
    currentFrame = copy;
    return copy;
}

// An index past the end falls back to frame 0: in a set of 12, index 12 selects 0.
void AnimationSet::select(uint16_t index) {
    if (frames.empty()) return;
    currentFrame = frames[index < frames.size() ? index : 0];
}

Image* AnimationSet::frameAt(uint16_t index) const {
    if (frames.empty()) return nullptr;
    return frames[index < frames.size() ? index : 0];
}

void AnimationSet::drawCurrent(int32_t x, int32_t y) const {
    if (!frames.empty() && currentFrame) drawToScreen(*currentFrame, x, y);
}

// The selection persists, so a later drawCurrent repeats this frame.
void AnimationSet::drawFrame(int32_t x, int32_t y, uint16_t index) {
    select(index);
    drawCurrent(x, y);
}

}  // namespace zorvik
