// Sound through SDL_mixer: one music stream and a pool of effect channels.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/audio.h"
#include "engine/file_reading.h"
#include "engine/log.h"

namespace engine {
namespace {

// Up to 32 effects sound at once; music has its own stream and takes none of these.
constexpr int kChannels = 32;

// The added half rounds to nearest: 0.7 of 128 is 89.6 and gives 90, where plain truncation would
// give 89.
int mixer_volume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

// Without a sound device the object still exists: nothing plays or loads and play_effect answers
// 0, but the volumes set are still remembered.
class SdlAudio : public Audio {
public:
    explicit SdlAudio(std::string asset_dir) : asset_dir_(std::move(asset_dir)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("audio: no sound device (%s); the game plays silent", SDL_GetError());
            return;
        }
        // Noted apart from open_, so that the destructor shuts the subsystem down even when
        // opening the device fails below.
        sdl_audio_ = true;
        // Without the mp3 decoder wav still plays; mp3 files then fail to load one by one.
        if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) log("audio: no mp3 decoder (%s)", Mix_GetError());
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log("audio: no sound device (%s); the game plays silent", Mix_GetError());
            return;
        }
        open_ = true;
        Mix_AllocateChannels(kChannels);
        Mix_VolumeMusic(mixer_volume(music_volume_));
        // Channel -1 means all of them, so effects need no volume of their own when they start.
        Mix_Volume(-1, mixer_volume(effects_volume_));
    }

    ~SdlAudio() override {
        if (open_) {
            // Playback stops before the sounds are freed, and they are freed while the device is
            // still open; closing the mixer comes after that.
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
            if (music_) Mix_FreeMusic(music_);
            for (auto& [file, chunk] : chunks_)
                if (chunk) Mix_FreeChunk(chunk);
            Mix_CloseAudio();
        }
        if (sdl_audio_) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    void play_music(const std::string& file, bool loop) override {
        if (!open_) return;
        // The old music ends first, so a new file that cannot be loaded leaves silence, not the
        // previous tune.
        Mix_HaltMusic();
        if (music_) {
            Mix_FreeMusic(music_);
            music_ = nullptr;
        }
        FileCheck check;
        SDL_RWops* rw = rw_open_regular_file(path(file), check);
        // The 1 hands the open file to the mixer, which closes it whether or not loading succeeds.
        music_ = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!music_) {
            // If the file never opened, the reason is in check; otherwise the mixer has it.
            missing(file, rw ? Mix_GetError() : check.why.c_str());
            return;
        }
        // Here the number counts plays: 1 plays once and -1 repeats without end.
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log("audio: cannot play %s (%s)", file.c_str(), Mix_GetError());
        Mix_VolumeMusic(mixer_volume(music_volume_));
    }

    void set_music_volume(float v) override {
        music_volume_ = std::clamp(v, 0.0f, 1.0f);
        if (open_) Mix_VolumeMusic(mixer_volume(music_volume_));
    }
    float music_volume() const override { return music_volume_; }

    void resume_music() override {
        if (open_) Mix_ResumeMusic();
    }
    void pause_music() override {
        if (open_) Mix_PauseMusic();
    }

    int play_effect(const std::string& file, bool loop) override {
        if (!open_) return 0;
        Mix_Chunk* chunk = effect(file);
        if (!chunk) return 0;
        // Here the number counts repeats after the first play, so 0 plays once, unlike for music.
        // The leading -1 takes the first free channel.
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0) return 0;  // every channel busy: this one stays silent
        // Shifted by one so that 0 can mean that nothing plays: channel 0 answers 1, and
        // stop_effect takes the one off again.
        return channel + 1;
    }

    void set_effects_volume(float v) override {
        effects_volume_ = std::clamp(v, 0.0f, 1.0f);
        if (open_) Mix_Volume(-1, mixer_volume(effects_volume_));
    }
    float effects_volume() const override { return effects_volume_; }

    void stop_all_effects() override {
        if (open_) Mix_HaltChannel(-1);
    }
    void stop_effect(int id) override {
        if (open_ && id > 0) Mix_HaltChannel(id - 1);
    }
    bool load_effect(const std::string& file) override { return open_ && effect(file) != nullptr; }

    bool effect_format(int& rate, int& channels) const override {
        int freq = 0, ch = 0;
        Uint16 format = 0;
        // Only native 16-bit output qualifies, as add_effect passes its samples on unconverted. On
        // failure the caller's rate and channels stay untouched.
        if (!open_ || Mix_QuerySpec(&freq, &format, &ch) == 0 || format != AUDIO_S16SYS) return false;
        rate = freq;
        channels = ch;
        return true;
    }

    bool add_effect(const std::string& file, const std::vector<int16_t>& samples) override {
        int rate = 0, channels = 0;
        // Samples of the channels are interleaved, so the count must come out in whole frames: 5
        // samples for stereo are refused.
        if (!effect_format(rate, channels) || samples.empty() || samples.size() % size_t(channels) != 0) return false;
        // The first sound under a name stays. A name remembered as failed to load answers false
        // and is not replaced.
        if (chunks_.count(file)) return chunks_[file] != nullptr;
        const size_t bytes = samples.size() * sizeof(int16_t);
        // Taken from SDL's allocator because Mix_FreeChunk gives it back there.
        auto* buffer = static_cast<Uint8*>(SDL_malloc(bytes));
        if (!buffer) return false;
        SDL_memcpy(buffer, samples.data(), bytes);
        // The chunk points at this buffer without copying it, so the buffer must live as long as
        // the chunk.
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(buffer, Uint32(bytes));
        if (!chunk) {
            SDL_free(buffer);
            return false;
        }
        chunk->allocated = 1;  // the chunk owns its samples: Mix_FreeChunk frees them
        chunks_.emplace(file, chunk);
        return true;
    }

private:
    std::string path(const std::string& file) const {
        return asset_dir_.empty() ? file : asset_dir_ + "/" + file;
    }

    // Loaded once per file; a file that failed to load is remembered as missing.
    Mix_Chunk* effect(const std::string& file) {
        auto it = chunks_.find(file);
        if (it != chunks_.end()) return it->second;
        FileCheck check;
        SDL_RWops* rw = rw_open_regular_file(path(file), check);
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) missing(file, rw ? Mix_GetError() : check.why.c_str());
        // Stored even when null, so a missing file costs one attempt at loading, not one per play.
        chunks_.emplace(file, chunk);
        return chunk;
    }

    void missing(const std::string& file, const char* why) {
        // The insertion succeeds once per name, so music asked for again and again logs its
        // failure a single time.
        if (reported_.insert(file).second) log("audio: cannot load %s (%s)", file.c_str(), why);
    }

    std::string asset_dir_;
    bool sdl_audio_ = false, open_ = false;
    float music_volume_ = 1, effects_volume_ = 1;
    Mix_Music* music_ = nullptr;
    // A null chunk marks a file that failed to load.
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> reported_;
};

}  // namespace

std::unique_ptr<Audio> make_sdl_audio(const std::string& asset_dir) { return std::make_unique<SdlAudio>(asset_dir); }

}  // namespace engine
