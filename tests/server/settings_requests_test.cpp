// The user's own settings, the source-control configuration and the
// project's e-mail templates answered over loopback by the issue server as
// make run starts it: a table of cases, each a fresh logon of the
// Administrator, then sequences that need two sessions or several steps.

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messages/bulk/bulk_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/options/option_messages.h"
#include "messages/projects/project_messages.h"
#include "messages/scc/scc_messages.h"
#include "messages/session/session_messages.h"
#include "messages/settings/preference_messages.h"
#include "model/mail/email_template.h"
#include "model/users/display_settings.h"
#include "model/users/user_group.h"
#include "tests/server/request_table.h"
#include "tests/server/session_suite.h"

namespace nb_settings_requests_test {

using namespace nb_record_road_client;

// Kind code that the first case of the table puts in m_nValue, the field by which request 21
// chooses the record kind whose column headings it answers.
constexpr int32_t kSettingsDfct = NBKindCode("dfct");

// Fixture of the sequences below and base of the table's fixture. The tests talk to the same
// servers, so what one of them stores is still there for the next; records therefore get names
// from Unique, and a test looks for its own name instead of counting on an empty list.
class SettingsRequestsTest : public NBSessionSuite {
public:
    // A second client beside the Administrator's: a new user of his group.
    static std::unique_ptr<CClient> LogOnSecond(CClient& admin) {
        // Kept in a variable because the password is built from it: with process 4711 and the
        // third name, the login is second-4711-3 and the password pass-second-4711-3.
        const std::string login = Unique("second-");
        // The empty function leaves the new user as AddUserLikeMe sets him up, so he keeps the
        // Administrator's group and its rights. On null the failure is noted in the
        // Administrator's client.
        if (!admin.AddUserLikeMe(login, "pass-" + login, [](CUser&) {})) {
            return nullptr;
        }
        // LogOn returns a client even when the logon failed, so callers test for null first and
        // then ask the second client itself with Failed().
        return LogOn(login, "pass-" + login);
    }
};

// Casting a pointer makes an answer of another type come back as null instead of throwing. The
// result points into the answer and is valid only as long as that answer lives.
template <class T>
T* As(CNBRequest& answer) {
    return dynamic_cast<T*>(&answer);
}

// The project's templates as 96 lends them; the session then holds 'etmp'.
// Null when another session holds it.
std::unique_ptr<CEmailTemplateList> FetchTemplates(CClient& client) {
    CNBRequestGetEmailTemplateList get;
    std::unique_ptr<CNBRequest> answer;
    // Ask reports success as a bool and notes a failure under the given label, while Send returns
    // the answer's status number for the caller to judge.
    if (!client.Ask(get, answer, "templates")) {
        return nullptr;
    }
    auto* got = As<CNBRequestGetEmailTemplateListResp>(*answer);
    if (got == nullptr) {
        return nullptr;
    }
    // A list held by another session is no failed request: the status is still 0 and the answer
    // names the holder, so Ask has passed and only this test catches it.
    if (got->GetLock() != nullptr) {
        return nullptr;
    }
    // Ownership must leave the answer here, because the answer is destroyed when the function
    // returns.
    return got->ReleaseTemplates();
}

// The subject is derived from the name, so a test that knows the name can check the stored subject
// too. No record id is set: the template is still unstored.
std::unique_ptr<CEmailTemplate> NewTemplate(const std::string& name) {
    auto added = std::make_unique<CEmailTemplate>();
    added->SetName(name.c_str());
    added->SetSubject(("Subject of " + name).c_str());
    added->SetBody("%DFLS_L% %NURL%");
    return added;
}

// A template stored under that name through 96 and 97.
bool StoreTemplate(CClient& client, const std::string& name) {
    // The fetch comes first because 97 sends a whole list, not a single template; it also takes
    // the lock, which the save gives back.
    std::unique_ptr<CEmailTemplateList> templates = FetchTemplates(client);
    if (templates == nullptr) {
        return client.Fail("no templates to add to", nullptr);
    }
    // The list takes a raw pointer and owns the template from here on, hence the release.
    templates->AddItem(NewTemplate(name).release());
    CNBRequestSaveEmailTemplateList save;
    save.SetTemplates(std::move(templates));
    std::unique_ptr<CNBRequest> answer;
    // Status 0 ends the expression with true. Any other status runs Fail, which notes the answer's
    // failure and returns false.
    return client.Send(save, answer) == 0 || client.Fail("template save", answer.get());
}

// The live templates of the session's edited copy, by name, in the order of
// 129's drop-down; the chosen template's name when one is asked for.
std::vector<std::string> EditedTemplateNames(CClient& client, int32_t position = -1,
                                             std::string* chosen = nullptr) {
    CNBRequestLoadEditEmailTemplates load;
    load.m_nTemplateId = position;
    std::unique_ptr<CNBRequest> answer;
    // An empty result can mean that no live template exists or that the request failed; only the
    // client's Failed() tells the two apart.
    std::vector<std::string> names;
    if (!client.Ask(load, answer, "template editor")) {
        return names;
    }
    auto* loaded = As<CNBRequestLoadEditEmailTemplatesResp>(*answer);
    if (loaded == nullptr || loaded->GetStatus() != 0 || !loaded->m_templates) {
        client.Fail("template editor", answer.get());
        return names;
    }
    for (int32_t i = 1; i <= loaded->m_templates->GetCount(); ++i) {
        names.emplace_back(loaded->m_templates->GetItemTextPtr(i)->GetText());
    }
    // When no template comes back, the caller's string keeps its old value, so a caller that
    // reuses the string should expect a name different from the one it already holds.
    if (chosen != nullptr && loaded->m_template) {
        *chosen = loaded->m_template->GetName().GetText();
    }
    return names;
}

// 1-based place of the name in the drop-down, as 130 addresses it; the
// drop-down's ids are the positions.
int32_t EditedPositionOf(CClient& client, const std::string& name) {
    CNBRequestLoadEditEmailTemplates load;
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(load, answer, "template editor")) {
        return 0;
    }
    auto* loaded = As<CNBRequestLoadEditEmailTemplatesResp>(*answer);
    // The loop condition also covers an answer of the wrong type or without a list: the body is
    // then never entered and the result is 0.
    for (int32_t i = 1;
         loaded != nullptr && loaded->m_templates && i <= loaded->m_templates->GetCount(); ++i) {
        if (name == loaded->m_templates->GetItemTextPtr(i)->GetText()) {
            // The id is returned, not the index, because a template marked deleted leaves the
            // drop-down but keeps its place in the copy. With places 1, 2 and 3 and the second
            // marked deleted, the third name stands at index 2 and has id 3.
            return loaded->m_templates->GetItemId(i);
        }
    }
    // Zero cannot be mistaken for a place, since places start at 1; it covers both a missing name
    // and a failed request.
    return 0;
}

