/*
 * Carries out each step of saving a file as a POSIX or stdio call and reports 0 or an errno value.
 * file_layer() picks the layer held in an atomic pointer, or the static system layer while that
 * pointer is null. The pointer is only borrowed: nothing here deletes a layer, so one that is set
 * must outlive its use.
 */
#include "engine/file_layer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Must run right after the call that gave rc, while errno is still its own; a failure that left
// errno at 0 becomes EIO.
int error_or_zero(int rc) { return rc == 0 ? 0 : (errno ? errno : EIO); }

class SystemFileLayer final : public FileLayer {
public:
    int create_exclusive(const std::string& path, int& fd) override {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
        return fd >= 0 ? 0 : errno;
    }
    int kind_of_open(int fd, unsigned& type) override {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return errno;
        type = unsigned(st.st_mode & S_IFMT);
        return 0;
    }
    int kind_of_path(const std::string& path, bool follow, unsigned& type) override {
        struct stat st {};
        if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return errno;
        type = unsigned(st.st_mode & S_IFMT);
        return 0;
    }
    int write_all(int fd, const void* data, size_t size) override {
        const char* p = static_cast<const char*>(data);
        // A write may take only part: of 10 bytes with 4 taken, p moves on by 4 and 6 remain.
        while (size > 0) {
            const ssize_t n = ::write(fd, p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            // No progress and no error would loop forever.
            if (n == 0) return EIO;
            p += n;
            size -= size_t(n);
        }
        return 0;
    }
    int sync(int fd) override { return error_or_zero(::fsync(fd)); }
    int close(int fd) override { return error_or_zero(::close(fd)); }
    int rename(const std::string& from, const std::string& to) override {
        return error_or_zero(std::rename(from.c_str(), to.c_str()));
    }
    int sync_directory(const std::string& dir) override {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errno;
        // Taken before the close, which could overwrite errno.
        const int err = error_or_zero(::fsync(fd));
        ::close(fd);
        return err;
    }
    int remove(const std::string& path) override { return error_or_zero(::unlink(path.c_str())); }
};

std::atomic<FileLayer*> current{nullptr};

}  // namespace

FileLayer& system_file_layer() {
    static SystemFileLayer layer;
    return layer;
}

FileLayer& file_layer() {
    FileLayer* l = current.load(std::memory_order_acquire);
    return l ? *l : system_file_layer();
}

// Pairs with the acquire load in file_layer(): a thread that sees the pointer also sees the layer
// built.
void set_file_layer(FileLayer* layer) { current.store(layer, std::memory_order_release); }

}  // namespace engine
