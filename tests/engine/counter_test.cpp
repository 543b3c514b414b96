// Guarded values, counter layouts in both modes, and the countdown clock.
#include "engine/counter.h"

#include <gtest/gtest.h>

#include "graphics/animation_set.h"
#include "graphics/image.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_services.h"

using namespace zorvik;

namespace {

// Ten digit frames of w × 3; digit d is colour 0xFF0000D0 + d in its top-left pixel.
void digitSet(AnimationSet& set, int32_t w) {
    for (uint32_t d = 0; d < 10; ++d) {
        Image* f = set.appendBlankFrame(w, 3);
        // Opaque black everywhere but the marker, so a frame drawn over another also covers the
        // markers under it.
        f->fillPixels(0xFF000000);
        f->pixels[0] = 0xFF0000D0 + d;
    }
}

// The digits drawn along row 0, read from their top-left marker pixels.
std::string readDigits(const Image& target, std::vector<int>* positions = nullptr) {
    std::string out;
    for (int32_t x = 0; x < target.width; ++x) {
        const uint32_t p = target.row(0)[x];
        // Masking off the low four bits lets any digit match: 0xFF0000D7 becomes 0xFF0000D0, and
        // the 7 is then read from those bits. Black and untouched pixels do not match.
        if ((p & 0xFFFFFFF0) == 0xFF0000D0) {
            out += char('0' + (p & 0xF));
            if (positions) positions->push_back(x);
        }
    }
    return out;
}

TEST(GuardedCounters, ValueRelocationAndTamper) {
    // The flag is global and stays set until someone clears it, so each step that expects it false
    // starts by resetting it.
    tamperFlag = false;
    GuardedCounter c;
    EXPECT_EQ(c.get(), 0);
    c.set(-42);
    c.add(50);
    EXPECT_EQ(c.get(), 8);
    c.add(INT32_MAX);  // wraps like an ordinary 32-bit integer
    // 8 + 2147483647 wraps to -2147483641. The sum is done unsigned, since signed overflow is
    // undefined.
    EXPECT_EQ(c.get(), int32_t(8u + uint32_t(INT32_MAX)));
    c.set(1234);

    uint32_t words[2] = {0, 0};
    // Moves the value into the two words given here, which lets the test reach the stored form
    // directly.
    c.relocate(&words[0], &words[1]);
    EXPECT_EQ(c.get(), 1234);
    EXPECT_NE(words[0], 1234u);  // not stored in the clear
    EXPECT_FALSE(tamperFlag);

    // Taken before the change below. The copy has its own storage, so it keeps the value and
    // raises no flag.
    GuardedCounter copy = c;
    words[0] ^= 0x10;  // someone pokes the stored value
    EXPECT_EQ(copy.get(), 1234);
    EXPECT_FALSE(tamperFlag);
    // The result is ignored: reading is what runs the check.
    c.get();
    EXPECT_TRUE(tamperFlag);

    tamperFlag = false;
    words[1] ^= 1;
    // The old contents are checked before they are replaced. The new pair is sound, so the next
    // get returns 5 and raises nothing.
    c.set(5);  // a write verifies too
    EXPECT_TRUE(tamperFlag);
    tamperFlag = false;
    EXPECT_EQ(c.get(), 5);
    EXPECT_FALSE(tamperFlag);
}

// One layout: the counter's settings, the digits expected on the target and the column where each
// of them starts.
struct DigitCase {
    int32_t value, minimumDigits, spacing, alignment, x;
    const char* text;
    std::vector<int> positions;
};

class DigitLayout : public ::testing::TestWithParam<DigitCase> {};

TEST_P(DigitLayout, Draws) {
    const DigitCase& c = GetParam();
    AnimationSet digits;
    digitSet(digits, 24);
    Image target(300, 3);
    CounterDisplay d(&digits);
    EXPECT_EQ(d.kind, 3);
    d.target = &target;
    d.set(c.value);
    d.minimumDigits = c.minimumDigits;
    d.spacing = c.spacing;
    d.alignment = c.alignment;
    d.setXY(float(c.x), 0);
    d.draw();
    std::vector<int> at;
    // The markers are scanned from left to right, so this checks the order of the digits as well
    // as their values.
    EXPECT_EQ(readDigits(target, &at), c.text);
    EXPECT_EQ(at, c.positions);
}

// The step is frame width plus spacing, 24 - 10 = 14 for 905. Right aligned, 42 takes 2 * 25 = 50
// and starts at 100 - 50. Centred, half of 45 is cut to 22, giving 78. Negative values draw as 0,
// and alignment 7 acts like 1. Padding stops at nine digits, though a ten-digit value is drawn in
// full.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigitLayout,
    ::testing::Values(
        DigitCase{7, 2, 0, 1, 10, "07", {10, 34}}, DigitCase{123, 2, 0, 1, 10, "123", {10, 34, 58}},
        DigitCase{-5, 0, 0, 1, 10, "0", {10}}, DigitCase{-5, 2, 0, 1, 10, "00", {10, 34}},
        DigitCase{42, 0, 1, 2, 100, "42", {50, 75}},       // right aligned
        DigitCase{905, 0, -10, 1, 0, "905", {0, 14, 28}},  // overlapping
        DigitCase{5, 0, 21, 0, 100, "5", {78}},            // centred: 45 / 2
        DigitCase{7, 12, 0, 7, 0, "000000007", {0, 24, 48, 72, 96, 120, 144, 168, 192}},
        DigitCase{2147483647, 0, -20, 1, 0, "2147483647", {0, 4, 8, 12, 16, 20, 24, 28, 32, 36}}));

