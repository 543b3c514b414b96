#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/headless/headless_services.h"

namespace zorvik {

class BarGame;
struct KeyScript;
namespace record {
struct Recording;
}

// The whole program on the headless backend, one main-loop pass at a time: the same
// start-up, passes and shutdown as the desktop program, with a virtual clock that moves
// exactly one tick per pass. Tests, benchmarks and zorvik-headless drive the game
// through it.
class HeadlessSession {
public:
    // Installs fresh headless services, starts the virtual clock at `seed` (which is
    // also the game's random seed), resets the program-wide objects and runs the start-up
    // steps. `beforeStartup` runs between the reset and the start-up: it may prepare the
    // services (stored registry values, dialog answers) or plant asset problems.
    explicit HeadlessSession(
        uint32_t seed, const std::function<void(platform::headless::Backend&)>& beforeStartup = {});
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // One pass: window messages, one game tick and drawing, presentation, the pending
    // command and the shell's per-pass steps.
    void pass();
    // The shutdown steps: the stored play time, then the window and the game go.
    void shutdown();
    bool quitting() const;
    bool running() const { return !shutDown; }

    BarGame& game() const;
    platform::headless::Backend& backend() { return services; }

    // One line describing the game after the latest pass (format in the README).
    std::string stateLine() const;

    // Passes run since start-up.
    uint32_t passes = 0;

private:
    platform::headless::Backend services;
    bool shutDown = false;
};

// Plays `script` from `seed` for `ticks` passes, writing one state line per tick to `out`
// and a PNG picture of each tick the script names under `frameDir` (tick-<n>.png).
// Stops early when the window closes. Returns 0, or 1 when a picture cannot be written.
// With `recordings`, each game the run plays is recorded there (a game still going at the
// end, cut short).
int runKeyScript(const KeyScript& script, uint32_t seed, uint32_t ticks, std::ostream& out,
                 const std::string& frameDir, std::vector<record::Recording>* recordings = nullptr);

// Writes a 0xAARRGGBB picture as an RGBA PNG. False when the file cannot be written.
bool writePng(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace zorvik
