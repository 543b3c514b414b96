/*
 * Runs posted jobs on a fixed set of threads that share one deque, and turns work away instead of
 * letting it pile up. One mutex guards the deque, the running count and the stop flag, and is
 * released while a job runs. Stopping refuses new jobs first, gives the backlog until the
 * deadline, then joins the threads.
 */
#include "net/worker_pool.h"

namespace zorvik::server::net {

WorkerPool::WorkerPool(int threads, int maxQueued) : maxQueued_(maxQueued) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { stop(std::chrono::steady_clock::now()); }

bool WorkerPool::tryPost(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        const int free = static_cast<int>(threads_.size()) - running_;
        // Jobs that idle threads are about to pick up do not count as waiting: with 32 threads, 30
        // of them running, and 256 allowed, up to 258 may sit here.
        if (stopping_ || static_cast<int>(jobs_.size()) >= maxQueued_ + free) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

int WorkerPool::busy() const {
    std::lock_guard lock(mutex_);
    return running_ + static_cast<int>(jobs_.size());
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
        lock.unlock();
        job();
        lock.lock();
        --running_;
        if (jobs_.empty() && running_ == 0) idle_.notify_all();
    }
}

void WorkerPool::stop(std::chrono::steady_clock::time_point deadline) {
    {
        std::unique_lock lock(mutex_);
        if (threads_.empty()) return;
        stopping_ = true;
        wake_.notify_all();
        idle_.wait_until(lock, deadline, [&] { return jobs_.empty() && running_ == 0; });
        jobs_.clear();  // not begun within the deadline: their connections close unanswered
    }
    wake_.notify_all();
    // A job still running at the deadline is not cut off; the join waits for it.
    for (auto& t : threads_) t.join();
    threads_.clear();
}

}  // namespace zorvik::server::net
