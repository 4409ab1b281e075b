/*
 * Both splitters walk the text once with a start and an end position and copy each piece into a
 * string of its own, so the results outlive the viewed text.
 */
#include "engine/words.h"

namespace engine {

std::vector<std::string> split_words(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\v\f\n";
    std::vector<std::string> out;
    for (size_t start = text.find_first_not_of(kSpace); start != std::string_view::npos;) {
        const size_t end = text.find_first_of(kSpace, start);
        out.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        start = end == std::string_view::npos ? end : text.find_first_not_of(kSpace, end);
    }
    return out;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the text's size; start then passes it and the loop
        // stops. "a\n\nb" gives "a" and "b".
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace engine
