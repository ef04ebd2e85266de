// The project options answered over loopback by the issue server as make run
// starts it: the Windows client's fetch and store (69, 70) and the web
// sheet (170 load, 171 one page, 172 save, 173 cancel). A table of cases,
// each a fresh logon of the Administrator, then the sequences that need a
// second session: the sheet open elsewhere, a user without the right to
// edit options, the web's byte-reversed codes and secrets.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "messages/options/option_messages.h"
#include "model/items/record_lock.h"
#include "model/options/db_options.h"
#include "model/users/user_group.h"
#include "tests/server/request_table.h"
#include "tests/server/session_suite.h"

namespace nb_project_options_requests_test {

using namespace nb_record_road_client;

// The coverage test compares this set for equality with the types the table sends, so a case of a
// new type must be entered here, and dropping the last case of a type fails that test too.
const std::set<int16_t> kServedHere = {69, 70, 170, 171, 172, 173};
constexpr int32_t kOptionsRight = 28;
// Answered to a page (171) in plain text. A refused save (172) carries the same sentence inside an
// HTML list with its spaces as &nbsp;, so that case spells out its own text.
constexpr char kWaitProblem[] =
    "The time to wait for initial connection response must be between 1 and 60.";

// Null when the answer is of another type. The pointer borrows from the answer and is good no
// longer than it.
template <class T>
T* As(CNBRequest& answer) {
    return dynamic_cast<T*>(&answer);
}

// A carrier id as the web gateway sends a code: its first letter in the
// lowest byte.
int32_t WebCode(const std::string& code) {
    // The code must have four characters. They are taken from last to first, each shift pushing
    // the earlier ones up: "DICS" goes S, C, I, D and gives 0x53434944, whose lowest byte is 0x44,
    // the D.
    uint32_t id = 0;
    for (int i = 3; i >= 0; --i) {
        // Through uint8_t, because a plain char may be signed: a value above 127 would otherwise
        // be sign-extended and overwrite the upper bytes.
        id = (id << 8) | static_cast<uint8_t>(code[i]);
    }
    return static_cast<int32_t>(id);
}

// The same for a code as the server holds it (first letter highest).
int32_t WebCode(int32_t serverCode) {
    // The unsigned copy keeps the shifts free of a sign. 0x44494353 is split into D, I, C, S and
    // comes back from the other overload as 0x53434944.
    const auto code = static_cast<uint32_t>(serverCode);
    // The closing 0 ends the string built from these letters. None of the four bytes may be zero,
    // as the string would stop there and be shorter than the other overload needs; FlagsOfPage
    // leaves out options whose code is 0.
    const char letters[] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                            static_cast<char>(code >> 8), static_cast<char>(code), 0};
    return WebCode(std::string(letters));
}

using Values = std::vector<std::pair<int32_t, std::string>>;

// One page of the sheet with its values as pairs of web code and text. An empty list is not a
// request without effect: flags of the page that it does not carry are turned off, as the test of
// page 2 shows.
std::unique_ptr<CNBRequestUpdateEditNBDbOptions> Page(int16_t page, const Values& values) {
    auto update = std::make_unique<CNBRequestUpdateEditNBDbOptions>();
    update->m_nOptionGroup = page;
    for (const auto& [id, text] : values) {
        update->m_values.InsertItem(-1, id, text.c_str());
    }
    return update;
}

// One exchange as a set-up step: the status it must have, else noted.
std::unique_ptr<CNBRequest> Step(CClient& client, CNBRequest& request, int32_t status,
                                 const char* step) {
    // Send notes no failure of its own, so a wrong status is noted here and the caller's sequence
    // goes on. The note stays in the client, which lets a test make several steps and look at
    // Failed() once; a later failure replaces the text of an earlier one. The answer is returned
    // even on a wrong status and can be null.
    std::unique_ptr<CNBRequest> answer;
    if (client.Send(request, answer) != status) {
        client.Fail(step, answer.get());
    }
    return answer;
}

