#include "engine/allocator_tuning.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#if defined(__GLIBC__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#endif

namespace engine {

void tune_allocator_for_pictures() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    // Blocks of 128 KiB and more get mappings of their own, given back when freed.
    constexpr int kThreshold = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kThreshold);
    mallopt(M_TRIM_THRESHOLD, kThreshold);
#endif
}

#if defined(__GLIBC__)

namespace {

// One thread that trims the heaps when asked; requests that come while it works fold into one.
struct HeapTrimmer {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t asked = 0, done = 0;
    bool started = false;

    void run() {
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);  // the frame goes first
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return asked != done; });
            const uint64_t now = asked;
            lock.unlock();
            malloc_trim(0);
            lock.lock();
            done = now;
            changed.notify_all();
        }
    }
};

HeapTrimmer& trimmer() {
    static auto* t = new HeapTrimmer;  // its thread waits for work until the process ends
    return *t;
}

}  // namespace

void give_back_freed_memory_soon() {
    HeapTrimmer& t = trimmer();
    std::lock_guard<std::mutex> lock(t.mutex);
    ++t.asked;
    if (!t.started) {
        t.started = true;
        std::thread([&t] { t.run(); }).detach();
    }
    t.changed.notify_all();
}

void wait_for_freed_memory_given_back() {
    HeapTrimmer& t = trimmer();
    std::unique_lock<std::mutex> lock(t.mutex);
    const uint64_t target = t.asked;
    t.changed.wait(lock, [&] { return t.done >= target; });
}

#else

// Other C libraries (the browser build's) give freed memory back in their own way.
void give_back_freed_memory_soon() {}
void wait_for_freed_memory_given_back() {}

#endif

}  // namespace engine
