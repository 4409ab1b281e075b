#pragma once
// The program's command line.
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    std::string script;
    std::string assets;
    std::string data;
    std::string language;
    float host_scale = 1.0f;
    std::string log_file;
    std::optional<unsigned> seed;
    bool print_settings = false;
    bool help = false;
    std::string tour;  // folder for the headless tour's pictures
    std::optional<unsigned long long> monkey;  // events for the monkey to play
    // Not in the usage text: for the start-up benchmark. Draws one frame, prints "first frame"
    // and exits.
    bool exit_after_first_frame = false;
    // Not in the usage text: for the benchmark of the window's loop. Plays in the window for this
    // many seconds, then prints "presents P steps S seconds T" and exits.
    std::optional<double> count_presents;
};

struct OptionsParse {
    Options options;
    std::string error;  // bad usage
    bool ok() const { return error.empty(); }
};

OptionsParse parse_options(const std::vector<std::string>& args);
const char* usage_text();
// The game's own data folder as SDL names it for the app (on the desktop
// $XDG_DATA_HOME/moonfest/glowup or ~/.local/share/moonfest/glowup; on a phone the app's internal
// storage); the folder an earlier desktop version saved its settings in while it holds them;
// ".glowup" when there is no home at all.
std::string default_data_dir();
