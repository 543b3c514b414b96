#pragma once
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

namespace platform {
class Window;
struct Menu;
}  // namespace platform
class ButtonBar;

// The program-wide key/text table; localises the menu and the buttons.
class TextTable {
public:
    virtual ~TextTable();
    void attachWindow(platform::Window* window);
    void setButtonBar(ButtonBar* bar);
    void load(const char* source);
    const char* lookup(const char* key) const;
    void add(const char* key, const char* text);
    void clear();
    // Forgets the window, its menu and the button bar without touching them: they are
    // about to go, and the table outlives them.
    void detachWindow();

    platform::Window* window = nullptr;
    platform::Menu* menu = nullptr;
    ButtonBar* buttonBar = nullptr;
    // Deques, so that adding a record never moves a text `lookup` has handed out.
    std::deque<std::string> keys;
    std::deque<std::string> texts;
    std::vector<std::string> savedMenuTexts;
    std::vector<std::string> savedCaptions;
    bool buttonsLocalised = false;
    bool destroying = false;
};
extern TextTable textTable;

// `text` with every "%1", "%2" ... "%9" replaced by the value of that place in `values`.
std::string fillText(std::string_view text, std::initializer_list<std::string_view> values);

// The built-in English table (the TEXT resource "texttable"), zero-terminated.
const char* builtInTextTable();

}  // namespace zorvik
