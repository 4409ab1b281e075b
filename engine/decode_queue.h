#pragma once
// The queue of pictures waiting to be decoded ahead, and the worker threads of low priority that
// work it off (where the engine has threads, engine/worker_threads.h; elsewhere the owner takes
// them one at a time and decodes them between frames). What decoding a file means is the owner's:
// the queue only hands each file over once, on a worker, without holding its own lock.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class DecodeQueue {
public:
    using Decode = std::function<void(const std::string& file)>;
    explicit DecodeQueue(Decode decode, int workers);
    // Files still queued are dropped; decodes under way are waited for.
    ~DecodeQueue();
    DecodeQueue(const DecodeQueue&) = delete;
    DecodeQueue& operator=(const DecodeQueue&) = delete;

    // Queues the files, at the back, and starts workers for them.
    void push(const std::vector<std::string>& files);
    // Takes off the queue the files, not started yet, for which `drop` says so; returns them.
    std::vector<std::string> take_if(const std::function<bool(const std::string&)>& drop);
    // Takes `file` off the queue if it waits there (its caller decodes it itself).
    bool take(const std::string& file);
    // Without worker threads: takes the next file off the queue for the caller to decode (a slice at
    // a time, between frames). False when none waits (or workers are at it).
    bool take_next(std::string& file);

private:
    void work();
    Decode decode_;
    const int most_workers_;
    std::mutex mutex_;
    std::deque<std::string> files_;
    std::vector<std::thread> workers_;
    int running_ = 0;       // workers in their loop
    int idle_or_gone_ = 0;  // workers that have left it, ready to be joined
    bool stopping_ = false;
};

}  // namespace engine
