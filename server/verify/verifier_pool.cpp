/*
 * Worker threads claim verifications from the database queue, run the verifier on each recording
 * and store its verdict or put the work back for later. Uploads and re-runs enter through the same
 * queue: the service writes to the database first and then pokes the pool, so the poke carries no
 * data and losing one costs only a wait until the next poll. The mutex guards just the stop flag
 * and the poke count, while the counters are atomics that workers and the service both raise.
 */
#include "verify/verifier_pool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "members/crypto.h"

namespace zorvik::server {
namespace {

// How long an idle worker waits before it looks at the queue again: uploads to this server
// wake it at once, this finds those that came to another server or whose retry is due.
constexpr auto kPollInterval = std::chrono::seconds(1);

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Writes one JSON object per line. Only `detail` is escaped, so `what` must be a plain word;
// control characters become spaces, which keeps a multi-line message on one line. Report 0 marks
// an error not tied to a report.
void logLine(const std::string& what, std::int64_t reportId, const std::string& detail) {
    std::string d;
    for (char c : detail) {
        if (c == '"' || c == '\\') d.push_back('\\');
        d.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    }
    std::fprintf(stderr, "{\"verify\":\"%s\",\"report\":%lld,\"detail\":\"%s\"}\n", what.c_str(),
                 static_cast<long long>(reportId), d.c_str());
}

}  // namespace

VerifierPool::VerifierPool(const Config& config, Database& db, int workers)
    : config_(config), db_(db) {
    // The buffer is zeroed and one byte held back, so a host name that fills it still ends in a
    // zero.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    owner_ = std::string(host) + ":" + std::to_string(getpid()) + ":" + randomToken(6);
    limits_.timeLimitMs = config.verifyTimeLimitMs;
    limits_.memoryMiB = config.verifyMemoryMiB;
    if (workers <= 0) return;
    // The verifiers' working folder: empty, and theirs to read only.
    const std::filesystem::path empty = std::filesystem::path(config.dataDir) / "verify-empty";
    std::error_code ec;
    std::filesystem::create_directories(empty, ec);
    for (const auto& e : std::filesystem::directory_iterator(empty, ec))
        std::filesystem::remove_all(e.path(), ec);
    ::chmod(empty.c_str(), 0555);
    limits_.emptyDir = empty.string();
    // Threads start last because they read `owner_` and `limits_` without a lock.
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { loop(); });
}

// A worker sees the stop flag only between jobs, so the join can last as long as the run in
// progress.
VerifierPool::~VerifierPool() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void VerifierPool::poke() {
    {
        std::lock_guard lock(m_);
        ++pokes_;
    }
    cv_.notify_one();
}

// Each counter is read on its own, so the set is not one consistent snapshot while workers run.
VerifyCounters VerifierPool::counters() const {
    VerifyCounters c;
    c.verified = n_.verified, c.mismatched = n_.mismatched, c.refused = n_.refused;
    c.timedOut = n_.timedOut, c.failures = n_.failures, c.retries = n_.retries;
    c.uploads = n_.uploads, c.uploadsRefused = n_.uploadsRefused;
    c.pending = n_.pending;
    return c;
}

void VerifierPool::loop() {
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard lock(m_);
            if (stop_) return;
            // The count is taken before the queue is looked at. If it is 4 here and a poke makes
            // it 5 during the pass, the wait below returns at once instead of sleeping over the
            // new work.
            seen = pokes_;
        }
        bool worked = false;
        try {
            worked = runOnce();
        } catch (const std::exception& e) {
            // The database is away: the work waits in it; try again at the next round.
            logLine("error", 0, e.what());
        }
        // After a settled or postponed job the queue is asked again without waiting; the wait
        // comes only when nothing was due or an error was caught.
        if (worked) continue;
        std::unique_lock lock(m_);
        cv_.wait_for(lock, kPollInterval, [&] { return stop_ || pokes_ != seen; });
    }
}

// The database connection is leased for the claim and again for the result, but not held during
// the verifier's run, which may last up to the time limit.
bool VerifierPool::runOnce() {
    std::optional<Job> job;
    {
        auto c = db_.lease();
        job = claimVerification(*c, owner_, unixNow(), config_.verifyLeaseSeconds,
                                config_.verifyMaxAttempts);
        // For /metrics, which answers without the database.
        n_.pending = pendingVerifications(*c);
    }
    if (!job) return false;
    if (job->attempt > 1) ++n_.retries;
    bool final = true;
    std::string digest;
    const std::string verdict = settle(*job, final, digest);
    auto c = db_.lease();
    // The delay grows with the attempt and stops at 30: attempt 2 adds 2 to the current time,
    // attempt 45 adds 30.
    if (!final) {
        // A crash tells nothing about the game; it is tried again a little later, a bounded
        // number of times.
        retryLater(*c, job->reportId, owner_, unixNow() + std::min(job->attempt, 30));
        return true;
    }
    // Counting goes by the verdict that was stored, not the one just computed; an empty result
    // means the claim no longer held, and no verdict is counted.
    const std::optional<std::string> stored = storeVerdict(*c, *job, owner_, verdict, digest);
    if (!stored) {
        logLine("claim_lost", job->reportId, "another server took it over");
    } else if (*stored == verdict::kVerified) {
        ++n_.verified;
    } else if (startsWith(*stored, "mismatch: ")) {
        ++n_.mismatched;
    } else {
        ++n_.refused;
    }
    return true;
}

