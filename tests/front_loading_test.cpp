// The loading screen: its ten-second show and the hand-over to the main menu.
#include <SDL.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "app/scene_factories.h"
#include "engine/builtin_host.h"
#include "front_fixture.h"
#include "platform/desktop/desktop_host.h"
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

// On the desktop the built-in host asks whether to quit. The question is put beside the game,
// which plays on behind it as on the phone: the loading screen's ten seconds run out and the main
// menu comes while the question is still open; a second back key asks nothing more; "quit" then
// posts the window's quit event, "keep playing" posts nothing.
struct ExitAnswer {
    const char* name;
    bool quit;
};
class DesktopExitQuestion : public GameTest, public ::testing::WithParamInterface<ExitAnswer> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        saved_host_ = engine::builtin_host();
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        uninstall_desktop_host();
        engine::install_builtin_host(saved_host_);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        GameTest::TearDown();
    }
    engine::BuiltinHost* saved_host_ = nullptr;
};

TEST_P(DesktopExitQuestion, TheGamePlaysOnWhileItIsAsked) {
    ASSERT_EQ(install_desktop_host(1.0f), DesktopHost::BuiltIn);
    const std::thread::id game = std::this_thread::get_id();
    std::promise<void> asked;
    std::promise<bool> answer;
    std::shared_future<bool> answered = answer.get_future().share();
    std::atomic<int> questions{0};
    std::atomic<bool> on_the_games_thread{false};
    set_desktop_exit_question([&, answered] {
        if (++questions == 1) asked.set_value();
        if (std::this_thread::get_id() == game) {
            on_the_games_thread = true;  // the game would stand still until answered
            return false;
        }
        return answered.get();
    });

    open<Loading_Screen>();
    back();
    asked.get_future().wait();
    EXPECT_FALSE(on_the_games_thread);
    back();
    run_for(10.5);
    EXPECT_EQ(screen_name(), "HelloWorld") << "the frames stopped behind the question";
    EXPECT_EQ(questions, 1);

    EXPECT_TRUE(desktop_exit_question_open());
    answer.set_value(GetParam().quit);
    while (desktop_exit_question_open()) std::this_thread::yield();
    uninstall_desktop_host();  // and the answered question's thread with it
    SDL_Event event{};
    bool quit_posted = false;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) quit_posted = true;
    EXPECT_EQ(quit_posted, GetParam().quit);
}

INSTANTIATE_TEST_SUITE_P(Answers, DesktopExitQuestion,
                         ::testing::Values(ExitAnswer{"quit", true}, ExitAnswer{"keep_playing", false}),
                         [](const ::testing::TestParamInfo<ExitAnswer>& info) { return std::string(info.param.name); });