// Opens the sheet in the client's session and leaves it in edit. A refusal because another session
// has it open is still a sheet response, so a caller who expects 22 gets the object back and can
// read the holder from it.
std::unique_ptr<CNBRequestLoadEditNBDbOptionsResp> OpenSheet(CClient& client, int32_t status = 0) {
    CNBRequestLoadEditNBDbOptions load;
    std::unique_ptr<CNBRequest> answer = Step(client, load, status, "open the options sheet");
    auto* sheet = dynamic_cast<CNBRequestLoadEditNBDbOptionsResp*>(answer.get());
    if (sheet == nullptr) {
        return nullptr;
    }
    // Ownership moves only after the cast has succeeded; on the null return above, answer still
    // owns the object and frees it. The release comes before the new pointer takes over, so there
    // is one owner at a time.
    answer.release();
    return std::unique_ptr<CNBRequestLoadEditNBDbOptionsResp>(sheet);
}

// 69 with the lock; the answer's options.
std::unique_ptr<CNBRequestGetNBDbOptionsResp> FetchOptions(CClient& client, bool lock) {
    // A lock held by another session does not show in the status, which is 0 all the same:
    // m_recordLock is then set in the answer, and a caller who needs the lock must look there.
    CNBRequestGetNBDbOptions get;
    get.m_bLock = lock;
    std::unique_ptr<CNBRequest> answer = Step(client, get, 0, "fetch the options");
    auto* got = dynamic_cast<CNBRequestGetNBDbOptionsResp*>(answer.get());
    if (got == nullptr || !got->m_options) {
        client.Fail("options answer", answer.get());
        return nullptr;
    }
    answer.release();
    return std::unique_ptr<CNBRequestGetNBDbOptionsResp>(got);
}

// A 70 of the fetched options as changed.
std::unique_ptr<CNBRequestSaveNBDbOptions> StoreOf(
    const CNBDbOptions& options, const std::function<void(CNBDbOptions&)>& change) {
    auto save = std::make_unique<CNBRequestSaveNBDbOptions>();
    // The change is made on the request's own copy, so the fetched options stay as they were.
    options.Clone(save->m_options.Make());
    change(*save->m_options.GetOwned());
    return save;
}

// The on/off options of a page, as their codes and members.
std::vector<const CNBDbOptionInfo*> FlagsOfPage(int32_t page) {
    // The pointers lead into the option table itself and are valid as long as it is. Options with
    // code 0 are left out, having no code that a page could send.
    std::vector<const CNBDbOptionInfo*> flags;
    for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
        if (info.nPage == page && info.nCode != 0 && info.eCodeKind == NBOptionCodeKind::kFlag) {
            flags.push_back(&info);
        }
    }
    return flags;
}

// Items count from 1, and in several of the lists item 1 is "<not set>". The id is written only
// when the caller passes a place for it.
std::string ItemText(const CNBDropdownData& dropdown, int32_t index, int32_t* id = nullptr) {
    CNBString text;
    dropdown.GetItem(index, id, &text);
    return text.GetText();
}

