// Spelling, word lists, electronic signatures and bug-file imports answered
// over loopback by the issue server as make run starts it: a table of cases,
// each a fresh logon of the Administrator that sends what it needs first,
// then one request, and looks at the status and the body of the answer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "messages/edit/issue_edit_messages.h"
#include "messages/numbering/numbering_messages.h"
#include "messages/options/option_messages.h"
#include "messages/projects/project_messages.h"
#include "messages/spelling/spelling_messages.h"
#include "messages/users/user_messages.h"
#include "server/upgrade/fenlark_file_test_support.h"
#include "tests/server/request_table.h"
#include "tests/server/session_suite.h"
#include "tests/support/temp_folder.h"

namespace nb_spelling_requests_test {

using namespace nb_record_road_client;
using nb_fenlark_test::NBBugFileBytes;

// Ids that the case table has to cover. The last test compares this set for equality with the ids
// found in Cases(), so a new request id needs both a row there and an entry here.
const std::set<int16_t> kServedHere = {103, 267, 268, 269, 270, 271, 272, 274, 282};

// The statics are public because the case lambdas are not members and reach them through the class
// name.
class SpellingRequestsTest : public NBSessionSuite {
protected:
    // The base set-up has to come first, since the password is asked of the servers only once they
    // run. If they don't, the password stays empty.
    static void SetUpTestSuite() {
        NBSessionSuite::SetUpTestSuite();
        if (Servers().IsRunning()) {
            s_strAdminPassword = Servers().GetAdminPassword();
        }
    }

public:
    // One folder for the whole suite, so each import case writes under a file name of its own.
    static inline NBTempFolder s_files;
    // Filled at suite set-up, which is later than the moment googletest builds the table. A case
    // must therefore read it inside its lambda when it runs; a copy taken in Cases() would be
    // empty.
    static inline std::string s_strAdminPassword;
};

template <class T>
T* As(CNBRequest& answer) {
    // The pointer form of dynamic_cast gives null for an answer of another type, so a check can
    // assert on it instead of catching an exception.
    return dynamic_cast<T*>(&answer);
}

// The user's own record loaded for editing (11).
void LoadOwnUser(CClient& client) {
    // Only the state left in the session matters here, so the answer is dropped. Without this
    // load, request 269 is answered with 7.
    CNBRequestLoadEditUser load;
    load.m_nRecordId = client.GetUserId();
    load.m_nMode = kLoadEditEdit;
    std::unique_ptr<CNBRequest> answer;
    client.Ask(load, answer, "load own user for editing");
}

// The word-list editing opened on the own user (11, then 269).
void OpenOwnWordList(CClient& client) {
    LoadOwnUser(client);
    CNBRequestLoadAddEditLexiconWords load;
    std::unique_ptr<CNBRequest> answer;
    client.Ask(load, answer, "open the word list");
}

// Builds the request without sending it, so the same helper serves as the request under test and
// inside MissSignature.
std::unique_ptr<CNBRequest> Signature(const std::string& password) {
    auto sign = std::make_unique<CNBRequestValidateSignature>();
    sign->m_strUserName = "Administrator";
    sign->m_strPassword = password.c_str();
    sign->m_strReason = "approved";
    return sign;
}

// A miss of the signature (274) as a set-up step.
void MissSignature(CClient& client) {
    std::unique_ptr<CNBRequest> answer;
    // 185 is the status of a miss below the maximum. The third miss in a session gets 17, so this
    // step fits at most twice before a case. The temporary request lives until the whole
    // expression ends, past the call to Send.
    if (client.Send(*Signature("not the password"), answer) != 185) {
        client.Fail("a miss before the case", answer.get());
    }
}

std::vector<std::string> WordsOf(const CLexiconWordList& list) {
    std::vector<std::string> words;
    // The list counts from 1 and its last index is the entry count itself. An empty list gives an
    // empty vector.
    for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
        words.emplace_back(list.GetAt(i)->GetWord());
    }
    return words;
}

