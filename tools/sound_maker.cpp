/*
 * Builds sounds by adding notes, glides and noise into a float buffer, then writes that buffer as
 * a WAV. make_sound drives it: for a voice it tries the speech program first, and otherwise, or if
 * that fails, it takes samples from synth and passes them to write_wav. For an ".mp3" target the
 * WAV goes to the scratch directory and is then encoded or copied to the final path. The helpers
 * mix at one fixed sample rate, which must also be the rate given to write_wav.
 */
#include "sound_maker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "art.h"

extern char** environ;

namespace assetgen {

namespace {

constexpr int kRate = 22050;
constexpr float kTau = 6.2831853f;

std::vector<float> silence(float seconds) { return std::vector<float>(std::size_t(seconds * kRate), 0.f); }

// A note with a quick attack and an exponential tail.
void add_note(std::vector<float>& out, float start, float length, float hz, float gain, float decay = 6.f) {
  std::size_t s0 = std::size_t(start * kRate), n = std::size_t(length * kRate);
  // The buffer only grows here, so overlapping notes sum with what is already in it.
  if (out.size() < s0 + n) out.resize(s0 + n, 0.f);
  for (std::size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    // The attack reaches full level after 5 ms, about 110 samples, which avoids a click. Decay is
    // relative to length: with 6 the tail ends near exp(-6), about 0.0025, however long the note.
    float env = std::min(1.f, t * 200.f) * std::exp(-decay * t / length);
    out[s0 + i] += gain * env * (std::sin(kTau * hz * t) + 0.3f * std::sin(kTau * 2 * hz * t));
  }
}

void add_glide(std::vector<float>& out, float start, float length, float hz0, float hz1, float gain) {
  std::size_t s0 = std::size_t(start * kRate), n = std::size_t(length * kRate);
  if (out.size() < s0 + n) out.resize(s0 + n, 0.f);
  float phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    float k = float(i) / float(n);
    float hz = hz0 + (hz1 - hz0) * k;
    // Phase is accumulated because the pitch changes per sample; sin(kTau * hz * t) with a moving
    // hz would sweep too far.
    phase += kTau * hz / kRate;
    float env = std::min(1.f, k * 30.f) * std::min(1.f, (1 - k) * 8.f);
    out[s0 + i] += gain * env * std::sin(phase);
  }
}

// Filtered noise; smooth = 0 is white, near 1 is dull.
void add_noise(std::vector<float>& out, float length, float gain, float smooth, float wobble_hz, std::uint32_t seed) {
  std::size_t n = std::size_t(length * kRate);
  if (out.size() < n) out.resize(n, 0.f);
  Dice d(seed);
  float y = 0;
  for (std::size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    // One-pole low-pass: a larger smooth keeps more of the previous value, which also makes the
    // noise quieter.
    y = smooth * y + (1 - smooth) * (d.next() * 2 - 1);
    float wob = wobble_hz > 0 ? 0.6f + 0.4f * std::sin(kTau * wobble_hz * t) : 1.f;
    out[i] += gain * wob * y;
  }
}

void fade_ends(std::vector<float>& s, float seconds) {
  // Capping at half the buffer keeps the two ramps from overlapping. An empty buffer gives n = 0,
  // so the division below is never reached.
  std::size_t n = std::min(s.size() / 2, std::size_t(seconds * kRate));
  for (std::size_t i = 0; i < n; ++i) {
    float k = float(i) / float(n);
    s[i] *= k;
    s[s.size() - 1 - i] *= k;
  }
}

// The meaning of a.param depends on the kind: seconds for Music and Loop, hertz for Tone and
// Voice. Shutter ignores it, and an unhandled kind yields an empty buffer.
std::vector<float> synth(const PackFile& f) {
  const Asset& a = *f.row;
  std::string look = a.label;
  std::vector<float> s;
  switch (a.kind) {
    case Kind::Music: {
      // A looping lullaby in C major pentatonic over a two-chord bass, 120 beats a minute.
      static const float kMelody[] = {523, 587, 659, 784, 659, 587, 523, 440, 523, 659, 784, 880, 784, 659, 587, 523};
      float beat = 0.5f, length = a.param;
      s = silence(length);
      for (int i = 0; i < int(length / beat); ++i) {
        add_note(s, float(i) * beat, beat * 0.95f, kMelody[i % 16], 0.22f, 4.f);
        // A bass note every four beats, alternating: beat 0 gets 130.8 Hz, beat 4 gets 174.6 Hz.
        if (i % 4 == 0) add_note(s, float(i) * beat, beat * 3.8f, (i / 4) % 2 ? 174.6f : 130.8f, 0.18f, 2.f);
      }
      // A late bass note can overrun the tune. With length 9 the one at 8.0 s lasts until 9.9 s,
      // so the excess is cut to keep the loop on time.
      s.resize(std::size_t(length * kRate));
      fade_ends(s, 0.01f);
      break;
    }
    case Kind::Tone:
      // Labels pick the shape, and an unlisted one gets the two-note chime at the end. For
      // "sparkle" each step multiplies the pitch by 1.26, so 1000 Hz runs 1000, 1260, 1588, 2000.
      if (look == "click") add_note(s, 0, 0.07f, a.param, 0.6f, 10.f);
      else if (look == "tap") add_note(s, 0, 0.09f, a.param, 0.55f, 8.f);
      else if (look == "rise") { add_glide(s, 0, 0.22f, a.param, a.param * 2, 0.5f); add_note(s, 0.2f, 0.15f, a.param * 2, 0.35f); }
      else if (look == "sparkle") for (int i = 0; i < 4; ++i) add_note(s, 0.07f * float(i), 0.2f, a.param * std::pow(1.26f, float(i)), 0.3f);
      else { add_note(s, 0, 0.6f, a.param, 0.4f, 4.f); add_note(s, 0.12f, 0.5f, a.param * 1.5f, 0.3f, 4.f); }
      break;
    case Kind::Loop:
      if (look == "squish") { add_noise(s, a.param, 0.25f, 0.9f, 3.f, 11); for (int i = 0; i < 6; ++i) add_glide(s, 0.25f * float(i), 0.12f, 300, 180, 0.15f); }
      else if (look == "spray") add_noise(s, a.param, 0.35f, 0.3f, 0.f, 12);
      else if (look == "rub") add_noise(s, a.param, 0.4f, 0.8f, 4.f, 13);
      else add_noise(s, a.param, 0.3f, 0.1f, 0.5f, 14);
      fade_ends(s, 0.02f);
      break;
    case Kind::Voice: {
      // Stand-in for a voice line: two sung syllables.
      add_glide(s, 0, 0.22f, a.param, a.param * 1.2f, 0.45f);
      add_glide(s, 0.25f, 0.3f, a.param * 1.25f, a.param * 0.9f, 0.45f);
      break;
    }
    case Kind::Shutter:
      add_noise(s, 0.03f, 0.8f, 0.2f, 0.f, 21);
      add_note(s, 0.0f, 0.05f, 2200, 0.4f, 12.f);
      { std::vector<float> tail; add_noise(tail, 0.05f, 0.6f, 0.4f, 0.f, 22);
        // Makes room for the second burst: 1984 samples hold the offset of 882 plus the tail of
        // 1102 with none to spare. Change these three durations together, or the loop below writes
        // past the end.
        s.resize(std::size_t(0.09f * kRate), 0.f);
        for (std::size_t i = 0; i < tail.size(); ++i) s[std::size_t(0.04f * kRate) + i] += tail[i] * (1 - float(i) / float(tail.size())); }
      break;
    default:
      break;
  }
  return s;
}

}  // namespace

