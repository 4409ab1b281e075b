/*
 * Turns each logged message into one line and delivers it to standard error, an optional file and
 * the registered sinks. Formatting happens in log(), outside the lock; log_line() then writes the
 * finished line under the one mutex, which also guards the settings and the sink list, so lines
 * from different threads do not mix. LogCapture is built on the same sink list: it adds itself on
 * construction and removes itself by handle on destruction.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {
namespace {

// Everything the log owns, behind one mutex: texture decoding threads log too.
struct LogState {
    std::mutex mutex;
    bool to_stderr = true;
    std::FILE* file = nullptr;
    int next_handle = 1;
    std::vector<std::pair<int, LogSink>> sinks;
};

LogState& state() {
    // Never destroyed, so that a line logged while the process shuts down still finds it.
    static LogState* s = new LogState;
    return *s;
}

void write_line(std::FILE* f, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fflush(f);
}

}  // namespace

void log_line(std::string_view line) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.to_stderr) write_line(stderr, line);
    if (s.file) write_line(s.file, line);
    // Sinks run while the mutex is held. A sink that logs, or adds or removes a sink, would lock
    // the same non-recursive mutex again.
    for (auto& [handle, sink] : s.sinks) sink(line);
}

void log(const char* fmt, ...) {
    char small[512];
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy, and each way out has
    // to end it.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        log_line(fmt);  // a format the C library refuses: keep at least the pattern
        return;
    }
    // n excludes the terminator: 511 characters fit in small, 512 take the second pass.
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(again);
        log_line(std::string_view(small, static_cast<size_t>(n)));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, again);
    va_end(again);
    big.resize(static_cast<size_t>(n));
    log_line(big);
}

int add_log_sink(LogSink sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    int handle = s.next_handle++;
    s.sinks.emplace_back(handle, std::move(sink));
    return handle;
}

void remove_log_sink(int handle) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.sinks.begin(); it != s.sinks.end(); ++it) {
        if (it->first == handle) {
            s.sinks.erase(it);
            return;
        }
    }
}

void set_stderr_logging(bool on) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.to_stderr = on;
}

bool set_log_file(const std::string& path) {
    std::FILE* f = nullptr;
    if (!path.empty()) {
        f = std::fopen(path.c_str(), "a");
        if (!f) return false;
    }
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = f;
    return true;
}

LogCapture::LogCapture() {
    // The sink keeps this pointer, so the object has to stay at one address until the destructor
    // removes the sink.
    handle_ = add_log_sink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { remove_log_sink(handle_); }

int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_) n += (l == text);
    return n;
}

int LogCapture::count_containing(std::string_view fragment) const {
    int n = 0;
    for (const auto& l : lines_) n += (l.find(fragment) != std::string::npos);
    return n;
}

}  // namespace engine
