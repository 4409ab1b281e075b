#pragma once
// Sound: one background music track and any number of sound effects, by file name.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Audio {
public:
    virtual ~Audio() = default;
    virtual void play_music(const std::string& file, bool loop) = 0;
    virtual void set_music_volume(float v) = 0;   // 0..1
    virtual float music_volume() const = 0;
    virtual void resume_music() = 0;
    virtual void pause_music() = 0;
    // Returns an id (0 when nothing plays, e.g. a missing file).
    virtual int play_effect(const std::string& file, bool loop = false) = 0;
    virtual void set_effects_volume(float v) = 0; // 0..1
    virtual float effects_volume() const = 0;
    virtual void stop_all_effects() = 0;
    // Stops the one effect that play_effect returned `id` for (0: nothing). A back-end that cannot
    // stop a single effect stops them all.
    virtual void stop_effect(int id) {
        if (id != 0) stop_all_effects();
    }
};

// One call made on the audio, as the recording back-end keeps it.
struct AudioCall {
    std::string op;      // "play_music", "music_volume", "resume_music", "pause_music", "play_effect",
                         // "effects_volume", "stop_all_effects", "stop_effect"
    std::string file;    // for play_*, and the file of the stopped effect
    bool loop = false;
    float value = 0;     // for *_volume the volume asked for; for play_effect / play_music the effects /
                         // music volume in force at the time (volumes in force are clamped to 0..1)
};

// Keeps every call; plays nothing. Used by tests and by headless runs.
class RecordingAudio : public Audio {
public:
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

    const std::vector<AudioCall>& calls() const { return calls_; }
    // The files of the looping effects that would still be playing now.
    std::vector<std::string> loops_playing() const;
    void clear() { calls_.clear(); }
    // Effects played with `file` (any volume) / audible ones (effects volume above 0).
    int effects_played(const std::string& file) const;
    int effects_audible(const std::string& file) const;
    bool music_playing() const { return music_playing_; }
    const std::string& music_file() const { return music_file_; }

private:
    std::vector<AudioCall> calls_;
    float music_volume_ = 1, effects_volume_ = 1;
    bool music_playing_ = false;
    std::string music_file_;
    int next_id_ = 1;
    std::vector<std::pair<int, std::string>> loops_;  // looping effects not stopped yet, by id
};

// SDL_mixer back-end: mp3 and wav, files looked up in asset_dir. A missing file is logged once (per
// file name) and stays silent. Without a sound device it logs once and behaves like silence, keeping
// the volumes it is given. Effect ids are channel numbers plus 1. Volumes are clamped to 0..1.
std::unique_ptr<Audio> make_sdl_audio(const std::string& asset_dir);

}  // namespace engine
