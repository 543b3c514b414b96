// Info → Online high scores: the server's two lists, loaded as the dialog opens.
#include "online/online_scores_dialog.h"

#include <cstdio>
#include <ctime>

#include "online/config.h"
#include "online/online_scores.h"
#include "platform/dialogs.h"
#include "platform/internet.h"
#include "platform/platform.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik::online {

namespace {

using platform::DialogHost;
using platform::DialogMessage;

// Heading controls run alongside the column numbers: the name heading is 1901 and the verdict
// heading 1906. Rank and Watch get no heading text from init.
constexpr uint16_t kHeadings = 1900;  // + column

std::string text(const char* key) { return textTable.lookup(key); }

void repaintGame() {
    if (mainWindow) mainWindow->present();
}

// Calling an empty std::function throws, so the system clock stands in when the hook is not set.
// Fetch time and age both come through here, so the two are measured by one clock.
int64_t nowOf(const OnlineScoresHooks& hooks) {
    return hooks.now ? hooks.now() : int64_t(std::time(nullptr));
}

// Why the server's lists are not shown fresh, as the second half of a status line.
std::string reasonLine(const FetchResult& r) {
    // Fresh leaves the switch for the empty string. BadAnswer leaves `detail` out of the text;
    // init adds it to the stderr line alone.
    switch (r.outcome) {
        case FetchOutcome::NoLibrary: return fillText(text("[online_nolib]"), {r.detail});
        case FetchOutcome::NoServer: return text("[online_noserver]");
        case FetchOutcome::Unreachable: return fillText(text("[online_unreachable]"), {r.detail});
        case FetchOutcome::BadAnswer: return text("[online_garbage]");
        case FetchOutcome::ServerError: return fillText(text("[online_server_says]"), {r.detail});
        case FetchOutcome::Fresh: break;
    }
    return {};
}

// Blocks in an exchange with the dialog on screen and painting on.
template <typename Work>
auto whileBusy(DialogHost& d, Work work) {
    // The caller has just set a status text; it is drawn here because `work` holds the thread
    // until the exchange ends.
    d.redraw();
    platform::internet().setBusyHook([&d] {
        d.redraw();
        repaintGame();
    });
    auto result = work();
    // The hook holds `d` by reference, so it must be gone before the dialog is.
    platform::internet().setBusyHook({});
    return result;
}

// State of one run of the dialog. `shown` is filled in init alone, and `showing` tells whether it
// holds lists. Commands afterwards only choose between the two lists or read an entry from them.
class OnlineScoresDialog {
public:
    explicit OnlineScoresDialog(const OnlineScoresHooks& h) : hooks(h) {}

