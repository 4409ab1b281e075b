#include "platform/runner/runner.h"

#include <algorithm>
#include <cmath>

#include "app/screen.h"
#include "engine/director.h"

namespace {

void frames(int n) { engine::Director::get().step_frames(n); }
int frames_for(float seconds) { return static_cast<int>(std::lround(static_cast<double>(seconds) * 60.0)); }

}  // namespace

RunResult run_script(const std::vector<ScriptCommand>& commands, const engine::LogCapture& log, const RunnerHooks& hooks) {
    using Op = ScriptCommand::Op;
    engine::EventDispatcher& input = engine::Director::get().dispatcher();
    size_t cursor = 0;  // log lines before this were matched by an earlier expect-log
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
        case Op::ExpectLog: {
            const auto& lines = log.lines();
            auto it = std::find(lines.begin() + static_cast<long>(std::min(cursor, lines.size())), lines.end(), c.text);
            if (it == lines.end()) return fail("expected the log line \"" + c.text + "\"");
            cursor = static_cast<size_t>(it - lines.begin()) + 1;
            break;
        }
        case Op::ExpectNoLog: {
            const auto& lines = log.lines();
            if (std::find(lines.begin() + static_cast<long>(std::min(cursor, lines.size())), lines.end(), c.text) != lines.end())
                return fail("unexpected log line \"" + c.text + "\"");
            break;
        }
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
