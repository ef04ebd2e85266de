// The administration program's project dialog over loopback, on the servers
// make run starts: a native project begun, changed and saved, which the
// running server then loads; a refused save corrected without beginning
// again; the local administrator refused; a database the list let go added
// back. Each case leaves the server's projects as it found them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "messages/admin/rdbms_messages.h"
#include "messages/admin/server_log_messages.h"
#include "model/serverdb/db_project.h"
#include "server/serverdb/db_list.h"
#include "tests/server/admin_client.h"

namespace nb_admin_project_edit_end_to_end_test {

using namespace nb_admin_client;

// The helpers here each send one request through m_pAdmin, which the base suite provides. Begin
// opens an edit on the server, Update replaces its working copy and Save stores the project. They
// return the raw answer, so that a case can check a refusal's status and text as well as a
// success.
class AdminProjectEditEndToEndTest : public AdministratorSuite {
protected:
    // The pointer is borrowed and lives no longer than the answer. A wrong type records a failure
    // but does not stop the case, so the caller still has to assert that the pointer is not null.
    template <class Response>
    static Response* As(const std::unique_ptr<CNBRequest>& answer) {
        auto* typed = dynamic_cast<Response*>(answer.get());
        EXPECT_NE(typed, nullptr) << "status " << static_cast<int>(CAdminClient::Status(answer));
        return typed;
    }
    // The default of -1 stands for no stored project, and is also the record ID a new project
    // shows. Only editing an existing project passes a real one.
    std::unique_ptr<CNBRequest> Begin(int32_t mode, int32_t projectId = -1) {
        CNBRequestAdminAddEditProject begin;
        begin.m_nEditMode = mode;
        begin.m_nProjectId = projectId;
        return m_pAdmin->Ask(begin);
    }
    std::unique_ptr<CNBRequest> Update(const CNBDbProject& project, int32_t mode) {
        CNBRequestAdminUpdateEditProject update;
        NBCopyIntoThroughWire(project, update.m_project);
        update.m_nEditMode = mode;
        return m_pAdmin->Ask(update);
    }
    // With keep set, the server stores the working copy it already holds and not the project sent
    // along.
    std::unique_ptr<CNBRequest> Save(const CNBDbProject& project, int32_t mode, bool keep = false) {
        CNBRequestAdminSaveEditProject save;
        NBCopyIntoThroughWire(project, save.m_project);
        save.m_nEditMode = mode;
        save.m_bKeepWorkingCopy = keep;
        return m_pAdmin->Ask(save);
    }
    // Only the description and directory are filled in. The rest stays as the constructor leaves
    // it, which the cases rely on for a native project.
    static std::unique_ptr<CNBDbProject> Native(const char* description, const char* directory) {
        auto project = std::make_unique<CNBDbProject>();
        project->m_strDescription = description;
        project->m_strDirectory = directory;
        return project;
    }

