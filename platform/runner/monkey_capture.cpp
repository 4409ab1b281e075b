#include "platform/runner/monkey_capture.h"

#include <algorithm>
#include <cstdlib>

#include "app/globals.h"
#include "engine/image_file.h"
#include "engine/ref.h"
#include "engine/render_target.h"
#include "engine/settings_store.h"
#include "screens/front/settings_panel.h"
#include "screens/photo/photo_view_playarea.h"

namespace {

constexpr int kWidth = 768, kHeight = 1024;
constexpr int kPopupDifference = 32;  // in any channel, of 255

// The screen drawn as the capture draws it, with or without the popup.
std::vector<uint8_t> draw(photo_view_playarea& p, bool popup) {
    engine::RefPtr<engine::RenderTarget> target(engine::RenderTarget::create(kWidth, kHeight));
    engine::Node* kept_out[] = {p.camera_button, p.bg_change_button, Setting_Playarea1, popup ? nullptr : p.popup_layer};
    bool was_visible[4] = {};
    for (int i = 0; i < 4; ++i)
        if (kept_out[i]) {
            was_visible[i] = kept_out[i]->visible();
            kept_out[i]->set_visible(false);
        }
    // At full height, as the player's picture is: the host's banner strip shortens the screen only.
    const float shown_x = p.engine::Layer::scale_x(), shown_y = p.engine::Layer::scale_y();
    p.set_scale(p.scale_x, p.scale_y);
    target->capture(&p);
    p.set_scale(shown_x, shown_y);
    for (int i = 0; i < 4; ++i)
        if (kept_out[i]) kept_out[i]->set_visible(was_visible[i]);
    if (!target->texture()) return {};
    return target->texture()->pixels();
}

int difference(const uint8_t* a, const uint8_t* b) {
    int d = 0;
    for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(a[c] - b[c]));
    return d;
}

}  // namespace

PopupPixels compare_with_popup(const std::vector<uint8_t>& saved, const std::vector<uint8_t>& look,
                               const std::vector<uint8_t>& with_popup) {
    PopupPixels r;
    if (saved.size() != look.size() || look.size() != with_popup.size()) return r;
    for (size_t i = 0; i + 3 < look.size(); i += 4) {
        if (difference(&look[i], &with_popup[i]) <= kPopupDifference) continue;
        ++r.popup;
        if (difference(&saved[i], &with_popup[i]) < difference(&saved[i], &look[i])) ++r.like_popup;
    }
    return r;
}

void CaptureWatch::before_frame(Screen* screen) {
    auto* p = dynamic_cast<photo_view_playarea*>(screen);
    if (!p || !p->is_scheduled(&photo_view_playarea::complete_popup)) return;
    armed_ = p;
    look_ = draw(*p, false);
    with_popup_ = draw(*p, true);
}

std::string CaptureWatch::after_frame(Screen* screen) {
    photo_view_playarea* armed = armed_;
    armed_ = nullptr;
    // The drawings stand for this frame's capture only: gone with this check, memory and all.
    struct Forget {
        std::vector<uint8_t>& look;
        std::vector<uint8_t>& with_popup;
        ~Forget() {
            std::vector<uint8_t>().swap(look);
            std::vector<uint8_t>().swap(with_popup);
        }
    } forget{look_, with_popup_};
    auto* p = dynamic_cast<photo_view_playarea*>(screen);
    if (!p) {
        seen_ = nullptr;
        return "";
    }
    engine::RenderTarget* capture = p->last_capture();
    if (!capture || capture == seen_) return "";
    seen_ = capture;
    ++captures_;
    // A capture the watch did not see coming cannot be compared with anything: the watch would be
    // blind to whatever it saved, so it is a broken promise of its own.
    if (armed != p) {
        ++unchecked_;
        return "a capture the watch did not see coming (not made by the scheduled complete_popup)";
    }
    if (look_.empty() || with_popup_.empty()) {
        ++unchecked_;
        return "the watch could not draw the look before the capture";
    }
    if (!capture->saved()) return "the photo view's capture was not saved";
    const std::string path = engine::SettingsStore::shared()->dir() + "/Image_Save.png";
    std::vector<uint8_t> bytes;
    if (engine::read_whole_file(path, bytes) != engine::ReadResult::Ok) return "no saved picture at " + path;
    const engine::TexturePtr saved = engine::decode_image(bytes.data(), bytes.size(), "Image_Save.png");
    std::vector<uint8_t>().swap(bytes);  // the file is read
    if (!saved) return "the saved picture cannot be read";
    if (saved->width() != kWidth || saved->height() != kHeight)
        return "the saved picture is " + std::to_string(saved->width()) + "x" + std::to_string(saved->height()) + ", not 768x1024";
    ++checked_;
    const PopupPixels seen = compare_with_popup(saved->pixels(), look_, with_popup_);
    if (seen.shows_popup())
        return "the saved picture shows the popup (" + std::to_string(seen.like_popup) + " of its " + std::to_string(seen.popup) +
               " pixels)";
    return "";
}
