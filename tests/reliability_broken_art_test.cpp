// Broken art: the whole tour played from launch with an empty asset folder, and with every asset
// file broken in turn (emptied, cut in half, replaced by garbage). The game must not crash, must
// still reach the photo view through the level screen, and must name each broken file it asked for
// in the log exactly once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "app/GameApp.h"
#include "app/screen.h"
#include "engine/particle_config.h"
#include "engine/sdl_canvas.h"
#include "engine/text_raster.h"
#include "game_fixture.h"
#include "platform/launch.h"
#include "platform/runner/tour.h"

namespace fs = std::filesystem;

namespace {

enum class Damage { Empty, Truncated, Garbage };
const char* name_of(Damage d) { return d == Damage::Empty ? "empty" : d == Damage::Truncated ? "truncated" : "garbage"; }
void PrintTo(Damage d, std::ostream* os) { *os << name_of(d); }

// How many runs share out the files for one way of breaking them: each run breaks every n-th file,
// so n runs break every file once in that way. GLOWUP_BROKEN_ART_SLICES sets n (default 6).
int slices() {
    const char* v = std::getenv("GLOWUP_BROKEN_ART_SLICES");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 6;
}

std::string ext_of(const std::string& f) { return fs::path(f).extension().string(); }

// Sounds the game asks for, passed on to the real mixer (on SDL's silent driver) so that sound
// files are read as on a phone.
class NamingAudio : public engine::Audio {
public:
    explicit NamingAudio(std::unique_ptr<engine::Audio> real) : real_(std::move(real)) {}
    void play_music(const std::string& f, bool loop) override { asked.insert(f); real_->play_music(f, loop); }
    void set_music_volume(float v) override { real_->set_music_volume(v); }
    float music_volume() const override { return real_->music_volume(); }
    void resume_music() override { real_->resume_music(); }
    void pause_music() override { real_->pause_music(); }
    int play_effect(const std::string& f, bool loop) override { asked.insert(f); return real_->play_effect(f, loop); }
    void set_effects_volume(float v) override { real_->set_effects_volume(v); }
    float effects_volume() const override { return real_->effects_volume(); }
    void stop_all_effects() override { real_->stop_all_effects(); }
    std::set<std::string> asked;

private:
    std::unique_ptr<engine::Audio> real_;
};

class BrokenArt : public GameTest {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(0);
        files_->clear();
        for (const auto& e : fs::recursive_directory_iterator(GLOWUP_ASSET_DIR))
            if (e.is_regular_file()) {
                const std::string rel = fs::relative(e.path(), GLOWUP_ASSET_DIR).generic_string();
                if (rel != "manifest.txt") files_->push_back(rel);  // the generator's list, not art
            }
        std::sort(files_->begin(), files_->end());
    }

    void SetUp() override {
        GameTest::SetUp();
        engine::set_stderr_logging(false);
        work_ = data_dir + "/assets";
        canvas_ = engine::SdlCanvas::headless(192, 256);  // small: every picture still goes through it
        ASSERT_TRUE(canvas_);
    }
    void TearDown() override {
        finish_run();
        engine::set_stderr_logging(true);
        GameTest::TearDown();
    }

    // A copy of the pack with these files broken in this way.
    void make_pack(const std::vector<std::string>& broken, Damage how, unsigned seed) {
        fs::remove_all(work_);
        fs::create_directories(work_);
        fs::copy(GLOWUP_ASSET_DIR, work_, fs::copy_options::recursive);
        std::mt19937 rng(seed);
        for (const std::string& f : broken) {
            const fs::path p = fs::path(work_) / f;
            const auto size = fs::file_size(p);
            std::string bytes;
            if (how == Damage::Truncated) {
                std::ifstream in(p, std::ios::binary);
                bytes.resize(size / 2);
                in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            } else if (how == Damage::Garbage) {
                bytes.resize(std::max<size_t>(size, 64));
                for (char& c : bytes) c = static_cast<char>(rng());
            }
            std::ofstream out(p, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }

    // From launch to the end of the tour, as the program does it; the outcome is checked by the caller.
    void play_tour(const std::string& asset_dir) {
        finish_run();
        using engine::Director;
        Director::get().reset();
        reset_globals();
        engine::TextureCache::get().clear();
        engine::ParticleConfigCache::get().clear();
        engine::close_fonts();
        auto audio = std::make_unique<NamingAudio>(engine::make_sdl_audio(asset_dir));
        audio_ = audio.get();
        Launch launch;
        launch.data_dir = data_dir;
        launch.asset_dir = asset_dir;
        launch.audio = std::move(audio);
        launch.canvas = canvas_.get();
        app_.reset(launch_game(std::move(launch)));
        RunnerHooks hooks;
        hooks.shot = [this](const std::string&) {
            canvas_->clear({0, 0, 0, 255});
            engine::Director::get().draw(*canvas_);  // drawn, not saved: the broken art goes through the canvas
            return true;
        };
        hooks.background = [this] { app_->did_enter_background(); };
        hooks.foreground = [this] { app_->will_enter_foreground(); };
        fs::remove(data_dir + "/Image_Save.png");
        tour_status_ = run_tour(data_dir + "/tour", hooks);
        gather_complaints();
    }

    void finish_run() {
        engine::Director::get().reset();  // the audio goes first, then the app
        engine::Director::get().set_canvas(nullptr);
        audio_ = nullptr;
        app_.reset();
    }

    // The loaders' complaints about files, out of everything the run logged.
    void gather_complaints() {
        complaints_.clear();
        const char* kinds[] = {"Cannot load image ", "particle file ", "audio: cannot load ", "Cannot open font "};
        for (const std::string& line : log.lines())
            if (std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return line.rfind(k, 0) == 0; }))
                complaints_.push_back(line);
    }
    // Complaints naming the file as the loaders name it.
    int times_named(const std::string& f) const {
        const std::string forms[] = {"\"" + f + "\"", "/" + f + ":", "load " + f + " ("};
        int n = 0;
        for (const std::string& line : complaints_)
            if (std::any_of(std::begin(forms), std::end(forms), [&](const std::string& s) { return line.find(s) != std::string::npos; })) ++n;
        return n;
    }