    // Gives null after recording a failure when the answer holds no list, so callers test the
    // pointer before they loop.
    std::unique_ptr<CNBRequestDataBaseListResp> List() {
        std::unique_ptr<CNBRequest> answer = m_pAdmin->AskType(kMsgTypeDataBaseList);
        EXPECT_EQ(CAdminClient::Status(answer), 0);
        auto* list = dynamic_cast<CNBRequestDataBaseListResp*>(answer.get());
        if (list == nullptr || !list->m_projects) {
            ADD_FAILURE() << "no project list";
            return nullptr;
        }
        // Released only after the type is known. Until then answer still owns the object and frees
        // it on the early return.
        answer.release();
        return std::unique_ptr<CNBRequestDataBaseListResp>(list);
    }
    // The listed project of that description, -1 when there is none.
    int32_t FindId(const char* description) {
        auto list = List();
        for (ArrayIndexT i = 1; list && i <= list->m_projects->GetCount(); ++i) {
            const CNBDbProject* project = list->m_projects->GetProjectAt(i);
            // The whole description has to match. Of two projects with the same one, the first in
            // the list wins.
            if (project->m_strDescription.Compare(description) == 0) {
                return project->GetRecordID();
            }
        }
        return -1;
    }
    // Loading goes on after the save is answered, so this asks for a new list every 100 ms, up to
    // 300 times: about 30 seconds plus the requests. The status returned is the first that is
    // neither waiting nor loading, and it may be a failed load. A project that is not listed or
    // never settles gives -1.
    int32_t SettledLoadStatus(const char* description) {
        for (int attempt = 0; attempt < 300; ++attempt) {
            auto list = List();
            for (ArrayIndexT i = 1; list && i <= list->m_projects->GetCount(); ++i) {
                const CNBDbProject* project = list->m_projects->GetProjectAt(i);
                if (project->m_strDescription.Compare(description) == 0 &&
                    project->m_nLoadStatus != kLoadStatusWaiting &&
                    project->m_nLoadStatus != kLoadStatusLoading) {
                    return project->m_nLoadStatus;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }
    // The definition removed from the list, its database left on disk.
    void Remove(const char* description) {
        const int32_t id = FindId(description);
        // Without this stop the cast below would turn -1 into record ID 4294967295.
        ASSERT_NE(id, -1) << description;
        CNBRequestDeleteDataBase remove;
        remove.m_recordIds.AppendItem(static_cast<uint32_t>(id));
        ASSERT_EQ(CAdminClient::Status(m_pAdmin->Ask(remove)), 0);
        EXPECT_EQ(FindId(description), -1);
    }
    // Meant for the moment after an edit has ended, when the answer should be 7. With an edit
    // still open it would overwrite that edit's working copy.
    uint8_t UpdateStatusWithoutEdit() {
        return CAdminClient::Status(Update(*Native("Nothing", "Nothing"), kProjectEditNew));
    }
};

TEST_F(AdminProjectEditEndToEndTest, DialogCreatesANativeProjectThatLoads) {
    std::unique_ptr<CNBRequest> begun = Begin(kProjectEditNew);
    ASSERT_EQ(CAdminClient::Status(begun), 0) << CAdminClient::Text(begun);
    auto* dialog = As<CNBRequestAdminAddEditProjectResp>(begun);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_project.GetRecordID(), -1);
    EXPECT_FALSE(dialog->m_bProjectPathsAllowed);
    EXPECT_FALSE(dialog->m_bRDBMSProjectsDestroyable);
    EXPECT_TRUE(dialog->m_bUnused);

    std::unique_ptr<CNBDbProject> typed = Native("Dialog", "Dialog");
    typed->m_strNotes = "made in the dialog";
    std::unique_ptr<CNBRequest> updated = Update(*typed, kProjectEditNew);
    ASSERT_EQ(CAdminClient::Status(updated), 0) << CAdminClient::Text(updated);
    auto* shown = As<CNBRequestAdminUpdateEditProjectResp>(updated);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->m_project.m_strDirectory.GetText(), "Dialog");

    // Without keep the project sent is the one stored, so the whole definition goes along again
    // although the update already carried it.
    std::unique_ptr<CNBRequest> saved = Save(*typed, kProjectEditNew);
    ASSERT_EQ(CAdminClient::Status(saved), 0) << CAdminClient::Text(saved);
    // The lock file is expected as soon as the save is answered. Only the loading has to be waited
    // for.
    EXPECT_TRUE(std::filesystem::exists(ProjectFolder("Dialog/OWNERLCK.NBT")));
    EXPECT_EQ(SettledLoadStatus("Dialog"), kLoadStatusLoaded) << s_pServers->Log();
    // The saved edit is over.
    EXPECT_EQ(UpdateStatusWithoutEdit(), 7);

    // Mode 2 edits the stored definition; the kind and directory stay.
    const int32_t id = FindId("Dialog");
    std::unique_ptr<CNBRequest> editing = Begin(kProjectEditExisting, id);
    ASSERT_EQ(CAdminClient::Status(editing), 0) << CAdminClient::Text(editing);
    auto* stored = As<CNBRequestAdminAddEditProjectResp>(editing);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->m_project.m_strNotes.GetText(), "made in the dialog");
    std::unique_ptr<CNBDbProject> changed = Native("Dialog edited", "Elsewhere");
    changed->m_strNotes = "edited in the dialog";
    std::unique_ptr<CNBRequest> edited = Save(*changed, kProjectEditExisting);
    ASSERT_EQ(CAdminClient::Status(edited), 0) << CAdminClient::Text(edited);
    auto* editAnswer = As<CNBRequestAdminSaveEditProjectResp>(edited);
    ASSERT_NE(editAnswer, nullptr);
    // Nothing here makes a folder called Elsewhere. As the directory stays, this speaks of Dialog,
    // which the first save created.
    EXPECT_TRUE(editAnswer->m_bDirectoryExists);
    EXPECT_EQ(FindId("Dialog edited"), id);
    EXPECT_EQ(SettledLoadStatus("Dialog edited"), kLoadStatusLoaded);

