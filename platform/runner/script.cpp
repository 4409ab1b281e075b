/*
 * Reads a script file and turns its text into a list of commands, each with the line it came from.
 * read_script loads the bytes and hands them to parse_script, which cuts them into lines, looks up
 * the first word in kSpecs and checks the arguments against that entry. The first bad line stops
 * the parse with a message. script_error_line makes such a message printable as a single line.
 */
#include "platform/runner/script.h"

#include <cmath>
#include <cstdlib>

#include "engine/file_reading.h"
#include "engine/words.h"

namespace {

bool parse_number(const std::string& word, float& out) {
    if (word.empty() || word.size() > 32) return false;
    char* end = nullptr;
    const double d = std::strtod(word.c_str(), &end);
    // Comparing end with the word's full size means every byte was used: "1.5x" fails, and so does
    // a word with a zero byte inside it.
    if (end != word.c_str() + word.size() || !std::isfinite(d) || std::fabs(d) > 1e7) return false;
    out = static_cast<float>(d);
    return true;
}

// Stripping '\r' lets scripts with Windows line ends parse like any other.
std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return std::string(s.substr(a, b - a));
}

struct Spec {
    const char* word;
    ScriptCommand::Op op;
    int numbers;     // how many numbers follow
    bool has_text;   // the rest of the line is text
};

// No count here may be larger than the array ScriptCommand::v, which parse_script fills by index;
// drag uses the most, five. "key" is absent because parse_script handles it before the lookup.
constexpr Spec kSpecs[] = {
    {"wait", ScriptCommand::Op::Wait, 1, false},
    {"tap", ScriptCommand::Op::Tap, 2, false},
    {"down", ScriptCommand::Op::Down, 2, false},
    {"move", ScriptCommand::Op::Move, 2, false},
    {"up", ScriptCommand::Op::Up, 2, false},
    {"drag", ScriptCommand::Op::Drag, 5, false},
    {"background", ScriptCommand::Op::Background, 0, false},
    {"foreground", ScriptCommand::Op::Foreground, 0, false},
    {"shot", ScriptCommand::Op::Shot, 0, true},
    {"expect-log", ScriptCommand::Op::ExpectLog, 0, true},
    {"expect-no-log", ScriptCommand::Op::ExpectNoLog, 0, true},
    {"expect-screen", ScriptCommand::Op::ExpectScreen, 0, true},
    {"quit", ScriptCommand::Op::Quit, 0, false},
};

}  // namespace

ScriptParse parse_script(std::string_view source) {
    ScriptParse result;
    int line_no = 0;
    size_t pos = 0;
    // The test is <= so that a last line without a newline and an empty source both get their
    // pass. For "quit\n" (5 bytes) the second pass starts at 5, sees an empty line and stops.
    while (pos <= source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view raw = source.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        if (raw.size() > 4096) {
            result.error = "line " + std::to_string(line_no) + ": line too long";
            return result;
        }
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') {
            if (end == source.size()) break;
            continue;
        }
        // The line is trimmed and not empty, so the word has at least one character. The rest
        // keeps its inner spaces: "shot my pic.png" gives the text "my pic.png".
        const size_t sp = line.find_first_of(" \t");
        const std::string word = line.substr(0, sp);
        const std::string rest = sp == std::string::npos ? "" : trim(std::string_view(line).substr(sp));
        auto bad = [&](const std::string& why) {
            result.error = "line " + std::to_string(line_no) + ": " + why;
            return result;
        };
        if (word == "key") {
            if (rest != "back") return bad("unknown key '" + rest + "' (only 'key back')");
            result.commands.push_back({ScriptCommand::Op::KeyBack, line_no, {}, {}});
            if (end == source.size()) break;
            continue;
        }
        const Spec* spec = nullptr;
        for (const Spec& s : kSpecs)
            if (word == s.word) spec = &s;
        if (!spec) return bad("unknown command '" + word + "'");
        ScriptCommand cmd{spec->op, line_no, {}, {}};
        if (spec->has_text) {
            if (rest.empty()) return bad("'" + word + "' needs text");
            cmd.text = rest;
        } else {
            int n = 0;
            for (const std::string& w : engine::split_words(rest)) {
                // This has to come before the parse below, which writes to cmd.v[n]. For "tap 10
                // 20 30" the third word arrives with n at 2 and is refused before anything is
                // stored.
                if (n >= spec->numbers) return bad("too many arguments for '" + word + "'");
                if (!parse_number(w, cmd.v[n])) return bad("'" + w + "' is not a number");
                ++n;
            }
            if (n != spec->numbers) return bad("'" + word + "' takes " + std::to_string(spec->numbers) + " numbers");
            if ((spec->op == ScriptCommand::Op::Wait && cmd.v[0] < 0) || (spec->op == ScriptCommand::Op::Drag && cmd.v[4] < 0))
                return bad("a time cannot be negative");
            // Both limits are inclusive: "wait 86400", one day, still passes.
            if ((spec->op == ScriptCommand::Op::Wait && cmd.v[0] > 86400) || (spec->op == ScriptCommand::Op::Drag && cmd.v[4] > 3600))
                return bad("a time that long is not supported");
        }
        result.commands.push_back(std::move(cmd));
        if (end == source.size()) break;
    }
    return result;
}

ScriptParse read_script(const std::string& path) {
    std::vector<uint8_t> bytes;
    const engine::FileCheck check = engine::read_regular_file(path, kMaxScriptBytes, bytes);
    // An oversized file gets its own wording, because it could be found but is not accepted.
    if (check.status == engine::FileStatus::TooLarge) return {{}, "the script is " + check.why + ", more than a script may be"};
    if (!check.ok()) return {{}, "cannot read the script: " + check.why};
    // The view points into bytes, which dies on return; that is fine because parse_script copies
    // what it keeps into strings.
    return parse_script(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string script_error_line(std::string_view path, std::string_view message) {
    std::string out = "glowup: ";
    auto add = [&](std::string_view text) {
        static const char kHex[] = "0123456789abcdef";
        for (unsigned char c : text) {
            // The backslash is escaped too, so an escape written here cannot be confused with the
            // same characters in the text. A newline becomes \x0a, which keeps the message on one
            // line.
            if (c >= 0x20 && c < 0x7f && c != '\\') {
                out += static_cast<char>(c);
            } else {
                out += "\\x";
                // c is unsigned, so the shift gives 0 to 15: 0xe9 is written as "e" and then "9".
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
    };
    add(path);
    out += ": ";
    add(message);
    out += '\n';
    return out;
}
