// The key/text table, and the localising of the menu and the button captions with it.
#include "ui/text_table.h"

#include <cstring>
#include <string_view>

#include "platform/resources.h"
#include "platform/window.h"
#include "ui/button_bar.h"

namespace zorvik {

TextTable textTable;

namespace {

constexpr const char* kMissing = "[translation missing]";
constexpr std::string_view kKeyMark = "|key|";
constexpr std::string_view kTextMark = "|str|";
constexpr size_t kMaxKey = 1023;
constexpr size_t kMaxText = 8095;
constexpr size_t kMaxMenuText = 199;

// Visits the menu items in localising order: each top-level item, then its submenu's items.
template <typename F>
void eachMenuItem(platform::Menu& menu, F&& f) {
    for (platform::MenuItem& top : menu.items) {
        f(top, true);
        if (top.submenu)
            for (platform::MenuItem& item : top.submenu->items) f(item, false);
    }
}

BarButton* firstButton(ButtonBar& bar) { return static_cast<BarButton*>(bar.first()); }
BarButton* nextButton(ButtonBar& bar) { return static_cast<BarButton*>(bar.next()); }

}  // namespace

TextTable::~TextTable() {
    // The menu and the buttons are gone by now; only the table's own storage goes.
    destroying = true;
    clear();
}

void TextTable::attachWindow(platform::Window* w) {
    window = w;
    if (platform::Menu* m = w ? w->menu() : nullptr) {
        clear();
        menu = m;
    }
}

void TextTable::setButtonBar(ButtonBar* bar) { buttonBar = bar; }

void TextTable::detachWindow() {
    window = nullptr;
    menu = nullptr;
    buttonBar = nullptr;
    buttonsLocalised = false;
}

void TextTable::add(const char* key, const char* text) {
    keys.emplace_back(key ? key : "");
    texts.emplace_back(text ? text : "");
}

const char* TextTable::lookup(const char* key) const {
    if (!key) return kMissing;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return texts[i].c_str();
    return kMissing;
}

void TextTable::load(const char* source) {
    clear();
    std::string_view src = source ? source : "";
    // A record: "|key|", the key up to the next "|str|", the text up to the next "|key|" or
    // the end. A record without its "|str|" ends the table; over-long keys and texts are cut
    // to the lengths the table keeps.
    size_t start = src.empty() ? std::string_view::npos : 0;
    while (start != std::string_view::npos && start + kKeyMark.size() <= src.size()) {
        size_t keyBegin = start + kKeyMark.size();
        size_t textMark = src.find(kTextMark, keyBegin);
        if (textMark == std::string_view::npos) break;
        size_t textBegin = textMark + kTextMark.size();
        size_t next = src.find(kKeyMark, textBegin);
        size_t textEnd = next == std::string_view::npos ? src.size() : next;
        std::string key(src.substr(keyBegin, std::min(textMark - keyBegin, kMaxKey)));
        std::string text(src.substr(textBegin, std::min(textEnd - textBegin, kMaxText)));
        add(key.c_str(), text.c_str());
        start = next;
    }

    if (menu) {
        eachMenuItem(*menu, [&](platform::MenuItem& item, bool topLevel) {
            std::string old = item.text.substr(0, kMaxMenuText);
            savedMenuTexts.push_back(old);
            // The blank item at the end of the menu bar stays blank.
            if (topLevel && old == " ") return;
            item.text = lookup(old.c_str());
        });
    }

    if (buttonBar) {
        for (BarButton* b = firstButton(*buttonBar); b; b = nextButton(*buttonBar)) {
            if (b->caption()[0] == '\0') continue;
            savedCaptions.emplace_back(b->caption());
            b->setCaption(lookup(b->caption()));
        }
        buttonsLocalised = true;
    }
    // The menu bar shows the new texts at the next present: it is drawn from the tree.
}

void TextTable::clear() {
    if (!destroying) {
        if (menu && !savedMenuTexts.empty()) {
            size_t next = 0;
            eachMenuItem(*menu, [&](platform::MenuItem& item, bool) {
                if (next < savedMenuTexts.size()) item.text = savedMenuTexts[next++];
            });
        }
        if (buttonBar && buttonsLocalised) {
            size_t next = 0;
            for (BarButton* b = firstButton(*buttonBar); b && next < savedCaptions.size();
                 b = nextButton(*buttonBar)) {
                if (b->caption()[0] == '\0') continue;
                b->setCaption(savedCaptions[next++].c_str());
            }
        }
    }
    buttonsLocalised = false;
    keys.clear();
    texts.clear();
    savedMenuTexts.clear();
    savedCaptions.clear();
}

const char* builtInTextTable() {
    // The resource's bytes are not zero-terminated; the copy is, and lives for the run.
    static const std::string table = [] {
        platform::Resource r = platform::findResource("TEXT", "texttable");
        return r.found ? std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size())
                       : std::string();
    }();
    return table.c_str();
}

std::string fillText(std::string_view text, std::initializer_list<std::string_view> values) {
    // One pass, so that a value holding "%2" is never filled in itself.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t n = i + 1 < text.size() ? size_t(text[i + 1] - '1') : values.size();
        if (text[i] == '%' && n < values.size() && n < 9) {
            out += *(values.begin() + n);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace zorvik
