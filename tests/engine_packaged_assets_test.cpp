// The game's assets read from inside an app package instead of a folder on disk: an asset pack
// served from memory through SDL's streams, as a phone's package serves its assets. Pictures,
// particle effects, fonts and sounds come from it under the package root, with the same size
// limits as on disk; paths on disk keep their refusals of what is not a file; the pictures the
// screens name are decoded ahead from it, though a package has no folder to list.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "engine/file_reading.h"
#include "engine/particle_config.h"
#include "engine/text_raster.h"
#include "engine/texture.h"

namespace {

const char* const kPackedFiles[] = {"Home-Button.png", "ExplodingRing.plist", "fonts/Marker Felt.ttf", "click.mp3"};

class PackagedAssets : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kPackedFiles) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(engine::read_regular_file(std::string(GLOWUP_ASSET_DIR) + "/" + name, 64 << 20, bytes).ok()) << name;
            pack_[name] = std::move(bytes);
        }
        engine::set_package_opener([this](const std::string& name) -> SDL_RWops* {
            ++opened_;
            auto it = pack_.find(name);
            return it == pack_.end() ? nullptr : SDL_RWFromConstMem(it->second.data(), int(it->second.size()));
        });
        engine::TextureCache::get().clear();
        engine::TextureCache::get().set_asset_dir(engine::kPackagedRoot);
    }
    void TearDown() override {
        engine::set_package_opener(nullptr);
        engine::TextureCache::get().clear();
        engine::TextureCache::get().set_asset_dir(GLOWUP_ASSET_DIR);
    }
    std::map<std::string, std::vector<uint8_t>> pack_;
    int opened_ = 0;
};

TEST_F(PackagedAssets, EveryKindOfAssetIsReadFromThePackage) {
    const engine::TexturePtr picture = engine::TextureCache::get().load("Home-Button.png");
    EXPECT_FALSE(picture->is_placeholder());
    const engine::TexturePtr on_disk_size = [] {
        engine::TextureCache::get().set_asset_dir(GLOWUP_ASSET_DIR);
        return engine::TextureCache::get().load("Home-Button.png");
    }();
    EXPECT_EQ(picture->width(), on_disk_size->width());
    EXPECT_EQ(picture->height(), on_disk_size->height());

    EXPECT_NE(engine::load_particle_config(std::string(engine::kPackagedRoot) + "/ExplodingRing.plist"), nullptr);

    engine::FileCheck check;
    SDL_RWops* sound = engine::rw_open_regular_file(std::string(engine::kPackagedRoot) + "/click.mp3", check);
    ASSERT_NE(sound, nullptr) << check.why;
    EXPECT_EQ(SDL_RWsize(sound), Sint64(pack_["click.mp3"].size()));
    SDL_RWclose(sound);

    engine::TextureCache::get().set_asset_dir(engine::kPackagedRoot);
    const int before = opened_;
    EXPECT_NE(engine::render_text("Play", "fonts/Marker Felt.ttf", 30, {255, 255, 255, 255}), nullptr);
    EXPECT_GT(opened_, before);
}

TEST_F(PackagedAssets, PicturesTheScreensNameAreDecodedAheadFromThePackage) {
    auto& cache = engine::TextureCache::get();
    cache.may_follow("menu", "hub");
    cache.name_pictures("menu", {}, {});
    cache.name_pictures("hub", {"Home-Button.png"}, {});
    cache.screen_changed("menu");
    cache.decode_ahead_folder();
    cache.wait_until_decoded();
    const std::vector<engine::TexturePtr> ahead = cache.pictures();
    ASSERT_EQ(ahead.size(), 1u) << "the hub's picture is decoded ahead while the menu plays";
    EXPECT_EQ(ahead[0]->name(), "Home-Button.png");
    const uint64_t decoded = cache.load_costs().decoded_on_call;
    EXPECT_FALSE(cache.load("Home-Button.png")->is_placeholder());
    EXPECT_EQ(cache.load_costs().decoded_on_call, decoded);
}

TEST_F(PackagedAssets, LimitsAndMissingFilesAreAsOnDisk) {
    std::vector<uint8_t> bytes;
    const std::string plist = std::string(engine::kPackagedRoot) + "/ExplodingRing.plist";
    EXPECT_TRUE(engine::read_regular_file(plist, 1 << 20, bytes).ok());
    EXPECT_EQ(bytes, pack_["ExplodingRing.plist"]);
    const engine::FileCheck small = engine::read_regular_file(plist, 16, bytes);
    EXPECT_EQ(small.status, engine::FileStatus::TooLarge);
    EXPECT_TRUE(bytes.empty());
    const engine::FileCheck missing = engine::read_regular_file(std::string(engine::kPackagedRoot) + "/nothing.png", 1 << 20, bytes);
    EXPECT_EQ(missing.status, engine::FileStatus::Missing);
    EXPECT_EQ(missing.why, "not found");
}

TEST_F(PackagedAssets, FilesOnDiskKeepTheirRefusals) {
    std::vector<uint8_t> bytes;
    const engine::FileCheck device = engine::read_regular_file("/dev/zero", 1 << 20, bytes);
    EXPECT_EQ(device.status, engine::FileStatus::NotAFile);
    EXPECT_EQ(device.why, "a character device, not a file");
    engine::FileCheck check;
    EXPECT_EQ(engine::rw_open_regular_file("/dev/zero", check), nullptr);
    EXPECT_EQ(check.status, engine::FileStatus::NotAFile);
    EXPECT_EQ(opened_, 0);  // nothing on disk was asked of the package
}

}  // namespace
