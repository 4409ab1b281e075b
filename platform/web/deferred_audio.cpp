#include "platform/web/deferred_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <filesystem>

#include "engine/log.h"

namespace {

// The page made the browser's sound context ahead (SDL's sound for the browser takes it from there).
EM_JS(int, glowup_js_sound_made, (), { return Module.SDL2 && Module.SDL2.audioContext ? 1 : 0; });

}  // namespace

void DeferredAudio::open() {
    real_ = engine::make_sdl_audio(asset_dir_);
    real_->set_music_volume(music_volume_);
    real_->set_effects_volume(effects_volume_);
}

void DeferredAudio::gesture() {
    if (heard_) return;
    heard_ = true;
    if (!real_) open();
    real_->set_music_volume(music_volume_);
    real_->set_effects_volume(effects_volume_);
    start_music();
    engine::log("audio: sound on after the first touch");
}

// The music the game asked for, once heard: now when its file is in, else when it comes.
void DeferredAudio::start_music() {
    music_waits_ = false;
    if (music_.empty()) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(asset_dir_) / music_, ec)) {
        music_waits_ = true;
        engine::log("audio: %s starts when its file comes", music_.c_str());
        return;
    }
    real_->play_music(music_, loop_);
    if (paused_) real_->pause_music();
}

bool DeferredAudio::is_effect(const std::string& name) const {
    const std::string ext = std::filesystem::path(name).extension().string();
    return (ext == ".mp3" || ext == ".wav") && name != music_;
}

bool DeferredAudio::file_arrived(const std::string& name) {
    if (music_waits_ && name == music_) start_music();
    if (!listed_ || !is_effect(name)) return false;  // a listing still to come finds it
    if (std::find(to_load_.begin(), to_load_.end(), name) == to_load_.end()) to_load_.insert(to_load_.begin(), name);
    return true;
}

bool DeferredAudio::prepare_some() {
    if (!real_) {
        if (!glowup_js_sound_made()) return false;
        open();
        return true;
    }
    if (!listed_) {
        listed_ = true;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(asset_dir_, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (is_effect(name)) to_load_.push_back(name);
        }
        std::sort(to_load_.rbegin(), to_load_.rend());
    }
    if (to_load_.empty()) return false;
    real_->load_effect(to_load_.back());
    to_load_.pop_back();
    return !to_load_.empty();
}

void DeferredAudio::play_music(const std::string& file, bool loop) {
    music_ = file;
    loop_ = loop;
    paused_ = false;
    if (heard_) start_music();
}

void DeferredAudio::set_music_volume(float v) {
    music_volume_ = std::clamp(v, 0.0f, 1.0f);
    if (heard_) real_->set_music_volume(v);
}

void DeferredAudio::resume_music() {
    paused_ = false;
    if (heard_) real_->resume_music();
}

void DeferredAudio::pause_music() {
    paused_ = true;
    if (heard_) real_->pause_music();
}

int DeferredAudio::play_effect(const std::string& file, bool loop) { return heard_ ? real_->play_effect(file, loop) : 0; }

void DeferredAudio::set_effects_volume(float v) {
    effects_volume_ = std::clamp(v, 0.0f, 1.0f);
    if (heard_) real_->set_effects_volume(v);
}

void DeferredAudio::stop_all_effects() {
    if (heard_) real_->stop_all_effects();
}

void DeferredAudio::stop_effect(int id) {
    if (heard_) real_->stop_effect(id);
}
