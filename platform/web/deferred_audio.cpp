#include "platform/web/deferred_audio.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <filesystem>

#include "engine/log.h"

namespace {

// The page made the browser's sound context ahead (SDL's sound for the browser takes it from there).
EM_JS(int, glowup_js_sound_made, (), { return Module.SDL2 && Module.SDL2.audioContext ? 1 : 0; });

// The browser's decoder, on the file's bytes, off the page's thread: 1 when the decode began.
EM_JS(int, glowup_js_effect_decode, (const char* file), {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context || typeof context.decodeAudioData !== "function") return 0;
    const path = UTF8ToString(file);
    let bytes;
    try {
        bytes = FS.readFile(path);
    } catch (e) {
        return 0;
    }
    const decoded = (Module.glowupEffects = Module.glowupEffects || {});
    decoded[path] = { state: 0 };
    // An answer that comes after the game stopped waiting (forget) is dropped.
    const answer = (entry) => { if (decoded[path]) decoded[path] = entry; };
    const failed = () => answer({ state: -1 });
    try {
        const copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        const promise = context.decodeAudioData(copy, (buffer) => answer({ state: 1, buffer: buffer }), failed);
        if (promise && promise.catch) promise.catch(failed);
    } catch (e) {
        failed();
    }
    return 1;
});
// Its frames once decoded at `rate`; -1 while it decodes, -2 when it failed or came at another rate.
EM_JS(int, glowup_js_effect_frames, (const char* file, int rate), {
    const e = Module.glowupEffects && Module.glowupEffects[UTF8ToString(file)];
    if (!e || e.state < 0) return -2;
    if (e.state === 0) return -1;
    return e.buffer.sampleRate === rate ? e.buffer.length : -2;
});
// `count` frames from `from` on, interleaved 16-bit in `channels` (a mono effect on every channel).
EM_JS(void, glowup_js_effect_take, (const char* file, int16_t* out, int from, int count, int channels), {
    const buffer = Module.glowupEffects[UTF8ToString(file)].buffer;
    const sources = [];
    for (let c = 0; c < channels; c++) sources.push(buffer.getChannelData(Math.min(c, buffer.numberOfChannels - 1)));
    const base = out >> 1;
    for (let i = 0; i < count; i++)
        for (let c = 0; c < channels; c++) {
            const v = sources[c][from + i];
            HEAP16[base + i * channels + c] = Math.round((v < -1 ? -1 : v > 1 ? 1 : v) * 32767);
        }
});
EM_JS(void, glowup_js_effect_forget, (const char* file), {
    if (Module.glowupEffects) delete Module.glowupEffects[UTF8ToString(file)];
});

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
        // SDL's sound system first, the mixer on it in the next frame: each is a piece of its own.
        if (!sound_system_) {
            sound_system_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            if (sound_system_) return true;
        }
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
    const std::string name = to_load_.back();
    const std::string path = asset_dir_ + "/" + name;
    if (!decoding_) {
        // The browser decodes it at the rate the sound plays at; a back-end that takes no samples
        // loads it whole.
        if (!real_->effect_format(rate_, channels_) || channels_ <= 0 || !glowup_js_effect_decode(path.c_str())) {
            load_whole(name);
            return !to_load_.empty();
        }
        decoding_ = true;
        decode_began_ms_ = emscripten_get_now();
        frames_ = -1;
        samples_.clear();
        return true;
    }
    if (frames_ < 0) {
        frames_ = glowup_js_effect_frames(path.c_str(), rate_);
        // Still decoding; a browser that never answers is not waited for long.
        if (frames_ == -1 && emscripten_get_now() - decode_began_ms_ < kDecodeWaitMs) return true;
        if (frames_ < 0) {
            decoding_ = false;
            glowup_js_effect_forget(path.c_str());
            load_whole(name);
            return !to_load_.empty();
        }
        samples_.reserve(size_t(frames_) * size_t(channels_));
        return true;
    }
    const int from = int(samples_.size() / size_t(channels_));
    if (from < frames_) {
        const int count = std::min(kSliceFrames, frames_ - from);
        samples_.resize(samples_.size() + size_t(count) * size_t(channels_));
        glowup_js_effect_take(path.c_str(), samples_.data() + size_t(from) * size_t(channels_), from, count, channels_);
        loads_.largest_slice = std::max(loads_.largest_slice, count * channels_);
        return true;
    }
    decoding_ = false;
    glowup_js_effect_forget(path.c_str());
    if (real_->add_effect(name, samples_)) {
        ++loads_.in_slices;
        to_load_.pop_back();
    } else {
        load_whole(name);
    }
    std::vector<int16_t>().swap(samples_);
    return !to_load_.empty();
}

void DeferredAudio::load_whole(const std::string& name) {
    real_->load_effect(name);
    ++loads_.whole;
    to_load_.pop_back();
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
