/*
 * Checks the text form of a hive in both directions, parsing into a CNBHive and formatting back,
 * along with the name and path rules both directions lean on. The parser is fed one hand-written
 * text that mixes many line forms, then a table of damaged texts whose error must name the line.
 * The formatter is held to an exact expected text, and a round trip joins the two with all 256
 * byte values. The last two tests work on CNBHive directly and fix how keys match, keep their
 * spelling, get deleted and sort.
 */
#include "platform/registry/hive_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kServerKey[] = "Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server";

// Written by hand: every kind of line, both line ends, a section given
// twice in another case, a section whose parents have none.
const char kHandWritten[] =
    "Nimbra Registry 1\n"
    "; settings of the issue server\n"
    "\n"
    "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server]\r\n"
    "\"ServerPort\"=dword:00000063\n"
    "\"DatabaseDir\"=\"C:\\\\Nimbra\\\\Data\"\n"
    "\"Quote\"=\"say \\\"hi\\\"\"\n"
    "\"Controls\"=\"a\\x09b\\x0A\\x0d\"\n"
    "\"Caf\xE9\"=\"na\xEFve \x80\"\n"
    "\"UseMail\"=hex:01\n"
    "\"Empty\"=hex:\n"
    "\"Bytes\"=hex:00, ff,7F\n"
    "\"Paths\"=hex(7):61,00,00\n"
    "\"Odd\"=hex(ABCDEF01):\n"
    "\"Short\"=dword:1F\n"
    "@=\"unnamed\"\n"
    "  \"Indented\"=\"yes\"  \t\n"
    "\n"
    "[software\\halvorn software\\nimbra pro\\NIMBRA SERVER]\n"
    "\"serverport\"=dword:ffffffff\n"
    "\"Extra\"=\"\"\n"
    "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi\\3]\n"
    "\"V\"=\"gateway 3\"\n"
    "[]\n"
    "\"AtRoot\"=\"r\"";

// Puts a bar after each name, so the result shows order and count and even makes an empty name
// visible: "Short||Indented|" has the unnamed value between its two bars.
std::string Names(const CNBRegKey& key) {
    std::string names;
    for (const CNBRegNamedValue& v : key.GetValues()) {
        names += v.m_strName + "|";
    }
    return names;
}

// The input ends without a line end, so its last value shows that the closing line needs none.
TEST(KeyStoreFormatTest, ReadsAHandWrittenFile) {
    CNBHive hive;
    std::string reason;
    ASSERT_TRUE(NBRegParseHive(kHandWritten, hive, reason)) << reason;

    const CNBRegKey* server = hive.FindKey(kServerKey);
    ASSERT_NE(server, nullptr);
    // ServerPort stays first and keeps its first spelling although the second section writes
    // serverport: a repeated name replaces the data in place. Extra comes last because only the
    // second section has it.
    EXPECT_EQ(Names(*server),
              "ServerPort|DatabaseDir|Quote|Controls|Caf\xE9|UseMail|Empty|Bytes|Paths|Odd|Short||"
              "Indented|Extra|");
    // Data with a zero byte is built with an explicit length, since a plain literal would stop at
    // the first zero. In Controls the escape takes exactly two digits, so \x09b is a tab followed
    // by the letter b.
    struct Case {
        const char* name;
        CNBRegValue value;
    } cases[] = {
        // The repeated section's value replaced the first one.
        {"ServerPort", CNBRegValue::Dword(0xFFFFFFFF)},
        {"DatabaseDir", CNBRegValue::Text("C:\\Nimbra\\Data")},
        {"Quote", CNBRegValue::Text("say \"hi\"")},
        {"Controls", CNBRegValue::Text("a\tb\n\r")},
        {"CAF\xC9", CNBRegValue::Text("na\xEFve \x80")},
        {"UseMail", CNBRegValue::Binary("\x01")},
        {"Empty", CNBRegValue::Binary("")},
        {"Bytes", CNBRegValue::Binary(std::string("\x00\xFF\x7F", 3))},
        {"Paths", {kRegMultiSz, std::string("a\0\0", 3)}},
        {"Odd", {0xABCDEF01, ""}},
        {"Short", CNBRegValue::Dword(31)},
        {"", CNBRegValue::Text("unnamed")},
        {"Indented", CNBRegValue::Text("yes")},
        {"Extra", CNBRegValue::Text("")},
    };
    for (const Case& c : cases) {
        // The lookup ignores case for accented letters too: CAF\xC9 must find the value written as
        // Caf\xE9.
        const CNBRegValue* value = server->FindValue(c.name);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(*value, c.value) << c.name;
    }

    // No section names nbcgi itself. It exists because the section for nbcgi\3 makes missing
    // parents, hence one subkey and no values.
    const CNBRegKey* gateways = hive.FindKey(std::string(kServerKey) + "\\NBCGI");
    ASSERT_NE(gateways, nullptr);
    EXPECT_TRUE(gateways->GetValues().empty());
    ASSERT_EQ(gateways->GetSubkeys().size(), 1u);
    EXPECT_EQ(gateways->GetSubkeys()[0]->FindValue("v")->m_strData, "gateway 3");
    // The section [] stands for the root key, so AtRoot lands on the root itself.
    EXPECT_EQ(hive.GetRoot().FindValue("AtRoot")->m_strData, "r");
}

