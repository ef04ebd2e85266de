// The project dialog's working copy in the administration session, on a real
// native server database with its project list: which begin keeps the copy
// and which replaces it, the refusals of a begin, the fields an update takes
// by mode, and the cancel.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "messages/admin/rdbms_messages.h"
#include "model/items/wire_copy.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_session.h"

namespace nb_admin_session_project_edit_test {

// Drives CNBAdminSession through HandleRequest, with request objects going in and typed answers
// coming out, so the tests see the working copy as the dialog would. The fixture stores three
// definitions in a native server database and then initialises the project list, in which a test
// can set load states. Begin and Update wrap the two requests used most, and both go through
// Answer, which checks the class of the reply. The session keeps its edit from one request to the
// next, so the order of calls inside a test matters. Each test gets a fixture of its own and
// starts without an edit.
class AdminSessionProjectEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        m_session.SetServerDB(&m_serverDb);
        // The definitions are saved before the list is initialised, since SetLoadStatus expects to
        // find them there. The third has version 6.0 and is the one offered later as a template
        // that needs an upgrade.
        m_nFirst = SaveDefinition("First", "first", "");
        m_nSecond = SaveDefinition("Second", "second", "");
        m_nOld = SaveDefinition("Old", "old", "6.0");
        // No loader runs here: the listed projects wait until a test moves them.
        ASSERT_TRUE(m_serverDb.InitializeHVDatabaseList());
    }
    void TearDown() override { m_serverDb.CloseAllDatabases(); }

    // Returns the id the database gave the record. The check is an EXPECT because a gtest ASSERT
    // cannot be used in a function that returns a value; after a failure the test goes on with -1.
    int32_t SaveDefinition(const char* description, const char* directory, const char* version) {
        CNBDbProject project;
        project.m_strDescription = description;
        project.SetDbPath(directory);
        project.m_strProjectVersion = version;
        CNBString full;
        const int32_t id = m_serverDb.SaveDbProjectRecord(&project, full);
        EXPECT_NE(id, -1);
        return id;
    }
    // Puts a listed project into a load state without loading it. The list mutex is taken before
    // the item is looked up, and not getting it within kListLockMs is a failure. A failed ASSERT
    // leaves this helper but not the calling test.
    void SetLoadStatus(int32_t id, int32_t status) {
        CNBMutexMgr guard(&m_serverDb.GetDbList()->GetListMutex());
        ASSERT_TRUE(guard.GetLock(CHVDbList::kListLockMs));
        CHVDbListItem* item = m_serverDb.GetDbList()->FindItemByProjectId(id);
        ASSERT_NE(item, nullptr);
        item->SetLoadStatus(status);
    }

    // The handler reads projectId for kProjectEditExisting and templateId for
    // kProjectEditFromTemplate, so the default -1 does for the other modes.
    std::unique_ptr<CNBRequestAdminAddEditProjectResp> Begin(int32_t mode, int32_t projectId = -1,
                                                             int32_t templateId = -1) {
        CNBRequestAdminAddEditProject begin;
        begin.m_nEditMode = mode;
        begin.m_nProjectId = projectId;
        begin.m_nTemplateId = templateId;
        return Answer<CNBRequestAdminAddEditProjectResp>(begin);
    }
    std::unique_ptr<CNBRequestAdminUpdateEditProjectResp> Update(const CNBDbProject& project,
                                                                 int32_t mode) {
        CNBRequestAdminUpdateEditProject update;
        NBCopyIntoThroughWire(project, update.m_project);
        update.m_nEditMode = mode;
        return Answer<CNBRequestAdminUpdateEditProjectResp>(update);
    }
    // Sends the request and returns the reply as the class the caller expects. A missing reply or
    // one of another class records a failure and gives nullptr.
    template <class Response>
    std::unique_ptr<Response> Answer(CNBRequest& request) {
        std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(request);
        auto* typed = dynamic_cast<Response*>(answer.get());
        if (typed == nullptr) {
            ADD_FAILURE() << "answer of another class, status "
                          << (answer ? static_cast<int>(answer->GetStatus()) : -1);
            return nullptr;
        }
        // Ownership moves to the returned pointer once the cast has succeeded; on the failure path
        // above, answer still deletes the reply.
        answer.release();
        return std::unique_ptr<Response>(typed);
    }
    // The description the working copy has, as 299 with the same text shows it.
    std::string Described(const char* text, int32_t mode) {
        CNBDbProject project;
        project.m_strDescription = text;
        // This writes as well as reads: the update puts the text into the copy together with the
        // other fields of a blank project. A refusal comes back as "<no edit>", so one string
        // comparison covers both outcomes.
        auto answer = Update(project, mode);
        return answer && answer->GetStatus() == 0 ? answer->m_project.m_strDescription.GetText()
                                                  : "<no edit>";
    }

    // Members are destroyed in reverse order, so the session goes before the database it points
    // to, and the database before its location.
    nb_server_db_test::NBNativeServerDb m_location;
    CNimbraServerDB m_serverDb;
    CNBAdminSession m_session{nullptr};
    int32_t m_nFirst = -1;
    int32_t m_nSecond = -1;
    int32_t m_nOld = -1;
};

