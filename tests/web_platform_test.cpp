// The parts of the web page's program that do not need a browser: the fixed steps it takes on the
// browser's frames, and the runner's scripts cut into the steps the page's test driver plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "platform/runner/script.h"
#include "platform/runner/script_log.h"
#include "platform/web/frame_clock.h"
#include "platform/web/script_steps.h"

TEST(WebFrameClock, TakesFixedStepsWhateverTheBrowsersFrameRate) {
    struct Case {
        const char* what;
        double frame;            // seconds between the browser's frames
        int frames;              // how many of them
        int steps;               // fixed steps of 1/60 s taken in all, the first frame's included
    };
    const Case cases[] = {
        {"60 Hz: one step a frame", 1.0 / 60, 60, 61},
        {"120 Hz: a step every other frame", 1.0 / 120, 120, 61},
        {"144 Hz", 1.0 / 144, 144, 61},
        {"30 Hz: two steps a frame", 1.0 / 30, 30, 61},
        {"a stall of two seconds: at most four steps, the rest dropped", 2.0, 1, 1 + 4},
    };
    for (const Case& c : cases) {
        FrameClock clock;
        int steps = clock.advance(10.0);
        double now = 10.0;
        for (int i = 0; i < c.frames; ++i) steps += clock.advance(now += c.frame);
        EXPECT_EQ(steps, c.steps) << c.what;
    }
}

TEST(WebFrameClock, TimeAwayIsNotPlayed) {
    FrameClock clock;
    clock.advance(1.0);
    clock.advance(1.0 + 1.0 / 60);
    clock.restart();  // the page was hidden for a minute
    EXPECT_EQ(clock.advance(61.0), 1);
    EXPECT_EQ(clock.advance(61.0 + 1.0 / 60), 1);
}

namespace {

// Plays the steps as the page's driver would, writing down what it was asked to do.
struct Driver {
    ScriptLog log;
    std::vector<std::string> did;
    std::string screen = "HelloWorld";
    StepHooks hooks() {
        StepHooks h;
        h.frames = [this](int n) { did.push_back("frames " + std::to_string(n)); };
        h.shot = [this](const std::string& f) { did.push_back("save " + f); return f != "bad.png"; };
        h.background = [this] { did.push_back("background"); };
        h.foreground = [this] { did.push_back("foreground"); };
        h.screen = [this] { return screen; };
        return h;
    }
    // Every answer of next() until the end, with the frames run in between.
    std::vector<std::string> play(const std::string& script) {
        const ScriptParse p = parse_script(script);
        EXPECT_TRUE(p.ok()) << p.error;
        ScriptSteps steps(p.commands, log, hooks());
        for (int guard = 0; guard < 1000; ++guard) {
            const std::string next = steps.next();
            did.push_back(next);
            if (next == "done" || next.rfind("fail", 0) == 0) break;
        }
        return did;
    }
};

}  // namespace

TEST(WebScriptSteps, InputIsTheDriversAndEveryInputIsFollowedByOneFrameAsInTheHeadlessRunner) {
    struct Case {
        const char* script;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"tap 10 20\n", {"touch start 10.000 20.000", "frames 1", "touch end 10.000 20.000", "frames 1", "done"}},
        {"down 1 2\nmove 3 4\nup 5 6\n",
         {"touch start 1.000 2.000", "frames 1", "touch move 3.000 4.000", "frames 1", "touch end 5.000 6.000", "frames 1", "done"}},
        {"drag 0 0 30 60 0.05\n",  // three frames of moves
         {"touch start 0.000 0.000", "frames 1", "touch move 10.000 20.000", "frames 1", "touch move 20.000 40.000",
          "frames 1", "touch move 30.000 60.000", "frames 1", "touch end 30.000 60.000", "frames 1", "done"}},
        {"wait 0.5\nkey back\n", {"frames 30", "key back", "frames 1", "done"}},
        {"background\nwait 1\nforeground\nshot a.png\nquit\nwait 9\n",
         {"background", "frames 60", "foreground", "save a.png", "shot a.png", "done"}},
    };
    for (const Case& c : cases) {
        Driver d;
        EXPECT_EQ(d.play(c.script), c.expected) << c.script;
    }
}

TEST(WebScriptSteps, ExpectationsFailNamingTheirLine) {
    struct Case {
        const char* script;
        const char* failure;  // the last answer
    };
    const Case cases[] = {
        {"wait 1\nexpect-screen level_screen\n", "fail line 2: expected the screen level_screen, the running screen is HelloWorld"},
        {"expect-log never written\n", "fail line 1: expected the log line \"never written\""},
        {"expect-no-log seen\n", "fail line 1: unexpected log line \"seen\""},
        {"shot bad.png\ntap 1 1\n", "fail line 1: could not save the frame to 'bad.png'"},
        {"expect-screen HelloWorld\nexpect-log seen\nexpect-log seen\n", "fail line 3: expected the log line \"seen\""},
    };
    for (const Case& c : cases) {
        Driver d;
        engine::log_line("seen");
        const std::vector<std::string> did = d.play(c.script);
        EXPECT_EQ(did.back(), c.failure) << c.script;
    }
}
