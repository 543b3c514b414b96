// Modal dialogs as real dialog boxes: each template becomes a dialog template in memory
// (DLGTEMPLATE and its items) run by DialogBoxIndirectParam, owned by the main window or
// by the dialog under it; message boxes are the system's own.
#include <windows.h>
// After windows.h, which it builds on: the trackbar of the sliders.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/win32/win32_services.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window.h"

namespace zorvik {

namespace platform::win32 {

namespace {

// Window class atoms of the predefined controls, as dialog templates name them.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
constexpr const wchar_t* kDefaultFont = L"MS Shell Dlg";

COLORREF colourRef(uint32_t argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// A dialog template in memory: words, with every item on a double-word boundary.
class TemplateWriter {
public:
    void word(WORD w) { words.push_back(w); }
    void dword(DWORD d) {
        word(LOWORD(d));
        word(HIWORD(d));
    }
    void text(const std::wstring& s) {
        for (wchar_t c : s) word(WORD(c));
        word(0);
    }
    void align() {
        if (words.size() % 2) word(0);
    }
    std::vector<WORD> words;  // operator new's alignment covers the first double word
};

DWORD dialogStyle(uint32_t style) {
    DWORD s = DS_SETFONT | DS_3DLOOK;
    if (style & dlg::Popup) s |= WS_POPUP;
    if (style & dlg::Caption) s |= WS_CAPTION;
    if (style & dlg::SysMenu) s |= WS_SYSMENU;
    if (style & dlg::ModalFrame) s |= DS_MODALFRAME;
    return s;
}

void controlStyle(const DialogControl& c, DWORD& style, DWORD& exStyle, WORD& atom) {
    style = WS_CHILD | WS_VISIBLE;
    exStyle = 0;
    if (c.style & ctl::TabStop) style |= WS_TABSTOP;
    if (c.style & ctl::Group) style |= WS_GROUP;
    if (c.style & ctl::Border) style |= WS_BORDER;
    if (c.style & ctl::VScroll) style |= WS_VSCROLL;
    if (c.style & ctl::ClientEdge) exStyle |= WS_EX_CLIENTEDGE;
    switch (c.kind) {
        case ControlKind::PushButton:
            atom = kButtonAtom;
            style |= BS_PUSHBUTTON;
            break;
        case ControlKind::DefaultButton:
            atom = kButtonAtom;
            style |= BS_DEFPUSHBUTTON;
            break;
        case ControlKind::GroupBox:
            atom = kButtonAtom;
            style |= BS_GROUPBOX;
            break;
        case ControlKind::Static:
            atom = kStaticAtom;
            style |= SS_LEFT;
            break;
        case ControlKind::Edit:
            atom = kEditAtom;
            style |= ES_LEFT;
            if (c.style & ctl::MultiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
            if (c.style & ctl::ReadOnly) style |= ES_READONLY;
            if (c.style & ctl::AutoHScroll) style |= ES_AUTOHSCROLL;
            if (c.style & ctl::Password) style |= ES_PASSWORD;
            break;
        case ControlKind::Slider:
            atom = 0;  // named by its class: the trackbar of the common controls
            style |= TBS_HORZ | TBS_NOTICKS | TBS_BOTH;
            break;
    }
}

bool isSlider(HWND item) {
    wchar_t name[32] = {};
    return item && GetClassNameW(item, name, 32) > 0 && lstrcmpiW(name, TRACKBAR_CLASSW) == 0;
}

std::vector<WORD> buildTemplate(const DialogTemplate& t) {
    TemplateWriter w;
    w.dword(dialogStyle(t.style));
    w.dword(0);  // extended style
    w.word(WORD(t.controls.size()));
    w.word(0);  // x, y: placed over the owner once it exists
    w.word(0);
    w.word(WORD(std::max(1, t.width)));
    w.word(WORD(std::max(1, t.height)));
    w.word(0);  // no menu
    w.word(0);  // the predefined dialog class
    w.text(widen(t.caption));
    w.word(WORD(t.fontPoints > 0 ? t.fontPoints : 8));
    w.text(t.fontName.empty() ? std::wstring(kDefaultFont) : widen(t.fontName));
    for (const DialogControl& c : t.controls) {
        w.align();
        DWORD style = 0, exStyle = 0;
        WORD atom = kStaticAtom;
        controlStyle(c, style, exStyle, atom);
        w.dword(style);
        w.dword(exStyle);
        w.word(WORD(c.x));
        w.word(WORD(c.y));
        w.word(WORD(c.width));
        w.word(WORD(c.height));
        w.word(c.id);
        if (atom) {
            w.word(0xFFFF);
            w.word(atom);
        } else {
            w.text(TRACKBAR_CLASSW);
        }
        // A slider's value is set once it exists (setItemText), not as its title.
        w.text(c.kind == ControlKind::Slider ? std::wstring() : widen(c.text));
        w.word(0);  // no creation data
    }
    return w.words;
}

class Running : public DialogHost {
public:
    Running(const DialogTemplate& t, const DialogProc& p, HWND o) : tpl(t), proc(p), owner(o) {}
    ~Running() override { freeBrushes(); }

    void setCaption(std::string_view text) override { SetWindowTextW(hwnd, widen(text).c_str()); }
    void setItemText(uint16_t id, std::string_view text) override {
        HWND item = GetDlgItem(hwnd, id);
        if (isSlider(item)) {
            // A whole number from 0 to 100; anything else reads as 0.
            int value = 0;
            for (char c : text) {
                if (c < '0' || c > '9') break;
                value = std::min(100, value * 10 + (c - '0'));
            }
            SendMessageW(item, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
            SendMessageW(item, TBM_SETPOS, TRUE, value);
            return;
        }
        SetDlgItemTextW(hwnd, id, widen(text).c_str());
    }
    std::string itemText(uint16_t id, size_t maxChars) const override {
        HWND item = GetDlgItem(hwnd, id);
        if (!item) return {};
        if (isSlider(item))
            return std::to_string(SendMessageW(item, TBM_GETPOS, 0, 0)).substr(0, maxChars);
        std::wstring buffer(size_t(GetWindowTextLengthW(item)) + 1, L'\0');
        int n = GetWindowTextW(item, buffer.data(), int(buffer.size()));
        buffer.resize(size_t(std::max(0, n)));
        // The program's texts keep bare line feeds.
        std::wstring plain;
        for (wchar_t c : buffer)
            if (c != L'\r') plain += c;
        return narrow(plain, maxChars);
    }
    void setFocus(uint16_t id) override {
        HWND item = GetDlgItem(hwnd, id);
        if (!item) return;
        if (initialising) {
            SetFocus(item);
            focusSet = true;
        } else {
            SendMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
        }
    }
    void end(int result) override {
        ended = true;
        EndDialog(hwnd, result);
    }
    void redraw() override {
        // While it initialises the dialog is not on screen yet: a procedure that blocks from
        // there (loading what it shows) puts it up first.
        if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Clicks and keys queued while the procedure blocks would act once it returns.
        MSG m;
        while (PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
        while (PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {}
    }
    void setReadOnlyColours(const ReadOnlyColours& c) override {
        colours = c;
        freeBrushes();
        if (c.background) background = CreateSolidBrush(colourRef(c.background));
        if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
    }

    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
            auto* self = reinterpret_cast<Running*>(lParam);
            self->hwnd = hwnd;
            self->centre();
            // A slider starts at the value its template gives as its text.
            for (const DialogControl& c : self->tpl.controls)
                if (c.kind == ControlKind::Slider) self->setItemText(c.id, c.text);
            self->initialising = true;
            self->proc(*self, DialogMessage::Init, 0);
            self->initialising = false;
            self->ready = true;
            return self->focusSet ? FALSE : TRUE;
        }
        auto* self = reinterpret_cast<Running*>(GetWindowLongPtrW(hwnd, DWLP_USER));
        if (!self || !self->ready) return FALSE;
        switch (message) {
            case WM_COMMAND:
                // Buttons, Enter (the default button's identifier) and Escape (IDCANCEL);
                // the edit fields' notifications are not commands.
                if ((HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 1) && !self->ended)
                    self->proc(*self, DialogMessage::Command, LOWORD(wParam));
                return TRUE;
            case WM_HSCROLL:
                // A slider moved: its identifier as a command, so the dialog can follow it.
                if (lParam && !self->ended)
                    self->proc(*self, DialogMessage::Command,
                               uint16_t(GetDlgCtrlID(reinterpret_cast<HWND>(lParam))));
                return TRUE;
            case WM_MOVE:
                if (!self->ended) self->proc(*self, DialogMessage::Move, 0);
                return FALSE;
            case WM_PAINT:
                // Before the dialog paints itself, which the default procedure then does.
                if (!self->ended) self->proc(*self, DialogMessage::Paint, 0);
                return FALSE;
            case WM_CTLCOLORSTATIC: return self->readOnlyColour(WPARAM(wParam), HWND(lParam));
            default: return FALSE;
        }
    }

    HWND hwnd = nullptr;

private:
    void centre() {
        RECT d{}, o{};
        GetWindowRect(hwnd, &d);
        if (owner && GetWindowRect(owner, &o)) {
        } else {
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &o, 0);
        }
        const int w = d.right - d.left, h = d.bottom - d.top;
        int x = o.left + (o.right - o.left - w) / 2, y = o.top + (o.bottom - o.top - h) / 2;
        SetWindowPos(hwnd, nullptr, std::max(0, x), std::max(0, y), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Read-only edit fields ask their parent for colours as statics do; with no choice
    // made they keep the system's.
    INT_PTR readOnlyColour(WPARAM dcHandle, HWND control) {
        if (colours == ReadOnlyColours{}) return FALSE;
        wchar_t cls[16] = {};
        GetClassNameW(control, cls, 16);
        if (lstrcmpiW(cls, L"Edit") != 0) return FALSE;
        HDC dc = reinterpret_cast<HDC>(dcHandle);
        SetTextColor(dc, colourRef(colours.text));
        if (colours.textBackground) {
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, colourRef(colours.textBackground));
        } else {
            SetBkMode(dc, TRANSPARENT);
        }
        HBRUSH b = background ? background : GetSysColorBrush(COLOR_3DFACE);
        return reinterpret_cast<INT_PTR>(b);
    }

    void freeBrushes() {
        if (background) DeleteObject(background);
        background = nullptr;
    }

    const DialogTemplate& tpl;
    const DialogProc& proc;
    HWND owner;
    ReadOnlyColours colours;
    HBRUSH background = nullptr;
    bool initialising = false;
    bool ready = false;
    bool focusSet = false;
    bool ended = false;
};

class Win32Dialogs : public Dialogs {
public:
    explicit Win32Dialogs(Win32Window& w) : window(w) {}

    int run(const DialogTemplate& tpl, const DialogProc& proc) override {
        static const bool commonControls = [] {
            INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
            return InitCommonControlsEx(&init) != FALSE;
        }();
        (void)commonControls;
        std::vector<WORD> bytes = buildTemplate(tpl);
        HWND owner = currentOwner();
        Running dialog(tpl, proc, owner);
        stack.push_back(&dialog);
        INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                            reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                            Running::dialogProc, reinterpret_cast<LPARAM>(&dialog));
        stack.pop_back();
        if (r == -1)
            std::fprintf(stderr, "zorvik: dialog %u cannot be shown (error %lu)\n", tpl.number,
                         GetLastError());
        if (window.handle() && stack.empty()) SetFocus(window.handle());
        return int(r);
    }

    int messageBox(std::string_view text, std::string_view caption,
                   MessageButtons buttons) override {
        UINT type = buttons == MessageButtons::YesNo      ? MB_YESNO
                    : buttons == MessageButtons::OkCancel ? MB_OKCANCEL
                                                          : MB_OK;
        HWND owner = currentOwner();
        if (!owner) type |= MB_TASKMODAL;
        int r = MessageBoxW(owner, widen(text).c_str(), widen(caption).c_str(), type);
        if (window.handle() && stack.empty()) SetFocus(window.handle());
        if (r == IDOK || r == IDCANCEL || r == IDYES || r == IDNO) return r;
        return buttons == MessageButtons::YesNo ? kIdNo : kIdCancel;
    }

private:
    HWND currentOwner() const { return stack.empty() ? window.handle() : stack.back()->hwnd; }

    Win32Window& window;
    std::vector<Running*> stack;  // the running dialogs, innermost last
};

}  // namespace

Dialogs* createDialogs(Win32Window& window) { return new Win32Dialogs(window); }

}  // namespace platform::win32

}  // namespace zorvik
