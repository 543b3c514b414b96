// Modal dialogs in the game window: while one runs, a nested loop keeps showing the frozen
// game picture and the inert menu and buttons, with the dialog drawn over them by Dear ImGui
// from its template. The game does not tick meanwhile; the caller re-bases its clock after.
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/sdl/sdl_services.h"
#include "platform/sdl/sdl_signals.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/text_encoding.h"

namespace zorvik {

namespace platform::sdl {

namespace {

// Dialog units are laid out on the base units of an 8-point sans-serif font: an average
// character 6 pixels wide and 13 high; x counts quarters of a character, y eighths.
constexpr float kBaseWidth = 6.0f;
constexpr float kBaseHeight = 13.0f;
constexpr size_t kEditCapacity = 1024;

// What the player typed goes back to the program in its 8-bit form.
std::string fromUtf8(const char* s, size_t maxChars) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
         *p && out.size() < maxChars; ++p) {
        if (*p < 0x80) {
            out += char(*p);
        } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            unsigned v = unsigned(*p & 0x1F) << 6 | unsigned(p[1] & 0x3F);
            out += v < 0x100 ? char(v) : '?';
            ++p;
        } else {
            out += '?';
            while ((p[1] & 0xC0) == 0x80) ++p;
        }
    }
    return out;
}

// With ZORVIK_DEBUG a line when a dialog opens and when an edit field takes the keys: what
// a script driving the window waits for before it types (a focus moves a frame later).
bool debugLines() {
    static const bool on = std::getenv("ZORVIK_DEBUG") != nullptr;
    return on;
}

