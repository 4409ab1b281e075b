#pragma once
// The headless runner's scripts: one command a line, '#' starts a comment.
#include <optional>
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
