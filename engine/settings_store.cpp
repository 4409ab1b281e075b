/*
 * Keeps integer settings in an in-memory map and moves them to and from one checksummed text file.
 * open sets the directory and fills the map, get_int and set_int touch the map alone, and flush
 * writes the whole map back, so a changed value reaches the disk only with a later flush. open
 * comes first: flush refuses to run without a directory, and open drops whatever the map held.
 * serialize and parse are a pair and must change together, since parse refuses a text that differs
 * in any detail. A file that cannot be read or parsed is renamed out of the way, which leaves its
 * name free for the next flush.
 */
#include "engine/settings_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/durable_file.h"
#include "engine/file_reading.h"
#include "engine/log.h"
#include "engine/temporary_file.h"

namespace engine {
namespace {

// parse compares the whole first line with this, so changing it makes every file already saved
// count as broken.
constexpr const char* kHeader = "#glowup settings 1";
constexpr const char* kChecksumPrefix = "#crc32 ";
// The game keeps four keys; anything near these sizes is not a file of ours.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr size_t kMaxKeyLength = 64;

uint32_t checksum(const char* data, size_t size) {
    uLong c = crc32(0L, Z_NULL, 0);
    return static_cast<uint32_t>(crc32(c, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

// A 32-bit decimal integer: optional '-', digits only, no leading zeros beyond "0", in range.
bool parse_value(const std::string& s, int& out) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && s[i] == '-') {
        negative = true;
        ++i;
    }
    // At most ten digits after the sign keep v within 9999999999, which a long long holds, so the
    // range check below sees the true number. "-2147483648" has exactly ten and passes.
    if (i == s.size() || s.size() - i > 10) return false;
    if (s[i] == '0' && s.size() - i > 1) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    if (negative && v == 0) return false;  // "-0" is not something we write
    out = static_cast<int>(v);
    return true;
}

// missing is kept apart from failed because a first launch is no error: only failed makes open set
// the file aside.
enum class ReadResult { ok, missing, failed };

ReadResult read_file(const std::string& path, std::string& text, std::string& why) {
    std::vector<uint8_t> bytes;
    const FileCheck check = read_regular_file(path, kMaxFileBytes, bytes);
    if (check.status == FileStatus::Missing) return ReadResult::missing;
    if (!check.ok()) {
        why = check.why;
        return ReadResult::failed;
    }
    text.assign(bytes.begin(), bytes.end());
    return ReadResult::ok;
}

// The number of a kept copy, from its name "<file>.broken.<n>"; 0 for any other name.
unsigned kept_number(const std::string& name, const std::string& prefix) {
    // At most nine digits are taken, so n cannot overflow an unsigned. "settings.ini.broken.12"
    // gives 12; a copy numbered 0 looks the same as a foreign name.
    if (name.size() <= prefix.size() || name.size() - prefix.size() > 9 || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    unsigned n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + unsigned(name[i] - '0');
    }
    return n;
}

}  // namespace

SettingsStore* SettingsStore::shared() {
    static SettingsStore store;
    return &store;
}

std::string SettingsStore::file_path() const { return dir_ + "/" + kFileName; }

bool SettingsStore::valid_key(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The map iterates in key order, so equal values always give the same bytes and the same checksum.
std::string SettingsStore::serialize(const std::map<std::string, int>& values) {
    std::string text = kHeader;
    text += '\n';
    for (const auto& [key, value] : values) {
        text += key;
        text += '=';
        text += std::to_string(value);
        text += '\n';
    }
    char line[32];
    // The line needs 17 bytes: 7 for the prefix, 8 hex digits, the newline and the terminating
    // zero. The checksum is taken before the line is appended, so it never covers itself.
    std::snprintf(line, sizeof line, "%s%08x\n", kChecksumPrefix, checksum(text.data(), text.size()));
    text += line;
    return text;
}

bool SettingsStore::parse(const std::string& text, std::map<std::string, int>& values, std::string& why) {
    // Lines are read into a map of their own: a file refused at its last line gives back nothing.
    values.clear();
    std::map<std::string, int> read;
    if (text.empty()) {
        why = "empty file";
        return false;
    }
    if (text.back() != '\n') {
        why = "cut short";
        return false;
    }
    // The checksum line is the last one; it covers every byte before it.
    size_t last_start = text.rfind('\n', text.size() - 2);
    // For a text of a single newline the search position wraps around to the end and finds that
    // newline; last_start becomes 1, the last line comes out empty, and the length check below
    // refuses it.
    last_start = (last_start == std::string::npos) ? 0 : last_start + 1;
    std::string last = text.substr(last_start, text.size() - 1 - last_start);
    const size_t prefix_len = std::strlen(kChecksumPrefix);
    if (last.size() != prefix_len + 8 || last.compare(0, prefix_len, kChecksumPrefix) != 0) {
        why = "no checksum line";
        return false;
    }
    unsigned stored = 0;
    for (size_t i = prefix_len; i < last.size(); ++i) {
        char c = last[i];
        // Only lowercase digits are accepted, as %08x writes them. Eight of them fill the 32 bits
        // of stored exactly.
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (d < 0) {
            why = "bad checksum line";
            return false;
        }
        stored = stored * 16 + static_cast<unsigned>(d);
    }
    if (stored != checksum(text.data(), last_start)) {
        why = "checksum mismatch";
        return false;
    }
    // Header, then key lines up to the checksum line.
    size_t pos = 0;
    bool first = true;
    while (pos < last_start) {
        // A newline is always found: last_start is either 0, and the loop does not run, or just
        // past a newline. pos therefore ends exactly on last_start.
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (first) {
            first = false;
            if (line != kHeader) {
                why = "unknown header";
                return false;
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            why = "line without '='";
            return false;
        }
        std::string key = line.substr(0, eq);
        int value = 0;
        if (!valid_key(key)) {
            why = "bad key";
            return false;
        }
        // The line is split at its first '=', so a second one ends up in the value and is refused
        // here as a non-digit.
        if (!parse_value(line.substr(eq + 1), value)) {
            why = "bad value for " + key;
            return false;
        }
        if (!read.emplace(key, value).second) {
            why = "key twice: " + key;
            return false;
        }
    }
    // Reached when the checksum line stands alone: "#crc32 00000000" matches, as the CRC-32 of no
    // bytes is 0, yet there is no header.
    if (first) {
        why = "no header";
        return false;
    }
    values = std::move(read);
    return true;
}

void SettingsStore::open(const std::string& dir) {
    dir_ = dir;
    values_.clear();
    std::vector<std::string> ours = saved_file_names();
    ours.push_back(kFileName);
    remove_stale_temporaries(dir, ours);
    const std::string path = file_path();
    std::string text, why;
    ReadResult r = read_file(path, text, why);
    if (r == ReadResult::missing) return;
    if (r == ReadResult::ok) {
        std::map<std::string, int> loaded;
        if (parse(text, loaded, why)) {
            values_ = std::move(loaded);
            return;
        }
    }
    // Keep the broken file for a look later; the game starts over with every key at 0.
    std::string aside;
    // An unreadable file and an unparsable one both arrive here, with why set by whichever step
    // failed. values_ is still empty from the start of open.
    if (keep_aside(aside)) {
        log("settings: %s is broken (%s); kept as %s, every key starts at 0", path.c_str(), why.c_str(),
            aside.c_str());
    } else {
        log("settings: %s is broken (%s) and could not be kept aside (%s); every key starts at 0",
            path.c_str(), why.c_str(), std::strerror(errno));
    }
}

bool SettingsStore::read_stored(const std::string& dir, std::map<std::string, int>& values, std::string& why) {
    values.clear();
    std::string text;
    const ReadResult r = read_file(dir + "/" + kFileName, text, why);
    if (r == ReadResult::missing) return true;
    return r == ReadResult::ok && parse(text, values, why);
}

std::vector<std::string> SettingsStore::kept_broken_files() const {
    namespace fs = std::filesystem;
    const std::string prefix = std::string(kFileName) + kBrokenSuffix + ".";
    std::vector<std::pair<unsigned, std::string>> kept;
    std::error_code ec;
    // An error ends the walk without throwing; the copies found up to then are still returned.
    for (fs::directory_iterator it(dir_.empty() ? "." : dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (unsigned n = kept_number(name, prefix)) kept.emplace_back(n, it->path().string());
    }
    // Sorted by number, not by name, so that copy 10 comes after copy 9.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> paths;
    for (auto& [n, p] : kept) paths.push_back(std::move(p));
    return paths;
}

bool SettingsStore::keep_aside(std::string& aside) {
    namespace fs = std::filesystem;
    // Numbered after the newest copy kept so far; past kKeptBroken copies, the oldest go.
    const std::vector<std::string> kept = kept_broken_files();
    const std::string prefix = std::string(kFileName) + kBrokenSuffix + ".";
    unsigned next = 1;
    // Counting on from the highest number, not from how many there are, keeps the new name clear
    // of older copies after pruning: with 2, 3 and 4 kept, the next is 5.
    if (!kept.empty()) next = kept_number(fs::path(kept.back()).filename().string(), prefix) + 1;
    aside = file_path() + kBrokenSuffix + "." + std::to_string(next);
    if (std::rename(file_path().c_str(), aside.c_str()) != 0) return false;
    const int saved = errno;
    // Only a file kept aside is ever pruned: a directory set aside stays, contents and all.
    for (size_t i = 0; i + kKeptBroken < kept.size() + 1; ++i) {
        struct stat st {};
        // kept does not include the copy just made. With three in it, only i = 0 satisfies i + 3 <
        // 4, so the oldest goes and two old ones stay beside the new. lstat does not follow links,
        // so a symbolic link is left alone too.
        if (::lstat(kept[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(kept[i].c_str());
    }
    errno = saved;
    return true;
}

int SettingsStore::get_int(const std::string& key) const {
    // find, unlike operator[], adds nothing, so asking for an unknown key does not put it in the
    // next saved file.
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void SettingsStore::set_int(const std::string& key, int value) {
    // A key containing '=' or a newline would be written out as a line parse refuses, and the
    // whole file would be lost with it.
    if (!valid_key(key)) {
        log("settings: key \"%s\" refused (only letters, digits and '_')", key.c_str());
        return;
    }
    values_[key] = value;
}

bool SettingsStore::flush() {
    // With an empty directory file_path would give "/settings.ini", in the root of the file
    // system.
    if (dir_.empty()) {
        log("settings: not saved, the store has no directory");
        return false;
    }
    const std::string path = file_path();
    const std::string text = serialize(values_);
    // A kill or a power cut at any moment leaves the old file or the new one.
    const SaveResult saved = save_file_durably(path, text.data(), text.size());
    // values_ is unchanged by a failed save, so a later flush can try again with the same values.
    if (!saved.ok) {
        log("settings: could not save %s (%s)", path.c_str(), saved.why.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
