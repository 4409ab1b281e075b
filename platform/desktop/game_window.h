#pragma once
// The game's window as the desktop program opens it, shared by the program and the benchmarks
// that measure it (so that both run exactly the same set-up): SDL's video, audio and events and a
// window of the desktop's height in the game's 3:4 shape. The host and the sound come with the
// launch (platform/launch.h).
#include <string>

#include "platform/launch.h"

struct SDL_Window;

// Null, with a line on stderr, when there is no display or no window.
SDL_Window* open_game_window();

namespace engine {
class SdlCanvas;
}  // namespace engine

// The game's launch in an SDL window (null: headless), drawing on `canvas`, with no host: the sound
// through SDL in a window and recorded headless, and the pictures fetched ahead once the first
// frame is on screen in a window, on demand headless. The desktop's and the phone's launches start
// from it.
Launch window_launch(SDL_Window* window, engine::SdlCanvas* canvas, std::string data_dir, std::string asset_dir);

// The desktop game's launch in `window` (null: headless), drawing on `canvas`: the desktop host
// (its exit question asked in the window), the sound through SDL in a window and recorded
// headless, and the pictures fetched ahead once the first frame is on screen in a window, on
// demand headless.
Launch desktop_launch(SDL_Window* window, engine::SdlCanvas* canvas, float host_scale, std::string data_dir,
                      std::string asset_dir);

// What the front-end does after presenting each frame, `spent` seconds after the frame began:
// tells the launch a frame is on screen (the first starts fetching ahead), and hands the renderer pictures decoded ahead
// for as long as the frame stays within kFrameWorkSeconds, so that no screen's first frame
// uploads its whole stage.
constexpr double kFrameWorkSeconds = 0.010;
void between_frames(engine::SdlCanvas& canvas, double spent);
// Offers the renderer the pictures of the texture cache to upload within `seconds`; how many it took.
int upload_cached_pictures_ahead(engine::SdlCanvas& canvas, double seconds);
