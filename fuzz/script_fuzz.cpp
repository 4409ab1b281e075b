// libFuzzer target: any bytes as a headless-runner script. A script that parses is printed back in
// the runner's own syntax and parsed again, which must give the same commands; a refused script
// names a line that exists.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/runner/script.h"

namespace {

// Aborting is what makes libFuzzer keep the input as a crash.
[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "script_fuzz: %s (%s)\n", what, detail.c_str());
    std::abort();
}

// How one kind of command is written: its word, then its count of numbers, then text if it takes
// any.
struct Shape {
    ScriptCommand::Op op;
    const char* word;
    int numbers;
    bool has_text;
};

// Rows are found by op, so their order is free, but an op without a row here aborts the run in
// shape_of.
constexpr Shape kShapes[] = {
    {ScriptCommand::Op::Wait, "wait", 1, false},
    {ScriptCommand::Op::Tap, "tap", 2, false},
    {ScriptCommand::Op::Down, "down", 2, false},
    {ScriptCommand::Op::Move, "move", 2, false},
    {ScriptCommand::Op::Up, "up", 2, false},
    {ScriptCommand::Op::Drag, "drag", 5, false},
    {ScriptCommand::Op::KeyBack, "key back", 0, false},
    {ScriptCommand::Op::Background, "background", 0, false},
    {ScriptCommand::Op::Foreground, "foreground", 0, false},
    {ScriptCommand::Op::Shot, "shot", 0, true},
    {ScriptCommand::Op::ExpectLog, "expect-log", 0, true},
    {ScriptCommand::Op::ExpectNoLog, "expect-no-log", 0, true},
    {ScriptCommand::Op::ExpectScreen, "expect-screen", 0, true},
    {ScriptCommand::Op::Quit, "quit", 0, false},
};

const Shape& shape_of(ScriptCommand::Op op) {
    for (const Shape& s : kShapes)
        if (s.op == op) return s;
    fail("command of no known kind", std::to_string(int(op)));
}

// Counts newlines plus one, so an empty script has one line and "a\n" has two: the highest line
// number a message or command may carry.
size_t count_lines(std::string_view s) {
    size_t n = 1;
    for (char c : s) n += c == '\n';
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const ScriptParse parsed = parse_script(source);
    if (!parsed.ok()) {
        int line = 0;
        // The test for less than 1 comes before the cast, which would turn a negative number into
        // a huge one.
        if (std::sscanf(parsed.error.c_str(), "line %d: ", &line) != 1 || line < 1 || size_t(line) > count_lines(source))
            fail("error names no line of the script", parsed.error);
        return 0;
    }

    // Each command on its own line, in the order read, and printed back the way the runner reads it.
    std::string printed;
    int last_line = 0;
    for (const ScriptCommand& c : parsed.commands) {
        // Strictly rising numbers mean at most one command a line; starting from 0 also forces the
        // first to be at least 1.
        if (c.line <= last_line || size_t(c.line) > count_lines(source)) fail("line numbers out of order", std::to_string(c.line));
        last_line = c.line;
        const Shape& s = shape_of(c.op);
        // Equal flags are the two bad cases: text required but empty, or text present where the
        // command takes none.
        if (s.has_text == c.text.empty()) fail("text where none belongs, or none where it must be", s.word);
        printed += s.word;
        for (int i = 0; i < s.numbers; ++i) {
            if (!std::isfinite(c.v[i])) fail("a number that is not finite", s.word);
            char num[32];
            // Nine significant digits bring any finite float back exactly: 0.1f prints as
            // 0.100000001.
            std::snprintf(num, sizeof num, " %.9g", double(c.v[i]));
            printed += num;
        }
        // Slots the command doesn't use must stay zero: they are not printed, so the comparison of
        // all five below could not otherwise hold.
        for (int i = s.numbers; i < 5; ++i)
            if (c.v[i] != 0.0f) fail("a number beyond the command's own", s.word);
        if (s.has_text) printed += " " + c.text;
        printed += '\n';
    }
    const ScriptParse again = parse_script(printed);
    if (!again.ok()) fail("a printed script does not parse", again.error + "\n" + printed);
    if (again.commands.size() != parsed.commands.size()) fail("a printed script has other commands", printed);
    // Line numbers are left out of the comparison: printing puts commands on consecutive lines,
    // whatever gaps the source had.
    for (size_t i = 0; i < parsed.commands.size(); ++i) {
        const ScriptCommand& a = parsed.commands[i];
        const ScriptCommand& b = again.commands[i];
        if (a.op != b.op || a.text != b.text) fail("a printed command reads back as another", printed);
        for (int k = 0; k < 5; ++k)
            if (a.v[k] != b.v[k]) fail("a printed number reads back as another", printed);
    }
    return 0;
}
