#pragma once
// Plays a parsed script against the running game, one frame of 1/60 s at a time.
#include <functional>
#include <string>
#include <vector>

#include "platform/runner/script.h"
#include "platform/runner/script_log.h"

struct RunnerHooks {
    std::function<bool(const std::string& file)> shot;  // save the current frame as a PNG
    std::function<void()> background;
    std::function<void()> foreground;
};

struct RunResult {
    int status = 0;       // 0 the script ran to its end, 1 an expect failed
    std::string message;  // names the script line of a failed expect
};

// `log` has listened since the program started; expect-log lets go of the lines it has looked past.
RunResult run_script(const std::vector<ScriptCommand>& commands, ScriptLog& log, const RunnerHooks& hooks);
