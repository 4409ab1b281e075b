/*
 * Each text goes through both splitters, and the words and lines they return are compared with the
 * lists in its case.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/words.h"

using engine::split_lines;
using engine::split_words;
using V = std::vector<std::string>;

struct WordsCase {
    const char* text;
    V words;
    V lines;
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Words : public ::testing::TestWithParam<WordsCase> {};

TEST_P(Words, SplitAsTheScriptsAndTheHostListingWriteThem) {
    EXPECT_EQ(split_words(GetParam().text), GetParam().words);
    EXPECT_EQ(split_lines(GetParam().text), GetParam().lines);
}

// Tab, carriage return, vertical tab and form feed part words but stay inside a line; empty lines
// are dropped, so "a\n\nb\n" gives two lines, not four.
INSTANTIATE_TEST_SUITE_P(Texts, Words, ::testing::Values(
    WordsCase{"", {}, {}},
    WordsCase{" \t\r\n", {}, {" \t\r"}},
    WordsCase{"tap 384 200", {"tap", "384", "200"}, {"tap 384 200"}},
    WordsCase{"  drag\t1  2\r\n", {"drag", "1", "2"}, {"  drag\t1  2\r"}},
    WordsCase{"a\n\nb\n", {"a", "b"}, {"a", "b"}},
    WordsCase{"\nshowAd - 0\vrate\f(I)V 1", {"showAd", "-", "0", "rate", "(I)V", "1"}, {"showAd - 0\vrate\f(I)V 1"}}));
