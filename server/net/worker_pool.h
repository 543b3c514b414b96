#pragma once
// A fixed number of threads for the handlers that may block (database, password hash), with a
// bounded queue: when every thread is busy and the queue is full, a job is refused at once.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zorvik::server::net {

class WorkerPool {
public:
    WorkerPool(int threads, int maxQueued);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;

    // False, and `job` not taken, when the pool is full or stopping.
    bool tryPost(std::function<void()> job);
    // Refuses new jobs, runs what is queued until `deadline`, drops the rest, joins.
    void stop(std::chrono::steady_clock::time_point deadline);
    int busy() const;

private:
    void work();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    int maxQueued_;
    int running_ = 0;
    bool stopping_ = false;
};

}  // namespace zorvik::server::net
