// Saving a file: whatever stands at the temporary name or at the file's place (a pipe, a
// directory, a link) is refused at once, left as it was, and never written through; a call of
// the save that fails is one log line, with the old file untouched and nothing left behind. Both
// of the game's savers go this way: the settings store and the picture writer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/png_writer.h"
#include "engine/temporary_file.h"
#include "engine/texture.h"
#include "recording_file_layer.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::SettingsStore;

namespace {

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_bytes(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary | std::ios::trunc) << data; }

class SaveDir : public ::testing::Test {
protected:
    void SetUp() override {
        engine::set_stderr_logging(false);
        char tmpl[] = "/tmp/glowup-save-XXXXXX";
        dir_ = mkdtemp(tmpl);
        outside_ = dir_ / "outside";
        fs::create_directories(outside_);
        settings_.open(dir_.string());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        engine::set_stderr_logging(true);
    }
    fs::path settings_file() const { return dir_ / SettingsStore::kFileName; }
    fs::path picture_file() const { return dir_ / "Image_Save.png"; }
    // An earlier settings file and picture.
    void earlier_files() {
        settings_.set_int("set_language", 3);
        ASSERT_TRUE(settings_.flush());
        write_bytes(picture_file(), "an earlier picture");
    }
    // Each saver once: true for each that saved.
    std::pair<bool, bool> save_both() {
        settings_.set_int("set_language", 9);
        const std::vector<uint8_t> px(8 * 8 * 4, 200);
        const bool settings_saved = settings_.flush();
        return {settings_saved, engine::save_png(picture_file().string(), 8, 8, px.data())};
    }

    fs::path dir_, outside_;
    SettingsStore settings_;
};

// Something of the test's making at a path, and what proves it was left as it was.
struct Hostile {
    const char* name;
    std::function<void(const fs::path& at, const fs::path& outside)> make;
    std::function<bool(const fs::path& at, const fs::path& outside)> untouched;
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

const Hostile kHostile[] = {
    {"a_pipe",
     [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); },
     [](const fs::path& at, const fs::path&) { return fs::is_fifo(fs::symlink_status(at)); }},
    {"a_directory_with_a_file_in_it",
     [](const fs::path& at, const fs::path&) {
         fs::create_directories(at);
         write_bytes(at / "kept.txt", "kept");
     },
     [](const fs::path& at, const fs::path&) { return fs::is_directory(at) && read_bytes(at / "kept.txt") == "kept"; }},
    {"a_link_to_a_file_elsewhere",
     [](const fs::path& at, const fs::path& outside) {
         write_bytes(outside / ("target of " + at.filename().string()), "not the game's");
         fs::create_symlink(outside / ("target of " + at.filename().string()), at);
     },
     [](const fs::path& at, const fs::path& outside) {
         return fs::is_symlink(fs::symlink_status(at)) &&
                read_bytes(outside / ("target of " + at.filename().string())) == "not the game's";
     }},
    {"a_link_to_a_pipe",
     [](const fs::path& at, const fs::path& outside) {
         const fs::path pipe = outside / ("pipe of " + at.filename().string());
         ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
         fs::create_symlink(pipe, at);
     },
     [](const fs::path& at, const fs::path& outside) {
         return fs::is_symlink(fs::symlink_status(at)) && fs::is_fifo(outside / ("pipe of " + at.filename().string()));
     }},
};

class HostileTemporaryName : public SaveDir, public ::testing::WithParamInterface<Hostile> {};

