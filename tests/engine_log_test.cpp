// The engine log: formatting, sinks, standard error, the log file and logging from several threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/log.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are on disk, so that tests can compare exact bytes.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Sends file descriptor 2 into a file while it lives, to see what reaches standard error.
class StderrCapture {
public:
    // Flushes first so that text already buffered goes to the real standard error. The original
    // descriptor is kept in a duplicate, and closing the FILE is harmless because descriptor 2 is
    // by then its own handle on the file.
    explicit StderrCapture(const fs::path& p) : path_(p) {
        std::fflush(stderr);
        saved_ = dup(2);
        FILE* f = std::fopen(p.c_str(), "w");
        dup2(fileno(f), 2);
        std::fclose(f);
    }
    // Flushes into the file before putting the old descriptor back, then reads what arrived.
    // Setting saved_ to -1 tells the destructor that nothing is left to restore.
    std::string finish() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
        return read_text(path_);
    }
    // Restores standard error when a test leaves before calling finish.
    ~StderrCapture() {
        if (saved_ >= 0) finish();
    }

private:
    fs::path path_;
    int saved_ = -1;
};

// The process id keeps test programs running at the same time from sharing a file.
fs::path temp_path(const std::string& name) {
    return fs::path(::testing::TempDir()) / (name + "_" + std::to_string(getpid()));
}

}  // namespace

TEST(EngineLog, FormatsPrintfStyleLines) {
    engine::set_stderr_logging(false);
    engine::LogCapture cap;
    engine::log("x= %f  y = %f", 12.5, -3.0);
    engine::log("ID%d", 7);
    engine::log("%s", "plain");
    // Much longer than a typical fixed formatting buffer, to show that long lines are not cut.
    const std::string long_text(5000, 'q');
    engine::log("long %s end", long_text.c_str());
    // Takes its text as it stands: the %d must come out unchanged.
    engine::log_line("already formatted %d");
    engine::set_stderr_logging(true);
    const std::vector<std::string> expected = {
        "x= 12.500000  y = -3.000000", "ID7", "plain", "long " + long_text + " end", "already formatted %d",
    };
    EXPECT_EQ(cap.lines(), expected);
    EXPECT_EQ(cap.count("ID7"), 1);
    // count compares whole lines, so "ID" does not match "ID7", while count_containing looks
    // inside them. It counts lines and not occurrences: the 5000 q's give 1.
    EXPECT_EQ(cap.count("ID"), 0);
    EXPECT_EQ(cap.count_containing("ID"), 1);
    EXPECT_EQ(cap.count_containing("q"), 1);
    EXPECT_TRUE(cap.contains("plain"));
    cap.clear();
    EXPECT_TRUE(cap.lines().empty());
}

TEST(EngineLog, SinksGetLinesWhileTheyAreAttached) {
    engine::set_stderr_logging(false);
    std::vector<std::string> seen;
    int handle = engine::add_log_sink([&](std::string_view l) { seen.emplace_back(l); });
    engine::log("one");
    {
        engine::LogCapture inner;
        engine::log("two");
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"two"});
    }
    engine::remove_log_sink(handle);
    engine::log("three");
    engine::remove_log_sink(handle);  // removing twice is harmless
    engine::set_stderr_logging(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}

// Relies on the other tests switching standard error logging back on when they finish, as the
// setting outlasts a single test.
TEST(EngineLog, StandardErrorIsOnByDefaultAndCanBeSilenced) {
    const fs::path p = temp_path("glowup_log_stderr");
    StderrCapture err(p);
    engine::log("heard %d", 1);
    engine::set_stderr_logging(false);
    engine::log("silenced %d", 2);
    engine::set_stderr_logging(true);
    engine::log("heard %d", 3);
    EXPECT_EQ(err.finish(), "heard 1\nheard 3\n");
    fs::remove(p);
}

TEST(EngineLog, LogFileGetsOneFlushedLinePerLineAndIsAppendedTo) {
    engine::set_stderr_logging(false);
    const fs::path p = temp_path("glowup_log_file.txt");
    {
        // The temporary stream is closed at the end of the statement, so the earlier text is on
        // disk before the log opens the file.
        std::ofstream(p) << "earlier run\n";
    }
    ASSERT_TRUE(engine::set_log_file(p.string()));
    engine::log("first %s", "line");
    EXPECT_EQ(read_text(p), "earlier run\nfirst line\n");  // on disk without closing the file
    engine::log("second");
    EXPECT_EQ(read_text(p), "earlier run\nfirst line\nsecond\n");
    // Cannot be opened because p is a regular file and not a folder. The failure must leave the
    // current log file in place, which "third" then shows.
    EXPECT_FALSE(engine::set_log_file((p / "not_a_dir" / "log.txt").string()));
    engine::log("third");  // the file in use stays in use
    ASSERT_TRUE(engine::set_log_file(""));
    engine::log("not in the file");
    engine::set_stderr_logging(true);
    EXPECT_EQ(read_text(p), "earlier run\nfirst line\nsecond\nthird\n");
    fs::remove(p);
}

TEST(EngineLog, LinesFromManyThreadsArriveWholeAndAllOfThem) {
    engine::set_stderr_logging(false);
    const fs::path p = temp_path("glowup_log_threads.txt");
    // The log appends, so lines left in an old file of this name would upset the final count.
    fs::remove(p);
    ASSERT_TRUE(engine::set_log_file(p.string()));
    constexpr int kThreads = 8, kLines = 500;
    {
        engine::LogCapture cap;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) engine::log("thread %d line %d of texture decoding", t, i);
            });
        // Every thread has to finish before the capture is read and before it goes out of scope.
        for (auto& th : threads) th.join();
        ASSERT_EQ(cap.lines().size(), static_cast<size_t>(kThreads * kLines));
        // The total of 8 x 500 = 4000 could hide one thread's loss behind another's duplicate, so
        // each thread must also have exactly 500.
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(cap.count_containing("thread " + std::to_string(t) + " line "), kLines);
    }
    engine::set_log_file("");
    engine::set_stderr_logging(true);
    std::ifstream in(p);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // A line mixed with another thread's would lose its start or its end, so both are checked;
        // rfind from position 0 matches only a prefix.
        ASSERT_EQ(line.rfind("thread ", 0), 0u) << line;
        ASSERT_NE(line.find(" of texture decoding"), std::string::npos) << line;
    }
    EXPECT_EQ(n, kThreads * kLines);
    fs::remove(p);
}
