#include "engine/durable_file.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>

#include "engine/file_layer.h"
#include "engine/file_reading.h"
#include "engine/temporary_file.h"

namespace engine {

namespace {

SaveResult failed(const char* step, int err) { return {false, std::string(step) + ": " + std::strerror(err)}; }

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary names being written by this process: a second save of the same file waits for
// the first, so a file found at one of our own names is always a leftover, never a save going on.
class TemporaryNames {
public:
    explicit TemporaryNames(std::string name) : name_(std::move(name)) {
        std::unique_lock<std::mutex> lock(mutex());
        free().wait(lock, [&] { return !taken().count(name_); });
        taken().insert(name_);
    }
    ~TemporaryNames() {
        std::lock_guard<std::mutex> lock(mutex());
        taken().erase(name_);
        free().notify_all();
    }

private:
    static std::mutex& mutex() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::condition_variable& free() {
        static auto* c = new std::condition_variable;
        return *c;
    }
    static std::set<std::string>& taken() {
        static auto* s = new std::set<std::string>;
        return *s;
    }
    std::string name_;
};

// Creates the temporary file, new. A regular file already at our own name is what an earlier
// game of the same process id left when it was killed: it goes, and the name is created anew.
// Anything else there is refused without being opened.
SaveResult create_temporary(FileLayer& files, const std::string& temp, int& fd) {
    for (int attempt = 0;; ++attempt) {
        const int err = files.create_exclusive(temp, fd);
        if (err == 0) return {};
        if (err != EEXIST || attempt > 0) return failed("create", err);
        unsigned type = 0;
        const int looked = files.kind_of_path(temp, false, type);
        if (looked == ENOENT) continue;  // gone in between
        if (looked != 0) return failed("create", err);
        if (type != S_IFREG) {
            const std::string what = type == S_IFLNK ? "a link, not a file" : describe_non_file_type(type);
            return {false, "its temporary name " + name_of(temp) + " is taken by " + what};
        }
        if (const int gone = files.remove(temp); gone != 0 && gone != ENOENT) return failed("remove leftover", gone);
    }
}

}  // namespace

SaveResult save_file_durably(const std::string& path, const void* data, size_t size) {
    FileLayer& files = file_layer();
    // What stands at the file's place is looked at as a reader would: only a regular file (or
    // nothing) is replaced.
    unsigned type = 0;
    if (files.kind_of_path(path, true, type) == 0 && type != S_IFREG) return {false, describe_non_file_type(type)};

    const std::string temp = temporary_name_for(path);
    TemporaryNames hold(temp);
    int fd = -1;
    if (SaveResult made = create_temporary(files, temp, fd); !made.ok) return made;

    // The new file is complete and on disk before it takes the old one's name, and the rename is
    // on disk before the save reports success.
    SaveResult result;
    if (files.kind_of_open(fd, type) != 0 || type != S_IFREG) result = {false, "its temporary file is not a regular file"};
    else if (int err = files.write_all(fd, data, size)) result = failed("write", err);
    else if (int err = files.sync(fd)) result = failed("sync", err);
    if (int err = files.close(fd); err && result.ok) result = failed("close", err);
    if (result.ok) {
        if (int err = files.rename(temp, path)) result = failed("rename", err);
    }
    if (!result.ok) {
        files.remove(temp);  // ours: created new by this save
        return result;
    }
    if (int err = files.sync_directory(directory_of(path))) return failed("sync directory", err);
    return {};
}

}  // namespace engine
