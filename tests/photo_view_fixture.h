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
    // Camera tap, then the popup's opening bounce (0.6 s).
    void open_popup(photo_view_playarea* s) {
        tap_node(s->camera_button);
        run_for(0.7);
    }
};