// A row holds the test name, the request type, the function that makes the request, the expected
// status and a check of the answer, left empty where the status says enough. The making function
// gets the logged-on client, so it can first bring the session into the state the case needs, such
// as an open sheet.
std::vector<SRequestCase> Cases() {
    return {
        {"FetchWithoutTheLock", 69, [](CClient&) { return Make<CNBRequestGetNBDbOptions>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestGetNBDbOptionsResp>(answer);
             ASSERT_NE(got, nullptr);
             EXPECT_TRUE(got->m_options);
             EXPECT_FALSE(got->m_recordLock);
             EXPECT_FALSE(got->m_bRelationalDatabase) << "the project is a native one";
         }},
        {"FetchWithTheLock", 69,
         [](CClient&) { return Make<CNBRequestGetNBDbOptions>([](auto& r) { r.m_bLock = true; }); },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestGetNBDbOptionsResp>(answer);
             ASSERT_NE(got, nullptr);
             EXPECT_TRUE(got->m_options);
             // A set m_recordLock would name another session as the holder; empty after a fetch
             // with the lock, it means that this session now has it.
             EXPECT_FALSE(got->m_recordLock) << "the lock was free";
         }},
        {"StoreUnderTheLock",
         70,
         [](CClient& c) -> std::unique_ptr<CNBRequest> {
             std::unique_ptr<CNBRequestGetNBDbOptionsResp> got = FetchOptions(c, true);
             if (got == nullptr) {
                 // A store without options is answered 12, as StoreNoOptions shows, so a failed
                 // fetch ends as a wrong status here and not in a null pointer.
                 return Make<CNBRequestSaveNBDbOptions>();
             }
             // Stored unchanged: the case is about the lock, and the project's options stay the
             // same for the tests that follow.
             return StoreOf(*got->m_options.Get(), [](CNBDbOptions&) {});
         },
         0,
         {}},
        {"StoreWithoutTheLock", 70,
         [](CClient& c) -> std::unique_ptr<CNBRequest> {
             std::unique_ptr<CNBRequestGetNBDbOptionsResp> got = FetchOptions(c, false);
             if (got == nullptr) {
                 // This stand-by request is answered 12 as well, but with another text, so the
                 // check of the text still tells a failed fetch from a missing lock.
                 return Make<CNBRequestSaveNBDbOptions>();
             }
             return StoreOf(*got->m_options.Get(), [](CNBDbOptions&) {});
         },
         12,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Record not locked error.");
         }},
        {"StoreNoOptions", 70, [](CClient&) { return Make<CNBRequestSaveNBDbOptions>(); }, 12,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Contact your Nimbra Pro administrator.");
         }},
        {"LoadTheSheet", 170,
         [](CClient&) {
             return Make<CNBRequestLoadEditNBDbOptions>([](auto& r) { r.m_nEchoed = 3; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* sheet = As<CNBRequestLoadEditNBDbOptionsResp>(answer);
             ASSERT_NE(sheet, nullptr);
             EXPECT_EQ(sheet->m_nEchoed, 3);
             // 0 when the session got the sheet; 'Y' when another one holds it.
             EXPECT_EQ(sheet->m_nLocked, 0);
             EXPECT_TRUE(sheet->m_options);
             EXPECT_NE(sheet->m_nOptionEditFlags, 0);
             EXPECT_EQ(sheet->m_personKinds.GetCount(), 3);
             EXPECT_EQ(ItemText(sheet->m_personKinds, 3), "User or Customer");
             EXPECT_EQ(sheet->m_mailImportIntervals.GetCount(), 10);
             int32_t id = 0;
             EXPECT_EQ(ItemText(sheet->m_fenlarkImportIntervals, 3, &id), "30 seconds");
             // The id differs from the position: the third item carries id 2. Pages send ids, so
             // one must not be used for the other.
             EXPECT_EQ(id, 2);
             EXPECT_EQ(sheet->m_styleSheetIntervals.GetCount(), 5);
             EXPECT_GT(sheet->m_hiddenFieldRelationFields.GetCount(), 0);
             EXPECT_EQ(ItemText(sheet->m_actualHoursFields, 1, &id), "<not set>");
             EXPECT_EQ(ItemText(sheet->m_dictionaries, 1, &id), "<not set>");
             EXPECT_EQ(id, 0);
             EXPECT_GT(sheet->m_closeTemplates.GetCount(), 0);
             EXPECT_GT(sheet->m_fieldDisplayNames.GetCount(), 0);
         }},
        {"UpdateWithoutTheSheet", 171, [](CClient&) { return Page(1, {}); }, 7, {}},
        {"UpdateAWaitOfZero", 171,
         [](CClient& c) {
             // Needed for its effect on the session: with no sheet open the page would be answered
             // 7 and its values would not come to be checked.
             OpenSheet(c);
             // IMWI is the value at fault, as 0 lies just below the range of 1 to 60.
             // SaveAFailedCheck sends the same pair and then has it accepted with IMWI at 10 and
             // IMWO still at 5.
             return Page(5, {{WebCode("IMWI"), "0"}, {WebCode("IMWO"), "5"}});
         },
         11,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(), kWaitProblem);
         }},
        {"UpdateAMissingDictionary", 171,
         [](CClient& c) {
             OpenSheet(c);
             return Page(10, {{WebCode("DICS"), "-1"}});
         },
         11,
         [](CNBRequest& answer, CClient&) {
             // The same status as the failed wait but with no text, so the status is what tells
             // that a page was refused.
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(), "");
         }},
        {"SaveTheSheet",
         172,
         [](CClient& c) {
             OpenSheet(c);
             return Make<CNBRequestSaveEditNBDbOptions>();
         },
         0,
         {}},
        {"SaveWithoutTheSheet",
         172,
         [](CClient&) { return Make<CNBRequestSaveEditNBDbOptions>(); },
         7,
         {}},
        {"SaveAFailedCheck", 172,
         [](CClient& c) {
             OpenSheet(c);
             auto wait = Page(5, {{WebCode("IMWI"), "0"}, {WebCode("IMWO"), "5"}});
             // The refused page stays with the open sheet: the save that follows reports its
             // problem again and is answered 11.
             Step(c, *wait, 11, "a wait of zero");
             return Make<CNBRequestSaveEditNBDbOptions>();
         },
         11,
         [](CNBRequest& answer, CClient& c) {
             EXPECT_EQ(std::string(As<CNBRequestResponse>(answer)->GetMessageText().GetText()),
                       "The&nbsp;following&nbsp;problems&nbsp;were&nbsp;found&nbsp;with&nbsp;the&"
                       "nbsp;configured&nbsp;project&nbsp;options:<br><br>&nbsp;*&nbsp;The&nbsp;"
                       "time&nbsp;to&nbsp;wait&nbsp;for&nbsp;initial&nbsp;connection&nbsp;"
                       "response&nbsp;must&nbsp;be&nbsp;between&nbsp;1&nbsp;and&nbsp;60.");
             // Still in edit: the corrected page is taken.
             auto fixed = Page(5, {{WebCode("IMWI"), "10"}, {WebCode("IMWO"), "5"}});
             // A sheet closed by the failed save would answer 7 here.
             Step(c, *fixed, 0, "the corrected page");
             EXPECT_FALSE(c.Failed()) << c.Failure();
         }},
        {"CancelTheSheet", 173,
         [](CClient& c) {
             OpenSheet(c);
             return Make<CNBRequestCancelEditNBDbOptions>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             auto page = Page(1, {});
             // The cancel ended the edit, so this page gets the same 7 as one sent without opening
             // the sheet.
             Step(c, *page, 7, "a page after the cancel");
             EXPECT_FALSE(c.Failed()) << c.Failure();
         }},
    };
}

