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

std::string text(const char* key) { return textTable.lookup(key); }

void repaintGame() {
    if (mainWindow) mainWindow->present();
}

int64_t nowOf(const OnlineScoresHooks& hooks) {
    return hooks.now ? hooks.now() : int64_t(std::time(nullptr));
}

// Why the server's lists are not shown fresh, as the second half of a status line.
std::string reasonLine(const FetchResult& r) {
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
    d.redraw();
    platform::internet().setBusyHook([&d] {
        d.redraw();
        repaintGame();
    });
    auto result = work();
    platform::internet().setBusyHook({});
    return result;
}

class OnlineScoresDialog {
public:
    explicit OnlineScoresDialog(const OnlineScoresHooks& h) : hooks(h) {}

    void init(DialogHost& d) {
        d.setCaption(text("[online_head]"));
        d.setItemText(item::kWeekTitle, text("[online_week_plain]"));
        d.setItemText(item::kAllTitle, text("[online_all]"));
        d.setItemText(platform::kIdOk, text("[ok]"));
        const std::string server = config.scoreServer;
        if (!server.empty())
            d.setItemText(item::kOnlineStatus, fillText(text("[online_loading]"), {server}));
        const FetchResult r = server.empty()
                                  ? FetchResult{FetchOutcome::NoServer, {}, {}}
                                  : whileBusy(d, [&] { return fetchOnlineScores(nowOf(hooks)); });
        if (r.outcome == FetchOutcome::Fresh) {
            shown = r.scores;
            showing = true;
            if (!keepScores(shown))
                std::fprintf(stderr, "zorvik: the online high scores could not be kept\n");
            show(d);
            d.setItemText(item::kOnlineStatus, shown.week.lists == "verified"
                                                   ? text("[online_verified_only]")
                                                   : text("[online_all_listed]"));
        } else {
            // What the player is told, and for an answer that is not the lists, why not.
            std::string said = reasonLine(r);
            if (r.outcome == FetchOutcome::BadAnswer) said += " (" + r.detail + ")";
            std::fprintf(stderr, "zorvik: online high scores: %s\n", said.c_str());
            showing = !server.empty() && loadKeptScores(server, shown);
            if (showing) {
                show(d);
                const std::string age = ageText(nowOf(hooks) - shown.fetchedAt);
                d.setItemText(item::kOnlineStatus,
                              fillText(text("[online_as_of]"), {age, reasonLine(r)}));
            } else {
                d.setItemText(item::kOnlineStatus,
                              fillText(text("[online_none]"), {reasonLine(r)}));
            }
        }
        d.setFocus(platform::kIdOk);
    }

    void command(DialogHost& d, uint16_t id) {
        if (id == platform::kIdOk || id == platform::kIdCancel) {
            d.end(0);
            return;
        }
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
        downloading = false;
        if (!fetched) {
            d.setItemText(item::kOnlineStatus, fillText(text("[online_no_download]"), {why}));
            return;
        }
        if (!hooks.watch || !hooks.watch(file, why)) {
            d.setItemText(item::kOnlineStatus, fillText(text("[online_damaged]"), {why}));
            return;
        }
        d.end(0);
    }

private:
    void showList(DialogHost& d, const OnlineList& list, uint16_t base, const char* empty) {
        if (list.entries.empty()) d.setItemText(uint16_t(base + column::kName), text(empty));
        for (size_t r = 0; r < list.entries.size() && r < size_t(kOnlineRows); ++r) {
            const OnlineEntry& e = list.entries[r];
            const auto cell = [&](uint16_t c) { return uint16_t(base + 10 * r + c); };
            d.setItemText(cell(column::kRank), std::to_string(e.rank) + ".");
            d.setItemText(cell(column::kName), e.name);
            d.setItemText(cell(column::kScore), std::to_string(e.score));
            d.setItemText(cell(column::kLevel), std::to_string(e.level));
            d.setItemText(cell(column::kDate), e.date);
            d.setItemText(cell(column::kVerdict), e.verdict);
            if (!e.recording.empty()) d.setItemText(cell(column::kWatch), text("[hiscore_watch]"));
        }
    }

    void show(DialogHost& d) {
        if (!shown.week.week.empty())
            d.setItemText(item::kWeekTitle, fillText(text("[online_week]"), {shown.week.week}));
        showList(d, shown.week, item::kWeekCells, "[online_week_empty]");
        showList(d, shown.all, item::kAllCells, "[online_all_empty]");
    }

    // The shown entry whose Watch button `id` is, when it has a recording.
    const OnlineEntry* watchable(uint16_t id) const {
        if (!showing) return nullptr;
        const struct {
            uint16_t base;
            const OnlineList& list;
        } lists[] = {{item::kWeekCells, shown.week}, {item::kAllCells, shown.all}};
        for (const auto& l : lists) {
            if (id < l.base || (id - l.base) % 10 != column::kWatch) continue;
            const size_t r = size_t(id - l.base) / 10;
            if (r < l.list.entries.size() && r < size_t(kOnlineRows) &&
                !l.list.entries[r].recording.empty())
                return &l.list.entries[r];
        }
        return nullptr;
    }

    const OnlineScoresHooks& hooks;
    OnlineScores shown;
    bool showing = false;
    bool downloading = false;
};

}  // namespace

std::string ageText(int64_t seconds) {
    if (seconds < 60) return text("[age_moment]");
    const int64_t minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
    if (minutes < 2) return text("[age_minute]");
    if (hours < 1) return fillText(text("[age_minutes]"), {std::to_string(minutes)});
    if (hours < 2) return text("[age_hour]");
    if (days < 1) return fillText(text("[age_hours]"), {std::to_string(hours)});
    if (days < 2) return text("[age_day]");
    return fillText(text("[age_days]"), {std::to_string(days)});
}

int runOnlineScoresDialog(const OnlineScoresHooks& hooks) {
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
