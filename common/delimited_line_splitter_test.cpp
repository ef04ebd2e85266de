/*
 * Runs lines through the splitter and compares the fields it hands out with literal lists,
 * covering quotes, empty fields, the field limit, long fields and reuse of one splitter. The Split
 * helper makes a fresh splitter for a single line, while Fields drains whatever fields are left in
 * the one it is given.
 */
#include "common/delimited_line_splitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nb_linesplitter_test {

std::vector<std::string> Fields(CDelimitedLineSplitter& splitter) {
    std::vector<std::string> fields;
    CNBString field;
    while (splitter.GetNextField(field)) {
        fields.emplace_back(field.GetText(), static_cast<size_t>(field.GetLength()));
    }
    // The call that returns false must still have emptied the target, so no text of the last field
    // is left behind.
    EXPECT_TRUE(field.IsEmpty());
    return fields;
}

std::vector<std::string> Split(const std::string& line, char delimiter, bool quotes) {
    CDelimitedLineSplitter splitter;
    splitter.SetDelimiter(delimiter);
    splitter.SetText(line.c_str(), static_cast<int32_t>(line.size()), quotes);
    return Fields(splitter);
}

TEST(DelimitedLineSplitterTest, SplitsAtDelimitersOutsideQuotes) {
    struct SplitCase {
        const char* line;
        char delimiter;
        bool quotes;
        std::vector<std::string> fields;
    };
    // n delimiters that cut give n + 1 fields, so "a\t\tb\t" gives four, two of them empty, and an
    // empty line gives one.
    const SplitCase cases[] = {
        {"a\tb\tc", '\t', false, {"a", "b", "c"}},
        {"a,\"b,c\",d", ',', true, {"a", "\"b,c\"", "d"}},
        {"a,\"b,c\",d", ',', false, {"a", "\"b", "c\"", "d"}},
        {"", '\t', false, {""}},
        {"", '\t', true, {""}},
        {"\t", '\t', false, {"", ""}},
        {"a\t\tb\t", '\t', false, {"a", "", "b", ""}},
        // An unclosed quote keeps the rest of the line together.
        {"x,\"y,z", ',', true, {"x", "\"y,z"}},
        {"a\tb", ',', false, {"a\tb"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Split(c.line, c.delimiter, c.quotes), c.fields);
    }
}

TEST(DelimitedLineSplitterTest, The128thFieldTakesTheRestOfTheLine) {
    std::string line;
    std::vector<std::string> expected;
    for (int field = 1; field <= 130; ++field) {
        line += (field > 1 ? "\t" : "") + std::to_string(field);
        if (field <= 128) {
            expected.push_back(std::to_string(field));
        }
    }
    // Fields 129 and 130 are not cut off, so their text and the two TABs before them stay in the
    // last field.
    expected.back() = "128\t129\t130";
    EXPECT_EQ(Split(line, '\t', false), expected);
}

TEST(DelimitedLineSplitterTest, AFieldLongerThanAnyFixedBufferComesWhole) {
    const std::string longField(70000, 'q');
    EXPECT_EQ(Split("a\t" + longField + "\tz", '\t', false),
              (std::vector<std::string>{"a", longField, "z"}));
}

TEST(DelimitedLineSplitterTest, RewindClearAndANewLine) {
    CDelimitedLineSplitter splitter;
    std::string line = "one\ttwo";
    splitter.SetText(line.c_str(), static_cast<int32_t>(line.size()), false);
    // The splitter works on its own copy.
    line.assign(line.size(), 'x');
    EXPECT_EQ(splitter.GetFieldCount(), 2);
    EXPECT_EQ(Fields(splitter), (std::vector<std::string>{"one", "two"}));
    // Reading moves a position and leaves the cut copy as it is, so the same fields come again.
    splitter.Rewind();
    EXPECT_EQ(Fields(splitter), (std::vector<std::string>{"one", "two"}));

    splitter.SetText("three", 5, false);
    EXPECT_EQ(Fields(splitter), (std::vector<std::string>{"three"}));
    splitter.Clear();
    EXPECT_TRUE(Fields(splitter).empty());
    // A null text counts as no line at all, so unlike an empty line it gives no field.
    splitter.SetText(nullptr, 4, false);
    EXPECT_TRUE(Fields(splitter).empty());
}

}  // namespace nb_linesplitter_test