TEST(RowLayout, CopiesLimitedAndAligned) {
    Image pip(5, 1);
    pip.fillPixels(0xFFAA0000);
    struct Case {
        int32_t value, alignment, x;
        std::vector<int> starts;
    } cases[] = {
        {5, 1, 10, {10, 18, 26}},  // at most 3 copies, step 5 + 3
        {2, 1, 10, {10, 18}},     {-1, 1, 10, {}}, {2, 2, 50, {34, 42}}, {3, 0, 50, {38, 46, 54}},
    };
    // With a step of 8, two right-aligned copies start at 50 - 16 = 34, and three centred ones at
    // 50 - 12 = 38. A negative value draws none.
    for (const Case& c : cases) {
        Image target(80, 1);
        CounterDisplay d(&pip, 3);
        d.target = &target;
        d.set(c.value);
        d.alignment = c.alignment;
        d.setXY(float(c.x), 0);
        d.draw();
        std::vector<int> starts;
        // A copy starts where a set pixel has a clear one, or the edge, on its left. The 3-pixel
        // gap keeps neighbours apart.
        for (int32_t x = 0; x < 80; ++x)
            if (target.row(0)[x] && (x == 0 || !target.row(0)[x - 1])) starts.push_back(x);
        EXPECT_EQ(starts, c.starts) << c.value << " " << c.alignment;
    }

    Image target(10, 1);
    // With neither digits nor an image to draw, the counter must leave the target untouched.
    CounterDisplay none;
    none.target = &target;
    none.set(5);
    none.draw();
    for (uint32_t p : target.pixels) EXPECT_EQ(p, 0u);
}

// Puts a clock that moves only when told to in place of the real one, so time spans are exact and
// nothing waits.
class Countdown : public ::testing::Test {
protected:
    void SetUp() override { clock = platform::headless::installServices().clock; }
    platform::headless::HeadlessClock* clock = nullptr;
};

TEST_F(Countdown, RunsDownToTimeUp) {
    AnimationSet digits;
    digitSet(digits, 24);
    CountdownClock c;
    c.update();  // no displays: nothing
    c.createDisplays(&digits);
    // 20 minutes are 1200 clock seconds. At 200 ms each they last 240000 ms, the span used below.
    c.setDuration(20, 0);
    clock->set(0xFFFFF000);  // across the wrap of the millisecond clock
    c.start();
    // The displays run one clock second ahead of the time left: 1200 - 1 is 19:59 at the start,
    // and after 61 clock seconds 1200 - 61 - 1 = 1138 is 18:58.
    EXPECT_EQ(c.minutesDisplay->get(), 19);
    EXPECT_EQ(c.secondsDisplay->get(), 59);

    clock->advance(200 * 61);
    c.update();
    EXPECT_EQ(c.minutesDisplay->get(), 18);
    EXPECT_EQ(c.secondsDisplay->get(), 58);

    // The sum wraps in 32 bits to 235903, so the elapsed time comes out right only as an unsigned
    // difference. One millisecond before the end, time is not yet up.
    clock->set(0xFFFFF000 + 240000 - 1);
    c.update();
    EXPECT_FALSE(c.timeUp);
    clock->advance(1);
    c.update();
    EXPECT_TRUE(c.timeUp);
    EXPECT_EQ(c.minutesDisplay->get(), -1);
    EXPECT_EQ(c.secondsDisplay->get(), 0);

    clock->advance(100000);
    c.update();  // after time is up nothing changes until the next start
    EXPECT_EQ(c.minutesDisplay->get(), -1);

    // The duration stays set across starts: 1200 clock seconds at 20 ms make 24000 ms. The start
    // also clears timeUp.
    c.msPerClockSecond = 20;
    c.start();
    EXPECT_FALSE(c.timeUp);
    clock->advance(24000);
    c.update();
    EXPECT_TRUE(c.timeUp);

    Image target(200, 3);
    c.target = &target;
    c.setXY(60, 0);
    c.draw();
    std::vector<int> at;
    EXPECT_EQ(readDigits(target, &at), "0000");  // −1 shows as "00"
    // Digits step by 25 within each pair. The minutes start 50 left of x = 60 and the seconds 5
    // left of it.
    EXPECT_EQ(at, (std::vector<int>{10, 35, 55, 80}));
}

TEST_F(Countdown, ZeroRateDoesNotDivideByZero) {
    AnimationSet digits;
    digitSet(digits, 8);
    CountdownClock c;
    c.createDisplays(&digits);
    // Negative parts count as 0.
    c.setDuration(-3, -4);
    EXPECT_EQ(c.minutes, 0);
    EXPECT_EQ(c.secondsDisplay->get(), 0);
    c.setDuration(1, 0);
    c.msPerClockSecond = 0;
    c.start();
    // One minute is 60 clock seconds. Being up after 60 ms means that a rate of 0 runs at no more
    // than 1 ms a second.
    clock->advance(60);
    c.update();
    EXPECT_TRUE(c.timeUp);
}

}  // namespace
