#pragma once
// The names that writes go through before they take a file's place. Each process has its own, so
// that two games on one data folder never write into each other's half-written file: the last one
// to finish wins, whole.
#include <string>

namespace engine {

// "<path>.<process id>.tmp". Writes of one file inside one process are done one at a time, so the
// process id is enough to keep them apart.
std::string temporary_name_for(const std::string& path);

// Removes the temporary files in `dir` that processes no longer running left behind (a game killed
// while it wrote). Those of running processes are theirs and stay.
void remove_stale_temporaries(const std::string& dir);

}  // namespace engine