// Values are written in the order they were set but subkeys in name order, so Keyholm comes before
// Nimbra Pro though it was made last. Keys without values get a section too, otherwise an empty
// key would be lost on the next read.
TEST(KeyStoreFormatTest, WritesTheExactText) {
    CNBHive hive;
    CNBRegKey* server = hive.CreateKey(kServerKey);
    server->SetValue("ServerPort", CNBRegValue::Dword(99));
    // Covers the escapes of quoted text: backslash and quote get a backslash in front, the line
    // feed and 0x7F become \x0a and \x7f, and 0xE9 goes out as the raw byte.
    server->SetValue("DatabaseDir", CNBRegValue::Text("C:\\Nimbra \"Data\"\n\x7F\xE9"));
    server->SetValue("UseMail", CNBRegValue::Binary(std::string("\x01\x00\xAB", 3)));
    server->SetValue("Empty", CNBRegValue::Binary(""));
    server->SetValue("", CNBRegValue::Text("unnamed"));
    server->SetValue("Paths", {kRegMultiSz, std::string("a\0\0", 3)});
    // A REG_DWORD that is not four bytes can only be written as bytes.
    server->SetValue("Wide", {kRegDword, "\x01\x02"});
    hive.CreateKey(std::string(kServerKey) + "\\nbcgi\\3")->SetValue("V", CNBRegValue::Text("x"));
    hive.CreateKey(std::string(kServerKey) + "\\nbcgi\\10");
    hive.CreateKey("Software\\Halvorn Software\\Keyholm\\Keyholm");

    const char kExpected[] =
        "Nimbra Registry 1\n"
        "\n"
        "[Software]\n"
        "\n"
        "[Software\\Halvorn Software]\n"
        "\n"
        "[Software\\Halvorn Software\\Keyholm]\n"
        "\n"
        "[Software\\Halvorn Software\\Keyholm\\Keyholm]\n"
        "\n"
        "[Software\\Halvorn Software\\Nimbra Pro]\n"
        "\n"
        "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server]\n"
        "\"ServerPort\"=dword:00000063\n"
        "\"DatabaseDir\"=\"C:\\\\Nimbra \\\"Data\\\"\\x0a\\x7f\xE9\"\n"
        "\"UseMail\"=hex:01,00,ab\n"
        "\"Empty\"=hex:\n"
        "@=\"unnamed\"\n"
        "\"Paths\"=hex(7):61,00,00\n"
        "\"Wide\"=hex(4):01,02\n"
        "\n"
        "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi]\n"
        "\n"
        "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi\\10]\n"
        "\n"
        "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi\\3]\n"
        "\"V\"=\"x\"\n"
        "\n";
    EXPECT_EQ(NBRegFormatHive(hive), kExpected);
}

TEST(KeyStoreFormatTest, EveryByteSurvivesWritingAndReading) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
        all += static_cast<char>(c);
    }
    std::string keyName;
    // Control characters and 0x7F are not valid in a key name and the backslash separates parts,
    // so these are left out. That leaves 224 - 2 = 222 bytes, within the 255 allowed for one name.
    for (int c = 0x20; c < 256; ++c) {
        if (c != '\\' && c != 0x7F) {
            keyName += static_cast<char>(c);
        }
    }
    CNBHive hive;
    // The second part is a lone "]", so its section line ends in two brackets and only the last
    // may count as the closing one.
    CNBRegKey* key = hive.CreateKey(keyName + "\\]");
    ASSERT_NE(key, nullptr);
    key->SetValue(all, CNBRegValue::Text(all));
    key->SetValue("bytes", CNBRegValue::Binary(all));
    key->SetValue("other", {0x12345678, all});

    CNBHive again;
    std::string reason;
    ASSERT_TRUE(NBRegParseHive(NBRegFormatHive(hive), again, reason)) << reason;
    const CNBRegKey* read = again.FindKey(keyName + "\\]");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetValues().size(), 3u);
    EXPECT_EQ(read->GetValues()[0].m_strName, all);
    EXPECT_EQ(read->GetValues()[0].m_value, CNBRegValue::Text(all));
    EXPECT_EQ(read->GetValues()[1].m_value, CNBRegValue::Binary(all));
    EXPECT_EQ(read->GetValues()[2].m_value, (CNBRegValue{0x12345678, all}));
    // Comparing the two texts also covers what the checks above pass over, such as the parent key.
    EXPECT_EQ(NBRegFormatHive(again), NBRegFormatHive(hive));
}