// Sends 130 and returns its status without noting a failure, as many callers expect one. Position
// -1 appends the sent template, a position from 1 up addresses one in the session's copy. The
// tests below meet 0 for done, 7 when no editing is open and 11 for a position past the end.
int32_t UpdateTemplate(CClient& client, int32_t position, bool erase,
                       std::unique_ptr<CEmailTemplate> sent) {
    CNBRequestUpdateEmailTemplates update;
    update.m_nTemplatePosition = position;
    update.m_bDelete = erase;
    // Without a template the member stays unset, which a delete allows: the template at the
    // position is then erased with no new values for it.
    if (sent != nullptr) {
        update.m_template.Own(std::move(sent));
    }
    std::unique_ptr<CNBRequest> answer;
    return client.Send(update, answer);
}

// Compares whole names, so a renamed template does not count as the one whose name it extends.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& each : names) {
        if (each == name) {
            return true;
        }
    }
    return false;
}

// Builds a 59 that carries both halves of the configuration: the user's own settings and the
// shared options. Only the password and the comment template vary; the other values are fixed, and
// the password test compares some of them with what comes back.
std::unique_ptr<CNBRequestSaveSCCIConfigurationData> SccSave(const char* password,
                                                             const char* commentTemplate) {
    auto save = std::make_unique<CNBRequestSaveSCCIConfigurationData>();
    CUserDisplaySettings& settings = save->m_displaySettings.Make();
    settings.SetSccUserName("scc-user");
    settings.SetSccPassword(password);
    settings.SetSccProjectName("$/core");
    settings.SetSccDatabasePath("/srv/scc");
    CNBSccSpecificDbOptions& options = save->m_sccOptions.Make();
    options.m_strCheckInCommentsTemplate = commentTemplate;
    // SourceControlPasswordComesBackAsStored expects this 3 again, so the two must change
    // together.
    options.m_nFixEventId = 3;
    return save;
}

