/*
 * Finds a language code by running the override, then the environment's locale variables, through
 * one parser. The setter and the reader share the override through a function-local static.
 */
#include "engine/device_language.h"

#include <cstdlib>

namespace engine {
namespace {

std::string& override_code() {
    static std::string code;
    return code;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string language_of_locale(const std::string& locale) {
    size_t n = 0;
    while (n < locale.size() && is_letter(locale[n])) ++n;
    if (n < 2 || n > 3) return "";
    if (n < locale.size()) {
        char sep = locale[n];
        // The letters must end at a separator or at the end of the name, so "en1" gives an empty
        // string.
        if (sep != '_' && sep != '-' && sep != '.' && sep != '@') return "";
    }
    std::string code = locale.substr(0, n);
    // Setting bit 0x20 lowers an ASCII capital and leaves small letters alone: 'P' (0x50) becomes
    // 'p' (0x70).
    for (char& c : code) c = static_cast<char>(c | 0x20);
    return code;
}

void set_device_language_override(const std::string& code) { override_code() = code; }

std::string device_language() {
    std::string code = language_of_locale(override_code());
    if (!code.empty()) return code;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        // "C", "POSIX" and their variants ("C.UTF-8") name no language.
        code = language_of_locale(value);
        // The first variable with a value decides, so LC_ALL=C gives "en" whatever LANG holds.
        return code.empty() ? "en" : code;
    }
    return "en";
}

}  // namespace engine
