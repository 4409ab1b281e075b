#pragma once
#include <string>
namespace engine {
// The device language as a two-letter lowercase code ("en" when unknown).
std::string device_language();
void set_device_language_override(const std::string& code);
}  // namespace engine
