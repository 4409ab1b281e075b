/*
 * Opens and reads files while refusing whatever is not a regular file. The SDL and whole-file
 * readers send packaged names to the opener set with set_package_opener() and other paths through
 * open_regular_file(), on which fopen_regular_file() builds too. Failures come back as a FileCheck
 * worded by failed() and not_a_file(). The opener is the only state shared between calls, and a
 * mutex guards it.
 */
#include "engine/file_reading.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "something";
}

FileCheck not_a_file(mode_t mode) { return {FileStatus::NotAFile, std::string(kind_of(mode)) + ", not a file"}; }

// ENOTDIR counts as missing too: a plain file in the middle of the path means nothing can stand
// below it.
FileCheck failed(const char* step, int err) {
    if (err == ENOENT || err == ENOTDIR) return {FileStatus::Missing, "not found"};
    return {FileStatus::Unreadable, std::string("cannot be ") + step + " (" + std::strerror(err) + ")"};
}

std::mutex package_mutex;
// Built on first use, so static initialisers elsewhere may already set an opener. Hold
// package_mutex while using the reference.
PackageOpener& package_opener() {
    static PackageOpener open;
    return open;
}

// The packaged file's name (after "package:/"), or null for a path on disk.
const char* packaged_name(const std::string& path) {
    const size_t root = std::strlen(kPackagedRoot);
    // The name may not be empty: "package:/a" gives "a", but "package:/" has just the root's 8
    // characters and the slash, so it counts as a path on disk.
    if (path.size() <= root + 1 || path.compare(0, root, kPackagedRoot) != 0 || path[root] != '/') return nullptr;
    return path.c_str() + root + 1;
}

SDL_RWops* open_packaged(const char* name, FileCheck& check) {
    PackageOpener open;
    {
        std::lock_guard<std::mutex> lock(package_mutex);
        // Copied under the lock and called outside it, so a slow opener holds up no other thread
        // and one that calls set_package_opener() does not deadlock.
        open = package_opener();
    }
    SDL_RWops* rw = open ? open(name) : nullptr;
    check = rw ? FileCheck{} : FileCheck{FileStatus::Missing, "not found"};
    return rw;
}

}  // namespace

void set_package_opener(PackageOpener open) {
    std::lock_guard<std::mutex> lock(package_mutex);
    package_opener() = std::move(open);
}

bool is_packaged(const std::string& path) { return packaged_name(path) != nullptr; }

int open_regular_file(const std::string& path, FileCheck& check) {
    // Looked at first, so that a device is never opened at all; then opened without blocking (a
    // pipe put there in between opens at once) and looked at again through the descriptor.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        check = failed("opened", errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        check = not_a_file(st.st_mode);
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Opening a socket fails with ENXIO on Linux, so one that took the file's place after the
        // first look is still named.
        check = errno == ENXIO ? not_a_file(S_IFSOCK) : failed("opened", errno);
        return -1;
    }
    const bool looked = ::fstat(fd, &st) == 0;
    if (!looked || !S_ISREG(st.st_mode)) {
        // The message is made before close, which could change errno.
        check = looked ? not_a_file(st.st_mode) : failed("read", errno);
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode was wanted for the open alone; the caller's reads are ordinary ones.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    check = {};
    return fd;
}

std::FILE* fopen_regular_file(const std::string& path, FileCheck& check) {
    const int fd = open_regular_file(path, check);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        // fdopen takes over the descriptor only when it succeeds, so here it still has to be
        // closed.
        check = failed("opened", errno);
        ::close(fd);
    }
    return f;
}

SDL_RWops* rw_open_regular_file(const std::string& path, FileCheck& check) {
    if (const char* name = packaged_name(path)) return open_packaged(name, check);
    std::FILE* f = fopen_regular_file(path, check);
    if (!f) return nullptr;
    // SDL_TRUE makes the stream the owner of f; if no stream comes back, f is still ours and is
    // closed below.
    SDL_RWops* rw = SDL_RWFromFP(f, SDL_TRUE);
    if (!rw) {
        check = {FileStatus::Unreadable, std::string("cannot be opened (") + SDL_GetError() + ")"};
        std::fclose(f);
    }
    return rw;
}

FileCheck read_regular_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out) {
    out.clear();
    FileCheck check;
    const FileCheck too_large{FileStatus::TooLarge, "larger than " + std::to_string(max_bytes) + " bytes"};
    if (const char* name = packaged_name(path)) {
        SDL_RWops* rw = open_packaged(name, check);
        if (!rw) return check;
        const Sint64 size = SDL_RWsize(rw);
        // The stated size is only an early hint, negative when SDL cannot tell it; the loop below
        // holds the limit against the bytes that really arrive.
        if (size > 0 && static_cast<uint64_t>(size) > max_bytes) {
            SDL_RWclose(rw);
            return too_large;
        }
        if (size > 0) out.reserve(static_cast<size_t>(size));
        uint8_t buf[1 << 16];
        while (const size_t n = SDL_RWread(rw, buf, 1, sizeof buf)) {
            // With a limit of 100000, a first piece of 65536 fits; a second one as long would make
            // 131072, so it is not added and reading stops.
            if (out.size() + n > max_bytes) {
                check = too_large;
                break;
            }
            out.insert(out.end(), buf, buf + n);
        }
        SDL_RWclose(rw);
        if (!check.ok()) out.clear();
        return check;
    }
    const int fd = open_regular_file(path, check);
    if (fd < 0) return check;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<uint64_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return too_large;
    }
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal came before any byte was read, so the read is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            check = failed("read", errno);
            break;
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > max_bytes) {
            check = too_large;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    // A failure midway leaves out empty, not holding the part read so far.
    if (!check.ok()) out.clear();
    return check;
}

std::string describe_non_file(const std::string& path) {
    if (is_packaged(path)) return {};  // the package holds files only
    struct stat st {};
    // Only looks at the path and opens nothing, so a pipe cannot make it wait.
    if (::stat(path.c_str(), &st) != 0) return failed("opened", errno).why;
    return S_ISREG(st.st_mode) ? std::string() : not_a_file(st.st_mode).why;
}

std::string describe_non_file_type(unsigned type) { return not_a_file(mode_t(type)).why; }

}  // namespace engine
