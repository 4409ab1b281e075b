/*
 * Plays a parsed script as a flat list of small steps: the constructor expands each command into
 * touches, keys, frames to run and other commands, and next() works through them. Frames,
 * background changes and expectations run inside next() through the hooks. It returns to the
 * caller only for a touch or key to deliver, a saved shot, a failure or the end, so the frame
 * queued after a touch runs on the following call, once the caller has delivered it.
 */
#include "platform/web/script_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Rounds to the nearest 1/60 s step: 0.5 s gives 30 frames, 0.01 s gives 1, 0.008 s gives 0.
int frames_for(float seconds) { return static_cast<int>(std::lround(static_cast<double>(seconds) * 60.0)); }

std::string point(const char* what, float x, float y) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "touch %s %.3f %.3f", what, static_cast<double>(x), static_cast<double>(y));
    return buf;
}

}  // namespace

// Steps point into commands_, so that vector must not change once they are built.
ScriptSteps::ScriptSteps(std::vector<ScriptCommand> commands, ScriptLog& log, StepHooks hooks)
    : commands_(std::move(commands)), log_(log), hooks_(std::move(hooks)) {
    using Op = ScriptCommand::Op;
    // The same frames around every input as the headless runner: one after each touch and key.
    for (const ScriptCommand& c : commands_) {
        auto touch = [&](const char* what, float x, float y) {
            steps_.push_back({Step::Touch, &c, 0, what, x, y});
            steps_.push_back({Step::Frames, &c, 1, {}, 0, 0});
        };
        switch (c.op) {
        case Op::Wait: steps_.push_back({Step::Frames, &c, frames_for(c.v[0]), {}, 0, 0}); break;
        case Op::Tap: touch("start", c.v[0], c.v[1]); touch("end", c.v[0], c.v[1]); break;
        case Op::Down: touch("start", c.v[0], c.v[1]); break;
        case Op::Move: touch("move", c.v[0], c.v[1]); break;
        case Op::Up: touch("end", c.v[0], c.v[1]); break;
        case Op::Drag: {
            touch("start", c.v[0], c.v[1]);
            // At least one move, even for a zero duration. With 0.05 s, n is 3: a drag from x 100
            // to 400 moves to 200, 300 and 400, then ends there.
            const int n = std::max(1, frames_for(c.v[4]));
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                touch("move", c.v[0] + (c.v[2] - c.v[0]) * t, c.v[1] + (c.v[3] - c.v[1]) * t);
            }
            touch("end", c.v[2], c.v[3]);
            break;
        }
        case Op::KeyBack:
            steps_.push_back({Step::Key, &c, 0, {}, 0, 0});
            steps_.push_back({Step::Frames, &c, 1, {}, 0, 0});
            break;
        default: steps_.push_back({Step::Command, &c, 0, {}, 0, 0}); break;
        }
    }
}

std::string ScriptSteps::next() {
    using Op = ScriptCommand::Op;
    while (at_ < steps_.size()) {
        // The step counts as done before it runs, so no later call repeats it.
        const Step& s = steps_[at_++];
        const ScriptCommand& c = *s.command;
        auto fail = [&](const std::string& why) {
            // A failure ends the script: later calls answer "done".
            at_ = steps_.size();
            return "fail line " + std::to_string(c.line) + ": " + why;
        };
        switch (s.kind) {
        case Step::Frames:
            if (s.frames > 0) hooks_.frames(s.frames);
            break;
        case Step::Touch: return point(s.touch.c_str(), s.x, s.y);
        case Step::Key: return "key back";
        case Step::Command:
            switch (c.op) {
            case Op::Background: if (hooks_.background) hooks_.background(); break;
            case Op::Foreground: if (hooks_.foreground) hooks_.foreground(); break;
            case Op::Shot:
                if (!hooks_.shot || !hooks_.shot(c.text)) return fail("could not save the frame to '" + c.text + "'");
                return "shot " + c.text;
            case Op::ExpectLog:
            case Op::ExpectNoLog:
            case Op::ExpectScreen:
                // An empty reason means the expectation holds, and the script goes on without
                // returning.
                if (const std::string why = failed_expect(c, log_, hooks_.screen); !why.empty()) return fail(why);
                break;
            case Op::Quit: at_ = steps_.size(); return "done";
            default: break;
            }
            break;
        }
    }
    return "done";
}
