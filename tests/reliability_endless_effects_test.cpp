// Endless effects: an art folder whose particle effects never end (each file says duration -1),
// played on the screens that fire effects. However long the child plucks or cheers, the effects
// alive on the screen stay a handful: the spot of a plucked hair sparkles no more, and an effect
// asked for again where one still plays is that one started over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "app/scene_factories.h"
#include "engine/particle_config.h"
#include "engine/particle_emitter.h"
#include "screens/dressup/dressup_playarea.h"
#include "screens/makeup/makeup_playarea.h"
#include "screens/photo/photo_view_playarea.h"
#include "spa_fixture.h"

namespace fs = std::filesystem;
using engine::Vec2;

namespace {

// A copy of the stock pack in `dir` whose every effect emits for ever.
void make_endless_pack(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(GLOWUP_ASSET_DIR, dir, fs::copy_options::recursive);
    const std::regex duration(R"((<key>duration</key>\s*<real>)[^<]*(</real>))");
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".plist") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        const std::string endless = std::regex_replace(text, duration, "$1-1$2");
        ASSERT_NE(endless.find("<real>-1</real>"), std::string::npos) << e.path();
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << endless;
    }
}

void use_art(const std::string& dir) {
    engine::ParticleConfigCache::get().clear();
    engine::TextureCache::get().clear();
    engine::TextureCache::get().set_asset_dir(dir);
}

// The game plays the endless pack made in the test's data folder, quietly.
void play_endless_pack(const std::string& data_dir) {
    engine::set_stderr_logging(false);
    make_endless_pack(data_dir + "/art");
    use_art(data_dir + "/art");
}

void back_to_the_stock_pack() {
    engine::set_stderr_logging(true);
    use_art(GLOWUP_ASSET_DIR);
}

int effects_of(const engine::Node& screen, const std::string& file = "") {
    int n = 0;
    for (engine::Node* c : screen.children())
        if (auto* e = dynamic_cast<engine::ParticleEmitter*>(c); e && (file.empty() || e->file() == file)) ++n;
    return n;
}

class EndlessPlucking : public SpaTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        play_endless_pack(data_dir);
        start(make_spa_scene());
        spa = dynamic_cast<S*>(running_screen());
        ASSERT_NE(spa, nullptr);
    }
    void TearDown() override {
        SpaTest::TearDown();
        back_to_the_stock_pack();
    }
};

// Ten seconds of rubbing the tweezers round the first hair, which plucks it (and whatever hair
// lies close) and then passes over plucked hairs on every move.
TEST_F(EndlessPlucking, RubbingOverPluckedHairsAddsNoEffects) {
    begin_at(13);
    const Vec2 offset = take(13);
    const Vec2 spot = spa->eyebrow_hairs[0]->position() - offset;
    for (int i = 0; i < 600; ++i) move(spot + Vec2{i % 4 < 2 ? 6.0f : -6.0f, i % 2 ? 3.0f : -3.0f});
    int plucked = 0;
    for (engine::Node* h : spa->eyebrow_hairs) plucked += h->scale() == 0.0f;
    ASSERT_EQ(spa->tool_using, 13) << "the tweezers are still at work";
    ASSERT_GE(plucked, 1);
    EXPECT_LE(effects_of(*spa, "eyebrow.plist"), plucked);
    EXPECT_GE(effects_of(*spa, "eyebrow.plist"), 1) << "an endless sparkle stays";
    EXPECT_LE(engine::ParticleEmitter::live_effects(), 6);
}

// A screen's cheers, forty times over with the pause the screen itself puts between them.
struct CheerRow {
    const char* name;
    engine::Scene* (*scene)();
    void (*cheer)(Screen&);
    int most;  // one effect per effect file on the cheer's one spot
};
void PrintTo(const CheerRow& r, std::ostream* os) { *os << r.name; }

void run_for(double seconds) { engine::Director::get().run_for(seconds); }
void cheer_makeup(Screen& s) {
    static_cast<Makeup_screen_playarea&>(s).finel_particle(0.1f);
    run_for(0.7);
}
void cheer_dressup(Screen& s) {
    static_cast<Dressup_playarea&>(s).finel_particle(0.1f);
    run_for(1.0);
}
void cheer_photo(Screen& s) {
    Finger().tap_node(static_cast<photo_view_playarea&>(s).bg_change_button);
    run_for(0.8);
}

const CheerRow kCheerRows[] = {
    {"makeup", make_makeup_scene, cheer_makeup, 3},
    {"dressup", make_dressup_scene, cheer_dressup, 3},
    {"photo", make_photo_scene, cheer_photo, 1},
};

class EndlessCheers : public GameTest, public ::testing::WithParamInterface<CheerRow> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        play_endless_pack(data_dir);
    }
    void TearDown() override {
        GameTest::TearDown();
        back_to_the_stock_pack();
    }
};

TEST_P(EndlessCheers, CheersOnOneSpotShareTheirEffects) {
    const CheerRow& row = GetParam();
    start(row.scene());
    Screen* s = running_screen();
    ASSERT_NE(s, nullptr);
    const int parts = effects_of(*s);  // what the screen shows from the start
    for (int i = 0; i < 40; ++i) row.cheer(*s);
    EXPECT_LE(effects_of(*s) - parts, row.most);
    EXPECT_GE(effects_of(*s) - parts, 1) << "endless cheers stay";
    EXPECT_LE(engine::ParticleEmitter::live_effects(), row.most);
}

INSTANTIATE_TEST_SUITE_P(Screens, EndlessCheers, ::testing::ValuesIn(kCheerRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
