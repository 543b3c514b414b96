#pragma once
// The verifiers of one server: a few threads that take pending verifications from the
// database queue, re-play each recording in a sandboxed zorvik-verify and store its
// verdict. The upload of a recording (POST /recording?id=…) is taken here too.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/config.h"
#include "report/protocol.h"
#include "storage/database.h"
#include "verify/queue.h"
#include "verify/sandbox.h"

namespace zorvik::server {

// What this server's verifiers have done since it started, for /metrics.
struct VerifyCounters {
    std::uint64_t verified = 0, mismatched = 0, refused = 0;
    std::uint64_t timedOut = 0;  // killed at the time limit (and refused)
    std::uint64_t failures = 0;  // runs that ended without a verdict (a crash)
    std::uint64_t retries = 0;   // claims of a verification tried before
    std::uint64_t uploads = 0, uploadsRefused = 0;
    std::int64_t pending = 0;  // rows waiting in the shared queue, as last seen
};

class VerifierPool {
public:
    // Starts `workers` threads (none for 0: another server verifies, or an admin command).
    VerifierPool(const Config& config, Database& db, int workers);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // A recording came: a waiting worker looks at once instead of at its next round.
    void poke();
    // Claims one due verification and settles it; false when none was due.
    bool runOnce();
    VerifyCounters counters() const;
    const std::string& owner() const { return owner_; }

private:
    void loop();
    // The verdict of one run of the verifier; `final` false when it gave none (a crash).
    // A verified game's fingerprint goes to `playDigest`.
    std::string settle(const Job& job, bool& final, std::string& playDigest);

    const Config& config_;
    Database& db_;
    std::string owner_;  // this server's name on its claims
    SandboxLimits limits_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::uint64_t pokes_ = 0;
    std::vector<std::thread> threads_;
    struct Atomic {
        std::atomic<std::uint64_t> verified{0}, mismatched{0}, refused{0}, timedOut{0}, failures{0},
            retries{0}, uploads{0}, uploadsRefused{0};
        std::atomic<std::int64_t> pending{0};
    };
    mutable Atomic n_;
    friend class RecordingService;
};

struct UploadAnswer {
    int httpStatus = 200;
    std::string text;  // one line for the game and the log
};

// The upload of a recording for an accepted report.
class RecordingService {
public:
    RecordingService(Database& db, VerifierPool& pool) : db_(db), pool_(pool) {}
    // `id` is the upload identifier of the report's reply. Never throws for the database.
    UploadAnswer upload(const std::string& id, const std::string& contentType,
                        const std::string& body);
    // The report's verdict, nothing when there is no such report.
    std::optional<std::string> verdictOf(std::int64_t reportId);
    // Re-runs a report's verification (the admin's command); false without a recording.
    bool reverify(std::int64_t reportId);

private:
    Database& db_;
    VerifierPool& pool_;
};

}  // namespace zorvik::server
