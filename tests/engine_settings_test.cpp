// The settings store: round trips, broken files at start, saving into a directory that refuses the
// write, and values that survive the process being killed at any moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/image_file.h"
#include "engine/log.h"
#include "engine/png_writer.h"
#include "engine/settings_store.h"
#include "engine/temporary_file.h"
#include "engine/texture.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::SettingsStore;

namespace {

// A fresh, empty directory per test, removed afterwards.
class SettingsDir : public ::testing::Test {
protected:
    void SetUp() override {
        engine::set_stderr_logging(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        dir_ = fs::path(::testing::TempDir()) / ("glowup_settings_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        engine::set_stderr_logging(true);
    }
    std::string dir() const { return dir_.string(); }
    fs::path file() const { return dir_ / SettingsStore::kFileName; }
    // The first broken file kept aside, and the temporary file of this process's saves.
    fs::path broken() const { return dir_ / (std::string(SettingsStore::kFileName) + SettingsStore::kBrokenSuffix + ".1"); }
    fs::path temp() const { return engine::temporary_name_for(file().string()); }

    fs::path dir_;
};

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_bytes(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
}

// A file with a correct checksum over whatever body it is given.
std::string with_checksum(const std::string& body) {
    uLong c = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    char line[32];
    std::snprintf(line, sizeof line, "#crc32 %08lx\n", c);
    return body + line;
}

}  // namespace

using SettingsStoreTest = SettingsDir;

TEST_F(SettingsStoreTest, KeysNeverWrittenReadZeroAndWrittenKeysSurviveReopening) {
    LogCapture log;
    SettingsStore a;
    a.open(dir());
    EXPECT_EQ(a.get_int("set_language"), 0);
    EXPECT_TRUE(a.values().empty());
    const std::map<std::string, int> written = {
        {"temp2", 1}, {"temp", 1}, {"set_language", 5}, {"chack_lock_level", 2},
        {"lowest", INT32_MIN}, {"highest", INT32_MAX}, {"minus", -17}, {"zero", 0},
    };
    for (const auto& [k, v] : written) a.set_int(k, v);
    EXPECT_EQ(a.get_int("set_language"), 5);  // readable before the flush
    ASSERT_TRUE(a.flush());
    EXPECT_FALSE(fs::exists(temp()));

    SettingsStore b;
    b.open(dir());
    EXPECT_EQ(b.values(), written);
    EXPECT_EQ(b.get_int("never_written"), 0);
    EXPECT_EQ(b.get_int("Set_language"), 0);  // keys are case-sensitive

    b.set_int("set_language", 11);
    ASSERT_TRUE(b.flush());
    SettingsStore c;
    c.open(dir());
    EXPECT_EQ(c.get_int("set_language"), 11);
    EXPECT_EQ(c.get_int("chack_lock_level"), 2);
    EXPECT_EQ(log.lines().size(), 0u) << log.lines()[0];
}

TEST_F(SettingsStoreTest, FileIsHeaderSortedKeyLinesAndChecksum) {
    SettingsStore s;
    s.open(dir());
    s.set_int("temp", 1);
    s.set_int("set_language", -3);
    s.set_int("chack_lock_level", 2);
    ASSERT_TRUE(s.flush());
    const std::string body = "#glowup settings 1\nchack_lock_level=2\nset_language=-3\ntemp=1\n";
    EXPECT_EQ(read_bytes(file()), with_checksum(body));
}

TEST_F(SettingsStoreTest, KeysOutsideTheNameAlphabetAreRefused) {
    LogCapture log;
    SettingsStore s;
    s.open(dir());
    for (const char* bad : {"", "with space", "a=b", "new\nline", "#crc32", "dash-key", "\xc3\xa9t\xc3\xa9"}) {
        log.clear();
        s.set_int(bad, 7);
        EXPECT_EQ(log.count_containing("refused"), 1) << bad;
        EXPECT_EQ(s.get_int(bad), 0) << bad;
    }
    EXPECT_TRUE(s.values().empty());
    s.set_int("Ok_key_09", 7);
    EXPECT_EQ(s.get_int("Ok_key_09"), 7);
}

// Every kind of damage found at start: one log line, the file kept aside byte for byte, every key 0,
// and the next flush writes a good file again.
TEST_F(SettingsStoreTest, BrokenFileAtStartIsKeptAsideAndTheGameStartsOver) {
    const std::string good = with_checksum("#glowup settings 1\nset_language=5\ntemp=1\n");
    std::string binary;
    std::mt19937 gen(7);
    for (int i = 0; i < 300; ++i) binary += static_cast<char>(gen() & 0xff);
    binary[10] = '\0';
    std::string wrong_sum = good;
    wrong_sum[good.find("=5") + 1] = '6';  // a value changed behind the checksum's back
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", "this is not a settings file\nset_language=5\n"},
        {"truncated mid-line", good.substr(0, good.size() / 2)},
        {"truncated before the checksum", "#glowup settings 1\nset_language=5\ntemp=1\n"},
        {"checksum line cut", good.substr(0, good.size() - 3)},
        {"wrong checksum", wrong_sum},
        {"empty", ""},
        {"binary", binary},
        {"huge line", "#glowup settings 1\nset_language=" + std::string(1 << 20, '5') + "\n"},
        {"value out of range", with_checksum("#glowup settings 1\nset_language=2147483648\n")},
        {"value below range", with_checksum("#glowup settings 1\nset_language=-2147483649\n")},
        {"value not a number", with_checksum("#glowup settings 1\nset_language=five\n")},
        {"value with sign", with_checksum("#glowup settings 1\nset_language=+5\n")},
        {"value empty", with_checksum("#glowup settings 1\nset_language=\n")},
        {"key with a space", with_checksum("#glowup settings 1\nset language=5\n")},
        {"key twice", with_checksum("#glowup settings 1\ntemp=1\ntemp=2\n")},
        {"line without value", with_checksum("#glowup settings 1\ntemp\n")},
        {"carriage returns", with_checksum("#glowup settings 1\r\ntemp=1\r\n")},
        {"missing header", with_checksum("temp=1\n")},
        {"other header", with_checksum("#glowup settings 2\ntemp=1\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(broken());
        write_bytes(file(), c.bytes);
        LogCapture log;
        SettingsStore s;
        s.open(dir());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count_containing("broken"), 1) << log.lines()[0];
        EXPECT_EQ(s.get_int("set_language"), 0);
        EXPECT_EQ(s.get_int("temp"), 0);
        EXPECT_TRUE(s.values().empty());
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(read_bytes(broken()), c.bytes);

        s.set_int("set_language", 4);
        ASSERT_TRUE(s.flush());
        LogCapture log2;
        SettingsStore again;
        again.open(dir());
        EXPECT_EQ(again.get_int("set_language"), 4);
        EXPECT_EQ(log2.lines().size(), 0u);
        EXPECT_EQ(read_bytes(broken()), c.bytes);  // the kept copy is not touched by the flush
    }
}

// A refused file gives nothing back, however far the reading got: good lines before the bad one
// must not be left in the caller's map (nor what the map held before).
TEST(SettingsStoreParse, RefusedFileLeavesNoValuesBehind) {
    const std::string head = "#glowup settings 1\nchack_lock_level=2\nset_language=5\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"key twice", with_checksum(head + "set_language=6\n")},
        {"bad value last", with_checksum(head + "temp=x\n")},
        {"bad key last", with_checksum(head + "te mp=1\n")},
        {"old checksum line kept as a key line", with_checksum(with_checksum(head))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, int> values{{"temp2", 1}};
        std::string why;
        EXPECT_FALSE(SettingsStore::parse(c.text, values, why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(values.empty());
    }
    std::map<std::string, int> values{{"temp2", 1}};
    std::string why;
    ASSERT_TRUE(SettingsStore::parse(with_checksum(head), values, why)) << why;
    EXPECT_EQ(values, (std::map<std::string, int>{{"chack_lock_level", 2}, {"set_language", 5}}));
}

TEST_F(SettingsStoreTest, UnreadableFileAtStartIsKeptAside) {
    fs::create_directory(file());  // a directory where the file should be
    LogCapture log;
    SettingsStore s;
    s.open(dir());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count_containing("broken"), 1) << log.lines()[0];
    EXPECT_TRUE(fs::is_directory(broken()));
    s.set_int("temp", 1);
    EXPECT_TRUE(s.flush());
    SettingsStore again;
    again.open(dir());
    EXPECT_EQ(again.get_int("temp"), 1);
}

// Running as root, permissions stop nothing; these make the save fail the way a read-only or full
// storage does: the temporary file cannot be created, or its writing runs out of space.
TEST_F(SettingsStoreTest, FailedSaveReturnsFalseLogsOnceAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        void (*break_dir)(const fs::path& temp);
    };
    const Case cases[] = {
        {"temporary name taken by a directory",
         [](const fs::path& t) {
             fs::create_directories(t / "occupied");
         }},
        {"storage full", [](const fs::path& t) { fs::create_symlink("/dev/full", t); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temp());
        SettingsStore s;
        s.open(dir());
        s.set_int("set_language", 3);
        ASSERT_TRUE(s.flush());
        const std::string before = read_bytes(file());

        c.break_dir(temp());
        LogCapture log;
        s.set_int("set_language", 9);
        EXPECT_FALSE(s.flush());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count_containing("could not save"), 1) << log.lines()[0];
        EXPECT_EQ(read_bytes(file()), before);
        EXPECT_EQ(s.get_int("set_language"), 9);  // the game goes on with the new value in memory

        SettingsStore reread;
        reread.open(dir());
        EXPECT_EQ(reread.get_int("set_language"), 3);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(SettingsStoreTest, SaveIntoAPathThatIsNotADirectoryFails) {
    const fs::path not_dir = dir_ / "plain_file";
    write_bytes(not_dir, "x");
    for (const std::string& d : {not_dir.string(), (dir_ / "missing").string(), std::string()}) {
        SCOPED_TRACE(d);
        LogCapture log;
        SettingsStore s;
        s.open(d);
        EXPECT_EQ(log.lines().size(), 0u);  // nothing to read is a first launch
        s.set_int("temp", 1);
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(read_bytes(not_dir), "x");
}

TEST_F(SettingsStoreTest, StaleTemporaryFileFromAKilledSaveDoesNotMatter) {
    SettingsStore s;
    s.open(dir());
    s.set_int("temp", 1);
    ASSERT_TRUE(s.flush());
    write_bytes(temp(), "#glowup settings 1\ntemp=");  // what a kill in mid-write leaves behind
    LogCapture log;
    SettingsStore again;
    again.open(dir());
    EXPECT_EQ(again.get_int("temp"), 1);
    again.set_int("temp", 2);
    ASSERT_TRUE(again.flush());
    EXPECT_FALSE(fs::exists(temp()));
    SettingsStore third;
    third.open(dir());
    EXPECT_EQ(third.get_int("temp"), 2);
    EXPECT_EQ(log.lines().size(), 0u);
}

// Stands in for the game: saves increasing values as fast as it can until it is killed. Each round
// stores v under "counter" and -v under "mirror", flushes, and only then reports v (4 bytes) on the
// pipe, so the test knows the last value that was completely saved.
[[noreturn]] void run_writer(const std::string& dir, int report) {
    SettingsStore store;
    store.open(dir);
    int32_t v = store.get_int("counter");
    for (;;) {
        ++v;
        store.set_int("counter", v);
        store.set_int("mirror", -v);
        if (!store.flush()) _exit(1);
        if (write(report, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(1);
    }
}

// The writer runs in a forked child and is killed with SIGKILL at random moments, over and over.
// After every kill the file must read cleanly and hold the last value the writer reported as saved,
// or the one it was saving.
TEST_F(SettingsStoreTest, SurvivesBeingKilledAtAnyMoment) {
    constexpr int kKills = 300;
    std::mt19937 gen(20240601);
    std::uniform_int_distribution<int> delay_us(0, 1500);
    const std::string d = dir();
    int32_t on_disk = 0;  // the value in the file before the round
    int landed_after_save = 0, left_temp = 0, saves = 0;

    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            run_writer(d, fds[1]);
        }
        close(fds[1]);
        // Kill only once the writer is in its loop (the first save is done), after a random wait.
        int32_t v = 0;
        ASSERT_EQ(read(fds[0], &v, sizeof v), static_cast<ssize_t>(sizeof v)) << "writer did not start";
        int32_t last = v;
        usleep(static_cast<useconds_t>(delay_us(gen)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own, status " << status;
        while (read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) last = v;
        close(fds[0]);
        ASSERT_GT(last, on_disk);
        saves += last - on_disk;

        for (const auto& e : fs::directory_iterator(d)) left_temp += e.path().extension() == ".tmp";
        LogCapture log;
        SettingsStore s;
        s.open(d);
        ASSERT_EQ(log.lines().size(), 0u) << "round " << round << ": " << log.lines()[0];
        ASSERT_FALSE(fs::exists(broken())) << "round " << round;
        const int got = s.get_int("counter");
        ASSERT_TRUE(got == last || got == last + 1) << "round " << round << ": file holds " << got
                                                    << ", last saved " << last;
        ASSERT_EQ(s.get_int("mirror"), -got) << "round " << round;
        landed_after_save += (got == last + 1);
        on_disk = got;
    }
    std::cout << "[ figures  ] " << kKills << " kills survived, " << saves << " saves, " << left_temp
              << " kills left a temporary file behind, " << landed_after_save
              << " landed between a save and its report\n";
}

TEST_F(SettingsStoreTest, EveryBrokenFileIsKeptNumberedAndTheOldestGoFirst) {
    std::vector<std::string> logged;
    for (int i = 1; i <= 5; ++i) {
        write_bytes(file(), "broken file " + std::to_string(i));
        LogCapture log;
        SettingsStore s;
        s.open(dir());
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string kept = file().string() + ".broken." + std::to_string(i);
        EXPECT_NE(log.lines()[0].find("kept as " + kept), std::string::npos) << log.lines()[0];
        EXPECT_EQ(read_bytes(kept), "broken file " + std::to_string(i));
    }
    // The last three, oldest first; the first two have made room.
    SettingsStore s;
    s.open(dir());
    std::vector<std::string> kept = s.kept_broken_files();
    ASSERT_EQ(kept.size(), SettingsStore::kKeptBroken);
    for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(read_bytes(kept[k]), "broken file " + std::to_string(k + 3));
    EXPECT_FALSE(fs::exists(file().string() + ".broken.1"));
    EXPECT_FALSE(fs::exists(file().string() + ".broken.2"));
}

// Two games on one data folder, saving the settings and the picture as fast as they can at the
// same time: no save fails, and what is on disk is always one game's whole file.
TEST_F(SettingsStoreTest, TwoGamesSavingAtOnceNeverFailAndTheLastWriterWinsWhole) {
    constexpr int kRounds = 400;
    const std::string d = dir();
    const std::string picture = d + "/Image_Save.png";
    auto writer = [&](int id) {
        SettingsStore store;
        store.open(d);
        const std::vector<uint8_t> px(16 * 16 * 4, static_cast<uint8_t>(id * 100));
        int failures = 0;
        for (int r = 1; r <= kRounds; ++r) {
            store.set_int("writer", id);
            store.set_int("round", r);
            store.set_int("check", id * 100000 + r);
            failures += !store.flush();
            if (r % 8 == 0) failures += !engine::save_png(picture, 16, 16, px.data());
        }
        _exit(failures > 0 ? 1 : 0);
    };
    pid_t pids[2];
    for (int id = 1; id <= 2; ++id) {
        pids[id - 1] = fork();
        ASSERT_GE(pids[id - 1], 0);
        if (pids[id - 1] == 0) writer(id);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed in writer " << pid;
    }
    LogCapture log;
    SettingsStore s;
    s.open(d);
    EXPECT_EQ(log.lines().size(), 0u);
    const int w = s.get_int("writer");
    EXPECT_TRUE(w == 1 || w == 2);
    EXPECT_EQ(s.get_int("round"), kRounds);
    EXPECT_EQ(s.get_int("check"), w * 100000 + kRounds);

    const std::string png = read_bytes(picture);
    engine::TexturePtr t = engine::decode_image(reinterpret_cast<const uint8_t*>(png.data()), png.size(), "saved");
    ASSERT_TRUE(t);
    const uint8_t first = t->pixels()[0];
    EXPECT_TRUE(first == 100 || first == 200);
    EXPECT_TRUE(std::all_of(t->pixels().begin(), t->pixels().end(), [&](uint8_t b) { return b == first; }));
    for (const auto& e : fs::directory_iterator(d)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// A game killed while it saved leaves its temporary file; the next start clears those of games
// that are gone, and leaves those of a game still running.
TEST_F(SettingsStoreTest, TemporaryFilesOfGamesThatAreGoneAreClearedAtStart) {
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const fs::path stale = dir_ / ("settings.ini." + std::to_string(gone) + ".tmp");
    const fs::path stale_picture = dir_ / ("Image_Save.png." + std::to_string(gone) + ".tmp");
    const fs::path running = dir_ / ("settings.ini." + std::to_string(getppid()) + ".tmp");
    const fs::path unrelated = dir_ / "notes.tmp";
    for (const fs::path& p : {stale, stale_picture, running, unrelated}) write_bytes(p, "#glowup settings 1\ntemp=");
    SettingsStore s;
    s.open(dir());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(stale_picture));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(unrelated));
}

// A folder given by --data is shared with whatever else is in it: the sweep at start takes only
// the game's own temporaries ("settings.ini.<pid>.tmp", "Image_Save.png.<pid>.tmp") of games that
// are gone, and of those only regular files; a link, a pipe or a directory at such a name stays,
// and so does everything a link leads to.
TEST_F(SettingsStoreTest, TheSweepAtStartTakesOnlyTheGamesOwnTemporaryFiles) {
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    for (pid_t foreign : {1234567, 999999}) {
        if (kill(foreign, 0) == 0 || errno == EPERM) GTEST_SKIP() << "process " << foreign << " is running here";
    }
    const std::string g = std::to_string(gone);
    const fs::path ours = dir_ / ("settings.ini." + g + ".tmp");
    const fs::path notes = dir_ / "notes.1234567.tmp", report = dir_ / "report.999999.tmp";
    const fs::path pipe = dir_ / ("Image_Save.png." + g + ".tmp");
    const fs::path folder = dir_ / ("settings.ini." + std::to_string(gone + 1000000) + ".tmp");
    const fs::path outside = dir_ / "outside.txt";
    const fs::path link = dir_ / ("Image_Save.png." + std::to_string(gone + 2000000) + ".tmp");
    for (const fs::path& p : {ours, notes, report, outside}) write_bytes(p, "written by someone");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    fs::create_directories(folder);
    write_bytes(folder / "inside.txt", "kept");
    fs::create_symlink(outside, link);

    SettingsStore s;
    s.open(dir());
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_EQ(read_bytes(notes), "written by someone");
    EXPECT_EQ(read_bytes(report), "written by someone");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    EXPECT_EQ(read_bytes(folder / "inside.txt"), "kept");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(read_bytes(outside), "written by someone");
}

// A directory found at the file's place is set aside like a broken file, and stays so, contents
// and all, however many broken files come after it: only files kept aside are pruned.
TEST_F(SettingsStoreTest, ADirectorySetAsideIsNeverEmptiedOrRemoved) {
    fs::create_directories(file() / "photos");
    write_bytes(file() / "photos" / "one.png", "a child's picture");
    {
        SettingsStore s;
        s.open(dir());
    }
    ASSERT_TRUE(fs::is_directory(broken()));
    for (int i = 2; i <= 6; ++i) {
        write_bytes(file(), "broken file " + std::to_string(i));
        SettingsStore s;
        s.open(dir());
    }
    EXPECT_EQ(read_bytes(broken() / "photos" / "one.png"), "a child's picture");
    SettingsStore s;
    s.open(dir());
    const std::vector<std::string> kept = s.kept_broken_files();
    ASSERT_EQ(kept.size(), SettingsStore::kKeptBroken + 1);  // the directory and the last three files
    EXPECT_EQ(kept.front(), broken().string());
    for (size_t k = 1; k < kept.size(); ++k) EXPECT_EQ(read_bytes(kept[k]), "broken file " + std::to_string(k + 3));
}
