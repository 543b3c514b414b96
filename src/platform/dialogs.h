#pragma once
// Modal dialogs and message boxes. A dialog is built from a template (dialog_template.h) and
// driven by a procedure that the program supplies: the backend tells it about initialisation,
// commands, moves and paints, and the procedure answers through the running dialog's handle.
// While a dialog runs, the program's own loop does not: the call returns when it has ended.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dialog_template.h"

namespace zorvik {

namespace platform {

// Command identifiers with a fixed meaning.
constexpr uint16_t kIdOk = 1;
constexpr uint16_t kIdCancel = 2;  // Escape, and the close box of a dialog with one
constexpr uint16_t kIdYes = 6;
constexpr uint16_t kIdNo = 7;

enum class DialogMessage {
    Init,     // the controls exist with the template's texts; set texts and focus now
    Command,  // a button was pressed (`id`), Enter (the default button) or Escape (kIdCancel)
    Move,     // the dialog was moved
    Paint,    // the dialog is about to be drawn afresh
};

// How the dialog's read-only fields are painted, as 0xAARRGGBB colours: the letters, the band
// right behind each line of text, and the rest of the field. Without a choice of the dialog's
// own they show black on the dialog's grey.
struct ReadOnlyColours {
    uint32_t text = 0xFF000000;
    uint32_t textBackground = 0;  // 0: no band, the field's background shows through
    uint32_t background = 0;      // 0: the dialog's own background
    bool operator==(const ReadOnlyColours&) const = default;
};

// What a dialog procedure may do with the dialog that is running it.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual void setCaption(std::string_view text) = 0;
    virtual void setItemText(uint16_t id, std::string_view text) = 0;
    // The control's text, at most `maxChars` characters; empty for an unknown control.
    virtual std::string itemText(uint16_t id, size_t maxChars = 4095) const = 0;
    virtual void setFocus(uint16_t id) = 0;
    // Ends the dialog once the procedure returns; Dialogs::run answers `result`.
    virtual void end(int result) = 0;
    // Puts the dialog on screen now, before a long blocking step shows its new texts, and
    // every few milliseconds while it blocks. Clicks and keys that come meanwhile are
    // dropped: a button pressed while the dialog was busy does not act once it is free.
    virtual void redraw() {}
    virtual void setReadOnlyColours(const ReadOnlyColours& colours) {}
    // Called between frames while the dialog runs (the headless dialogs: before each
    // scripted answer), for a procedure that waits on something other than its controls.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the backends keep it, by move
    virtual void setIdle(std::function<void()> idle) {}
    // While on, Enter and Escape are keys like any other, not the dialog's own.
    virtual void setKeysToProcedure(bool on) {}
};

using DialogProc = std::function<void(DialogHost& dialog, DialogMessage message, uint16_t id)>;

enum class MessageButtons { Ok, OkCancel, YesNo };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Runs the dialog until its procedure ends it. -1 when it cannot be shown.
    virtual int run(const DialogTemplate& dialog, const DialogProc& proc) = 0;
    // A message box over whatever is on screen; answers kIdOk, kIdCancel, kIdYes or kIdNo.
    virtual int messageBox(std::string_view text, std::string_view caption,
                           MessageButtons buttons) = 0;
};

// A message box built as a dialog (the text, then its buttons centred below) and run by
// `dialogs`: for backends without a message box of the system's. Escape and the close box
// answer OK in a box with only OK and Cancel in an OK/Cancel box; a Yes/No box needs Yes or
// No. A box that ends unanswered (the program is ending) takes its safe answer.
int runMessageBox(Dialogs& dialogs, std::string_view text, std::string_view caption,
                  MessageButtons buttons);

// Runs the dialog of DIALOG resource `number` with the installed Dialogs; -1 when the
// template is missing or malformed.
int runDialog(uint32_t number, const DialogProc& proc);

}  // namespace platform

}  // namespace zorvik
