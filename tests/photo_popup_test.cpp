// The completion popup: the saved picture, the snapshot in its frame, the shade and the buttons.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/particle_emitter.h"
#include "engine/picture_buffers.h"
#include "engine/sdl_canvas.h"
#include "platform/launch.h"
#include "engine/image_file.h"
#include "engine/texture.h"
#include "photo_view_fixture.h"
#include "screens/front/settings_panel.h"

namespace {

constexpr int kW = 768, kH = 1024;

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything below `root` drawn as on stage.
engine::TexturePtr render(engine::Node* root) {
    engine::RenderTarget* rt = engine::RenderTarget::create(kW, kH);
    rt->capture(root);
    return rt->texture();
}

// Pixels of two pictures that differ inside a box given in design points.
int differing_in(const engine::Texture& a, const engine::Texture& b, const engine::Rect& box) {
    const int x0 = std::max(0, static_cast<int>(box.min_x()));
    const int x1 = std::min(kW, static_cast<int>(box.max_x()));
    const int y0 = std::max(0, kH - static_cast<int>(box.max_y()));
    const int y1 = std::min(kH, kH - static_cast<int>(box.min_y()));
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
            n += !std::equal(&a.pixels()[i], &a.pixels()[i] + 4, &b.pixels()[i]);
        }
    return n;
}

const engine::Rect kWhole{{0, 0}, {kW, kH}};

}  // namespace

class PhotoPopupTest : public PhotoViewTest {
protected:
    std::string picture_path() const { return data_dir + "/Image_Save.png"; }
    // The saved picture, read back from disk.
    engine::TexturePtr saved_picture() {
        const std::vector<uint8_t> bytes = file_bytes(picture_path());
        return engine::decode_image(bytes.data(), bytes.size(), "Image_Save.png");
    }
};

TEST_F(PhotoPopupTest, SavedPictureIsAnRgbaPngOfTheDesignSizeMatchingTheSnapshot) {
    photo_view_playarea* s = open<photo_view_playarea>();
    open_popup(s);
    ASSERT_NE(s->last_capture(), nullptr);
    ASSERT_TRUE(s->last_capture()->saved());

    const std::vector<uint8_t> bytes = file_bytes(picture_path());
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(bytes[24], 8);  // bits per channel
    EXPECT_EQ(bytes[25], 6);  // colour type: RGB with alpha
    engine::TexturePtr picture = saved_picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), kW);
    EXPECT_EQ(picture->height(), kH);

    // The snapshot shows the same picture, upright, in the phone frame.
    ASSERT_NE(s->snapshot, nullptr);
    ASSERT_NE(s->phone_frame, nullptr);
    EXPECT_EQ(differing_in(*picture, *s->snapshot->texture(), kWhole), 0);
    EXPECT_FALSE(s->snapshot->flip_y());
    EXPECT_EQ(s->snapshot->parent(), s->popup_layer);
    EXPECT_EQ(s->snapshot->position(), (engine::Vec2{384, 540}));
    EXPECT_FLOAT_EQ(s->snapshot->scale_x(), 0.5f);
    EXPECT_FLOAT_EQ(s->snapshot->scale_y(), 0.68f);
    EXPECT_EQ(s->phone_frame->image_file(), "IPhone_6S_Rose_Gold.png");
    EXPECT_EQ(s->phone_frame->position(), (engine::Vec2{384, 550}));
    EXPECT_FLOAT_EQ(s->phone_frame->scale(), 0.55f);
}

