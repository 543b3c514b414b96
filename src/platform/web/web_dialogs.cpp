// A dialog is one element over the picture with its controls placed in dialog units; its
// procedure hears of each command as the desktop's does. Enter presses the focused button or
// else the default one, Escape is Cancel, unless the procedure takes those keys itself.
#include <algorithm>
#include <utility>

#include "platform/dialogs.h"
#include "platform/web/web_js.h"
#include "platform/web/web_services.h"

namespace zorvik {

namespace platform::web {

namespace {

// How often a dialog with an idle step runs it while nothing else happens.
constexpr int kIdleEveryMs = 30;

class Running : public DialogHost {
public:
    void setCaption(std::string_view text) override { zw_dialog_caption(text.data(), text.size()); }
    void setItemText(uint16_t id, std::string_view text) override {
        zw_dialog_set_text(id, text.data(), text.size());
    }
    std::string itemText(uint16_t id, size_t maxChars) const override {
        uint32_t len = 0;
        std::string s = takeBuffer(zw_dialog_get_text(id, &len), len);
        if (s.size() > maxChars) s.resize(maxChars);
        return s;
    }
    void setFocus(uint16_t id) override {
        zw_dialog_focus(id);
        focused = true;
    }
    void end(int r) override {
        result = r;
        ended = true;
    }
    void setReadOnlyColours(const ReadOnlyColours& c) override {
        zw_dialog_colours(c.text, c.textBackground, c.background);
    }
    void setIdle(std::function<void()> f) override { idle = std::move(f); }
    void setKeysToProcedure(bool on) override { zw_dialog_keys_to_procedure(on ? 1 : 0); }

    std::function<void()> idle;
    bool ended = false;
    bool focused = false;
    int result = 0;
};

class WebDialogs : public Dialogs {
public:
    int run(const DialogTemplate& t, const DialogProc& proc) override {
        zw_dialog_begin(t.caption.data(), t.caption.size(), t.width, t.height, t.style);
        for (const DialogControl& c : t.controls)
            zw_dialog_control(c.id, int(c.kind), c.style, c.x, c.y, c.width, c.height,
                              c.text.data(), c.text.size());
        zw_dialog_show();
        Running d;
        proc(d, DialogMessage::Init, 0);
        if (!d.focused) zw_dialog_focus_first();
        if (!d.ended) proc(d, DialogMessage::Paint, 0);
        while (!d.ended) {
            const int command = zw_dialog_wait(d.idle ? kIdleEveryMs : -1);
            if (command > 0)
                proc(d, DialogMessage::Command, uint16_t(command));
            else if (d.idle)
                d.idle();
        }
        zw_dialog_end();
        return d.result;
    }

    int messageBox(std::string_view text, std::string_view caption,
                   MessageButtons buttons) override {
        return runMessageBox(*this, text, caption, buttons);
    }
};

}  // namespace

Dialogs* createDialogs() { return new WebDialogs(); }

}  // namespace platform::web

}  // namespace zorvik
