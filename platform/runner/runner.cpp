/*
 * Walks the parsed commands in order, turning touches and waits into calls on one Finger and the
 * rest into hooks or checks. The Finger lives for the whole script, so a down, the moves after it
 * and the up act on the same touch. The first failure ends the run with status 1.
 */
#include "platform/runner/runner.h"

#include <algorithm>

#include "app/screen.h"
#include "engine/director.h"
#include "platform/runner/finger.h"

RunResult run_script(const std::vector<ScriptCommand>& commands, ScriptLog& log, const RunnerHooks& hooks) {
    using Op = ScriptCommand::Op;
    Finger finger;
    for (const ScriptCommand& c : commands) {
        const engine::Vec2 p{c.v[0], c.v[1]};
        auto fail = [&](const std::string& why) { return RunResult{1, "line " + std::to_string(c.line) + ": " + why}; };
        switch (c.op) {
        case Op::Wait: finger.wait(c.v[0]); break;
        case Op::Tap: finger.tap(p); break;
        case Op::Down: finger.down(p); break;
        case Op::Move: finger.move(p); break;
        case Op::Up: finger.up_at(p); break;
        // At least one frame is asked for, even when the time is too short to make one.
        case Op::Drag: finger.drag(p, {c.v[2], c.v[3]}, std::max(1, Finger::frames_for(c.v[4]))); break;
        case Op::KeyBack: finger.back(); break;
        case Op::Background: if (hooks.background) hooks.background(); break;
        case Op::Foreground: if (hooks.foreground) hooks.foreground(); break;
        case Op::Shot:
            // A missing shot hook fails the script, while missing background and foreground hooks
            // are passed over.
            if (!hooks.shot || !hooks.shot(c.text)) return fail("could not save the frame to '" + c.text + "'");
            break;
        case Op::ExpectLog:
        case Op::ExpectNoLog:
        case Op::ExpectScreen:
            if (const std::string why = failed_expect(c, log, [] {
                    Screen* s = running_screen();
                    return std::string(s ? s->type_name() : "(none)");
                });
                !why.empty())
                return fail(why);
            break;
        case Op::Quit: return {};
        }
    }
    return {};
}
