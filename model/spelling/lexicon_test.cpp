/*
 * Pins down the wire form of words, word lists and the settings record, and the rules for editing
 * and copying them. Expected bytes are put together by hand with NBWireBuilder and compared with
 * what the code writes, then loaded back to test reading. The later tests feed damaged counts and
 * texts and check that no word is left behind, and that the record fails along with its list.
 */
#include "model/spelling/lexicon.h"

#include <gtest/gtest.h>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"

namespace {

// The order text, second word, action has to follow CLexiconWord::Members.
NBWireBuilder WordBytes(const std::string& word, const std::string& second, int16_t action) {
    NBWireBuilder b;
    b.Text(word).Text(second).Short(action);
    return b;
}

TEST(LexiconWordTest, DefaultsAndWireForm) {
    CLexiconWord word;
    // A word that was never set gives empty text, not null.
    EXPECT_STREQ(word.GetWord(), "");
    EXPECT_EQ(word.GetAction(), 105);

    CNBReqBuffer buffer;
    CLexiconWord("teh", "the", 'a').WriteMembersToReqBuffer(buffer);
    // Sixteen bytes: two counts of four, two texts of three and an action of two.
    EXPECT_EQ(NBBodyBytes(buffer), WordBytes("teh", "the", 'a').Bytes());
}

TEST(UserLexiconInfoTest, DefaultsAndGoldenBytes) {
    // The defaults checked here are also what a record keeps for the members that nobody sets.
    CUserLexiconInfo info;
    EXPECT_EQ(info.GetOptionBits(), 0x3CF80);
    EXPECT_EQ(info.GetLanguageId(), 0);
    EXPECT_EQ(info.GetLexiconSearch(), 1);
    EXPECT_EQ(info.GetWords().GetEntryCount(), 0);

    info.SetRecordID(7);
    info.SetLanguageId(24941);
    info.SetLexiconSearch(2);
    info.GetWords().AddWord("Nimbra");
    info.GetWords().AddWord(CLexiconWord("recieve", "receive", 'c'));

    NBWireBuilder expected;
    // The last 2 in this line is the word count; the 2 added after the words is the lexicon
    // search.
    expected.RecordPart(7).Long(0x3CF80).Short(24941).Long(2);
    expected.Cat(WordBytes("Nimbra", "", 105)).Cat(WordBytes("recieve", "receive", 'c'));
    expected.Long(2);
    CNBReqBuffer buffer;
    ASSERT_TRUE(info.WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CUserLexiconInfo read;
    // Loads the bytes built by hand rather than the ones just written, so reading is tested on its
    // own.
    expected.LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordID(), 7);
    EXPECT_EQ(read.GetLanguageId(), 24941);
    EXPECT_EQ(read.GetLexiconSearch(), 2);
    ASSERT_EQ(read.GetWords().GetEntryCount(), 2);
    EXPECT_STREQ(read.GetWords().GetAt(2)->GetSecondWord().GetText(), "receive");
    EXPECT_EQ(read.GetWords().GetAt(2)->GetAction(), 'c');
    // Nothing left over shows that the read consumed exactly what the record holds.
    EXPECT_EQ(buffer.GetRemaining(), 0);
}

TEST(UserLexiconInfoTest, CopyCarriesEverythingAndReplacesWords) {
    CUserLexiconInfo source;
    source.SetRecordID(3);
    source.SetOptionBits(0x101);
    source.GetWords().AddWord("alpha");
    CUserLexiconInfo target;
    // This word has to disappear, since assignment replaces the list instead of merging into it.
    target.GetWords().AddWord("stale");
    target = source;
    EXPECT_EQ(target.GetRecordID(), 3);
    EXPECT_EQ(target.GetOptionBits(), 0x101);
    ASSERT_EQ(target.GetWords().GetEntryCount(), 1);
    EXPECT_STREQ(target.GetWords().GetAt(1)->GetWord(), "alpha");
    // Independent copies of the words.
    EXPECT_NE(target.GetWords().GetAt(1), source.GetWords().GetAt(1));

    // The copy constructor works through the assignment operator, so it has to carry the words as
    // well.
    CUserLexiconInfo copied(source);
    EXPECT_EQ(copied.GetWords().GetEntryCount(), 1);
}

TEST(LexiconWordListTest, AddWordKeepsTheFirstSpellingOnly) {
    CLexiconWordList list;
    EXPECT_TRUE(list.AddWord("Color"));
    // Differs from the first entry in case alone and is refused; "colour" has another letter and
    // is accepted.
    EXPECT_FALSE(list.AddWord("color"));
    EXPECT_TRUE(list.AddWord("colour"));
    ASSERT_EQ(list.GetEntryCount(), 2);
    EXPECT_STREQ(list.GetAt(1)->GetWord(), "Color");
    EXPECT_TRUE(list.DoesWordExistInDictionary("COLOR"));
    // The beginning of a stored word is not a match.
    EXPECT_FALSE(list.DoesWordExistInDictionary("colo"));
    // Null is looked up as empty text, and no entry here is empty.
    EXPECT_FALSE(list.DoesWordExistInDictionary(nullptr));
}

TEST(LexiconWordListTest, RemoveWordTakesTheFirstMatchInAnyCase) {
    CLexiconWordList list;
    list.AddWord("alpha");
    list.AddWord("Beta");
    list.AddWord("gamma");
    EXPECT_TRUE(list.RemoveWord("BETA"));
    // The single match is already gone, so a second removal finds nothing.
    EXPECT_FALSE(list.RemoveWord("beta"));
    EXPECT_FALSE(list.RemoveWord("alph"));
    EXPECT_FALSE(list.RemoveWord(nullptr));
    ASSERT_EQ(list.GetEntryCount(), 2);
    EXPECT_STREQ(list.GetAt(1)->GetWord(), "alpha");
    // "gamma" moved from place 3 to place 2 when "Beta" was deleted.
    EXPECT_STREQ(list.GetAt(2)->GetWord(), "gamma");
}

TEST(UserLexiconInfoTest, AddToUserDictionaryWordsReportsWhetherAnyWasNew) {
    CUserLexiconInfo info;
    info.GetWords().AddWord("one");
    CLexiconWordList more;
    more.AddWord("ONE");
    // The single word is already present in another case, so nothing is added.
    EXPECT_FALSE(info.AddToUserDictionaryWords(more));
    more.AddWord(CLexiconWord("two", "2", 'a'));
    // "ONE" is refused again, but "two" is new, and one new word is enough for true.
    EXPECT_TRUE(info.AddToUserDictionaryWords(more));
    ASSERT_EQ(info.GetWords().GetEntryCount(), 2);
    EXPECT_EQ(info.GetWords().GetAt(2)->GetAction(), 'a');
}

TEST(UserLexiconInfoTest, SetUserOptionBitsTouchesOnlyTheUsersBits) {
    CUserLexiconInfo info;
    info.SetOptionBits(0x3CF80);
    // Apart from 0x8000, this asks for every bit an int32 can hold without the sign, yet bits
    // outside the mask must not change. The result is 0x74F8F.
    info.SetUserOptionBits(0x7FFFFFFF & ~0x8000);
    // Set: 0x1 0x2 0x4 0x8 0x40000; cleared: 0x8000; the rest kept.
    EXPECT_EQ(info.GetOptionBits(), (0x3CF80 | 0xF | 0x40000) & ~0x8000);
    info.SetUserOptionBits(0);
    // The fixed bits survive a value of 0: 0x30C80 is left.
    EXPECT_EQ(info.GetOptionBits(), 0x3CF80 & ~(0x100 | 0x200 | 0x4000 | 0x8000));
}

TEST(LexiconWordListTest, BadCounts) {
    struct Case {
        const char* name;
        int32_t count;
        bool ok;
    };
    // One word of 11 bytes follows the count. A count of 2 needs at least 20 and is refused, while
    // 1 needs 10 and passes. The huge count times ten does not fit into an int32.
    const Case cases[] = {
        {"missing", -1, false},
        {"negative", -2, false},
        {"more than the message holds", 2, false},
        {"huge", 0x7FFFFFFF, false},
        {"exact", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NBWireBuilder bytes;
        bytes.Long(c.count).Cat(WordBytes("w", "", 105));
        CNBReqBuffer buffer;
        bytes.LoadInto(buffer);
        CLexiconWordList list;
        // Shows that the old content is gone after a refused read as well as after a good one.
        list.AddWord("stale");
        EXPECT_EQ(list.ReadFromReqBuffer(buffer), c.ok);
        EXPECT_EQ(list.GetEntryCount(), c.ok ? 1 : 0);
    }
}

// The counts here pass the size check, so the failure comes later, inside a word. In the last case
// the first word is complete and already appended when the second claims nine characters with six
// bytes left; it has to be dropped too.
TEST(LexiconWordListTest, AWordRunningPastTheBytesFailsTheRead) {
    const struct {
        const char* name;
        NBWireBuilder bytes;
    } cases[] = {
        {"word text", NBWireBuilder().Long(1).Long(2147483647).Long(0).Short(0)},
        {"second word", NBWireBuilder().Long(1).Text("teh").Long(400).Short(0)},
        {"the last of two",
         NBWireBuilder().Long(2).Cat(WordBytes("a", "", 105)).Long(9).Long(0).Short(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        CLexiconWordList list;
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer));
        EXPECT_EQ(list.GetEntryCount(), 0);
        EXPECT_TRUE(list.WasReadRefused());

        NBWireBuilder record;
        // The same bytes as a list inside a record: record part, option bits and language id come
        // first.
        record.RecordPart(1).Long(0).Short(0).Cat(c.bytes);
        record.LoadInto(buffer);
        CUserLexiconInfo info;
        EXPECT_FALSE(info.ReadMembersFromReqBuffer(buffer));
        EXPECT_EQ(info.GetWords().GetEntryCount(), 0);
    }
}

TEST(UserLexiconInfoTest, RefusedWordCountFailsTheRead) {
    NBWireBuilder bytes;
    // A thousand words would need at least 10000 bytes, but four follow the count.
    bytes.RecordPart(1).Long(0).Short(0).Long(1000).Long(1);
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    CUserLexiconInfo info;
    EXPECT_FALSE(info.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(info.GetWords().GetEntryCount(), 0);

    // A missing list is no fault of the record.
    NBWireBuilder missing;
    missing.RecordPart(1).Long(0).Short(0).Long(-1).Long(1);
    missing.LoadInto(buffer);
    // The same object is read again, so this also shows that the earlier refusal does not linger.
    EXPECT_TRUE(info.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(info.GetLexiconSearch(), 1);
}

}  // namespace
