// The game window's handling of SDL's events, fed through SDL's own queue: the mouse and each
// finger as touches of their own, the phone's lifecycle to the game's background and foreground,
// and the renderer's lost pictures made again after a reset of its targets or its device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/sdl_canvas.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "engine_fixture.h"
#include "platform/window_events.h"

namespace {

class RecordingApp : public engine::Application {
public:
    bool did_finish_launching() override { return true; }
    void did_enter_background() override { events.push_back("background"); }
    void will_enter_foreground() override { events.push_back("foreground"); }
    std::vector<std::string> events;
};

struct Began {
    int id;
    engine::Vec2 at;
};

class WindowEventsTest : public EngineStage {
protected:
    void SetUp() override {
        EngineStage::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        // The stage's design area of 768 by 1024 in a window of half its size, so that every
        // position is mapped, not passed through.
        window = SDL_CreateWindow("events", 0, 0, 384, 512, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        auto l = std::make_shared<engine::TouchListener>();
        l->on_began = [this](engine::Touch& t) {
            began.push_back({t.id, t.location});
            return true;
        };
        l->on_ended = [this](engine::Touch& t) { ended.push_back(t.id); };
        input().add_touch_listener(scene, l);
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        EngineStage::TearDown();
    }
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void push_type(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        push(e);
    }
    static void push_finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    static void push_mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }

    SDL_Window* window = nullptr;
    std::vector<Began> began;
    std::vector<int> ended;
};

TEST_F(WindowEventsTest, EveryFingerAndTheMouseAreTouchesOfTheirOwn) {
    WindowEvents events(window, nullptr, nullptr);
    push_finger(SDL_FINGERDOWN, 70, 0.5f, 0.25f);
    push_mouse(SDL_MOUSEBUTTONDOWN, 96, 128);
    push_finger(SDL_FINGERDOWN, 90, 0.25f, 0.75f);
    push_mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);  // the mouse SDL makes of a finger
    push_finger(SDL_FINGERUP, 70, 0.5f, 0.25f);
    push_finger(SDL_FINGERDOWN, 110, 1.0f, 1.0f);  // takes the number the first finger left
    push_mouse(SDL_MOUSEBUTTONUP, 96, 128);
    push_finger(SDL_FINGERUP, 90, 0.25f, 0.75f);
    push_finger(SDL_FINGERUP, 110, 1.0f, 1.0f);
    events.poll();

    ASSERT_EQ(began.size(), 4u);
    const Began want[] = {{2, {384, 768}}, {1, {192, 768}}, {3, {192, 256}}, {2, {768, 0}}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(began[i].id, want[i].id);
        EXPECT_FLOAT_EQ(began[i].at.x, want[i].at.x);
        EXPECT_FLOAT_EQ(began[i].at.y, want[i].at.y);
    }
    EXPECT_EQ(ended, (std::vector<int>{2, 1, 3, 2}));
}

