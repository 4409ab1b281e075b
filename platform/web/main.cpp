// The game on a web page: the canvas, the browser's frames, touches, keys, page visibility, sound
// after the first gesture, the page's host object, and the data folder kept in the page's storage.
// The page (shell/index.html, shell/glowup_page.js, shell/glowup_storage.js, shell/glowup_stream.js)
// reads the saved files back into the data folder and the loading screen's art into the asset folder
// before main runs, and streams the rest of the art while the game plays: a screen change waits for
// the next screen's art (app/screen_art.h).
//
// Arguments (the page makes them from its address): --language CODE, --seed N, --test, --log-all.
// In test mode the game does not move on its own: the page's test driver steps it (glowup_test_step)
// or plays a script of the headless runner on it (glowup_script_load, glowup_script_next).
#include <SDL.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/GameApp.h"
#include "app/design_space.h"
#include "app/screen.h"
#include "app/screen_art.h"
#include "engine/device_language.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/png_writer.h"
#include "engine/random.h"
#include "engine/sdl_canvas.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "platform/launch.h"
#include "platform/web/deferred_audio.h"
#include "platform/web/frame_clock.h"
#include "platform/web/script_steps.h"
#include "platform/web/web_host.h"

using engine::Director;

namespace {

constexpr const char* kAssetDir = "/assets";
constexpr const char* kDataDir = "/data";
constexpr const char* kShotDir = "/shots";
// The game's work in a browser frame stays within this much of its 16.7 ms: what the steps and the
// drawing leave of it goes, in this order, to the pictures the last scene change let go, to the
// canvas's uploads of pictures decoded ahead, to the captured picture's next rows, to decoding
// ahead, and then to getting the sound ready.
constexpr double kFrameWorkMs = 8.0;

struct Page {
    SDL_Window* window = nullptr;
    std::unique_ptr<engine::SdlCanvas> canvas;
    GameApp* app = nullptr;
    DeferredAudio* audio = nullptr;
    FrameClock clock;
    bool test = false;
    bool hidden = false;
    bool drew_first = false;
    bool decoding_ahead = false;  // pictures waited to be decoded between frames, at the last look
    bool preparing_sound = false;  // the sound is opened and its effects loaded between frames
    bool read_back = false;        // this frame read a capture back from the GPU
    std::map<SDL_FingerID, int> fingers;  // browser touch -> the game's touch id
    bool mouse_down = false;
    std::unique_ptr<ScriptLog> log;        // test mode: the lines the scripts' expect-log looks at
    std::unique_ptr<ScriptSteps> script;
    std::string last_answer;
    std::map<std::string, std::string> stored_stamps;  // what each kept file looked like when last saved
    // The game's own time per frame (steps and drawing), apart from the browser's rasterizing.
    double work_ms_sum = 0, work_ms_max = 0;
    int work_frames = 0;
    // Benchmarks: each browser frame's whole time (input, steps, drawing, the work between frames)
    // by the screen it ended on.
    bool bench = false;
    // Where a browser frame's time went, piece by piece, in ms: the worst frame of each screen keeps
    // its own for the benchmark's report.
    enum Piece { Input, ReadBack, Steps, Draw, Save, LetGoAndUpload, CaptureRows, DecodeAhead, Sound, kPieces };
    static constexpr const char* kPieceNames[kPieces] = {"input", "read-back", "steps", "draw", "save",
                                                         "upload", "capture-rows", "decode", "sound"};
    double pieces[kPieces] = {};
    double piece_mark = 0;
    void piece_done(Piece p) {
        const double now = emscripten_get_now();
        pieces[p] += now - piece_mark;
        piece_mark = now;
    }
    struct Cost {
        int frames = 0;
        double sum = 0, max = 0;
        double worst_pieces[kPieces] = {};
    };
    std::map<std::string, Cost> cost_by_screen;
};

Page* page = nullptr;

// The game's log on the page's console. Unless the address asks for every line (log=all), a line that
// was also written in the frame before is not shown again: the host's answers that come every frame
// (the scale query, the lines about its answer) would otherwise fill the console. The test scripts'
// log (expect-log) keeps every line all the same.
struct ConsoleLog {
    bool everything = false;
    bool told = false;
    std::set<std::string> this_frame, last_frame;
    void write(std::string_view line) {
        std::string text(line);
        if (!everything) {
            const bool repeated = last_frame.count(text) > 0;
            this_frame.insert(text);
            if (repeated) {
                if (!told) {
                    told = true;
                    EM_ASM({ console.log("web: lines that come every frame are shown once (the address's log=all shows them all)"); });
                }
                return;
            }
        }
        EM_ASM({ console.log(UTF8ToString($0)); }, text.c_str());
    }
    void frame_ended() {
        if (everything) return;
        last_frame.swap(this_frame);
        this_frame.clear();
    }
};
ConsoleLog console_log;

void step_one_frame() {
    Director::get().step(page->clock.step());
    console_log.frame_ended();
}

// A finger or the mouse, as a fraction of the canvas's width and height, to the design area.
engine::Vec2 design_point(float nx, float ny) { return Director::get().view()->from_surface({nx, ny}); }

int touch_id_for(SDL_FingerID finger) {
    auto it = page->fingers.find(finger);
    if (it != page->fingers.end()) return it->second;
    int id = 1;  // the first finger is touch 1, a second one touch 2, as on the phone
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [f, used] : page->fingers) taken = taken || used == id;
        if (!taken) break;
    }
    page->fingers[finger] = id;
    return id;
}

