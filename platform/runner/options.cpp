/*
 * Turns the argument list into an Options value in one pass from left to right, holds the help
 * text, and works out a default folder for the game's data. Parsing stops at the first mistake and
 * returns the options read so far together with a message, so a caller has to look at ok() before
 * using them. The folder choice does not depend on the parsed options: it is made from the
 * environment, the disk and SDL.
 */
#include "platform/runner/options.h"

#include <SDL.h>

#include <cmath>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "engine/settings_store.h"

// Nothing ties this text to parse_options, so a new option has to be added in both places. Inside
// the raw string a closing parenthesis directly followed by a double quote would end the literal
// early.
const char* usage_text() {
    return R"(build/glowup [options]
  --headless            no window; frames are stepped at exactly 1/60 s, as fast as the machine allows
  --script FILE         run a script of inputs and checks; the process exits when the script ends
                        (a regular file of at most 1 MiB)
  --tour DIR            headless: play a short tour through every screen, writing a picture of each
                        screen and the captured "Image_Save.png" into DIR
  --assets DIR          the asset folder (default: the placeholder pack built with the game)
  --data DIR            the app's writable directory: settings and "Image_Save.png"
                        (default: the user's data directory for the game)
  --language CODE       the device language, two letters (default: from the locale)
  --host-scale F        what the desktop host answers to "getScaleLevel" (default 1.0)
  --log FILE            also write every engine log line to FILE, one per line, exactly as logged
  --seed N              seed of the game's random source (and of the monkey's)
  --monkey N            headless: N random events (taps, drags, two fingers, back, background)
                        from launch, the game's promises checked on every frame; prints a report;
                        exit status 1 when a promise is broken
  --print-settings      print the stored keys as key=value lines, one per line, and exit
  --help
exit status: 0 the script ran to its end; 1 an expect failed; 2 bad usage or a bad script line
             (messages name the script's line number)
script: one command a line; '#' starts a comment; X and Y are design points (origin bottom left, y up)
  wait S                run frames for S seconds of game time
  tap X Y               touch down at X Y, and up one frame later
  down X Y | move X Y | up X Y
  drag X1 Y1 X2 Y2 S    down at the first point, a move every frame along the line for S seconds,
                        up at the second point
  key back              press and release the back key
  background | foreground
  shot FILE             save the current frame as a 768 by 1024 PNG
  expect-log TEXT       fail unless a log line equal to TEXT was written after the line that the
                        previous expect-log matched (from the start for the first)
  expect-no-log TEXT    fail if a line equal to TEXT was written after the line that the previous
                        expect-log matched
  the lines since the last match are kept up to 4 MiB (equal lines in a row as one); past it the
  oldest are forgotten, and an expect-no-log over forgotten lines fails ("cannot tell whether")
  expect-screen NAME    fail unless the running screen is NAME (the screen's class name)
  quit
)";
}

OptionsParse parse_options(const std::vector<std::string>& args) {
    OptionsParse r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i onto it, so the loop's own step then goes past the
        // value. The value is taken whatever it looks like: in "--script --headless" the script is
        // named "--headless" and the flag is not set.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // Names must match exactly, so "--seed=5" is an unknown option while "--seed 5" is read.
        // When an option with a value is repeated, the last one wins.
        if (a == "--headless") o.headless = true;
        else if (a == "--print-settings") o.print_settings = true;
        else if (a == "--exit-after-first-frame") o.exit_after_first_frame = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--script") { if (!value(o.script)) return r; }
        else if (a == "--tour") { if (!value(o.tour)) return r; o.headless = true; }
        else if (a == "--monkey") {
            if (!value(v)) return r;
            char* end = nullptr;
            const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            // strtoull leaves end at the first character it could not use: "12" stops at the
            // terminator, "12x" at the x. An empty string also leaves end at the terminator, hence
            // its own test. strtoull accepts a minus sign and wraps the result, so "-1" would
            // become an enormous count without the check of the first character.
            if (v.empty() || *end || v[0] == '-') {
                r.error = "--monkey takes a whole number of events";
                return r;
            }
            // Assigning fills the optional, so "--monkey 0" can still be told from no --monkey at
            // all.
            o.monkey = n;
            o.headless = true;
        }
        else if (a == "--assets") { if (!value(o.assets)) return r; }
        else if (a == "--data") { if (!value(o.data)) return r; }
        else if (a == "--log") { if (!value(o.log_file)) return r; }
        else if (a == "--language") {
            if (!value(o.language)) return r;
            // The cast matters because isalpha is undefined for a negative char, which a byte
            // above 0x7f can be. The letters keep their case: "EN" is stored as "EN".
            if (o.language.size() != 2 || !std::isalpha(static_cast<unsigned char>(o.language[0])) ||
                !std::isalpha(static_cast<unsigned char>(o.language[1]))) {
                r.error = "--language takes a two-letter code";
                return r;
            }
        } else if (a == "--host-scale") {
            if (!value(v)) return r;
            char* end = nullptr;
            const double f = std::strtod(v.c_str(), &end);
            // strtod reads "inf" and "nan" to their ends and turns "1e999" into infinity, so the
            // test of end alone would let them through. Zero and negative scales are accepted
            // here, unlike the seconds of --count-presents.
            if (v.empty() || *end || !std::isfinite(f)) {
                r.error = "--host-scale takes a number";
                return r;
            }
            o.host_scale = static_cast<float>(f);
        } else if (a == "--count-presents") {
            if (!value(v)) return r;
            char* end = nullptr;
            const double f = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !std::isfinite(f) || f <= 0) {
                r.error = "--count-presents takes a number of seconds";
                return r;
            }
            o.count_presents = f;
        } else if (a == "--seed") {
            if (!value(v)) return r;
            char* end = nullptr;
            const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            // 4294967295 is the largest seed; 4294967296 is refused here, since the cast below
            // would turn it into 0. A number too big even for strtoull comes back as its maximum,
            // which is over this limit too.
            if (v.empty() || *end || v[0] == '-' || n > 0xffffffffull) {
                r.error = "--seed takes a whole number";
                return r;
            }
            o.seed = static_cast<unsigned>(n);
        } else {
            // Bare words end up here as well: "--headless 5" fails on the "5".
            r.error = "unknown option " + a;
            return r;
        }
    }
    // Done after the loop, so the place of --script among the arguments does not matter. No option
    // sets headless back to false.
    if (!o.script.empty()) o.headless = true;
    return r;
}