// The picture the child shares is the look: the camera, the background button, the video-ads
// button and the settings panel stay out of it; the stars of a background change are in it.
TEST_F(PhotoPopupTest, PictureLeavesOutTheButtonsAndThePanelButShowsTheStars) {
    photo_view_playarea* s = open<photo_view_playarea>();
    tap_node(s->bg_change_button);
    frames(10);
    ASSERT_GT(s->star_particle->live_particles(), 0);
    class Setting_Playarea* panel = Setting_Playarea1;
    ASSERT_NE(panel, nullptr);
    s->video_ads_item->stop_all_actions();  // a still look, to compare with
    engine::Node* left_out[] = {s->camera_button, s->bg_change_button, s->video_ads_item, panel->setting_item};
    engine::Node* hidden[] = {s->camera_button, s->bg_change_button, s->video_ads_menu, panel};

    // What the stage shows now, with and without the interface, and without the stars.
    const engine::TexturePtr as_shown = render(s);
    for (engine::Node* n : hidden) n->set_visible(false);
    const engine::TexturePtr without_interface = render(s);
    s->star_particle->set_visible(false);
    const engine::TexturePtr without_stars = render(s);
    s->star_particle->set_visible(true);
    for (engine::Node* n : hidden) n->set_visible(true);

    s->complete_popup(0);  // what the camera's next frame runs
    ASSERT_TRUE(s->last_capture()->saved());
    const engine::TexturePtr picture = saved_picture();
    ASSERT_NE(picture, nullptr);

    for (engine::Node* n : left_out) {
        const engine::Rect box = Finger::seen_box(n);
        EXPECT_GT(differing_in(*as_shown, *without_interface, box), 0) << n->type_name() << " is not drawn on stage";
        EXPECT_EQ(differing_in(*picture, *without_interface, box), 0) << n->type_name() << " is in the picture";
        EXPECT_TRUE(n->visible_in_tree());  // shown again after the capture
    }
    EXPECT_GT(differing_in(*picture, *without_stars, kWhole), 0);
    EXPECT_EQ(differing_in(*picture, *without_interface, kWhole), 0);
}

TEST_F(PhotoPopupTest, ShadeSwallowsTouchesAndDoesNothing) {
    photo_view_playarea* s = open<photo_view_playarea>();
    open_popup(s);
    ASSERT_NE(s->shade_item, nullptr);
    EXPECT_EQ(s->shade_item->opacity(), 150);
    audio().clear();
    log.clear();
    engine::ImageNode* shown = s->snapshot;
    for (engine::Node* beneath : {static_cast<engine::Node*>(s->camera_button), static_cast<engine::Node*>(s->bg_change_button)}) {
        const engine::Vec2 c = Finger::seen_at(beneath);
        ASSERT_TRUE(Finger::seen_box(s->shade_item).contains(c));
        tap(c.x, c.y);
        run_for(1.0);
    }
    EXPECT_TRUE(audio().calls().empty());
    EXPECT_FALSE(log.contains("AppLovin_FullAd CALLED"));
    EXPECT_EQ(s->background->image_file(), "Dress_I Pad Size.png");
    EXPECT_FLOAT_EQ(s->popup_layer->scale(), 1.0f);
    EXPECT_EQ(s->snapshot, shown);
}