// Empty text is accepted without the header line. CNBKeyStore depends on this, because it reads a
// missing file as empty text.
TEST(KeyStoreFormatTest, EmptyTextIsAnEmptyHive) {
    CNBHive hive;
    std::string reason;
    ASSERT_TRUE(NBRegParseHive("", hive, reason));
    EXPECT_TRUE(hive.GetRoot().GetSubkeys().empty());
    EXPECT_EQ(NBRegFormatHive(hive), "Nimbra Registry 1\n\n");
}

TEST(KeyStoreFormatTest, DamagedFilesAreRefusedWithTheLine) {
    const std::string head = "Nimbra Registry 1\n[K]\n";
    // Several entries sit one step past a limit: 256 bytes for a key name, 16384 for a value name,
    // nine digits for a dword. In "a="b" the name ends at the second quote and reads a=, so b
    // stands where the equals sign must be.
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"Nimbra Registry 2\n", "line 1: the file does not begin with \"Nimbra Registry 1\""},
        {"\n" + head, "line 1: the file does not begin"},
        {"REGEDIT4\n", "line 1: the file does not begin"},
        {"Nimbra Registry 1\n\"a\"=\"b\"\n", "line 2: a value comes before the first key"},
        {"Nimbra Registry 1\n[K\n", "line 2: a key's line must end with \"]\""},
        {"Nimbra Registry 1\n[A\\\\B]\n", "line 2: the key path is not valid"},
        {"Nimbra Registry 1\n[\\A]\n", "line 2: the key path is not valid"},
        {"Nimbra Registry 1\n[A\\]\n", "line 2: the key path is not valid"},
        {"Nimbra Registry 1\n[A\x01]\n", "line 2: the key path is not valid"},
        {"Nimbra Registry 1\n[" + std::string(256, 'k') + "]\n",
         "line 2: the key path is not valid"},
        {head + "garbage\n", "line 3: the line is not a key, a value or a comment"},
        {head + "\"a\"\n", "line 3: \"=\" must follow the value name"},
        {head + "\"a=\"b\"\n", "line 3: \"=\" must follow the value name"},
        {head + "\"a\"=\"b\n", "line 3: a quoted text has no closing quote"},
        {head + "\"a\"=\"b\\\"\n", "line 3: a quoted text has no closing quote"},
        {head + "\"a\"=\"b\\n\"\n", "line 3: a backslash in a quoted text"},
        {head + "\"a\"=\"\\x4\"\n", "line 3: a backslash in a quoted text"},
        {head + "\"a\"=\"b\"c\n", "line 3: the line goes on after the value's data"},
        {head + "\"a\"=\"b\" \"c\"\n", "line 3: the line goes on after the value's data"},
        {head + "\"a\"=b\n", "line 3: the data must be a quoted text"},
        {head + "\"a\"=\n", "line 3: the data must be a quoted text"},
        {head + "\"a\"=dword:\n", "line 3: a hex number was expected"},
        {head + "\"a\"=dword:123456789\n", "line 3: a number has more than eight hex digits"},
        {head + "\"a\"=dword:12g\n", "line 3: the line goes on after the value's data"},
        {head + "\"a\"=hex:1\n", "line 3: a byte must be two hex digits"},
        {head + "\"a\"=hex:01,\n", "line 3: a byte must be two hex digits"},
        {head + "\"a\"=hex:01 02\n", "line 3: bytes must be separated by commas"},
        {head + "\"a\"=hex:0g\n", "line 3: a byte must be two hex digits"},
        {head + "\"a\"=hex(:01\n", "line 3: a hex number was expected"},
        {head + "\"a\"=hex(7)01\n", "line 3: \"):\" must follow the type of a hex value"},
        {head + "\"" + std::string(16384, 'n') + "\"=\"x\"\n",
         "line 3: the value name is longer than 16383 bytes"},
        {head + "@\n", "line 3: \"=\" must follow the value name"},
    };
    for (const Case& c : cases) {
        CNBHive hive;
        std::string reason;
        EXPECT_FALSE(NBRegParseHive(c.text, hive, reason)) << c.text;
        // Only the start of the reason is compared, so an entry may leave off the end of a long
        // message but must give the right line number.
        EXPECT_EQ(reason.substr(0, std::string(c.reason).size()), c.reason) << c.text;
    }
}

