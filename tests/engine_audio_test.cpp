// Audio: the recording back-end that tests use, and the SDL_mixer back-end under the dummy driver.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/audio.h"
#include "engine/log.h"

namespace fs = std::filesystem;
using engine::AudioCall;
using engine::RecordingAudio;

// The numbers returned by play_effect() count up from 1, and calls that change volume or state are
// recorded in the same list as sounds.
TEST(RecordingAudio, KeepsEveryCallInOrder) {
    RecordingAudio a;
    a.play_music("Moonfest.mp3", true);
    a.set_music_volume(0.5f);
    a.set_effects_volume(1.0f);
    EXPECT_EQ(a.play_effect("click.mp3", false), 1);
    EXPECT_EQ(a.play_effect("shower.mp3", true), 2);
    a.stop_all_effects();
    a.pause_music();
    a.resume_music();
    const auto& c = a.calls();
    ASSERT_EQ(c.size(), 8u);
    const char* ops[] = {"play_music", "music_volume", "effects_volume", "play_effect",
                         "play_effect", "stop_all_effects", "pause_music", "resume_music"};
    for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].op, ops[i]) << i;
    EXPECT_EQ(c[0].file, "Moonfest.mp3");
    EXPECT_TRUE(c[0].loop);
    EXPECT_FLOAT_EQ(c[1].value, 0.5f);
    EXPECT_EQ(c[3].file, "click.mp3");
    EXPECT_FALSE(c[3].loop);
    EXPECT_TRUE(c[4].loop);
    a.clear();
    EXPECT_TRUE(a.calls().empty());
}

// Only looping effects are listed, in the order they were started, so the click between the two
// never appears.
TEST(RecordingAudio, KnowsWhichLoopsStillPlay) {
    RecordingAudio a;
    const int shower = a.play_effect("shower.mp3", true);
    a.play_effect("click.mp3", false);
    const int towel = a.play_effect("towel_playing.mp3", true);
    EXPECT_EQ(a.loops_playing(), (std::vector<std::string>{"shower.mp3", "towel_playing.mp3"}));
    a.stop_effect(shower);
    EXPECT_EQ(a.loops_playing(), (std::vector<std::string>{"towel_playing.mp3"}));
    // The caller passes just a number, but the record names the file that was stopped.
    EXPECT_EQ(a.calls().back().op, "stop_effect");
    EXPECT_EQ(a.calls().back().file, "shower.mp3");
    a.stop_effect(shower);  // already stopped: nothing changes
    EXPECT_EQ(a.loops_playing(), (std::vector<std::string>{"towel_playing.mp3"}));
    a.play_effect("steam_playing.mp3", true);
    a.stop_all_effects();
    EXPECT_TRUE(a.loops_playing().empty());
    // The number is out of use after stop_all_effects(), and stopping it must be harmless.
    a.stop_effect(towel);
    EXPECT_TRUE(a.loops_playing().empty());
}

// The list of calls is bounded, while the totals per file and the overall count go on beyond it.
TEST(RecordingAudio, AVeryLongRunKeepsTheLatestCallsAndCountsThemAll) {
    RecordingAudio a;
    // Each round makes two calls, so six times as many calls as the list can hold are made before
    // the last two.
    const int rounds = static_cast<int>(RecordingAudio::kCallsKept) * 3;
    for (int i = 0; i < rounds; ++i) {
        a.play_effect(i % 2 ? "click.mp3" : "nice1.mp3", false);
        a.stop_all_effects();
    }
    a.set_effects_volume(0);
    a.play_effect("click.mp3", false);
    EXPECT_EQ(a.calls().size(), RecordingAudio::kCallsKept);
    EXPECT_EQ(a.calls_made(), static_cast<uint64_t>(rounds) * 2 + 2);
    EXPECT_EQ(a.calls().back().file, "click.mp3");
    // Plays and stops alternate, so the kind of the oldest kept call depends on kCallsKept: with
    // an even size the list begins on a play.
    EXPECT_EQ(a.calls().front().op, "play_effect");  // the oldest kept call comes first
    EXPECT_EQ(a.effects_played("click.mp3"), rounds / 2 + 1);
    // One less than the number played, because the last click came after the volume was set to 0.
    EXPECT_EQ(a.effects_audible("click.mp3"), rounds / 2);
    EXPECT_EQ(a.effects_played("nice1.mp3"), rounds / 2);
    a.clear();
    EXPECT_EQ(a.effects_played("click.mp3"), 0);
    EXPECT_EQ(a.calls_made(), 0u);
}

