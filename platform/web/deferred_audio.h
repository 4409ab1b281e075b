#pragma once
// Sound on a page: browsers let a page make sound only after the player's first gesture. Until then
// this keeps what the game asked for (the music, its loop, the volumes); at the first touch, click
// or key it opens the real sound (SDL_mixer) and starts the music the game asked for. Effects asked
// for before it are not played: nothing could have been heard. The browser's sound context it plays
// through is the page's (glowup_page.js), made while the game downloads and woken by that gesture:
// made in the touch's frame, it would hold that frame up while the browser opens its sound device.
#include <memory>
#include <string>

#include "engine/audio.h"

class DeferredAudio : public engine::Audio {
public:
    explicit DeferredAudio(std::string asset_dir) : asset_dir_(std::move(asset_dir)) {}

    // The first gesture: opens the sound. Later calls do nothing.
    void gesture();
    bool opened() const { return real_ != nullptr; }

    void play_music(const std::string& file, bool loop) override;
    void set_music_volume(float v) override;
    float music_volume() const override { return music_volume_; }
    void resume_music() override;
    void pause_music() override;
    int play_effect(const std::string& file, bool loop) override;
    void set_effects_volume(float v) override;
    float effects_volume() const override { return effects_volume_; }
    void stop_all_effects() override;
    void stop_effect(int id) override;

private:
    std::string asset_dir_;
    std::unique_ptr<engine::Audio> real_;
    std::string music_;
    bool loop_ = false, paused_ = false;
    float music_volume_ = 1.0f, effects_volume_ = 1.0f;
};
