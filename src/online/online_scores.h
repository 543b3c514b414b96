#pragma once
// The score server's high-score lists as the game shows them: this week's and the all-time
// top ten from its JSON API, read with the game's own JSON reader and checked field by
// field; the last good answer kept in the player's files with when it came, to show when
// the server cannot be reached; and an entry's recording fetched for watching.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::online {

// Rows of each list the game asks for and shows.
inline constexpr int kOnlineRows = 10;
// The player's file that keeps the last good answer.
inline constexpr const char* kOnlineScoresFile = "online-scores.txt";

struct OnlineEntry {
    int32_t rank = 0;
    std::string name;  // in the window's 8-bit text
    int32_t score = 0;
    int32_t level = 0;
    std::string date;       // YYYY-MM-DD
    std::string verdict;    // "verified", "pending", ... (the API's word, 8-bit)
    std::string recording;  // "/api/v1/recordings/<id>", or empty: none to watch
};

struct OnlineList {
    std::string period;  // "week" or "all"
    std::string week;    // "2026-W51" for the week's list
    std::string lists;   // the server's choice: "verified" scores only, or "all"
    std::vector<OnlineEntry> entries;
};

// One answer of GET /api/v1/lists for `period` ("week" or "all") into `out`, at most
// kOnlineRows entries. False with a reason for anything that is not that answer: the
// server's own error reply (`serverError` then holds its words), other JSON, wrong types,
// numbers out of range.
bool parseOnlineList(std::string_view body, std::string_view period, OnlineList& out,
                     std::string& why, std::string* serverError = nullptr);

// UTF-8 in the window's 8-bit text (Latin-1): what it cannot show becomes '?', control
// characters included; at most `maxChars` characters.
std::string windowText(std::string_view utf8, size_t maxChars = 64);

// Both lists and where and when they came from.
struct OnlineScores {
    std::string server;     // the base URL they came from
    int64_t fetchedAt = 0;  // seconds since 1970, UTC
    OnlineList week, all;
    std::string weekBody, allBody;  // the server's answers as they came, for the kept file
};

// The kept file's bytes, and back: false when the bytes are not such a file or its
// answers no longer read.
std::string encodeKeptScores(const OnlineScores& scores);
bool decodeKeptScores(std::string_view bytes, OnlineScores& out);

// What asking the server came to.
enum class FetchOutcome {
    Fresh,        // both lists read
    NoLibrary,    // the HTTP library is missing: offline
    NoServer,     // no score server is set: offline
    Unreachable,  // the exchange failed (refused, timed out, no such host)
    BadAnswer,    // the server answered with something else than the lists
    ServerError,  // the server answered with its API error
};

struct FetchResult {
    FetchOutcome outcome = FetchOutcome::Fresh;
    std::string detail;   // the library's failure, the reader's reason or the server's words
    OnlineScores scores;  // when Fresh
};

// Asks the configured score server for both lists. The exchange blocks: the caller keeps
// its window alive through the HTTP library's busy hook.
FetchResult fetchOnlineScores(int64_t now);

// The kept answer of `server`; false when none is kept for it (or the file is damaged).
bool loadKeptScores(const std::string& server, OnlineScores& out);
// Replaces the kept answer; false when it could not be written.
bool keepScores(const OnlineScores& scores);

// Fetches an entry's recording; false with a reason for the player (the server's own words
// when it says why). At most a recording file's largest size is read.
bool fetchRecording(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);

// Whether `path` is a recording's place in the API, the only paths fetched for Watch.
bool isRecordingPath(std::string_view path);

}  // namespace zorvik::online
