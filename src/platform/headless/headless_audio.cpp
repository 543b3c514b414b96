// The headless sound output: an event log and playing states the test controls.
#include "platform/headless/headless_audio.h"

#include "platform/headless/headless_services.h"

namespace zorvik {

namespace platform::headless {

// Plays nothing, but keeps the state a sound device would have and logs the calls that change it.
// A handle is a slot number in `buffers`, and the methods taking one go through find, so an
// unknown or released handle is refused or ignored. Buffers are created or duplicated only after
// openDevice has succeeded, then played and stopped; a sound ends by itself only when the test
// calls finish or finishAll. The simple player is separate state with no handle. Events are turned
// into text here for comparing and printing.
std::string describe(const AudioEvent& e) {
    // Indexed by the value of Kind, so the order must match the enum's.
    static const char* const names[] = {"create", "duplicate", "release",     "play",
                                        "stop",   "restore",   "simple-play", "simple-stop"};
    std::string s = names[static_cast<int>(e.kind)];
    if (e.buffer) s += " #" + std::to_string(e.buffer);
    if (e.kind == AudioEvent::Kind::SimplePlay) s += " wave " + std::to_string(e.resource);
    if (e.looping) s += " looping";
    if (e.wasPlaying) s += " (already playing)";
    return s;
}

bool HeadlessAudio::openDevice() {
    opened = enoughChannels;
    return opened;
}

// Handle 3 is buffers[2]; 0 is never a buffer. The pointer holds only until the next add, which
// may move the vector's elements.
HeadlessAudio::Buffer* HeadlessAudio::find(AudioBuffer h) {
    if (h == 0 || h > buffers.size() || !buffers[h - 1].live) return nullptr;
    return &buffers[h - 1];
}

const HeadlessAudio::Buffer* HeadlessAudio::find(AudioBuffer h) const {
    if (h == 0 || h > buffers.size() || !buffers[h - 1].live) return nullptr;
    return &buffers[h - 1];
}

// Slots are appended and never reused, so a released handle cannot come to mean a newer buffer.
AudioBuffer HeadlessAudio::add(std::shared_ptr<Clip> clip) {
    Buffer b;
    b.clip = std::move(clip);
    b.live = true;
    buffers.push_back(std::move(b));
    return static_cast<AudioBuffer>(buffers.size());
}

AudioBuffer HeadlessAudio::createBuffer(const PcmFormat& format, const uint8_t* samples,
                                        uint32_t size) {
    if (!opened || failCreate || !samples || size == 0) return 0;
    if (format.formatTag != 1 || (format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
        format.channels == 0 || format.samplesPerSecond == 0)
        return 0;
    auto clip = std::make_shared<Clip>();
    clip->format = format;
    clip->samples.assign(samples, samples + size);
    AudioBuffer h = add(std::move(clip));
    events.push_back({AudioEvent::Kind::Create, h});
    return h;
}

AudioBuffer HeadlessAudio::duplicateBuffer(AudioBuffer source) {
    Buffer* src = find(source);
    if (!src || duplicatesLeft == 0) return 0;
    // A negative count is left alone and never runs out. With 2, two duplicates succeed and the
    // third answers 0 without an event.
    if (duplicatesLeft > 0) --duplicatesLeft;
    // Copied before add, because growing the vector can leave `src` dangling; the new buffer is
    // looked up again for the same reason. Volume, pan and playing state are not taken over.
    const AudioGroup group = src->group;
    AudioBuffer h = add(src->clip);
    if (Buffer* d = find(h)) d->group = group;  // a duplicate starts in its source's group
    events.push_back({AudioEvent::Kind::Duplicate, h});
    return h;
}

void HeadlessAudio::releaseBuffer(AudioBuffer h) {
    // Emptying the slot drops its share of the clip, whose samples live on while a duplicate still
    // holds them. A second release finds nothing and logs nothing.
    Buffer* b = find(h);
    if (!b) return;
    *b = Buffer{};
    events.push_back({AudioEvent::Kind::Release, h});
}

uint32_t HeadlessAudio::status(AudioBuffer h) {
    const Buffer* b = find(h);
    if (!b) return 0;
    // The two bits never come together: loseAll stops what it marks lost, and play refuses a lost
    // buffer.
    return (b->playing ? kBufferPlaying : 0) | (b->lost ? kBufferLost : 0);
}

bool HeadlessAudio::restore(AudioBuffer h) {
    Buffer* b = find(h);
    if (!b || failRestore) return false;
    // Only the mark is cleared: the samples were never really gone, and the buffer stays silent
    // until it is played again.
    b->lost = false;
    events.push_back({AudioEvent::Kind::Restore, h});
    return true;
}

bool HeadlessAudio::setVolume(AudioBuffer h, int32_t volume) {
    Buffer* b = find(h);
    if (!b) return false;
    b->volume = volume;
    return true;
}

bool HeadlessAudio::setPan(AudioBuffer h, int32_t pan) {
    Buffer* b = find(h);
    if (!b) return false;
    b->pan = pan;
    return true;
}

bool HeadlessAudio::play(AudioBuffer h, bool loop) {
    Buffer* b = find(h);
    if (!b || b->lost) return false;
    AudioEvent e{AudioEvent::Kind::Play, h, loop};
    // Taken before the state changes below, so the log tells a fresh start from a play on a
    // sounding buffer.
    e.wasPlaying = b->playing;
    events.push_back(e);
    if (b->playing) {
        b->loop = loop;  // the flag changes, the position does not
        return true;
    }
    b->playing = true;
    b->loop = loop;
    return true;
}

void HeadlessAudio::stop(AudioBuffer h) {
    Buffer* b = find(h);
    if (!b) return;
    b->playing = false;
    // Logged even when the buffer was already silent.
    events.push_back({AudioEvent::Kind::Stop, h});
}

bool HeadlessAudio::simplePlay(uint32_t resource, bool loop) {
    AudioEvent e{AudioEvent::Kind::SimplePlay, 0, loop};
    e.resource = resource;
    // Resource 0 stands for nothing playing, so this must be read before the new resource is
    // stored.
    e.wasPlaying = simpleResource != 0;
    events.push_back(e);
    simpleResource = resource;  // whatever played before is cut off
    simpleLooping = loop;
    return true;
}

void HeadlessAudio::simpleStop() {
    events.push_back({AudioEvent::Kind::SimpleStop});
    simpleResource = 0;
    simpleLooping = false;
}

void HeadlessAudio::finish(AudioBuffer h) {
    // A looping buffer has no end to reach and plays on until stop. No event is logged, since the
    // program made no call.
    if (Buffer* b = find(h); b && !b->loop) b->playing = false;
}

void HeadlessAudio::finishAll() {
    for (Buffer& b : buffers)
        if (b.live && !b.loop) b.playing = false;
    if (!simpleLooping) simpleResource = 0;
}

void HeadlessAudio::loseAll() {
    // Samples stay in the clips and the simple player is not affected; each buffer needs its own
    // restore before it plays again.
    for (Buffer& b : buffers)
        if (b.live) {
            b.lost = true;
            b.playing = false;
        }
}

bool HeadlessAudio::playing(AudioBuffer h) const {
    const Buffer* b = find(h);
    return b && b->playing;
}

bool HeadlessAudio::looping(AudioBuffer h) const {
    const Buffer* b = find(h);
    // The loop flag outlives a stop, so it counts only while the buffer plays.
    return b && b->playing && b->loop;
}

int32_t HeadlessAudio::volumeOf(AudioBuffer h) const {
    const Buffer* b = find(h);
    return b ? b->volume : 0;
}

void HeadlessAudio::setBufferGroup(AudioBuffer h, AudioGroup group) {
    if (Buffer* b = find(h)) b->group = group;
}

AudioGroup HeadlessAudio::groupOf(AudioBuffer h) const {
    const Buffer* b = find(h);
    return b ? b->group : AudioGroup::Effects;
}

int32_t HeadlessAudio::panOf(AudioBuffer h) const {
    const Buffer* b = find(h);
    return b ? b->pan : 0;
}

const std::vector<uint8_t>* HeadlessAudio::samplesOf(AudioBuffer h) const {
    const Buffer* b = find(h);
    // Points into the shared clip, so a buffer and its duplicate give the same address, and it
    // stays valid while either is live, even when more buffers are added.
    return b ? &b->clip->samples : nullptr;
}

const PcmFormat* HeadlessAudio::formatOf(AudioBuffer h) const {
    const Buffer* b = find(h);
    return b ? &b->clip->format : nullptr;
}

size_t HeadlessAudio::liveBuffers() const {
    size_t n = 0;
    for (const Buffer& b : buffers) n += b.live;
    return n;
}

HeadlessAudio* createAudio() { return new HeadlessAudio(); }

}  // namespace platform::headless

}  // namespace zorvik
