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

// Shows finished games in a modal table and asks for a name when a new game has placed. Both table
// functions hand GameRow lists to one shared dialog routine, which returns the index of the row
// chosen for watching. The dialogs work through callbacks that write to locals of the calling
// function, so the answer is read from those locals once runDialog returns. On move and paint
// messages the callbacks have the main window draw its picture again.
constexpr uint32_t kTableTemplate = 141;
constexpr uint32_t kNameTemplate = 142;
constexpr uint16_t kHeadings = 1900;
// Cell ids are kCells + 10 * row + column, with columns 0 to 5: the name in row index 3 is 2031
// and its Watch button is 2035.
constexpr uint16_t kCells = 2000;
constexpr uint16_t kWatchColumn = 5;
constexpr size_t kTableRows = 10;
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
    // tm_year counts from 1900 and tm_mon from 0, so 124, 0 and 5 give "2024-01-05".
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return out;
}

namespace {

// Template 141 with these rows: the rank, the name, the score, the level and the date; a
// row whose game can be watched has its Watch button. The row watched, or -1.
int runGameTable(const char* caption, const char* nameHeading, const char* empty,
                 const std::vector<GameRow>& rows) {
    // Stays -1 when OK closes the dialog or it cannot be shown, because only a Watch press writes
    // it.
    int watched = -1;
    platform::runDialog(
        kTableTemplate, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            switch (m) {
                case platform::DialogMessage::Init: {
                    d.setCaption(textTable.lookup(caption));
                    const char* headings[] = {"#", nameHeading, "[hiscore_score]",
                                              "[hiscore_level]", "[hiscore_date]"};
                    // Starts at 1: the "#" entry only keeps the indexes in step with the ids, so
                    // "[hiscore_score]" goes to 1902.
                    for (uint16_t c = 1; c < 5; ++c)
                        d.setItemText(uint16_t(kHeadings + c), textTable.lookup(headings[c]));
                    d.setItemText(platform::kIdOk, textTable.lookup("[ok]"));
                    // The notice borrows the name cell of the first row, which no game fills in
                    // this case.
                    if (rows.empty()) d.setItemText(kCells + 1, textTable.lookup(empty));
                    for (size_t r = 0; r < rows.size() && r < kTableRows; ++r) {
                        const uint16_t row = uint16_t(kCells + 10 * r);
                        d.setItemText(row, std::to_string(r + 1) + ".");
                        d.setItemText(uint16_t(row + 1), rows[r].name);
                        d.setItemText(uint16_t(row + 2), std::to_string(rows[r].score));
                        d.setItemText(uint16_t(row + 3), std::to_string(rows[r].level));
                        d.setItemText(uint16_t(row + 4), highScoreDate(rows[r].date));
                        if (rows[r].watchable)
                            d.setItemText(uint16_t(row + kWatchColumn),
                                          textTable.lookup("[hiscore_watch]"));
                    }
                    break;
                }
                case platform::DialogMessage::Command: {
                    // OK, Enter, Escape and the close box all close it; a row's Watch
                    // closes it with that row.
                    if (id == platform::kIdOk || id == platform::kIdCancel) d.end(0);
                    // Undoes the id formula: 2035 gives (2035 - 2000 - 5) / 10 = 3. Division
                    // truncates toward zero, so 2003 gives 0 as well; the tests below for the id
                    // range and column 5 turn such ids away before rows[r] is read.
                    const int r = (int(id) - kCells - kWatchColumn) / 10;
                    if (id >= kCells && (id - kCells) % 10 == kWatchColumn && r >= 0 &&
                        size_t(r) < rows.size() && size_t(r) < kTableRows && rows[r].watchable) {
                        watched = r;
                        d.end(0);
                    }
                    break;
                }
                case platform::DialogMessage::Move:
                case platform::DialogMessage::Paint: repaintGame(); break;
            }
        });
    return watched;
}

}  // namespace

int runHighScoresDialog(const HighScoreTable& table, const std::vector<bool>& watchable) {
    std::vector<GameRow> rows;
    const auto& games = table.games();
    // Rows keep the order of table.games(), so the index returned also fits that list. A watchable
    // list that is too short, such as the empty default, leaves the remaining games without a
    // button.
    for (size_t r = 0; r < games.size(); ++r)
        rows.push_back({games[r].name, games[r].score, games[r].level, games[r].date,
                        r < watchable.size() && watchable[r]});
    return runGameTable("[hiscore_head]", "[hiscore_name]", "[hiscore_empty]", rows);
}

int runRecordingsDialog(const std::vector<GameRow>& rows) {
    return runGameTable("[recordings_head]", "[recordings_when]", "[recordings_empty]", rows);
}

std::string runHighScoreNameDialog(size_t place, int32_t score, const std::string& suggested,
                                   bool* shown) {
    std::string name = suggested;
    // The temporary number strings live until this statement ends, and fillText returns a string
    // of its own, so body holds no view of them.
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
                        // A field of spaces counts as empty and keeps the suggestion; other input
                        // is taken as typed, outer spaces included.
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
