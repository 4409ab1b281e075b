#include "platform/runner/runner.h"

#include <algorithm>
#include <cmath>

#include "app/screen.h"
#include "engine/director.h"

namespace {

void frames(int n) { engine::Director::get().step_frames(n); }
int frames_for(float seconds) { return static_cast<int>(std::lround(static_cast<double>(seconds) * 60.0)); }

std::string forgotten(const ScriptLog& log) {
    const size_t n = log.forgotten();
    if (n == 0) return "";
    return " (" + std::to_string(n) + " older lines since the last expect-log were not kept)";
}

}  // namespace

RunResult run_script(const std::vector<ScriptCommand>& commands, ScriptLog& log, const RunnerHooks& hooks) {
    using Op = ScriptCommand::Op;
    engine::EventDispatcher& input = engine::Director::get().dispatcher();
    const int touch = 1;
    for (const ScriptCommand& c : commands) {
        const engine::Vec2 p{c.v[0], c.v[1]};
        auto fail = [&](const std::string& why) { return RunResult{1, "line " + std::to_string(c.line) + ": " + why}; };
        switch (c.op) {
        case Op::Wait: frames(frames_for(c.v[0])); break;
        case Op::Tap:
            input.touch_began(touch, p);
            frames(1);
            input.touch_ended(touch, p);
            frames(1);
            break;
        case Op::Down: input.touch_began(touch, p); frames(1); break;
        case Op::Move: input.touch_moved(touch, p); frames(1); break;
        case Op::Up: input.touch_ended(touch, p); frames(1); break;
        case Op::Drag: {
            const engine::Vec2 to{c.v[2], c.v[3]};
            input.touch_began(touch, p);
            frames(1);
            const int n = std::max(1, frames_for(c.v[4]));
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                input.touch_moved(touch, p + (to - p) * t);
                frames(1);
            }
            input.touch_ended(touch, to);
            frames(1);
            break;
        }
        case Op::KeyBack:
            input.key_pressed(engine::Key::Back);
            input.key_released(engine::Key::Back);
            frames(1);
            break;
        case Op::Background: if (hooks.background) hooks.background(); break;
        case Op::Foreground: if (hooks.foreground) hooks.foreground(); break;
        case Op::Shot:
            if (!hooks.shot || !hooks.shot(c.text)) return fail("could not save the frame to '" + c.text + "'");
            break;
        case Op::ExpectLog:
            if (!log.take(c.text)) return fail("expected the log line \"" + c.text + "\"" + forgotten(log));
            break;
        case Op::ExpectNoLog:
            if (log.holds(c.text)) return fail("unexpected log line \"" + c.text + "\"");
            if (log.forgotten() > 0) return fail("cannot tell whether \"" + c.text + "\" was logged" + forgotten(log));
            break;
        case Op::ExpectScreen: {
            Screen* s = running_screen();
            const std::string name = s ? s->type_name() : "(none)";
            if (name != c.text) return fail("expected the screen " + c.text + ", the running screen is " + name);
            break;
        }
        case Op::Quit: return {};
        }
    }
    return {};
}
