#pragma once
// A file layer for tests, put under every save while it lives: it makes each call on the real
// file system and records it (what, on which path, the bytes written, the answer), can fail the
// calls of one kind with an error of the test's choice, and can stop the process (SIGKILL, as a
// kill by the system does) just before a chosen call. What a power cut after any recorded call
// would leave on the disk is worked out from the record by tests/power_cut.h.
#include <csignal>
#include <mutex>
#include <string>
#include <vector>

#include "engine/file_layer.h"

struct FileCall {
    enum Kind { Create, KindOfOpen, KindOfPath, Write, Sync, Close, Rename, SyncDirectory, Remove };
    Kind kind = Create;
    std::string path;  // the file (the directory for SyncDirectory, the old name for Rename)
    std::string to;    // Rename's new name
    int fd = -1;       // Create's new descriptor; the descriptor of KindOfOpen, Write, Sync, Close
    std::string data;  // Write's bytes
    int answer = 0;    // 0 or the errno value

    static FileCall of(Kind kind, std::string path = {}, std::string to = {}, int fd = -1, std::string data = {}) {
        FileCall c;
        c.kind = kind;
        c.path = std::move(path);
        c.to = std::move(to);
        c.fd = fd;
        c.data = std::move(data);
        return c;
    }
};

inline const char* kind_name(FileCall::Kind k) {
    static const char* const names[] = {"create", "look at open file", "look at path", "write", "sync",
                                        "close", "rename", "sync directory", "remove"};
    return names[k];
}

class RecordingFileLayer final : public engine::FileLayer {
public:
    RecordingFileLayer() { engine::set_file_layer(this); }
    ~RecordingFileLayer() override { engine::set_file_layer(nullptr); }
    RecordingFileLayer(const RecordingFileLayer&) = delete;
    RecordingFileLayer& operator=(const RecordingFileLayer&) = delete;

    std::vector<FileCall> calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    size_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.size();
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }
    // Calls of `kind` answer `err` without reaching the file system.
    void fail(FileCall::Kind kind, int err) {
        std::lock_guard<std::mutex> lock(mutex_);
        failing_.push_back({kind, err});
    }
    // The process is killed when it is about to make call number `n` (0: the first), that is, once
    // n calls are done.
    void kill_before(size_t n) {
        std::lock_guard<std::mutex> lock(mutex_);
        kill_before_ = n;
    }

    int create_exclusive(const std::string& path, int& fd) override {
        FileCall c = FileCall::of(FileCall::Create, path);
        return made(c, [&] {
            const int err = real().create_exclusive(path, fd);
            c.fd = err ? -1 : fd;
            return err;
        });
    }
    int kind_of_open(int fd, unsigned& type) override {
        FileCall c = FileCall::of(FileCall::KindOfOpen, {}, {}, fd);
        return made(c, [&] { return real().kind_of_open(fd, type); });
    }
    int kind_of_path(const std::string& path, bool follow, unsigned& type) override {
        FileCall c = FileCall::of(FileCall::KindOfPath, path);
        return made(c, [&] { return real().kind_of_path(path, follow, type); });
    }
    int write_all(int fd, const void* data, size_t size) override {
        FileCall c = FileCall::of(FileCall::Write, {}, {}, fd, std::string(static_cast<const char*>(data), size));
        return made(c, [&] { return real().write_all(fd, data, size); });
    }
    int sync(int fd) override {
        FileCall c = FileCall::of(FileCall::Sync, {}, {}, fd);
        return made(c, [&] { return real().sync(fd); });
    }
    int close(int fd) override {
        FileCall c = FileCall::of(FileCall::Close, {}, {}, fd);
        // A descriptor is closed even when the test fails the call, as the system does.
        return made(c, [&] { return real().close(fd); }, true);
    }
    int rename(const std::string& from, const std::string& to) override {
        FileCall c = FileCall::of(FileCall::Rename, from, to);
        return made(c, [&] { return real().rename(from, to); });
    }
    int sync_directory(const std::string& dir) override {
        FileCall c = FileCall::of(FileCall::SyncDirectory, dir);
        return made(c, [&] { return real().sync_directory(dir); });
    }
    int remove(const std::string& path) override {
        FileCall c = FileCall::of(FileCall::Remove, path);
        return made(c, [&] { return real().remove(path); });
    }

private:
    static engine::FileLayer& real() { return engine::system_file_layer(); }

    template <class Call>
    int made(FileCall& c, Call call, bool always_made = false) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (calls_.size() == kill_before_) std::raise(SIGKILL);
        int injected = 0;
        for (const auto& [kind, err] : failing_)
            if (kind == c.kind) injected = err;
        lock.unlock();
        if (!injected || always_made) c.answer = call();
        if (injected) c.answer = injected;
        lock.lock();
        calls_.push_back(c);
        return c.answer;
    }

    mutable std::mutex mutex_;
    std::vector<FileCall> calls_;
    std::vector<std::pair<FileCall::Kind, int>> failing_;
    size_t kill_before_ = size_t(-1);
};