// 60; the answer, or null with the failure noted.
std::unique_ptr<CNBRequest> FetchScc(CClient& client, bool lock) {
    CNBRequestGetSCCIConfigurationData get;
    get.m_bLock = lock;
    std::unique_ptr<CNBRequest> answer;
    // Ask's result is not needed, as the answer itself tells. A refusal for a missing right is an
    // answer too, marked by kMsgFlagError, so a non-null result does not yet mean that the lock
    // was granted.
    client.Ask(get, answer, "source-control configuration");
    return answer;
}

// Each row gives a test name, the request's number, a function that makes the request, the
// expected status and the checks on the answer, with {} for none. A row starts from a fresh logon
// and must not count on a lock or an open edit from the row before; several rows check just that,
// such as the template save that gets 7 because nothing is being edited. Names become part of the
// test names, so they must be unique and hold only letters and digits.
std::vector<SRequestCase> Cases() {
    return {
        {"ColumnHeadingsStartWithNotUsed", 21,
         [](CClient&) {
             return Make<CNBRequestLoadEditColumnHeadings>(
                 [](CNBRequestLoadEditColumnHeadings& r) { r.m_nValue = kSettingsDfct; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* headings = As<CNBRequestLoadEditColumnHeadingsResp>(answer);
             ASSERT_NE(headings, nullptr);
             // The first entry is the one for an unused column, so a count of 1 would mean that no
             // real field is offered.
             ASSERT_GT(headings->m_fields.GetCount(), 1);
             EXPECT_EQ(headings->m_fields.GetItemId(1), 0);
             EXPECT_STREQ(headings->m_fields.GetItemTextPtr(1)->GetText(), "-- Not Used --");
             // Starts at 2 to pass over the unused entry with key 0. Keys 89 to 92 must not be
             // offered as columns: 88 and 93 would pass, 89 and 92 fail, and the key is printed.
             for (int32_t i = 2; i <= headings->m_fields.GetCount(); ++i) {
                 const int32_t key = headings->m_fields.GetItemId(i);
                 EXPECT_FALSE(key >= 89 && key <= 92) << key;
             }
             EXPECT_GT(headings->m_columns.GetCount(), 0);
             EXPECT_GT(headings->m_displayNames.GetCount(), 0);
             EXPECT_NE(headings->m_nKindRights, 0);
         }},
        {"SessionSecurityListsOfTheGroup", 55,
         [](CClient&) { return Make<CNBRequestGetSessionSecurityList>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* lists = As<CNBRequestGetSessionSecurityListResp>(answer);
             ASSERT_NE(lists, nullptr);
             EXPECT_FALSE(answer.HasFlag(kMsgFlagError));
             EXPECT_TRUE(lists->GetDeniedCommands());
             EXPECT_TRUE(lists->GetGlobalUserRights());
             EXPECT_TRUE(lists->GetFieldSecurity());
             EXPECT_TRUE(lists->GetDeniedEvents());
         }},
        {"DisplaySettingsOfOneListWindow",
         58,
         [](CClient&) {
             // Only one list window is filled in. That form needs no lock, whereas the whole
             // settings do, as the last test of the file shows.
             return Make<CNBRequestSaveDisplaySettings>([](CNBRequestSaveDisplaySettings& r) {
                 r.m_nRecordKind = NBKindCode("dflt");
                 r.m_listWindow.Make().SetPrimarySortField(2);
             });
         },
         0,
         {}},
        {"SourceControlSaveWithoutItsLockIsRefused",
         59,
         [](CClient&) { return SccSave("secret", "Fixes %N"); },
         12,
         {}},
        {"SourceControlFetchWithoutLock", 60,
         [](CClient&) { return Make<CNBRequestGetSCCIConfigurationData>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestGetSCCIConfigurationDataResp>(answer);
             ASSERT_NE(got, nullptr);
             EXPECT_FALSE(answer.HasFlag(kMsgFlagError));
             EXPECT_TRUE(got->m_sccPaths);
             EXPECT_TRUE(got->m_sccOptions);
             EXPECT_TRUE(got->m_displaySettings);
             // The request leaves the lock flag at its default, so the answer has no lock to
             // report.
             EXPECT_FALSE(got->m_recordLock);
         }},
        {"TemplateListWithTheMailFlag", 96,
         [](CClient&) { return Make<CNBRequestGetEmailTemplateList>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestGetEmailTemplateListResp>(answer);
             ASSERT_NE(got, nullptr);
             EXPECT_NE(got->GetTemplates(), nullptr);
             // No holder in the answer means that this session got the list. The case never saves
             // it back, yet later tests still expect to be lent the list.
             EXPECT_EQ(got->GetLock(), nullptr);
             // make run's server sends mail over SMTP.
             EXPECT_FALSE(got->GetUsesMAPI());
         }},
        {"TemplateListSaveWithoutAList",
         97,
         [](CClient&) { return Make<CNBRequestSaveEmailTemplateList>(); },
         11,
         {}},
        {"TemplateEditorOpens", 129,
         [](CClient&) { return Make<CNBRequestLoadEditEmailTemplates>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* loaded = As<CNBRequestLoadEditEmailTemplatesResp>(answer);
             ASSERT_NE(loaded, nullptr);
             // 0 means that the editor opened for changes; a session that comes while another one
             // is editing gets 'Y' instead.
             EXPECT_EQ(loaded->m_nLocked, 0);
             EXPECT_TRUE(loaded->m_templates);
             // No template is chosen in the request, so only the lists for the editor come back.
             EXPECT_FALSE(loaded->m_template);
             EXPECT_GT(loaded->m_groups.GetCount(), 0);
             EXPECT_GT(loaded->m_fields.GetCount(), 0);
         }},
        {"TemplateUpdateWithNeitherTemplateNorPosition",
         130,
         [](CClient&) {
             // 0 is neither a place, as those start at 1, nor the -1 that appends, and no template
             // is sent along, so the server has nothing to act on.
             return Make<CNBRequestUpdateEmailTemplates>(
                 [](CNBRequestUpdateEmailTemplates& r) { r.m_nTemplatePosition = 0; });
         },
         2,
         {}},
        {"TemplateSaveWithoutAnEdit",
         131,
         [](CClient&) { return Make<CNBRequestSaveEditEmailTemplates>(); },
         7,
         {}},
        {"TemplateCancelWithoutAnEdit",
         132,
         [](CClient&) { return Make<CNBRequestCancelEditEmailTemplates>(); },
         0,
         {}},
        // The web gateway's answer: the desktop client reads only its status.
        {"AdministrationRightsWithThePopupFields",
         149,
         [](CClient&) {
             return Make<CNBRequestGetProjectAdminAvail>(
                 [](CNBRequestGetProjectAdminAvail& r) { r.m_bIncludeDropdownFields = true; });
         },
         0,
         {}},
        {"BulkCancelWithoutABulkChange",
         202,
         [](CClient&) { return Make<CNBRequestCancelEditBulkFieldChanges>(); },
         0,
         {}},
    };
}

// A fixture of its own because googletest does not let TEST_P and TEST_F share one test suite; the
// sequences stay with the base class and need no parameter.
class SettingsRequestTable : public SettingsRequestsTest,
                             public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(SettingsRequestTable, AnswersOverLoopback) {
    RunRequestCase(GetParam());
}

// The generator puts the row's name in place of its index, giving
// Settings/SettingsRequestTable.AnswersOverLoopback/TemplateEditorOpens, so a single case can be
// picked with a filter and keeps its name when rows are inserted.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsRequestTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SRequestCase>& info) {
                             return std::string(info.param.m_pName);
                         });

