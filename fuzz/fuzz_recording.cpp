// The recording reader and the re-play on arbitrary bytes: a file reads or is refused with
// a reason, a file that reads writes back to the same bytes, and a re-play of it ends
// with a verdict without reading outside the recording.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input.h"
#include "game/bar_game.h"
#include "platform/headless/headless_services.h"
#include "record/recording.h"
#include "record/replay.h"
#include "shell/program_objects.h"

using namespace zorvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    record::Recording rec;
    std::string why;
    if (!record::decode(data, size, rec, why)) {
        if (why.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (record::encode(rec) != std::vector<uint8_t>(data, data + size)) std::abort();
    // Short games are re-played too; a long one only costs time.
    if (rec.result.ticks > 3000) return 0;
    static bool installed = false;
    if (!installed) {
        platform::headless::installServices();
        resetProgramObjects();
        installed = true;
    }
    BarGame game(&appState);
    const record::Verification v = record::verify(data, size, game);
    if (v.verdict != record::Verdict::Match && v.reason.empty()) std::abort();
    return 0;
}
