// The view: a point of the surface (window pixels, or a fraction of its width and height as touch
// screens give fingers) lands on the design point drawn there, whatever the surface's shape.
#include <gtest/gtest.h>

#include "engine/view.h"

using engine::Size;
using engine::Vec2;

struct ViewCase {
    const char* name;
    Size frame;
    Vec2 pixel;
    Vec2 design;
};

class ViewMapping : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewMapping, PixelsAndFractionsOfTheSurfaceLandOnTheSameDesignPoint) {
    const ViewCase& c = GetParam();
    engine::View view("view test");
    view.set_design_resolution({768, 1024}, engine::ResolutionPolicy::StretchToFill);
    view.set_frame_size(c.frame);
    EXPECT_EQ(view.to_design(c.pixel), c.design);
    EXPECT_EQ(view.from_surface({c.pixel.x / c.frame.width, c.pixel.y / c.frame.height}), c.design);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ViewMapping,
                         ::testing::Values(ViewCase{"same_size_top_left", {768, 1024}, {0, 0}, {0, 1024}},
                                           ViewCase{"same_size_bottom_right", {768, 1024}, {768, 1024}, {768, 0}},
                                           ViewCase{"half_size_centre", {384, 512}, {192, 256}, {384, 512}},
                                           ViewCase{"wide_window_stretched", {1536, 1024}, {384, 256}, {192, 768}},
                                           ViewCase{"tall_phone_stretched", {768, 2048}, {768, 512}, {768, 768}}),
                         [](const ::testing::TestParamInfo<ViewCase>& i) { return i.param.name; });
