#pragma once
// Saving a file so that a kill or a power cut at any moment leaves the old file or the new one,
// whole, and so that nothing else standing in the folder is ever opened, followed, reused or
// waited on. Every file the game saves goes this one way: the settings and the pictures.
//
// The bytes go to a temporary file of the process's own name (engine/temporary_file.h), created
// new (a pipe, a link or anything else already at that name is refused at once, never opened),
// checked to be a regular file, written, synced, renamed over the file, and the folder synced.
// Every call goes through the file layer (engine/file_layer.h).
#include <cstddef>
#include <string>

namespace engine {

struct SaveResult {
    bool ok = true;
    // On failure, for the caller's one log line: "a pipe, not a file", "sync: No space left on
    // device", "its temporary name settings.ini.42.tmp is taken by a directory, not a file" …
    std::string why;
};

// Writes `size` bytes as the file at `path`. On failure the old file, if any, is untouched and
// no temporary file of this save is left behind. A pipe, device, socket or directory standing at
// `path` (or where a link there leads) is refused before anything is written, in the readers'
// words (engine/file_reading.h). Saves of one file by one process are made one at a time.
SaveResult save_file_durably(const std::string& path, const void* data, size_t size);

}  // namespace engine
