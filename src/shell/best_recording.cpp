/*
 * Passes a finished game's encoded recording to the online layer only when its score strictly
 * beats the starting best.
 */
#include "shell/best_recording.h"

#include <cstdint>

#include "online/recording_upload.h"
#include "record/recording.h"

namespace zorvik {

void offerFinishedGame(const record::Recording& game) {
    const record::Result& r = game.result;
    if (!r.ended || r.score <= 0 || uint32_t(r.score) <= game.start.bestScore) return;
    online::keepBestRecording(record::encode(game));
}

}  // namespace zorvik
