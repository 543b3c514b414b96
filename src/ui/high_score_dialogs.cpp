// The high-score table and the name asked for a game that placed in it.
#include "ui/high_score_dialogs.h"

#include <cstdio>
#include <ctime>

#include "platform/dialogs.h"
#include "platform/local_time.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik {

namespace {

constexpr uint32_t kTableTemplate = 141;
constexpr uint32_t kNameTemplate = 142;
constexpr uint16_t kHeadings = 1900;
constexpr uint16_t kCells = 2000;
constexpr uint16_t kNameText = 1001;
constexpr uint16_t kNameField = 1002;

void repaintGame() {
    if (mainWindow) mainWindow->present();
}

}  // namespace

std::string highScoreDate(int64_t date) {
    const std::time_t t = std::time_t(date);
    std::tm local{};
    if (!platform::localTime(t, local)) return "?";
    char out[40];  // room for any int the fields may hold
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return out;
}

void runHighScoresDialog(const HighScoreTable& table) {
    platform::runDialog(
        kTableTemplate, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            switch (m) {
                case platform::DialogMessage::Init: {
                    d.setCaption(textTable.lookup("[hiscore_head]"));
                    const char* headings[] = {"#", "[hiscore_name]", "[hiscore_score]",
                                              "[hiscore_level]", "[hiscore_date]"};
                    for (uint16_t c = 1; c < 5; ++c)
                        d.setItemText(uint16_t(kHeadings + c), textTable.lookup(headings[c]));
                    d.setItemText(platform::kIdOk, textTable.lookup("[ok]"));
                    const auto& games = table.games();
                    if (games.empty())
                        d.setItemText(kCells + 1, textTable.lookup("[hiscore_empty]"));
                    for (size_t r = 0; r < games.size() && r < HighScoreTable::kPlaces; ++r) {
                        const uint16_t row = uint16_t(kCells + 10 * r);
                        d.setItemText(row, std::to_string(r + 1) + ".");
                        d.setItemText(uint16_t(row + 1), games[r].name);
                        d.setItemText(uint16_t(row + 2), std::to_string(games[r].score));
                        d.setItemText(uint16_t(row + 3), std::to_string(games[r].level));
                        d.setItemText(uint16_t(row + 4), highScoreDate(games[r].date));
                    }
                    break;
                }
                case platform::DialogMessage::Command:
                    // OK, Enter, Escape and the close box all close it: it only shows.
                    if (id == platform::kIdOk || id == platform::kIdCancel) d.end(0);
                    break;
                case platform::DialogMessage::Move:
                case platform::DialogMessage::Paint: repaintGame(); break;
            }
        });
}

std::string runHighScoreNameDialog(size_t place, int32_t score, const std::string& suggested,
                                   bool* shown) {
    std::string name = suggested;
    const std::string body = fillText(textTable.lookup("[hiscore_new_body]"),
                                      {std::to_string(place), std::to_string(score)});
    const int result = platform::runDialog(
        kNameTemplate, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            switch (m) {
                case platform::DialogMessage::Init:
                    d.setCaption(textTable.lookup("[hiscore_new_head]"));
                    d.setItemText(kNameText, body);
                    d.setItemText(kNameField, suggested);
                    d.setItemText(platform::kIdOk, textTable.lookup("[ok]"));
                    d.setFocus(kNameField);
                    break;
                case platform::DialogMessage::Command:
                    // The game has placed either way: Escape keeps it under the offered name.
                    if (id == platform::kIdOk) {
                        std::string typed =
                            d.itemText(kNameField, HighScoreTable::kMaxNameChars * 4);
                        if (typed.find_first_not_of(' ') != std::string::npos) name = typed;
                        d.end(0);
                    } else if (id == platform::kIdCancel) {
                        d.end(0);
                    }
                    break;
                case platform::DialogMessage::Move:
                case platform::DialogMessage::Paint: repaintGame(); break;
            }
        });
    if (shown) *shown = result >= 0;
    if (result < 0) name = suggested;
    return name;
}

}  // namespace zorvik
