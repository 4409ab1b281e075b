/*
 * Checks the script runner's pieces inside the test process: script text and options go through
 * their parsers, parsed commands are played against a tiny screen, and the log that scripts search
 * is filled by hand. Nothing here starts the program, so results are read straight from returned
 * structs. The director and the switch for logging to standard error are shared by the whole
 * process, so tests that use them put them back at the end. A ScriptLog has to exist before the
 * lines it should hold are logged.
 */
#include <gtest/gtest.h>

#include "app/screen.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "platform/runner/options.h"
#include "platform/runner/runner.h"
#include "platform/runner/script.h"

TEST(RunnerScript, ParsesEveryCommandOfTheContract) {
    const auto p = parse_script(
        "# a comment\n"
        "wait 1.5\n"
        "tap 384 200\n"
        "down 1 2\nmove 3 4\nup 5 6\n"
        "drag 10 20 30 40 0.5\n"
        "key back\n"
        "background\nforeground\n"
        "shot out/menu.png\n"
        "expect-log x= 1.000000  y = 2.000000\n"
        "expect-no-log You pressed back button\n"
        "expect-screen HelloWorld\n"
        "\n"
        "quit\n");
    ASSERT_TRUE(p.ok()) << p.error;
    ASSERT_EQ(p.commands.size(), 14u);
    EXPECT_EQ(p.commands[0].op, ScriptCommand::Op::Wait);
    EXPECT_FLOAT_EQ(p.commands[0].v[0], 1.5f);
    EXPECT_EQ(p.commands[0].line, 2);
    EXPECT_EQ(p.commands[5].op, ScriptCommand::Op::Drag);
    EXPECT_FLOAT_EQ(p.commands[5].v[4], 0.5f);
    // The text is the rest of the line with its double space intact; splitting it into words would
    // break matches against logged lines.
    EXPECT_EQ(p.commands[10].text, "x= 1.000000  y = 2.000000");
    EXPECT_EQ(p.commands[13].op, ScriptCommand::Op::Quit);
    EXPECT_EQ(p.commands[13].line, 16);
}

TEST(RunnerScript, BadLinesAreNamedByTheirNumber) {
    struct Case {
        const char* script;
        const char* error_starts;
    };
    // Each case breaks one rule, and the last line is the faulty one. "nan" needs its own refusal
    // because the usual C conversions accept it as a number.
    const Case cases[] = {
        {"wait 1\nfly 2 3\n", "line 2: unknown command 'fly'"},
        {"tap 1\n", "line 1: 'tap' takes 2 numbers"},
        {"tap 1 2 3\n", "line 1: too many arguments"},
        {"wait abc\n", "line 1: 'abc' is not a number"},
        {"wait -1\n", "line 1: a time cannot be negative"},
        {"wait nan\n", "line 1: 'nan' is not a number"},
        {"# ok\n\nkey home\n", "line 3: unknown key"},
        {"shot\n", "line 1: 'shot' needs text"},
        {"expect-screen\n", "line 1: 'expect-screen' needs text"},
        {"drag 1 2 3 4\n", "line 1: 'drag' takes 5 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto p = parse_script(c.script);
        ASSERT_FALSE(p.ok());
        // rfind from position 0 returns 0 only when the error starts with the given text, so
        // wording after that start may vary.
        EXPECT_EQ(p.error.rfind(c.error_starts, 0), 0u) << p.error;
    }
}

TEST(RunnerOptions, ContractOptionsAndBadUsage) {
    auto ok = parse_options({"--headless", "--script", "s.txt", "--assets", "a", "--data", "d", "--language", "fr",
                             "--host-scale", "0.8", "--log", "l.txt", "--seed", "42"});
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.script, "s.txt");
    EXPECT_EQ(ok.options.language, "fr");
    EXPECT_FLOAT_EQ(ok.options.host_scale, 0.8f);
    EXPECT_EQ(*ok.options.seed, 42u);
    // In turn: a missing value, a language that is not accepted, a scale that is no number, a
    // negative seed and an unknown option.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--script"}, {"--language", "french"}, {"--host-scale", "big"}, {"--seed", "-3"}, {"--wat"}}) {
        SCOPED_TRACE(bad[0]);
        EXPECT_FALSE(parse_options(bad).ok());
    }
    EXPECT_TRUE(parse_options({"--help"}).options.help);
}

