/*
 * Exercises the spelling results by recording words as an engine would report them, by comparing
 * exact bytes, and by reading lists that are missing or have impossible counts. The byte cases
 * build a message with NBWireBuilder, load it into a CNBReqBuffer and read it from there.
 * ResultsBytes is both the expected output of a write and the input of a read, so a change to the
 * wire form has to be made there as well.
 */
#include "model/spelling/spell_results.h"

#include <gtest/gtest.h>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"

namespace {

const CSpellEngineSuggestion kThe[] = {{"the", 90}, {"tea", 70}};
const CSpellEngineSuggestion kGreat[] = {{"great", 95}};

TEST(MisspelledWordResultsTest, RepeatedWordSharesOneSetAndEveryCountFollows) {
    CMisspelledWordResults results;
    EXPECT_TRUE(results.AddMisspelledWord("teh", 3, 1, kThe, 2, false));
    EXPECT_TRUE(results.AddMisspelledWord("grate", 9, 1, kGreat, 1, false));
    // The suggestions passed with a repeat are not used, because "teh" already has set 1. Only two
    // sets exist at the end.
    EXPECT_TRUE(results.AddMisspelledWord("teh", 14, 1, kGreat, 1, false));
    EXPECT_TRUE(results.AddMisspelledWord("teh", 20, 1, nullptr, 0, false));

    const CMisspelledWordList& words = results.GetWords();
    ASSERT_EQ(words.GetEntryCount(), 4);
    ASSERT_EQ(results.GetSuggestionSets().GetEntryCount(), 2);
    // Positions 1, 3 and 4 hold "teh". The last call raised the count to 3 in the two earlier
    // entries too.
    for (int32_t i : {1, 3, 4}) {
        EXPECT_EQ(words.GetAt(i)->GetOccurrences(), 3) << i;
        EXPECT_EQ(words.GetAt(i)->GetSuggestionSet(), 1) << i;
    }
    EXPECT_EQ(words.GetAt(2)->GetOccurrences(), 1);
    EXPECT_EQ(words.GetAt(2)->GetSuggestionSet(), 2);
    EXPECT_EQ(words.GetAt(4)->GetOffset(), 20);
    const CSpellingSuggestionSet* set = results.GetSuggestionSetOf(*words.GetAt(3));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetEntryCount(), 2);
    // "the" comes from the first call; "great" here would mean the repeat had replaced the set.
    EXPECT_STREQ(set->GetAt(1)->GetText().GetText(), "the");
}

TEST(MisspelledWordResultsTest, CaseOfTheMatchAsAsked) {
    CMisspelledWordResults results;
    results.AddMisspelledWord("Teh", 3, 1, kThe, 2, true);
    results.AddMisspelledWord("teh", 8, 1, kThe, 2, true);
    // With case regarded, "TEH" matches neither earlier word. It gets a second set and a count of
    // 1, and the others stay at 2.
    results.AddMisspelledWord("TEH", 12, 1, kThe, 2, false);
    EXPECT_EQ(results.GetSuggestionSets().GetEntryCount(), 2);
    EXPECT_EQ(results.GetWords().GetAt(1)->GetOccurrences(), 2);
    EXPECT_EQ(results.GetWords().GetAt(3)->GetOccurrences(), 1);

    EXPECT_FALSE(results.AddMisspelledWord("", 1, 1, kThe, 2, false));
    EXPECT_FALSE(results.AddMisspelledWord(nullptr, 1, 1, kThe, 2, false));
    EXPECT_EQ(results.GetWords().GetEntryCount(), 3);
}

NBWireBuilder ResultsBytes() {
    NBWireBuilder b;
    b.Text("teh cat");
    // One word: its text, 1 occurrence, set index 1, check result 1 and offset 3.
    b.Long(1).Text("teh").Short(1).Short(1).Long(1).Long(3);
    // One set holding two suggestions, each a text followed by its score.
    b.Long(1).Long(2).Text("the").Short(90).Text("tea").Short(70);
    return b;
}

