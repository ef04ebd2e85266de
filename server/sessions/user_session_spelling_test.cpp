/*
 * Runs the spelling requests through a logged-on session, with a lexicon opened by the real
 * engine, so the en_US dictionary must be installed where the tests run. The fixture puts that
 * lexicon into the cache, and the tests fill the word lists of users and project options before
 * they check a text. The editing tests depend on their order: an edit is set, its words are loaded
 * into a working list, changed, then saved or cancelled. That list lives in the session between
 * requests, so each step builds on the ones before it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "messages/spelling/spelling_messages.h"
#include "model/options/db_options.h"
#include "model/spelling/lexicon.h"
#include "model/spelling/lexicon_list.h"
#include "model/users/user.h"
#include "platform/spell/spell_engine.h"
#include "server/sessions/user_session_test_support.h"
#include "tests/support/temp_folder.h"

namespace nb_user_session_test {

namespace {

// Two letters packed into one number: 'a' is 97 and 'm' is 109, so 97 * 256 + 109 = 24941, which
// fits an int16_t. The lexicon is opened with it and the user's language is set to it, so both
// sides must use the same value.
constexpr int16_t kAmericanCode = 'a' * 256 + 'm';
constexpr int32_t kKindDbOptions = NBKindCode("dbop");

// Copies the words out in list order, so one compare covers both content and order. The list
// counts from 1.
std::vector<std::string> WordsOf(const CLexiconWordList& list) {
    std::vector<std::string> words;
    for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
        words.emplace_back(list.GetAt(i)->GetWord());
    }
    return words;
}

}  // namespace

// The project's cache holds the American lexicon (the installed en_US
// dictionary, as the lexicons folder names it); the administrator checks in
// American English.
class SpellingTest : public UserSessionTest {
protected:
    void SetUp() override {
        UserSessionTest::SetUp();
        ASSERT_TRUE(m_temp.Ok());
        const std::string path = m_temp.Root() + "/ssceam2.clx";
        // The file is just a line naming the installed dictionary. The unnamed stream closes at
        // the end of this statement, so the text is written out before OpenFile reads it.
        std::ofstream(path) << "en_US\n";
        std::unique_ptr<nbspell::CNBSpellLexicon> dictionary;
        ASSERT_EQ(nbspell::CNBSpellLexicon::OpenFile(path, kAmericanCode, dictionary),
                  nbspell::kOk);
        // Added as the compressed kind, the one that the walk over installed languages accepts.
        // The list takes over the lexicon.
        Cache().GetLexicons().AddLexicon(
            std::make_unique<CSpellLexicon>(std::move(dictionary), kLexiconKindCompressed));
        User(0)->GetLexiconInfo().SetLanguageId(kAmericanCode);
    }
    std::unique_ptr<CNBRequestCheckSpellingResp> Check(CNBUserSession& session, const char* text) {
        CNBRequestCheckSpelling check;
        check.m_strText = text;
        return Typed<CNBRequestCheckSpellingResp>(session.HandleRequest(check));
    }
    // Places are sent in the order given and count from 1. Adding needs no places and deleting
    // needs no word, so tests leave those empty.
    std::unique_ptr<CNBRequestUpdateLexiconWordsResp> Update(CNBUserSession& session,
                                                             int32_t command,
                                                             const std::vector<int32_t>& places,
                                                             const char* word = "") {
        CNBRequestUpdateLexiconWords update;
        update.m_nCommand = command;
        for (int32_t place : places) {
            update.m_places.AppendItem(place);
        }
        update.m_word.SetWord(word);
        return Typed<CNBRequestUpdateLexiconWordsResp>(session.HandleRequest(update));
    }
    // For tests that need the status alone. It takes an rvalue so that a request can be built in
    // the call; inside, the named parameter is an lvalue, as HandleRequest wants.
    static uint8_t Send(CNBUserSession& session, CNBRequest&& request) {
        return session.HandleRequest(request)->GetStatus();
    }

    NBTempFolder m_temp;
};

TEST_F(SpellingTest, AWordMetThreeTimesSharesOneSuggestionSetAndCountsThree) {
    auto session = LoggedOn(0);
    auto answer = Check(*session, "We recieve, they recieve and you recieve.");
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->GetStatus(), 0);
    const CMisspelledWordResults& results = answer->m_results;
    EXPECT_STREQ(results.GetCheckedText().GetText(), "We recieve, they recieve and you recieve.");
    // One entry for each place the word stands in the text, but one shared set of suggestions.
    // Each entry carries the total of 3 and points to set 1, the first.
    ASSERT_EQ(results.GetWords().GetEntryCount(), 3);
    EXPECT_EQ(results.GetSuggestionSets().GetEntryCount(), 1);
    for (int32_t i = 1; i <= 3; ++i) {
        const CMisspelledWord* word = results.GetWords().GetAt(i);
        EXPECT_STREQ(word->GetWord().GetText(), "recieve");
        EXPECT_EQ(word->GetOccurrences(), 3) << i;
        EXPECT_EQ(word->GetSuggestionSet(), 1) << i;
    }
}

TEST_F(SpellingTest, TheProjectsAndUsersWordsAreKnownAndAConditionalChangeIsTheOneSuggestion) {
    // "teh" is in the project's list with a replacement and an action, so it is still reported,
    // with "the" as its suggestion. "Nimbra" comes from the user's list and must not be reported,
    // which leaves one word in the results.
    Cache().GetProjectOptions().GetLexiconInfo().GetWords().AddWord(
        CLexiconWord("teh", "the", nbspell::kActionAutoChange));
    User(0)->GetLexiconInfo().GetWords().AddWord("Nimbra");
    auto session = LoggedOn(0);
    auto answer = Check(*session, "Nimbra saw teh thing");
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->GetStatus(), 0);
    const CMisspelledWordResults& results = answer->m_results;
    ASSERT_EQ(results.GetWords().GetEntryCount(), 1);
    const CSpellingSuggestionSet* set = results.GetSuggestionSetOf(*results.GetWords().GetAt(1));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetEntryCount(), 1);
    EXPECT_STREQ(set->GetAt(1)->GetText().GetText(), "the");
}

TEST_F(SpellingTest, RefusedChecksAnswerWithoutResults) {
    struct Case {
        const char* name;
        std::vector<int32_t> rights;
        bool checkingOff;
        const char* userWord;
        int32_t status;
    };
    // Each row passes the checks ahead of the one it is meant for: the last has the right and
    // checking switched on, so its refusal comes from the engine's run over the personal words.
    const Case cases[] = {
        {"without right 134", {135}, false, "", 5},
        {"spell checking off", {134}, true, "", 171},
        {"a personal word the engine refuses", {134}, false, "tab\tword", 182},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cache().GetProjectOptions().SetFlag(kOptWebSpellCheckOff, c.checkingOff);
        CLexiconWordList& words = User(0)->GetLexiconInfo().GetWords();
        // The rows share one user, so a word left by an earlier row would spoil the next.
        words.EmptyListAndDeleteContents();
        if (*c.userWord != '\0') {
            words.AddWord(c.userWord);
        }
        auto session = LoggedOn(0);
        GrantOnly(*session, c.rights);
        // "shoud" is misspelled, so an empty result shows that the refusal stopped the check and
        // not that the text was right.
        auto answer = Check(*session, "shoud");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetStatus(), c.status);
        EXPECT_EQ(answer->m_results.GetWords().GetEntryCount(), 0);
    }
}

TEST_F(SpellingTest, WordsAddedToTheUsersOwnDictionaryAreStoredOnce) {
    auto session = LoggedOn(0);
    CNBRequestAddWordsToUserLexicon add;
    add.m_words.AddWord("Blorbify");
    add.m_words.AddWord("Quuxen");
    // No edit is open here: request 268 writes to the user's own record through the cache, unlike
    // the working-list requests below.
    EXPECT_EQ(Send(*session, std::move(add)), 0);
    EXPECT_EQ(WordsOf(User(0)->GetLexiconInfo().GetWords()),
              (std::vector<std::string>{"Blorbify", "Quuxen"}));
    CNBRequestAddWordsToUserLexicon again;
    again.m_words.AddWord("blorbify");
    // The same word in another case is not new, and a request that adds nothing is reported as an
    // error.
    EXPECT_NE(Send(*session, std::move(again)), 0) << "no word was new";
    EXPECT_EQ(User(0)->GetLexiconInfo().GetWords().GetEntryCount(), 2);
    // Right 134 allows checking but not changing a list, so the next request is refused with 5
    // before its words are looked at.
    GrantOnly(*session, {134});
    CNBRequestAddWordsToUserLexicon refused;
    refused.m_words.AddWord("Zzyzx");
    EXPECT_EQ(Send(*session, std::move(refused)), 5);
}

// Load, change and save the word list of the user being edited.
TEST_F(SpellingTest, TheEditedUsersWordListIsLoadedChangedAndHandedToTheEdit) {
    // Filled before the edit is set, because the edit works on an object of its own; words added
    // to User(1) later would not be in it.
    User(1)->GetLexiconInfo().GetWords().AddWord("alpha");
    User(1)->GetLexiconInfo().GetWords().AddWord("beta");
    auto session = LoggedOn(0);
    EXPECT_EQ(Update(*session, kLexiconAddWord, {}, "x")->GetStatus(), 7) << "no working list";
    uint8_t status = 0;
    auto* ann = static_cast<CUser*>(
        session->SetEditingRecord(kItemKindUser, m_project.Users()[1], false, &status));
    ASSERT_NE(ann, nullptr);
    CNBRequestLoadAddEditLexiconWords load;
    auto loaded = Typed<CNBRequestLoadAddEditLexiconWordsResp>(session->HandleRequest(load));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetStatus(), 0);
    EXPECT_EQ(loaded->m_nRecordKind, kItemKindUser);
    EXPECT_EQ(WordsOf(loaded->m_words), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_GT(loaded->m_fieldDisplayNames.GetCount(), 0u);

    EXPECT_EQ(WordsOf(Update(*session, kLexiconAddWord, {}, "gamma")->m_words),
              (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(WordsOf(Update(*session, kLexiconAddWord, {}, "ALPHA")->m_words).size(), 3u)
        << "a word held already, whatever its case";
    // Two places are sent but the text is set at the first one, 2, so "beta" changes and "alpha"
    // at place 1 stays.
    EXPECT_EQ(WordsOf(Update(*session, kLexiconSetWordText, {2, 1}, "bravo")->m_words),
              (std::vector<std::string>{"alpha", "bravo", "gamma"}));
    EXPECT_EQ(WordsOf(Update(*session, kLexiconDeleteWords, {1, 3})->m_words),
              (std::vector<std::string>{"bravo"}))
        << "places as the client saw them";
    // Marks a row that sends no place at all. It cannot be 0, because 0 is a place that one of the
    // rows sends.
    constexpr int32_t kNoPlace = -99;
    // Only "bravo" is left, so place 2 is past the end and 0 lies before the first place. Command
    // 7 is not a known one and is refused whatever place it carries.
    const struct {
        int32_t command;
        int32_t place;
        int32_t status;
    } refusals[] = {{kLexiconSetWordText, kNoPlace, 2},
                    {kLexiconSetWordText, 2, 11},
                    {kLexiconSetWordText, 0, 11},
                    {7, 1, 15}};
    for (const auto& refusal : refusals) {
        std::vector<int32_t> places;
        if (refusal.place != kNoPlace) {
            places.push_back(refusal.place);
        }
        auto answer = Update(*session, refusal.command, places, "zulu");
        EXPECT_EQ(answer->GetStatus(), refusal.status);
        // A refused change still answers with the list, and "zulu" must not have reached it.
        EXPECT_EQ(WordsOf(answer->m_words), (std::vector<std::string>{"bravo"}));
    }

    // The updates went to the session's working list, so the cached user still has "alpha" and
    // "beta".
    EXPECT_EQ(WordsOf(User(1)->GetLexiconInfo().GetWords()).size(), 2u) << "not before the save";
    EXPECT_EQ(Send(*session, CNBRequestSaveEditLexiconWords()), 0);
    // The save hands the words to the object being edited, which is why they are read from there
    // and not from User(1).
    EXPECT_EQ(WordsOf(ann->GetLexiconInfo().GetWords()), (std::vector<std::string>{"bravo"}));
    EXPECT_TRUE(ann->IsLexiconChanged());
    EXPECT_EQ(Send(*session, CNBRequestSaveEditLexiconWords()), 7) << "the working list is gone";
}

TEST_F(SpellingTest, TheOptionsBeingEditedGiveTheProjectsWords) {
    Cache().GetProjectOptions().GetLexiconInfo().GetWords().AddWord("Nimbra");
    auto session = LoggedOn(0);
    // The cast holds because the session was asked for an edit of the options kind; the same kind
    // leads the handlers to the options' word list.
    auto* options = static_cast<CNBDbOptions*>(session->SetEditingObject(kKindDbOptions, 0, false));
    ASSERT_NE(options, nullptr);
    CNBRequestLoadAddEditLexiconWords load;
    auto loaded = Typed<CNBRequestLoadAddEditLexiconWordsResp>(session->HandleRequest(load));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_nRecordKind, kKindDbOptions);
    EXPECT_EQ(WordsOf(loaded->m_words), (std::vector<std::string>{"Nimbra"}));
    Update(*session, kLexiconAddWord, {}, "Halyard");
    EXPECT_EQ(Send(*session, CNBRequestSaveEditLexiconWords()), 0);
    // Read from the options being edited: the saved list replaces theirs and keeps the order, the
    // added word last.
    EXPECT_EQ(WordsOf(options->GetLexiconInfo().GetWords()),
              (std::vector<std::string>{"Nimbra", "Halyard"}));
}

TEST_F(SpellingTest, ACustomersEditHasNoWordList) {
    auto session = LoggedOn(0);
    auto customer = std::make_unique<CUser>();
    // A customer is a CUser as well, so the type alone would not keep it out. The edit is held
    // under the customer kind, and asking for a user record then finds nothing.
    customer->SetCustomer(true);
    session->SetEditingRecord(kItemKindCustomer, std::move(customer));
    EXPECT_EQ(Send(*session, CNBRequestLoadAddEditLexiconWords()), 7);

    // A list loaded for a user, then a customer edited instead: not saved.
    uint8_t status = 0;
    ASSERT_NE(session->SetEditingRecord(kItemKindUser, m_project.Users()[1], false, &status),
              nullptr);
    EXPECT_EQ(Send(*session, CNBRequestLoadAddEditLexiconWords()), 0);
    auto other = std::make_unique<CUser>();
    other->SetCustomer(true);
    // This replaces the edit but leaves the working list in the session, so the save below finds a
    // list and no record to give it to.
    session->SetEditingRecord(kItemKindCustomer, std::move(other));
    EXPECT_EQ(Send(*session, CNBRequestSaveEditLexiconWords()), 7);
    // Cancel drops the list: nothing is left to change.
    EXPECT_EQ(Send(*session, CNBRequestCancelEditLexiconWords()), 0);
    // An update looks at the working list alone, not at the edit, so 7 here shows that the cancel
    // dropped the list the refused save had kept.
    EXPECT_EQ(Update(*session, kLexiconAddWord, {}, "x")->GetStatus(), 7);
}

}  // namespace nb_user_session_test