bool write_wav(const std::string& path, const std::vector<float>& samples, int rate) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  // Bytes go out lowest first, as WAV requires, whatever the host's byte order.
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.put(char((v >> (8 * i)) & 0xFF)); };
  auto u16 = [&](std::uint16_t v) { out.put(char(v & 0xFF)); out.put(char(v >> 8)); };
  std::uint32_t data = std::uint32_t(samples.size() * 2);
  // The RIFF size leaves out its own first 8 bytes: 100 samples give data = 200, a size field of
  // 236 and a 244-byte file.
  out.write("RIFF", 4); u32(36 + data); out.write("WAVE", 4);
  out.write("fmt ", 4); u32(16); u16(1); u16(1); u32(std::uint32_t(rate)); u32(std::uint32_t(rate) * 2); u16(2); u16(16);
  out.write("data", 4); u32(data);
  for (float v : samples) {
    // Summed notes can exceed 1, and without the clamp they would wrap around as 16-bit values.
    float c = std::max(-1.f, std::min(1.f, v));
    u16(std::uint16_t(std::int16_t(std::lround(c * 32000))));
  }
  return bool(out);
}

// argv[0] must be a path, since posix_spawn does not search PATH. The pointers borrow from argv's
// strings, which outlive the call.
bool run_program(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& s : argv) args.push_back(const_cast<char*>(s.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error code directly, and no child needs reaping in that case.
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // A child killed by a signal counts as a failure too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool make_sound(const PackFile& f, const std::string& path, const SoundTools& tools, std::string& note) {
  namespace fs = std::filesystem;
  bool want_mp3 = path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
  std::string stem = std::to_string(name_seed(f.name));
  std::string wav = want_mp3 ? tools.scratch + "/" + stem + ".wav" : path;
  bool spoken = false;
  if (f.row->kind == Kind::Voice && !tools.espeak.empty()) {
    spoken = run_program({tools.espeak, "-v", "en+f3", "-s", "150", "-p", "75", "-w", wav, f.row->label});
    if (!spoken) note = "espeak-ng failed, tone used";
  } else if (f.row->kind == Kind::Voice) {
    note = "espeak-ng missing, tone used";
  }
  if (!spoken && !write_wav(wav, synth(f), kRate)) return false;
  // Here wav is the target itself, so returning now also keeps the cleanup below from deleting the
  // result.
  if (!want_mp3) return true;
  // The empty check comes first so that no attempt is made to spawn a program without a path.
  bool encoded = !tools.lame.empty() && run_program({tools.lame, "--quiet", "-b", "96", wav, path});
  if (!encoded) {
    // Keeps an earlier voice message and joins the two with "; ".
    note += note.empty() ? "" : "; ";
    note += "lame missing or failed, WAV data written";
    std::error_code ec;
    fs::copy_file(wav, path, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  std::error_code ec;
  // The error is ignored, so a leftover scratch file does not fail the sound.
  fs::remove(wav, ec);
  return true;
}

}  // namespace assetgen
