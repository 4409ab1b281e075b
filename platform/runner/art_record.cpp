// Which screen uses which asset file, as the game itself plays: the headless tour through every
// screen and a stretch of the monkey's random play, each picture, sound, particle file and font put down to the screen that asked for it (the
// one being built, else the one on stage). A front end that streams its art splits the pack by it.
//
//     art_record ASSET_DIR OUT_FILE
//
// OUT_FILE, tab-separated lines: "reach SCREEN" for every screen in the order a child can first
// reach them, then "uses SCREEN FILE" in the order the files were first asked for (an empty SCREEN:
// asked for before the first screen was built).
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/design_space.h"
#include "app/screen.h"
#include "app/screen_art.h"
#include "app/screen_graph.h"
#include "engine/asset_requests.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/sdl_canvas.h"
#include "engine/texture.h"
#include "platform/launch.h"
#include "platform/runner/monkey.h"
#include "platform/runner/tour.h"

namespace {

constexpr uint64_t kMonkeyEvents = 4000;

std::vector<std::pair<std::string, std::string>> uses;
std::set<std::pair<std::string, std::string>> seen;

void note(const std::string& file) {
    if (file.empty()) return;
    std::string screen = screen_being_built();
    if (screen.empty()) {
        Screen* s = running_screen();
        screen = s ? s->type_name() : "";
    }
    if (seen.insert({screen, file}).second) uses.emplace_back(screen, file);
}

// The sounds the game plays, put down like the other files.
class NotingAudio : public engine::RecordingAudio {
public:
    void play_music(const std::string& file, bool loop) override {
        note(file);
        RecordingAudio::play_music(file, loop);
    }
    int play_effect(const std::string& file, bool loop) override {
        note(file);
        return RecordingAudio::play_effect(file, loop);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: art_record ASSET_DIR OUT_FILE\n", stderr);
        return 2;
    }
    const std::string assets = argv[1], out = argv[2];
    std::error_code ec;
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("art_record." + std::to_string(getpid()));
    std::filesystem::remove_all(data, ec);

    engine::set_stderr_logging(false);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(0);
    std::unique_ptr<engine::SdlCanvas> canvas =
        engine::SdlCanvas::headless(static_cast<int>(kDesignSize.width), static_cast<int>(kDesignSize.height));
    if (!canvas) {
        std::fputs("art_record: no software renderer\n", stderr);
        return 1;
    }
    engine::set_asset_listener(note);
    const auto start = [&] {
        engine::Director::get().reset();
        engine::TextureCache::get().clear();
        Launch launch;
        launch.data_dir = data.string();
        launch.asset_dir = assets;
        launch.audio = std::make_unique<NotingAudio>();
        launch.canvas = canvas.get();
        launch_game(std::move(launch));
    };
    RunnerHooks hooks;
    hooks.shot = [](const std::string&) { return true; };  // no pictures: only what the screens ask for
    start();
    const int status = run_tour((data / "tour").string(), hooks);
    // Then a child's random play from a fresh start, for what the tour does not touch (the sound
    // switched off, the other pages of a panel).
    start();
    run_monkey(kMonkeyEvents, 1, hooks);
    engine::set_asset_listener(nullptr);

    std::ofstream file(out + ".new");
    for (const std::string& screen : screens_in_reach_order()) file << "reach\t" << screen << "\n";
    for (const auto& [screen, f] : uses) file << "uses\t" << screen << "\t" << f << "\n";
    file.close();
    const bool written = file.good();
    if (written) std::filesystem::rename(out + ".new", out, ec);

    engine::Director::get().reset();
    canvas.reset();
    engine::TextureCache::get().clear();
    SDL_Quit();
    std::filesystem::remove_all(data, ec);
    if (!written || ec) {
        std::fprintf(stderr, "art_record: cannot write %s\n", out.c_str());
        return 1;
    }
    if (status != 0) std::fputs("art_record: the tour did not play to its end; the record holds what it reached\n", stderr);
    std::printf("art_record: %zu uses by screen\n", uses.size());
    return status;
}
