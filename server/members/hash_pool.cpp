/*
 * Runs the costly password hashing on a fixed set of low-priority threads. hash() and verify()
 * pass a job to run(), which queues it and blocks the caller until the result is there, or returns
 * nullopt at once when the pool is full.
 */
#include "members/hash_pool.h"

#include <sodium.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zorvik::server {

HashPool::HashPool(int threads, int maxQueue, std::uint64_t ops, std::uint64_t memKiB)
    : maxQueue_(maxQueue), ops_(ops), memBytes_(memKiB * 1024) {
    // Raises settings below libsodium's minimum, which it would otherwise reject.
    if (ops_ < crypto_pwhash_OPSLIMIT_MIN) ops_ = crypto_pwhash_OPSLIMIT_MIN;
    if (memBytes_ < crypto_pwhash_MEMLIMIT_MIN) memBytes_ = crypto_pwhash_MEMLIMIT_MIN;
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] {
            // Below the page threads: when cores are short, pages go first and hashes wait.
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                    // Reached with an empty queue only when stopping, so queued jobs are finished
                    // first and their callers get an answer.
                    if (jobs_.empty()) return;
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                }
                job();
                // Counted down after the job, so maxQueue_ covers running jobs as well as waiting
                // ones.
                --queued_;
            }
        });
}

HashPool::~HashPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

template <class T>
std::optional<T> HashPool::run(std::function<T()> job) {
    // Shared because std::function needs a copyable callable and a packaged_task can only be
    // moved.
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(job));
    std::future<T> result = task->get_future();
    {
        std::lock_guard lock(mutex_);
        if (queued_.load() >= maxQueue_) return std::nullopt;
        ++queued_;
        jobs_.emplace_back([task] { (*task)(); });
    }
    wake_.notify_one();
    return result.get();
}

std::optional<std::string> HashPool::hash(const std::string& password) {
    auto r = run<std::string>([this, password] {
        char out[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(out, password.data(), password.size(), ops_, memBytes_) != 0)
            return std::string();
        return std::string(out);
    });
    // A full queue and a failed hash, such as from lack of memory, look the same to the caller.
    if (!r || r->empty()) return std::nullopt;
    return r;
}

// Nullopt means the pool was full, not a wrong password. The cost settings are read from the
// stored hash, so hashes made under other settings still verify.
std::optional<bool> HashPool::verify(const std::string& storedHash, const std::string& password) {
    return run<bool>([storedHash, password] {
        return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
    });
}

}  // namespace zorvik::server