// A user whose group lacks the source-control and template rights is
// refused before anything is locked: the Administrator then gets both locks.
TEST_F(SettingsRequestsTest, RightsAreCheckedBeforeLocksAndSaves) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const int32_t groupId = AddGroup(*admin, [](CUserGroup& group) {
        auto denied = std::make_unique<CAdvDynamicArray>(4);
        // The group's existing denials are copied first, because SetDeniedCommands replaces the
        // whole list; AddUnique then keeps a number that is already denied from being entered
        // twice.
        denied->CopyFrom(group.GetDeniedCommands());
        denied->AddUnique(103);
        denied->AddUnique(120);
        group.SetDeniedCommands(std::move(denied));
    });
    ASSERT_NE(groupId, 0) << admin->Failure();
    std::unique_ptr<CClient> user = AddUserInGroup(*admin, groupId);
    // Two different failures are told apart here: null means that the user could not be added,
    // while a failed logon yields a client that holds its own failure.
    ASSERT_NE(user, nullptr) << admin->Failure();
    ASSERT_FALSE(user->Failed()) << user->Failure();

    std::unique_ptr<CNBRequest> locked = FetchScc(*user, true);
    ASSERT_NE(locked, nullptr) << user->Failure();
    // 60 reports a missing right by the error flag on an otherwise ordinary answer without the
    // paths, not by status 5, so it is checked apart from the requests in the list below.
    EXPECT_TRUE(locked->HasFlag(kMsgFlagError));
    EXPECT_FALSE(As<CNBRequestGetSCCIConfigurationDataResp>(*locked)->m_sccPaths);
    // Without the lock flag the configuration is only read: no right needed.
    std::unique_ptr<CNBRequest> read = FetchScc(*user, false);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->HasFlag(kMsgFlagError));

    // The name is the request's number, printed when its status is not the expected one.
    struct SRefused {
        const char* name;
        std::unique_ptr<CNBRequest> request;
    };
    // Filled by push_back because the elements own their requests and can only be moved, while an
    // initializer list would have to copy them.
    std::vector<SRefused> refused;
    refused.push_back({"59", SccSave("secret", "x")});
    refused.push_back({"96", Make<CNBRequestGetEmailTemplateList>()});
    // An empty list is sent along because a 97 without any list is answered 11, which would say
    // nothing about the right.
    auto list = Make<CNBRequestSaveEmailTemplateList>();
    list->SetTemplates(std::make_unique<CEmailTemplateList>());
    refused.push_back({"97", std::move(list)});
    refused.push_back({"129", Make<CNBRequestLoadEditEmailTemplates>()});
    refused.push_back({"130", Make<CNBRequestUpdateEmailTemplates>()});
    // For a user with the right, 131 and 132 without an open edit are answered 7 and 0, as the
    // table shows. Getting 5 for both proves that the right is checked before the state of the
    // editing.
    refused.push_back({"131", Make<CNBRequestSaveEditEmailTemplates>()});
    refused.push_back({"132", Make<CNBRequestCancelEditEmailTemplates>()});
    for (SRefused& each : refused) {
        std::unique_ptr<CNBRequest> answer;
        EXPECT_EQ(user->Send(*each.request, answer), 5) << each.name;
    }

    // Nothing the refused user asked for is locked.
    std::unique_ptr<CNBRequest> adminScc = FetchScc(*admin, true);
    ASSERT_NE(adminScc, nullptr);
    EXPECT_FALSE(As<CNBRequestGetSCCIConfigurationDataResp>(*adminScc)->m_recordLock);
    EXPECT_NE(FetchTemplates(*admin), nullptr);
    // The refused user stays logged on until the Administrator has both locks; had he left
    // earlier, a lock wrongly given to him might have gone with his session and the checks would
    // prove nothing.
    EXPECT_TRUE(user->LogOff());
    EXPECT_TRUE(admin->LogOff());
}