// One run through a single session, where each step depends on the copy left by the step before.
// The typed description is the marker: if it survives a begin, the copy was resumed, and if not,
// it was replaced.
TEST_F(AdminSessionProjectEditTest, BeginKeepsAFittingWorkingCopyAndReplacesAnyOther) {
    auto fresh = Begin(kProjectEditNew);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetStatus(), 0);
    EXPECT_EQ(fresh->m_project.GetRecordID(), -1);
    EXPECT_TRUE(fresh->m_bUnused);
    EXPECT_EQ(Described("Typed", kProjectEditNew), "Typed");
    // A second begin of a new project, or of an added one, resumes the same copy.
    for (const int32_t mode : {kProjectEditNew, kProjectEditAddExisting}) {
        auto again = Begin(mode);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetStatus(), 0);
        EXPECT_STREQ(again->m_project.m_strDescription.GetText(), "Typed");
    }

    // Editing the first project: the same project resumes, another is read afresh.
    auto first = Begin(kProjectEditExisting, m_nFirst);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetStatus(), 0);
    EXPECT_EQ(first->m_project.GetRecordID(), m_nFirst);
    // The text is that of the stored definition, so "Typed" went with the new project's copy.
    EXPECT_STREQ(first->m_project.m_strDescription.GetText(), "First");
    EXPECT_EQ(Described("First changed", kProjectEditExisting), "First changed");
    auto resumed = Begin(kProjectEditExisting, m_nFirst);
    ASSERT_NE(resumed, nullptr);
    EXPECT_STREQ(resumed->m_project.m_strDescription.GetText(), "First changed");
    // The ids differ, so the unsaved change to the first project is dropped here.
    auto second = Begin(kProjectEditExisting, m_nSecond);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_project.GetRecordID(), m_nSecond);
    EXPECT_STREQ(second->m_project.m_strDescription.GetText(), "Second");
    // Nothing of the working copy reached the stored definition.
    CNBDbProjectList stored;
    ASSERT_TRUE(m_serverDb.ReadAllDbProjectsIntoList(&stored));
    EXPECT_STREQ(stored.FindProject(m_nFirst)->m_strDescription.GetText(), "First");

    // A new project after an edit starts empty; so does one from another template.
    auto empty = Begin(kProjectEditNew);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_project.GetRecordID(), -1);
    EXPECT_TRUE(empty->m_project.m_strDescription.IsEmpty());
    // The copy from the begin above also has id -1, but no template id was recorded for it, so it
    // does not fit and is replaced.
    auto fromFirst = Begin(kProjectEditFromTemplate, -1, m_nFirst);
    ASSERT_NE(fromFirst, nullptr);
    EXPECT_EQ(fromFirst->GetStatus(), 0);
    EXPECT_EQ(Described("From first", kProjectEditFromTemplate), "From first");
    auto sameTemplate = Begin(kProjectEditFromTemplate, -1, m_nFirst);
    ASSERT_NE(sameTemplate, nullptr);
    EXPECT_STREQ(sameTemplate->m_project.m_strDescription.GetText(), "From first");
    auto otherTemplate = Begin(kProjectEditFromTemplate, -1, m_nSecond);
    ASSERT_NE(otherTemplate, nullptr);
    // The description is empty and not "Second", because a template passes on its kind and not its
    // texts.
    EXPECT_TRUE(otherTemplate->m_project.m_strDescription.IsEmpty());
}