    void init(DialogHost& d) {
        d.setCaption(text("[online_head]"));
        d.setItemText(platform::kIdOk, text("[ok]"));
        const struct {
            uint16_t c;
            const char* key;
        } headings[] = {{column::kName, "[hiscore_name]"},
                        {column::kScore, "[hiscore_score]"},
                        {column::kLevel, "[hiscore_level]"},
                        {column::kDate, "[hiscore_date]"},
                        {column::kVerdict, "[online_verdict]"}};
        for (const auto& h : headings) d.setItemText(uint16_t(kHeadings + h.c), text(h.key));
        // First of two fills: `shown` is still empty and `showing` false, so all ten rows go blank
        // and the title is the week's without its number.
        showList(d);
        const std::string server = config.scoreServer;
        if (!server.empty())
            d.setItemText(item::kOnlineStatus, fillText(text("[online_loading]"), {server}));
        // With no server set the exchange is skipped and a NoServer result is made on the spot, so
        // both cases go through the same fallback below.
        const FetchResult r = server.empty()
                                  ? FetchResult{FetchOutcome::NoServer, {}, {}}
                                  : whileBusy(d, [&] { return fetchOnlineScores(nowOf(hooks)); });
        if (r.outcome == FetchOutcome::Fresh) {
            shown = r.scores;
            showing = true;
            // Failing to write the file costs only the later fallback; the fresh lists are shown
            // all the same.
            if (!keepScores(shown))
                std::fprintf(stderr, "zorvik: the online high scores could not be kept\n");
            d.setItemText(item::kOnlineStatus, shown.week.lists == "verified"
                                                   ? text("[online_verified_only]")
                                                   : text("[online_all_listed]"));
        } else {
            // What the player is told, and for an answer that is not the lists, why not.
            std::string said = reasonLine(r);
            if (r.outcome == FetchOutcome::BadAnswer) said += " (" + r.detail + ")";
            std::fprintf(stderr, "zorvik: online high scores: %s\n", said.c_str());
            // A kept answer is looked up only under the server now set. Without a server, or
            // without an answer kept for it, `showing` stays false, and the status line gives the
            // reason with no age.
            showing = !server.empty() && loadKeptScores(server, shown);
            if (showing) {
                const std::string age = ageText(nowOf(hooks) - shown.fetchedAt);
                d.setItemText(item::kOnlineStatus,
                              fillText(text("[online_as_of]"), {age, reasonLine(r)}));
            } else {
                d.setItemText(item::kOnlineStatus,
                              fillText(text("[online_none]"), {reasonLine(r)}));
            }
        }
        // Second fill, after `showing` is settled: an empty list now gets its message instead of
        // blank rows.
        showList(d);
        d.setFocus(platform::kIdOk);
    }

    void command(DialogHost& d, uint16_t id) {
        if (id == platform::kIdOk || id == platform::kIdCancel) {
            d.end(0);
            return;
        }
        if (id == item::kOtherList) {
            // Both lists came in one fetch, so switching needs no new request, only another fill.
            allTime = !allTime;
            showList(d);
            return;
        }
        // The pointer leads into `shown`, which nothing changes after init, so it stays good
        // through the download even if the other list is chosen meanwhile. During init's own
        // exchange `showing` is false and no entry is found.
        const OnlineEntry* entry = watchable(id);
        // One download at a time: a Watch pressed while one runs does nothing.
        if (!entry || downloading) return;
        downloading = true;
        d.setItemText(item::kOnlineStatus, fillText(text("[online_downloading]"),
                                                    {entry->name, std::to_string(entry->score)}));
        std::vector<uint8_t> file;
        std::string why;
        const bool fetched =
            whileBusy(d, [&] { return fetchRecording(entry->recording, file, why); });
        // Cleared before the result is looked at, so that a failed download can be tried again.
        downloading = false;
        if (!fetched) {
            d.setItemText(item::kOnlineStatus, fillText(text("[online_no_download]"), {why}));
            return;
        }
        // An unset hook is tested first, as calling it would throw. Either failure leaves the
        // dialog open with the reason on its status line; only a recording that plays ends it.
        if (!hooks.watch || !hooks.watch(file, why)) {
            d.setItemText(item::kOnlineStatus, fillText(text("[online_damaged]"), {why}));
            return;
        }
        d.end(0);
    }

private:
    const OnlineList& list() const { return allTime ? shown.all : shown.week; }

