// The description page: its lines, the ad on every creation and its home button.
#include <string>

#include "app/scene_factories.h"
#include "front_fixture.h"
#include "screens/front/description_screen.h"

namespace {

class DescriptionTest : public FrontTest {};

TEST_F(DescriptionTest, EveryCreationAsksForAFullScreenAd) {
    // Two openings must count two, so a request made only once per run would fail. The log shows
    // the code was reached, the host's counter that the call arrived there.
    open<Description_screen>();
    open<Description_screen>();
    EXPECT_EQ(log.count("AppLovin_FullAd CALLED"), 2);
    EXPECT_EQ(host_calls("AppLovin_FullAd"), 2);
}

TEST_F(DescriptionTest, ShowsNineWhiteLinesWithTheSeventhOnePointSmaller) {
    Description_screen* page = open<Description_screen>();
    // One height per line, 70 apart from the top: index i sits at 750 - 70 * i, so the smaller
    // line, index 6, is at 330. The loop indexes this by kLineCount, which must not exceed nine.
    const float ys[] = {750, 680, 610, 540, 470, 400, 330, 260, 190};
    for (int i = 0; i < Description_screen::kLineCount; ++i) {
        SCOPED_TRACE(i);
        const engine::Label* line = page->description_lines[i];
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->position(), (engine::Vec2{375.01f, ys[i]}));
        EXPECT_EQ(line->font_size(), i == 6 ? 44.0f : 45.0f);
        EXPECT_EQ(line->color(), (engine::Color4B{255, 255, 255, 255}));
    }
    EXPECT_EQ(page->description_lines[0]->text(), "Glimmerina Is Waiting For you");
    EXPECT_EQ(page->description_lines[8]->text(), "Little Glimmerina");
    EXPECT_EQ(page->home_menu->position(), (engine::Vec2{75.51f, 940.27f}));
    EXPECT_EQ(page->home_menu->z_order(), 100);
}

TEST_F(DescriptionTest, HomeButtonLeadsToTheMainMenu) {
    Description_screen* page = open<Description_screen>();
    tap_node(page->home_item);
    EXPECT_EQ(audio().effects_played("play_btn.mp3"), 1);
    // The sound is checked before this frame, the new screen after it.
    frames(1);
    EXPECT_EQ(screen_name(), "HelloWorld");
}

}  // namespace
