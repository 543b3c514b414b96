// The message box as a dialog of its own template, for the backends that draw their
// dialogs themselves.
#include <algorithm>
#include <string>

#include "platform/dialogs.h"

namespace zorvik {

namespace platform {

int runMessageBox(Dialogs& dialogs, std::string_view text, std::string_view caption,
                  MessageButtons buttons) {
    DialogTemplate t;
    t.style = dlg::Popup | dlg::Caption | (buttons == MessageButtons::YesNo ? 0 : dlg::SysMenu);
    t.caption = std::string(caption);
    // Wide enough for a sentence per line; as high as the wrapped text needs.
    const int width = 240, textWidth = 220;
    int lineCount = 0;
    size_t column = 0;
    for (char c : text) {
        // A line ends at a line break or where the wrapped text reaches its width.
        if (c == '\n' || (c != '\r' && ++column >= 52)) {
            ++lineCount;
            column = 0;
        }
    }
    lineCount = std::clamp(lineCount + 1, 1, 30);
    const int textHeight = lineCount * 9;
    t.width = width;
    t.height = 14 + textHeight + 10 + 14 + 7;
    DialogControl body{0xFFFF, ControlKind::Static, std::string(text), 10,
                       10,     textWidth,           textHeight,        0};
    t.controls.push_back(body);
    auto button = [&](uint16_t id, const char* label, int x, bool def) {
        t.controls.push_back(
            DialogControl{id, def ? ControlKind::DefaultButton : ControlKind::PushButton, label, x,
                          t.height - 21, 50, 14, ctl::TabStop});
    };
    const int mid = width / 2;
    switch (buttons) {
        case MessageButtons::Ok: button(kIdOk, "OK", mid - 25, true); break;
        case MessageButtons::OkCancel:
            button(kIdOk, "OK", mid - 55, true);
            button(kIdCancel, "Cancel", mid + 5, false);
            break;
        case MessageButtons::YesNo:
            button(kIdYes, "Yes", mid - 55, true);
            button(kIdNo, "No", mid + 5, false);
            break;
    }
    int answer = 0;
    dialogs.run(t, [&](DialogHost& d, DialogMessage m, uint16_t id) {
        if (m != DialogMessage::Command) return;
        // Escape and the close box mean OK in a box that only has OK; a Yes/No box
        // has neither and needs an answer.
        if (id == kIdCancel && buttons == MessageButtons::Ok) id = kIdOk;
        if (id == kIdCancel && buttons == MessageButtons::YesNo) return;
        if (id == kIdOk || id == kIdCancel || id == kIdYes || id == kIdNo) {
            answer = id;
            d.end(id);
        }
    });
    // A box that ended unanswered (the program is ending) takes its safe answer.
    if (answer == 0)
        answer = buttons == MessageButtons::YesNo ? kIdNo
                 : buttons == MessageButtons::Ok  ? kIdOk
                                                  : kIdCancel;
    return answer;
}

}  // namespace platform

}  // namespace zorvik
