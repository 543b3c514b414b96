// Settings → Controls: the player's keys and pad buttons, one action per row.
#include "ui/controls_dialog.h"

#include <string>

#include "platform/dialogs.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "ui/text_table.h"

namespace zorvik {

namespace {

// Each constant is the first id of a block with one id per action: row i uses base + i, so row 2's
// change-key button is 3302 and 3302 - 3300 gives the row back. The bases lie 100 apart, so the
// blocks stay separate only while there are at most 100 actions.
constexpr uint16_t kName = 3000, kKey = 3100, kPad = 3200, kChangeKey = 3300, kChangePad = 3400;
constexpr uint16_t kStatus = 3500, kDefaults = 3501;

// A pad button as the player knows it; the settings keep the short names of controls.h.
std::string padText(platform::PadButton b) {
    // Indexed by the numeric value of the PadButton, so the order here must follow that enum. An
    // entry missing at the end would be null, which a std::string cannot be built from.
    static constexpr const char* kLabels[platform::kPadButtons] = {
        "-",           "A",        "B",          "X",          "Y",           "Back",
        "Start",       "LB",       "RB",         "D-pad up",   "D-pad down",  "D-pad left",
        "D-pad right", "Stick up", "Stick down", "Stick left", "Stick right",
    };
    return b < platform::PadButton::Count ? kLabels[size_t(b)] : "-";
}

// Names the action that has the key or button already, in the player's language.
std::string conflictMessage(const platform::Controls& c, int row, int key, platform::PadButton b,
                            const std::string& fallback) {
    // Stops at the first other action that holds the key or button. The row being changed is
    // skipped, because its own present choice is no conflict.
    for (size_t i = 0; i < platform::kActions; ++i) {
        if (int(i) == row) continue;
        // `b` decides which question is asked: None compares keys, anything else compares pad
        // buttons and leaves `key` unread.
        const bool taken = b == platform::PadButton::None ? c.keys[i] == key : c.pad[i] == b;
        if (!taken) continue;
        // The d-pad and the stick say what they are; a lone letter does not.
        const std::string what = b == platform::PadButton::None     ? platform::keyName(key)
                                 : b >= platform::PadButton::DpadUp ? padText(b)
                                                                    : "Pad button " + padText(b);
        return what + " is already the one for \"" +
               textTable.lookup(platform::actionTextKey(platform::Action(i))) +
               "\"; change that one first.";
    }
    // No other row holds it, so the refusal had another cause and the caller's text is shown
    // instead.
    return fallback;
}

}  // namespace

// All edits go to a copy, which is written back only on OK; with any other result `controls` stays
// as it was and the answer is false.
bool runControlsDialog(platform::Controls& controls) {
    platform::Keyboard& keys = platform::keyboard();
    platform::Controls working = controls;
    // -1 means not waiting. At most one of the two is set, since stopWaiting clears both before a
    // new wait begins.
    int waitingKey = -1, waitingPad = -1;  // the row that waits for a press

    auto show = [&](platform::DialogHost& d) {
        for (size_t i = 0; i < platform::kActions; ++i) {
            d.setItemText(uint16_t(kKey + i), platform::keyName(working.keys[i]));
            d.setItemText(uint16_t(kPad + i), padText(working.pad[i]));
        }
    };
    auto stopWaiting = [&](platform::DialogHost& d) {
        waitingKey = waitingPad = -1;
        keys.endKeyCapture();
        d.setKeysToProcedure(false);
    };

    const int result = platform::runDialog(
        kControlsTemplate, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            if (m == platform::DialogMessage::Init) {
                d.setCaption(textTable.lookup("[ctl_head]"));
                for (size_t i = 0; i < platform::kActions; ++i)
                    d.setItemText(uint16_t(kName + i),
                                  textTable.lookup(platform::actionTextKey(platform::Action(i))));
                d.setItemText(kDefaults, textTable.lookup("[ctl_defaults]"));
                d.setItemText(platform::kIdOk, textTable.lookup("[ok]"));
                d.setItemText(platform::kIdCancel, textTable.lookup("[cancel]"));
                show(d);
                // Between frames: has the key or button that is waited for been pressed?
                d.setIdle([&] {
                    std::string error;
                    if (waitingKey >= 0) {
                        const int k = keys.capturedKey();
                        // 0 means no key yet, so the wait goes on into the next idle call.
                        if (k == 0) return;
                        // The row is saved first because stopWaiting resets waitingKey to -1.
                        const int row = waitingKey;
                        stopWaiting(d);
                        // Escape abandons the wait and leaves the row unchanged, so it cannot be
                        // assigned to an action here.
                        if (k == platform::vk::Escape) {
                            d.setItemText(kStatus, "");
                        } else if (working.setKey(platform::Action(row), k, error)) {
                            d.setItemText(kStatus, "");
                            show(d);
                        } else {
                            d.setItemText(
                                kStatus,
                                conflictMessage(working, row, k, platform::PadButton::None, error));
                        }
                    } else if (waitingPad >= 0) {
                        const platform::PadButton b = keys.capturedPadButton();
                        const int k = keys.capturedKey();  // Escape keeps the button
                        // Keys other than Escape are ignored while a pad button is awaited. If a
                        // button and Escape are both seen in one call, the button wins, as `b` is
                        // tested first below.
                        if (b == platform::PadButton::None && k != platform::vk::Escape) return;
                        const int row = waitingPad;
                        stopWaiting(d);
                        if (b == platform::PadButton::None) {
                            d.setItemText(kStatus, "");
                        } else if (working.setPad(platform::Action(row), b, error)) {
                            d.setItemText(kStatus, "");
                            show(d);
                        } else {
                            d.setItemText(kStatus, conflictMessage(working, row, 0, b, error));
                        }
                    }
                });
                return;
            }
            if (m != platform::DialogMessage::Command) return;
            if (id >= kChangeKey && id < kChangeKey + platform::kActions) {
                // Drops a wait still open on another row, so the next press goes to the row chosen
                // last.
                stopWaiting(d);
                waitingKey = id - kChangeKey;
                keys.beginKeyCapture();
                d.setKeysToProcedure(true);
                d.setItemText(kStatus, textTable.lookup("[ctl_press_key]"));
            } else if (id >= kChangePad && id < kChangePad + platform::kActions) {
                stopWaiting(d);
                waitingPad = id - kChangePad;
                // Key capture is needed for a pad button too, because Escape is read through it.
                keys.beginKeyCapture();
                d.setKeysToProcedure(true);
                d.setItemText(kStatus, textTable.lookup("[ctl_press_pad]"));
            } else if (id == kDefaults) {
                stopWaiting(d);
                // Replaces only the working copy, so Cancel still brings back the player's earlier
                // choices.
                working = platform::Controls::defaults();
                d.setItemText(kStatus, "");
                show(d);
            } else if (id == platform::kIdOk || id == platform::kIdCancel) {
                stopWaiting(d);
                d.end(id);
            }
        });
    // Repeated here so that capture is off even if the dialog ended without passing through the OK
    // or Cancel branch.
    keys.endKeyCapture();
    if (result != platform::kIdOk) return false;
    controls = working;
    return true;
}

}  // namespace zorvik
