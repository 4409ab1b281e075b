// The game in its window, as the player runs it: the program's own start (allocator setting,
// window, host, sound, pictures decoded ahead once the first frame is on screen), the window's
// canvas (without waiting for the display's refresh, so that a frame's time is its work), every
// frame stepped, drawn and presented. Plays the whole tour (every screen and
// activity), or starts the game and takes pictures on its photo view as a child does (camera,
// close, camera ...), the first of them the run's first capture.
//   bench_window_play play|capture
// Needs an X server (DISPLAY); scripts/bench.sh starts an Xvfb. Reports these goals, the first two
// from "play", the others from "capture":
//   frame-budget  every frame after the loading screen, update, drawing and present, against 16.7 ms
//   memory        the peak resident size of the process (VmHWM) over the tour and a 20,000-event
//                 monkey run, less the peak of a bare window with the same renderer (a process
//                 of its own, started in the same run: "bare"), against 1.5 times the most that
//                 two screens one after the other drew
//   capture-frame the frame that takes the picture, against 8 ms
//   capture-file  the time from that frame's start until "Image_Save.png" is whole on disk
//                 (it appears under its name only when whole), against 16.7 ms
//   capture-first the first capture of 10 fresh starts (this one and 9 more processes,
//                 "capture-once") against the other captures of those runs: the median of the
//                 first within the others' range
// A probe node outside every scene is called by the scheduler once per frame: it draws and
// presents the frame (as the window's loop does after each step), and the time between two calls
// is one frame as the player gets it.
#include <SDL.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/globals.h"
#include "app/scene_factories.h"
#include "app/screen.h"
#include "bench/goal.h"
#include "bench/memory_map.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/png_writer.h"
#include "engine/sdl_canvas.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "platform/desktop/game_window.h"
#include "platform/runner/monkey.h"
#include "platform/runner/tour.h"
#include "screens/photo/photo_view_playarea.h"

using namespace engine;
using bench::MemoryMap;
using bench::read_memory_map;

