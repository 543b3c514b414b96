#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "record/recording.h"

namespace zorvik {

class BarGame;

namespace record {
class Replay;
}

// A recorded game shown in the window, on a game object of its own. Watching freezes the
// player's game (paused, so its play time and stopwatch do not count the watching) and
// takes the keys: Esc stops, Left and Right change the speed (1x, 2x, 4x, 8x), P pauses,
// Space steps one tick while paused. The title's attract mode leaves the player's game
// running underneath, quiet unless the player asked for its sound, and without keys of its own: the first key the player's game
// reads ends it and acts on the title as always.
class Watching {
public:
    enum class Kind : uint8_t { Watch, Attract };
    Watching(const record::Recording& recording, Kind kind);
    ~Watching();
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

    // One pass of the main loop: the watcher's keys, as many ticks as the time since the
    // last pass calls for at this speed, and the picture. False once the recording has
    // ended or the watcher stopped it.
    bool pass();

    // What the band over the picture says.
    std::string band() const;
    void faster();
    void slower();

    const Kind kind;
    int speed = 1;
    bool paused = false;
    bool stopped = false;
    BarGame& game() const { return *watched; }
    const record::Replay& replay() const { return *rerun; }

private:
    void draw();

    record::Recording rec;
    std::unique_ptr<BarGame> watched;
    std::unique_ptr<record::Replay> rerun;
    uint32_t lastMs = 0;
    uint32_t budgetMs = 0;
    bool soundOn = false;
};

// The recording shown in the window now; null while none is.
extern Watching* watching;

// Starts watching a recording file's bytes in place of the player's game. False with a
// reason for the player when it cannot be read.
bool startWatching(const std::vector<uint8_t>& file, std::string& why);
// The same with a file on disk (zorvik FILE).
bool startWatchingFile(const std::string& path, std::string& why);
// The recording to show once the program has started (zorvik FILE); empty: none.
void setStartupRecording(const std::string& path);
// Shows it, or says once why it cannot; start-up's last step.
void watchStartupRecording();
// The title's attract mode, with the recording built into the program.
bool startAttract();
// Ends what is shown and gives the window back to the player's game.
void stopWatching();
// One pass of the main loop while something is shown: true when the player's game must
// not run in this pass (a watched recording freezes it).
bool watchingPass();

// Whether the attract mode plays the game's sound effects (a setting, off by default).
extern bool attractSound;
// How long the title waits for a key before the attract mode starts, milliseconds.
constexpr uint32_t kAttractIdleMs = 30000;
// The program ends: nothing is shown any more and the title's idle time starts afresh.
void endWatching();
// Called once per pass: starts the attract mode after the title has waited long enough,
// and ends it on the first key the player's game reads.
void attractPassEnd();

}  // namespace zorvik
