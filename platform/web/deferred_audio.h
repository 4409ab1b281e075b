#pragma once
// Sound on a page: browsers let a page make sound only after the player's first gesture. Until then
// this keeps what the game asked for (the music, its loop, the volumes); at the first touch, click
// or key the game's sound goes to the real sound (SDL_mixer) and the music the game asked for
// starts. Effects asked for before it are not played: nothing could have been heard. The browser's
// sound context it plays through is the page's (glowup_page.js), made while the game downloads and
// woken by that gesture: made in the touch's frame, it would hold that frame up while the browser
// opens its sound device. Between frames (prepare_some) the real sound is opened ahead on that
// held context, silent, and the effects are loaded one by one, so that neither the first touch nor
// the first play of an effect loads anything. An effect is decoded by the browser's own sound
// decoder, off the page's thread, straight to the sound's rate; its samples are then taken over a
// slice at a time, so that no frame decodes or converts a whole effect (where the browser cannot
// decode it, the mixer loads it, in one go).
// The music's file may come after the first gesture (a page streaming its art brings the sounds
// after the pictures): the music then starts when it comes.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

class DeferredAudio : public engine::Audio {
public:
    explicit DeferredAudio(std::string asset_dir) : asset_dir_(std::move(asset_dir)) {}

    // The first gesture: the game's sound is heard from now on. Later calls do nothing.
    void gesture();
    bool opened() const { return real_ != nullptr; }
    // Between frames: opens the real sound ahead (only on a context the page made: making one would
    // hold the frame up), then loads the effects of the art folder (the music aside), one piece of
    // work per call: an effect's decode begun, kSliceFrames of its samples taken over, or it handed
    // to the mixer. False once nothing is left to do.
    bool prepare_some();
    // How the effects were loaded ahead: in slices of samples decoded by the browser, or whole by
    // the mixer, and the most samples (frames of all channels) one call took over.
    struct Loads {
        int in_slices = 0, whole = 0;
        int largest_slice = 0;
    };
    const Loads& loads() const { return loads_; }
    static constexpr int kSliceFrames = 8192;
    // How long the browser's decoder is waited for before the mixer loads the effect itself.
    static constexpr double kDecodeWaitMs = 5000;
    // A file of the art that came after the folder was listed (a page streaming its art): an effect
    // is loaded ahead too, and the music the game asked for starts if it waited for its file. True
    // when there is new work for prepare_some.
    bool file_arrived(const std::string& name);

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
    bool load_effect(const std::string& file) override { return real_ && real_->load_effect(file); }

private:
    void open();
    void start_music();
    bool is_effect(const std::string& name) const;
    std::string asset_dir_;
    std::unique_ptr<engine::Audio> real_;  // opened ahead, or at the first gesture
    bool heard_ = false;                   // the first gesture came: the calls go to real_
    bool listed_ = false;
    bool sound_system_ = false;            // SDL's sound started ahead, for the mixer to open on
    std::vector<std::string> to_load_;     // effects not loaded ahead yet, the last first
    // The effect being decoded by the browser (to_load_'s last): its samples taken over so far.
    bool decoding_ = false;
    int frames_ = -1, rate_ = 0, channels_ = 0;
    double decode_began_ms_ = 0;
    std::vector<int16_t> samples_;
    Loads loads_;
    void load_whole(const std::string& name);
    std::string music_;
    bool loop_ = false, paused_ = false;
    bool music_waits_ = false;             // heard, but its file is not in the art folder yet
    float music_volume_ = 1.0f, effects_volume_ = 1.0f;
};
