#pragma once
// The engine log: one stream of printf-style lines. The game's fixed diagnostic lines go through it.
// Sinks receive every line exactly as formatted, without a trailing newline.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using LogSink = std::function<void(std::string_view line)>;

// Formats one line and hands it to every sink. Safe to call before any sink exists.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes a line that is already formatted.
void log_line(std::string_view line);

// Sinks are identified by the handle that add returns.
int add_log_sink(LogSink sink);
void remove_log_sink(int handle);

// Standard error is a sink from the start; it can be silenced (tests, benchmarks).
void set_stderr_logging(bool on);
// Also append every line to a file (one line per line, flushed). Returns false if it cannot be opened
// (the previous file, if any, then stays in use). An empty path closes the file.
bool set_log_file(const std::string& path);

// A sink that keeps every line, for tests; lives while the object lives. Lines logged from other
// threads are added under the log's lock; read lines() once those threads are done.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    // How many lines are equal to text.
    int count(std::string_view text) const;
    bool contains(std::string_view text) const { return count(text) > 0; }
    // How many lines contain the fragment.
    int count_containing(std::string_view fragment) const;
    void clear() { lines_.clear(); }
private:
    int handle_ = -1;
    std::vector<std::string> lines_;
};

}  // namespace engine
