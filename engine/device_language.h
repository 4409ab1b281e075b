#pragma once
// The language of the device, as a lowercase two-letter code ("en", "fr", "zh", ...).
#include <string>

namespace engine {

// The front-end's answer when it knows better than the environment (a phone's system language).
// An empty code removes the override.
void set_device_language_override(const std::string& code);

// The override if one is set, else the language of the environment's locale (LC_ALL, then
// LC_MESSAGES, then LANG, the first one set and not empty): "fr_FR.UTF-8" gives "fr". The C and
// POSIX locales, no locale at all and anything that does not start with a language code give "en".
std::string device_language();

// The language part of a locale name, lowercase ("pt_BR.UTF-8" and "PT-br" give "pt"); empty when
// the name does not start with two or three letters.
std::string language_of_locale(const std::string& locale);

}  // namespace engine
