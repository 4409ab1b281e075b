#pragma once
// A script of the headless runner, played on the page one step at a time. The page's test driver
// delivers the touches and keys as real browser events; everything else (waiting, expectations,
// pictures, background and foreground) the game does itself. next() runs steps until one needs the
// driver and returns what the driver must do:
//     "touch start X Y", "touch move X Y", "touch end X Y"   (design points, origin bottom left)
//     "key back"                                             (a press and release of Escape)
//     "shot FILE"                                            (the picture is in the file system)
//     "done"                                                 (the script ran to its end, or quit)
//     "fail MESSAGE"                                         (an expect failed; the message names the line)
// After a touch or key the driver calls next() again, which first lets one frame pass, as the
// headless runner does after every input.
#include <functional>
#include <string>
#include <vector>

#include "platform/runner/script.h"
#include "platform/runner/script_log.h"

struct StepHooks {
    std::function<void(int frames)> frames;                // run that many fixed steps
    std::function<bool(const std::string& file)> shot;     // save the frame
    std::function<void()> background, foreground;
    std::function<std::string()> screen;                   // the running screen's name
};

class ScriptSteps {
public:
    ScriptSteps(std::vector<ScriptCommand> commands, ScriptLog& log, StepHooks hooks);
    std::string next();

private:
    struct Step {
        enum Kind { Frames, Touch, Key, Command } kind;
        const ScriptCommand* command;  // for Command, and the line of every step
        int frames = 0;
        std::string touch;             // "start", "move", "end"
        float x = 0, y = 0;
    };
    std::vector<ScriptCommand> commands_;
    std::vector<Step> steps_;
    size_t at_ = 0;
    ScriptLog& log_;
    StepHooks hooks_;
};