// Playing means started and not paused; the volume has no part in it.
TEST(RecordingAudio, MusicStateFollowsPlayPauseAndResume) {
    RecordingAudio a;
    EXPECT_FALSE(a.music_playing());
    a.resume_music();  // nothing to resume yet
    EXPECT_FALSE(a.music_playing());
    a.play_music("Moonfest.mp3", true);
    EXPECT_TRUE(a.music_playing());
    EXPECT_EQ(a.music_file(), "Moonfest.mp3");
    a.pause_music();
    EXPECT_FALSE(a.music_playing());
    a.set_music_volume(0);  // volume 0 is not a pause
    a.resume_music();
    EXPECT_TRUE(a.music_playing());
    EXPECT_FLOAT_EQ(a.music_volume(), 0.0f);
}

// Whether an effect counts as audible is settled by the volume at the moment it starts.
// tap_sound.mp3 starts at volumes 1, 0 and 0.25, which makes two audible plays out of three, and
// raising the volume later does not change the count.
TEST(RecordingAudio, AudibleEffectsAreThosePlayedAboveVolumeZero) {
    RecordingAudio a;
    a.play_effect("tap_sound.mp3", false);  // volume 1 from the start
    a.set_effects_volume(0);
    a.play_effect("tap_sound.mp3", false);
    a.play_effect("click.mp3", false);
    a.set_effects_volume(0.25f);
    a.play_effect("tap_sound.mp3", true);
    a.set_effects_volume(1.0f);
    EXPECT_EQ(a.effects_played("tap_sound.mp3"), 3);
    EXPECT_EQ(a.effects_audible("tap_sound.mp3"), 2);
    EXPECT_EQ(a.effects_played("click.mp3"), 1);
    EXPECT_EQ(a.effects_audible("click.mp3"), 0);
    EXPECT_EQ(a.effects_played("nice1.mp3"), 0);
}

// Values out of range are brought to the nearest limit: -1 becomes 0 and 3 becomes 1.
TEST(RecordingAudio, VolumesInForceStayBetweenZeroAndOne) {
    RecordingAudio a;
    a.set_effects_volume(-1);
    EXPECT_FLOAT_EQ(a.effects_volume(), 0);
    a.play_effect("click.mp3", false);
    EXPECT_EQ(a.effects_audible("click.mp3"), 0);
    a.set_music_volume(3);
    EXPECT_FLOAT_EQ(a.music_volume(), 1);
    EXPECT_FLOAT_EQ(a.calls()[2].value, 3);  // the call is kept as it was made
}

namespace {

// Writes the low byte first, as WAV files need, whatever the byte order of the machine: 0x1234
// goes out as 0x34, 0x12.
void put16(std::ofstream& o, uint16_t v) { o.put(char(v & 0xff)).put(char(v >> 8)); }
// The low half goes first for the same reason.
void put32(std::ofstream& o, uint32_t v) { put16(o, uint16_t(v & 0xffff)), put16(o, uint16_t(v >> 16)); }

// A short 16-bit mono tone.
void write_wav(const fs::path& p, int samples) {
    std::ofstream o(p, std::ios::binary);
    // Two bytes per sample, so 22050 samples make 44100 bytes and last one second.
    const uint32_t rate = 22050, bytes = uint32_t(samples) * 2;
    o << "RIFF";
    // The size counts everything after this field: 36 more header bytes plus the samples, 44136
    // for the one-second tone.
    put32(o, 36 + bytes);
    o << "WAVEfmt ";
    put32(o, 16);
    put16(o, 1);
    put16(o, 1);
    put32(o, rate);
    // Bytes per second, which is the rate times the two bytes of a mono sample.
    put32(o, rate * 2);
    put16(o, 2);
    put16(o, 16);
    o << "data";
    put32(o, bytes);
    // Goes through int16_t first because half of the wave is negative; the bit pattern is then
    // written unsigned.
    for (int i = 0; i < samples; ++i) put16(o, uint16_t(int16_t(8000 * std::sin(i * 0.06))));
}

// Silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz): a header and all-zero side information.
void write_mp3(const fs::path& p, int frames) {
    std::ofstream o(p, std::ios::binary);
    for (int f = 0; f < frames; ++f) {
        const unsigned char header[4] = {0xff, 0xfb, 0x90, 0x44};
        o.write(reinterpret_cast<const char*>(header), 4);
        // A frame at this bit rate and sample rate has 144 * 128000 / 44100 bytes, rounded down to
        // 417, and four of them are the header.
        for (int i = 0; i < 417 - 4; ++i) o.put('\0');
    }
}

// Gives each test a folder with two small sound files and SDL's dummy driver, so real mixer code
// runs without a sound card.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::set_stderr_logging(false);
        // Copied into a string before setenv(), which may make the pointer from getenv() invalid.
        const char* old = std::getenv("SDL_AUDIODRIVER");
        if (old) saved_driver_ = old;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process number keeps test programs that run at the same time out of each other's
        // folder.
        dir_ = fs::path(::testing::TempDir()) / ("glowup_audio_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        write_wav(dir_ / "tone.wav", 22050);
        write_mp3(dir_ / "quiet.mp3", 40);
    }
    void TearDown() override {
        // With no name stored the variable is removed, so later tests do not inherit the dummy
        // driver.
        if (saved_driver_.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", saved_driver_.c_str(), 1);
        fs::remove_all(dir_);
        engine::set_stderr_logging(true);
    }
    fs::path dir_;
    std::string saved_driver_;
};

}  // namespace

