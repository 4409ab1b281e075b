// The loading screen: its ten-second show and the hand-over to the main menu.
#include <functional>

#include "app/scene_factories.h"
#include "front_fixture.h"
#include "screens/front/loading_screen.h"

namespace {

class LoadingScreenTest : public FrontTest {};

// What the player does during the show, every half second.
struct PlayerCase {
    const char* name;
    std::function<void(LoadingScreenTest&)> act;
    int backs;  // back presses made over the show
};
void PrintTo(const PlayerCase& c, std::ostream* os) { *os << c.name; }

class LoadingHandOver : public LoadingScreenTest, public ::testing::WithParamInterface<PlayerCase> {
public:
    void tap_at(float x, float y) { tap(x, y); }
    void press_back() { back(); }
};

TEST_P(LoadingHandOver, MainMenuTakesOverAfterTenSecondsWhateverThePlayerDoes) {
    auto& director = engine::Director::get();
    const double created = director.time();
    open<Loading_Screen>();
    auto run_until = [&](double t) { run_for(created + t - director.time()); };
    for (int i = 1; i <= 19; ++i) {  // every half second until 9.5 s
        GetParam().act(*this);
        run_until(0.5 * i);
        ASSERT_EQ(screen_name(), "Loading_Screen") << "at " << director.time() - created << " s";
    }
    run_until(9.95);
    EXPECT_EQ(screen_name(), "Loading_Screen");
    run_until(10.05);
    EXPECT_EQ(screen_name(), "HelloWorld");
    EXPECT_EQ(host_calls("extiDialog"), GetParam().backs);
    EXPECT_EQ(log.count("You pressed back button"), GetParam().backs);
}

INSTANTIATE_TEST_SUITE_P(
    Players, LoadingHandOver,
    ::testing::Values(PlayerCase{"Nothing", [](LoadingScreenTest&) {}, 0},
                      PlayerCase{"Taps", [](LoadingScreenTest& t) { static_cast<LoadingHandOver&>(t).tap_at(384, 480); }, 0},
                      PlayerCase{"Back", [](LoadingScreenTest& t) { static_cast<LoadingHandOver&>(t).press_back(); }, 19}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingScreenTest, TitleDropsInAndTheIconGrowsWhileItCycles) {
    Loading_Screen* s = open<Loading_Screen>();
    EXPECT_EQ(s->anchor(), (engine::Vec2{0.5f, 1.0f}));
    EXPECT_EQ(s->background->position(), (engine::Vec2{384, 512}));
    run_for(1.9);
    EXPECT_EQ(s->title_image->position(), (engine::Vec2{384, 1500}));
    EXPECT_LE(std::abs(s->title_image->rotation()), 5.0f);
    EXPECT_EQ(s->loading_image->scale_x(), 0.0f);
    EXPECT_NE(s->loading_image->image_file(), "Loading-1.png");  // cycling while still invisible
    run_for(2.2);  // 4.1 s
    EXPECT_NEAR(s->title_image->position().x, 384, 1e-3);
    EXPECT_NEAR(s->title_image->position().y, 800, 1e-3);
    EXPECT_GT(s->loading_image->scale_x(), 0.0f);
    EXPECT_LT(s->loading_image->scale_x(), 1.0f);
    run_for(2.0);  // 6.1 s
    EXPECT_FLOAT_EQ(s->loading_image->scale_x(), 1.0f);
    EXPECT_FLOAT_EQ(s->loading_image->scale_y(), 1.0f);
    EXPECT_EQ(s->loading_image->position(), (engine::Vec2{384, 480}));
}

}  // namespace