class ProjectOptionsRequestsTest : public NBSessionSuite {};

// A fixture of its own, so that the table's rows run on the session suite as parameters while the
// sequences below stay plain TEST_F tests.
class ProjectOptionsRequestTable : public ProjectOptionsRequestsTest,
                                   public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(ProjectOptionsRequestTable, AnswersWithTheStatusAndBodyOfTheRequest) {
    RunRequestCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Requests, ProjectOptionsRequestTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SRequestCase>& info) {
                             // Becomes part of the test's name, so row names must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.m_pName);
                         });

TEST(ProjectOptionsRequestTableCoverage, SendsEveryOptionsRequest) {
    // Cases() only builds the rows and their functions are not called, so this test needs no
    // session. Several cases of one type count once in the set.
    std::set<int16_t> sent;
    for (const SRequestCase& c : Cases()) {
        sent.insert(c.m_nType);
    }
    EXPECT_EQ(sent, kServedHere);
}

TEST_F(ProjectOptionsRequestsTest, TheSheetOpenElsewhereNamesItsHolderAndLeavesNothingInEdit) {
    std::unique_ptr<CClient> first = LogOnAdmin();
    ASSERT_FALSE(first->Failed()) << first->Failure();
    // Another user with the Administrator's rights: a user logs on once.
    const int32_t group = AddGroup(*first, [](CUserGroup&) {});
    ASSERT_NE(group, 0) << first->Failure();
    std::unique_ptr<CClient> second = AddUserInGroup(*first, group);
    ASSERT_NE(second, nullptr) << first->Failure();
    ASSERT_FALSE(second->Failed()) << second->Failure();
    ASSERT_NE(OpenSheet(*first), nullptr) << first->Failure();

    // 22 is the expected status here, so Step notes no failure and the second client stays usable
    // for the later steps.
    std::unique_ptr<CNBRequestLoadEditNBDbOptionsResp> refused = OpenSheet(*second, 22);
    ASSERT_NE(refused, nullptr) << second->Failure();
    EXPECT_EQ(refused->m_nLocked, 'Y');
    const std::string holder = refused->m_strLockHolder.GetText();
    EXPECT_FALSE(holder.empty());
    EXPECT_EQ(std::string(refused->GetMessageText().GetText()), "Record locked by: " + holder);
    EXPECT_FALSE(refused->m_options);
    auto page = Page(1, {});
    // 7 and not 0 shows that the refused opening did not put this session into edit.
    Step(*second, *page, 7, "a page while refused");
    // The Windows client's road sees the same holder.
    CNBRequestGetNBDbOptions lock;
    lock.m_bLock = true;
    // The two roads report a held lock differently: the sheet is refused with 22, while this fetch
    // succeeds with 0 and names the holder in m_recordLock.
    std::unique_ptr<CNBRequest> answer = Step(*second, lock, 0, "fetch with the lock");
    auto* got = dynamic_cast<CNBRequestGetNBDbOptionsResp*>(answer.get());
    ASSERT_NE(got, nullptr) << second->Failure();
    EXPECT_TRUE(got->m_recordLock);

    CNBRequestCancelEditNBDbOptions cancel;
    // Gives the lock back, which is why the second user's sheet opens in the next step.
    Step(*first, cancel, 0, "cancel the sheet");
    EXPECT_NE(OpenSheet(*second), nullptr);
    EXPECT_FALSE(first->Failed() || second->Failed()) << first->Failure() << second->Failure();
    EXPECT_TRUE(first->LogOff() && second->LogOff());
}