// Nothing waits on a pipe, nothing is written through a link, nothing at the name is reused.
TEST_P(HostileTemporaryName, EachSaveIsRefusedWithOneLineAndLeavesEverythingAsItWas) {
    earlier_files();
    const std::string old_settings = read_bytes(settings_file());
    const fs::path temps[] = {engine::temporary_name_for(settings_file().string()),
                              engine::temporary_name_for(picture_file().string())};
    for (const fs::path& t : temps) GetParam().make(t, outside_);
    if (HasFatalFailure()) return;
    LogCapture log;
    const auto [settings_saved, picture_saved] = save_both();
    EXPECT_FALSE(settings_saved);
    EXPECT_FALSE(picture_saved);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count_containing("settings: could not save"), 1) << log.lines()[0];
    EXPECT_EQ(log.count_containing("Cannot write picture"), 1) << log.lines()[1];
    EXPECT_EQ(read_bytes(settings_file()), old_settings);
    EXPECT_EQ(read_bytes(picture_file()), "an earlier picture");
    for (const fs::path& t : temps) EXPECT_TRUE(GetParam().untouched(t, outside_)) << t;
}

INSTANTIATE_TEST_SUITE_P(Things, HostileTemporaryName, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

class HostileTarget : public SaveDir, public ::testing::WithParamInterface<Hostile> {};

// The file's own place is looked at as the readers look at it: only a regular file is replaced.
TEST_P(HostileTarget, OnlyWhatTheReadersTakeForAFileIsReplaced) {
    GetParam().make(picture_file(), outside_);
    if (HasFatalFailure()) return;
    const bool a_file_behind = fs::is_regular_file(picture_file());  // a link to a file: a reader reads it
    LogCapture log;
    const std::vector<uint8_t> px(8 * 8 * 4, 200);
    const bool saved = engine::save_png(picture_file().string(), 8, 8, px.data());
    EXPECT_FALSE(fs::exists(fs::symlink_status(engine::temporary_name_for(picture_file().string()))));
    if (a_file_behind) {
        // Replaced by the new file; what the link led to is untouched.
        EXPECT_TRUE(saved);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(picture_file())));
        EXPECT_EQ(read_bytes(outside_ / "target of Image_Save.png"), "not the game's");
        return;
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string what = fs::is_directory(picture_file()) ? "a directory, not a file" : "a pipe, not a file";
    EXPECT_NE(log.lines()[0].find(what), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(GetParam().untouched(picture_file(), outside_));
}

INSTANTIATE_TEST_SUITE_P(Things, HostileTarget, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// A full disk, a failing card, a folder on another device: whichever call fails, each saver logs
// one line, the old file stays whole and no temporary is left.
struct FailingCall {
    const char* name;
    FileCall::Kind kind;
    int err;
};

void PrintTo(const FailingCall& f, std::ostream* os) { *os << f.name; }

const FailingCall kFailingCalls[] = {
    {"create_on_a_full_disk", FileCall::Create, ENOSPC}, {"write_on_a_full_disk", FileCall::Write, ENOSPC},
    {"sync_of_a_failing_card", FileCall::Sync, EIO},      {"close_of_a_failing_card", FileCall::Close, EIO},
    {"rename_across_devices", FileCall::Rename, EXDEV},   {"sync_of_the_folder", FileCall::SyncDirectory, EIO},
};

class FailingSave : public SaveDir, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(FailingSave, EachSaverLogsOneLineAndTheOldFileStaysWhole) {
    earlier_files();
    const std::string old_settings = read_bytes(settings_file());
    RecordingFileLayer layer;
    layer.fail(GetParam().kind, GetParam().err);
    LogCapture log;
    const auto [settings_saved, picture_saved] = save_both();
    EXPECT_FALSE(settings_saved);
    EXPECT_FALSE(picture_saved);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find(std::strerror(GetParam().err)), std::string::npos) << log.lines()[0];
    if (GetParam().kind != FileCall::SyncDirectory) {  // a failed folder sync comes after the rename
        EXPECT_EQ(read_bytes(settings_file()), old_settings);
        EXPECT_EQ(read_bytes(picture_file()), "an earlier picture");
    }
    for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    bool asked = false;
    for (const FileCall& c : layer.calls()) asked |= c.kind == GetParam().kind;
    EXPECT_TRUE(asked);
}

INSTANTIATE_TEST_SUITE_P(Calls, FailingSave, ::testing::ValuesIn(kFailingCalls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
