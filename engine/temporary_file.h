#pragma once
// The names that saves go through before they take a file's place (engine/durable_file.h). Each
// process has its own, so that two games on one data folder never write into each other's
// half-written file: the last one to finish wins, whole.
#include <string>
#include <vector>

namespace engine {

// "<path>.<process id>.tmp". Saves of one file inside one process are made one at a time, so the
// process id is enough to keep them apart.
std::string temporary_name_for(const std::string& path);

// The files the app saves in its writable directory besides the settings store's own (the game
// names its captured picture here). Only their temporaries are the app's to tidy.
void add_saved_file_name(const std::string& name);
std::vector<std::string> saved_file_names();

// Removes from `dir` the temporaries of the files named in `names` that processes no longer
// running left behind (a game killed while it saved), and only when they are regular files.
// Those of running processes are theirs and stay; any other ".tmp" in the folder is not ours.
void remove_stale_temporaries(const std::string& dir, const std::vector<std::string>& names);

}  // namespace engine
