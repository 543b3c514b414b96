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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t rawSize) {
    record::Recording rec;
    std::string why;
    // As it comes, and then with its checksum made right, so that what the mutations do
    // to the header and the op stream reaches the op reader and the re-play.
    if (!record::decode(raw, rawSize, rec, why) && why.empty()) std::abort();
    std::vector<uint8_t> bytes(raw, raw + rawSize);
    if (bytes.size() >= record::kHeaderBytes + record::kChecksumBytes) {
        const size_t body = bytes.size() - record::kChecksumBytes;
        const uint32_t crc = record::crc32(bytes.data(), body);
        for (int i = 0; i < 4; ++i) bytes[body + i] = uint8_t(crc >> (8 * i));
    }
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    why.clear();
    if (!record::decode(data, size, rec, why)) {
        if (why.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (record::encode(rec) != bytes) std::abort();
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
