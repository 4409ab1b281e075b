// Things that are not files where the game expects one: a directory, a pipe nobody writes into, a
// socket and a device. Every reader of the game (pictures, particle effects, the settings file,
// fonts, scripts) turns them down at once with one line that says what stands there, and the
// game goes on. A blocking open of the pipe would hang the test; the alarm ends it instead.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/audio.h"
#include "engine/file_reading.h"
#include "engine/log.h"
#include "engine/particle_config.h"
#include "engine/settings_store.h"
#include "engine/text_raster.h"
#include "engine/texture.h"
#include "platform/runner/script.h"

namespace fs = std::filesystem;

namespace {

struct NonFile {
    const char* name;
    const char* said;  // what the log line calls it
    std::function<void(const fs::path&)> make;
};

void make_socket(const fs::path& p) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(p.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, p.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
    ::close(s);  // the socket file stays
}

const NonFile kNonFiles[] = {
    {"directory", "a directory, not a file", [](const fs::path& p) { fs::create_directory(p); }},
    {"pipe", "a pipe, not a file", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    {"socket", "a socket, not a file", make_socket},
    {"device", "a character device, not a file", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
};

// What one reader of the game does with `path`: the lines it logs are checked by the test.
struct Reader {
    const char* name;
    std::function<void(const fs::path& dir, const std::string& file)> read;
};

const Reader kReaders[] = {
    {"picture",
     [](const fs::path& dir, const std::string& file) {
         engine::TextureCache::get().set_asset_dir(dir.string());
         engine::TexturePtr t = engine::TextureCache::get().load(file);
         EXPECT_TRUE(t->is_placeholder());
         engine::TextureCache::get().clear();
     }},
    {"particle file",
     [](const fs::path& dir, const std::string& file) {
         EXPECT_EQ(engine::load_particle_config((dir / file).string()), nullptr);
     }},
    {"sound effect",
     [](const fs::path& dir, const std::string& file) {
         auto audio = engine::make_sdl_audio(dir.string());
         EXPECT_EQ(audio->play_effect(file, false), 0);
     }},
    {"music",
     [](const fs::path& dir, const std::string& file) { engine::make_sdl_audio(dir.string())->play_music(file, true); }},
    {"font",
     [](const fs::path& dir, const std::string& file) {
         engine::render_text("Hi", (dir / file).string(), 20, {255, 255, 255, 255});
         engine::close_fonts();
     }},
    {"script",
     [](const fs::path& dir, const std::string& file) {
         const ScriptParse p = read_script((dir / file).string());
         EXPECT_FALSE(p.ok());
         engine::log("%s", p.error.c_str());  // the program prints its error; here it goes to the log
     }},
    {"settings file",
     [](const fs::path& dir, const std::string&) {
         engine::SettingsStore s;
         s.open(dir.string());
         EXPECT_TRUE(s.values().empty());
         s.set_int("set_language", 3);  // the game plays on and saves in its place
         EXPECT_TRUE(s.flush());
         engine::SettingsStore again;
         again.open(dir.string());
         EXPECT_EQ(again.get_int("set_language"), 3);
     }},
};

class NonFiles : public ::testing::Test {
protected:
    void SetUp() override {
        engine::set_stderr_logging(false);
        char tmpl[] = "/tmp/glowup-nonfile-XXXXXX";
        dir_ = mkdtemp(tmpl);
        assets_ = engine::TextureCache::get().asset_dir();
        ::alarm(60);  // a reader that waits on the pipe ends the test here
    }
    void TearDown() override {
        ::alarm(0);
        engine::TextureCache::get().set_asset_dir(assets_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        engine::set_stderr_logging(true);
    }
    fs::path dir_;
    std::string assets_;
};

}  // namespace

TEST_F(NonFiles, EveryReaderTurnsThemDownAtOnceWithOneLineSayingWhatStandsThere) {
    for (const Reader& reader : kReaders) {
        for (const NonFile& nf : kNonFiles) {
            SCOPED_TRACE(std::string(reader.name) + " is " + nf.name);
            const std::string file = std::string(reader.name) == "settings file" ? engine::SettingsStore::kFileName
                                                                                 : std::string("thing_") + nf.name;
            fs::remove_all(dir_ / file);
            nf.make(dir_ / file);
            engine::LogCapture log;
            reader.read(dir_, file);
            ASSERT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines()[1]);
            EXPECT_NE(log.lines()[0].find(nf.said), std::string::npos) << log.lines()[0];
        }
    }
}

TEST_F(NonFiles, TheHelperNamesWhatItFindsAndReadsRegularFilesWhole) {
    std::ofstream(dir_ / "small") << "twelve bytes";
    std::ofstream(dir_ / "big") << std::string(5000, 'x');
    for (const NonFile& nf : kNonFiles) nf.make(dir_ / nf.name);
    struct Case {
        std::string path;
        engine::FileStatus status;
        const char* why;
    };
    const Case cases[] = {
        {(dir_ / "small").string(), engine::FileStatus::Ok, ""},
        {(dir_ / "big").string(), engine::FileStatus::TooLarge, "larger than 4096 bytes"},
        {(dir_ / "none").string(), engine::FileStatus::Missing, "not found"},
        {(dir_ / "small" / "below").string(), engine::FileStatus::Missing, "not found"},
        {(dir_ / "directory").string(), engine::FileStatus::NotAFile, "a directory, not a file"},
        {(dir_ / "pipe").string(), engine::FileStatus::NotAFile, "a pipe, not a file"},
        {(dir_ / "socket").string(), engine::FileStatus::NotAFile, "a socket, not a file"},
        {(dir_ / "device").string(), engine::FileStatus::NotAFile, "a character device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<uint8_t> bytes{1, 2, 3};
        const engine::FileCheck got = engine::read_regular_file(c.path, 4096, bytes);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.why, c.why);
        EXPECT_EQ(bytes.size(), c.status == engine::FileStatus::Ok ? 12u : 0u);
        EXPECT_EQ(engine::describe_non_file(c.path).empty(), c.status == engine::FileStatus::Ok ||
                                                                 c.status == engine::FileStatus::TooLarge);
    }
}
