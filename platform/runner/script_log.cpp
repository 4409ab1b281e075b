/*
 * Keeps engine log lines as a bounded queue of runs and checks a script's expect lines against it.
 * Lines come in through the sink registered at construction, possibly from other threads, so
 * adding and asking share one mutex. A matched expect-log uses up the queue as far as its line,
 * while expect-no-log only looks.
 */
#include "platform/runner/script_log.h"

#include <algorithm>

#include "engine/log.h"

ScriptLog::ScriptLog() {
    // The sink holds `this`, so the handle is kept for the destructor to unregister it before the
    // members go away.
    handle_ = engine::add_log_sink([this](std::string_view line) { add(line); });
}

ScriptLog::~ScriptLog() { engine::remove_log_sink(handle_); }

std::unique_ptr<ScriptLog> script_log_for(const Options& o) {
    // The order in which the headless runner picks what to play: the tour, the monkey, the script.
    const bool plays_script = o.headless && o.tour.empty() && !o.monkey && !o.script.empty();
    return plays_script ? std::make_unique<ScriptLog>() : nullptr;
}

void ScriptLog::add(std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only neighbours merge: A, A, B, A gives three runs with counts 2, 1, 1. A repeat adds no
    // bytes.
    if (!runs_.empty() && runs_.back().text == line) {
        ++runs_.back().count;
        return;
    }
    runs_.push_back({std::string(line), 1});
    bytes_ += line.size() + kRunCost;
    // Whole runs go, oldest first, each adding its full count to forgotten_. A single line costing
    // more than kMaxBytes empties the queue, itself included.
    while (bytes_ > kMaxBytes && !runs_.empty()) {
        forgotten_ += runs_.front().count;
        bytes_ -= runs_.front().text.size() + kRunCost;
        runs_.pop_front();
    }
}

bool ScriptLog::take(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(runs_.begin(), runs_.end(), [&](const Run& r) { return r.text == text; });
    if (it == runs_.end()) return false;
    // The lines before the match, and the match itself, are done with.
    for (auto r = runs_.begin(); r != it; ++r) bytes_ -= r->text.size() + kRunCost;
    runs_.erase(runs_.begin(), it);
    // One line of the matched run is used up: a count of 3 leaves 2, which a further expect-log
    // for the same text can match.
    if (--runs_.front().count == 0) {
        bytes_ -= runs_.front().text.size() + kRunCost;
        runs_.pop_front();
    }
    forgotten_ = 0;
    return true;
}

bool ScriptLog::holds(std::string_view text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(runs_.begin(), runs_.end(), [&](const Run& r) { return r.text == text; });
}

size_t ScriptLog::forgotten() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return forgotten_;
}

size_t ScriptLog::kept_bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

namespace {

std::string forgotten(const ScriptLog& log) {
    const size_t n = log.forgotten();
    if (n == 0) return "";
    return " (" + std::to_string(n) + " older lines since the last expect-log were not kept)";
}

}  // namespace

std::string failed_expect(const ScriptCommand& c, ScriptLog& log, const std::function<std::string()>& screen) {
    using Op = ScriptCommand::Op;
    switch (c.op) {
    case Op::ExpectLog:
        if (!log.take(c.text)) return "expected the log line \"" + c.text + "\"" + forgotten(log);
        return "";
    case Op::ExpectNoLog:
        // A kept match is a certain failure, so it is tested first; forgotten lines matter only
        // when none is found.
        if (log.holds(c.text)) return "unexpected log line \"" + c.text + "\"";
        if (log.forgotten() > 0) return "cannot tell whether \"" + c.text + "\" was logged" + forgotten(log);
        return "";
    case Op::ExpectScreen: {
        const std::string name = screen();
        if (name != c.text) return "expected the screen " + c.text + ", the running screen is " + name;
        return "";
    }
    default: return "";
    }
}
