#pragma once
// The settings store: integer values by key, kept in one file in the app's writable directory.
#include <map>
#include <string>

namespace engine {

class SettingsStore {
public:
    // The one store of the app.
    static SettingsStore* shared();

    // Points the store at a writable directory and reads its file. A broken or unreadable file is
    // logged once, kept aside under another name, and every key then reads 0.
    void open(const std::string& dir);
    const std::string& dir() const { return dir_; }

    int get_int(const std::string& key) const;  // a key never written reads 0
    void set_int(const std::string& key, int value);
    // Writes every key durably (temporary file, sync, rename, sync the directory).
    // Returns false (and logs one line) when the write fails; the old file then stays intact.
    bool flush();

    const std::map<std::string, int>& values() const { return values_; }

private:
    std::string dir_;
    std::map<std::string, int> values_;
};

}  // namespace engine
