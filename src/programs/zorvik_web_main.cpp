// The game in a web page: the same start-up, passes and shutdown as the desktop program,
// with the browser's turn between passes. "?test&seed=N" in the page's address turns on
// the test hook: a clock that moves one tick per pass from N, a pass when the driver asks,
// and the state line after each (of the recording's game while one plays); "?watch=/path"
// shows a recording of the page's server.
#include <emscripten/emscripten.h>

#include <charconv>
#include <string>
#include <vector>

#include "engine/game_loop.h"
#include "game/bar_game.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/web/web_services.h"
#include "record/state_line.h"
#include "shell/commands.h"
#include "shell/entry.h"
#include "shell/shell_state.h"
#include "shell/watching.h"
#include "ui/main_window.h"

using namespace zorvik;

namespace {

platform::web::Options readOptions(const std::string& query) {
    platform::web::Options o;
    // "test" as a word of its own in the query, not inside another value.
    for (size_t at = 0; at <= query.size();) {
        size_t end = query.find_first_of("&#", at);
        if (end == std::string::npos) end = query.size();
        const std::string word = query.substr(at, end - at);
        if (word == "test" || word == "?test" || word == "test=1" || word == "?test=1")
            o.testHook = true;
        at = end + 1;
    }
    const std::string seed = platform::web::queryValue(query, "seed");
    if (o.testHook && !seed.empty())
        std::from_chars(seed.data(), seed.data() + seed.size(), o.seed);
    return o;
}

}  // namespace

int main() {
    const std::string query = platform::web::pageQuery();
    const platform::web::Options options = readOptions(query);
    // The page's own server is the web, redirect and score server.
    setServerOverride(platform::web::pageOrigin());
    platform::web::installServices(options);
    startProgram();
    // "?watch=/path" shows that recording of this server in place of the player's game.
    const std::string watch = platform::web::queryValue(query, "watch");
    if (!watch.empty()) {
        std::vector<uint8_t> file;
        std::string why;
        if (!platform::web::fetchFile(watch, file))
            why = "The recording " + watch + " could not be fetched from this server.";
        else if (!startWatching(file, why) && why.empty())
            why = "The recording cannot be shown.";
        if (!why.empty())
            platform::dialogs().messageBox(why, "Zorvik", platform::MessageButtons::Ok);
    }
    uint32_t passes = 0;
    if (options.testHook) platform::web::endOfPass();  // the driver starts the first pass
    while (!mainWindow->isQuitting()) {
        const bool showing = watching && watching->kind == Watching::Kind::Watch;
        if (options.testHook) {
            // Exactly one tick is due when the pass starts, as in the headless runner; while
            // a recording plays, the player's game is frozen and the clock moves a tick a
            // pass for the recording's.
            GameLoop& loop = *game;
            const uint32_t due = loop.baseTime + (loop.tickCount + 1) * loop.tickLength;
            if (showing)
                platform::web::setTestTime(platform::web::testTime() + loop.tickLength);
            else if (int32_t(due - platform::web::testTime()) > 0)
                platform::web::setTestTime(due);
        }
        const double start = emscripten_get_now();
        runPass();
        platform::web::reportPassTime(emscripten_get_now() - start, game->ticksLastPass > 0);
        ++passes;
        if (options.testHook) {
            // While a recording plays in its place, the line is of the game the window shows.
            const BarGame& shown = showing && watching ? watching->game() : *game;
            platform::web::sendTestLine(
                record::stateLine(shown, passes, bestScore.get(), playTimeThisRun));
        }
        platform::web::endOfPass();
    }
    endProgram();
    return 0;
}
