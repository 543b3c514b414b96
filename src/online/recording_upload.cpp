/*
 * Holds one recording in memory and posts it to the score server. The buffer is shared by all
 * functions here and is emptied only by a drop or a confirmed upload, so a failed upload can be
 * repeated.
 */
#include "online/recording_upload.h"

#include "platform/platform.h"
#include "report/protocol.h"

namespace zorvik::online {

namespace {

std::vector<uint8_t> kept;

// The server's ids are 43 characters of base64url: anything else is not sent anywhere.
bool plausibleId(std::string_view id) {
    if (id.size() != 43) return false;
    // These characters need no escaping in a URL, which is why recordingUploadPath can insert the
    // id as it is.
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_'))
            return false;
    return true;
}

}  // namespace

void keepBestRecording(std::vector<uint8_t> bytes) { kept = std::move(bytes); }
const std::vector<uint8_t>& bestRecording() { return kept; }
void dropBestRecording() { kept.clear(); }

std::string recordingUploadPath(std::string_view uploadId) {
    return std::string(report::kRecordingPath) + "?id=" + std::string(uploadId);
}

bool uploadBestRecording(platform::NetHandle connection, std::string_view uploadId) {
    if (kept.empty() || kept.size() > report::kMaxRecordingBytes || !plausibleId(uploadId))
        return false;
    platform::InternetLibrary& net = platform::internet();
    const platform::NetHandle request =
        net.openRequest(connection, "POST", recordingUploadPath(uploadId));
    if (!request) return false;
    const std::string header = "Content-Type: " + std::string(report::kRecordingContentType);
    // A view into `kept`, not a copy: the recording must not be replaced or dropped before
    // sendRequest is done.
    const std::string_view body(reinterpret_cast<const char*>(kept.data()), kept.size());
    bool taken = false;
    if (net.sendRequest(request, header, body)) {
        char reply[256];
        size_t got = 0;
        // Only the `got` bytes read are compared, as the buffer has no terminator.
        taken = net.readFile(request, reply, sizeof reply, &got) &&
                std::string_view(reply, got).starts_with("received");
    }
    net.closeHandle(request);
    if (taken) dropBestRecording();
    return taken;
}

}  // namespace zorvik::online
