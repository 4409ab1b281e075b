#include "platform/web/deferred_audio.h"

#include <algorithm>

#include "engine/log.h"

void DeferredAudio::gesture() {
    if (real_) return;
    real_ = engine::make_sdl_audio(asset_dir_);
    real_->set_music_volume(music_volume_);
    real_->set_effects_volume(effects_volume_);
    if (!music_.empty()) {
        real_->play_music(music_, loop_);
        if (paused_) real_->pause_music();
    }
    engine::log("audio: sound on after the first touch");
}

void DeferredAudio::play_music(const std::string& file, bool loop) {
    music_ = file;
    loop_ = loop;
    paused_ = false;
    if (real_) real_->play_music(file, loop);
}

void DeferredAudio::set_music_volume(float v) {
    music_volume_ = std::clamp(v, 0.0f, 1.0f);
    if (real_) real_->set_music_volume(v);
}

void DeferredAudio::resume_music() {
    paused_ = false;
    if (real_) real_->resume_music();
}

void DeferredAudio::pause_music() {
    paused_ = true;
    if (real_) real_->pause_music();
}

int DeferredAudio::play_effect(const std::string& file, bool loop) { return real_ ? real_->play_effect(file, loop) : 0; }

void DeferredAudio::set_effects_volume(float v) {
    effects_volume_ = std::clamp(v, 0.0f, 1.0f);
    if (real_) real_->set_effects_volume(v);
}

void DeferredAudio::stop_all_effects() {
    if (real_) real_->stop_all_effects();
}

void DeferredAudio::stop_effect(int id) {
    if (real_) real_->stop_effect(id);
}
