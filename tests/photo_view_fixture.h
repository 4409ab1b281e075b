#pragma once
// The photo view on a headless stage, with taps aimed at its nodes wherever they are drawn.
#include "app/scene_factories.h"
#include "engine/png_writer.h"
#include "engine/render_target.h"
#include "game_fixture.h"
#include "screens/photo/photo_view_playarea.h"

class PhotoViewTest : public GameTest {
protected:
    // Pictures still being written go to disk before the writable directory is removed.
    void TearDown() override {
        engine::wait_for_png_writes();
        GameTest::TearDown();
    }
    photo_view_playarea* open_photo_view() {
        start(make_photo_scene());
        auto* s = dynamic_cast<photo_view_playarea*>(running_screen());
        EXPECT_NE(s, nullptr);
        return s;
    }
    // Where a node lies on the screen, in design points.
    static engine::Rect on_screen(const engine::Node* n) {
        return n->parent() ? n->parent()->node_to_world().apply(n->bounding_box()) : n->bounding_box();
    }
    static engine::Vec2 centre(const engine::Rect& r) {
        return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    }
    void tap_on(const engine::Node* n) {
        const engine::Vec2 c = centre(on_screen(n));
        tap(c.x, c.y);
    }
    // Camera tap, then the popup's opening bounce (0.6 s).
    void open_popup(photo_view_playarea* s) {
        tap_on(s->camera_button);
        run_for(0.7);
    }
};
