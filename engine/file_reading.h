#pragma once
// Reading the files the game is handed (settings, pictures, particle effects, fonts, sounds,
// scripts) without ever waiting on something that is not a file. A pipe, a device or a socket
// in place of a file is refused at once and named for what it is: the path is looked at before
// anything opens it, and the open itself never blocks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct SDL_RWops;

namespace engine {

enum class FileStatus { Ok, Missing, NotAFile, TooLarge, Unreadable };

struct FileCheck {
    FileStatus status = FileStatus::Ok;
    // For a log line, after the file's name: "not found", "a directory, not a file",
    // "a pipe, not a file", "larger than 65536 bytes", "cannot be read (Input/output error)".
    std::string why;
    bool ok() const { return status == FileStatus::Ok; }
};

// Files inside the app's package (a phone's assets are not files on a disk): a path that starts
// with kPackagedRoot followed by '/' is not looked for on disk but opened by the opener given here,
// with the rest of the path (on a phone, SDL_RWFromFile, which reads the package's assets). The
// readers below take such files as they take files on disk, with the same size limits; every other
// path is a file on disk, with the refusals of pipes, devices and sockets. An empty opener takes
// the package away again.
inline constexpr const char* kPackagedRoot = "package:";
using PackageOpener = std::function<SDL_RWops*(const std::string& name)>;
void set_package_opener(PackageOpener open);
bool is_packaged(const std::string& path);

// Opens a regular file for reading; -1 (and what was wrong) for anything else.
int open_regular_file(const std::string& path, FileCheck& check);

// The same as a stdio stream, for libraries that read through one; null when refused.
std::FILE* fopen_regular_file(const std::string& path, FileCheck& check);

// The same as SDL's stream (which closes the file when it is freed), for SDL's font and sound
// readers; null when refused. Also for a file inside the package.
SDL_RWops* rw_open_regular_file(const std::string& path, FileCheck& check);

// Reads a whole regular file (or a file inside the package) of at most `max_bytes` into `out`. A file whose size says it is
// larger is refused before a byte is read; one that grows while it is read stops at the limit.
FileCheck read_regular_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out);

// What stands at `path`, in the words of FileCheck::why; empty when it is a regular file.
std::string describe_non_file(const std::string& path);
// The same words for a file type (the S_IFMT bits of st_mode) that is not a regular file.
std::string describe_non_file_type(unsigned type);

}  // namespace engine