// 60 hands the user's own source-control password over as stored; a 59
// that sends the placeholder back keeps it.
TEST_F(SettingsRequestsTest, SourceControlPasswordComesBackAsStored) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    // A fresh password for each run, so that one stored by an earlier run cannot make the
    // comparison pass.
    const std::string password = Unique("vault-key-");
    // The fetch is here for its lock: a 59 without it is answered 12.
    ASSERT_NE(FetchScc(*admin, true), nullptr);
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(admin->Send(*SccSave(password.c_str(), "Fixes %N"), answer), 0)
        << As<CNBRequestResponse>(*answer)->GetMessageText().GetText();

    // Locks again because the save before gave the lock back; this one fetch serves both the
    // checks here and the next save.
    std::unique_ptr<CNBRequest> fetched = FetchScc(*admin, true);
    ASSERT_NE(fetched, nullptr);
    auto* got = As<CNBRequestGetSCCIConfigurationDataResp>(*fetched);
    ASSERT_NE(got, nullptr);
    ASSERT_TRUE(got->m_displaySettings);
    EXPECT_STREQ(got->m_displaySettings->GetSccPassword().GetText(), password.c_str());
    EXPECT_STREQ(got->m_displaySettings->GetSccUserName().GetText(), "scc-user");
    ASSERT_TRUE(got->m_sccOptions);
    EXPECT_STREQ(got->m_sccOptions->m_strCheckInCommentsTemplate.GetText(), "Fixes %N");
    EXPECT_EQ(got->m_sccOptions->m_nFixEventId, 3);

    // The lock taken by the fetch lets the placeholder save through.
    ASSERT_EQ(admin->Send(*SccSave(PasswordPlaceholder.GetText(), "Closes %N"), answer), 0);
    // Read without the lock on purpose: the last save of this test must meet a session that holds
    // none, or its 12 would not show that the save before gave the lock back.
    std::unique_ptr<CNBRequest> again = FetchScc(*admin, false);
    ASSERT_NE(again, nullptr);
    auto* kept = As<CNBRequestGetSCCIConfigurationDataResp>(*again);
    // The two checks belong together. The new comment template shows that the save took effect,
    // and the old password shows that the placeholder was not stored in its place.
    EXPECT_STREQ(kept->m_displaySettings->GetSccPassword().GetText(), password.c_str());
    EXPECT_STREQ(kept->m_sccOptions->m_strCheckInCommentsTemplate.GetText(), "Closes %N");
    // The save gave the lock back.
    ASSERT_EQ(admin->Send(*SccSave("other", "x"), answer), 12);
    EXPECT_TRUE(admin->LogOff());
}