// A user whose group lacks the right sends the six requests, then the Administrator checks that
// neither a lock nor a changed option was left behind.
TEST_F(ProjectOptionsRequestsTest, WithoutRightTwentyEightNothingIsLockedOrStored) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const int32_t group = AddGroup(*admin, [](CUserGroup& g) { g.DenyCommand(kOptionsRight); });
    ASSERT_NE(group, 0) << admin->Failure();
    std::unique_ptr<CClient> user = AddUserInGroup(*admin, group);
    ASSERT_NE(user, nullptr) << admin->Failure();
    ASSERT_FALSE(user->Failed()) << user->Failure();

    // Reading the options needs no right.
    std::unique_ptr<CNBRequestGetNBDbOptionsResp> read = FetchOptions(*user, false);
    ASSERT_NE(read, nullptr) << user->Failure();
    std::vector<std::unique_ptr<CNBRequest>> refused;
    refused.push_back(Make<CNBRequestGetNBDbOptions>([](auto& r) { r.m_bLock = true; }));
    // Real options with a recognisable description: an empty store could be refused for its
    // missing body, and a store that got through would show in the Administrator's fetch below.
    refused.push_back(StoreOf(*read->m_options.Get(), [](CNBDbOptions& o) {
        o.SetText(kOptProjectDescription, "not by this user");
    }));
    refused.push_back(Make<CNBRequestLoadEditNBDbOptions>());
    refused.push_back(Page(1, {}));
    refused.push_back(Make<CNBRequestSaveEditNBDbOptions>());
    refused.push_back(Make<CNBRequestCancelEditNBDbOptions>());
    for (const auto& request : refused) {
        std::unique_ptr<CNBRequest> answer;
        // The user has no sheet open, and a page or save in that state is answered 7 to the
        // Administrator. The 5 here shows that the right is checked before the state of the sheet.
        EXPECT_EQ(user->Send(*request, answer), 5) << "request " << request->GetType();
    }
    std::unique_ptr<CNBRequestGetNBDbOptionsResp> locked = FetchOptions(*admin, true);
    ASSERT_NE(locked, nullptr) << admin->Failure();
    // Had the refused 69 or 170 taken the lock, the user's session, still logged on, would be
    // named here.
    EXPECT_FALSE(locked->m_recordLock) << "a refusal took no lock";
    EXPECT_STRNE(locked->m_options->GetText(kOptProjectDescription).GetText(), "not by this user");
    EXPECT_TRUE(user->LogOff() && admin->LogOff());
}

