// A screen change waits for the next screen's art where the art arrives while the game plays: the
// screen before stays and plays, the next one comes once its art is in, or after the longest wait,
// and a screen change asked for in the meantime takes the waiting one's place.
#include <gtest/gtest.h>

#include <set>

#include "app/screen_art.h"
#include "engine/texture.h"
#include "game_fixture.h"
#include "screens/front/loading_screen.h"
#include "screens/levels/level_screen.h"

namespace {

class ScreenArtTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        set_art_check([this](const std::string& screen) {
            asked.insert(screen);
            return in.count(screen) > 0;
        });
    }
    void TearDown() override {
        set_art_check(nullptr);
        GameTest::TearDown();
    }
    std::set<std::string> in, asked;
};

TEST_F(ScreenArtTest, TheLoadingScreenPlaysOnUntilTheMenusArtIsIn) {
    open<Loading_Screen>();
    run_for(10.0);
    run_for(3.0);
    EXPECT_EQ(screen_name(), "Loading_Screen") << "the menu's art is not in: the loading screen stays";
    EXPECT_TRUE(asked.count("HelloWorld"));
    in.insert("HelloWorld");
    frames(2);
    EXPECT_EQ(screen_name(), "HelloWorld");
    EXPECT_EQ(log.count_containing("art: HelloWorld waited 3."), 1);
}

TEST_F(ScreenArtTest, ANetworkThatStallsDoesNotStrandTheChild) {
    open<Loading_Screen>();
    run_for(10.0);
    run_for(kMaxArtWait - 0.5);
    EXPECT_EQ(screen_name(), "Loading_Screen");
    run_for(1.0);
    EXPECT_EQ(screen_name(), "HelloWorld") << "after the longest wait the menu is built with what is there";
}

TEST_F(ScreenArtTest, AScreenChangeAskedForWhileOneWaitsTakesItsPlace) {
    in.insert("level_screen");
    in.insert("HelloWorld");
    level_screen* hub = open<level_screen>();
    ASSERT_NE(hub, nullptr);
    tap_node(hub->spa_entry);
    run_for(2.0);
    EXPECT_EQ(screen_name(), "level_screen") << "the spa's art is not in";
    back();
    frames(2);
    EXPECT_EQ(screen_name(), "HelloWorld");
    in.insert("spa_screen_playarea");
    run_for(kMaxArtWait + 1);
    EXPECT_EQ(screen_name(), "HelloWorld") << "the spa's wait left with the level screen";
}

}  // namespace