// The window loop's benchmark option: a play of some seconds, never none or a negative one.
TEST(RunnerOptions, CountPresentsTakesAPositiveNumberOfSeconds) {
    const OptionsParse ok = parse_options({"--count-presents", "2.5"});
    ASSERT_TRUE(ok.ok()) << ok.error;
    ASSERT_TRUE(ok.options.count_presents.has_value());
    EXPECT_DOUBLE_EQ(*ok.options.count_presents, 2.5);
    EXPECT_FALSE(parse_options({}).options.count_presents.has_value());
    // "3s" and "inf" matter because strtod would take the 3 and stop, or return infinity; the
    // whole value must be a finite number above zero.
    for (const char* bad : {"0", "-1", "soon", "", "3s", "inf"})
        EXPECT_FALSE(parse_options({"--count-presents", bad}).ok()) << bad;
    EXPECT_FALSE(parse_options({"--count-presents"}).ok());
}

namespace {
// The smallest screen a script can drive: it accepts each touch, and the back key leaves a line of
// its own for expect-log to find.
class NamedScreen : public Screen {
public:
    static NamedScreen* create() { return make<NamedScreen>(); }
    bool init() override {
        static const ScreenTraits traits{"NamedScreen", -1, 0};
        if (!init_screen(traits)) return false;
        register_touch_listener();
        set_keypad_enabled(true);
        return true;
    }
    bool on_touch_began(engine::Touch&) override { return true; }
    void back_action() override { engine::log("back action"); }
};
}  // namespace