// 96 writes the list while its session holds 'etmp': a second session gets
// the lock's holder and no list until the first saves through 97.
TEST_F(SettingsRequestsTest, TemplateListIsLentUnderItsLock) {
    std::unique_ptr<CClient> first = LogOnAdmin();
    ASSERT_FALSE(first->Failed()) << first->Failure();
    std::unique_ptr<CClient> second = LogOnSecond(*first);
    ASSERT_NE(second, nullptr) << first->Failure();
    ASSERT_FALSE(second->Failed()) << second->Failure();
    std::unique_ptr<CEmailTemplateList> templates = FetchTemplates(*first);
    ASSERT_NE(templates, nullptr) << first->Failure();

    CNBRequestGetEmailTemplateList get;
    std::unique_ptr<CNBRequest> answer;
    // Sent directly and not through FetchTemplates, which returns null for a held list and would
    // hide who holds it. The status is 0 although no list is lent.
    ASSERT_EQ(second->Send(get, answer), 0);
    auto* refused = As<CNBRequestGetEmailTemplateListResp>(*answer);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetTemplates(), nullptr);
    ASSERT_NE(refused->GetLock(), nullptr);
    EXPECT_EQ(refused->GetLock()->GetUserId(), first->GetUserId());

    const std::string name = Unique("template-");
    templates->AddItem(NewTemplate(name).release());
    CNBRequestSaveEmailTemplateList save;
    save.SetTemplates(std::move(templates));
    ASSERT_EQ(first->Send(save, answer), 0);

    std::unique_ptr<CEmailTemplateList> after = FetchTemplates(*second);
    ASSERT_NE(after, nullptr);
    // Needed because the checks inside the loop run only for a matching name; without the flag, a
    // list that lacks the template would pass.
    bool found = false;
    for (ArrayIndexT i = 1; i <= after->GetCount(); ++i) {
        const CEmailTemplate* each = after->GetFullTemplateAt(i);
        if (name == each->GetName().GetText()) {
            found = true;
            // -1 is the id that new records carry before they are saved, so any other value shows
            // that the template was given one when it was stored.
            EXPECT_NE(each->GetRecordID(), -1);
            EXPECT_STREQ(each->GetSubject().GetText(), ("Subject of " + name).c_str());
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(first->LogOff());
    EXPECT_TRUE(second->LogOff());
}

// The template editor's copy, one step at a time: a position past the end,
// a new template deleted before it was stored, a stored one marked deleted,
// and the save of what is left.
TEST_F(SettingsRequestsTest, TemplateEditsChangeOnlyTheCopyUntilTheSave) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const std::string stored = Unique("stored-");
    ASSERT_TRUE(StoreTemplate(*admin, stored)) << admin->Failure();

    // The first load opens the editing and makes the session's copy; the updates that follow would
    // be answered 7 without it.
    const std::vector<std::string> before = EditedTemplateNames(*admin);
    ASSERT_TRUE(Contains(before, stored)) << admin->Failure();
    // Taken before anything is deleted, so the number of live names is also the size of the copy.
    const int32_t count = static_cast<int32_t>(before.size());
    // Lies beyond even the place of an appended template: with 3 templates an append goes to 4,
    // and 5 is refused.
    EXPECT_EQ(UpdateTemplate(*admin, count + 2, false, NewTemplate("x")), 11);

    // A new one is appended, then deleted again at its position.
    const std::string fresh = Unique("fresh-");
    ASSERT_EQ(UpdateTemplate(*admin, -1, false, NewTemplate(fresh)), 0);
    const int32_t freshAt = EditedPositionOf(*admin, fresh);
    ASSERT_NE(freshAt, 0);
    std::string chosen;
    EditedTemplateNames(*admin, freshAt, &chosen);
    EXPECT_EQ(chosen, fresh);
    ASSERT_EQ(UpdateTemplate(*admin, freshAt, true, nullptr), 0);
    EXPECT_FALSE(Contains(EditedTemplateNames(*admin), fresh));
    // A template that was never stored is removed from the copy, not just marked. With a count of
    // 3 it stood at 4, which is now past the end and gives 11. Had it taken a place within the
    // first 3, another template would be there now and the update would give 0.
    EXPECT_EQ(UpdateTemplate(*admin, freshAt, false, NewTemplate("gone")),
              freshAt > count ? 11 : 0);

    // The stored one stays in the copy, marked deleted, and still takes the
    // members sent with the delete.
    const int32_t storedAt = EditedPositionOf(*admin, stored);
    ASSERT_NE(storedAt, 0);
    ASSERT_EQ(UpdateTemplate(*admin, storedAt, true, NewTemplate(stored + "-renamed")), 0);
    EXPECT_FALSE(Contains(EditedTemplateNames(*admin), stored));
    // The position still reaches the template that the drop-down no longer lists. The string still
    // holds the fresh name, so the comparison fails if no template comes back.
    EditedTemplateNames(*admin, storedAt, &chosen);
    EXPECT_EQ(chosen, stored + "-renamed");

    CNBRequestSaveEditEmailTemplates save;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(admin->Send(save, answer), 0)
        << As<CNBRequestResponse>(*answer)->GetMessageText().GetText();
    // The save ended the editing.
    EXPECT_EQ(UpdateTemplate(*admin, -1, false, NewTemplate("late")), 7);
    std::unique_ptr<CEmailTemplateList> after = FetchTemplates(*admin);
    ASSERT_NE(after, nullptr);
    for (ArrayIndexT i = 1; i <= after->GetCount(); ++i) {
        // Read through 96, which gives the stored list and not the editor's copy. Neither the old
        // name nor the one sent with the delete may be left.
        const CNBString& name = after->GetFullTemplateAt(i)->GetName();
        EXPECT_NE(std::string(name.GetText()), stored);
        EXPECT_NE(std::string(name.GetText()), stored + "-renamed");
        EXPECT_NE(std::string(name.GetText()), fresh);
    }
    EXPECT_TRUE(admin->LogOff());
}