TEST_F(PhotoPopupTest, ClosingAndReopeningShowsAFreshCaptureAlone) {
    photo_view_playarea* s = open<photo_view_playarea>();
    open_popup(s);
    engine::RefPtr<engine::ImageNode> old_snapshot(s->snapshot), old_frame(s->phone_frame);
    ASSERT_TRUE(old_snapshot && old_frame);
    const engine::TexturePtr old_picture = old_snapshot->texture();

    tap_node(s->close_item);
    EXPECT_EQ(s->snapshot, nullptr);
    EXPECT_EQ(s->phone_frame, nullptr);
    EXPECT_EQ(old_snapshot->parent(), nullptr);
    EXPECT_EQ(old_frame->parent(), nullptr);
    EXPECT_EQ(s->shade_item->opacity(), 0);
    run_for(0.7);
    EXPECT_FLOAT_EQ(s->popup_layer->scale(), 0.0f);

    s->character->set_visible(false);  // something to tell the two pictures apart
    open_popup(s);
    ASSERT_NE(s->snapshot, nullptr);
    EXPECT_GT(differing_in(*old_picture, *s->snapshot->texture(), kWhole), 0);
    int pictures = 0, frames_shown = 0;
    for (engine::Node* n : s->popup_layer->children()) {
        auto* img = dynamic_cast<engine::ImageNode*>(n);
        if (!img) continue;
        if (img->image_file() == "IPhone_6S_Rose_Gold.png") ++frames_shown;
        else ++pictures;
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(frames_shown, 1);
    ASSERT_TRUE(s->last_capture()->saved());
    EXPECT_EQ(differing_in(*saved_picture(), *s->snapshot->texture(), kWhole), 0);
}

// A retake lets go of the last photo before the new one is drawn: the new picture is drawn into the
// last one's memory, never a second picture of the look held beside the first.
TEST_F(PhotoPopupTest, RetakeDrawsTheNewPhotoIntoTheLastOnesMemory) {
    photo_view_playarea* s = open<photo_view_playarea>();
    open_popup(s);
    ASSERT_TRUE(s->last_capture()->saved());
    const uint8_t* first = s->last_capture()->texture()->pixels().data();
    tap_node(s->close_item);
    run_for(0.7);

    s->character->set_visible(false);
    open_popup(s);
    ASSERT_TRUE(s->last_capture()->saved());
    EXPECT_EQ(s->last_capture()->texture()->pixels().data(), first);
    EXPECT_EQ(differing_in(*saved_picture(), *s->snapshot->texture(), kWhole), 0);
}

namespace {
struct PopupButtonCase {
    engine::ImageButton* CompletionPopup::*item;
    engine::ButtonMenu* CompletionPopup::*menu;
    const char* image;
    float scale;
    float x, y;
    int z;
};
// In the order they are added to the popup.
const PopupButtonCase kPopupButtons[] = {
    {&CompletionPopup::shade_item, &CompletionPopup::shade_menu, "black_bg.png", 10, 384, 512, 0},
    {&CompletionPopup::level_item, &CompletionPopup::level_menu, "Menu-Button.png", 0.8f, 100, 900, 0},
    {&CompletionPopup::facebook_item, &CompletionPopup::facebook_menu, "FaceBook_sharing.png", 0.8f, 260, 280, 500},
    {&CompletionPopup::popup_video_item, &CompletionPopup::popup_video_menu, "video_ads_button.png", 0.8f, 390, 280, 500},
    {&CompletionPopup::twitter_item, &CompletionPopup::twitter_menu, "Twitter_sharing.png", 0.8f, 510, 280, 500},
    {&CompletionPopup::close_item, &CompletionPopup::close_menu, "Setting_close.png", 0.5f, 610, 950, 0},
};
}  // namespace

TEST_F(PhotoPopupTest, PopupButtonsStandInTheirOrderAndPlaces) {
    photo_view_playarea* s = open<photo_view_playarea>();
    open_popup(s);
    const auto& kids = s->popup_layer->children();
    size_t last = 0;
    for (const PopupButtonCase& b : kPopupButtons) {
        SCOPED_TRACE(b.image);
        engine::ButtonMenu* menu = s->popup.*b.menu;
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ((s->popup.*b.item)->parent(), menu);
        EXPECT_EQ((s->popup.*b.item)->normal_image(), b.image);
        EXPECT_FLOAT_EQ((s->popup.*b.item)->scale(), b.scale);
        EXPECT_EQ(menu->position(), (engine::Vec2{b.x, b.y}));
        EXPECT_EQ(menu->z_order(), b.z);
        const size_t at = std::find(kids.begin(), kids.end(), menu) - kids.begin();
        ASSERT_LT(at, kids.size());
        EXPECT_GT(at, last);  // after the snapshot, the frame and the buttons before it
        last = at;
    }
}

TEST_F(PhotoPopupTest, SharingAndVideoButtonsCallTheHostAndLeaveThePopupOpen) {
    struct Case {
        engine::ImageButton* CompletionPopup::*item;
        const char* host_log;
    };
    const Case cases[] = {{&CompletionPopup::facebook_item, "ShareFb"},
                          {&CompletionPopup::twitter_item, "shareTwitter"},
                          {&CompletionPopup::popup_video_item, "showVideo"}};
    photo_view_playarea* s = open<photo_view_playarea>();
    open_popup(s);
    int clicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host_log);
        tap_node(s->popup.*c.item);
        EXPECT_EQ(audio().effects_played("click.mp3"), ++clicks);
        EXPECT_EQ(log.count(c.host_log), 1);
        EXPECT_TRUE(Screen::input_is_on());
        EXPECT_FLOAT_EQ(s->popup_layer->scale(), 1.0f);
        EXPECT_NE(s->snapshot, nullptr);
    }
    // The picture offered for sharing is whole on disk once a sharing button acts, even on the
    // very frame the popup appears.
    tap_node(s->close_item);
    run_for(0.7);
    std::filesystem::remove(picture_path());
    tap_node(s->camera_button);
    s->popup.facebook(nullptr);
    const engine::TexturePtr picture = saved_picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(differing_in(*picture, *s->snapshot->texture(), kWhole), 0);
}

