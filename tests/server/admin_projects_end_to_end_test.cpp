// The administration program's project definitions over loopback, on the
// servers make run starts: a native project created, loaded by the running
// server, edited, reordered, activated, refused a destroy and deleted; the
// refusals of a creation; the local administrator's refusals. Each case
// leaves the server's projects as it found them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "messages/admin/rdbms_messages.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "server/serverdb/db_list.h"
#include "tests/server/admin_client.h"

namespace nb_admin_projects_end_to_end_test {

using namespace nb_admin_client;

// Sends project requests through one logged-on administration client and judges them by their
// status numbers and by listing the projects again. The fixture's List fetches an owned snapshot,
// Find looks up a definition inside it, and Create builds the creation request. Loading runs on
// after an answer has come, so SettledLoadStatus polls fresh lists until a load ends. The cases
// share the servers' definitions and project folders, so what one leaves on disk is visible to the
// next.
class CSwapRequest : public CNBRequestSwapDataBase {
public:
    // The fields belong to the base request, so they are assigned in the body; a derived class
    // cannot name them in its initializer list.
    CSwapRequest(int32_t first, int32_t second) {
        m_nFirst = first;
        m_nSecond = second;
    }
};

class AdminProjectsEndToEndTest : public AdministratorSuite {
protected:
    // Returns null after recording a failure when the answer is of another type or carries no
    // projects, so callers check the pointer before use. A nonzero status alone is recorded but
    // does not stop the cast from being tried.
    std::unique_ptr<CNBRequestDataBaseListResp> List() {
        std::unique_ptr<CNBRequest> answer = m_pAdmin->AskType(kMsgTypeDataBaseList);
        EXPECT_EQ(CAdminClient::Status(answer), 0);
        auto* list = dynamic_cast<CNBRequestDataBaseListResp*>(answer.get());
        if (list == nullptr || !list->m_projects) {
            ADD_FAILURE() << "no project list";
            return nullptr;
        }
        // Both pointers address the same object. The base pointer must let go before the typed one
        // takes over, or the list would be deleted twice.
        answer.release();
        return std::unique_ptr<CNBRequestDataBaseListResp>(list);
    }
    // The result points into the list passed in and is valid only while that list lives. Null
    // means that no description matches.
    static const CNBDbProject* Find(const CNBRequestDataBaseListResp& list, const char* name) {
        // Positions run from 1 to the count inclusive.
        for (ArrayIndexT i = 1; i <= list.m_projects->GetCount(); ++i) {
            const CNBDbProject* project = list.m_projects->GetProjectAt(i);
            if (project->m_strDescription.Compare(name) == 0) {
                return project;
            }
        }
        return nullptr;
    }
    // The project's load status once it is no longer waiting or loading.
    int32_t SettledLoadStatus(const char* name) {
        // 300 tries with a pause of 100 ms give a load about 30 seconds, plus the time of the
        // requests themselves.
        for (int attempt = 0; attempt < 300; ++attempt) {
            auto list = List();
            // A fresh list is needed on each try, because a snapshot does not follow the server.
            // The project pointer is used only within the try that owns its list.
            const CNBDbProject* project = list ? Find(*list, name) : nullptr;
            if (project == nullptr) {
                // Negative results stand apart from the load states: -1 for a failed list or a
                // name not in it, -2 for a load that did not settle in time.
                return -1;
            }
            if (project->m_nLoadStatus != kLoadStatusWaiting &&
                project->m_nLoadStatus != kLoadStatusLoading) {
                return project->m_nLoadStatus;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -2;
    }
    // Hands back the whole answer, since the refusal cases compare its text as well as its status.
    // The template id is sent even when no template is asked for.
    std::unique_ptr<CNBRequest> Create(const std::string& description, const std::string& directory,
                                       const std::string& notes = "", bool fromTemplate = false,
                                       int32_t templateId = 0) {
        CNBRequestCreateDataBase create;
        create.m_bFromTemplate = fromTemplate;
        create.m_nTemplateId = templateId;
        create.m_project.m_strDescription = description.c_str();
        create.m_project.m_strDirectory = directory.c_str();
        create.m_project.m_strNotes = notes.c_str();
        return m_pAdmin->Ask(create);
    }
};

TEST_F(AdminProjectsEndToEndTest, CreatedNativeProjectLoadsAndIsEditedMovedActivatedAndDeleted) {
    auto before = List();
    ASSERT_NE(before, nullptr);
    const CNBDbProject* standard = Find(*before, "Default");
    ASSERT_NE(standard, nullptr);
    const int32_t defaultId = standard->GetRecordID();
    // The baseline for the count after the delete.
    const int32_t defaultCount = before->m_projects->GetCount();
    EXPECT_FALSE(before->m_bProjectPathsAllowed);
    EXPECT_FALSE(before->m_bRDBMSProjectsDestroyable);
    EXPECT_EQ(before->m_nServerKind, 4);

    std::unique_ptr<CNBRequest> created = Create("Alpha", "Alpha", "first notes");
    ASSERT_EQ(CAdminClient::Status(created), 0) << CAdminClient::Text(created);
    // The database files are expected as soon as the creation is answered; only the load has to be
    // waited for.
    EXPECT_TRUE(std::filesystem::exists(ProjectFolder("Alpha/DEFECTS.NBT")));
    EXPECT_TRUE(std::filesystem::exists(ProjectFolder("Alpha/OWNERLCK.NBT")));
    EXPECT_EQ(SettledLoadStatus("Alpha"), kLoadStatusLoaded) << s_pServers->Log();
    // Another definition may not take the same directory.
    EXPECT_EQ(CAdminClient::Status(Create("Alpha again", "Alpha")), 28);

    // 83 edits the stored definition.
    auto listed = List();
    ASSERT_NE(listed, nullptr);
    const CNBDbProject* alpha = Find(*listed, "Alpha");
    ASSERT_NE(alpha, nullptr);
    // Copied out because the activation, destroy and delete requests name the project by id.
    const int32_t alphaId = alpha->GetRecordID();
    CNBRequestAddEditDataBase edit;
    // The listed record is const and owned by its list, so a copy is edited. It keeps the record
    // id and all other fields, and only the notes differ.
    std::unique_ptr<CNBDbProject> changed = alpha->Clone();
    changed->m_strNotes = "edited notes";
    // Ownership passes to the request's list, so the local pointer has to release the copy.
    edit.m_projects.AddInListOrder(changed.release());
    std::unique_ptr<CNBRequest> edited = m_pAdmin->Ask(edit);
    ASSERT_EQ(CAdminClient::Status(edited), 0) << CAdminClient::Text(edited);
    auto* editAnswer = dynamic_cast<CNBRequestAddEditDataBaseResp*>(edited.get());
    ASSERT_NE(editAnswer, nullptr);
    EXPECT_TRUE(editAnswer->m_bDirectoryExists);

    // 85 exchanges the places of the two, and back.
    const int16_t defaultOrder = Find(*listed, "Default")->m_nListOrder;
    // Both orders are read before the exchange. If Default stood at 1 and Alpha at 2, the next
    // list must show Default at 2 and Alpha at 1.
    const int16_t alphaOrder = alpha->m_nListOrder;
    CSwapRequest swap(defaultId, alphaId);
    ASSERT_EQ(CAdminClient::Status(m_pAdmin->Ask(swap)), 0);
    auto swapped = List();
    ASSERT_NE(swapped, nullptr);
    // Shows that the edit was stored and that the exchange kept it.
    EXPECT_EQ(Find(*swapped, "Alpha")->m_strNotes.Compare("edited notes"), 0);
    EXPECT_EQ(Find(*swapped, "Default")->m_nListOrder, alphaOrder);
    EXPECT_EQ(Find(*swapped, "Alpha")->m_nListOrder, defaultOrder);
    // An exchange undoes itself, so sending the same request again restores the first order.
    ASSERT_EQ(CAdminClient::Status(m_pAdmin->Ask(swap)), 0);

    // 317 switches it off and on again; the ids of no project are skipped.
    for (const bool active : {false, true}) {
        CNBWebAdminActivateProjectsRequest activate;
        activate.m_projectIds.AppendItem(static_cast<uint32_t>(alphaId));
        activate.m_projectIds.AppendItem(999999u);
        activate.m_bActive = active;
        EXPECT_EQ(CAdminClient::Status(m_pAdmin->Ask(activate)), 0);
        auto now = List();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(Find(*now, "Alpha")->m_bActive, active);
    }
    // The loop ends with the project active, so it must come back to loaded; the wait covers a
    // load still under way.
    EXPECT_EQ(SettledLoadStatus("Alpha"), kLoadStatusLoaded);

    // A native project is never destroyed.
    CNBRequestDestroyRDBMSProject destroy;
    destroy.m_recordIds.AppendItem(static_cast<uint32_t>(alphaId));
    EXPECT_EQ(CAdminClient::Status(m_pAdmin->Ask(destroy)), 6);

    // 84 removes the definition and leaves its database, which 98 then offers.
    CNBRequestDeleteDataBase remove;
    remove.m_recordIds.AppendItem(static_cast<uint32_t>(alphaId));
    // An id without a project does not spoil the request: the answer is still 0 and Alpha is
    // removed.
    remove.m_recordIds.AppendItem(999999u);
    EXPECT_EQ(CAdminClient::Status(m_pAdmin->Ask(remove)), 0);
    auto after = List();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(Find(*after, "Alpha"), nullptr);
    EXPECT_EQ(after->m_projects->GetCount(), defaultCount);
    EXPECT_TRUE(std::filesystem::exists(ProjectFolder("Alpha/DEFECTS.NBT")));
    std::unique_ptr<CNBRequest> addable = m_pAdmin->AskType(kMsgTypeAddDBList);
    ASSERT_EQ(CAdminClient::Status(addable), 0);
    auto* directories = dynamic_cast<CNBRequestAddDBListResp*>(addable.get());
    ASSERT_NE(directories, nullptr);
    ASSERT_TRUE(directories->m_list);
    // Only Alpha's folder lacks a definition now; Default's is still in the list and so is not
    // offered.
    ASSERT_EQ(directories->m_list->GetCount(), 1);
    EXPECT_EQ(directories->m_list->GetItemId(1), 1);
    EXPECT_STREQ(directories->m_list->GetItemTextPtr(1)->GetText(), "Alpha");
}

TEST_F(AdminProjectsEndToEndTest, CreationRefusalsAnswerWithTheirTexts) {
    const char kNames[] =
        "A directory name cannot contain any of the following characters:<BR>&nbsp;&nbsp;&nbsp;"
        "\\ / : * ? \" < > |";
    // <server>/NBDbs/<name>/StyleSheets/Distribution at 248 characters.
    const std::string fixed = ProjectFolder("/StyleSheets/Distribution");
    // The subtraction below is unsigned: a fixed part longer than 248 would wrap round to a huge
    // length.
    ASSERT_LT(fixed.size(), 248u);
    // With a fixed part of 100 characters the name gets 148, which makes the full path exactly
    // 248.
    const std::string tooLong(248 - fixed.size(), 'L');
    struct Case {
        std::string description;
        std::string directory;
        std::string notes;
        uint8_t status;
        const char* text;
    };
    // Each row spoils one field and keeps the others acceptable, so the answer can be traced to
    // that field. The numbered directory names show which row left a folder behind, if one did.
    const Case cases[] = {
        {std::string(33, 'd'), "Refused1", "", 11, "The description is invalid."},
        {" Leading", "Refused2", "", 11, "The description is invalid."},
        {"", "Refused3", "", 11, "The description is invalid."},
        {"No directory", "", "", 11, "The directory name is invalid."},
        {"Spaced directory", " Refused4", "", 11, "The directory name is invalid."},
        {"Long notes", "Refused5", std::string(256, 'n'), 11, "The notes are invalid."},
        {"Parent", "..", "", 11, kNames},
        {"Hidden", ".Refused6", "", 11, kNames},
        {"Slash", "Refused7/sub", "", 11, kNames},
        {"Backslash", "Refused8\\sub", "", 11, kNames},
        {"Colon", "C:Refused9", "", 11, kNames},
        {"Star", "Refused*10", "", 11, kNames},
        {"Path without paths", "/tmp/Refused11", "", 11, kNames},
        {"Long", tooLong, "", 220, ""},
        {"Taken", "Default", "", 28, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description + " in " + c.directory);
        std::unique_ptr<CNBRequest> answer = Create(c.description, c.directory, c.notes);
        EXPECT_EQ(CAdminClient::Status(answer), c.status);
        // An empty text in a row is compared too: those refusals must come with a status alone.
        EXPECT_EQ(CAdminClient::Text(answer), c.text);
    }
    std::unique_ptr<CNBRequest> noTemplate = Create("From nothing", "Refused12", "", true, 999999);
    EXPECT_EQ(CAdminClient::Status(noTemplate), 11);
    EXPECT_EQ(CAdminClient::Text(noTemplate),
              "The specified project template record was not found.");
    // Nothing of these reached the disk or the list.
    for (const auto& entry : std::filesystem::directory_iterator(ProjectFolder(""))) {
        // Alpha is allowed because the delete in the first case leaves its folder on disk. The
        // iterator looks at the top level only, which is enough: Refused7/sub would show up as
        // Refused7.
        EXPECT_TRUE(entry.path().filename() == "Default" || entry.path().filename() == "Alpha")
            << entry.path();
    }
    auto list = List();
    ASSERT_NE(list, nullptr);
    // Only Default remains, which relies on the other cases having removed their definitions.
    EXPECT_EQ(list->m_projects->GetCount(), 1);
}

TEST_F(AdminProjectsEndToEndTest, LocalAdministratorIsRefusedAllButTheAddableListAndActivation) {
    // One administrator at a time: the named one steps aside.
    EXPECT_EQ(m_pAdmin->LogOff(), 0);
    // The fixture's client is gone from here on, so the rest of the case speaks through the local
    // one.
    m_pAdmin.reset();
    CAdminClient local(Port());
    // An empty login name with the local password logs on as the local administrator.
    ASSERT_EQ(CAdminClient::Status(local.LogOn("", LocalPassword())), 0);
    CNBRequestAddEditDataBase edit;
    CNBRequestDeleteDataBase remove;
    CSwapRequest swap(1, 2);
    CNBRequestCreateDataBase create;
    CNBRequestDestroyRDBMSProject destroy;
    // Names no project, so the accepted request has nothing to switch on or off.
    CNBWebAdminActivateProjectsRequest activate;
    CNBRequestGetAvailProjectsForRDBMS available;
    CBareRequest list(kMsgTypeDataBaseList);
    CBareRequest addable(kMsgTypeAddDBList);
    struct Case {
        // Not owned: the pointers refer to the requests above, which outlive the loop.
        CNBRequest* request;
        uint8_t status;
    };
    const Case cases[] = {
        {&list, 129},    {&edit, 129},      {&remove, 129}, {&swap, 129},   {&create, 129},
        {&destroy, 129}, {&available, 129}, {&addable, 0},  {&activate, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request->GetType());
        std::unique_ptr<CNBRequest> answer = local.Ask(*c.request);
        ASSERT_NE(answer, nullptr);
        // A refusal also answers under the type of its request, so it can be matched to what was
        // asked.
        EXPECT_EQ(answer->GetType(), c.request->GetType());
        EXPECT_EQ(CAdminClient::Status(answer), c.status);
        // The flag and the status must agree: set with 129, clear with 0.
        EXPECT_EQ(answer->HasFlag(kMsgFlagError), c.status != 0);
    }
    EXPECT_EQ(local.LogOff(), 0);
}

}  // namespace nb_admin_projects_end_to_end_test