    // The list chosen, its title, and the button that shows the other one.
    void showList(DialogHost& d) {
        if (allTime)
            d.setItemText(item::kListTitle, text("[online_all]"));
        else if (shown.week.week.empty())
            d.setItemText(item::kListTitle, text("[online_week_plain]"));
        else
            d.setItemText(item::kListTitle, fillText(text("[online_week]"), {shown.week.week}));
        // The button names the list it would switch to, not the one on screen.
        d.setItemText(item::kOtherList, text(allTime ? "[online_show_week]" : "[online_show_all]"));
        const std::vector<OnlineEntry>& entries = list().entries;
        for (size_t r = 0; r < size_t(kOnlineRows); ++r) {
            // Ten identifiers are set aside per row, though only seven are used: row 2's verdict
            // is 2000 + 20 + 6 = 2026.
            const auto cell = [&](uint16_t c) { return uint16_t(item::kOnlineCells + 10 * r + c); };
            // Rows past the end of the list get a null entry and are blanked, so changing from ten
            // entries to three leaves nothing of the old list in the last seven.
            const OnlineEntry* e = r < entries.size() ? &entries[r] : nullptr;
            d.setItemText(cell(column::kRank), e ? std::to_string(e->rank) + "." : "");
            d.setItemText(cell(column::kName), e ? e->name : "");
            d.setItemText(cell(column::kScore), e ? std::to_string(e->score) : "");
            d.setItemText(cell(column::kLevel), e ? std::to_string(e->level) : "");
            d.setItemText(cell(column::kDate), e ? e->date : "");
            d.setItemText(cell(column::kVerdict), e ? e->verdict : "");
            d.setItemText(cell(column::kWatch),
                          e && !e->recording.empty() ? text("[hiscore_watch]") : "");
        }
        // The message borrows the first row's name cell, 2001. It waits for `showing`, so that
        // having no lists is not mistaken for a list without entries.
        if (showing && entries.empty())
            d.setItemText(uint16_t(item::kOnlineCells + column::kName),
                          text(allTime ? "[online_all_empty]" : "[online_week_empty]"));
    }

    // The shown entry whose Watch button `id` is, when it has a recording.
    const OnlineEntry* watchable(uint16_t id) const {
        // Undoes the numbering of showList: 2035 is 35 past the first cell, remainder 5 is the
        // Watch column and 35 / 10 gives row 3. An identifier such as 2105 passes this test but is
        // row 10, which the range check below turns away.
        if (!showing || id < item::kOnlineCells || (id - item::kOnlineCells) % 10 != column::kWatch)
            return nullptr;
        const size_t r = size_t(id - item::kOnlineCells) / 10;
        const std::vector<OnlineEntry>& entries = list().entries;
        if (r >= entries.size() || r >= size_t(kOnlineRows) || entries[r].recording.empty())
            return nullptr;
        return &entries[r];
    }

    // Held by reference: the caller's hooks must outlive the dialog, which they do as
    // runOnlineScoresDialog returns only after the modal run.
    const OnlineScoresHooks& hooks;
    OnlineScores shown;
    bool showing = false;
    bool allTime = false;
    bool downloading = false;
};

}  // namespace

std::string ageText(int64_t seconds) {
    if (seconds < 60) return text("[age_moment]");
    // Each division rounds down, so an age is never overstated: 7199 seconds are 119 minutes and 1
    // hour, told as an hour, and 172799 seconds are still one day. The tests run from the smallest
    // unit up, and each unit has a text of its own for exactly one.
    const int64_t minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
    if (minutes < 2) return text("[age_minute]");
    if (hours < 1) return fillText(text("[age_minutes]"), {std::to_string(minutes)});
    if (hours < 2) return text("[age_hour]");
    if (days < 1) return fillText(text("[age_hours]"), {std::to_string(hours)});
    if (days < 2) return text("[age_day]");
    return fillText(text("[age_days]"), {std::to_string(days)});
}

int runOnlineScoresDialog(const OnlineScoresHooks& hooks) {
    // The callback captures this object by reference, so its state lasts from Init through every
    // command of the run.
    OnlineScoresDialog dialog(hooks);
    return platform::runDialog(kOnlineScoresDialog,
                               [&](DialogHost& d, DialogMessage m, uint16_t id) {
                                   switch (m) {
                                       case DialogMessage::Init: dialog.init(d); break;
                                       case DialogMessage::Command: dialog.command(d, id); break;
                                       case DialogMessage::Move:
                                       case DialogMessage::Paint: repaintGame(); break;
                                   }
                               });
}

}  // namespace zorvik::online