TEST(KeyStoreFormatTest, NamesMatchWithoutRegardToCase) {
    // 0x9A and 0x8A, or 0xFF and 0x9F, are letter pairs of Windows-1252 that are not 0x20 apart as
    // in ASCII, so one fixed offset is not enough. 0xF7 and 0xD7 are exactly 0x20 apart, yet they
    // are no letters and must stay different.
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Software", "SOFTWARE", true}, {"nbcgi", "NbCgI", true},
        {"caf\xE9", "CAF\xC9", true},   {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},
        {"\xF7", "\xD7", false},  // the division and multiplication signs
        {"\xDF", "SS", false},          {"a", "a ", false},
        {"Port", "Por", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NBRegNamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

// The empty path is valid and has no parts, which is how the root key is addressed. A refused path
// must leave the list empty, not filled up to the bad part.
TEST(KeyStoreFormatTest, KeyPathsAreCheckedPartByPart) {
    struct Case {
        const char* path;
        std::vector<std::string> parts;
        bool valid;
    } cases[] = {
        {"", {}, true},
        {"A", {"A"}, true},
        {"A\\B C\\d", {"A", "B C", "d"}, true},
        // Names only: nothing here is a file-system path.
        {"..\\.\\/etc/passwd", {"..", ".", "/etc/passwd"}, true},
        {"\\A", {}, false},
        {"A\\", {}, false},
        {"A\\\\B", {}, false},
        {"A\nB", {}, false},
        {"A\x7F", {}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> parts;
        EXPECT_EQ(NBRegSplitKeyPath(c.path, parts), c.valid) << c.path;
        EXPECT_EQ(std::vector<std::string>(parts.begin(), parts.end()), c.parts) << c.path;
    }
    EXPECT_TRUE(NBRegIsValidKeyName(std::string(255, 'k')));
    EXPECT_FALSE(NBRegIsValidKeyName(std::string(256, 'k')));
    // The length makes the zero byte part of the name; without it the literal would shrink to the
    // valid name "a".
    EXPECT_FALSE(NBRegIsValidKeyName(std::string("a\0b", 3)));
}

TEST(KeyStoreFormatTest, KeysKeepTheCaseTheyWereMadeIn) {
    CNBHive hive;
    hive.CreateKey("SOFTWARE\\Halvorn Software");
    // Starts as true so that the call must itself write false for a key that exists.
    bool created = true;
    hive.CreateKey("software\\HALVORN SOFTWARE", &created);
    EXPECT_FALSE(created);
    hive.CreateKey("Software\\halvorn software\\Nimbra Client", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(hive.GetRoot().GetSubkeys().size(), 1u);
    EXPECT_EQ(NBRegFormatHive(hive),
              "Nimbra Registry 1\n\n[SOFTWARE]\n\n[SOFTWARE\\Halvorn Software]\n\n"
              "[SOFTWARE\\Halvorn Software\\Nimbra Client]\n\n");

    CNBRegKey* key = hive.FindKey("software\\halvorn software");
    // The result tells whether anything changed: a new value does, the same data under another
    // spelling does not, a new type does. CNBKeyStore uses it to skip needless file writes.
    EXPECT_TRUE(key->SetValue("Port", CNBRegValue::Dword(1)));
    EXPECT_FALSE(key->SetValue("PORT", CNBRegValue::Dword(1)));
    EXPECT_TRUE(key->SetValue("PORT", CNBRegValue::Text("1")));
    EXPECT_EQ(key->GetValues()[0].m_strName, "Port");
    EXPECT_EQ(key->GetValues()[0].m_value, CNBRegValue::Text("1"));

    EXPECT_FALSE(hive.DeleteKey(""));
    EXPECT_FALSE(hive.DeleteKey("software\\nothing"));
    // Deleting a key takes its subkeys along and leaves its parent in place.
    EXPECT_TRUE(hive.DeleteKey("software\\HALVORN software"));
    EXPECT_EQ(hive.FindKey("Software\\Halvorn Software\\Nimbra Client"), nullptr);
    EXPECT_NE(hive.FindKey("Software"), nullptr);
}

// Names compare as text without regard to case, so 10 precedes 3 and a2 falls between A and b.
// Plain byte order would give 10 3 A C a2 b.
TEST(KeyStoreFormatTest, SubkeysComeInNameOrder) {
    CNBHive hive;
    for (const char* name : {"b", "10", "A", "3", "a2", "C"}) {
        hive.CreateKey(std::string("K\\") + name);
    }
    std::string order;
    for (const auto& key : hive.FindKey("k")->GetSubkeys()) {
        order += key->GetName() + " ";
    }
    EXPECT_EQ(order, "10 3 A a2 b C ");
}

}  // namespace