namespace {

// The names SDL makes the app's own folder from (on a phone it is the app's internal storage
// whatever the names).
constexpr const char* kStudioName = "moonfest";
// On the desktop, changing either name makes SDL return a different folder, and settings saved
// under the old one are no longer found. earlier_data_dir spells out its own path and does not
// follow these constants.
constexpr const char* kGameName = "glowup";

// Where the desktop game kept its data before the folder was SDL's: $XDG_DATA_HOME/glowup or
// ~/.local/share/glowup; empty when neither is set.
std::string earlier_data_dir() {
    // A variable that is set but empty counts as unset: with XDG_DATA_HOME="" and HOME=/home/u the
    // result is /home/u/.local/share/glowup. Only the name is built here; the disk is not touched.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/glowup";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/glowup";
    return {};
}

}  // namespace

std::string default_data_dir() {
    // A desktop that played an earlier version keeps the settings it saved there.
    const std::string earlier = earlier_data_dir();
    std::error_code ec;
    // The test is for the settings file and not just the folder, so a leftover folder without
    // settings does not win over SDL's. Passing ec makes a failed lookup count as "no such file"
    // instead of throwing.
    if (!earlier.empty() && std::filesystem::is_regular_file(earlier + "/" + engine::SettingsStore::kFileName, ec))
        return earlier;
    // SDL's folder for this app's own data: the app's internal storage on a phone, the user's data
    // folder on the desktop.
    if (char* pref = SDL_GetPrefPath(kStudioName, kGameName)) {
        // The path is copied because SDL's buffer belongs to the caller and is freed next. SDL
        // ends it with a separator, which the loop strips so that a name can be joined with "/";
        // the size test keeps a bare "/" from becoming empty.
        std::string dir = pref;
        SDL_free(pref);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (!dir.empty()) return dir;
    }
    // SDL has none (no home, or one it cannot make the folder in): the earlier folder's place, or
    // one in the working folder.
    return earlier.empty() ? ".glowup" : earlier;
}
