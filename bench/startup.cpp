// Start-up: from the start of the game's process to its first drawn frame of the loading screen.
// Runs the game with --exit-after-first-frame (it prints "first frame" once that frame is drawn,
// and in a window presented) and times from just before the process is spawned to that line;
// in a window on the given X display and headless, interleaved, each run with a fresh data
// folder (a first launch, the slower case). Reports the goal "startup".
//
//   bench_startup GLOWUP [DISPLAY]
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

// Seconds to the "first frame" line; negative when the game failed.
double one_start(const std::string& glowup, const std::string& display, bool headless, const std::string& data) {
    std::vector<std::string> args = {glowup, "--exit-after-first-frame", "--data", data};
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
    char line[128];
    double t = -1;
    while (std::fgets(line, sizeof line, in))
        if (std::strncmp(line, "first frame", 11) == 0) {
            t = bench::now_s() - t0;
            break;
        }
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup GLOWUP [DISPLAY]\n");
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
