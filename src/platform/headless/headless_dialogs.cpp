// The headless dialogs: scripted answers, recorded texts.
#include "platform/headless/headless_dialogs.h"

#include "platform/headless/headless_keyboard.h"
#include "platform/keyboard.h"

#include "platform/headless/headless_services.h"

namespace zorvik {

namespace platform::headless {

namespace {

// Runs dialogs with no screen: run feeds the procedure one scripted answer after another until it
// ends the dialog or the script is empty. Host is the procedure's side of this, writing each text,
// focus or result it sets into the ShownDialog record that run reads between answers. The finished
// record goes to `shown` for the test. Message boxes take their answers from a queue of their own.
class Host : public DialogHost {
public:
    Host(const DialogTemplate& t, ShownDialog& r) : tpl(t), record(r) {
        record.caption = tpl.caption;
        for (const DialogControl& c : tpl.controls) record.texts[c.id] = c.text;
    }
    void setCaption(std::string_view text) override { record.caption = std::string(text); }
    void setItemText(uint16_t id, std::string_view text) override {
        // Ids that the template lacks are ignored, so the record holds texts only for real
        // controls.
        if (tpl.control(id)) record.texts[id] = std::string(text);
    }
    std::string itemText(uint16_t id, size_t maxChars) const override {
        auto it = record.texts.find(id);
        if (it == record.texts.end()) return {};
        return it->second.substr(0, maxChars);
    }
    void setFocus(uint16_t id) override {
        if (tpl.control(id)) record.focus = id;
    }
    void end(int result) override {
        record.result = result;
        // Only marks the end; the procedure carries on to its return, and run looks at the mark
        // afterwards.
        record.ended = true;
    }
    void redraw() override {
        // Copied at the first redraw only, before onRedraw can let a press change the texts.
        if (++record.redraws == 1) record.firstRedrawTexts = record.texts;
        if (onRedraw) onRedraw();
    }
    void setReadOnlyColours(const ReadOnlyColours& c) override { record.readOnlyColours = c; }
    void setIdle(std::function<void()> f) override { idle = std::move(f); }

    const DialogTemplate& tpl;
    std::function<void()> idle;
    std::function<void()> onRedraw;
    ShownDialog& record;
};

bool isButton(const DialogControl* c) {
    return c && (c->kind == ControlKind::PushButton || c->kind == ControlKind::DefaultButton);
}

}  // namespace

int HeadlessDialogs::run(const DialogTemplate& tpl, const DialogProc& proc) {
    // The record lives in a local until the dialog ends: a procedure may open another
    // dialog, which appends to `shown`.
    ShownDialog rec;
    rec.number = tpl.number;
    // Focus starts on the first control with a tab stop, or stays 0 without one; Init may move it.
    for (const DialogControl& c : tpl.controls)
        if (c.style & ctl::TabStop) {
            rec.focus = c.id;
            break;
        }
    Host host(tpl, rec);
    // A press while the dialog is busy reaches its procedure at once, re-entering it: the
    // procedure itself must hold off what it cannot take then.
    host.onRedraw = [&] {
        if (script.empty() || !script.front().whileBusy) return;
        // Copied and taken off the script before the procedure runs, since that may redraw again
        // and must find the next answer at the front. One redraw delivers at most one press.
        const DialogAnswer a = script.front();
        script.pop_front();
        ++rec.answersUsed;
        if (isButton(tpl.control(a.id))) proc(host, DialogMessage::Command, a.id);
    };
    proc(host, DialogMessage::Init, 0);
    // Snapshots what Init left, before painting or an answer can change it. A procedure that ends
    // the dialog in Init gets no Paint and uses no answer.
    rec.initCaption = rec.caption;
    rec.initTexts = rec.texts;
    rec.initFocus = rec.focus;
    if (!rec.ended) proc(host, DialogMessage::Paint, 0);

    while (!rec.ended) {
        // Runs before the script is checked, so an idle function can end the dialog even with no
        // answers left.
        if (host.idle) {
            host.idle();
            if (rec.ended) break;
        }
        if (script.empty()) {
            rec.abandoned = true;
            rec.result = -1;
            break;
        }
        // Removed before it is acted on, because a dialog opened by the procedure takes its
        // answers from the same script.
        DialogAnswer a = std::move(script.front());
        script.pop_front();
        ++rec.answersUsed;
        switch (a.kind) {
            case DialogAnswer::Kind::Press:
                // A press on an unknown id or on a control that is not a push button is used up
                // without effect.
                if (isButton(tpl.control(a.id))) proc(host, DialogMessage::Command, a.id);
                break;
            case DialogAnswer::Kind::Enter: {
                // The key goes down before the command, so a procedure that looks at the keyboard
                // sees Return held.
                if (keyboard) {
                    keyboard->press(vk::Return);
                    keysPressed.push_back(vk::Return);
                }
                // A focused push button takes Enter; otherwise the default button does.
                const DialogControl* f = tpl.control(rec.focus);
                // With focus in an edit field and default button 6, the command is 6; with no
                // default button it is kIdOk.
                uint16_t id = isButton(f) ? f->id : tpl.defaultButton();
                proc(host, DialogMessage::Command, id ? id : kIdOk);
                break;
            }
            case DialogAnswer::Kind::Escape: proc(host, DialogMessage::Command, kIdCancel); break;
            case DialogAnswer::Kind::Close:
                // Only a dialog with a system menu has a close box.
                if (tpl.style & dlg::SysMenu) proc(host, DialogMessage::Command, kIdCancel);
                break;
            case DialogAnswer::Kind::Move:
                proc(host, DialogMessage::Move, 0);
                // Moving is followed by a fresh paint, unless the procedure ended the dialog in
                // answer to the move.
                if (!rec.ended) proc(host, DialogMessage::Paint, 0);
                break;
            case DialogAnswer::Kind::Type: {
                const DialogControl* c = tpl.control(a.id);
                // Text typed into an edit field changes the record silently, and a read-only field
                // keeps its text; a slider also sends a command, so the procedure can read the new
                // value.
                if (c && c->kind == ControlKind::Edit && !(c->style & ctl::ReadOnly))
                    rec.texts[a.id] = a.text;
                if (c && c->kind == ControlKind::Slider) {  // a slider moved to the value
                    rec.texts[a.id] = a.text;
                    proc(host, DialogMessage::Command, a.id);
                }
                break;
            }
        }
    }
    int result = rec.result;
    // Added at the end, so a dialog opened from within this one stands before it in `shown`.
    shown.push_back(std::move(rec));
    return result;
}

int HeadlessDialogs::messageBox(std::string_view text, std::string_view caption,
                                MessageButtons buttons) {
    // Used when no answer is queued: Yes for a Yes/No box, otherwise OK. A queued answer is passed
    // on without checking that the box has such a button.
    int answer = buttons == MessageButtons::YesNo ? kIdYes : kIdOk;
    if (!messageAnswers.empty()) {
        answer = messageAnswers.front();
        messageAnswers.pop_front();
    }
    messages.push_back({std::string(text), std::string(caption), buttons, answer});
    return answer;
}

HeadlessDialogs* createDialogs() { return new HeadlessDialogs(); }

}  // namespace platform::headless

}  // namespace zorvik
