/*
 * Hands queued file names to threads that pop one name at a time, decode it, and come back for the
 * next. A thread ends once it finds the queue empty, so push starts new ones when files arrive.
 * Names not popped yet can still be withdrawn or taken by a caller. The queue, the counters and
 * the stop flag are shared under one mutex.
 */
#include "engine/decode_queue.h"

#include <algorithm>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/worker_threads.h"

namespace engine {

DecodeQueue::DecodeQueue(Decode decode, int workers) : decode_(std::move(decode)), most_workers_(workers) {}

DecodeQueue::~DecodeQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        files_.clear();
    }
    // Joined with the mutex free, because a worker needs it to leave its loop and update the
    // counters.
    for (auto& t : workers_) t.join();
}

void DecodeQueue::push(const std::vector<std::string>& files) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.insert(files_.end(), files.begin(), files.end());
    if (files_.empty()) return;
    if constexpr (!kWorkerThreads) return;  // the owner takes the files one by one (take_next)
    // Reap the workers that have finished before starting new ones.
    if (idle_or_gone_ > 0 && running_ == 0) {
        // Joining under the lock cannot deadlock: with running_ at 0 every worker has made its
        // last update and let go of the mutex.
        for (auto& t : workers_) t.join();
        workers_.clear();
        idle_or_gone_ = 0;
    }
    // Counted here and not in the thread, so that workers still starting up are included. With
    // most_workers_ at 4 and 2 files in an idle queue, the loop stops at 2.
    while (running_ < most_workers_ && running_ < int(files_.size())) {
        ++running_;
        workers_.emplace_back(&DecodeQueue::work, this);
    }
}

std::vector<std::string> DecodeQueue::take_if(const std::function<bool(const std::string&)>& drop) {
    std::vector<std::string> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = files_.begin(); it != files_.end();) {
        if (drop(*it)) {
            taken.push_back(std::move(*it));
            it = files_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

bool DecodeQueue::take(const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(files_.begin(), files_.end(), file);
    if (it == files_.end()) return false;
    files_.erase(it);
    return true;
}

bool DecodeQueue::take_next(std::string& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (files_.empty() || running_ > 0) return false;
    file = std::move(files_.front());
    files_.pop_front();
    return true;
}

void DecodeQueue::work() {
#if defined(__linux__)
    // Behind the frame loop: on a busy machine the frame gets the core first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_ && !files_.empty()) {
        std::string file = std::move(files_.front());
        files_.pop_front();
        lock.unlock();
        decode_(file);
        lock.lock();
    }
    --running_;
    ++idle_or_gone_;
}

}  // namespace engine