namespace {

constexpr double kBudgetMs = 1000.0 / 60;

std::string screen_name() {
    Node* s = Director::get().running_scene();
    if (!s || s->children().empty()) return "(none)";
    return s->children().front()->type_name();
}

// One frame as the player got it, and what it spent its time on: the update before the probe
// (a scene change builds and enters the new screen there), the drawing, the present; the pictures
// it handed to the renderer and those the cache decoded on the frame loop or made it wait for.
struct Frame {
    double ms;
    std::string screen;
    double step_ms, draw_ms, present_ms;
    uint64_t uploads, uploaded_bytes, decoded, waited;
};

class Window {
public:
    explicit Window(SDL_Window* w) : canvas_(SdlCanvas::for_window(w, false)) {}
    bool ok() const { return canvas_ != nullptr; }
    // What the window's loop does after each step, the frame begun at `began`; `drawn` is when
    // the drawing was sent.
    void draw_and_present(double began, double* drawn = nullptr) {
        canvas_->clear({0, 0, 0, 255});
        Director::get().draw(*canvas_);
        canvas_->flush();
        if (drawn) *drawn = bench::now_s();
        canvas_->present();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        between_frames(*canvas_, bench::now_s() - began);
    }
    SdlCanvas& canvas() { return *canvas_; }

private:
    std::unique_ptr<SdlCanvas> canvas_;
};

Vec2 seen_at(const Node* n) {
    const Rect b = n->bounding_box();
    const Vec2 mid{b.min_x() + b.size.width / 2, b.min_y() + b.size.height / 2};
    return n->parent() ? n->parent()->to_world_space(mid) : mid;
}

struct Capture {
    double frame_ms, step_ms, file_ms;  // step: the update, which takes the picture
    bool whole;
    bool stood_in = false;  // the picture stood in for the look in the frame's drawing
    double cpu_ms = 0;      // the processor time the frame took, every thread of the process
};

constexpr int kFreshStarts = 10;
constexpr uint64_t kMonkeyEvents = 20000;

// Runs this program again in `mode` and returns the lines of its output that start with `tag`.
std::vector<std::string> run_again(const char* self, const std::string& mode, const std::string& tag) {
    std::vector<std::string> lines;
    const std::string command = std::string("'") + self + "' " + mode;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return lines;
    char line[512];
    while (std::fgets(line, sizeof line, p))
        if (std::strncmp(line, tag.c_str(), tag.size()) == 0) lines.emplace_back(line + tag.size());
    pclose(p);
    return lines;
}

// The peak of a bare window: the game's window and canvas, a few frames cleared and presented.
int bare_window() {
    SDL_Window* w = open_game_window();
    if (!w) return 2;
    {
        std::unique_ptr<SdlCanvas> canvas = SdlCanvas::for_window(w, false);
        if (!canvas) return 2;
        for (int i = 0; i < 120; ++i) {
            canvas->clear({0, 0, 0, 255});
            canvas->flush();
            canvas->present();
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
        }
        std::printf("bare-peak %zu\n", bench::peak_resident_bytes());
#if defined(__GLIBC__)
        const struct mallinfo2 mi = mallinfo2();
        std::printf("bare-heap resident %.1f MiB; malloc heaps %.1f MiB (in use %.1f), mapped blocks %.1f MiB\n",
                    bench::resident_bytes() / 1048576.0, mi.arena / 1048576.0, mi.uordblks / 1048576.0,
                    mi.hblkhd / 1048576.0);
#endif
    }
    std::fflush(stdout);
    _exit(0);
}

// Where the pictures' memory is now, for BENCH_MEMORY_BREAKDOWN=1: the cache's pictures (decoded
// pixels in memory, let go once the renderer had its copy, let go and not freed yet), the window
// canvas's GPU copies (process memory too on a software GL), the C library's heaps.
std::string memory_breakdown(SdlCanvas& canvas) {
    const double mib = 1048576.0;
    const TextureCache::Held h = TextureCache::get().held();
    const SdlCanvas::Copies c = canvas.copies();
    std::string out = bench::fmt("resident %.1f MiB", bench::resident_bytes() / mib) + "; cache " +
                      std::to_string(h.pictures) + " pictures: pixels held " + bench::fmt("%.1f", h.with_pixels / mib) +
                      " MiB (decoded ahead, unasked " + bench::fmt("%.1f", h.ahead_with_pixels / mib) +
                      "), pixels let go " + bench::fmt("%.1f", h.pixels_released / mib) + ", going " +
                      bench::fmt("%.1f", h.going / mib) + "; GPU copies " + std::to_string(c.count) + " (" +
                      std::to_string(c.of_gone) + " of pictures gone) " + bench::fmt("%.1f", c.bytes / mib) + " MiB";
    if (!h.with_pixels_files.empty()) {
        out += " [";
        for (const std::string& f : h.with_pixels_files) out += f + "; ";
        out += "]";
    }
#if defined(__GLIBC__)
    const struct mallinfo2 mi = mallinfo2();
    int heaps = 0;
    char* xml = nullptr;
    size_t xml_size = 0;
    if (FILE* f = open_memstream(&xml, &xml_size)) {
        malloc_info(0, f);
        std::fclose(f);
        for (const char* p = xml; p && (p = std::strstr(p, "<heap nr=")); ++p) ++heaps;
        std::free(xml);
    }
    out += "; malloc: " + std::to_string(heaps) + " heaps " + bench::fmt("%.1f", mi.arena / mib) + " MiB (in use " +
           bench::fmt("%.1f", mi.uordblks / mib) + ", free " + bench::fmt("%.1f", mi.fordblks / mib) +
           "), mapped blocks " + bench::fmt("%.1f", mi.hblkhd / mib) + " MiB";
#endif
    return out;
}

// Three goals: the capture frame, the file, and the run's first capture against the others.
void report_captures(const std::vector<Capture>& captures, const std::vector<double>& ordinary) {
    if (captures.size() < 2) {
        bench::goal("capture-frame", "not measured: no photo view", "<= 8 ms", false);
        bench::goal("capture-file", "not measured: no photo view", "<= 16.7 ms after the capture frame began", false);
        bench::goal("capture-first", "not measured: no photo view", "like any other", false);
        return;
    }
    std::vector<double> frame, update, file;
    bool whole = captures[0].whole;
    for (size_t i = 1; i < captures.size(); ++i) {
        frame.push_back(captures[i].frame_ms);
        update.push_back(captures[i].step_ms);
        file.push_back(captures[i].file_ms);
        whole = whole && captures[i].whole;
    }
    for (size_t i = 0; i < captures.size(); ++i)
        std::printf("capture %zu: frame %.2f ms (update %.2f ms, drawing and present the rest%s), file complete at %.2f ms%s\n",
                    i + 1, captures[i].frame_ms, captures[i].step_ms,
                    captures[i].stood_in ? "" : "; the look drawn twice", captures[i].file_ms,
                    captures[i].whole ? "" : " (seen partly written)");
    const std::string where = "window (Xvfb, OpenGL), the game's photo view, medians of " + std::to_string(frame.size());
    bench::goal("capture-frame",
                bench::fmt("%.1f", bench::median(frame)) + " ms (max " + bench::fmt("%.1f", bench::max_of(frame)) +
                    "; its update, which takes the picture, " + bench::fmt("%.1f", bench::median(update)) +
                    " ms); the view's other frames " + bench::fmt("%.1f", bench::median(ordinary)) + " ms (slowest " +
                    bench::fmt("%.1f", bench::max_of(ordinary)) + " ms); " + where,
                "<= 8 ms", bench::median(frame) <= 8.0);
    bench::goal("capture-file",
                bench::fmt("%.1f", bench::median(file)) + " ms (max " + bench::fmt("%.1f", bench::max_of(file)) + ")" +
                    (whole ? "" : ", FILE SEEN PARTLY WRITTEN") + "; " + where,
                "<= 16.7 ms after the capture frame began", whole && bench::median(file) <= 16.7);
}

// The first capture of each fresh start against the other captures of those starts: the median of
// the first within the range of the others, the frame and the file each.
void report_first_captures(const std::vector<Capture>& firsts, const std::vector<Capture>& others) {
    std::vector<double> first_frame, first_file, other_frame, other_file;
    for (const Capture& c : firsts) first_frame.push_back(c.frame_ms), first_file.push_back(c.file_ms);
    for (const Capture& c : others) other_frame.push_back(c.frame_ms), other_file.push_back(c.file_ms);
    if (firsts.size() < 2 || others.size() < 2) {
        bench::goal("capture-first", "not measured: " + std::to_string(firsts.size()) + " fresh starts took pictures",
                    "median within the others' range over 10 fresh starts", false);
        return;
    }
    auto min_of = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    const double mf = bench::median(first_frame), mfile = bench::median(first_file);
    const bool ok = mf >= min_of(other_frame) && mf <= bench::max_of(other_frame) && mfile >= min_of(other_file) &&
                    mfile <= bench::max_of(other_file);
    bench::goal("capture-first",
                std::to_string(firsts.size()) + " fresh starts: first captures' median frame " + bench::fmt("%.1f", mf) +
                    " ms (max " + bench::fmt("%.1f", bench::max_of(first_frame)) + "), file " + bench::fmt("%.1f", mfile) +
                    " ms; the " + std::to_string(others.size()) + " others " + bench::fmt("%.1f", min_of(other_frame)) +
                    "-" + bench::fmt("%.1f", bench::max_of(other_frame)) + " ms and " + bench::fmt("%.1f", min_of(other_file)) +
                    "-" + bench::fmt("%.1f", bench::max_of(other_file)) + " ms",
                "median within the others' range over 10 fresh starts", ok);
}

}  // namespace