// A session that opened the editor while another held the lock sees the
// holder; its save fails and still ends its editing.
TEST_F(SettingsRequestsTest, FailedTemplateSaveStillEndsTheEditing) {
    std::unique_ptr<CClient> first = LogOnAdmin();
    ASSERT_FALSE(first->Failed()) << first->Failure();
    std::unique_ptr<CClient> second = LogOnSecond(*first);
    ASSERT_NE(second, nullptr) << first->Failure();
    ASSERT_FALSE(second->Failed()) << second->Failure();
    // This call opens the first session's editing and takes the lock. An empty list alone is
    // accepted, since a project may have no templates; only empty together with a noted failure
    // stops the test.
    ASSERT_FALSE(EditedTemplateNames(*first).empty() && first->Failed()) << first->Failure();

    CNBRequestLoadEditEmailTemplates load;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(second->Send(load, answer), 0);
    auto* locked = As<CNBRequestLoadEditEmailTemplatesResp>(*answer);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->m_nLocked, 'Y');
    EXPECT_FALSE(locked->m_strLockText.IsEmpty());
    // Both a missing list and an empty one are accepted for the session that came second.
    EXPECT_FALSE(locked->m_templates && locked->m_templates->GetCount() > 0);

    // The second session may still change its own copy; the lock matters only when it saves.
    EXPECT_EQ(UpdateTemplate(*second, -1, false, NewTemplate(Unique("view-"))), 0);
    CNBRequestSaveEditEmailTemplates save;
    const int32_t failed = second->Send(save, answer);
    // Only failure is required, not a certain status. The 7 that follows shows that the editing is
    // over even so.
    EXPECT_NE(failed, 0);
    EXPECT_EQ(UpdateTemplate(*second, -1, false, NewTemplate("after")), 7);

    // The holder's edit goes on and saves.
    EXPECT_EQ(UpdateTemplate(*first, -1, false, NewTemplate(Unique("held-"))), 0);
    EXPECT_EQ(first->Send(save, answer), 0);
    CNBRequestCancelEditEmailTemplates cancel;
    // Cancelling with nothing open is answered 0, as in the table, so a client may cancel after a
    // failed save.
    EXPECT_EQ(second->Send(cancel, answer), 0);
    EXPECT_TRUE(first->LogOff());
    EXPECT_TRUE(second->LogOff());
}