// Tries each refusal while the first project is being edited. None of the cases fits that edit, so
// it is dropped first and the session is left with no copy at all.
TEST_F(AdminSessionProjectEditTest, RefusedBeginsLeaveNoWorkingCopy) {
    // This state makes the second project busy, which the third case expects to see as status 204.
    SetLoadStatus(m_nSecond, kLoadStatusUpgrading);
    struct Case {
        const char* what;
        int32_t mode;
        int32_t projectId;
        int32_t templateId;
        uint8_t status;
        const char* text;
    };
    // 999999 is meant as an id without a definition, and 4 lies outside the handled modes. A case
    // with an empty text does not check the message.
    const Case cases[] = {
        {"template to upgrade", kProjectEditFromTemplate, -1, m_nOld, 16,
         "The selected project must be upgraded before it can be used as a template."},
        {"no template", kProjectEditFromTemplate, -1, 999999, 16, ""},
        {"project being upgraded", kProjectEditExisting, m_nSecond, -1, 204, ""},
        {"no project", kProjectEditExisting, 999999, -1, 16, ""},
        {"unknown mode", 4, -1, -1, 16, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A working copy that the refused begin does not fit goes.
        ASSERT_EQ(Begin(kProjectEditExisting, m_nFirst)->GetStatus(), 0);
        auto answer = Begin(c.mode, c.projectId, c.templateId);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetStatus(), c.status);
        EXPECT_TRUE(answer->HasFlag(kMsgFlagError));
        if (*c.text != '\0') {
            EXPECT_STREQ(answer->GetMessageText().GetText(), c.text);
        }
        EXPECT_EQ(Described("After", kProjectEditNew), "<no edit>");
    }
}

