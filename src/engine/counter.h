#pragma once
#include <cstdint>

#include "engine/scene_node.h"

namespace zorvik {

class AnimationSet;
class Image;

// Raised when a guarded value and its check copy disagree; the score report carries it.
extern bool tamperFlag;

// An integer kept together with an encoded check copy; every read and write verifies the
// pair. `relocate` moves the pair into two words the caller provides.
class GuardedCounter : public SceneNode {
public:
    GuardedCounter();
    // A copy encodes the value anew in its own words (never the other's storage).
    GuardedCounter(const GuardedCounter& other);
    GuardedCounter& operator=(const GuardedCounter& other);
    ~GuardedCounter() override;
    void set(int32_t value);
    int32_t get() const;
    void add(int32_t delta);
    void relocate(uint32_t* valueStorage, uint32_t* checkStorage);

private:
    uint32_t ownValue = 0;
    uint32_t ownCheck = 0;
    uint32_t* valueWord;
    uint32_t* checkWord;
};

// Shows its value as digit frames of a set, or as a row of copies of one image.
class CounterDisplay : public GuardedCounter {
public:
    CounterDisplay();
    explicit CounterDisplay(AnimationSet* digits);
    CounterDisplay(Image* rowImage, int32_t maximumCount);
    void draw() override;

    int32_t minimumDigits = 0;
    int32_t maximumCount = 0;
    int32_t spacing = 0;
    int32_t alignment = 1;
    AnimationSet* digitSet = nullptr;
    Image* rowImage = nullptr;
};

// Counts down minutes and seconds of game time on two counter displays.
class CountdownClock : public SceneNode {
public:
    CountdownClock() = default;
    ~CountdownClock() override;
    void createDisplays(AnimationSet* digits);
    void setDuration(int32_t minutes, int32_t seconds);
    void start();
    void update() override;
    void draw() override;

    int32_t minutes = 10;
    int32_t msPerClockSecond = 200;
    bool timeUp = false;
    GuardedCounter startTime;
    CounterDisplay* minutesDisplay = nullptr;
    CounterDisplay* secondsDisplay = nullptr;
};

}  // namespace zorvik