TEST_F(PhotoPopupTest, MenuButtonLeadsToTheLevelSelection) {
    photo_view_playarea* s = open<photo_view_playarea>();
    open_popup(s);
    tap_node(s->level_item);
    EXPECT_EQ(audio().effects_played("click.mp3"), 1);
    frames(1);
    EXPECT_EQ(screen_name(), "level_screen");
}

// A camera tap while the popup is still growing (a second tap just after the first) or still
// shrinking (a retake just after Close) saves the look alone: nothing of the popup in the picture.
// A camera tap while the popup grows is under the popup and does nothing; a retake while the
// closed popup still shrinks (the child's next tap after Close, past the closing gesture) saves
// the look alone, never the popup on its way out.
TEST_F(PhotoPopupTest, CaptureWhileThePopupMovesSavesTheLookAlone) {
    struct Case {
        const char* name;
        bool closes_first;  // the popup is open and closed first; otherwise the first tap opens it
        double gap;         // seconds from the first tap, or from Close, to the next camera tap
        bool reaches;       // whether that tap reaches the camera
        int opening_taps = 1;  // camera taps, one after the other, that opened the popup first
    };
    const Case cases[] = {
        {"second camera tap 0.1 s after the first", false, 0.1, false},
        {"camera tap 0.2 s after Close, the same gesture", true, 0.2, false},
        {"retake 0.4 s after Close", true, 0.4, true},
        {"retake 0.5 s after Close", true, 0.5, true},
        {"retake 0.55 s after Close", true, 0.55, true},
        {"retake 0.4 s after Close of a popup asked for by a double tap", true, 0.4, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        [&] {
            photo_view_playarea* s = open<photo_view_playarea>();
            s->video_ads_item->stop_all_actions();  // a still look, to compare with
            if (c.closes_first) {
                for (int i = 1; i < c.opening_taps; ++i) tap_node(s->camera_button);
                open_popup(s);
                tap_node(s->close_item);
            } else {
                tap_node(s->camera_button);
            }
            run_for(c.gap - 2.0 / 60);
            const float popup_scale = s->popup_layer->scale();
            EXPECT_GT(popup_scale, 0.0f);
            EXPECT_NE(popup_scale, 1.0f) << "the popup is not moving";
            engine::RenderTarget* before = s->last_capture();
            tap_node(s->camera_button);
            if (!c.reaches) {
                EXPECT_EQ(audio().effects_played("camera_Click.wav"), 1) << "the tap reached the camera";
                EXPECT_EQ(s->last_capture(), before);
                run_for(0.8);
                EXPECT_FLOAT_EQ(s->popup_layer->scale(), c.closes_first ? 0.0f : 1.0f);
                return;
            }
            ASSERT_EQ(audio().effects_played("camera_Click.wav"), 2) << "the camera tap did not reach the camera";
            ASSERT_TRUE(s->last_capture()->saved());

            // The look as the stage shows it without the camera, the background button, the
            // video-ads button, the panel and the popup.
            engine::Node* interface[] = {s->camera_button, s->bg_change_button, s->video_ads_menu, Setting_Playarea1,
                                         s->popup_layer};
            for (engine::Node* n : interface) n->set_visible(false);
            const engine::TexturePtr look = render(s);
            for (engine::Node* n : interface) n->set_visible(true);
            const engine::TexturePtr picture = saved_picture();
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(differing_in(*picture, *look, kWhole), 0);
            EXPECT_EQ(differing_in(*s->snapshot->texture(), *look, kWhole), 0);
            run_for(0.8);
            EXPECT_FLOAT_EQ(s->popup_layer->scale(), 1.0f) << "the popup does not stay open";
        }();
        TearDown();
    }
}

// Under the host's banner scale the screen is drawn shorter, but the saved picture and the popup's
// snapshot are the whole look, unsquashed, exactly as at full height.
TEST_F(PhotoPopupTest, UnderTheHostsBannerScaleThePictureIsTheWholeLookAsAtFullHeight) {
    auto picture_at = [this](float host_scale) {
        engine::TexturePtr picture;
        SetUp();
        [&] {
            scale_view = host_scale;
            photo_view_playarea* s = open<photo_view_playarea>();
            frames(2);
            ASSERT_FLOAT_EQ(s->engine::Node::scale_y(), host_scale);
            s->video_ads_item->stop_all_actions();  // the same still look in both runs
            open_popup(s);
            ASSERT_TRUE(s->last_capture()->saved());
            picture = saved_picture();
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->width(), kW);
            EXPECT_EQ(picture->height(), kH);
            EXPECT_EQ(differing_in(*picture, *s->snapshot->texture(), kWhole), 0);
        }();
        TearDown();
        return picture;
    };
    const engine::TexturePtr full = picture_at(1.0f);
    const engine::TexturePtr banner = picture_at(0.85f);
    ASSERT_TRUE(full && banner);
    EXPECT_EQ(differing_in(*banner, *full, kWhole), 0);
    // No see-through strip at the bottom: the background reaches the last row.
    int clear = 0;
    for (int x = 0; x < kW; ++x) clear += banner->pixels()[(static_cast<size_t>(kH - 1) * kW + x) * 4 + 3] == 0;
    EXPECT_EQ(clear, 0);
}

