#pragma once
// The recording that proves a registered score: the game keeps the recording of the game
// that made the run's best score until it is registered or the program ends, and sends it
// after an accepted report, with the upload id of the report's reply.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internet.h"

namespace zorvik::online {

// Keeps `bytes` (a recording file) as the best game's; a later best replaces it.
void keepBestRecording(std::vector<uint8_t> bytes);
// The kept recording; empty when there is none.
const std::vector<uint8_t>& bestRecording();
void dropBestRecording();

// "/recording?id=<id>": where the recording of the report with this upload id goes.
std::string recordingUploadPath(std::string_view uploadId);

// Posts the kept recording on an open connection. True when the server took it (its
// reply starts with "received"); the recording is dropped then, and kept otherwise. False
// without a word when there is nothing to send or the id is not one the server makes.
bool uploadBestRecording(platform::NetHandle connection, std::string_view uploadId);

}  // namespace zorvik::online
