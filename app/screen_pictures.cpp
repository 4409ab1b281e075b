/*
 * Collects the file names a screen declares into three lists, in call order and with duplicates
 * kept. Numbered families are expanded into single names, and an effect file is resolved to the
 * picture it draws. Both then go through the same one-file methods as a plain name.
 */
#include "app/screen_pictures.h"

#include "engine/particle_config.h"
#include "engine/texture.h"

void ScreenPictures::opens_with_numbered(const char* pattern, int first, int last) {
    for (const std::string& f : numbered_series(pattern, first, last)) opens_with(f);
}

void ScreenPictures::may_show_numbered(const char* pattern, int first, int last) {
    for (const std::string& f : numbered_series(pattern, first, last)) may_show(f);
}

void ScreenPictures::may_pick_numbered(const char* pattern, int first, int last) {
    for (const std::string& f : numbered_series(pattern, first, last)) may_pick(f);
}

namespace {

// The effect is read as the emitter reads it (and kept, so that the first one fired reads nothing).
std::string picture_of_effect(const std::string& effect_file) {
    const std::string path = engine::TextureCache::get().asset_dir() + "/" + effect_file;
    engine::ParticleConfigPtr config = engine::ParticleConfigCache::get().load(path);
    // A config that did not load and one that carries its image inside both give an empty name,
    // which the callers skip.
    if (!config || config->has_embedded_image()) return {};
    return config->texture_file;
}

}  // namespace

void ScreenPictures::may_fire(const std::string& effect_file) {
    if (std::string file = picture_of_effect(effect_file); !file.empty()) may_show(file);
}

void ScreenPictures::opens_with_effect(const std::string& effect_file) {
    if (std::string file = picture_of_effect(effect_file); !file.empty()) opens_with(file);
}

void ScreenPictures::may_show_all_of(const ScreenPictures& other) {
    // What the other opens with counts as playing here, because it appears only after this screen
    // has opened.
    playing.insert(playing.end(), other.opening.begin(), other.opening.end());
    playing.insert(playing.end(), other.playing.begin(), other.playing.end());
    picked.insert(picked.end(), other.picked.begin(), other.picked.end());
}