// 202 drops the bulk change that 199 made: the next update has none.
TEST_F(SettingsRequestsTest, BulkCancelDropsTheBulkChange) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*admin, {Unique("bulk-")}, ids)) << admin->Failure();
    CNBRequestLoadEditBulkFieldChanges load;
    // The request takes the issue ids as text; one issue is enough for a bulk change here.
    load.GetIdText() = std::to_string(ids[0]).c_str();
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(admin->Send(load, answer), 0);
    CNBRequestUpdateEditBulkFieldChanges update;
    update.SetFieldGroup(1);
    // The same update is sent before and after the cancel. Its success here proves that a bulk
    // change was open, so the later 7 comes from the cancel and not from the message.
    ASSERT_EQ(admin->Send(update, answer), 0);
    CNBRequestCancelEditBulkFieldChanges cancel;
    ASSERT_EQ(admin->Send(cancel, answer), 0);
    EXPECT_EQ(admin->Send(update, answer), 7);
    EXPECT_TRUE(admin->LogOff());
}

// 58 with one list window stores it for the user: a later logon's 21 has it.
TEST_F(SettingsRequestsTest, OneListWindowIsStoredForTheNextLogon) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    CNBRequestLoadEditColumnHeadings headings;
    headings.m_nValue = NBKindCode("rprt");
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(admin->Ask(headings, answer, "headings"));
    auto* before = As<CNBRequestLoadEditColumnHeadingsResp>(*answer);
    ASSERT_NE(before, nullptr);
    // Picks a value that differs from the present one, 3 becoming 2 and anything else becoming 3,
    // so the test cannot pass on what an earlier run left stored.
    const int32_t sorted = before->m_nSecondarySortField == 3 ? 2 : 3;

    CNBRequestSaveDisplaySettings save;
    save.m_nRecordKind = NBKindCode("rprt");
    CListWindowAttribute& window = save.m_listWindow.Make();
    // Columns and primary sort are sent back as they came, so the save changes only the secondary
    // sort field.
    window.GetColumnAttributeList().CopyFrom(before->m_columns);
    window.SetPrimarySortField(before->m_nPrimarySortField);
    window.SetSecondarySortField(sorted);
    // The earlier headings point into the answer that this call reuses, so everything needed from
    // them has been copied by now.
    ASSERT_EQ(admin->Send(save, answer), 0);
    EXPECT_TRUE(admin->LogOff());

    // A new session asks again, so the value has to come from what was stored for the user and not
    // from the state of the session that saved it.
    std::unique_ptr<CClient> again = LogOnAdmin();
    ASSERT_TRUE(again->Ask(headings, answer, "headings again")) << again->Failure();
    EXPECT_EQ(As<CNBRequestLoadEditColumnHeadingsResp>(*answer)->m_nSecondarySortField, sorted);

    // The whole settings need the user's own record lock, which 58 does not take.
    CNBRequestSaveDisplaySettings whole;
    // The id is the user's own, so the refusal is not about changing someone else's settings.
    whole.m_displaySettings.Make().SetRecordID(again->GetUserId());
    EXPECT_NE(again->Send(whole, answer), 0);
    EXPECT_TRUE(again->LogOff());
}

}  // namespace nb_settings_requests_test