TEST(RunnerScript, ExpectLogWalksForwardAndExpectNoLogLooksAfterTheLastMatch) {
    engine::Director::get().reset();
    engine::Director::get().run_with_scene(make_scene_with<NamedScreen>());
    RunnerHooks hooks;
    // The log is created before the script runs and dies with the call, so a line matched in one
    // run cannot satisfy an expect in the next. The screen is shared by the runs.
    auto run = [&](const char* text) {  // each script as a program run of its own, with its own log
        ScriptLog log;
        const auto p = parse_script(text);
        EXPECT_TRUE(p.ok()) << p.error;
        return run_script(p.commands, log, hooks);
    };
    EXPECT_EQ(run("tap 10 20\nexpect-log x= 10.000000  y = 20.000000\nexpect-screen NamedScreen\n").status, 0);
    // The same line cannot be matched twice by walking forward.
    EXPECT_EQ(run("tap 10 20\nexpect-log x= 10.000000  y = 20.000000\nexpect-log x= 10.000000  y = 20.000000\n").status, 1);
    const RunResult r = run("key back\nexpect-log back action\nexpect-no-log You pressed back button\n");
    EXPECT_EQ(r.status, 0) << r.message;
    const RunResult wrong = run("key back\nexpect-screen HelloWorld\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.message, "line 2: expected the screen HelloWorld, the running screen is NamedScreen");
    engine::Director::get().reset();
}

// The script's log keeps the lines since the last expect-log's match, equal lines in a row as one,
// and at most ScriptLog::kMaxBytes of them.
TEST(RunnerScriptLog, KeepsWhatTheNextExpectsNeedAndNoMore) {
    ScriptLog log;
    engine::set_stderr_logging(false);
    for (int i = 0; i < 3; ++i) engine::log("continues call= 1.000000");
    engine::log("tavrin_VIEW_SCALE= 0.900000");
    // Three equal lines are stored as one but still counted: each take uses up one of them, so two
    // succeed and one is left. holds only looks, without moving forward.
    EXPECT_TRUE(log.take("continues call= 1.000000"));
    EXPECT_TRUE(log.take("continues call= 1.000000"));
    EXPECT_TRUE(log.holds("tavrin_VIEW_SCALE= 0.900000"));
    EXPECT_TRUE(log.take("tavrin_VIEW_SCALE= 0.900000"));
    // The third "continues" came before the last match: it is let go.
    EXPECT_FALSE(log.take("continues call= 1.000000"));
    EXPECT_FALSE(log.holds("continues call= 1.000000"));

    // An hour of a line a frame costs one line.
    for (int i = 0; i < 216000; ++i) engine::log("continues call= 1.000000");
    EXPECT_LT(log.kept_bytes(), size_t(256));
    EXPECT_EQ(log.forgotten(), 0u);

    // Many different lines, twice what may be kept: the oldest are let go, and the log counts them.
    const size_t before = log.kept_bytes();
    int written = 0;
    while (written < int(2 * ScriptLog::kMaxBytes / 20)) engine::log("x= %d  y = 1.000000", written++);
    // The folded run is the oldest entry, and dropping it counts all its 216000 lines; the total
    // goes above that once "x=" lines are dropped too.
    EXPECT_GT(log.forgotten(), 216000u);
    EXPECT_LE(log.kept_bytes(), ScriptLog::kMaxBytes);
    // Within 200 bytes of the cap: the log drops only what it must, rather than emptying itself
    // when full.
    EXPECT_GT(log.kept_bytes() + 200, ScriptLog::kMaxBytes);
    EXPECT_FALSE(log.holds("x= 0  y = 1.000000"));
    EXPECT_TRUE(log.holds("x= " + std::to_string(written - 1) + "  y = 1.000000"));
    EXPECT_GT(before, 0u);
    // A match lets go of everything before it, and what was forgotten no longer matters.
    EXPECT_TRUE(log.take("x= " + std::to_string(written - 1) + "  y = 1.000000"));
    EXPECT_EQ(log.forgotten(), 0u);
    EXPECT_EQ(log.kept_bytes(), 0u);
    engine::set_stderr_logging(true);
}

TEST(RunnerScriptLog, AnExpectNoLogOverForgottenLinesFailsAndSaysWhy) {
    engine::Director::get().reset();
    engine::Director::get().run_with_scene(make_scene_with<NamedScreen>());
    engine::set_stderr_logging(false);
    RunnerHooks hooks;
    ScriptLog log;
    const size_t line = 64;
    // Zero padding makes each line at least 64 characters and different from its neighbour, so
    // none fold together. Ten lines beyond kMaxBytes / 64 push the total over the cap.
    for (size_t i = 0; i < ScriptLog::kMaxBytes / line + 10; ++i) engine::log("%0*zu", int(line), i);
    const auto p = parse_script("expect-no-log You pressed back button\n");
    ASSERT_TRUE(p.ok());
    const RunResult r = run_script(p.commands, log, hooks);
    // The kept lines hold only digits, so the text is not among them, but a dropped line might
    // have had it. The expect therefore fails instead of passing on partial evidence.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message.rfind("line 1: cannot tell whether \"You pressed back button\" was logged (", 0), 0u) << r.message;
    engine::set_stderr_logging(true);
    engine::Director::get().reset();
}

// Only a run that plays a script keeps the script's log: the window, the tour, the monkey and a
// bare headless minute keep none (it would grow to ScriptLog::kMaxBytes with nobody to read it).
TEST(RunnerScriptLog, KeptOnlyWhenAScriptRuns) {
    struct Case {
        std::vector<std::string> args;
        bool kept;
    };
    const Case cases[] = {
        {{}, false},
        {{"--headless"}, false},
        {{"--tour", "pictures"}, false},
        {{"--monkey", "100"}, false},
        {{"--script", "play.txt"}, true},
        {{"--headless", "--script", "play.txt", "--seed", "3"}, true},
    };
    for (const Case& c : cases) {
        std::string line;
        // All arguments are joined for the trace because the first case has none, so there is no
        // first element to show.
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const OptionsParse p = parse_options(c.args);
        ASSERT_TRUE(p.ok()) << p.error;
        // A null pointer means the run keeps no log. Only the options decide this; no script is
        // opened or played here.
        EXPECT_EQ(script_log_for(p.options) != nullptr, c.kept);
    }
}