// Sends the same project in different modes and kinds and checks which fields land in the copy.
// The answer's project can be examined for this, as it is copied from the working copy after the
// merge.
TEST_F(AdminSessionProjectEditTest, UpdateTakesTheFieldsItsModeAllows) {
    // Without a working copy there is nothing to update.
    CNBDbProject nothing;
    auto refused = Update(nothing, kProjectEditNew);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetStatus(), 7);

    // Fields that some modes must leave alone get recognisable values too, so that one taken by
    // mistake shows up.
    CNBDbProject sent;
    sent.m_strDescription = "Sent";
    sent.m_strNotes = "sent notes";
    sent.m_bActive = false;
    sent.m_bWebLogin = false;
    sent.m_bOtherLogins = false;
    sent.m_bCompactAlways = true;
    sent.m_bCompactOnce = true;
    sent.m_strDirectory = "sentdir";
    sent.m_nConnectionId = 42;
    sent.m_strProjectName = "SentName";
    sent.m_nListOrder = 77;
    struct Case {
        int32_t mode;
        int16_t sentType;
        // What the copy holds afterwards.
        int16_t type;
        bool directory;
        bool compacting;
        bool connection;
    };
    // Kind 1 is native and 2 is RDBMS. In the second row the connection 42 and "SentName" arrive,
    // while the directory and the compaction flags are passed over. In the last row RDBMS is sent
    // for the native first project: the kind stays 1, so the compaction flags arrive and the
    // connection does not.
    const Case cases[] = {
        {kProjectEditNew, CNBDbProject::kNativeProject, 1, true, true, false},
        {kProjectEditNew, CNBDbProject::kRDBMSProject, 2, false, false, true},
        {kProjectEditAddExisting, CNBDbProject::kRDBMSProject, 2, false, false, true},
        // An existing project keeps its kind, directory and connection.
        {kProjectEditExisting, CNBDbProject::kNativeProject, 1, false, true, false},
        {kProjectEditExisting, CNBDbProject::kRDBMSProject, 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " sending kind " + std::to_string(c.sentType));
        ASSERT_EQ(Begin(c.mode, c.mode == kProjectEditExisting ? m_nFirst : -1)->GetStatus(), 0);
        sent.m_nProjectType = c.sentType;
        auto answer = Update(sent, c.mode);
        ASSERT_NE(answer, nullptr);
        // The RDBMS listings of mode 3 have no connection to ask here.
        EXPECT_EQ(answer->GetStatus(), 0);
        const CNBDbProject& copy = answer->m_project;
        EXPECT_STREQ(copy.m_strDescription.GetText(), "Sent");
        EXPECT_STREQ(copy.m_strNotes.GetText(), "sent notes");
        EXPECT_FALSE(copy.m_bActive);
        EXPECT_FALSE(copy.m_bWebLogin);
        EXPECT_FALSE(copy.m_bOtherLogins);
        EXPECT_TRUE(copy.IsModified());
        EXPECT_EQ(copy.m_nProjectType, c.type);
        EXPECT_EQ(copy.m_strDirectory.Compare("sentdir") == 0, c.directory);
        // An expected true needs both flags; an expected false is already met when one of them is
        // not set.
        EXPECT_EQ(copy.m_bCompactAlways && copy.m_bCompactOnce, c.compacting);
        EXPECT_EQ(copy.m_nConnectionId == 42 && copy.m_strProjectName.Compare("SentName") == 0,
                  c.connection);
        // The list order is the save's to take.
        EXPECT_NE(copy.m_nListOrder, 77);
        // Without this cancel the next begin of a new project would resume the copy, and the
        // second row would still find the "sentdir" of the first.
        CNBRequestAdminCancelEditProject cancel;
        ASSERT_EQ(m_session.HandleRequest(cancel)->GetStatus(), 0);
    }
    ASSERT_EQ(Begin(kProjectEditNew)->GetStatus(), 0);
    // Kind 3 is neither native nor RDBMS. The begin above is needed because without a copy the
    // answer would be 7 and the kind would not be looked at.
    sent.m_nProjectType = 3;
    auto otherKind = Update(sent, kProjectEditNew);
    ASSERT_NE(otherKind, nullptr);
    EXPECT_EQ(otherKind->GetStatus(), 16);
}

// Shows the cancel by its effects: an update and a save both find no copy afterwards.
TEST_F(AdminSessionProjectEditTest, CancelDropsTheWorkingCopyAndSaveThenHasNone) {
    ASSERT_EQ(Begin(kProjectEditExisting, m_nFirst)->GetStatus(), 0);
    CNBRequestAdminCancelEditProject cancel;
    std::unique_ptr<CNBRequestResponse> cancelled = m_session.HandleRequest(cancel);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->GetType(), kMsgTypeAdminCancelEditProject);
    EXPECT_EQ(cancelled->GetStatus(), 0);
    EXPECT_EQ(Described("After", kProjectEditExisting), "<no edit>");
    CNBRequestAdminSaveEditProject save;
    // A valid mode is needed here, since an unknown one would be answered with 0 before the
    // missing copy is noticed.
    save.m_nEditMode = kProjectEditExisting;
    save.m_project.m_strDescription = "Saved";
    auto saved = Answer<CNBRequestAdminSaveEditProjectResp>(save);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetStatus(), 7);
    // Cancel without an edit is no fault either.
    EXPECT_EQ(m_session.HandleRequest(cancel)->GetStatus(), 0);
}

}  // namespace nb_admin_session_project_edit_test
