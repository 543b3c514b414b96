#pragma once
// The verifications waiting for a verdict, kept in the database so that every server on it
// shares them and none is lost with a server: a claim is a lease that runs out, and another
// server takes the work up again once it has.
//
// A row per accepted report: "awaiting" its recording (with the hash of the upload id the
// reply named), "pending" once the recording came, "done" with the verdict. The report's
// own `verdict` column says what the pages show: "not verified" (no recording came),
// "pending", "verified", "mismatch: …" or "refused: …".

#include <cstdint>
#include <optional>
#include <string>

#include "storage/database.h"

namespace zorvik::server {

namespace verdict {
inline constexpr const char* kNotVerified = "not verified";
inline constexpr const char* kPending = "pending";
inline constexpr const char* kVerified = "verified";
}  // namespace verdict

// How long the upload id of a reply stays good.
inline constexpr std::int64_t kUploadSeconds = 3600;

// Notes that the report's recording may come with the upload id that hashes to `uploadHash`.
void expectRecording(Connection& c, std::int64_t reportId, const std::string& uploadHash,
                     std::int64_t now);

struct Attached {
    enum class Result {
        Pending,   // stored; waits for a verifier
        Unknown,   // no such upload id, or its time ran out
        Already,   // this report's recording came before
        SameGame,  // the same game was uploaded for another report: refused at once
    };
    Result result = Result::Unknown;
    std::int64_t reportId = 0;
};
Attached attachRecording(Connection& c, const std::string& uploadHash, const std::string& bytes,
                         std::int64_t now);

struct Job {
    std::int64_t reportId = 0;
    std::string recording;  // the uploaded bytes
    std::int64_t score = 0;
    std::int64_t playTime = 0;  // the report's play time at the best, ms
    int attempt = 0;            // 1 for the first try
};

// Takes the oldest pending verification whose lease has run out and that has been tried
// fewer than `maxAttempts` times, for `leaseSeconds`. One that has been tried that often
// gets its verdict instead: refused, the verifier failed on it.
std::optional<Job> claimVerification(Connection& c, const std::string& owner, std::int64_t now,
                                     std::int64_t leaseSeconds, int maxAttempts);

// Stores the verdict, if `owner` still holds the claim; a verified score enters the
// verified lists of the report's week and of all time. `playDigest` is the verifier's
// fingerprint of a verified game's play: when another report's verified game has it, this
// one is a copy of that game and is refused instead. The verdict stored; none when the
// claim was lost.
std::optional<std::string> storeVerdict(Connection& c, const Job& job, const std::string& owner,
                                        const std::string& verdict,
                                        const std::string& playDigest = {});

// The verifier failed without a verdict: the claim goes back, to be taken again once
// `notBefore` has passed.
void retryLater(Connection& c, std::int64_t reportId, const std::string& owner,
                std::int64_t notBefore);

// Puts a report back in the queue (the admin's re-run); false when it has no recording. Its
// verdict stands until the new re-play gives one.
bool requeue(Connection& c, std::int64_t reportId);

std::optional<std::string> reportVerdict(Connection& c, std::int64_t reportId);
std::int64_t pendingVerifications(Connection& c);

std::string toHex(const std::string& bytes);
std::string fromHex(const std::string& hex);

}  // namespace zorvik::server