TEST_F(ProjectOptionsRequestsTest, PagesTakeByteReversedCodesAndAnEmptyPageTurnsItsFlagsOff) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::unique_ptr<CNBRequestLoadEditNBDbOptionsResp> sheet = OpenSheet(*admin);
    ASSERT_NE(sheet, nullptr) << admin->Failure();
    const std::vector<const CNBDbOptionInfo*> flags = FlagsOfPage(2);
    // With no flags the loops below would check nothing and the test would pass empty.
    ASSERT_FALSE(flags.empty());

    Values on;
    for (const CNBDbOptionInfo* info : flags) {
        // The table holds the code with its first letter highest, so it is turned round before it
        // goes into a page.
        on.emplace_back(WebCode(info->nCode), "1");
    }
    const std::string description = Unique("described on the web ");
    auto pageTwo = Page(2, on);
    Step(*admin, *pageTwo, 0, "page 2 all on");
    auto pageOne = Page(1, {{WebCode("PDES"), description}});
    Step(*admin, *pageOne, 0, "the description");
    // Opened again by the same session without a save in between: it is not refused as it would be
    // for another user, and it shows the values the pages have set so far.
    sheet = OpenSheet(*admin);
    ASSERT_NE(sheet, nullptr) << admin->Failure();
    for (const CNBDbOptionInfo* info : flags) {
        EXPECT_TRUE(sheet->m_options->GetFlag(static_cast<NBDbOptionMember>(info->nMember)))
            << info->pszDescription;
    }
    EXPECT_STREQ(sheet->m_options->GetText(kOptProjectDescription).GetText(), description.c_str());

    // The flags were all on a moment ago, so finding them off afterwards is the work of this page.
    // A sender must therefore name every flag that is to stay on.
    auto emptyTwo = Page(2, {});
    Step(*admin, *emptyTwo, 0, "page 2 empty");
    sheet = OpenSheet(*admin);
    ASSERT_NE(sheet, nullptr) << admin->Failure();
    for (const CNBDbOptionInfo* info : flags) {
        EXPECT_FALSE(sheet->m_options->GetFlag(static_cast<NBDbOptionMember>(info->nMember)))
            << info->pszDescription;
    }

    // The dictionary page takes only an installed lexicon.
    ASSERT_GE(sheet->m_dictionaries.GetCount(), 2) << "the servers have a lexicon installed";
    int32_t installed = 0;
    // Item 1 is "<not set>", so item 2 is the first real lexicon; hence the count of at least 2
    // above.
    ItemText(sheet->m_dictionaries, 2, &installed);
    auto dictionary = Page(10, {{WebCode("DICS"), std::to_string(installed)}});
    Step(*admin, *dictionary, 0, "an installed dictionary");
    // A well-formed id far beyond the installed one, for example 100001 when that is 1. With the
    // -1 of the table's case, both a negative and a plausible unknown id are covered.
    auto missing = Page(10, {{WebCode("DICS"), std::to_string(installed + 100000)}});
    Step(*admin, *missing, 11, "a dictionary not installed");
    CNBRequestCancelEditNBDbOptions cancel;
    Step(*admin, cancel, 0, "cancel");
    EXPECT_FALSE(admin->Failed()) << admin->Failure();
    EXPECT_TRUE(admin->LogOff());
}

TEST_F(ProjectOptionsRequestsTest, SecretsGoOutAsPlaceholdersOnBothRoads) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    // Taken with the lock because the store that follows would otherwise be answered 12.
    std::unique_ptr<CNBRequestGetNBDbOptionsResp> got = FetchOptions(*admin, true);
    ASSERT_NE(got, nullptr) << admin->Failure();
    auto secret = StoreOf(*got->m_options.Get(),
                          [](CNBDbOptions& o) { o.SetText(kOptMailImportPassword, "pop-secret"); });
    Step(*admin, *secret, 0, "store a secret");

    got = FetchOptions(*admin, false);
    ASSERT_NE(got, nullptr) << admin->Failure();
    // Equality with the placeholder also proves that the stored text itself did not go out.
    EXPECT_STREQ(got->m_options->GetText(kOptMailImportPassword).GetText(),
                 PasswordPlaceholder.GetText());
    std::unique_ptr<CNBRequestLoadEditNBDbOptionsResp> sheet = OpenSheet(*admin);
    ASSERT_NE(sheet, nullptr) << admin->Failure();
    EXPECT_STREQ(sheet->m_options->GetText(kOptMailImportPassword).GetText(),
                 PasswordPlaceholder.GetText());
    CNBRequestCancelEditNBDbOptions cancel;
    // An open sheet keeps other sessions from the options, so it is given up before the next
    // change.
    Step(*admin, cancel, 0, "cancel");

    // The secret cleared again for the suites after this one.
    got = FetchOptions(*admin, true);
    ASSERT_NE(got, nullptr) << admin->Failure();
    auto cleared = StoreOf(*got->m_options.Get(),
                           [](CNBDbOptions& o) { o.SetText(kOptMailImportPassword, ""); });
    Step(*admin, *cleared, 0, "clear the secret");
    EXPECT_FALSE(admin->Failed()) << admin->Failure();
    EXPECT_TRUE(admin->LogOff());
}

}  // namespace nb_project_options_requests_test