// Quick double taps on the camera, opened and closed again and again, leave the view around the
// phone as dim as one tap does: no second shade is left behind at its dimming.
struct CameraDoubleTaps {
    int rounds;      // double taps, each followed by Close
    int gap_frames;  // between the two taps of each (0: both within one frame)
};
class CameraDoubleTap : public PhotoPopupTest, public ::testing::WithParamInterface<CameraDoubleTaps> {
protected:
    // The colour of the view at design (20, 1000), beside the phone, with the popup open.
    std::vector<uint8_t> dimming(photo_view_playarea* s) {
        const engine::TexturePtr shown = render(s);
        const size_t i = (static_cast<size_t>(kH - 1000) * kW + 20) * 4;
        return {shown->pixels().begin() + static_cast<long>(i), shown->pixels().begin() + static_cast<long>(i) + 4};
    }
    void double_tap(photo_view_playarea* s, int gap) {
        Finger f;
        const engine::Vec2 camera = Finger::seen_at(s->camera_button);
        if (gap == 0) {
            f.touch(camera);
            f.lift();
            f.touch(camera);
            f.lift();
            frames(1);
            return;
        }
        f.tap(camera);
        frames(gap);
        f.tap(camera);
    }
};

TEST_P(CameraDoubleTap, LeavesTheDimmingOfOneTap) {
    const CameraDoubleTaps c = GetParam();
    photo_view_playarea* one = open<photo_view_playarea>();
    open_popup(one);
    const std::vector<uint8_t> once = dimming(one);

    photo_view_playarea* s = open<photo_view_playarea>();
    for (int r = 0; r < c.rounds; ++r) {
        double_tap(s, c.gap_frames);
        run_for(0.7);
        EXPECT_EQ(dimming(s), once) << "after double tap " << r + 1;
        tap_node(s->close_item);
        run_for(1.0);
    }
    open_popup(s);
    EXPECT_EQ(dimming(s), once);
    EXPECT_EQ(audio().effects_played("camera_Click.wav"), 1 + c.rounds + 1);
}

