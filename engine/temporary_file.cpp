#include "engine/temporary_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr const char* kSuffix = ".tmp";

// The process id in "<one of names>.<digits>.tmp", or 0 when the name is not one of ours.
pid_t writer_of(const std::string& name, const std::vector<std::string>& names) {
    const std::string suffix = kSuffix;
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const size_t dot = stem.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == stem.size() || stem.size() - dot - 1 > 9) return 0;
    if (std::find(names.begin(), names.end(), stem.substr(0, dot)) == names.end()) return 0;
    if (stem[dot + 1] == '0') return 0;  // we never write a leading zero
    pid_t pid = 0;
    for (size_t i = dot + 1; i < stem.size(); ++i) {
        if (stem[i] < '0' || stem[i] > '9') return 0;
        pid = pid * 10 + (stem[i] - '0');
    }
    return pid;
}

bool running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

std::mutex& names_mutex() {
    static auto* m = new std::mutex;
    return *m;
}

std::vector<std::string>& names_saved() {
    static auto* names = new std::vector<std::string>;
    return *names;
}

}  // namespace

std::string temporary_name_for(const std::string& path) {
    return path + "." + std::to_string(static_cast<long>(::getpid())) + kSuffix;
}

void add_saved_file_name(const std::string& name) {
    std::lock_guard<std::mutex> lock(names_mutex());
    auto& names = names_saved();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

std::vector<std::string> saved_file_names() {
    std::lock_guard<std::mutex> lock(names_mutex());
    return names_saved();
}

void remove_stale_temporaries(const std::string& dir, const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const pid_t self = ::getpid();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = writer_of(it->path().filename().string(), names);
        if (pid <= 0 || pid == self || running(pid)) continue;
        // Looked at without following a link: only a file of ours goes, never what a link leads
        // to, a directory's contents, or a pipe.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
    }
}

}  // namespace engine
