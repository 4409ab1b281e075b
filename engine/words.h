#pragma once
// Splitting text into its words and its lines, without the standard streams (whose locale machinery
// the page would otherwise download for a few lines of parsing).
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The words of `text`: the runs between spaces, tabs, carriage returns, vertical tabs, form feeds and
// newlines.
std::vector<std::string> split_words(std::string_view text);

// The lines of `text` that are not empty, without their "\n" (a last line needs none).
std::vector<std::string> split_lines(std::string_view text);

}  // namespace engine
