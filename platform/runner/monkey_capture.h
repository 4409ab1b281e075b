#pragma once
// The monkey's promise on the photo view's saved picture: "Image_Save.png" shows the look alone,
// never the completion popup (its shade, phone frame or buttons), whenever the capture is made,
// also while the popup grows or shrinks.
//
// Just before a frame in which the photo view is due to capture, the watch draws the screen twice
// as the player's picture should be (at full height, camera, background button and settings panel
// left out): once without the popup (the look alone) and once with the popup as it stands. Where the two differ are the
// popup's own pixels; after the frame, the saved picture must look like the look alone there.
#include <cstdint>
#include <string>
#include <vector>

class Screen;
class photo_view_playarea;
namespace engine {
class RenderTarget;
}

class CaptureWatch {
public:
    // Before every frame.
    void before_frame(Screen* screen);
    // After every frame: the broken promise, or empty.
    std::string after_frame(Screen* screen);

    uint64_t captures() const { return captures_; }    // captures made, on every visit
    uint64_t checked() const { return checked_; }      // saved pictures compared

private:
    photo_view_playarea* armed_ = nullptr;
    const engine::RenderTarget* seen_ = nullptr;
    std::vector<uint8_t> look_, with_popup_;
    uint64_t captures_ = 0, checked_ = 0;
};

// Of the pixels where `look` and `with_popup` differ (the popup's own), how many of the `saved`
// picture's are nearer the popup's; all three are RGBA of the same size.
struct PopupPixels {
    uint64_t popup = 0;       // pixels where the popup shows over the look
    uint64_t like_popup = 0;  // of them, those the saved picture has as the popup draws them
    bool shows_popup() const { return popup >= 64 && like_popup * 2 > popup; }
};
PopupPixels compare_with_popup(const std::vector<uint8_t>& saved, const std::vector<uint8_t>& look,
                               const std::vector<uint8_t>& with_popup);
