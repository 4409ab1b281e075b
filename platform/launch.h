#pragma once
// Starting the game, the one way every front end does it — the window, the page, the headless
// runner, the benchmarks and the tests' fixtures: the data folder, the art folder, the host the
// bridge calls, the sound, the canvas, and how the pictures reach the cache ahead of the screens
// that draw them.
#include <functional>
#include <memory>
#include <string>

class GameApp;
namespace engine {
class Audio;
class SdlCanvas;
}  // namespace engine

// How the pictures of the art folder reach the cache.
enum class PictureFetch {
    // Each picture is decoded when a screen first asks for it: headless frames wait for nobody.
    OnDemand,
    // Once the first frame is on screen, the pictures of the screens that can follow the current
    // one are decoded ahead off the frame loop (on worker threads, or between frames where there
    // are none: fetch_ahead_some), and again at every scene change, so that no later screen
    // decodes on the frame loop; while a screen that can follow has not been seen yet, the art
    // folder's pictures that no screen has used are decoded ahead instead.
    AheadAfterFirstFrame,
};

struct Launch {
    std::string data_dir;                  // the settings and the captured picture; made when missing
    std::string asset_dir;                 // the art, sounds, particle files and the font
    std::function<void()> install_host;    // puts the host in place (empty: none, a host call does nothing)
    std::unique_ptr<engine::Audio> audio;  // null: the director's own recording audio
    engine::SdlCanvas* canvas = nullptr;   // where frames and captures are drawn (null: none yet)
    PictureFetch fetch = PictureFetch::OnDemand;
    // The application object the host's entry point already made (the phone's, at load), which
    // this launch starts; null: the launch makes it.
    GameApp* app = nullptr;
};

// Sets the front end up in that order and starts the game: the one application object (the
// launch's, or a new one), its surface attributes, then its start, which runs the loading screen.
// The object lives as long as the process (a fixture that launches again deletes the one before).
GameApp* launch_game(Launch launch);

// Starts decoding the first screen's pictures on worker threads (where the engine has them), from
// `asset_dir`: a front end calls it before it makes its window's renderer, the longest part of a
// start, so that the loading screen finds its pictures decoded when the launch builds it.
void decode_first_screen_ahead(const std::string& asset_dir);

// A real-time front end calls this after each frame it has put on screen; the first call starts
// fetching ahead when the launch asked for it.
void frame_presented();
// Starts fetching ahead, as the first presented frame does (a benchmark that wants the pictures
// decoded before it measures).
void start_fetching_ahead();
// Where there are no worker threads, decodes pictures waiting to be fetched ahead on the calling
// thread for up to `seconds`, a slice of a picture's rows at a time (one slice at least, and no
// further slice that what slices cost here says would end past `seconds`); false once none is
// waiting.
bool fetch_ahead_some(double seconds);

// What a real-time front end does with the time a frame leaves, `seconds` of it: frees the pictures
// the last scene change let go (half of that time at most), then hands the canvas the cache's
// pictures decoded ahead, before a screen draws them, in what remains. Returns the time left.
double let_go_and_upload_ahead(engine::SdlCanvas& canvas, double seconds);
