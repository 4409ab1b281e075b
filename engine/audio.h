#pragma once
// Sound: one background music track and any number of sound effects, by file name.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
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
    // Gets an effect ready ahead of its first play, so that playing it costs its frame no loading
    // (a front end with time to spare between frames). True when it is ready to play.
    virtual bool load_effect(const std::string& /*file*/) { return false; }
    // An effect decoded elsewhere (a page's own sound decoder, off the frame loop), as interleaved
    // 16-bit samples at the rate and channels that effect_format gives: ready to play from now on,
    // unless the file was loaded already. False when the back-end takes no such samples.
    virtual bool add_effect(const std::string& /*file*/, const std::vector<int16_t>& /*samples*/) { return false; }
    // The sample rate and channels add_effect takes; false when it takes none.
    virtual bool effect_format(int& /*rate*/, int& /*channels*/) const { return false; }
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

// Plays nothing; keeps the latest calls and counts every effect by file. Used by tests and by
// headless runs: a run of any length keeps at most kCallsKept calls, so its memory stays flat.
class RecordingAudio : public Audio {
public:
    static constexpr size_t kCallsKept = 4096;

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

    // The latest calls, oldest first (all of them while there are no more than kCallsKept).
    const std::deque<AudioCall>& calls() const { return calls_; }
    // Calls made since the start or the last clear(), the forgotten ones included.
    uint64_t calls_made() const { return calls_made_; }
    // The files of the looping effects that would still be playing now.
    std::vector<std::string> loops_playing() const;
    void clear();
    // Effects played with `file` (any volume) / audible ones (effects volume above 0), since the
    // start or the last clear().
    int effects_played(const std::string& file) const;
    int effects_audible(const std::string& file) const;
    bool music_playing() const { return music_playing_; }
    const std::string& music_file() const { return music_file_; }

private:
    void keep(AudioCall call);
    struct EffectCount {
        int played = 0, audible = 0;
    };
    std::deque<AudioCall> calls_;
    uint64_t calls_made_ = 0;
    std::unordered_map<std::string, EffectCount> effects_;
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
