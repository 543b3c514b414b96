// Guarded integers, and the nodes that show them as digits or as a row of pictures, plus
// the countdown clock built on two of them.
#include "engine/counter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "engine/loop_tap.h"
#include "graphics/animation_set.h"
#include "graphics/image.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace zorvik {

// Latched: get() raises it on a mismatch, and nothing in the counter code lowers it again.
bool tamperFlag = false;

namespace {

// Per-run keys. Made on first use, so counters constructed during static initialisation
// (the best score) encode with the same keys as every later one.
struct GuardKeys {
    uint32_t value;
    uint32_t check;
};

const GuardKeys& guardKeys() {
    static const GuardKeys keys = [] {
        GuardKeys k{0x5A3C96E1u, 0xC3A5F00Fu};
        try {
            std::random_device rd;
            k.value ^= rd();
            k.check ^= rd();
        } catch (...) {
            // No entropy source: the fixed keys still catch a value changed on its own.
        }
        return k;
    }();
    return keys;
}

// `n` must lie between 1 and 31; 0 would shift by 32, which is undefined.
uint32_t rotl(uint32_t v, int n) { return v << n | v >> (32 - n); }

uint32_t encodeValue(int32_t v) { return uint32_t(v) ^ guardKeys().value; }
// Scrambled differently from the value word, so the same change made to both does not match. Bit 0
// of the value, for example, lands in bit 13 here.
uint32_t encodeCheck(int32_t v) { return ~rotl(uint32_t(v) ^ guardKeys().check, 13); }

}  // namespace

// ---------------------------------------------------------------------------------------
// GuardedCounter

GuardedCounter::GuardedCounter() : valueWord(&ownValue), checkWord(&ownCheck) {
    ownValue = encodeValue(0);
    ownCheck = encodeCheck(0);
}

GuardedCounter::GuardedCounter(const GuardedCounter& other)
    : SceneNode(other), valueWord(&ownValue), checkWord(&ownCheck) {
    const int32_t v = other.get();
    ownValue = encodeValue(v);
    ownCheck = encodeCheck(v);
    // The base copy brought the source's count along, but no list holds this new node yet.
    refCount = 0;
}

// Takes over the number only: position, kind, reference count and storage words stay this node's
// own.
GuardedCounter& GuardedCounter::operator=(const GuardedCounter& other) {
    if (this != &other) set(other.get());
    return *this;
}

GuardedCounter::~GuardedCounter() = default;

// Decodes the value word, then encodes the result again to compare it with the check word. A
// mismatch only raises the flag; the decoded value is returned either way.
int32_t GuardedCounter::get() const {
    const int32_t v = int32_t(*valueWord ^ guardKeys().value);
    if (*checkWord != encodeCheck(v)) tamperFlag = true;
    return v;
}

void GuardedCounter::set(int32_t value) {
    get();  // verifies the pair before it is overwritten
    *valueWord = encodeValue(value);
    *checkWord = encodeCheck(value);
}

// Adds as unsigned so that overflow wraps instead of being undefined: INT32_MAX plus 1 gives
// INT32_MIN.
void GuardedCounter::add(int32_t delta) { set(int32_t(uint32_t(get()) + uint32_t(delta))); }

// The caller keeps ownership of both words, and they must outlive their use here, since each later
// get() and set() goes through them. If either pointer is null the pair stays where it is.
void GuardedCounter::relocate(uint32_t* valueStorage, uint32_t* checkStorage) {
    if (!valueStorage || !checkStorage) return;
    // Read before the pointers move: the new words do not hold a valid pair yet.
    const int32_t v = get();
    valueWord = valueStorage;
    checkWord = checkStorage;
    *valueWord = encodeValue(v);
    *checkWord = encodeCheck(v);
}

// ---------------------------------------------------------------------------------------
// CounterDisplay

namespace {

// With x = 100 and a total of 30, alignment 0 centres the row at 85, 2 ends it at 100 by starting
// at 70, and any other value starts it at 100.
int32_t startX(int32_t x, int64_t total, int32_t alignment) {
    if (alignment == 0) return int32_t(x - total / 2);
    if (alignment == 2) return int32_t(x - total);
    return x;
}

}  // namespace

CounterDisplay::CounterDisplay() { kind = 3; }

CounterDisplay::CounterDisplay(AnimationSet* digits) : digitSet(digits) { kind = 3; }

CounterDisplay::CounterDisplay(Image* image, int32_t maxCount)
    : maximumCount(maxCount), spacing(3), rowImage(image) {
    kind = 3;
}

