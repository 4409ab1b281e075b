// The program as scripts and users run it: build/glowup with its options and exit statuses.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out;
};

// A shell command line, its output and error together.
Outcome run_command(const std::string& line) {
    const std::string cmd = line + " 2>&1";
    Outcome r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

Outcome run(const std::string& args) { return run_command(std::string(GLOWUP_BINARY_DIR) + "/glowup " + args); }

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/glowup-program-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string script(const std::string& text) {
        const std::string path = dir + "/script.txt";
        std::ofstream(path) << text;
        return path;
    }
    std::string dir;
};

}  // namespace

TEST_F(ProgramTest, HelpShowsTheContract) {
    const Outcome r = run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
    EXPECT_NE(r.out.find("expect-screen NAME"), std::string::npos);
}

TEST_F(ProgramTest, BadUsageAndBadScriptLinesExitTwoNamingTheLine) {
    EXPECT_EQ(run("--frobnicate").status, 2);
    const Outcome r = run("--headless --data " + dir + " --script " + script("wait 1\ntap 10\n"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
}

TEST_F(ProgramTest, ScriptPlaysTheGameTapsDragsGoesBackAndTakesAShot) {
    const std::string shot = dir + "/menu.png";
    const Outcome r = run("--headless --data " + dir + " --language fr --log " + dir + "/log.txt --script " + script(
        "expect-screen Loading_Screen\n"
        "key back\n"
        "expect-log host: extiDialog ()V\n"
        "wait 10\n"
        "expect-screen HelloWorld\n"
        "drag 300 600 320 620 0.3\n"
        "expect-log x= 320.000000  y = 620.000000\n"
        "wait 1.1\n"
        "shot " + shot + "\n"
        "tap 384 200\n"
        "wait 0.2\n"
        "expect-screen level_screen\n"
        "key back\n"
        "wait 0.1\n"
        "expect-screen HelloWorld\n"
        "expect-no-log You pressed the wrong button\n"));
    EXPECT_EQ(r.status, 0) << r.out;
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 768);
    EXPECT_EQ(png->h, 1024);
    SDL_FreeSurface(png);
    std::ifstream log(dir + "/log.txt");
    std::string all((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(all.find("You pressed back button"), std::string::npos);
}

TEST_F(ProgramTest, FailedExpectExitsOneNamingTheLine) {
    const Outcome r = run("--headless --data " + dir + " --script " + script("wait 1\nexpect-screen HelloWorld\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("line 2: expected the screen HelloWorld"), std::string::npos) << r.out;
}

TEST_F(ProgramTest, PrintSettingsShowsTheStoredKeys) {
    ASSERT_EQ(run("--headless --data " + dir + " --script " + script("wait 0.1\n")).status, 0);
    const Outcome r = run("--print-settings --data " + dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("temp=1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("temp2=1\n"), std::string::npos) << r.out;
}

// Printing the stored keys only reads: whatever the data folder holds (a broken settings file, no
// folder at all, a sound file), it is left exactly as it was, and the keys the game would start
// with are printed.
struct PrintCase {
    const char* name;
    const char* settings;  // the settings file's text; null: no file
    bool folder;           // whether the data folder exists at all
};

// Every path under `root` with its bytes, or "(none)" when there is no such folder.
std::string folder_listing(const std::string& root) {
    if (!fs::exists(root)) return "(none)";
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        all += e.path().string() + "\n";
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            all.append((std::istreambuf_iterator<char>(in)), {});
        }
    }
    return all;
}

class PrintSettings : public ProgramTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintSettings, LeavesTheDataFolderAsItWas) {
    const PrintCase& c = GetParam();
    const std::string data = dir + "/data";
    if (c.folder) fs::create_directories(data);
    if (c.settings) std::ofstream(data + "/settings.ini", std::ios::binary) << c.settings;
    const std::string before = folder_listing(data);
    const Outcome r = run("--print-settings --data " + data);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find('='), std::string::npos) << "no key is stored: " << r.out;
    EXPECT_EQ(folder_listing(data), before);
    EXPECT_FALSE(fs::exists(data + "/settings.ini.broken.1"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PrintSettings,
    ::testing::Values(PrintCase{"a_broken_file", "#glowup settings 1\ntemp=1\n#crc32 00000000\n", true},
                      PrintCase{"a_file_of_noise", "\x01\x02 not settings at all", true},
                      PrintCase{"no_folder", nullptr, false},
                      PrintCase{"an_empty_folder", nullptr, true}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

// Without --data the game keeps its data in SDL's folder for the app, named after the studio and
// the game; with no home at all, beside the working folder.
struct DataFolderCase {
    const char* name;
    bool xdg, home;      // whether XDG_DATA_HOME (dir/xdg) and HOME (dir/home) are set
    const char* folder;  // where the settings land, under dir
};

class DataFolder : public ProgramTest, public ::testing::WithParamInterface<DataFolderCase> {
protected:
    // The program run in dir/work with only the chosen variables of the home.
    Outcome run_at_home(const std::string& args) {
        const DataFolderCase& c = GetParam();
        fs::create_directories(dir + "/work");
        std::string env = "env -u XDG_DATA_HOME -u HOME";
        if (c.xdg) env += " XDG_DATA_HOME=" + dir + "/xdg";
        if (c.home) env += " HOME=" + dir + "/home";
        return run_command("cd " + dir + "/work && " + env + " " + GLOWUP_BINARY_DIR + "/glowup " + args);
    }
};

TEST_P(DataFolder, TheFirstLaunchSavesInTheAppsOwnFolder) {
    const Outcome r = run_at_home("--headless --exit-after-first-frame");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::is_regular_file(dir + "/" + GetParam().folder + "/settings.ini")) << folder_listing(dir);
    // Nothing in the folder an earlier version used.
    EXPECT_FALSE(fs::exists(dir + "/xdg/glowup"));
    EXPECT_FALSE(fs::exists(dir + "/home/.local/share/glowup"));
}

// A desktop that played an earlier version, which saved in $XDG_DATA_HOME/glowup or
// ~/.local/share/glowup, keeps its settings there.
class EarlierDataFolder : public DataFolder {};

TEST_P(EarlierDataFolder, SettingsAnEarlierVersionSavedAreKept) {
    const DataFolderCase& c = GetParam();
    const std::string earlier = dir + (c.xdg ? "/xdg/glowup" : "/home/.local/share/glowup");
    ASSERT_EQ(run("--headless --exit-after-first-frame --data " + earlier).status, 0);
    const Outcome r = run_at_home("--print-settings");
    EXPECT_NE(r.out.find("temp2=1\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir + "/" + c.folder)) << "a second folder beside the earlier one";
}

constexpr DataFolderCase kXdgDataHome{"xdg_data_home", true, true, "xdg/moonfest/glowup"};
constexpr DataFolderCase kHomeOnly{"home_only", false, true, "home/.local/share/moonfest/glowup"};
constexpr DataFolderCase kNoHome{"no_home", false, false, "work/.glowup"};
static std::string data_folder_case_name(const ::testing::TestParamInfo<DataFolderCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Homes, DataFolder, ::testing::Values(kXdgDataHome, kHomeOnly, kNoHome), data_folder_case_name);
INSTANTIATE_TEST_SUITE_P(Homes, EarlierDataFolder, ::testing::Values(kXdgDataHome, kHomeOnly), data_folder_case_name);

// What cannot be a script ends the program at once with exit 2 and one clear line, before
// anything is read whole: a device that never ends, a pipe nobody writes into, a file past the cap.
TEST_F(ProgramTest, ScriptsThatAreNoFileOrTooLargeAreRefusedAtOnce) {
    const std::string pipe = dir + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const std::string big = dir + "/big.txt";
    {
        std::ofstream out(big);
        const std::string comment = "# " + std::string(1021, 'x') + "\n";  // 1 KiB a line
        for (int i = 0; i < 1025; ++i) out << comment;
    }
    struct Case {
        std::string path;
        const char* said;
    };
    const Case cases[] = {
        {"/dev/zero", "a character device, not a file"},
        {pipe, "a pipe, not a file"},
        {dir, "a directory, not a file"},
        {dir + "/none.txt", "not found"},
        {big, "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome r = run("--headless --data " + dir + " --script " + c.path);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find("glowup: " + c.path + ": "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    }
}

// A script line of binary is named in the error with its bytes escaped: a NUL does not cut the
// line short, and no raw byte outside printable ASCII reaches standard error.
TEST_F(ProgramTest, ErrorLinesEscapeWhatIsNotPrintable) {
    const std::string path = dir + "/binary.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "wait 0.1\n" << std::string("ta\0p\xff\x1b[2J 1 2", 13) << "\n";
    }
    const Outcome r = run("--headless --data " + dir + " --script " + path);
    EXPECT_EQ(r.status, 2);
    const std::string expected = "glowup: " + path + ": line 2: unknown command 'ta\\x00p\\xff\\x1b[2J'\n";
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    for (unsigned char c : r.out) EXPECT_TRUE((c >= 0x20 && c < 0x7f) || c == '\n') << int(c);
}

// A pipe where the settings file belongs: one line says so, and the game plays on and saves.
TEST_F(ProgramTest, APipeAsTheSettingsFileGivesOneLineAndTheGamePlaysOn) {
    ASSERT_EQ(mkfifo((dir + "/settings.ini").c_str(), 0644), 0);
    const std::string log = dir + "/log.txt";
    const Outcome r = run("--headless --data " + dir + " --log " + log + " --script " +
                          script("wait 10.1\nexpect-screen HelloWorld\ntap 384 200\nwait 0.2\nexpect-screen level_screen\n"));
    EXPECT_EQ(r.status, 0) << r.out;
    std::ifstream in(log);
    int settings_lines = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("settings:", 0) == 0) {
            ++settings_lines;
            EXPECT_NE(line.find("a pipe, not a file"), std::string::npos) << line;
        }
    EXPECT_EQ(settings_lines, 1);
    const Outcome printed = run("--print-settings --data " + dir);
    EXPECT_NE(printed.out.find("temp=1\n"), std::string::npos) << printed.out;
}

// Under the host's banner the screens are shrunk: the tour's hand still works the spa's tools where
// the player sees the face, plays every activity and saves a whole picture.
TEST_F(ProgramTest, TheTourPlaysEveryActivityUnderTheHostsBannerScale) {
    const Outcome r = run("--tour " + dir + "/tour --host-scale 0.85 --data " + dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("did not finish"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir + "/tour/Image_Save.png"));
}