    // The list knows the project only by its new description now; Remove would not find the old
    // one.
    Remove("Dialog edited");
}

TEST_F(AdminProjectEditEndToEndTest, RefusedSaveKeepsTheEditForTheCorrectedOne) {
    // The only Begin of this case. Each refused save below has to leave the edit open for the next
    // one.
    ASSERT_EQ(CAdminClient::Status(Begin(kProjectEditNew)), 0);
    struct Case {
        const char* description;
        const char* directory;
        uint8_t status;
        const char* text;
    };
    // Each row is wrong in one way. The first has a good directory but a description that starts
    // with a blank, the second a good description but a directory of two dots. The third is
    // answered 28 with no text, and the empty string pins that too.
    const Case cases[] = {
        {" Spaced", "Corrected", 11, "The description is invalid."},
        {"Corrected", "..", 11,
         "A directory name cannot contain any of the following characters:<BR>&nbsp;&nbsp;&nbsp;"
         "\\ / : * ? \" < > |"},
        {"Corrected", "Default", 28, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<CNBRequest> refused =
            Save(*Native(c.description, c.directory), kProjectEditNew);
        EXPECT_EQ(CAdminClient::Status(refused), c.status);
        EXPECT_EQ(CAdminClient::Text(refused), c.text);
        EXPECT_TRUE(refused->HasFlag(kMsgFlagError));
    }
    // The first row named this directory, so the check shows that a refused save creates nothing
    // on disk.
    EXPECT_FALSE(std::filesystem::exists(ProjectFolder("Corrected")));
    // The last refused definition is the working copy; corrected, it is saved as it stands.
    ASSERT_EQ(CAdminClient::Status(Update(*Native("Corrected", "Corrected"), kProjectEditNew)), 0);
    // The project sent is empty on purpose. If the server stored it and not the working copy, no
    // project called Corrected would turn up, and the wait below would end with -1.
    std::unique_ptr<CNBRequest> saved = Save(*Native("", ""), kProjectEditNew, true);
    ASSERT_EQ(CAdminClient::Status(saved), 0) << CAdminClient::Text(saved);
    EXPECT_EQ(SettledLoadStatus("Corrected"), kLoadStatusLoaded) << s_pServers->Log();
    Remove("Corrected");
}

TEST_F(AdminProjectEditEndToEndTest, LocalAdministratorSaveIsRefusedAndDropsTheEdit) {
    // One administrator at a time: the named one steps aside.
    EXPECT_EQ(m_pAdmin->LogOff(), 0);
    m_pAdmin = std::make_unique<CAdminClient>(Port());
    ASSERT_EQ(CAdminClient::Status(m_pAdmin->LogOn("", LocalPassword())), 0);
    // The local administrator may begin an edit; it is the save that is refused.
    ASSERT_EQ(CAdminClient::Status(Begin(kProjectEditNew)), 0);
    std::unique_ptr<CNBRequest> refused = Save(*Native("Local", "Local"), kProjectEditNew);
    EXPECT_EQ(CAdminClient::Status(refused), 129);
    EXPECT_TRUE(refused->HasFlag(kMsgFlagError));
    // Unlike the refusals for a bad description or directory, this one ends the edit, so an update
    // now finds none.
    EXPECT_EQ(UpdateStatusWithoutEdit(), 7);
    EXPECT_FALSE(std::filesystem::exists(ProjectFolder("Local")));
}

TEST_F(AdminProjectEditEndToEndTest, AddExistingTakesBackADatabaseTheListLetGo) {
    ASSERT_EQ(CAdminClient::Status(Begin(kProjectEditNew)), 0);
    std::unique_ptr<CNBRequest> made = Save(*Native("Returning", "Returning"), kProjectEditNew);
    ASSERT_EQ(CAdminClient::Status(made), 0) << CAdminClient::Text(made);
    ASSERT_EQ(SettledLoadStatus("Returning"), kLoadStatusLoaded) << s_pServers->Log();
    // Takes the project off the list but leaves its folder, and that folder is what the rest of
    // the case adds back.
    Remove("Returning");

    // Mode 3 offers the directory the list let go.
    std::unique_ptr<CNBRequest> begun = Begin(kProjectEditAddExisting);
    ASSERT_EQ(CAdminClient::Status(begun), 0) << CAdminClient::Text(begun);
    auto* dialog = As<CNBRequestAdminAddEditProjectResp>(begun);
    ASSERT_NE(dialog, nullptr);
    bool offered = false;
    for (int32_t i = 1; i <= dialog->m_directories.GetCount(); ++i) {
        // Once true, offered stays true whatever directories come after the match.
        offered = offered || dialog->m_directories.GetItemTextPtr(i)->Compare("Returning") == 0;
    }
    EXPECT_TRUE(offered);

    // A directory with no database in it is no project to add.
    std::unique_ptr<CNBRequest> missing = Save(*Native("Missing", "NeverMade"), 3);
    EXPECT_NE(CAdminClient::Status(missing), 0);
    // The directory picks the database, and the description is free to differ: the project comes
    // back as Returned from the folder Returning.
    std::unique_ptr<CNBRequest> added = Save(*Native("Returned", "Returning"), 3);
    ASSERT_EQ(CAdminClient::Status(added), 0) << CAdminClient::Text(added);
    auto* answer = As<CNBRequestAdminSaveEditProjectResp>(added);
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->m_bDirectoryExists);
    EXPECT_EQ(SettledLoadStatus("Returned"), kLoadStatusLoaded) << s_pServers->Log();

    // The same database a second time would be loaded twice.
    ASSERT_EQ(CAdminClient::Status(Begin(kProjectEditAddExisting)), 0);
    // The description Twice is not in use, so the refusal can only come from the directory,
    // although its text speaks of the name.
    std::unique_ptr<CNBRequest> twice = Save(*Native("Twice", "Returning"), 3);
    EXPECT_EQ(CAdminClient::Status(twice), 16);
    EXPECT_EQ(CAdminClient::Text(twice),
              "A project with the specified name already exists on the server.");
    // The refused save left its edit open. The cancel closes it and is answered 0 because there
    // was one to close.
    ASSERT_EQ(CAdminClient::Status(m_pAdmin->AskType(kMsgTypeAdminCancelEditProject)), 0);
    Remove("Returned");
}

}  // namespace nb_admin_project_edit_end_to_end_test
