// Plucking: five minutes of game time of the tweezers rubbed round the first eyebrow hair (which
// plucks it and its neighbours, then passes over plucked hairs on every move), headless on the
// software canvas, once with the stock pack and once with a pack whose "eyebrow.plist" never ends
// (duration -1), each in a process of its own. Every frame is stepped; once a second a frame is
// also drawn, and that frame (its update and its drawing) is timed. For each pack: the drawn
// frame's median over the first and over the last ten seconds, the particle effects on the spa and
// their live particles at the end, and the process's peak resident memory.
//   bench_plucking              both packs
//   bench_plucking stock|endless [SECONDS]
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/scene_factories.h"
#include "app/screen.h"
#include "bench/goal.h"
#include "engine/allocator_tuning.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/particle_emitter.h"
#include "engine/sdl_canvas.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "platform/desktop/desktop_host.h"
#include "platform/runner/finger.h"
#include "screens/spa/spa_screen_playarea.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The process's peak resident memory (VmHWM), in bytes.
size_t peak_resident_bytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return size_t(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
    return 0;
}

// A copy of the stock pack whose eyebrow effect emits for ever.
bool make_endless_pack(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    fs::copy(GLOWUP_ASSET_DIR, dir, fs::copy_options::recursive, ec);
    if (ec) return false;
    const fs::path file = dir / "eyebrow.plist";
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    const std::string endless =
        std::regex_replace(text, std::regex(R"((<key>duration</key>\s*<real>)[^<]*(</real>))"), "$1-1$2");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << endless;
    return endless != text;
}

struct Figures {
    double first_ms = 0, last_ms = 0;
    int effects = 0, particles = 0, plucked = 0;
    bool tool_in_hand = false;
    size_t peak = 0, start_rss = 0;
};

int run(const std::string& pack, int seconds) {
    engine::tune_allocator_for_pictures();
    set_stderr_logging(false);
    const std::string root = "/tmp/glowup_bench_plucking_" + std::to_string(getpid());
    fs::create_directories(root);
    std::string art = GLOWUP_ASSET_DIR;
    if (pack == "endless") {
        art = root + "/art";
        if (!make_endless_pack(art)) {
            std::fprintf(stderr, "bench_plucking: could not make the endless pack\n");
            return 1;
        }
    }
    SettingsStore::shared()->open(root);
    TextureCache::get().set_asset_dir(art);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(0);
    install_desktop_host(1.0f, nullptr);
    Director& d = Director::get();
    d.set_audio(std::make_unique<RecordingAudio>());
    auto canvas = SdlCanvas::headless(768, 1024);
    d.set_canvas(canvas.get());
    d.run_with_scene(make_spa_scene());
    d.step_frames(1);
    auto* spa = dynamic_cast<spa_screen_playarea*>(running_screen());
    if (!spa) return 1;
    d.run_for(1.0);

    // The tweezers' step, with its page (the fourth) of the panel in view; the tweezers taken.
    spa->tool_needto_use = 13;
    spa->tool_panel->set_position(-768.0f * 3, 10);
    Finger f;
    f.down(Finger::seen_position(spa->tweezers_icon));
    f.move(f.at() + Vec2{1, 1});
    const Vec2 offset = Finger::seen_position(spa->tweezers_marker) - f.at();
    const Vec2 spot = Finger::seen_position(spa->eyebrow_hairs[0]) - offset;

    auto draw = [&] {
        canvas->clear({0, 0, 0, 255});
        d.draw(*canvas);
        canvas->flush();
        canvas->present();
    };
    Figures fig;
    fig.start_rss = bench::resident_bytes();
    std::vector<double> drawn;  // ms, one a second
    const int frames = seconds * 60;
    for (int i = 0; i < frames; ++i) {
        const Vec2 at = spot + Vec2{i % 4 < 2 ? 6.0f : -6.0f, i % 2 ? 3.0f : -3.0f};
        if (i % 60 == 59) {
            const double t0 = bench::now_s();
            f.move(at);  // the move, then its frame
            draw();
            drawn.push_back((bench::now_s() - t0) * 1e3);
        } else {
            f.move(at);
        }
    }
    const size_t window = std::min<size_t>(10, drawn.size());
    fig.first_ms = bench::median(std::vector<double>(drawn.begin(), drawn.begin() + long(window)));
    fig.last_ms = bench::median(std::vector<double>(drawn.end() - long(window), drawn.end()));
    for (Node* c : spa->children())
        if (auto* e = dynamic_cast<ParticleEmitter*>(c); e && e->file() == "eyebrow.plist") {
            ++fig.effects;
            fig.particles += e->live_particles();
        }
    for (Node* h : spa->eyebrow_hairs) fig.plucked += h->scale() == 0.0f;
    fig.tool_in_hand = spa->tool_using == 13;
    fig.peak = peak_resident_bytes();
    std::printf("%-8s %6d s  frame %6.2f ms at the start, %6.2f ms at the end  eyebrow effects %6d  live particles %7d"
                "  rss %5.1f MiB at the start, peak %5.1f MiB  (hairs plucked %d, tweezers %s)  (load %.2f)\n",
                pack.c_str(), seconds, fig.first_ms, fig.last_ms, fig.effects, fig.particles, fig.start_rss / 1048576.0,
                fig.peak / 1048576.0, fig.plucked, fig.tool_in_hand ? "in hand" : "put back", bench::load_average());
    std::fflush(stdout);
    d.reset();
    TextureCache::get().clear();
    SDL_Quit();
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 300;
    if (argc > 1) return run(argv[1], seconds > 0 ? seconds : 300);
    // Each pack in a process of its own, so that each peak is its own.
    int status = 0;
    for (const char* pack : {"stock", "endless"}) {
        const pid_t pid = fork();
        if (pid == 0) _exit(run(pack, seconds));
        int st = 0;
        if (pid < 0 || waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0) status = 1;
    }
    return status;
}
