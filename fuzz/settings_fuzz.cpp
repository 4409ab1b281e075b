// libFuzzer target: any bytes as "settings.ini". A file that parses holds only keys the store would
// accept, and writing its values back out and reading them again gives the same values.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

#include "engine/log.h"
#include "engine/settings_store.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& why) {
    std::fprintf(stderr, "settings_fuzz: %s (%s)\n", what, why.c_str());
    std::abort();
}

// The keys of the lines between the header and the checksum line, in file order, are sorted.
bool keys_sorted(const std::string& text) {
    std::vector<std::string> keys;
    size_t pos = text.find('\n') + 1;
    for (size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
        keys.push_back(text.substr(pos, text.find('=', pos) - pos));
    if (!keys.empty()) keys.pop_back();  // the checksum line
    return std::is_sorted(keys.begin(), keys.end());
}

// One text through the reader and, when it parses, back out through the writer.
void check(const std::string& text) {
    std::map<std::string, int> values;
    std::string why;
    if (!engine::SettingsStore::parse(text, values, why)) {
        if (why.empty()) fail("a refused file gave no reason", "");
        if (!values.empty()) fail("a refused file left values behind", why);
        return;
    }
    for (const auto& [key, value] : values)
        if (!engine::SettingsStore::valid_key(key)) fail("parse accepted a key set_int would refuse", key);

    const std::string written = engine::SettingsStore::serialize(values);
    std::map<std::string, int> again;
    std::string why_again;
    if (!engine::SettingsStore::parse(written, again, why_again)) fail("a written file does not read back", why_again);
    if (again != values) fail("values changed on the way through a file", written);
    // Numbers, header and checksum have one spelling each, so a file that parses is byte for byte
    // what serialize makes of its values, unless its keys came in another order than sorted.
    if (written != text && keys_sorted(text)) fail("a sorted file that is not what we would write", text);
}

}  // namespace

// The bytes as they are, then the bytes with a checksum line that matches them: a mutation almost
// never keeps the checksum right, and without the second form the lines behind it would go untested.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::set_stderr_logging(false);
        return true;
    }();
    (void)quiet;

    std::string text(reinterpret_cast<const char*>(data), size);
    check(text);
    if (!text.empty() && text.back() != '\n') return 0;
    char line[32];
    std::snprintf(line, sizeof line, "#crc32 %08lx\n",
                  crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
    text += line;
    check(text);
    return 0;
}
