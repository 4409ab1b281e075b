#pragma once
// The headless runner's scripts: one command a line, '#' starts a comment.
#include <string>
#include <string_view>
#include <vector>

struct ScriptCommand {
    enum class Op { Wait, Tap, Down, Move, Up, Drag, KeyBack, Background, Foreground, Shot, ExpectLog, ExpectNoLog, ExpectScreen, Quit };
    Op op;
    int line = 0;
    float v[5] = {0, 0, 0, 0, 0};  // numbers in the order written
    std::string text;              // file, log text or screen name
};

struct ScriptParse {
    std::vector<ScriptCommand> commands;
    std::string error;  // "line N: ..." when the script is bad
    bool ok() const { return error.empty(); }
};

ScriptParse parse_script(std::string_view source);

// A script is at most this long; a longer one, or anything but a regular file (a pipe, a device),
// is refused before it is read.
constexpr size_t kMaxScriptBytes = size_t(1) << 20;
// Reads and parses the script file at `path`.
ScriptParse read_script(const std::string& path);

// The line the program writes to standard error about a script: "glowup: PATH: MESSAGE" and a
// newline, every byte outside printable ASCII (and the backslash) written as \xNN, so that a
// NUL does not cut it and no raw binary reaches the terminal.
std::string script_error_line(std::string_view path, std::string_view message);
