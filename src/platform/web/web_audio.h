#pragma once
#include "platform/audio.h"

namespace zorvik {

namespace platform::web {

// Web Audio with the common mix bus; null when the browser has no audio context. The
// output waits for the page's first key or click, as browsers require.
Audio* createAudio();

}  // namespace platform::web

}  // namespace zorvik
