#pragma once
// Constants of the score report exchange, shared by the game and the score server.

#include <string_view>

namespace zorvik::report {

// The game's identifier on the service; field "f2" and every page's "gameid".
inline constexpr int kGameId = 36;

// Where the game posts its report, and the header it sends with it.
inline constexpr std::string_view kReportPath = "/r0005.asp";
inline constexpr std::string_view kContentType = "application/x-www-form-urlencoded";
inline constexpr std::string_view kContentTypeHeader =
    "Content-Type: application/x-www-form-urlencoded";

// The largest report body the server takes; the game builds it in a 16384-byte buffer.
inline constexpr std::size_t kMaxBodyBytes = 16384;

// A registered report's recording: POSTed to this path with "?id=" and the reply's upload
// id, as this type, at most this many bytes (a recording's own limit).
inline constexpr std::string_view kRecordingPath = "/recording";
inline constexpr std::string_view kRecordingContentType = "application/x-zorvik-recording";
inline constexpr std::size_t kMaxRecordingBytes = std::size_t(1) << 20;

// The reply is read in one piece and its message cut to this many characters.
inline constexpr std::size_t kMaxMessageChars = 255;

// The reply's first line. The game acts on 0 to 3 (and on its own -1, no HTTP library);
// the others only change its button text.
namespace status {
inline constexpr int kNewBest = 0;       // registered as the member's new best
inline constexpr int kRegistered = 1;    // registered, not a new best
inline constexpr int kUnknownLogin = 2;  // no member with this login
inline constexpr int kWrongPassword = 3;
inline constexpr int kMalformed = 4;  // not a well-formed report; nothing stored
inline constexpr int kInconsistent =
    5;  // fields disagree or the score is tampered; stored, flagged
inline constexpr int kNotConfirmed = 6;     // the member has not confirmed the sign-up mail yet
inline constexpr int kTooManyAttempts = 7;  // rate limit; try again later
inline constexpr int kUnavailable = 8;      // the server cannot take reports just now
}  // namespace status

}  // namespace zorvik::report