void persist_if_saved();

void go_background() {
    if (page->hidden) return;
    page->hidden = true;
    page->app->did_enter_background();
    // A hidden tab gets no frames and may be closed: the captured picture is finished and kept now.
    engine::wait_for_png_writes();
    persist_if_saved();
}

void go_foreground() {
    if (!page->hidden) return;
    page->hidden = false;
    page->clock.restart();
    page->app->will_enter_foreground();
}

void handle(const SDL_Event& e) {
    engine::EventDispatcher& input = Director::get().dispatcher();
    switch (e.type) {
    case SDL_FINGERDOWN:
        page->audio->gesture();
        input.touch_began(touch_id_for(e.tfinger.fingerId), design_point(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        if (page->fingers.count(e.tfinger.fingerId))
            input.touch_moved(page->fingers[e.tfinger.fingerId], design_point(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERUP:
        if (page->fingers.count(e.tfinger.fingerId)) {
            input.touch_ended(page->fingers[e.tfinger.fingerId], design_point(e.tfinger.x, e.tfinger.y));
            page->fingers.erase(e.tfinger.fingerId);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a finger's own events came above
        int w = 1, h = 1;
        SDL_GetWindowSize(page->window, &w, &h);
        const int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
        const int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
        const engine::Vec2 p = design_point(float(x) / float(w), float(y) / float(h));
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && !page->mouse_down) {
            page->audio->gesture();
            page->mouse_down = true;
            input.touch_began(1, p);
        } else if (e.type == SDL_MOUSEMOTION && page->mouse_down) {
            input.touch_moved(1, p);
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && page->mouse_down) {
            page->mouse_down = false;
            input.touch_ended(1, p);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        page->audio->gesture();
        const SDL_Keycode k = e.key.keysym.sym;
        if ((k != SDLK_ESCAPE && k != SDLK_BACKSPACE && k != SDLK_AC_BACK) || e.key.repeat) break;
        if (e.type == SDL_KEYDOWN) input.key_pressed(engine::Key::Back);
        else input.key_released(engine::Key::Back);
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED) go_background();
        else if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED) go_foreground();
        break;
    default: break;
    }
}

void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

EM_JS(void, glowup_js_first_frame, (), {
    if (Module.glowupFirstFrame) Module.glowupFirstFrame();
});
EM_JS(int, glowup_js_art_ready, (const char* screen), {
    return Module.glowupArtReady ? (Module.glowupArtReady(UTF8ToString(screen)) ? 1 : 0) : 1;
});
EM_JS(void, glowup_js_persist, (const char* file), {
    if (Module.glowupPersist) Module.glowupPersist(UTF8ToString(file));
});

void draw() {
    page->canvas->clear({0, 0, 0, 255});
    Director::get().draw(*page->canvas);
    page->canvas->present();
    frame_presented();
    if (!page->drew_first) {
        page->drew_first = true;
        glowup_js_first_frame();
    }
}

// The files of the data folder that the page keeps: each one that changed (size, time or file) since
// the last look goes to the page's storage at the end of the frame that saved it, on its own.
constexpr const char* kKeptFiles[] = {engine::SettingsStore::kFileName, "Image_Save.png"};

std::string stamp_of(const char* file) {
    struct stat st {};
    const std::string path = std::string(kDataDir) + "/" + file;
    if (stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino);
}

void note_stored_files() {
    for (const char* f : kKeptFiles) page->stored_stamps[f] = stamp_of(f);
}

void persist_if_saved() {
    for (const char* f : kKeptFiles) {
        std::string now = stamp_of(f);
        std::string& was = page->stored_stamps[f];
        if (now == was) continue;
        was = std::move(now);
        if (was != "-") glowup_js_persist(f);
    }
}

std::string screen_name();

void run_frames(int n) {
    const double t0 = emscripten_get_now();
    // A capture drawn in an earlier frame, drawn by the GPU since: its pixels, for its file.
    if (n > 0) page->read_back = page->canvas->read_back_waiting() > 0;
    page->piece_done(Page::ReadBack);
    for (int i = 0; i < n; ++i) {
        step_one_frame();
        // The test driver's steps: the captured picture's next slice of rows with each frame, from
        // the frame after its capture on.
        if (page->test && !page->canvas->read_backs_waiting()) engine::write_pngs_some(0);
    }
    page->piece_done(Page::Steps);
    if (n > 0 && !page->hidden) draw();
    page->piece_done(Page::Draw);
    const double spent = emscripten_get_now() - t0;
    if (n > 0) {
        page->work_ms_sum += spent;
        page->work_ms_max = std::max(page->work_ms_max, spent);
        ++page->work_frames;
    }
    persist_if_saved();
    page->piece_done(Page::Save);
}

// What the frame begun at `start` (ms) leaves of kFrameWorkMs: pictures let go and uploaded ahead,
// the captured picture's next rows from the frame after its capture on (a slice at least, so that
// the file is complete within half a second whatever the frames cost), pictures decoded ahead.
void between_frames(double start) {
    const auto left = [start] { return (kFrameWorkMs - (emscripten_get_now() - start)) / 1000; };
    if (left() > 0) let_go_and_upload_ahead(*page->canvas, left());
    page->piece_done(Page::LetGoAndUpload);
    // A capture of this frame is read back at the start of the next, and its writing begins in the
    // frame after that: a read-back waits for the GPU, which is as long as a frame's own work.
    if (!page->canvas->read_backs_waiting() && !page->read_back) engine::write_pngs_some(std::max(0.0, left()));
    page->read_back = false;
    page->piece_done(Page::CaptureRows);
    persist_if_saved();  // the picture whose last slice this was
    page->piece_done(Page::Save);
    // Whatever is queued: the art that came, and the pictures of the screens that can follow,
    // queued again at every scene change (and by a screen that says where it goes).
    if (!page->test && left() > 0) {
        const bool more = fetch_ahead_some(left());
        if (page->decoding_ahead && !more)
            engine::log("web: every picture decoded ahead, %.1f s after start", emscripten_get_now() / 1000.0);
        page->decoding_ahead = more;
    }
    page->piece_done(Page::DecodeAhead);
    // Then, a piece a frame, the sound: opened ahead, its effects loaded before their first play.
    if (page->preparing_sound && !page->decoding_ahead && left() > 0) {
        page->preparing_sound = page->audio->prepare_some();
        if (!page->preparing_sound) engine::log("web: the sound ready ahead, %.1f s after start", emscripten_get_now() / 1000.0);
    }
    page->piece_done(Page::Sound);
}

// One browser frame: input, the fixed steps that are due, drawing, then the work between frames.
void browser_frame() {
    if (page->test) return;  // the test driver steps the game
    const double start = emscripten_get_now();
    std::fill(std::begin(page->pieces), std::end(page->pieces), 0.0);
    page->piece_mark = start;
    pump();
    page->piece_done(Page::Input);
    const int due = page->hidden ? 0 : page->clock.advance(start / 1000.0);
    run_frames(due);
    if (page->drew_first && !page->hidden) between_frames(start);
    if (page->bench && !page->hidden) {
        const double spent = emscripten_get_now() - start;
        Page::Cost& c = page->cost_by_screen[screen_name()];
        ++c.frames;
        c.sum += spent;
        if (spent > c.max) {
            c.max = spent;
            std::copy(std::begin(page->pieces), std::end(page->pieces), std::begin(c.worst_pieces));
        }
    }
}

bool save_shot(const std::string& file) {
    if (file.find('/') != std::string::npos || file.empty()) return false;
    page->canvas->clear({0, 0, 0, 255});
    Director::get().draw(*page->canvas);
    const std::vector<uint8_t> px = page->canvas->read_pixels();
    mkdir(kShotDir, 0755);
    return engine::save_png(std::string(kShotDir) + "/" + file, page->canvas->pixel_width(),
                            page->canvas->pixel_height(), px.data());
}

std::string screen_name() {
    Screen* s = running_screen();
    return s ? s->type_name() : "(none)";
}

// The driver's calls are refused from inside a call to the page's host (the game is in the middle of
// a frame), and those that move the game or play scripts answer only in test mode.
bool refused(const char* call, bool test_only) {
    if (inside_host_call()) {
        engine::log("web: %s was called from inside a call to the page's host; refused", call);
        return true;
    }
    if (test_only && !page->test) {
        engine::log("web: %s answers only in test mode; refused", call);
        return true;
    }
    return false;
}

const char* refusal() {
    page->last_answer = "fail refused";
    return page->last_answer.c_str();
}

}  // namespace

// --- what the page's test driver calls -----------------------------------------------------------
extern "C" {

// The page wrote a file of the art into the asset folder.
EMSCRIPTEN_KEEPALIVE void glowup_art_arrived(const char* file) {
    if (!file) return;
    engine::TextureCache::get().arrived(file);
    page->decoding_ahead = !page->test;  // what the new file brings to decode ahead, between frames
    if (page->audio && page->audio->file_arrived(file)) page->preparing_sound = !page->test;
}

EMSCRIPTEN_KEEPALIVE void glowup_test_step(int frames) {
    if (refused("glowup_test_step", true)) return;
    pump();
    run_frames(std::max(0, frames));
}

EMSCRIPTEN_KEEPALIVE const char* glowup_screen() {
    if (refused("glowup_screen", false)) return refusal();
    page->last_answer = screen_name();
    return page->last_answer.c_str();
}

// Empty when the script is good, else the parse error naming the line.
EMSCRIPTEN_KEEPALIVE const char* glowup_script_load(const char* text) {
    if (refused("glowup_script_load", true)) return refusal();
    const ScriptParse parsed = parse_script(text ? text : "");
    if (!parsed.ok()) {
        page->last_answer = parsed.error;
        return page->last_answer.c_str();
    }
    StepHooks hooks;
    hooks.frames = [](int n) { glowup_test_step(n); };
    hooks.shot = save_shot;
    hooks.background = go_background;
    hooks.foreground = go_foreground;
    hooks.screen = screen_name;
    if (!page->log) page->log = std::make_unique<ScriptLog>();
    page->script = std::make_unique<ScriptSteps>(parsed.commands, *page->log, hooks);
    page->last_answer.clear();
    return page->last_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* glowup_script_next() {
    if (refused("glowup_script_next", true)) return refusal();
    page->last_answer = page->script ? page->script->next() : "fail no script loaded";
    return page->last_answer.c_str();
}

// "frames MEAN_MS MAX_MS" of the game's own work per drawn frame since the last call.
EMSCRIPTEN_KEEPALIVE const char* glowup_frame_stats() {
    if (refused("glowup_frame_stats", false)) return refusal();
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d %.3f %.3f", page->work_frames,
                  page->work_frames ? page->work_ms_sum / page->work_frames : 0.0, page->work_ms_max);
    page->work_frames = 0;
    page->work_ms_sum = page->work_ms_max = 0;
    page->last_answer = buf;
    return page->last_answer.c_str();
}

// Benchmarks of the game playing in real time: 1 keeps each browser frame's time by screen from now
// on; 0 stops.
EMSCRIPTEN_KEEPALIVE void glowup_bench_frames(int on) {
    if (refused("glowup_bench_frames", false)) return;
    page->bench = on != 0;
    if (on) page->cost_by_screen.clear();
}

// "HELD ON_CANVAS WRITING LARGEST_SLICE READ_BACK DECODED_ON_CALL WAITING SCANS_WITH_ROWS":
// the pictures the cache holds, how many of them the canvas has a copy of, how many pictures wait
// to be written to the data folder, the most pixels of pictures decoded ahead in one go between
// frames, whether a capture waits to be read back from the GPU (1) or not (0), how many pictures a
// screen decoded when it asked for them (nothing had decoded them ahead), how many pictures are
// queued to be decoded now (a scene change queues those of the screens that can follow at once,
// before any frame has had time to look), and how many slices between frames both decoded rows
// and scanned a picture's outline.
EMSCRIPTEN_KEEPALIVE const char* glowup_picture_stats() {
    if (refused("glowup_picture_stats", false)) return refusal();
    const std::vector<engine::TexturePtr> held = engine::TextureCache::get().pictures();
    int on_canvas = 0;
    for (const engine::TexturePtr& t : held) on_canvas += t && page->canvas->has_copy(*t) ? 1 : 0;
    page->last_answer = std::to_string(held.size()) + " " + std::to_string(on_canvas) + " " +
                        std::to_string(engine::png_writes_waiting()) + " " +
                        std::to_string(engine::TextureCache::get().load_costs().largest_slice) + " " +
                        (page->canvas->read_backs_waiting() ? "1" : "0") + " " +
                        std::to_string(engine::TextureCache::get().load_costs().decoded_on_call) + " " +
                        std::to_string(engine::TextureCache::get().decodes_waiting()) + " " +
                        std::to_string(engine::TextureCache::get().load_costs().scans_with_rows);
    return page->last_answer.c_str();
}

// "IN_SLICES WHOLE LARGEST_SLICE": the effects loaded ahead from samples the browser decoded, a slice
// at a time, those the mixer loaded whole, and the most samples one slice took over.
EMSCRIPTEN_KEEPALIVE const char* glowup_sound_stats() {
    if (refused("glowup_sound_stats", false)) return refusal();
    const DeferredAudio::Loads& l = page->audio->loads();
    page->last_answer = std::to_string(l.in_slices) + " " + std::to_string(l.whole) + " " + std::to_string(l.largest_slice);
    return page->last_answer.c_str();
}

// "SCREEN FRAMES MEAN_MS MAX_MS PIECES" lines, one per screen, of the frames since
// glowup_bench_frames(1); PIECES is where the worst frame's time went, "name=ms,name=ms...".
EMSCRIPTEN_KEEPALIVE const char* glowup_bench_report() {
    if (refused("glowup_bench_report", false)) return refusal();
    page->last_answer.clear();
    for (const auto& [name, c] : page->cost_by_screen) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s %d %.3f %.3f ", name.c_str(), c.frames, c.frames ? c.sum / c.frames : 0.0, c.max);
        page->last_answer += buf;
        for (int p = 0; p < Page::kPieces; ++p) {
            std::snprintf(buf, sizeof buf, "%s%s=%.2f", p ? "," : "", Page::kPieceNames[p], c.worst_pieces[p]);
            page->last_answer += buf;
        }
        page->last_answer += "\n";
    }
    return page->last_answer.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    page = new Page();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--test") page->test = true;
        else if (a == "--log-all") console_log.everything = true;
        else if (a == "--language" && i + 1 < argc) engine::set_device_language_override(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) engine::Random::shared().seed(static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10)));
    }
    // In test mode every line from the start is there for the scripts (within the runner's bound).
    if (page->test) page->log = std::make_unique<ScriptLog>();
    // The log goes to the console as plain lines (the page's standard error would make warnings).
    engine::set_stderr_logging(false);
    engine::add_log_sink([](std::string_view line) { console_log.write(line); });

    note_stored_files();  // before the first run's keys are written

    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log("web: SDL did not start (%s)", SDL_GetError());
        return 1;
    }
    // The canvas's size comes from the page (the whole viewport); SDL gives it as many pixels as the
    // screen has under it, so the picture is sharp on high-density screens.
    page->window = SDL_CreateWindow("Glowup", 0, 0, static_cast<int>(kDesignSize.width),
                                    static_cast<int>(kDesignSize.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!page->window) {
        engine::log("web: no canvas (%s)", SDL_GetError());
        return 1;
    }
    page->canvas = engine::SdlCanvas::for_window(page->window, false);
    if (!page->canvas) return 1;

    Launch launch;
    launch.data_dir = kDataDir;
    launch.asset_dir = kAssetDir;
    launch.install_host = [] {
        const int offered = install_web_host();
        engine::log("web: the page's host offers %d methods", offered);
    };
    auto audio = std::make_unique<DeferredAudio>(kAssetDir);
    page->audio = audio.get();
    launch.audio = std::move(audio);
    launch.canvas = page->canvas.get();
    // Pictures are decoded ahead between frames, while the loading screen plays; in test mode the
    // driver's steps decode what they draw.
    launch.fetch = page->test ? PictureFetch::OnDemand : PictureFetch::AheadAfterFirstFrame;
    page->decoding_ahead = !page->test;
    page->preparing_sound = !page->test;
    // No thread to write the captured picture on: it is written between frames, once the GPU has
    // drawn it and it has been read back, a frame after the capture.
    engine::set_png_writes_between_frames(true);
    set_art_check([](const std::string& screen) { return glowup_js_art_ready(screen.c_str()) != 0; });
    page->canvas->set_read_back_later(true);
    page->app = launch_game(std::move(launch));

    if (page->test) draw();  // the loading screen at once; the test driver's steps move it on
    EM_ASM({ if (Module.glowupStarted) Module.glowupStarted(); });
    emscripten_set_main_loop(browser_frame, 0, 0);
    return 0;
}
