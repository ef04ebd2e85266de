#include "model/spelling/spell_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/req_buffer.h"
#include "model/spelling/lexicon.h"
#include "model/spelling/lexicon_list.h"
#include "model/spelling/spell_results.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int16_t kAmericanCode = 'a' * 256 + 'm';

// The project cache's lexicons for American English: the main lexicon file
// naming the installed en_US dictionary, as the lexicons directory holds it.
class SpellCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.Ok());
        m_dir = m_temp.Root();
        const std::string path = m_dir + "/ssceam2.clx";
        std::ofstream(path) << "en_US\n";
        std::unique_ptr<nbspell::CNBSpellLexicon> dictionary;
        ASSERT_EQ(nbspell::CNBSpellLexicon::OpenFile(path, kAmericanCode, dictionary),
                  nbspell::kOk);
        m_lexicons.AddLexicon(
            std::make_unique<CSpellLexicon>(std::move(dictionary), kLexiconKindCompressed));

        m_user.SetLanguageId(kAmericanCode);
        m_user.GetWords().AddWord("Nimbra");
        m_project.GetWords().AddWord("blorb");
        m_project.GetWords().AddWord(CLexiconWord("teh", "the", nbspell::kActionAutoChange));
    }

    NBTempFolder m_temp;
    std::string m_dir;
    CLexiconList m_lexicons;
    CUserLexiconInfo m_user;
    CUserLexiconInfo m_project;
};

const char* SuggestionOf(const CMisspelledWordResults& results, int32_t word, int32_t n) {
    const CSpellingSuggestionSet* set = results.GetSuggestionSetOf(*results.GetWords().GetAt(word));
    return set && set->GetAt(n) ? set->GetAt(n)->GetText().GetText() : "";
}

bool SetHolds(const CMisspelledWordResults& results, int32_t word, const char* text) {
    const CSpellingSuggestionSet* set = results.GetSuggestionSetOf(*results.GetWords().GetAt(word));
    for (int32_t i = 1; set && i <= set->GetEntryCount(); ++i) {
        if (set->GetAt(i)->GetText() == text) {
            return true;
        }
    }
    return false;
}

TEST_F(SpellCheckTest, AnEnglishTextWithPersonalWords) {
    const std::string text = "Nimbra shoud recieve teh blorb report and recieve it.";
    CMisspelledWordResults results;
    ASSERT_EQ(CheckSpelling(text.c_str(), m_user, m_project, m_lexicons, results), 0);
    EXPECT_EQ(results.GetCheckedText(), text.c_str());

    const CMisspelledWordList& words = results.GetWords();
    ASSERT_EQ(words.GetEntryCount(), 4);
    const char* expected[] = {"shoud", "recieve", "teh", "recieve"};
    const size_t ends[] = {text.find("shoud") + 5, text.find("recieve") + 7, text.find("teh") + 3,
                           text.rfind("recieve") + 7};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(words.GetAt(i + 1)->GetWord(), expected[i]);
        EXPECT_EQ(words.GetAt(i + 1)->GetOffset(), static_cast<int32_t>(ends[i]));
    }
    EXPECT_TRUE(SetHolds(results, 1, "should"));
    EXPECT_TRUE(SetHolds(results, 2, "receive"));
    // The project's automatic change is the only suggestion.
    EXPECT_NE(words.GetAt(3)->GetCheckResult() & nbspell::kResultAutoChange, 0);
    EXPECT_STREQ(SuggestionOf(results, 3, 1), "the");
    EXPECT_EQ(results.GetSuggestionSetOf(*words.GetAt(3))->GetEntryCount(), 1);
    // The repeated word shares its set, and both counts say 2.
    EXPECT_EQ(words.GetAt(4)->GetSuggestionSet(), words.GetAt(2)->GetSuggestionSet());
    EXPECT_EQ(words.GetAt(2)->GetOccurrences(), 2);
    EXPECT_EQ(words.GetAt(4)->GetOccurrences(), 2);
    EXPECT_EQ(results.GetSuggestionSets().GetEntryCount(), 3);

    // What the client receives reads back whole.
    CNBReqBuffer buffer;
    results.WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    CMisspelledWordResults received;
    ASSERT_TRUE(received.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(received.GetWords().GetEntryCount(), 4);
    EXPECT_TRUE(SetHolds(received, 1, "should"));
}

TEST_F(SpellCheckTest, OffsetsAreBytesOfTheWindows1252Text) {
    // "café" in Windows-1252 is four bytes; en_US knows only "cafe".
    const std::string text = "caf\xE9 shoud";
    CMisspelledWordResults results;
    ASSERT_EQ(CheckSpelling(text.c_str(), m_user, m_project, m_lexicons, results), 0);
    ASSERT_EQ(results.GetWords().GetEntryCount(), 2);
    EXPECT_EQ(results.GetWords().GetAt(1)->GetWord(), "caf\xE9");
    EXPECT_EQ(results.GetWords().GetAt(1)->GetOffset(), 4);
    EXPECT_TRUE(SetHolds(results, 1, "cafe"));
    EXPECT_EQ(results.GetWords().GetAt(2)->GetOffset(), 10);
}

TEST_F(SpellCheckTest, WithoutTheLanguagesLexiconsNothingIsChecked) {
    CUserLexiconInfo british;
    british.SetLanguageId('b' * 256 + 'r');
    CMisspelledWordResults results;
    const int32_t status = CheckSpelling("shoud", british, CUserLexiconInfo(), m_lexicons, results);
    // No lexicon at all for the session: the engine's own error.
    EXPECT_LT(status, 0);
    EXPECT_EQ(results.GetWords().GetEntryCount(), 0);
}

// A personal word the engine refuses: a caller that asks for the failed
// step gets it and no check; any other caller gets the check without that list.
TEST_F(SpellCheckTest, APersonalListThatCannotBeBuiltIsToldOrLeftOut) {
    m_user.GetWords().AddWord(CLexiconWord("tab\tword"));
    CMisspelledWordResults told;
    ESpellListFailure failure = ESpellListFailure::kNone;
    EXPECT_EQ(CheckSpelling("Nimbra shoud", m_user, m_project, m_lexicons, told, &failure), 0);
    EXPECT_EQ(failure, ESpellListFailure::kWordNotAdded);
    EXPECT_EQ(told.GetWords().GetEntryCount(), 0);

    CMisspelledWordResults checked;
    EXPECT_EQ(CheckSpelling("Nimbra shoud", m_user, m_project, m_lexicons, checked), 0);
    ASSERT_EQ(checked.GetWords().GetEntryCount(), 2);
    EXPECT_EQ(checked.GetWords().GetAt(1)->GetWord(), "Nimbra");
}

}  // namespace
