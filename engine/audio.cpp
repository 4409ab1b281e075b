/*
 * Records audio calls and tracks the state they would produce, without making a sound. Playback
 * and volume calls go through keep, which logs them, and update the volumes, the music flag, the
 * per-file counts or the list of loops that the query methods read.
 */
#include "engine/audio.h"

#include <algorithm>

namespace engine {
namespace {
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void RecordingAudio::play_music(const std::string& file, bool loop) {
    keep({"play_music", file, loop, music_volume_});
    music_file_ = file;
    music_playing_ = true;
}

void RecordingAudio::set_music_volume(float v) {
    // The log keeps the volume as asked for, the field the clamped one: 1.5 is logged as 1.5 but
    // takes effect as 1.
    keep({"music_volume", "", false, v});
    music_volume_ = clamp01(v);
}

void RecordingAudio::resume_music() {
    keep({"resume_music", "", false, 0});
    if (!music_file_.empty()) music_playing_ = true;
}

void RecordingAudio::pause_music() {
    keep({"pause_music", "", false, 0});
    music_playing_ = false;
}

int RecordingAudio::play_effect(const std::string& file, bool loop) {
    keep({"play_effect", file, loop, effects_volume_});
    EffectCount& n = effects_[file];
    ++n.played;
    if (effects_volume_ > 0) ++n.audible;
    if (loop) loops_.push_back({next_id_, file});
    return next_id_++;
}

void RecordingAudio::set_effects_volume(float v) {
    keep({"effects_volume", "", false, v});
    effects_volume_ = clamp01(v);
}

void RecordingAudio::stop_all_effects() {
    keep({"stop_all_effects", "", false, 0});
    loops_.clear();
}

// Only looping effects are in loops_, so any other id is logged with an empty file name.
void RecordingAudio::stop_effect(int id) {
    std::string file;
    for (auto it = loops_.begin(); it != loops_.end(); ++it)
        if (it->first == id) {
            file = it->second;
            loops_.erase(it);
            break;
        }
    keep({"stop_effect", file, false, static_cast<float>(id)});
}

std::vector<std::string> RecordingAudio::loops_playing() const {
    std::vector<std::string> out;
    for (const auto& l : loops_) out.push_back(l.second);
    return out;
}

int RecordingAudio::effects_played(const std::string& file) const {
    const auto n = effects_.find(file);
    return n == effects_.end() ? 0 : n->second.played;
}

int RecordingAudio::effects_audible(const std::string& file) const {
    const auto n = effects_.find(file);
    return n == effects_.end() ? 0 : n->second.audible;
}

void RecordingAudio::keep(AudioCall call) {
    ++calls_made_;
    // Dropping the oldest first holds the log at 4096: call 4097 pushes out call 1, while
    // calls_made_ goes on counting.
    if (calls_.size() == kCallsKept) calls_.pop_front();
    calls_.push_back(std::move(call));
}

// Volumes, music state, loops_ and next_id_ stay, so ids are not handed out again.
void RecordingAudio::clear() {
    calls_.clear();
    calls_made_ = 0;
    effects_.clear();
}

}  // namespace engine