INSTANTIATE_TEST_SUITE_P(Taps, CameraDoubleTap,
                         ::testing::Values(CameraDoubleTaps{1, 0}, CameraDoubleTaps{1, 2}, CameraDoubleTaps{4, 0},
                                           CameraDoubleTaps{4, 2}),
                         [](const ::testing::TestParamInfo<CameraDoubleTaps>& info) {
                             return std::to_string(info.param.rounds) + "_double_taps_" + std::to_string(info.param.gap_frames) +
                                    "_frames_apart";
                         });

// The view drawn on a canvas of its own, frame by frame, as the window draws it.
class DrawnPhotoPopupTest : public PhotoPopupTest {
protected:
    void SetUp() override {
        PhotoPopupTest::SetUp();
        canvas = engine::SdlCanvas::headless(kW, kH);
        ASSERT_NE(canvas, nullptr);
        engine::Director::get().set_canvas(canvas.get());
    }
    void TearDown() override {
        engine::wait_for_png_writes();
        engine::Director::get().reset();
        engine::Director::get().set_canvas(nullptr);
        PhotoPopupTest::TearDown();
    }
    void frame() {
        frames(1);
        canvas->clear({0, 0, 0, 255});
        engine::Director::get().draw(*canvas);
        canvas->present();
    }
    std::unique_ptr<engine::SdlCanvas> canvas;
};

// In the window, the frames after the capture draw the popup as it pops in: its pictures were
// handed to the renderer in the view's frames before the tap, so those frames upload none.
TEST_F(DrawnPhotoPopupTest, PopupPicturesReachTheCanvasBeforeTheCameraIsTapped) {
    photo_view_playarea* s = open<photo_view_playarea>();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 30; ++i) {
        frame();
        let_go_and_upload_ahead(*canvas, 1.0);  // the time a quiet frame leaves
    }
    const uint64_t before = canvas->uploads();
    tap_node(s->camera_button);
    for (int i = 0; i < 45; ++i) frame();  // the capture and the popup's bounce, one after another
    EXPECT_NE(s->phone_frame, nullptr);
    EXPECT_EQ(canvas->uploads(), before) << "the popup's pictures were uploaded in the frames that first drew them";
}

// What the camera keeps ready (the picture to draw into, the read-back's buffers, the writer's
// scratch memory) is held while the view is on stage and goes with it; the next visit has it
// ready again.
TEST_F(DrawnPhotoPopupTest, WhatTheCameraKeptReadyGoesWhenTheViewLeaves) {
    auto held = [&] {
        return std::vector<bool>{canvas->offscreen_ready(), engine::picture_buffers_kept_bytes() > 0,
                                 engine::png_scratch_bytes() > 0};
    };
    const std::vector<bool> all{true, true, true}, none{false, false, false};
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        photo_view_playarea* s = open<photo_view_playarea>();
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < 30; ++i) frame();
        engine::wait_for_png_writes();  // the writer's warm-up
        EXPECT_EQ(held(), all) << "ready for the picture while the view is on stage";
        tap_node(s->camera_button);
        for (int i = 0; i < 45; ++i) frame();
        ASSERT_NE(s->level_item, nullptr);
        engine::wait_for_png_writes();
        tap_node(s->level_item);
        for (int i = 0; i < 5; ++i) frame();
        ASSERT_EQ(screen_name(), "level_screen");
        EXPECT_EQ(held(), none) << "kept after the view left";
    }
}
