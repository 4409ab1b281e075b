#pragma once
// The settings store: integer values by key, kept in one file in the app's writable directory.
//
// The file ("settings.ini") is text:
//     #glowup settings 1
//     chack_lock_level=2
//     set_language=5
//     #crc32 1a2b3c4d
// a header line, one "key=value" line per key (keys sorted, names of [A-Za-z0-9_] only, values 32-bit
// decimal integers), and a last line with the CRC-32 of every byte before it, each line ending in
// '\n'. Anything else is a broken file.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace engine {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.ini";
    // A broken file is kept aside as "settings.ini.broken.<n>", n counting up from 1; the last
    // kKeptBroken of them are kept, the oldest files go first (a directory or anything else that
    // was set aside is never removed). A flush saves the file the one durable way
    // (engine/durable_file.h).
    static constexpr const char* kBrokenSuffix = ".broken";
    static constexpr size_t kKeptBroken = 3;

    // The one store of the app.
    static SettingsStore* shared();

    // Points the store at a writable directory (which must exist) and reads its file. A missing file
    // is a first launch: every key reads 0, nothing is logged. A broken or unreadable file is logged
    // once, kept aside under another name, and every key then reads 0. The temporaries of the
    // app's own files (engine/temporary_file.h) that games no longer running left in the directory
    // are removed; nothing else in it is touched.
    void open(const std::string& dir);
    const std::string& dir() const { return dir_; }
    std::string file_path() const;

    int get_int(const std::string& key) const;  // a key never written reads 0
    // Keys other than [A-Za-z0-9_] names of 1 to 64 characters are refused with a log line.
    void set_int(const std::string& key, int value);
    // Writes every key durably (engine/durable_file.h).
    // Returns false (and logs one line) when the write fails; the old file then stays intact.
    bool flush();

    const std::map<std::string, int>& values() const { return values_; }
    // The values stored in `dir`, read and nothing else: no folder made, no broken file kept aside,
    // no temporary file removed. A missing folder or file reads as no keys (true); a broken or
    // unreadable file leaves `values` empty and returns false with the reason in `why`.
    static bool read_stored(const std::string& dir, std::map<std::string, int>& values, std::string& why);
    // The broken files kept aside in the directory, oldest first.
    std::vector<std::string> kept_broken_files() const;

    static bool valid_key(const std::string& key);
    // The file's text for a set of values, and its reading; parse returns false (with a reason) for
    // anything but a complete, unaltered file.
    static std::string serialize(const std::map<std::string, int>& values);
    static bool parse(const std::string& text, std::map<std::string, int>& values, std::string& why);

private:
    bool keep_aside(std::string& aside);
    std::string dir_;
    std::map<std::string, int> values_;
};

}  // namespace engine
