// zorvik-headless's recording options: --play, --verify and the files of --record.
#include "shell/headless/recording_runs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <utility>

#include "engine/input.h"
#include "game/bar_game.h"
#include "platform/headless/headless_services.h"
#include "record/recording.h"
#include "record/replay.h"
#include "record/state_line.h"
#include "shell/program_objects.h"

namespace zorvik {

bool readRecordingFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // A path of "-" reads standard input, which is also why the close further down is skipped for
    // it: the stream belongs to the process, not to this function.
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "zorvik-headless: cannot read %s (%s)\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    // One byte past the largest recording is enough to know a file is too large.
    bytes.assign(record::kMaxFileBytes + 1, 0);
    size_t n = 0, got = 0;
    // fread may return fewer bytes than asked for, as a pipe often makes it do, so reading goes on
    // behind what has already arrived. It ends when a call returns 0 (end of file or an error) or
    // when the buffer is full.
    while (n < bytes.size() && (got = std::fread(bytes.data() + n, 1, bytes.size() - n, in)) > 0)
        n += got;
    // Both the error flag and errno are taken before fclose, which ends the stream's life and may
    // itself change errno.
    const bool failed = std::ferror(in) != 0;
    const int why = errno;
    if (in != stdin) std::fclose(in);
    // Cuts the zero filling off, so the size is what was really read. A size of kMaxFileBytes + 1
    // is the mark of an oversized file, and an empty file gives an empty vector and true.
    bytes.resize(n);
    if (failed) {
        std::fprintf(stderr, "zorvik-headless: cannot read %s (%s)\n", path.c_str(),
                     std::strerror(why ? why : EIO));
        return false;
    }
    return true;
}

namespace {

// A game object of its own on fresh headless services: no window, no shell.
struct ReplayStage {
    ReplayStage() {
        platform::headless::installServices();
        // The reset has to come before the construction, so that the game starts from start-up
        // values and not from those an earlier run in this process left behind.
        resetProgramObjects();
        game = new BarGame(&appState);
    }
    // The stage owns its game, hence the deleted copy operations: a copy would delete the same
    // game twice.
    ~ReplayStage() { delete game; }
    ReplayStage(const ReplayStage&) = delete;
    ReplayStage& operator=(const ReplayStage&) = delete;
    BarGame* game = nullptr;
};

}  // namespace

int playRecording(const std::string& path, std::ostream& out) {
    std::vector<uint8_t> bytes;
    if (!readRecordingFile(path, bytes)) return 2;
    record::Recording rec;
    std::string why;
    if (!record::decode(bytes.data(), bytes.size(), rec, why)) {
        std::fprintf(stderr, "zorvik-headless: %s: refused: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    // Declared before the replay, which is given a reference to the stage's game. Locals are
    // destroyed in reverse order, so the replay goes first and the game outlives it.
    ReplayStage stage;
    record::Replay replay(rec, *stage.game);
    // The best score comes from the recording's start, not from this machine, and the same value
    // goes into each state line.
    const int32_t best = int32_t(rec.start.bestScore);
    while (replay.step())
        out << record::stateLine(*stage.game, replay.tickOrdinal(), best, replay.runPlayTime())
            << '\n';
    // Stepping by hand yields no Verification, so one is put together from the replay's fields
    // once the loop is over, to get its wording from the same describe() that verifyRecording
    // uses.
    record::Verification v;
    v.verdict = replay.verdict;
    v.reason = replay.reason;
    v.replayed = replay.replayed();
    std::fprintf(stderr, "zorvik-headless: %s: %s\n", path.c_str(), record::describe(v).c_str());
    return v.verdict == record::Verdict::Match ? 0 : 1;
}

int verifyRecording(const std::string& path, std::ostream& out) {
    std::vector<uint8_t> bytes;
    if (!readRecordingFile(path, bytes)) return 2;
    record::Verification v;
    {
        record::Recording probe;
        std::string why;
        // Only a file that reads is worth building the game for.
        if (!record::decode(bytes.data(), bytes.size(), probe, why)) {
            // A refusal becomes a verdict like the others, so it is printed on `out` and returns
            // 1. playRecording instead reports it on standard error and writes nothing to `out`.
            v.verdict = record::Verdict::Refused;
            v.reason = why;
        } else {
            ReplayStage stage;
            // verify() is handed the raw bytes again; the decoded probe served only to decide
            // whether a stage is needed.
            v = record::verify(bytes.data(), bytes.size(), *stage.game);
        }
    }
    out << record::describe(v) << '\n';
    return v.verdict == record::Verdict::Match ? 0 : 1;
}

bool writeRecordings(const std::vector<record::Recording>& games, const std::string& path) {
    if (games.empty()) {
        std::fprintf(stderr, "zorvik-headless: no game was started, so %s was not written\n",
                     path.c_str());
        return false;
    }
    std::vector<std::string> names;
    if (games.size() == 1) {
        names.push_back(path);
    } else {
        // game.zvr -> game-1.zvr; a name without an extension gets the number at its end.
        const size_t slash = path.find_last_of("/\\");
        const size_t dot = path.find_last_of('.');
        // The last dot starts an extension only if it lies behind the last slash. In "runs.d/game"
        // the dot is at 4 and the slash at 6, so there is no extension and the first name is
        // "runs.d/game-1", not "runs-1.d/game".
        const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        const std::string stem = hasExt ? path.substr(0, dot) : path;
        const std::string ext = hasExt ? path.substr(dot) : "";
        for (size_t i = 0; i < games.size(); ++i) {
            std::string name = stem;
            name += '-';
            name += std::to_string(i + 1);
            name += ext;
            names.push_back(std::move(name));
        }
    }
    for (size_t i = 0; i < games.size(); ++i) {
        const std::vector<uint8_t> bytes = record::encode(games[i]);
        std::FILE* f = std::fopen(names[i].c_str(), "wb");
        const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        const int why = errno;
        // The fclose test stands first so that an open file is closed even after a short write.
        // Its result counts too, because buffered bytes may reach the disk only then. The first
        // failure ends the loop, leaving the files already written in place.
        if ((f && std::fclose(f) != 0) || !ok) {
            std::fprintf(stderr, "zorvik-headless: cannot write %s (%s)\n", names[i].c_str(),
                         std::strerror(why ? why : EIO));
            return false;
        }
    }
    if (games.size() > 1) {
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        std::fprintf(stderr, "zorvik-headless: %zu games recorded: %s\n", games.size(),
                     list.c_str());
    }
    return true;
}

}  // namespace zorvik