// Each row holds the test name, the request id, a lambda that prepares the session and returns the
// request, the expected status and a check of the answer. An empty {} means that only the status
// matters. The table is built anew on each call, once for the parameters and once for the coverage
// test.
std::vector<SRequestCase> Cases() {
    return {
        {"CheckSpellingCountsARepeatedWord", 267,
         [](CClient&) {
             auto check = std::make_unique<CNBRequestCheckSpelling>();
             check->m_strText = "They recieve what we recieve and you recieve.";
             return check;
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* checked = As<CNBRequestCheckSpellingResp>(answer);
             ASSERT_NE(checked, nullptr);
             const CMisspelledWordResults& results = checked->m_results;
             // There is one entry for each place the word occurs, and each entry carries the
             // total. "recieve" stands three times in the text, giving three entries with 3
             // occurrences each, while the suggestions are held once.
             ASSERT_EQ(results.GetWords().GetEntryCount(), 3);
             EXPECT_EQ(results.GetSuggestionSets().GetEntryCount(), 1);
             for (int32_t i = 1; i <= 3; ++i) {
                 EXPECT_EQ(results.GetWords().GetAt(i)->GetOccurrences(), 3);
             }
         }},
        {"AddWordsToTheOwnDictionary",
         268,
         [](CClient&) {
             auto add = std::make_unique<CNBRequestAddWordsToUserLexicon>();
             add->m_words.AddWord(NBSessionSuite::Unique("wordlist").c_str());
             return add;
         },
         0,
         {}},
        {"WordListWithoutAnEdit",
         269,
         [](CClient&) { return std::make_unique<CNBRequestLoadAddEditLexiconWords>(); },
         7,
         {}},
        {"WordListOfTheEditedUser", 269,
         [](CClient& c) {
             // This load is the one difference from the case above, and it turns the status from 7
             // into 0.
             LoadOwnUser(c);
             return std::make_unique<CNBRequestLoadAddEditLexiconWords>();
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* loaded = As<CNBRequestLoadAddEditLexiconWordsResp>(answer);
             ASSERT_NE(loaded, nullptr);
             EXPECT_EQ(loaded->m_nRecordKind, kItemKindUser);
         }},
        {"WordAddedToTheWorkingList", 270,
         [](CClient& c) {
             OpenOwnWordList(c);
             auto update = std::make_unique<CNBRequestUpdateLexiconWords>();
             update->m_nCommand = kLexiconAddWord;
             update->m_word.SetWord("Quuxenfrob");
             return update;
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* updated = As<CNBRequestUpdateLexiconWordsResp>(answer);
             ASSERT_NE(updated, nullptr);
             const std::vector<std::string> words = WordsOf(updated->m_words);
             // Calling back() on an empty vector is undefined, so this has to stop the check
             // first. The new word is expected at the end, whatever the list held before.
             ASSERT_FALSE(words.empty());
             EXPECT_EQ(words.back(), "Quuxenfrob");
         }},
        {"CancelTheWordList", 271,
         [](CClient& c) {
             OpenOwnWordList(c);
             return std::make_unique<CNBRequestCancelEditLexiconWords>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             // The answer to the cancel doesn't show its effect, so a save is sent in the same
             // session. It must get 7, as a save without any open list does.
             CNBRequestSaveEditLexiconWords save;
             std::unique_ptr<CNBRequest> answer;
             EXPECT_EQ(c.Send(save, answer), 7) << "the list outlived the cancel";
         }},
        {"SaveTheWordListIntoTheEdit",
         272,
         [](CClient& c) {
             OpenOwnWordList(c);
             return std::make_unique<CNBRequestSaveEditLexiconWords>();
         },
         0,
         {}},
        {"SaveWithoutAWordList",
         272,
         [](CClient&) { return std::make_unique<CNBRequestSaveEditLexiconWords>(); },
         7,
         {}},
        {"SignatureOfTheRightPassword", 274,
         [](CClient&) { return Signature(SpellingRequestsTest::s_strAdminPassword); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* signed_ = As<CNBRequestValidateSignatureResp>(answer);
             ASSERT_NE(signed_, nullptr);
             ASSERT_NE(signed_->m_object.Get(), nullptr);
             const std::string text = signed_->m_object.Get()->GetSignatureText().GetText();
             // The signature text is 32 characters of digits and lower-case a to f; an upper-case
             // letter would fail the next line.
             EXPECT_EQ(text.size(), 32u);
             EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
         }},
        {"SignatureMissed", 274, [](CClient&) { return Signature("not the password"); }, 185,
         [](CNBRequest& answer, CClient&) {
             // A miss is still answered with the signature response, but its object is null, where
             // the right password brings one.
             EXPECT_EQ(As<CNBRequestValidateSignatureResp>(answer)->m_object.Get(), nullptr);
         }},
        {"SignatureMissedAtTheMaximum", 274,
         [](CClient& c) {
             // Two misses answered with 185, then the request of the case as the third, reach the
             // maximum of 3 and change the status to 17.
             MissSignature(c);
             MissSignature(c);
             return Signature("not the password");
         },
         17,
         [](CNBRequest&, CClient& c) {
             // The session ended after the answer.
             CNBRequestLoadEditElectronicSignature settings;
             std::unique_ptr<CNBRequest> answer;
             // The settings request gets 0 in a live session, as the next case shows, so any other
             // status will do here.
             EXPECT_NE(c.Send(settings, answer), 0);
         },
         true},
        {"SignatureSettingsWithTheMisses", 282,
         [](CClient& c) {
             MissSignature(c);
             return std::make_unique<CNBRequestLoadEditElectronicSignature>();
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* settings = As<CNBRequestLoadEditElectronicSignatureResp>(answer);
             ASSERT_NE(settings, nullptr);
             // Exactly the one miss made above. Misses of earlier cases must not carry over into
             // this logon.
             EXPECT_EQ(settings->m_nFailedAttempts, 1);
             EXPECT_EQ(settings->m_nMaxAttempts, 3);
         }},
        {"ImportABugFile", 103,
         [](CClient& c) {
             const std::string summary = NBSessionSuite::Unique("imported bug ");
             const std::string path = SpellingRequestsTest::s_files.Root() + "/report.bug";
             NBBugFileBytes bytes;
             bytes.Header()
                 .Bug(2, summary, "", "Crashes on start.", "Start it")
                 .Personal("", "", "")
                 .End();
             // No request has been sent yet, so there is no answer to pass along with the failure.
             if (!bytes.WriteTo(path)) {
                 c.Fail("write the bug file", nullptr);
             }
             auto import = std::make_unique<CNBRequestImportFenlarkFile>();
             import->GetTransfer().SetPath(path.c_str());
             return import;
         },
         0,
         [](CNBRequest&, CClient& c) {
             std::vector<int32_t> ids;
             ASSERT_TRUE(c.ListIssues(ids)) << c.Failure();
             bool found = false;
             for (int32_t id : ids) {
                 SIssue issue;
                 // Once a match is found, the short circuit spares the remaining requests. rfind
                 // with position 0 tests only the start: "imported bug 7" matches, "an imported
                 // bug" does not. The prefix is compared because this lambda has no access to the
                 // full summary made in the set-up.
                 found = found ||
                         (c.GetIssue(id, issue) && issue.summary.rfind("imported bug ", 0) == 0);
             }
             EXPECT_TRUE(found);
         }},
        {"ImportANonBugFile", 103,
         [](CClient& c) {
             const std::string path = SpellingRequestsTest::s_files.Root() + "/notes.txt";
             NBBugFileBytes bytes;
             // Raw text without the Header call of the case above, which the import has to refuse
             // with 16.
             bytes.Raw("plain notes, not a bug file");
             if (!bytes.WriteTo(path)) {
                 c.Fail("write the file", nullptr);
             }
             auto import = std::make_unique<CNBRequestImportFenlarkFile>();
             import->GetTransfer().SetPath(path.c_str());
             return import;
         },
         16,
         [](CNBRequest& answer, CClient&) {
             // The text is compared exactly, including the two spaces between the sentences.
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Error importing Fenlark file.  Fenlark file is not in a valid format.");
         }},
    };
}

// Adds the row as test parameter and inherits the suite set-up. The lambdas above name the base
// class because this one is declared after them.
class SpellingRequestTable : public SpellingRequestsTest,
                             public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(SpellingRequestTable, AnswersWithTheStatusAndBodyOfTheRequest) {
    // The body is the same for every row, so a new case needs only an entry in Cases().
    RunRequestCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Requests, SpellingRequestTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SRequestCase>& info) {
                             // The row name becomes the end of the test name, as in
                             // ".../ImportABugFile". googletest requires these to be unique and
                             // free of spaces and punctuation.
                             return std::string(info.param.m_pName);
                         });

// The table leaves out none of these ids.
TEST(SpellingRequestTableCoverage, SendsEveryRequestOfSpellingSignaturesAndImports) {
    // The set folds repeated ids together: the three signature rows leave a single 274. This test
    // sends nothing and needs no running server.
    std::set<int16_t> sent;
    for (const SRequestCase& c : Cases()) {
        sent.insert(c.m_nType);
    }
    // Equality works both ways: it fails for an id without a row and for a row whose id is not
    // listed.
    EXPECT_EQ(sent, kServedHere);
}

}  // namespace nb_spelling_requests_test
