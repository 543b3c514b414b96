// Reading dialog templates: one statement per line, '#' starts a comment.
//   DIALOG <width> <height>
//   STYLE <popup|caption|sysmenu|modalframe>...
//   FONT <points> "<name>"
//   CAPTION "<text>"
//   CONTROL <id> <kind> "<text>" <x> <y> <width> <height> [styles...]
#include "platform/dialog_template.h"

#include <cstdio>

#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/resources.h"

namespace zorvik {

namespace platform {

const DialogControl* DialogTemplate::control(uint16_t id) const {
    // The first match wins, which matters only for 0xFFFF, the one identifier the parser lets
    // several controls share. The pointer goes into the vector and does not survive its growth.
    for (const DialogControl& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

uint16_t DialogTemplate::defaultButton() const {
    for (const DialogControl& c : controls)
        if (c.kind == ControlKind::DefaultButton) return c.id;
    // No default button gives 0, the same value a default button with identifier 0 would give.
    return 0;
}

namespace {

// A cursor over one line. Each reader skips leading blanks and moves pos past what it took, and a
// failed read does not put pos back, so the parser gives up on the template instead of trying
// another reading.
struct Words {
    std::string_view line;
    size_t pos = 0;

    void blanks() {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    }
    // Also leaves pos on the next character that is not blank, which the parser uses to look for
    // '#'.
    bool atEnd() {
        blanks();
        return pos >= line.size();
    }
    bool word(std::string_view& out) {
        blanks();
        size_t b = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
        out = line.substr(b, pos - b);
        return !out.empty();
    }
    // A number of at most 5 digits: templates are small and dialog units never negative.
    bool number(int& out) {
        std::string_view w;
        // Five digits give 99999 at most, so the sum below cannot overflow an int.
        if (!word(w) || w.size() > 5) return false;
        out = 0;
        for (char c : w) {
            // A sign is refused here like any other character that is not a digit.
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return true;
    }
    // A quoted text; "" inside stands for one quote.
    bool quoted(std::string& out) {
        blanks();
        out.clear();
        if (pos >= line.size() || line[pos] != '"') return false;
        for (++pos; pos < line.size(); ++pos) {
            if (line[pos] == '"') {
                // Looks one character ahead to tell a doubled quote from the closing one: "Say
                // ""hi""" yields Say "hi", where the last of the three final quotes ends the text.
                if (pos + 1 < line.size() && line[pos + 1] == '"') {
                    out += '"';
                    ++pos;
                    continue;
                }
                ++pos;
                return true;
            }
            out += line[pos];
        }
        // The line ran out before a closing quote; a text cannot continue on the next line.
        return false;
    }
};

bool controlKind(std::string_view w, ControlKind& k) {
    if (w == "pushbutton")
        k = ControlKind::PushButton;
    else if (w == "defpushbutton")
        k = ControlKind::DefaultButton;
    else if (w == "edit")
        k = ControlKind::Edit;
    else if (w == "static")
        k = ControlKind::Static;
    else if (w == "groupbox")
        k = ControlKind::GroupBox;
    else if (w == "slider")
        k = ControlKind::Slider;
    else
        return false;
    // Names must match exactly, in lower case; an unknown one leaves k as it was.
    return true;
}

// Adds its bit to those already in s, so the caller builds the full set by calling once per word,
// and naming a style twice does no harm.
bool controlStyle(std::string_view w, uint32_t& s) {
    if (w == "tabstop")
        s |= ctl::TabStop;
    else if (w == "multiline")
        s |= ctl::MultiLine;
    else if (w == "readonly")
        s |= ctl::ReadOnly;
    else if (w == "vscroll")
        s |= ctl::VScroll;
    else if (w == "autohscroll")
        s |= ctl::AutoHScroll;
    else if (w == "password")
        s |= ctl::Password;
    else if (w == "border")
        s |= ctl::Border;
    else if (w == "clientedge")
        s |= ctl::ClientEdge;
    else if (w == "group")
        s |= ctl::Group;
    else
        return false;
    return true;
}

bool dialogStyle(std::string_view w, uint32_t& s) {
    if (w == "popup")
        s |= dlg::Popup;
    else if (w == "caption")
        s |= dlg::Caption;
    else if (w == "sysmenu")
        s |= dlg::SysMenu;
    else if (w == "modalframe")
        s |= dlg::ModalFrame;
    else
        return false;
    return true;
}

}  // namespace

bool parseDialogTemplate(std::string_view source, DialogTemplate& out, std::string* error) {
    // Clears what an earlier parse left in out, its controls above all, since the parse only
    // appends to that list.
    out = DialogTemplate{};
    int lineNo = 0;
    bool sized = false;
    // Returns false so that each check can report and leave in one statement. The line number is
    // counted up before a line is examined, so the first line is 1.
    auto fail = [&](const char* why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    size_t pos = 0;
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        // For a last line without a newline this goes one past the size, which ends the loop.
        pos = end + 1;
        ++lineNo;
        // Accepts files with CR LF line ends; a CR left in place would count as part of the last
        // word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Words w{line};
        // atEnd must come first: it moves past the blanks and makes sure there is a character to
        // look at. '#' counts only at the start of a line; after DIALOG 200 100 it is unexpected
        // text.
        if (w.atEnd() || line[w.pos] == '#') continue;
        std::string_view head;
        w.word(head);
        if (head == "DIALOG") {
            if (sized) return fail("second DIALOG line");
            if (!w.number(out.width) || !w.number(out.height))
                return fail("DIALOG needs a width and a height");
            sized = true;
        } else if (!sized) {
            return fail("the template must start with DIALOG");
        } else if (head == "STYLE") {
            std::string_view s;
            // Takes every remaining word, and several STYLE lines add up.
            while (w.word(s))
                if (!dialogStyle(s, out.style)) return fail("unknown dialog style");
        } else if (head == "FONT") {
            if (!w.number(out.fontPoints) || !w.quoted(out.fontName))
                return fail("FONT needs points and a quoted name");
        } else if (head == "CAPTION") {
            if (!w.quoted(out.caption)) return fail("CAPTION needs a quoted text");
        } else if (head == "CONTROL") {
            DialogControl c;
            int id = 0;
            std::string_view kind;
            // Checked before narrowing to 16 bits, where 65536 would turn into 0.
            if (!w.number(id) || id > 65535) return fail("control identifier");
            c.id = uint16_t(id);
            if (!w.word(kind) || !controlKind(kind, c.kind)) return fail("unknown control kind");
            if (!w.quoted(c.text)) return fail("control text must be quoted");
            if (!w.number(c.x) || !w.number(c.y) || !w.number(c.width) || !w.number(c.height))
                return fail("control position and size");
            std::string_view s;
            while (w.word(s))
                if (!controlStyle(s, c.style)) return fail("unknown control style");
            // Looks only among the controls accepted so far, so the error names the line of the
            // second one.
            if (out.control(c.id) && c.id != 0xFFFF)
                return fail("two controls with one identifier");
            if (out.controls.size() >= 256) return fail("too many controls");
            out.controls.push_back(std::move(c));
            // The style loop has already read to the end of the line, so the check for leftover
            // text is not needed.
            continue;
        } else {
            return fail("unknown statement");
        }
        if (!w.atEnd()) return fail("unexpected text at the end of the line");
    }
    // Reached without a size only when the source is empty or holds nothing but blank lines and
    // comments, as any other statement fails earlier.
    if (!sized) return fail("no DIALOG line");
    return true;
}

bool loadDialogTemplate(uint32_t number, DialogTemplate& out) {
    Resource r = findResource("DIALOG", number);
    if (!r.found) {
        std::fprintf(stderr, "zorvik: dialog template %u is missing\n", number);
        return false;
    }
    std::string error;
    // A view of the resource's bytes without a copy, so r must outlive the parse. The template
    // keeps its own strings and does not depend on r afterwards.
    std::string_view text(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
    if (!parseDialogTemplate(text, out, &error)) {
        std::fprintf(stderr, "zorvik: dialog template %u is damaged: %s\n", number, error.c_str());
        return false;
    }
    // Set after parsing, because the parser resets the whole template and would put the number
    // back to 0.
    out.number = number;
    return true;
}

int runDialog(uint32_t number, const DialogProc& proc) {
    DialogTemplate t;
    // -1 means the dialog was never shown and proc was not called; the reason is already on
    // standard error.
    if (!loadDialogTemplate(number, t)) return -1;
    return dialogs().run(t, proc);
}

}  // namespace platform

}  // namespace zorvik