// Compares the engine's audio object with what SDL_mixer itself reports, so the real channels and
// volumes are tested.
TEST_F(SdlAudioTest, PlaysEffectsAndMusicUnderTheDummyDriver) {
    engine::LogCapture log;
    auto audio = engine::make_sdl_audio(dir_.string());
    // The message reads the first line only when the check fails, and then there is at least one.
    ASSERT_EQ(log.lines().size(), 0u) << log.lines()[0];
    // An argument of -1 asks for the number of channels without changing it.
    EXPECT_EQ(Mix_AllocateChannels(-1), 32);

    // A looping effect plays until it is stopped; a one-shot gets a channel of its own.
    int looping = audio->play_effect("tone.wav", true);
    ASSERT_GT(looping, 0);
    // The returned number is the mixer channel plus one, which leaves 0 free to mean that nothing
    // was played.
    EXPECT_EQ(Mix_Playing(looping - 1), 1);
    int once = audio->play_effect("tone.wav", false);
    EXPECT_GT(once, 0);
    EXPECT_NE(once, looping);
    EXPECT_GT(audio->play_effect("quiet.mp3", true), 0);
    // One effect stopped alone leaves the others playing.
    audio->stop_effect(looping);
    EXPECT_EQ(Mix_Playing(looping - 1), 0);
    // Still playing are the one-shot tone, which lasts a second, and the looping quiet.mp3.
    EXPECT_EQ(Mix_Playing(-1), 2);
    looping = audio->play_effect("tone.wav", true);
    audio->set_effects_volume(0.5f);
    EXPECT_FLOAT_EQ(audio->effects_volume(), 0.5f);
    // The first and the last of the 32 channels are checked because the volume has to reach all of
    // them, including those not in use.
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_Volume(31, -1), MIX_MAX_VOLUME / 2);
    audio->stop_all_effects();
    EXPECT_EQ(Mix_Playing(-1), 0);

    audio->play_music("quiet.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio->set_music_volume(0.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    audio->pause_music();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    audio->resume_music();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    audio->play_music("tone.wav", true);  // a new track replaces the old one
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // The music volume set for the first track stays in force for the next one.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(log.lines().size(), 0u);
}

// A file that cannot be found gives 0 at every try but a log line only at the first, so a sound
// missing from a busy screen does not flood the log.
TEST_F(SdlAudioTest, MissingFileIsLoggedOnceAndStaysSilent) {
    engine::LogCapture log;
    auto audio = engine::make_sdl_audio(dir_.string());
    EXPECT_EQ(audio->play_effect("no_such_sound.mp3", false), 0);
    // Asking for it as a loop does not make it a new case for the log.
    EXPECT_EQ(audio->play_effect("no_such_sound.mp3", true), 0);
    EXPECT_EQ(log.count_containing("no_such_sound.mp3"), 1);
    audio->play_music("no_such_music.mp3", true);
    audio->play_music("no_such_music.mp3", true);
    EXPECT_EQ(log.count_containing("no_such_music.mp3"), 1);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    // One line for the missing effect and one for the missing music.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_GT(audio->play_effect("tone.wav", false), 0);  // other files still play
}

TEST_F(SdlAudioTest, WithoutASoundDeviceEverythingIsSilentAndLoggedOnce) {
    // Has to come before make_sdl_audio(), which opens the device. TearDown() puts the old driver
    // back.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    engine::LogCapture log;
    auto audio = engine::make_sdl_audio(dir_.string());
    EXPECT_EQ(log.count_containing("no sound device"), 1);
    audio->play_music("tone.wav", true);
    EXPECT_EQ(audio->play_effect("tone.wav", false), 0);
    // Even a missing file adds no line here; the count at the end allows only the one about the
    // device.
    EXPECT_EQ(audio->play_effect("missing.mp3", false), 0);
    audio->set_music_volume(0.5f);
    audio->set_effects_volume(0);
    audio->pause_music();
    audio->resume_music();
    audio->stop_all_effects();
    // Volumes are remembered without a device, so code that reads them back gets what it set.
    EXPECT_FLOAT_EQ(audio->music_volume(), 0.5f);
    EXPECT_FLOAT_EQ(audio->effects_volume(), 0.0f);
    EXPECT_EQ(log.lines().size(), 1u);
}
