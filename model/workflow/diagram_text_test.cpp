#include "model/workflow/diagram_text.h"

#include <string>

#include <gtest/gtest.h>

#include "common/nb_string.h"
#include "common/test_support.h"

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(MakeDiagramNodeName, BreaksNearTheMiddleAndEscapes) {
    const TextCase cases[] = {
        // Middle 11; the blank at 8 is met before the one at 17.
        {"  Awaiting Customer Reply \t", "Awaiting\\nCustomer Reply"},
        {"Sixteen chars ab", "Sixteen chars ab"},
        {"Nospacesinthisname", "Nospacesinthisname"},
        // Right of the middle when the left side has none nearer.
        {"Abcdefghi jklmnopq", "Abcdefghi\\njklmnopq"},
        {"Needs \"QA\" Review", "Needs \\\"QA\\\"\\nReview"},
        {"It's a\\b", "It\\'s a\\\\b"},
        // With a CRLF pair present, the inserted line feed stays raw.
        {"Line one\r\nLine two", "Line\none\\nLine two"},
        {"Caf\xe9", "Caf\xe9 "},
        // The high-byte test looks at the unescaped length's last position.
        {"\"\xe9x", "\\\"\xe9x "},
        {"x\"\xe9", "x\\\"\xe9"},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        CNBString out("stale");
        MakeDiagramNodeName(out, CNBString(c.input));
        EXPECT_EQ(Text(out), c.expected) << c.input;
    }
}

TEST(FormatLabel, CutsBreaksLeftwardsAndEscapes) {
    std::string words;
    while (words.size() < 200) {
        words += "abcdef ";
    }
    words.resize(200);
    // Blanks right of the middle are never used; 128 with "...", then the first blank at or left of
    // 64: position 62.
    std::string cut = words.substr(0, 125) + "...";
    const std::string longExpected = cut.substr(0, 62) + "\\n" + cut.substr(63);

    const std::string sixtyFour = std::string(30, 'a') + " " + std::string(33, 'b');
    const std::string rightOnly = std::string(40, 'a') + " " + std::string(24, 'b');
    const std::string quoted = std::string(60, 'q') + " say \"hi\"";

    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {words, longExpected},
        {sixtyFour, sixtyFour},
        {rightOnly, rightOnly},
        {quoted, std::string(60, 'q') + " say \\\"hi\\\""},
        {"  Release 2.0\t", "Release 2.0"},
        {"caf\xe9", "caf\xe9 "},
        {"two\nlines", "two\\nlines"},
    };
    for (const auto& c : cases) {
        CNBString out;
        FormatLabel(out, CNBString(c.input.c_str()));
        EXPECT_EQ(Text(out), c.expected) << c.input;
    }
}

}  // namespace
