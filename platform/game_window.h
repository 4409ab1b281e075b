#pragma once
// The game's window as the desktop program opens it, shared by the program and the benchmarks
// that measure it (so that both run exactly the same set-up): SDL's video, audio and events, a
// window of the desktop's height in the game's 3:4 shape, the host answering in it and the sound.
// Pictures are read on demand until the first frame is on screen; then decode_ahead_after_first_frame
// has those of the screens that can follow decoded off the frame loop, from then on at every
// scene change.
#include <string>

struct SDL_Window;

// Null, with a line on stderr, when there is no display or no window.
SDL_Window* open_game_window(float host_scale);

// Called by the front-end once its first frame is presented.
void decode_ahead_after_first_frame();

namespace engine {
class SdlCanvas;
}
// What the front-end does after presenting each frame, `spent` seconds after the frame began:
// starts decoding ahead after the first frame, and hands the renderer pictures decoded ahead
// for as long as the frame stays within kFrameWorkSeconds, so that no screen's first frame
// uploads its whole stage.
constexpr double kFrameWorkSeconds = 0.010;
void between_frames(engine::SdlCanvas& canvas, double spent);
// Offers the renderer the pictures of the texture cache to upload within `seconds`; how many it took.
int upload_cached_pictures_ahead(engine::SdlCanvas& canvas, double seconds);
