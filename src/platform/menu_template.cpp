// The menu template reader and the look-up of an item by command identifier.
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/window.h"

namespace zorvik {

namespace platform {

// Searches depth first in item order, so the first match wins if an identifier occurs twice. An
// item with a submenu is searched but is not itself a match, whatever its id. The result points
// into `items` and may dangle once items are added or removed.
MenuItem* Menu::findById(uint16_t id) {
    for (MenuItem& item : items) {
        if (item.submenu) {
            if (MenuItem* found = item.submenu->findById(id)) return found;
        } else if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

namespace {

// A cursor over the template text. word may cross line breaks and comments to find the next
// keyword, while quoted and number stay on the current line, so an item's text and identifier must
// follow its keyword there. The source is only viewed and must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view s) : src(s) {}

    // Skips blanks and comments; false at the end of the source.
    bool skip() {
        while (pos < src.size()) {
            char c = src[pos];
            // The line break that ends a comment is left for the next round, which skips it as a
            // blank.
            if (c == '#') {
                while (pos < src.size() && src[pos] != '\n') ++pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos;
            } else {
                return true;
            }
        }
        return false;
    }
    // Moves past blanks even when the answer is false. quoted and number rely on this: afterwards
    // `pos` is inside the source, at the character they test.
    bool atLineEnd() {
        while (pos < src.size() && (src[pos] == ' ' || src[pos] == '\t' || src[pos] == '\r')) ++pos;
        return pos >= src.size() || src[pos] == '\n' || src[pos] == '#';
    }
    bool word(std::string& out) {
        if (!skip()) return false;
        size_t start = pos;
        while (pos < src.size() && !std::isspace(static_cast<unsigned char>(src[pos])) &&
               src[pos] != '#')
            ++pos;
        out.assign(src.substr(start, pos - start));
        return !out.empty();
    }
    // A double-quoted text on the current line; \" \\ \n \t are the escapes.
    bool quoted(std::string& out) {
        if (atLineEnd() || src[pos] != '"') return false;
        ++pos;
        out.clear();
        while (pos < src.size() && src[pos] != '"' && src[pos] != '\n') {
            char c = src[pos++];
            if (c == '\\' && pos < src.size() && src[pos] != '\n') {
                char e = src[pos++];
                // A character other than n or t stands for itself, which covers the escaped quote
                // and backslash.
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
            out += c;
        }
        // The text ran into the end of the line or of the source before its closing quote.
        if (pos >= src.size() || src[pos] != '"') return false;
        ++pos;
        return true;
    }
    bool number(uint16_t& out) {
        if (atLineEnd()) return false;
        std::string w;
        size_t start = pos;
        while (pos < src.size() && std::isdigit(static_cast<unsigned char>(src[pos]))) ++pos;
        w.assign(src.substr(start, pos - start));
        // The length limit keeps strtoul far from overflow. Leading zeros count towards it:
        // "00007" is 7, but "000007" is refused.
        if (w.empty() || w.size() > 5) return false;
        unsigned long v = std::strtoul(w.c_str(), nullptr, 10);
        if (v > 0xFFFF) return false;
        out = uint16_t(v);
        return true;
    }

    std::string_view src;
    size_t pos = 0;
};

// Items of one menu level until END (nested) or the end of the source (top level).
bool parseLevel(Reader& r, Menu& menu, int depth) {
    constexpr int kMaxDepth = 16;  // deeper nesting is surely a damaged template
    std::string w;
    while (r.word(w)) {
        // END closes a POPUP, so at depth 0 there is nothing to close and the template is
        // rejected.
        if (w == "END") return depth > 0;
        MenuItem item;
        if (w == "POPUP") {
            // The top level is depth 0, so sixteen POPUPs may be nested and a seventeenth fails.
            if (depth >= kMaxDepth || !r.quoted(item.text)) return false;
            item.submenu = std::make_unique<Menu>();
            // Taken before the item is moved into the list. The submenu is on the heap and keeps
            // its address, so `sub` stays good for the recursive call.
            Menu* sub = item.submenu.get();
            menu.items.push_back(std::move(item));
            if (!parseLevel(r, *sub, depth + 1)) return false;
            continue;
        }
        if (w != "MENUITEM") return false;
        if (!r.quoted(item.text) || !r.number(item.id)) return false;
        // Flags may come in either order up to the end of the line or a '#'; an unknown one
        // rejects the whole template.
        while (!r.atLineEnd()) {
            std::string flag;
            r.word(flag);
            if (flag == "CHECKED")
                item.checked = true;
            else if (flag == "GRAYED")
                item.grayed = true;
            else
                return false;
        }
        menu.items.push_back(std::move(item));
    }
    return depth == 0;  // a POPUP without its END is malformed
}

}  // namespace

// Items are added to `out` as they are read, so after false it may hold part of a menu. A POPUP
// "File" line, a MENUITEM "Quit" 7 line and END give one item whose submenu holds Quit with id 7.
bool parseMenuTemplate(std::string_view source, Menu& out) {
    Reader r(source);
    return parseLevel(r, out, 0);
}

}  // namespace platform

}  // namespace zorvik