namespace {

// The verifier's fingerprint of the game's play: the value of a `game=` word of 32 hex
// digits on its verified line; empty when there is none.
std::string playDigestOf(const std::string& line) {
    // The marker is six characters long: in "verified game=…" it is found at 8, so the digits
    // start at 14. A shorter word or an upper-case digit gives the empty string.
    const std::size_t at = line.find(" game=");
    if (at == std::string::npos) return {};
    const std::string d = line.substr(at + 6, 32);
    const bool hex = d.size() == 32 && std::all_of(d.begin(), d.end(), [](char ch) {
                         return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
                     });
    return hex ? d : std::string();
}

}  // namespace

std::string VerifierPool::settle(const Job& job, bool& final, std::string& playDigest) {
    final = true;
    const std::vector<std::string> args = {
        "--score",           std::to_string(job.score),
        "--play-time",       std::to_string(job.playTime),
        "--max-key-changes", std::to_string(config_.verifyMaxKeyChanges)};
    const SandboxRun run = runSandboxed(config_.verifyProgram, args, job.recording, limits_);
    switch (run.end) {
        case SandboxRun::End::Answered:
            if (startsWith(run.line, "verified")) {
                playDigest = playDigestOf(run.line);
                return verdict::kVerified;
            }
            if (startsWith(run.line, "mismatch: ") || startsWith(run.line, "refused: "))
                return run.line.substr(0, 300);
            // An answer with none of the known openings is handled like a crash: logged and tried
            // again.
            break;
        case SandboxRun::End::TimedOut:
            // Honest games re-play far inside the limit; this one was made to run past it.
            ++n_.timedOut;
            // A timeout is a final verdict, so it is not retried.
            logLine("timed_out", job.reportId, run.detail);
            return "refused: the re-play ran past its time limit";
        case SandboxRun::End::Crashed:
        case SandboxRun::End::NotRun: break;
    }
    ++n_.failures;
    logLine("failed", job.reportId,
            run.detail + (run.line.empty() ? "" : " (" + run.line.substr(0, 100) + ")"));
    final = false;
    return {};
}

UploadAnswer RecordingService::upload(const std::string& id, const std::string& contentType,
                                      const std::string& body) {
    auto refuse = [this](int status, const char* text) {
        ++pool_.n_.uploadsRefused;
        return UploadAnswer{status, text};
    };
    // The type without parameters; a recording is bytes of its own kind, not a form.
    const std::string type = contentType.substr(0, contentType.find(';'));
    // The comparison is exact, so a different letter case is refused too.
    if (type != report::kRecordingContentType)
        return refuse(415, "refused: a recording is sent as application/x-zorvik-recording");
    if (body.size() > report::kMaxRecordingBytes)
        return refuse(413, "refused: the recording is too large");
    if (body.empty()) return refuse(400, "refused: the recording is empty");
    // A malformed id gets the same answer as an unknown one, without a database query.
    if (id.size() != 43 || !std::all_of(id.begin(), id.end(), [](char ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                   (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
        }))
        return refuse(404, "refused: unknown upload id");
    try {
        Attached a;
        {
            auto c = db_.lease();
            a = attachRecording(*c, tokenHash(id), body, unixNow());
        }
        switch (a.result) {
            case Attached::Result::Pending:
                ++pool_.n_.uploads;
                // The lease has ended by now, so the woken worker does not compete with this call
                // for a connection.
                pool_.poke();
                return {202, "received: waiting for verification"};
            case Attached::Result::SameGame:
                ++pool_.n_.uploads;
                return {200, "received: this game was registered before"};
            case Attached::Result::Already:
                return refuse(409, "refused: the recording came before");
            case Attached::Result::Unknown: break;
        }
        return refuse(404, "refused: unknown upload id");
    } catch (const DatabaseBusy&) {
        return {503, "refused: server busy; try again in a minute"};
    } catch (const DatabaseError& e) {
        logLine("error", 0, e.what());
        return {503, "refused: server error; try again later"};
    }
}

// Database exceptions pass to the caller here, unlike in `upload`.
std::optional<std::string> RecordingService::verdictOf(std::int64_t reportId) {
    auto c = db_.lease();
    return reportVerdict(*c, reportId);
}

bool RecordingService::reverify(std::int64_t reportId) {
    bool ok;
    {
        auto c = db_.lease();
        ok = requeue(*c, reportId);
    }
    // Poking only after the requeue keeps a worker from looking too early and then waiting out a
    // full round.
    if (ok) pool_.poke();
    return ok;
}

}  // namespace zorvik::server