TEST(MisspelledWordResultsTest, GoldenBytesBothWays) {
    CMisspelledWordResults results;
    results.SetCheckedText("teh cat");
    results.AddMisspelledWord("teh", 3, 1, kThe, 2, false);
    CNBReqBuffer buffer;
    ASSERT_TRUE(results.WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), ResultsBytes().Bytes());

    CMisspelledWordResults read;
    ResultsBytes().LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_STREQ(read.GetCheckedText().GetText(), "teh cat");
    ASSERT_EQ(read.GetWords().GetEntryCount(), 1);
    EXPECT_EQ(read.GetWords().GetAt(1)->GetOffset(), 3);
    ASSERT_NE(read.GetSuggestionSetOf(*read.GetWords().GetAt(1)), nullptr);
    // Bytes left over would mean that the read took less than the full wire form.
    EXPECT_EQ(buffer.GetRemaining(), 0);
}

TEST(SpellingSuggestionSetTest, ReadingInsertsInScoreOrder) {
    NBWireBuilder bytes;
    // "b" and "c" share the score 10, so their order in the result shows that equal scores stay as
    // they arrived.
    bytes.Long(4).Text("b").Short(10).Text("a").Short(80).Text("c").Short(10).Text("d").Short(99);
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    CSpellingSuggestionSet set;
    ASSERT_TRUE(set.ReadFromReqBuffer(buffer));
    ASSERT_EQ(set.GetEntryCount(), 4);
    const char* order[] = {"d", "a", "b", "c"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(set.GetAt(i + 1)->GetText().GetText(), order[i]);
    }
}

TEST(MisspelledWordResultsTest, BadInputIsRefused) {
    struct Case {
        const char* name;
        NBWireBuilder bytes;
    };
    NBWireBuilder hugeWords;
    // A word takes at least 16 bytes, and 0x10000000 times 16 is 2 to the power of 32, which wraps
    // to 0 in 32 bits. A size check multiplying in 32 bits would let this count through.
    hugeWords.Text("x").Long(0x10000000).Long(0);
    NBWireBuilder hugeNestedSet;
    // The outer count of 1 fits, as 4 bytes remain and a set needs 4. The refusal has to come from
    // the set's own count.
    hugeNestedSet.Text("x").Long(0).Long(1).Long(0x7FFFFFF0);
    NBWireBuilder negativeSets;
    // Only -1 stands for a missing list; other negative counts are refused.
    negativeSets.Text("x").Long(0).Long(-5);
    const Case cases[] = {{"huge word count", hugeWords},
                          {"huge nested set", hugeNestedSet},
                          {"negative set count", negativeSets}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        CMisspelledWordResults results;
        EXPECT_FALSE(results.ReadMembersFromReqBuffer(buffer));
        EXPECT_EQ(results.GetWords().GetEntryCount(), 0);
        EXPECT_EQ(results.GetSuggestionSets().GetEntryCount(), 0);
    }
}

// Peers write a list they hold none of as the count -1.
TEST(MisspelledWordResultsTest, AbsentListsReadEmpty) {
    struct Case {
        const char* name;
        NBWireBuilder bytes;
        // The number of sets expected. In the first case the set list follows the absent words and
        // must still be read in full.
        int32_t sets;
    } cases[] = {
        {"absent words", NBWireBuilder().Text("x").Long(-1).Long(1).Long(1).Text("y").Short(0), 1},
        {"absent sets", NBWireBuilder().Text("x").Long(0).Long(-1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        CMisspelledWordResults results;
        ASSERT_TRUE(results.ReadMembersFromReqBuffer(buffer));
        EXPECT_EQ(buffer.GetRemaining(), 0);
        EXPECT_EQ(results.GetWords().GetEntryCount(), 0);
        EXPECT_EQ(results.GetSuggestionSets().GetEntryCount(), c.sets);
    }
}

TEST(SpellingSuggestionSetListTest, AMissingSetKeepsItsPlace) {
    NBWireBuilder bytes;
    // Two sets: the first is missing, the second has one suggestion.
    bytes.Long(2).Long(-1).Long(1).Text("x").Short(5);
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    CSpellingSuggestionSetList sets;
    ASSERT_TRUE(sets.ReadFromReqBuffer(buffer));
    ASSERT_EQ(sets.GetEntryCount(), 2);
    // Dropping the missing set would move the second one to position 1, and a word with set index
    // 2 would find nothing.
    EXPECT_EQ(sets.GetAt(1)->GetEntryCount(), 0);
    EXPECT_EQ(sets.GetAt(2)->GetEntryCount(), 1);
}

}  // namespace