int main(int argc, char** argv) {
    set_stderr_logging(false);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "play" && mode != "capture" && mode != "capture-once" && mode != "bare") {
        std::fprintf(stderr, "usage: bench_window_play play|capture\n");
        return 2;
    }
    const bool play_mode = mode == "play";
    const bool once = mode == "capture-once";  // one fresh start of the ten, its captures printed
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        if (play_mode) {
            bench::goal("frame-budget", "not measured: no DISPLAY", "no frame over 16.7 ms after the loading screen", false);
            bench::goal("memory", "not measured: no DISPLAY", "<= 1.5", false);
        } else {
            report_captures({}, {});
        }
        return 0;
    }
    if (mode == "bare") return bare_window();
    // The bare window first, in a process of its own, so that the game's floor is measured on the
    // machine as it is now.
    size_t bare_peak = 0;
    std::string bare_heap;
    if (play_mode)
        for (const std::string& l : run_again(argv[0], "bare", "bare-")) {
            if (l.rfind("peak ", 0) == 0) bare_peak = std::strtoull(l.c_str() + 5, nullptr, 10);
            else if (l.rfind("heap ", 0) == 0) bare_heap = l.substr(5);
        }
    if (std::getenv("BENCH_MEMORY_BREAKDOWN") && !bare_heap.empty()) std::printf("memory breakdown of the bare window: %s", bare_heap.c_str());
    const std::string root = "/tmp/glowup_bench_window_" + std::to_string(getpid());
    std::filesystem::create_directories(root + "/data");
    SDL_Window* sdl_window = open_game_window();
    if (!sdl_window) return 2;
    Window window(sdl_window);
    if (!window.ok()) return 2;
    launch_game(desktop_launch(sdl_window, &window.canvas(), 1.0f, root + "/data", GLOWUP_ASSET_DIR));

    std::vector<Frame> frames;
    size_t peak_rss = 0, decoded_at_peak = 0, first_rss = 0;
    std::string screen_at_peak;
    // Where the memory is at the first frame, and once more each time the peak has grown by a
    // mebibyte (reading the map takes a few milliseconds, outside the frame's time).
    MemoryMap first_map, peak_map;
    size_t mapped_at = 0;
    double last = 0;
    bool measuring = true;
    // While the monkey plays, the probe lets go of pictures every frame, as the window's loop
    // does between its frames, and draws and presents one frame in kMonkeyDrawEvery.
    bool monkey = false;
    uint64_t monkey_frames = 0;
    constexpr uint64_t kMonkeyDrawEvery = 30;
    Node* probe = Node::create();
    probe->retain();
    uint64_t uploads = 0, uploaded_bytes = 0, decoded = 0, waited = 0;
    const bool breakdown = std::getenv("BENCH_MEMORY_BREAKDOWN") && *std::getenv("BENCH_MEMORY_BREAKDOWN") == '1';
    std::string breakdown_at_peak, breakdown_at_monkey_peak, screen_at_monkey_peak;
    size_t monkey_peak = 0;
    Director::get().scheduler().schedule_every_frame(probe, "bench probe", [&](float) {
        if (monkey) {
            if (++monkey_frames % kMonkeyDrawEvery == 0) {
                window.draw_and_present(bench::now_s());
            } else {
                TextureCache::get().let_go_some(0.001);
            }
            // Every frame, so that a peak inside a step (a capture) is seen too.
            if (breakdown && bench::resident_bytes() > monkey_peak + (1u << 20)) {
                monkey_peak = bench::resident_bytes();
                breakdown_at_monkey_peak = memory_breakdown(window.canvas());
                screen_at_monkey_peak = screen_name();
            }
            return;
        }
        if (!measuring) return;
        const double entered = bench::now_s();
        double drawn = 0;
        window.draw_and_present(last > 0 ? last : entered, &drawn);
        const double t = bench::now_s();
        const TextureCache::LoadCosts costs = TextureCache::get().load_costs();
        if (last > 0)
            frames.push_back({(t - last) * 1e3, screen_name(), (entered - last) * 1e3, (drawn - entered) * 1e3,
                              (t - drawn) * 1e3, window.canvas().uploads() - uploads,
                              window.canvas().uploaded_bytes() - uploaded_bytes, costs.decoded_on_call - decoded,
                              costs.waited_for_worker - waited});
        uploads = window.canvas().uploads(), uploaded_bytes = window.canvas().uploaded_bytes();
        decoded = costs.decoded_on_call, waited = costs.waited_for_worker;
        const size_t rss = bench::resident_bytes();
        if (!first_rss) {
            first_rss = rss;
            first_map = read_memory_map();
        }
        if (rss > peak_rss) {
            peak_rss = rss;
            decoded_at_peak = TextureCache::get().decoded_bytes();
            screen_at_peak = screen_name();
            if (breakdown) breakdown_at_peak = memory_breakdown(window.canvas());
            if (rss > mapped_at + (1u << 20)) {
                peak_map = read_memory_map();
                mapped_at = rss;
            }
        }
        last = bench::now_s();  // the probe's own reading of the memory is not the game's
    });

    int status = 0;
    if (play_mode) {
        RunnerHooks hooks;
        hooks.shot = [](const std::string&) { return true; };  // the player takes no screen pictures
        status = run_tour(root + "/pictures", hooks);
        if (breakdown) {
            std::printf("memory breakdown at the tour's peak (%s): %s\n", screen_at_peak.c_str(), breakdown_at_peak.c_str());
            std::printf("memory breakdown at the tour's end: %s\n", memory_breakdown(window.canvas()).c_str());
        }
    }
    // Then a child let loose on it, for the memory goal.
    MonkeyReport monkey_report;
    if (play_mode && status == 0) {
        monkey = true;
        // From the level selection, as a child who comes back to play on (the tour's last photo,
        // left on the photo view, is not one the monkey's watch saw coming).
        wait_for_png_writes();
        Director::get().replace_scene(make_level_scene());
        Director::get().step_frames(1);
        RunnerHooks hooks;
        monkey_report = run_monkey(kMonkeyEvents, 1, hooks);
        monkey = false;
        if (breakdown) {
            std::printf("memory breakdown at the monkey's peak (%s): %s\n", screen_at_monkey_peak.c_str(),
                        breakdown_at_monkey_peak.c_str());
            std::printf("memory breakdown at the monkey's end: %s\n", memory_breakdown(window.canvas()).c_str());
        }
    }

    // The photo view, pictures taken one after another as a child does; the frames stepped, drawn
    // and presented here one by one, as the window's loop does.
    measuring = false;
    std::vector<Capture> captures;
    Director& d = Director::get();
    photo_view_playarea* photo = nullptr;
    double stepped = 0;  // when the last frame's step ended, before it was drawn
    auto frame = [&] {
        const double t0 = bench::now_s();
        d.step(1.0 / 60);
        stepped = bench::now_s();
        window.draw_and_present(t0);
        return t0;
    };
    std::vector<double> ordinary;  // the photo view's other frames, popup open or closed
    std::vector<double> ordinary_cpu;
    auto frames_for = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const double cpu = bench::process_cpu_s();
            const double t0 = frame();
            if (photo) ordinary.push_back((bench::now_s() - t0) * 1e3);
            if (photo) ordinary_cpu.push_back((bench::process_cpu_s() - cpu) * 1e3);
        }
    };
    if (!play_mode) {
        frames_for(int(10.5 * 60));  // the loading screen, then the main menu
        // As the level selection opens the photo view.
        pass_dress_count = pass_earing_count = pass_hair_count = 10;
        pass_neckles_count = pass_braclate_count = pass_shoes_count = 10;
        d.replace_scene(make_photo_scene());
        frames_for(90);
        photo = dynamic_cast<photo_view_playarea*>(running_screen());
    }
    const std::string saved = root + "/data/Image_Save.png";
    const int kCaptures = once ? 4 : bench::reps(12);
    for (int i = 0; photo && i < kCaptures; ++i) {
        std::remove(saved.c_str());
        ImageNode* before = photo->snapshot;
        d.dispatcher().touch_began(1, seen_at(photo->camera_button));
        d.dispatcher().touch_ended(1, seen_at(photo->camera_button));
        // Frames until the one that takes the picture.
        double began = 0, ended = 0;
        int stood_in = 0;
        double cpu_ms = 0;
        for (int f = 0; f < 10 && photo->snapshot == before; ++f) {
            stood_in = d.stand_in().used();
            const double cpu = bench::process_cpu_s();
            began = frame();
            ended = bench::now_s();
            cpu_ms = (bench::process_cpu_s() - cpu) * 1e3;
            stood_in = d.stand_in().used() - stood_in;
        }
        if (photo->snapshot == before) break;
        struct stat st {};
        while (stat(saved.c_str(), &st) != 0 && bench::now_s() - began < 2) usleep(50);
        const double file_ms = (bench::now_s() - began) * 1e3;
        wait_for_png_writes();
        struct stat again {};
        const bool whole = stat(saved.c_str(), &again) == 0 && st.st_size > 0 && again.st_size == st.st_size;
        captures.push_back({(ended - began) * 1e3, (stepped - began) * 1e3, file_ms, whole, stood_in > 0, cpu_ms});
        frames_for(60);
        if (photo->close_item) {
            d.dispatcher().touch_began(1, seen_at(photo->close_item));
            d.dispatcher().touch_ended(1, seen_at(photo->close_item));
        }
        frames_for(60);
    }
    d.scheduler().unschedule_all(probe);
    probe->release();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);

    if (once) {
        for (size_t i = 0; i < captures.size(); ++i)
            std::printf("capture-once %d %.3f %.3f %.3f\n", i == 0 ? 1 : 0, captures[i].frame_ms, captures[i].file_ms,
                        captures[i].cpu_ms);
        std::fflush(stdout);
        _exit(0);
    }
    if (!play_mode) {
        report_captures(captures, ordinary);
        std::vector<double> capture_cpu;
        for (size_t i = 1; i < captures.size(); ++i) capture_cpu.push_back(captures[i].cpu_ms);
        std::printf("processor time, every thread: the capture frame %.1f ms (median of %zu), the view's other frames %.1f ms\n",
                    bench::median(capture_cpu), capture_cpu.size(), bench::median(ordinary_cpu));
        // This start and nine more, each a process of its own.
        std::vector<Capture> firsts, others;
        for (size_t i = 0; i < captures.size(); ++i) (i == 0 ? firsts : others).push_back(captures[i]);
        for (int run = 1; run < kFreshStarts; ++run)
            for (const std::string& l : run_again(argv[0], "capture-once", "capture-once ")) {
                int first = 0;
                Capture c{};
                if (std::sscanf(l.c_str(), "%d %lf %lf", &first, &c.frame_ms, &c.file_ms) == 3)
                    (first ? firsts : others).push_back(c);
            }
        report_first_captures(firsts, others);
        std::fflush(stdout);
        _exit(0);
    }
    // --- frame budget: every frame after the loading screen -------------------------------------
    size_t first_after_loading = 0;
    while (first_after_loading < frames.size() && frames[first_after_loading].screen == "Loading_Screen")
        ++first_after_loading;
    std::vector<double> play;
    std::vector<const Frame*> over;
    for (size_t i = first_after_loading; i < frames.size(); ++i) {
        play.push_back(frames[i].ms);
        if (frames[i].ms > kBudgetMs) over.push_back(&frames[i]);
    }
    std::sort(over.begin(), over.end(), [](const Frame* a, const Frame* b) { return a->ms > b->ms; });
    std::printf("window play: %zu frames after the loading screen (of %zu); over 16.7 ms:", play.size(), frames.size());
    for (size_t i = 0; i < std::min<size_t>(10, over.size()); ++i)
        std::printf(" %.1f ms (%s, frame %ld)", over[i]->ms, over[i]->screen.c_str(), long(over[i] - &frames[0]));
    std::printf("\n");
    // Every frame, for a closer look: BENCH_FRAMES_CSV=FILE.
    if (const char* csv = std::getenv("BENCH_FRAMES_CSV"); csv && *csv) {
        if (FILE* f = std::fopen(csv, "w")) {
            std::fprintf(f, "frame,screen,ms,update_ms,draw_ms,present_ms,uploads,uploaded_bytes,decoded,waited\n");
            for (size_t i = 0; i < frames.size(); ++i) {
                const Frame& r = frames[i];
                std::fprintf(f, "%zu,%s,%.3f,%.3f,%.3f,%.3f,%llu,%llu,%llu,%llu\n", i, r.screen.c_str(), r.ms, r.step_ms,
                             r.draw_ms, r.present_ms, (unsigned long long)r.uploads, (unsigned long long)r.uploaded_bytes,
                             (unsigned long long)r.decoded, (unsigned long long)r.waited);
            }
            std::fclose(f);
        }
    }
    // Where the slow frames' time went.
    for (size_t i = 0; i < std::min<size_t>(20, over.size()); ++i) {
        const Frame& f = *over[i];
        std::printf("  slow frame %ld on %s: %.1f ms = update %.1f + drawing %.1f + present %.1f; %llu uploads "
                    "(%.1f MB), %llu pictures decoded on the frame loop, %llu waited for\n",
                    long(&f - &frames[0]), f.screen.c_str(), f.ms, f.step_ms, f.draw_ms, f.present_ms,
                    (unsigned long long)f.uploads, f.uploaded_bytes / 1048576.0, (unsigned long long)f.decoded,
                    (unsigned long long)f.waited);
    }
    if (status != 0 || play.empty()) {
        bench::goal("frame-budget", "not measured: the tour stopped early (status " + std::to_string(status) + ")",
                    "no frame over 16.7 ms after the loading screen", false);
    } else {
        bench::goal("frame-budget",
                    "window (Xvfb, OpenGL): " + std::to_string(play.size()) + " frames after the loading screen, " +
                        std::to_string(over.size()) + " over 16.7 ms, slowest " + bench::fmt("%.1f", bench::max_of(play)) +
                        " ms" + (over.empty() ? "" : " on " + over[0]->screen) + ", median " +
                        bench::fmt("%.2f", bench::median(play)) + " ms",
                    "no frame over 16.7 ms after the loading screen, drawing included", over.empty());
    }

    // --- memory --------------------------------------------------------------------------------
    const size_t hwm = bench::peak_resident_bytes();
    const size_t pair = TextureCache::get().screen_picture_bytes().largest_pair;
    const double mib = 1048576.0;
    const double above = bare_peak && hwm > bare_peak ? (hwm - bare_peak) / mib : 0;
    const bool monkey_ok = monkey_report.ok() && monkey_report.events == kMonkeyEvents;
    std::printf("monkey in the window: %s", describe(monkey_report, 1).c_str());
    bench::beside("memory pictures",
                  "largest pair of consecutive screens' pictures " + bench::fmt("%.1f", pair / mib) + " MiB; the tour " +
                      "alone peaked at " + bench::fmt("%.1f", peak_rss / mib) + " MiB resident; decoded at the " +
                      "tour's peak " + bench::fmt("%.1f", decoded_at_peak / mib) + " MiB on " + screen_at_peak +
                      "; at the end " + bench::fmt("%.1f", TextureCache::get().decoded_bytes() / mib) + " MiB decoded");
    bench::goal("memory",
                "window: peak RSS " + bench::fmt("%.1f", hwm / mib) + " MiB over the tour and " +
                    std::to_string(monkey_report.events) + " monkey events" + (monkey_ok ? "" : " (THE MONKEY STOPPED EARLY)") +
                    ", bare window " + bench::fmt("%.1f", bare_peak / mib) + " MiB: " + bench::fmt("%.1f", above) +
                    " MiB above it; largest pair of consecutive screens' pictures " + bench::fmt("%.1f", pair / mib) +
                    " MiB (1.5 x = " + bench::fmt("%.1f", 1.5 * pair / mib) + "); at the first frame " +
                    bench::fmt("%.1f", first_rss / mib) + " MiB",
                "<= 1.5 x the largest pair of consecutive screens' pictures above a bare window",
                bare_peak && pair && monkey_ok && above <= 1.5 * pair / mib);
    bench::beside("memory at the first frame", describe(first_map));
    bench::beside("memory near the peak", bench::fmt("%.1f", mapped_at / 1048576.0) + " MB resident: " + describe(peak_map));

    std::fflush(stdout);
    _exit(0);  // the game's singletons outlive main; the measurement is done
}
