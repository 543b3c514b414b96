// Keeping the player's finished games as recordings.
#include "shell/kept_recordings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>

#include "engine/game_loop.h"
#include "game/bar_game.h"
#include "platform/platform.h"
#include "platform/user_data.h"
#include "record/recorder.h"
#include "record/recording.h"
#include "record/state_line.h"
#include "scores/high_scores.h"
#include "shell/best_recording.h"
#include "shell/desktop.h"
#include "shell/shell_state.h"
#include "shell/watching.h"
#include "ui/high_score_dialogs.h"

namespace zorvik {

namespace {

// The shell's recorder. With ZORVIK_STATE_LINES=FILE it also writes the game's state line
// after every tick (as zorvik-headless prints them), so that a game played in the window
// can be held to its re-play line by line.
class ShellRecorder : public record::Recorder {
public:
    ~ShellRecorder() override {
        if (lines) std::fclose(lines);
    }
    void tickEnds(GameLoop& loop) override {
        Recorder::tickEnds(loop);
        if (!lines) return;
        // The cast holds because startRecordingGames, which creates this recorder, attaches it to
        // a BarGame.
        const std::string line = record::stateLine(static_cast<const BarGame&>(loop), loop.ticksRun,
                                                   bestScore.get(), playTimeThisRun);
        std::fprintf(lines, "%s\n", line.c_str());
        // Flushed after every tick, so the lines up to the last finished tick are in the file even
        // if the program dies.
        std::fflush(lines);
    }
    std::FILE* lines = nullptr;
};

ShellRecorder* recorder = nullptr;
bool failureSaid = false;
// True while there is no date to hand out: at the start, after a date was taken, and until
// keepRecording has written a game.
bool dateTaken = true;
int64_t lastEndedAt = 0;
int32_t lastScore = 0;

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil(int64_t days, int& y, int& m, int& d) {
    // Moves day 0 to 0000-03-01. With years that start in March the leap day is the last day of
    // its year, which keeps the month arithmetic below free of leap-year cases.
    days += 719468;
    // An era is 400 years, or 146097 days. The adjustment makes the division round down for
    // negative days too: -1 gives era -1, not 0.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // Takes out the leap days before dividing by 365. For 1970-01-01, days is 719468, era 4 and
    // doe 135080, so yoe is (135080 - 92 + 3 - 0) / 365 = 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0. Continuing the example, doy is 306 and mp 10, which gives
    // day 1 and month 1; January and February belong to the next civil year, so y is 369 + 1600 +
    // 1 = 1970.
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// A civil date to days since 1970-01-01.
int64_t daysFromCivil(int64_t y, int m, int d) {
    // The inverse of civil(): January and February are counted with the year before, so that the
    // year again starts in March.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The date and score back from a kept recording's name; false for any other file.
bool parseName(const std::string& name, KeptRecording& out) {
    int y, mo, d, h, mi, s, score;
    // Zeroed and larger than the three characters and terminator that %3s can store.
    char tail[8] = {};
    const std::string prefix = std::string(kRecordingsFolder) + "/";
    if (name.rfind(prefix, 0) != 0) return false;
    if (std::sscanf(name.c_str() + prefix.size(), "%4d-%2d-%2d_%2d-%2d-%2d_%d.%3s", &y, &mo, &d, &h,
                    &mi, &s, &score, tail) != 8 ||
        std::string(tail) != "zvr" || score < 0)
        return false;
    out.name = name;
    out.score = score;
    // Fields out of range are not caught here but by the comparison that follows. A name with
    // 2026-02-30 turns into the seconds of 2026-03-02, whose name differs, so it is rejected; so
    // is extra text after "zvr", which sscanf leaves unread.
    out.endedAt = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    // Only the names recordingName gives.
    return recordingName(out.endedAt, score) == name;
}

void prune() {
    platform::UserData* data = platform::userData();
    if (!data) return;
    std::vector<KeptRecording> kept = keptRecordings();
    std::set<std::string> onTable;
    for (const HighScore& g : highScores.games()) onTable.insert(recordingName(g.date, g.score));
    // The list is newest first, so the entries from index kKeptRecordings on are the oldest. With
    // 52 files, those at 50 and 51 are removed unless the high-score table still names them.
    for (size_t i = kKeptRecordings; i < kept.size(); ++i)
        if (!onTable.count(kept[i].name)) data->remove(kept[i].name);
}

}  // namespace

std::string recordingName(int64_t endedAt, int32_t score) {
    // Rounds down before 1970 as well, which keeps secs within 0 to 86399: an endedAt of -1 is day
    // -1 and second 86399, or 1969-12-31 at 23-59-59.
    const int64_t days = endedAt >= 0 ? endedAt / 86400 : (endedAt - 86399) / 86400;
    const int64_t secs = endedAt - days * 86400;
    int y, m, d;
    civil(days, y, m, d);
    char text[96];
    // A negative score is written as 0, since parseName refuses negative ones. The same date and
    // score must always give the same name: the high-score table finds its recordings by building
    // the name again.
    std::snprintf(text, sizeof text, "%s/%04d-%02d-%02d_%02d-%02d-%02d_%d.zvr", kRecordingsFolder,
                  y, m, d, int(secs / 3600), int(secs / 60 % 60), int(secs % 60),
                  std::max(score, 0));
    return text;
}

void startRecordingGames(BarGame& game) {
    stopRecordingGames();
    recorder = new ShellRecorder;
    // `lines` stays null when the variable is unset or the file cannot be opened, and tickEnds
    // then writes no state lines.
    if (const char* path = std::getenv("ZORVIK_STATE_LINES"))
        recorder->lines = std::fopen(path, "w");
    recorder->best = &bestScore;
    recorder->onFinished = [](record::Recording&& r) {
        // Only games played to their end are kept for the player.
        if (r.result.ended) keepRecording(r, int64_t(std::time(nullptr)));
        // A new best goes with its registration.
        offerFinishedGame(r);
    };
    // Attached last, when the best score and the callback are already in place for the first
    // event.
    recorder->attach(game);
    failureSaid = false;
    dateTaken = true;
}

void stopRecordingGames() {
    if (!recorder) return;
    // Detached before it is deleted, so that the game is not left with a listener that no longer
    // exists.
    recorder->detach();
    delete recorder;
    recorder = nullptr;
}

void keepRecording(const record::Recording& rec, int64_t endedAt) {
    platform::UserData* data = platform::userData();
    if (!data) return;
    const std::string name = recordingName(endedAt, rec.result.score);
    const std::vector<uint8_t> bytes = record::encode(rec);
    if (!data->write(name, std::string(bytes.begin(), bytes.end()))) {
        // Later failures in the same session stay silent; startRecordingGames clears the flag.
        if (!failureSaid) {
            failureSaid = true;
            std::fprintf(stderr, "zorvik: the game could not be kept as %s\n",
                         data->describe(name).c_str());
            desktopNote("This game could not be kept as a recording (is the disk full?)");
        }
        return;
    }
    // Reached only after a successful write, so a date is never offered for a recording that was
    // not stored, and a failed write does not cost an older game its file.
    lastEndedAt = endedAt;
    lastScore = rec.result.score;
    dateTaken = false;
    prune();
}

bool takeKeptRecordingDate(int32_t score, int64_t& endedAt) {
    // A score that does not match leaves the date waiting; a match uses it up, so two entries
    // cannot take the same recording's date from here.
    if (dateTaken || score != lastScore) return false;
    dateTaken = true;
    endedAt = lastEndedAt;
    return true;
}

std::vector<KeptRecording> keptRecordings() {
    std::vector<KeptRecording> kept;
    platform::UserData* data = platform::userData();
    if (!data) return kept;
    for (const std::string& name : data->list(kRecordingsFolder)) {
        KeptRecording k;
        if (parseName(name, k)) kept.push_back(k);
    }
    // Games that ended in the same second are ordered by name, which keeps the order the same from
    // call to call.
    std::sort(kept.begin(), kept.end(), [](const KeptRecording& a, const KeptRecording& b) {
        return a.endedAt != b.endedAt ? a.endedAt > b.endedAt : a.name > b.name;
    });
    return kept;
}

bool hasKeptRecording(const std::string& name) {
    platform::UserData* data = platform::userData();
    std::string probe;
    // Looks only at whether the read succeeds and decodes nothing, so a damaged file counts as
    // present and is reported when someone tries to watch it.
    return data && data->read(name, probe, 0) == platform::FileRead::Read;
}

namespace {
std::set<std::string> damagedSaid;

bool readKept(const std::string& name, record::Recording& rec, std::vector<uint8_t>& bytes,
              std::string& why) {
    platform::UserData* data = platform::userData();
    std::string text;
    if (!data || data->read(name, text, record::kMaxFileBytes) != platform::FileRead::Read) {
        why = "it cannot be read";
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return record::decode(bytes.data(), bytes.size(), rec, why);
}

// Once per file and run: a damaged recording is named, the others stay as they are.
void sayUnshowable(const std::string& name, const std::string& why) {
    // insert() reports false for a name already in the set, which is what limits the message to
    // one per file.
    if (!damagedSaid.insert(name).second) return;
    platform::UserData* data = platform::userData();
    const std::string where = data ? data->describe(name) : name;
    std::fprintf(stderr, "zorvik: the recording %s cannot be shown: %s\n", where.c_str(),
                 why.c_str());
    desktopNote("A recording cannot be shown: " + why);
}
}  // namespace

void watchKeptRecording(const std::string& name) {
    record::Recording rec;
    std::vector<uint8_t> bytes;
    std::string why;
    // startWatching runs only if the file was read and decoded. Both steps get the same `why`,
    // which the message below passes on.
    if (readKept(name, rec, bytes, why) && startWatching(bytes, why)) return;
    sayUnshowable(name, why);
}

void openRecordingsList() {
    std::vector<KeptRecording> kept = keptRecordings();
    // Cut before the loop, because each row reads and decodes a whole file to learn its level.
    if (kept.size() > 10) kept.resize(10);
    std::vector<GameRow> rows;
    for (const KeptRecording& k : kept) {
        GameRow row;
        row.score = k.score;
        row.date = k.endedAt;
        record::Recording rec;
        std::vector<uint8_t> bytes;
        std::string why;
        row.watchable = readKept(k.name, rec, bytes, why);
        if (!row.watchable) sayUnshowable(k.name, why);
        row.level = row.watchable ? rec.result.level : 0;
        // When it ended, to the minute, in UTC as in its name.
        row.name = k.name.substr(std::string(kRecordingsFolder).size() + 1, 16);
        // The 16 characters taken from "2026-12-19_00-15-42_1701.zvr" are "2026-12-19_00-15"; the
        // two replacements make them "2026-12-19 00:15". The positions are fixed because parseName
        // accepts only names in this form.
        row.name[10] = ' ';
        row.name[13] = ':';
        rows.push_back(row);
    }
    const int chosen = runRecordingsDialog(rows);
    // Rows were added one for one from `kept`, unreadable games included, so the row's index is
    // also the recording's index.
    if (chosen >= 0) watchKeptRecording(kept[size_t(chosen)].name);
}

}  // namespace zorvik
