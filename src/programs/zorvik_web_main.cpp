// The game in a web page: the same start-up, passes and shutdown as the desktop program,
// with the browser's turn between passes. "?test&seed=N" in the page's address turns on
// the test hook: a clock that moves one tick per pass from N, a pass when the driver asks,
// and the state line after each.
#include <emscripten/emscripten.h>

#include <charconv>
#include <string>

#include "engine/game_loop.h"
#include "game/bar_game.h"
#include "platform/web/web_services.h"
#include "record/state_line.h"
#include "shell/commands.h"
#include "shell/entry.h"
#include "shell/shell_state.h"
#include "ui/main_window.h"

using namespace zorvik;

namespace {

platform::web::Options readOptions(const std::string& query) {
    platform::web::Options o;
    o.testHook = query.find("test") != std::string::npos;
    const size_t at = query.find("seed=");
    if (o.testHook && at != std::string::npos) {
        const char* p = query.data() + at + 5;
        std::from_chars(p, query.data() + query.size(), o.seed);
    }
    return o;
}

}  // namespace

int main() {
    const platform::web::Options options = readOptions(platform::web::pageQuery());
    // The page's own server is the web, redirect and score server.
    setServerOverride(platform::web::pageOrigin());
    platform::web::installServices(options);
    startProgram();
    uint32_t passes = 0;
    if (options.testHook) platform::web::endOfPass();  // the driver starts the first pass
    while (!mainWindow->isQuitting()) {
        if (options.testHook) {
            // Exactly one tick is due when the pass starts, as in the headless runner.
            GameLoop& loop = *game;
            const uint32_t due = loop.baseTime + (loop.tickCount + 1) * loop.tickLength;
            if (int32_t(due - platform::web::testTime()) > 0) platform::web::setTestTime(due);
        }
        const double start = emscripten_get_now();
        runPass();
        platform::web::reportPassTime(emscripten_get_now() - start, game->ticksLastPass > 0);
        ++passes;
        if (options.testHook) platform::web::sendTestLine(
                record::stateLine(*game, passes, bestScore.get(), playTimeThisRun));
        platform::web::endOfPass();
    }
    endProgram();
    return 0;
}
