#pragma once
// The few calls of the file system that saving a file makes, one at a time: create a file
// exclusively, look at what it is, write, sync, close, rename, sync a directory, remove. The
// system's layer makes them as they are; a test puts a layer of its own in their place to count
// them, record them, stop the game at one of them, or work out what a power cut after any one of
// them would leave on the disk.
#include <cstddef>
#include <string>

namespace engine {

class FileLayer {
public:
    virtual ~FileLayer() = default;
    // Each answers 0, or the errno value of its failure.

    // Creates `path` for writing, new and empty. Whatever already stands there (a file, a link, a
    // pipe, a directory) is never opened, followed or reused: the answer is then EEXIST.
    virtual int create_exclusive(const std::string& path, int& fd) = 0;
    // The file type bits (S_IFMT of st_mode) of an open file, and of what stands at `path`
    // (a link itself when `follow` is false, what it leads to when true).
    virtual int kind_of_open(int fd, unsigned& type) = 0;
    virtual int kind_of_path(const std::string& path, bool follow, unsigned& type) = 0;
    // Writes all of `size` bytes.
    virtual int write_all(int fd, const void* data, size_t size) = 0;
    virtual int sync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    // Makes the directory's entries (names created, renamed, removed) durable.
    virtual int sync_directory(const std::string& dir) = 0;
    virtual int remove(const std::string& path) = 0;
};

// The system's own calls.
FileLayer& system_file_layer();

// The layer that saves go through: the system's, or the one set here (null puts the system's back).
FileLayer& file_layer();
void set_file_layer(FileLayer* layer);

}  // namespace engine
