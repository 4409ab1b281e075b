#include "engine/temporary_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/types.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr const char* kSuffix = ".tmp";

// The process id in "<name>.<digits>.tmp", or 0 when the name is not one of ours.
pid_t writer_of(const std::string& name) {
    const std::string suffix = kSuffix;
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const size_t dot = stem.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == stem.size() || stem.size() - dot - 1 > 9) return 0;
    pid_t pid = 0;
    for (size_t i = dot + 1; i < stem.size(); ++i) {
        if (stem[i] < '0' || stem[i] > '9') return 0;
        pid = pid * 10 + (stem[i] - '0');
    }
    return pid;
}

bool running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::string temporary_name_for(const std::string& path) {
    return path + "." + std::to_string(static_cast<long>(::getpid())) + kSuffix;
}

void remove_stale_temporaries(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const pid_t self = ::getpid();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = writer_of(it->path().filename().string());
        if (pid <= 0 || pid == self || running(pid)) continue;
        std::error_code gone;
        if (it->is_regular_file(gone) || it->is_symlink(gone)) fs::remove(it->path(), gone);
    }
}

}  // namespace engine
