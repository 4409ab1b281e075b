// Start-up: from the start of the game's process to its first drawn frame of the loading screen.
// Runs the game with --exit-after-first-frame (it prints "first frame" once that frame is drawn,
// and in a window presented) and times from just before the process is spawned to that line;
// in a window on the given X display and headless, interleaved, each run with a fresh data
// folder (a first launch, the slower case). Reports the goal "startup".
//
// And the window's own loop without vsync: the game plays in its window for a few seconds with
// --count-presents (the X server has no vsync, so nothing holds a present back), and says how
// many frames it put on the window and how many it stepped. Reports the goal "presents": a
// present for every stepped frame at most, since a turn that stepped none would show the same
// picture again.
//
//   bench_startup GLOWUP [DISPLAY]
//   bench_startup presents GLOWUP DISPLAY
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/goal.h"

extern char** environ;

namespace {

// Runs the game with `extra` arguments and a fresh data folder; returns the seconds from the spawn
// to the first line of its output that starts with `wanted` (that line in `line`), negative when
// the game failed or never printed it.
double run_game(const std::string& glowup, const std::string& display, bool headless, const std::string& data,
                const std::vector<std::string>& extra, const char* wanted, std::string* line = nullptr) {
    std::vector<std::string> args = {glowup, "--data", data};
    args.insert(args.end(), extra.begin(), extra.end());
    if (headless) args.push_back("--headless");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env_strings.emplace_back(*e);
    if (!headless) env_strings.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const double t0 = bench::now_s();
    const int rc = posix_spawn(&pid, glowup.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return -1;
    }
    FILE* in = fdopen(out[0], "r");
    char buf[256];
    double t = -1;
    const size_t n = std::strlen(wanted);
    while (std::fgets(buf, sizeof buf, in))
        if (std::strncmp(buf, wanted, n) == 0) {
            t = bench::now_s() - t0;
            if (line) *line = buf;
            break;
        }
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return t;
}

// Seconds to the "first frame" line; negative when the game failed.
double one_start(const std::string& glowup, const std::string& display, bool headless, const std::string& data) {
    return run_game(glowup, display, headless, data, {"--exit-after-first-frame"}, "first frame");
}

// The game's window loop for a few seconds, a few times: presents against stepped frames.
int presents(const std::string& glowup, const std::string& display, const std::string& root) {
    constexpr double kSeconds = 5;
    const int runs = bench::reps(3);
    std::vector<double> presented, stepped;
    int failed = 0;
    bool every_run_within = true;
    for (int r = 0; r < runs; ++r) {
        const std::string data = root + "/presents" + std::to_string(r);
        std::filesystem::create_directories(data);
        std::string line;
        unsigned long long p = 0, s = 0;
        double seconds = 0;
        if (run_game(glowup, display, false, data, {"--count-presents", bench::fmt("%g", kSeconds)}, "presents ", &line) < 0 ||
            std::sscanf(line.c_str(), "presents %llu steps %llu seconds %lf", &p, &s, &seconds) != 3 || seconds <= 0) {
            ++failed;
            continue;
        }
        std::printf("presents run %d: %llu presents, %llu frames stepped in %.2f s\n", r + 1, p, s, seconds);
        presented.push_back(double(p) / seconds);
        stepped.push_back(double(s) / seconds);
        every_run_within = every_run_within && p <= s;
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (presented.empty()) {
        bench::goal("presents", "not measured: the game did not play in its window (" + std::to_string(failed) + " runs failed)",
                    "<= steps per second", false);
        return 0;
    }
    bench::goal("presents",
                "window without vsync (Xvfb), the game's own loop on the loading screen: " +
                    bench::fmt("%.1f", bench::median(presented)) + " presents per second against " +
                    bench::fmt("%.1f", bench::median(stepped)) + " steps per second (medians of " +
                    std::to_string(presented.size()) + " runs of " + bench::fmt("%g", kSeconds) + " s" +
                    (failed ? ", " + std::to_string(failed) + " failed" : "") + ")",
                "presents per second <= steps per second, every run", failed == 0 && every_run_within);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "presents") == 0) {
        if (argc < 4 || !*argv[3]) {
            bench::goal("presents", "not measured: no X server", "<= steps per second", false);
            return argc < 3 ? 2 : 0;
        }
        return presents(argv[2], argv[3], "/tmp/glowup_bench_presents_" + std::to_string(getpid()));
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup GLOWUP [DISPLAY] | bench_startup presents GLOWUP DISPLAY\n");
        return 2;
    }
    const std::string glowup = argv[1];
    const std::string display = argc > 2 ? argv[2] : "";
    const std::string root = "/tmp/glowup_bench_startup_" + std::to_string(getpid());
    int run = 0;
    auto fresh = [&] {
        const std::string d = root + "/" + std::to_string(run++);
        std::filesystem::create_directories(d);
        return d;
    };
    struct Side {
        const char* name;
        bool headless;
        std::vector<double> t;
        int failed = 0;
    };
    std::vector<Side> sides = {{"headless", true, {}, 0}};
    if (!display.empty()) sides.insert(sides.begin(), Side{"window (Xvfb)", false, {}, 0});
    for (auto& s : sides) one_start(glowup, display, s.headless, fresh());  // warm the file cache
    const int reps = bench::reps(15);
    for (int r = 0; r < reps; ++r)
        for (size_t i = 0; i < sides.size(); ++i) {
            Side& s = sides[(r % 2 == 0) ? i : sides.size() - 1 - i];
            const double t = one_start(glowup, display, s.headless, fresh());
            if (t < 0) ++s.failed;
            else s.t.push_back(t * 1e3);
        }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);

    bool met = true;
    std::string each;
    for (const auto& s : sides) {
        std::printf("startup %s: median %.1f ms, max %.1f ms over %zu runs, %d failed\n", s.name, bench::median(s.t),
                    bench::max_of(s.t), s.t.size(), s.failed);
        met = met && !s.t.empty() && s.failed == 0 && bench::median(s.t) <= 200;
        each += (each.empty() ? "" : ", ") + std::string(s.name) + " " + bench::fmt("%.0f", bench::median(s.t)) + " ms (max " +
                bench::fmt("%.0f", bench::max_of(s.t)) + ")" + (s.failed ? ", " + std::to_string(s.failed) + " runs failed" : "");
    }
    if (display.empty()) each += ", window not measured (no X server)";
    bench::goal("startup", each + "; medians, first launch", "<= 200 ms", met);
    return 0;
}
