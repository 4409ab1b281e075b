#pragma once
// What a script's expect-log and expect-no-log look at: the engine log lines written since the
// line that the last expect-log matched (since the program started, before the first). Only
// those are kept, a run of equal lines as one line and a count, and at most kMaxBytes of them:
// a long stretch of game time without an expect-log forgets its oldest lines rather than
// growing, and the script is told when it asks about lines that were forgotten.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/runner/options.h"
#include "platform/runner/script.h"

class ScriptLog {
public:
    static constexpr size_t kMaxBytes = size_t(4) << 20;

    ScriptLog();  // a sink of the engine log while it lives
    ~ScriptLog();
    ScriptLog(const ScriptLog&) = delete;
    ScriptLog& operator=(const ScriptLog&) = delete;

    // expect-log: whether a kept line equals `text`; the first such line and every line before it
    // are then let go, so that the next expect-log looks after it.
    bool take(std::string_view text);
    // expect-no-log: whether a kept line equals `text`.
    bool holds(std::string_view text) const;
    // Lines written since the last match that were let go to stay within kMaxBytes.
    size_t forgotten() const;
    // Bytes kept now (each line's text and a fixed cost per run of equal lines).
    size_t kept_bytes() const;

private:
    void add(std::string_view line);

    struct Run {
        std::string text;
        size_t count;
    };
    static constexpr size_t kRunCost = sizeof(Run) + 16;
    mutable std::mutex mutex_;  // the game's picture decoders log from their own threads
    std::deque<Run> runs_;
    size_t bytes_ = 0;
    size_t forgotten_ = 0;
    int handle_ = -1;
};

// The log a run of the program keeps for its script: one when it plays a script, none when it
// opens the window, plays the tour or the monkey, or runs a bare headless minute, where no
// expect-log could ever read it.
std::unique_ptr<ScriptLog> script_log_for(const Options& o);

// Checks an expect line (expect-log, expect-no-log, expect-screen) against the log and the running
// screen's name, the same for every driver of scripts: empty when it holds, otherwise why it failed.
// Any other command holds.
std::string failed_expect(const ScriptCommand& c, ScriptLog& log, const std::function<std::string()>& screen);