void CounterDisplay::draw() {
    if (!target || !visible) return;
    const int32_t value = get();

    if (rowImage) {
        // Clamped at both ends: a value of 5 with a maximum of 3 shows three pictures, and a
        // negative value or maximum shows none.
        const int32_t count = std::min(std::max(value, 0), std::max(maximumCount, 0));
        const int64_t step = int64_t(rowImage->width) + spacing;
        int64_t at = startX(ix, step * count, alignment);
        for (int32_t i = 0; i < count; ++i, at += step) target->draw(*rowImage, int32_t(at), iy);
        return;
    }

    if (!digitSet || digitSet->frameCount() == 0 || !digitSet->current()) return;
    char text[16];
    // A negative value shows as 0. Ten digits and the terminator are the longest result, so 16
    // bytes are enough.
    int length = std::snprintf(text, sizeof text, "%d", std::max(value, 0));
    const int32_t wanted = std::min(minimumDigits, 9);
    if (wanted > length) {
        const int pad = wanted - length;
        // Moves the terminator along with the digits: "7" with two digits wanted becomes "07".
        std::memmove(text + pad, text, size_t(length) + 1);
        std::memset(text, '0', size_t(pad));
        length = wanted;
    }
    // The frame selected at this moment sets the step for the whole number, so the digit frames
    // need equal widths.
    const int64_t step = int64_t(digitSet->current()->width) + spacing;
    int64_t at = startX(ix, step * length, alignment);
    for (int i = 0; i < length; ++i, at += step) {
        digitSet->select(uint16_t(text[i] - '0'));
        target->draw(*digitSet->current(), int32_t(at), iy);
    }
}

// ---------------------------------------------------------------------------------------
// CountdownClock

CountdownClock::~CountdownClock() {
    // The clock owns its displays directly. They must not also enter a NodeList, whose last
    // release would delete them a second time.
    delete minutesDisplay;
    delete secondsDisplay;
}

void CountdownClock::createDisplays(AnimationSet* digits) {
    delete minutesDisplay;
    delete secondsDisplay;
    minutesDisplay = new CounterDisplay(digits);
    secondsDisplay = new CounterDisplay(digits);
    for (CounterDisplay* d : {minutesDisplay, secondsDisplay}) {
        d->alignment = 2;
        d->minimumDigits = 2;
        d->spacing = 1;
    }
}

// Only the minutes are kept for the countdown; the seconds are merely shown until start() sets
// them to 0.
void CountdownClock::setDuration(int32_t m, int32_t s) {
    minutes = std::max(m, 0);
    if (!minutesDisplay || !secondsDisplay) return;
    minutesDisplay->set(minutes);
    secondsDisplay->set(std::max(s, 0));
}

void CountdownClock::start() {
    if (!minutesDisplay || !secondsDisplay) return;
    startTime.set(int32_t(readGameClock(ClockUse::RoundStart)));
    minutesDisplay->set(minutes);
    secondsDisplay->set(0);
    // Must be cleared before update(), which returns at once while it is set.
    timeUp = false;
    update();
}

void CountdownClock::update() {
    if (!minutesDisplay || !secondsDisplay || timeUp) return;
    const uint32_t now = readGameClock(ClockUse::RoundClock);
    // A non-positive rate would divide by zero; such a clock runs at one second per ms.
    const int32_t rate = msPerClockSecond > 0 ? msPerClockSecond : 1;
    // Unsigned subtraction keeps the difference right when the millisecond clock wraps past zero
    // between the two readings.
    const int32_t elapsed = int32_t(now - uint32_t(startTime.get())) / rate;
    // With 10 minutes and 200 ms per clock second, the start shows 9:59, and 12000 ms later
    // elapsed is 60 and 8:59 shows.
    minutesDisplay->set(minutes - elapsed / 60 - 1);
    secondsDisplay->set(59 - elapsed % 60);
    // At 600 elapsed seconds of a 10-minute round the minutes were just set to -1, which draws as
    // 00, so only the seconds need correcting.
    if (int64_t(elapsed) >= int64_t(minutes) * 60) {
        secondsDisplay->set(0);
        timeUp = true;
    }
}

void CountdownClock::draw() {
    if (!minutesDisplay || !secondsDisplay) return;
    // Passed on at every draw, so the displays follow a changed target or position of the clock.
    minutesDisplay->target = target;
    secondsDisplay->target = target;
    minutesDisplay->setXY(x, y);
    minutesDisplay->draw();
    secondsDisplay->setXY(x + 45, y);
    secondsDisplay->draw();
}

}  // namespace zorvik