TEST_F(WindowEventsTest, ThePhonesLifecycleSendsTheGameToTheBackgroundAndBack) {
    RecordingApp app;
    WindowEvents events(window, &app, nullptr);
    push_type(SDL_APP_WILLENTERBACKGROUND);
    push_type(SDL_APP_DIDENTERBACKGROUND);
    events.poll();
    EXPECT_TRUE(events.in_background());
    push_type(SDL_APP_WILLENTERFOREGROUND);
    push_type(SDL_APP_DIDENTERFOREGROUND);
    events.poll();
    EXPECT_FALSE(events.in_background());
    EXPECT_EQ(app.events, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_FALSE(events.quit());
    push_type(SDL_APP_TERMINATING);
    events.poll();
    EXPECT_TRUE(events.quit());
}

// The window loop draws a turn that stepped no frame only when the window asks for it.
TEST_F(WindowEventsTest, TheWindowAsksForAFrameAgainOnlyWhenWhatItShowsWasLost) {
    RecordingApp app;
    WindowEvents events(window, &app, nullptr);
    EXPECT_TRUE(events.take_redraw());  // the first frame
    EXPECT_FALSE(events.take_redraw());
    events.poll();
    EXPECT_FALSE(events.take_redraw());  // nothing happened: nothing to draw again
    for (Uint8 asks : {Uint8(SDL_WINDOWEVENT_EXPOSED), Uint8(SDL_WINDOWEVENT_SIZE_CHANGED)}) {
        SCOPED_TRACE(int(asks));
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = asks;
        e.window.windowID = SDL_GetWindowID(window);
        push(e);
        events.poll();
        EXPECT_TRUE(events.take_redraw());
        EXPECT_FALSE(events.take_redraw());
    }
    for (Uint32 asks : {Uint32(SDL_APP_DIDENTERFOREGROUND), Uint32(SDL_RENDER_TARGETS_RESET)}) {
        SCOPED_TRACE(asks);
        push_type(SDL_APP_WILLENTERBACKGROUND);
        events.poll();
        (void)events.take_redraw();
        push_type(asks);
        events.poll();
        EXPECT_TRUE(events.take_redraw());
    }
}

TEST_F(WindowEventsTest, LowMemoryLetsGoThePicturesNoScreenShows) {
    engine::TextureCache& cache = engine::TextureCache::get();
    cache.clear();
    cache.set_asset_dir(GLOWUP_ASSET_DIR);
    const std::string file = "Home-Button.png";
    std::weak_ptr<engine::Texture> held = cache.load(file);
    ASSERT_FALSE(held.expired());
    WindowEvents events(window, nullptr, nullptr);
    push_type(SDL_APP_LOWMEMORY);
    events.poll();
    EXPECT_TRUE(held.expired());
    cache.clear();
}

// A frame of the canvas drawing one picture; returns the canvas's uploads so far.
uint64_t draw_frame(engine::SdlCanvas& canvas, const engine::Texture& picture) {
    canvas.clear({0, 0, 0, 255});
    canvas.draw_texture(picture, engine::Affine::identity(), {4, 4}, {255, 255, 255, 255});
    canvas.flush();
    return canvas.uploads();
}

TEST_F(WindowEventsTest, ADeviceResetUploadsEveryPictureAgain) {
    auto canvas = engine::SdlCanvas::headless(768, 1024);
    ASSERT_NE(canvas, nullptr);
    // A shared picture, as the cache hands out: the renderer keeps its copy.
    const auto shared = std::make_shared<engine::Texture>(4, 4, std::vector<uint8_t>(4 * 4 * 4, 200), "picture");
    const engine::Texture& picture = *shared;
    WindowEvents events(window, nullptr, canvas.get());
    const uint64_t first = draw_frame(*canvas, picture);
    EXPECT_EQ(draw_frame(*canvas, picture), first);  // drawn from the renderer's copy
    push_type(SDL_RENDER_TARGETS_RESET);
    events.poll();
    EXPECT_EQ(draw_frame(*canvas, picture), first);  // the pictures outlive a reset of the targets
    push_type(SDL_RENDER_DEVICE_RESET);
    events.poll();
    EXPECT_EQ(draw_frame(*canvas, picture), first + 1);
    EXPECT_EQ(draw_frame(*canvas, picture), first + 1);
}

TEST_F(WindowEventsTest, TheCapturesReadyPictureIsMadeAgainAfterAReset) {
    for (Uint32 reset : {Uint32(SDL_RENDER_TARGETS_RESET), Uint32(SDL_RENDER_DEVICE_RESET)}) {
        SCOPED_TRACE(reset);
        auto canvas = engine::SdlCanvas::headless(768, 1024);
        ASSERT_NE(canvas, nullptr);
        WindowEvents events(window, nullptr, canvas.get());
        canvas->prepare_offscreen(768, 1024);
        for (int i = 0; i < 6 && !canvas->offscreen_ready(); ++i) {
            canvas->clear({0, 0, 0, 255});
            canvas->present();
        }
        ASSERT_TRUE(canvas->offscreen_ready());
        push_type(reset);
        events.poll();
        EXPECT_FALSE(canvas->offscreen_ready());  // what it held is gone with the reset
        for (int i = 0; i < 6 && !canvas->offscreen_ready(); ++i) {
            canvas->clear({0, 0, 0, 255});
            canvas->present();
        }
        EXPECT_TRUE(canvas->offscreen_ready());
    }
}

}  // namespace