    // Whether the game asked for the file during the run.
    bool asked_for(const std::string& f) {
        const std::string e = ext_of(f);
        if (e == ".png") {
            const auto& r = engine::TextureCache::get().requested();
            return std::find(r.begin(), r.end(), f) != r.end();
        }
        if (e == ".mp3" || e == ".wav") return audio_ && audio_->asked.count(f);
        if (e == ".plist") {  // a cached effect does not grow the cache
            auto& cache = engine::ParticleConfigCache::get();
            const size_t before = cache.size();
            cache.load(engine::TextureCache::get().asset_dir() + "/" + f);
            return cache.size() == before;
        }
        return false;  // the font: only the screens the tour does not visit write text
    }

    // A broken file may still be usable (half a sound still plays); one that is not usable must
    // be named, and no file is named twice.
    static bool must_be_named(const std::string& f, Damage how) {
        const std::string e = ext_of(f);
        return how != Damage::Truncated || e == ".png" || e == ".plist";
    }

    void expect_photo_view_reached(const std::string& what) {
        const std::string name = screen_name();
        EXPECT_EQ(name, "photo_view_playarea") << what << ": the tour ended on " << name << " (tour status " << tour_status_ << ")";
    }

    static std::vector<std::string>* files_;
    std::string work_;
    std::vector<std::string> complaints_;
    std::unique_ptr<engine::SdlCanvas> canvas_;
    std::unique_ptr<GameApp> app_;
    NamingAudio* audio_ = nullptr;
    int tour_status_ = -1;
};

std::vector<std::string>* BrokenArt::files_ = new std::vector<std::string>;

TEST_F(BrokenArt, EveryFileMissingFromAnEmptyFolder) {
    fs::create_directories(work_);
    play_tour(work_);
    expect_photo_view_reached("empty asset folder");
    int asked = 0;
    for (const std::string& f : *files_) {
        const int named = times_named(f);
        EXPECT_LE(named, 1) << f << " named more than once";
        if (asked_for(f)) {
            ++asked;
            EXPECT_EQ(named, 1) << f << " is missing but not named in the log";
        }
    }
    EXPECT_GT(asked, 250) << "the tour asked for too few files to tell anything";
}

class BrokenArtSlices : public BrokenArt, public ::testing::WithParamInterface<Damage> {};

TEST_P(BrokenArtSlices, EachFileBrokenOnceInThisWay) {
    const Damage how = GetParam();
    ASSERT_GT(files_->size(), 400u);
    std::set<std::string> tried, named_when_asked, still_usable;
    int whole_tours = 0;  // tours that played every step, the spa's included
    const int n = slices();
    for (int slice = 0; slice < n; ++slice) {
        std::vector<std::string> broken;
        for (size_t i = static_cast<size_t>(slice); i < files_->size(); i += static_cast<size_t>(n)) broken.push_back((*files_)[i]);
        make_pack(broken, how, 1000u + static_cast<unsigned>(slice));
        log.clear();
        play_tour(work_);
        const std::string what = std::string(name_of(how)) + " files, slice " + std::to_string(slice);
        expect_photo_view_reached(what);
        if (tour_status_ == 0) ++whole_tours;
        for (const std::string& f : broken) {
            tried.insert(f);
            const int named = times_named(f);
            EXPECT_LE(named, 1) << what << ": " << f << " named more than once";
            const bool asked = asked_for(f);
            if (asked && must_be_named(f, how)) {
                EXPECT_EQ(named, 1) << what << ": " << f << " is broken but not named in the log";
                named_when_asked.insert(f);
            } else if (asked && named == 0) {
                still_usable.insert(f);
            }
        }
        // Files left whole are never named.
        for (size_t i = 0; i < files_->size(); ++i) {
            if (static_cast<int>(i % static_cast<size_t>(n)) == slice) continue;
            EXPECT_EQ(times_named((*files_)[i]), 0) << what << ": " << (*files_)[i];
        }
    }
    EXPECT_EQ(tried.size(), files_->size());
    EXPECT_GT(named_when_asked.size(), 250u);
    std::printf("%s: %zu files broken in %d runs (%d tours played every step), %zu of those the tour asked for named once "
                "each, %zu still usable\n",
                name_of(how), tried.size(), n, whole_tours, named_when_asked.size(), still_usable.size());
}

INSTANTIATE_TEST_SUITE_P(Ways, BrokenArtSlices, ::testing::Values(Damage::Empty, Damage::Truncated, Damage::Garbage),
                         [](const auto& info) { return std::string(name_of(info.param)); });

}  // namespace
