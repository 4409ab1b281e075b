#pragma once
// What a power cut may leave of one folder, worked out from the calls a recording file layer saw
// (tests/recording_file_layer.h). The disk holds what was made durable: a file's bytes once it was
// synced, and the folder's names (files created, renamed, removed) once the folder was synced.
// Whatever was not yet made durable may be lost at a cut, or kept (the system writes back on its
// own, in its own order): any of the folder's pending name changes, and for the files, their
// unsynced bytes all lost, half kept or all kept. Each such outcome is one state of the folder.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "recording_file_layer.h"

namespace power_cut {

// A folder's regular files by name.
using Folder = std::map<std::string, std::string>;

inline Folder read_folder(const std::string& dir) {
    Folder f;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        f[e.path().filename().string()] = ss.str();
    }
    return f;
}

class Model {
public:
    // The folder `dir` held `before`, all of it durable, when the first call was made.
    Model(std::string dir, const Folder& before) : dir_(std::move(dir)) {
        for (const auto& [name, bytes] : before) {
            const int id = new_file(bytes);
            files_[id].synced = bytes;
            durable_[name] = live_[name] = id;
        }
    }

    // Plays the first `n` calls.
    void play(const std::vector<FileCall>& calls, size_t n) {
        for (size_t i = 0; i < n && i < calls.size(); ++i) play(calls[i]);
    }

    // Every state the folder may be found in after a cut now.
    std::vector<Folder> states_after_cut() const {
        std::vector<Folder> out;
        const size_t n = pending_.size();
        for (uint32_t subset = 0; subset < (1u << n); ++subset) {
            std::map<std::string, int> names = durable_;
            for (size_t i = 0; i < n; ++i)
                if (subset & (1u << i)) apply(names, pending_[i]);
            for (int kept : {0, 1, 2}) {  // unsynced bytes: lost, half kept, all kept
                Folder f;
                for (const auto& [name, id] : names) {
                    const File& file = files_.at(size_t(id));
                    std::string bytes = file.synced;
                    if (file.written.size() > file.synced.size() && file.written.compare(0, file.synced.size(), file.synced) == 0) {
                        const size_t extra = file.written.size() - file.synced.size();
                        bytes = file.written.substr(0, file.synced.size() + (kept == 0 ? 0 : kept == 1 ? extra / 2 : extra));
                    } else if (kept == 2) {
                        bytes = file.written;
                    }
                    f[name] = bytes;
                }
                out.push_back(std::move(f));
            }
        }
        return out;
    }

private:
    struct File {
        std::string synced, written;
    };
    struct NameChange {
        std::string from, to;  // a new name: from empty; a removal: to empty
        int id = -1;
    };

    int new_file(const std::string& bytes = {}) {
        files_.push_back({{}, bytes});
        return int(files_.size() - 1);
    }
    static void apply(std::map<std::string, int>& names, const NameChange& c) {
        if (!c.from.empty()) names.erase(c.from);
        if (!c.to.empty()) names[c.to] = c.id;
    }
    // The name inside the folder, or empty for a path elsewhere.
    std::string in_folder(const std::string& path) const {
        const std::filesystem::path p(path);
        return p.parent_path() == std::filesystem::path(dir_) ? p.filename().string() : std::string();
    }

    void play(const FileCall& c) {
        if (c.answer != 0) return;  // a failed call changes nothing
        switch (c.kind) {
            case FileCall::Create: {
                const std::string name = in_folder(c.path);
                if (name.empty()) return;
                const int id = new_file();
                open_[c.fd] = id;
                live_[name] = id;
                pending_.push_back({{}, name, id});
                break;
            }
            case FileCall::Write:
                if (open_.count(c.fd)) files_[size_t(open_[c.fd])].written += c.data;
                break;
            case FileCall::Sync:
                if (open_.count(c.fd)) files_[size_t(open_[c.fd])].synced = files_[size_t(open_[c.fd])].written;
                break;
            case FileCall::Close:
                open_.erase(c.fd);
                break;
            case FileCall::Rename: {
                const std::string from = in_folder(c.path), to = in_folder(c.to);
                if (from.empty() || to.empty() || !live_.count(from)) return;
                const int id = live_[from];
                live_.erase(from);
                live_[to] = id;
                pending_.push_back({from, to, id});
                break;
            }
            case FileCall::Remove: {
                const std::string name = in_folder(c.path);
                if (name.empty() || !live_.count(name)) return;
                live_.erase(name);
                pending_.push_back({name, {}, -1});
                break;
            }
            case FileCall::SyncDirectory:
                if (std::filesystem::path(c.path) == std::filesystem::path(dir_)) {
                    durable_ = live_;
                    pending_.clear();
                }
                break;
            case FileCall::KindOfOpen:
            case FileCall::KindOfPath:
                break;
        }
    }

    std::string dir_;
    std::vector<File> files_;
    std::map<std::string, int> durable_, live_;  // names on the disk, and as the game sees them
    std::vector<NameChange> pending_;            // name changes since the folder was last synced
    std::map<int, int> open_;                    // descriptor -> file
};

}  // namespace power_cut