ImU32 rgb(uint8_t r, uint8_t g, uint8_t b) { return IM_COL32(r, g, b, 255); }
ImU32 argb(uint32_t c) { return IM_COL32((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24); }

struct TextLine {
    const char* begin;
    const char* end;
};

// Breaks UTF-8 text into the lines a field `width` pixels wide shows: at line breaks, and
// between words where a line would be too long (a word longer than a line is cut).
void wrapLines(ImFont* font, float size, const char* p, const char* end, float width,
               std::vector<TextLine>& out) {
    const float scale = size / font->FontSize;
    for (;;) {
        const char* nl = std::find(p, end, '\n');
        if (nl == p) out.push_back({p, p});
        for (const char* q = p; q < nl;) {
            const char* brk = font->CalcWordWrapPositionA(scale, q, nl, width);
            if (brk <= q) {
                brk = q + 1;
                while (brk < nl && (static_cast<unsigned char>(*brk) & 0xC0) == 0x80) ++brk;
            }
            out.push_back({q, brk});
            q = brk;
            while (q < nl && (*q == ' ' || *q == '\t')) ++q;
        }
        if (nl == end) return;
        p = nl + 1;
    }
}

struct Control {
    const DialogControl* tpl;
    std::string text;        // the program's 8-bit text
    std::vector<char> edit;  // UTF-8 buffer of an editable field
    bool editDirty = true;   // `text` changed: refill `edit`
};

class Running : public DialogHost {
public:
    Running(const DialogTemplate& t, int serial) : tpl(t) {
        id = "###dialog" + std::to_string(serial);
        caption = t.caption;
        for (const DialogControl& c : t.controls) controls.push_back(Control{&c, c.text, {}, true});
        for (const DialogControl& c : t.controls)
            if (c.style & ctl::TabStop) {
                focus = c.id;
                break;
            }
    }

    void setCaption(std::string_view text) override { caption = std::string(text); }
    void setItemText(uint16_t cid, std::string_view text) override {
        if (Control* c = find(cid)) {
            c->text = std::string(text);
            c->editDirty = true;
        }
    }
    std::string itemText(uint16_t cid, size_t maxChars) const override {
        for (const Control& c : controls)
            if (c.tpl->id == cid) {
                if (!c.editDirty && !c.edit.empty()) return fromUtf8(c.edit.data(), maxChars);
                return c.text.substr(0, maxChars);
            }
        return {};
    }
    void setFocus(uint16_t cid) override {
        if (find(cid)) {
            focus = cid;
            focusPending = true;
        }
    }
    void end(int r) override {
        result = r;
        ended = true;
    }
    void redraw() override {
        if (redrawHook) redrawHook();
    }
    void setReadOnlyColours(const ReadOnlyColours& c) override { readOnly = c; }
    void setIdle(std::function<void()> f) override { idle = std::move(f); }
    void setKeysToProcedure(bool on) override { keysToProcedure = on; }
    std::function<void()> idle;
    bool keysToProcedure = false;

    Control* find(uint16_t cid) {
        for (Control& c : controls)
            if (c.tpl->id == cid) return &c;
        return nullptr;
    }

    const DialogTemplate& tpl;
    std::string id;
    std::string caption;
    std::vector<Control> controls;
    ReadOnlyColours readOnly;
    uint16_t focus = 0;
    bool focusPending = true;
    bool ended = false;
    int result = 0;
    std::function<void()> redrawHook;

    // Filled while drawing, handled after the frame.
    std::vector<uint16_t> commands;
    bool moved = false;
    bool placed = false;
    ImVec2 lastPos{0, 0};
};

class SdlDialogs : public Dialogs {
public:
    explicit SdlDialogs(SdlWindow& w) : window(w) {}

    int run(const DialogTemplate& tpl, const DialogProc& proc) override {
        if (!window.exists()) return -1;
        Running dialog(tpl, ++serial);
        dialog.redrawHook = [this, &dialog] {
            const size_t before = dialog.commands.size();
            frame();
            dialog.commands.resize(before);  // pressed while busy: dropped
        };
        stack.push_back(&dialog);
        proc(dialog, DialogMessage::Init, 0);
        if (debugLines())
            std::fprintf(stderr, "zorvik: dialog %u \"%s\" open\n", unsigned(tpl.number),
                         dialog.caption.c_str());
        bool paint = true;
        while (!dialog.ended) {
            if (paint) {
                proc(dialog, DialogMessage::Paint, 0);
                paint = false;
                if (dialog.ended) break;
            }
            if (!window.exists()) {  // nothing left to show it in
                dialog.result = -1;
                break;
            }
            // The program is asked to end: every dialog gives way, as a failed one does, and
            // the window's close follows.
            if (terminationRequested()) {
                dialog.result = -1;
                break;
            }
            frame();
            std::vector<uint16_t> commands;
            commands.swap(dialog.commands);
            for (uint16_t c : commands) {
                proc(dialog, DialogMessage::Command, c);
                if (dialog.ended) break;
            }
            if (!dialog.ended && dialog.idle) dialog.idle();
            if (!dialog.ended && dialog.moved) {
                dialog.moved = false;
                proc(dialog, DialogMessage::Move, 0);
                paint = true;
            }
            // The software renderer does not wait for the display; a dialog needs no more.
            SDL_Delay(10);
        }
        stack.pop_back();
        forgetTyping(dialog);
        return dialog.result;
    }

    int messageBox(std::string_view text, std::string_view caption,
                   MessageButtons buttons) override {
        if (!window.exists()) return buttons == MessageButtons::YesNo ? kIdNo : kIdCancel;
        return runMessageBox(*this, text, caption, buttons);
    }

private:
    // A field may have held a password: neither our buffers nor the editor's own copies of
    // it (its text, the text it started from, its undo record) outlive the dialog.
    static void forgetTyping(Running& dialog) {
        for (Control& c : dialog.controls) {
            wipe(c.edit.data(), c.edit.size());
            wipe(c.text.data(), c.text.size());
        }
        if (ImGui::GetCurrentContext() == nullptr) return;
        ImGui::ClearActiveID();
        ImGuiInputTextState& st = ImGui::GetCurrentContext()->InputTextState;
        wipe(st.TextW.Data, size_t(st.TextW.Size) * sizeof(ImWchar));
        wipe(st.TextA.Data, size_t(st.TextA.Size));
        wipe(st.InitialTextA.Data, size_t(st.InitialTextA.Size));
        wipe(&st.Stb, sizeof st.Stb);
        st.CurLenA = st.CurLenW = 0;
    }
    static void wipe(void* p, size_t n) {
        volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
        while (n--) *v++ = 0;
    }

    void frame() {
        window.modalFrame([this] {
            ImGui::PushFont(window.uiFont());
            for (size_t i = 0; i < stack.size(); ++i) draw(*stack[i], i + 1 == stack.size());
            ImGui::PopFont();
        });
    }

    float px(int du) const { return std::round(du * kBaseWidth / 4.0f * window.uiScale()); }
    float py(int du) const { return std::round(du * kBaseHeight / 8.0f * window.uiScale()); }

    void draw(Running& d, bool active) {
        const DialogTemplate& t = d.tpl;
        const float s = window.uiScale();
        const bool hasCaption = (t.style & dlg::Caption) != 0;
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, std::max(1.0f, std::floor(s)));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3 * s, 2 * s));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.83f, 0.82f, 0.78f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.25f, 0.25f, 0.25f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_TitleBg, ImVec4(0.04f, 0.14f, 0.42f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_TitleBgActive, ImVec4(0.04f, 0.14f, 0.42f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.83f, 0.82f, 0.78f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.87f, 0.86f, 0.83f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.70f, 0.69f, 0.66f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(1, 1, 1, 1));

        const float title = hasCaption ? ImGui::GetFrameHeight() : 0.0f;
        ImGuiViewport* vp = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x / 2, vp->Pos.y + vp->Size.y / 2),
                                ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(px(t.width), py(t.height) + title));
        if (active) ImGui::SetNextWindowFocus();
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                 ImGuiWindowFlags_NoScrollWithMouse |
                                 (hasCaption ? 0 : ImGuiWindowFlags_NoTitleBar);
        bool open = true;
        std::string name = toUtf8(d.caption.empty() ? std::string(" ") : d.caption) + d.id;
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));  // the caption
        ImGui::Begin(name.c_str(), (t.style & dlg::SysMenu) && active ? &open : nullptr, flags);
        ImGui::PopStyleColor();
        if (!active) ImGui::BeginDisabled();

        ImVec2 pos = ImGui::GetWindowPos();
        if (d.placed && (pos.x != d.lastPos.x || pos.y != d.lastPos.y)) d.moved = true;
        d.placed = true;
        d.lastPos = pos;

        if (active && !d.keysToProcedure) tabFromControl(d);
        for (Control& c : d.controls) drawControl(d, c, title, active);

        if (active) {
            if (!open) d.commands.push_back(kIdCancel);  // the close box
            const bool typing =
                (ImGui::GetIO().WantTextInput && focusedMultiLineEdit(d)) || d.keysToProcedure;
            if (!typing && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false))) {
                Control* f = d.find(d.focus);
                bool button = f && (f->tpl->kind == ControlKind::PushButton ||
                                    f->tpl->kind == ControlKind::DefaultButton);
                uint16_t def = t.defaultButton();
                d.commands.push_back(button ? d.focus : (def ? def : kIdOk));
            }
            if (!d.keysToProcedure &&
                ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
                d.commands.push_back(kIdCancel);
        }
        if (!active) ImGui::EndDisabled();
        ImGui::End();
        ImGui::PopStyleColor(8);
        ImGui::PopStyleVar(3);
    }

    // How far the keys pressed in this frame move a slider that stands at `value`.
    static int sliderKeys(int value) {
        auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); };
        int step = 0;
        if (pressed(ImGuiKey_LeftArrow) || pressed(ImGuiKey_DownArrow)) step -= 5;
        if (pressed(ImGuiKey_RightArrow) || pressed(ImGuiKey_UpArrow)) step += 5;
        if (pressed(ImGuiKey_PageDown)) step -= 20;
        if (pressed(ImGuiKey_PageUp)) step += 20;
        if (pressed(ImGuiKey_Home)) step = -value;
        if (pressed(ImGuiKey_End)) step = 100 - value;
        return step;
    }

    // Tab and Shift+Tab on a slider or a button: the next tab stop of the template takes
    // the keyboard (between edit fields Dear ImGui moves it itself).
    static void tabFromControl(Running& d) {
        if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab), false)) return;
        Control* f = d.find(d.focus);
        if (!f || f->tpl->kind == ControlKind::Edit) return;
        std::vector<uint16_t> stops;
        for (const Control& c : d.controls)
            if (c.tpl->style & ctl::TabStop) stops.push_back(c.tpl->id);
        auto at = std::find(stops.begin(), stops.end(), d.focus);
        if (at == stops.end()) return;
        const size_t i = size_t(at - stops.begin());
        const size_t n = stops.size();
        d.focus = stops[ImGui::GetIO().KeyShift ? (i + n - 1) % n : (i + 1) % n];
        d.focusPending = true;
    }

    bool focusedMultiLineEdit(Running& d) {
        Control* f = d.find(d.focus);
        return f && f->tpl->kind == ControlKind::Edit && (f->tpl->style & ctl::MultiLine) &&
               !(f->tpl->style & ctl::ReadOnly);
    }

    void drawControl(Running& d, Control& c, float title, bool active) {
        const DialogControl& k = *c.tpl;
        const float s = window.uiScale();
        const ImVec2 at(px(k.x), title + py(k.y));
        const ImVec2 size(px(k.width), py(k.height));
        ImGui::SetCursorPos(at);
        ImGui::PushID(int(k.id) + 0x10000 * int(&c - d.controls.data()));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        switch (k.kind) {
            case ControlKind::PushButton:
            case ControlKind::DefaultButton: {
                std::string label = toUtf8(c.text) + "##b";
                if (ImGui::Button(label.c_str(), size)) {
                    d.focus = k.id;
                    d.commands.push_back(k.id);
                }
                // A raised button; the default or focused one wears a dark frame around it.
                const bool held = ImGui::IsItemActive() && ImGui::IsItemHovered();
                const float e = std::max(1.0f, std::floor(s));
                ImVec2 p0 = ImGui::GetItemRectMin(), p1 = ImGui::GetItemRectMax();
                bool framed = k.kind == ControlKind::DefaultButton || d.focus == k.id;
                if (framed) {
                    dl->AddRect(p0, p1, rgb(0, 0, 0), 0, 0, e);
                    p0 = ImVec2(p0.x + e, p0.y + e);
                    p1 = ImVec2(p1.x - e, p1.y - e);
                }
                ImU32 light = held ? rgb(0x40, 0x40, 0x40) : rgb(0xFF, 0xFF, 0xFF);
                ImU32 dark = held ? rgb(0xFF, 0xFF, 0xFF) : rgb(0x40, 0x40, 0x40);
                dl->AddRectFilled(p0, ImVec2(p1.x, p0.y + e), light);
                dl->AddRectFilled(p0, ImVec2(p0.x + e, p1.y), light);
                dl->AddRectFilled(ImVec2(p0.x, p1.y - e), p1, dark);
                dl->AddRectFilled(ImVec2(p1.x - e, p0.y), p1, dark);
                break;
            }
            case ControlKind::Edit:
                if (k.style & ctl::ReadOnly) {
                    // Wrapped text that scrolls when it is long, in the colours the dialog chose:
                    // each line's letters on their band, the rest of the box on its background.
                    const ReadOnlyColours& rc = d.readOnly;
                    const bool framed = (k.style & (ctl::ClientEdge | ctl::Border)) != 0;
                    const bool vscroll = (k.style & ctl::VScroll) != 0;
                    ImGuiWindowFlags f = (vscroll ? ImGuiWindowFlags_AlwaysVerticalScrollbar
                                                  : ImGuiWindowFlags_NoScrollbar) |
                                         (rc.background ? 0 : ImGuiWindowFlags_NoBackground);
                    ImGui::PushStyleColor(ImGuiCol_ChildBg,
                                          ImGui::ColorConvertU32ToFloat4(argb(rc.background)));
                    ImGui::BeginChild("ro", size, framed, f);
                    ImGui::PopStyleColor();
                    ImGui::SetCursorPos(ImVec2(2 * s, 2 * s));
                    const ImVec2 origin = ImGui::GetCursorScreenPos();
                    ImFont* font = ImGui::GetFont();
                    const float lineHeight = ImGui::GetFontSize();
                    const float width =
                        size.x - (vscroll ? ImGui::GetStyle().ScrollbarSize : 0) - 4 * s;
                    std::string shown = toUtf8(c.text);
                    lines.clear();
                    wrapLines(font, lineHeight, shown.data(), shown.data() + shown.size(), width,
                              lines);
                    ImDrawList* box = ImGui::GetWindowDrawList();
                    // Through the style, so that a dialog waiting under a message box fades alike.
                    const ImU32 ink = ImGui::GetColorU32(argb(rc.text));
                    const ImU32 band = ImGui::GetColorU32(argb(rc.textBackground));
                    for (size_t i = 0; i < lines.size(); ++i) {
                        const TextLine& l = lines[i];
                        if (l.end == l.begin) continue;
                        const ImVec2 lineAt(origin.x, origin.y + float(i) * lineHeight);
                        if (rc.textBackground) {
                            const float w =
                                font->CalcTextSizeA(lineHeight, FLT_MAX, 0, l.begin, l.end).x;
                            box->AddRectFilled(lineAt, ImVec2(lineAt.x + w, lineAt.y + lineHeight),
                                               band);
                        }
                        box->AddText(font, lineHeight, lineAt, ink, l.begin, l.end);
                    }
                    ImGui::Dummy(
                        ImVec2(width, float(lines.size()) * lineHeight));  // the scroll range
                    ImGui::EndChild();
                } else {
                    if (c.editDirty) {
                        std::string u = toUtf8(c.text);
                        c.edit.assign(std::max(kEditCapacity, u.size() + 1), '\0');
                        std::copy(u.begin(), u.end(), c.edit.begin());
                        c.editDirty = false;
                    }
                    if (active && d.focusPending && d.focus == k.id) ImGui::SetKeyboardFocusHere();
                    ImGui::SetNextItemWidth(size.x);
                    ImGuiInputTextFlags f =
                        (k.style & ctl::Password) ? ImGuiInputTextFlags_Password : 0;
                    if (k.style & ctl::MultiLine)
                        ImGui::InputTextMultiline("##e", c.edit.data(), c.edit.size(), size, f);
                    else
                        ImGui::InputText("##e", c.edit.data(), c.edit.size(), f);
                    if (ImGui::IsItemActivated()) {
                        d.focus = k.id;
                        if (debugLines())
                            std::fprintf(stderr, "zorvik: dialog field %u active\n", k.id);
                    }
                }
                break;
            case ControlKind::Static: {
                ImGui::BeginChild("st", size, false,
                                  ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground |
                                      ImGuiWindowFlags_NoScrollWithMouse);
                ImGui::PushTextWrapPos(size.x);
                std::string shown = toUtf8(c.text);
                ImGui::TextUnformatted(shown.c_str(), shown.c_str() + shown.size());
                ImGui::PopTextWrapPos();
                ImGui::EndChild();
                break;
            }
            case ControlKind::Slider: {
                // Dragged or clicked with the mouse, or moved with the keys while it has the
                // dialog's focus; Dear ImGui's own keyboard focus would turn it into a text
                // field, so it never takes that.
                int value = std::clamp(std::atoi(c.text.c_str()), 0, 100);
                ImGui::PushStyleColor(ImGuiCol_SliderGrab, ImVec4(0.04f, 0.14f, 0.42f, 1.0f));
                ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, ImVec4(0.10f, 0.25f, 0.60f, 1.0f));
                ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0.95f, 0.95f, 0.95f, 1.0f));
                ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0.90f, 0.90f, 0.90f, 1.0f));
                ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0, 0, 0, 1));
                ImGui::SetNextItemWidth(size.x);
                ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
                const bool dragged =
                    ImGui::SliderInt("##s", &value, 0, 100, "%d %%",
                                     ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput);
                ImGui::PopItemFlag();
                if (dragged) {
                    c.text = std::to_string(value);
                    d.commands.push_back(k.id);
                }
                ImGui::PopStyleColor(5);
                if (ImGui::IsItemActivated()) d.focus = k.id;
                if (active && d.focus == k.id) {
                    // The keys of the desktop's sliders: arrows a step, Page Up and Page Down
                    // a larger one, Home and End the ends. A thin frame shows which one moves.
                    const int moved = std::clamp(value + sliderKeys(value), 0, 100);
                    if (moved != value) {
                        c.text = std::to_string(moved);
                        d.commands.push_back(k.id);
                    }
                    const ImVec2 p0 = ImGui::GetItemRectMin(), p1 = ImGui::GetItemRectMax();
                    dl->AddRect(ImVec2(p0.x - 2 * s, p0.y - 2 * s),
                                ImVec2(p1.x + 2 * s, p1.y + 2 * s), rgb(0, 0, 0));
                }
                break;
            }
            case ControlKind::GroupBox: {
                ImVec2 origin = ImGui::GetCursorScreenPos();
                float half = ImGui::GetFontSize() / 2;
                ImVec2 p0(origin.x, origin.y + half), p1(origin.x + size.x, origin.y + size.y);
                dl->AddRect(p0, p1, rgb(0x80, 0x80, 0x80));
                std::string shown = toUtf8(c.text);
                ImVec2 textSize = ImGui::CalcTextSize(shown.c_str());
                ImVec2 tp(origin.x + 6 * s, origin.y);
                dl->AddRectFilled(ImVec2(tp.x - 2 * s, tp.y),
                                  ImVec2(tp.x + textSize.x + 2 * s, tp.y + textSize.y),
                                  rgb(0xD4, 0xD0, 0xC8));
                dl->AddText(tp, rgb(0, 0, 0), shown.c_str());
                break;
            }
        }
        ImGui::PopID();
        if (active && d.focus == k.id) d.focusPending = false;
    }

    SdlWindow& window;
    std::vector<Running*> stack;  // the running dialogs, innermost last
    std::vector<TextLine> lines;  // reused for every read-only field drawn
    int serial = 0;
};

}  // namespace

Dialogs* createDialogs(SdlWindow& window) { return new SdlDialogs(window); }

}  // namespace platform::sdl

}  // namespace zorvik
