#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

// A script for the headless runner: which keys go down in which ticks, menu commands,
// button clicks, the window's close box, dialog answers and the ticks to capture as
// pictures. Ticks count from 1, the first tick the game runs.
//
//   # comment                 blank lines and text after '#' are ignored
//   seed 12345                the virtual clock's start (also the game's random seed)
//   ticks 1500                how many ticks to run
//   frames 100 200            write a picture of these ticks
//   @10 space                 tap Space: down in tick 10, up after it
//   @12 right down            several keys in one tick
//   @20..40 space             hold Space from tick 20 through tick 40
//   @50 menu 40001            choose a menu command before tick 50
//   @60 button 3              click the third button of the column
//   @70 close                 close the window before tick 70
//   @80 blur                  the window loses the focus (focus: gets it back; minimise,
//                             restore)
//   answer yes                queue an answer for the next dialog: yes, no, ok, enter,
//                             escape, close, press <id>
//   answer type 1003 a@b.c    type the rest of the line into a dialog's edit field
//
// Keys: space, return, left, right, up, down, f1, p, pause; a game controller's buttons:
// pad-a, pad-b, pad-x, pad-y, pad-start, pad-back, pad-up, pad-down, pad-left, pad-right,
// and the left stick: stick-up, stick-down, stick-left, stick-right.
//
//
// Numbers are decimal. Ticks run from 1 to kMaxTick: a day of play, far beyond any replay,
// so that a mistyped tick is refused instead of running for weeks.
struct KeyScript {
    static constexpr uint32_t kMaxTick = 2'160'000;  // 24 hours of 40 ms ticks

    struct Hold {
        int key = 0;
        uint32_t first = 0, last = 0;  // inclusive
    };
    struct Event {
        enum class Kind { Menu, Button, Close, Blur, Focus, Minimise, Restore };
        Kind kind = Kind::Menu;
        uint32_t tick = 0;
        uint32_t value = 0;  // the command, or the button's position from 1
    };
    struct Answer {
        enum class Kind { Press, Enter, Escape, Close, Type };
        Kind kind = Kind::Press;
        uint16_t id = 0;
        std::string text = {};  // Type
    };

    bool hasSeed = false;
    uint32_t seed = 0;
    bool hasTicks = false;
    uint32_t ticks = 0;
    std::vector<Hold> holds;
    std::vector<Event> events;
    std::vector<Answer> answers;
    std::set<uint32_t> frames;

    // The last tick any instruction names (0 when none does).
    uint32_t lastNamedTick() const;
};

// Parses a script. False with a message naming the line on the first error; the script
// then holds what parsed before it.
bool parseKeyScript(std::string_view text, KeyScript& out, std::string& error);

// The virtual key of a key name, or 0 when the name is unknown. A controller's button is
// kPadKeyBase plus its platform::PadButton.
int keyByName(std::string_view name);
constexpr int kPadKeyBase = 0x100;

}  // namespace zorvik
