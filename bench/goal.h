#pragma once
// What the benchmarks that hold the game to a goal share: side-by-side timing with the two sides'
// repetitions interleaved (so that a slow spell of the machine hits both), medians, and the one
// line per goal that scripts/bench.sh collects:
//   goal NAME: MEASURED (target TARGET) met|missed (load X.XX)
// where X.XX is the machine's one-minute load average when the goal was measured: a miss on a
// loaded machine and a pass on a quiet one tell apart.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double now_s() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// The processor time of the whole process so far, every thread of it (a software rasterizer's
// too): on a busy machine it moves far less than the wall clock with what other work runs.
inline double process_cpu_s() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double max_of(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Seconds per call of each side: `reps` rounds, each timing `batch` calls of one side and then
// `batch` calls of the other, the order swapped every round.
struct Paired {
    std::vector<double> a, b;      // seconds per call, one entry per round
    std::vector<double> ratios;    // a / b of the same round
    double median_a() const { return median(a); }
    double median_b() const { return median(b); }
    double median_ratio() const { return median(ratios); }
};

inline Paired interleave(int reps, int batch, const std::function<void()>& a, const std::function<void()>& b) {
    Paired p;
    auto timed = [batch](const std::function<void()>& f) {
        const double t0 = now_s();
        for (int i = 0; i < batch; ++i) f();
        return (now_s() - t0) / batch;
    };
    for (int r = 0; r < reps; ++r) {
        double ta, tb;
        if (r % 2 == 0) {
            ta = timed(a);
            tb = timed(b);
        } else {
            tb = timed(b);
            ta = timed(a);
        }
        p.a.push_back(ta);
        p.b.push_back(tb);
        p.ratios.push_back(tb > 0 ? ta / tb : 0);
    }
    return p;
}

// How many calls of the slower side make about `seconds` of work (at least 1).
inline int batch_for(double seconds, const std::function<void()>& a, const std::function<void()>& b) {
    a();
    b();
    const double t0 = now_s();
    a();
    b();
    const double per = std::max(1e-7, (now_s() - t0) / 2);
    return std::max(1, int(seconds / per));
}

// Repetitions from BENCH_REPS (the suite's knob for a quicker or steadier run).
inline int reps(int fallback) {
    if (const char* e = std::getenv("BENCH_REPS"); e && std::atoi(e) > 0) return std::atoi(e);
    return fallback;
}

inline std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// The process's resident memory now, in bytes.
inline size_t resident_bytes() {
    size_t pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%zu %zu", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// The process's peak resident memory so far (VmHWM), in bytes.
inline size_t peak_resident_bytes() {
    size_t kib = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %zu kB", &kib) == 1) break;
        std::fclose(f);
    }
    return kib * 1024;
}

// The one-minute load average, -1 where the system does not tell.
inline double load_average() {
    double one = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &one) != 1) one = -1;
        std::fclose(f);
    }
    return one;
}

inline void goal(const std::string& name, const std::string& measured, const std::string& target, bool met) {
    std::printf("goal %s: %s (target %s) %s (load %.2f)\n", name.c_str(), measured.c_str(), target.c_str(),
                met ? "met" : "missed", load_average());
    std::fflush(stdout);
}

// A figure shown beside a goal (the same measurement headless, say) that does not decide it.
inline void beside(const std::string& name, const std::string& measured) {
    std::printf("beside %s: %s (load %.2f)\n", name.c_str(), measured.c_str(), load_average());
    std::fflush(stdout);
}

}  // namespace bench
