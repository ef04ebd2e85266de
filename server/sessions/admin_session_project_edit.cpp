// The administration session's project edit: the project dialog's working
// copy of one definition across its requests, begun, changed, saved or
// cancelled.

#include <filesystem>
#include <memory>

#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "messages/admin/rdbms_messages.h"
#include "model/items/wire_copy.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session_answers.h"

namespace nb_admin_session_project_edit {

// Keeps at most one project definition per session as a working copy in m_pEditedProject, which
// successive dialog requests build up before anything is stored. A begin resumes the copy if it
// fits the request and otherwise replaces it; an update merges the dialog's fields into it; a save
// validates it and passes it on to be created or listed; a cancel drops it. Begin and update
// answer through FillProjectDialog, so the dialog shows the copy as the server holds it. Update
// and save need an earlier begin. Status 0 means success, and the handlers turn exceptions into
// status 16.
constexpr uint8_t kNoProjectEdit = 7;

// A definition not saved yet.
std::unique_ptr<CNBDbProject> NewDefinition(int16_t projectType) {
    auto project = std::make_unique<CNBDbProject>();
    // Record id -1 marks a definition without a stored record; the begin handler uses it to tell a
    // new copy from that of an existing project.
    project->SetRecordID(-1);
    project->m_nProjectType = projectType;
    return project;
}

bool IsRDBMS(const CNBDbProject& project) {
    return project.m_nProjectType == CNBDbProject::kRDBMSProject;
}

}  // namespace nb_admin_session_project_edit

using namespace nb_admin_session_project_edit;
using nb_server_session::Answer;
using nb_server_session::Finish;
using nb_server_session::StartAnswer;

// ------------------------------------------------------------ helpers

void CNBAdminSession::DropProjectEdit() {
    m_pEditedProject.reset();
    // The template id goes with the copy. If 5 were left here, a plain new copy begun next would
    // pass for one made from template 5.
    m_nTemplateProjectId = -1;
}

// Fills the answers of begin and update, which share field names but not a class. The project is
// copied first, so the answer carries it even if a later step fails.
template <class Dialog>
uint8_t CNBAdminSession::FillProjectDialog(Dialog& answer, int32_t mode, bool stopAtFailure) {
    NBCopyIntoThroughWire(*m_pEditedProject, answer.m_project);
    answer.m_bProjectPathsAllowed = ReadSettingNumber("AllowPathForDB") != 0;
    CHalvornServerDB* serverDb = GetServerDB();
    if (serverDb == nullptr || !serverDb->ReadAllRDBMSConnectionsIntoList(&answer.m_connections)) {
        return 16;
    }
    if (mode != kProjectEditAddExisting) {
        return 0;
    }
    // The choice follows the kind the copy has now: a fresh copy is native and gets directories,
    // and an update that makes it RDBMS brings the lists per connection instead.
    if (!IsRDBMS(*m_pEditedProject)) {
        return serverDb->GetAvailableProjectDirectories(&answer.m_directories) ? 0
                                                                               : kUnknownFailure;
    }
    // The list counts from 1, so GetCount() itself is the last valid index.
    for (ArrayIndexT i = 1; i <= answer.m_connections.GetCount(); ++i) {
        const CNBDbRDBMSConnection* connection = answer.m_connections.GetConnectionAt(i);
        // Deleted connections get no entry. With connections A, B (deleted) and C, the second
        // entry of m_connectionProjects belongs to C.
        if (connection->IsDeleted()) {
            continue;
        }
        auto projects = std::make_unique<CNBDropdownData>();
        const uint8_t listed = GetAvailableProjectsForRDBMSConnection(*connection, *projects);
        // An update passes false, so one connection that cannot be listed does not fail the
        // answer. Its entry is still appended, which keeps the entries in step with the
        // connections.
        if (listed != 0 && stopAtFailure) {
            return listed;
        }
        answer.m_connectionProjects.Append(std::move(projects));
    }
    return 0;
}

// Replaces the connection inside the project by the stored one that m_nConnectionId names. An
// unreadable list, an unknown or deleted id and a failed copy all give kUnknownFailure.
uint8_t CNBAdminSession::CopyStoredConnection(CNBDbProject& project) {
    CHalvornServerDB* serverDb = GetServerDB();
    CNBDbRDBMSConnectionList connections;
    if (serverDb == nullptr || !serverDb->ReadAllRDBMSConnectionsIntoList(&connections)) {
        return kUnknownFailure;
    }
    const CNBDbRDBMSConnection* stored = connections.FindConnection(project.m_nConnectionId);
    if (stored == nullptr || stored->IsDeleted() ||
        !NBCopyIntoThroughWire(*stored, project.m_connection)) {
        return kUnknownFailure;
    }
    return 0;
}

// Saves a definition whose database is yet to be created. With keep set, the working copy is saved
// as it stands and sent is ignored; otherwise sent replaces it whole. The first step with a
// non-zero status ends the save.
uint8_t CNBAdminSession::SaveNewEditedProject(int32_t mode, const CNBDbProject& sent, bool keep,
                                              CNBString& message) {
    CNBDbProject& project = *m_pEditedProject;
    const bool fromTemplate = mode == kProjectEditFromTemplate;
    if (fromTemplate) {
        // The kind comes from whichever definition is about to be saved, as it may have changed
        // since the begin. Checking before sent is copied means that a refused template leaves the
        // working copy as it was.
        const int16_t type = keep ? project.m_nProjectType : sent.m_nProjectType;
        if (const uint8_t status = CheckProjectTemplate(m_nTemplateProjectId, type, message);
            status != 0) {
            return status;
        }
    }
    if (!keep) {
        NBCopyIntoThroughWire(sent, project);
        m_nProjectEditMode = mode;
    }
    uint8_t status = ValidateProjectDefinition(project, message);
    CNBString fullPath;
    if (status == 0) {
        status = BuildAndCheckProjectDirectory(project.m_strDirectory, fullPath, message);
    }
    if (status != 0) {
        return status;
    }
    // The copy may have taken over an id from sent, but what is created here is a new definition.
    project.SetRecordID(-1);
    project.SetDbPath(project.m_strDirectory.GetText());
    if (!IsRDBMS(project)) {
        return HandleAdminCreateNativeProjectRequest(project, fullPath, fromTemplate,
                                                     m_nTemplateProjectId);
    }
    // The connection as stored, not as the dialog shows it.
    if (!keep) {
        status = CopyStoredConnection(project);
    }
    // A kept copy arrives with status still 0 and uses the connection it already holds.
    return status != 0 ? status
                       : HandleAdminCreateODBCProjectRequest(project, fullPath, fromTemplate,
                                                             m_nTemplateProjectId, message);
}

// Saves a definition whose database exists already, either an edited project or one being added.
// The two modes merge sent differently and then share the validation and SaveAndListProject. On
// failure directoryExists keeps the caller's value.
uint8_t CNBAdminSession::SaveExistingEditedProject(int32_t mode, const CNBDbProject& sent,
                                                   bool& directoryExists, CNBString& message) {
    CNBDbProject& project = *m_pEditedProject;
    if (mode == kProjectEditExisting) {
        // Taken field by field, so that id, kind, directory, project name and connection stay as
        // they are in the copy, whatever sent holds for them.
        project.m_bActive = sent.m_bActive;
        project.m_bWebLogin = sent.m_bWebLogin;
        project.m_bOtherLogins = sent.m_bOtherLogins;
        project.m_bCompactAlways = sent.m_bCompactAlways;
        project.m_bCompactOnce = sent.m_bCompactOnce;
        project.m_strDescription = sent.m_strDescription;
        project.m_nListOrder = sent.m_nListOrder;
        project.m_strNotes = sent.m_strNotes;
    } else {
        NBCopyIntoThroughWire(sent, project);
        // An added database is a new definition, whatever id came with it.
        project.SetRecordID(-1);
        if (IsRDBMS(project)) {
            // The project name serves as the directory of an RDBMS project and replaces any
            // directory that was sent.
            project.m_strDirectory = project.m_strProjectName;
        }
        // Two definitions on one database would load it twice.
        CNBDbProjectList projects;
        CHalvornServerDB* serverDb = GetServerDB();
        // Without the stored definitions a duplicate could not be recognised, so a failed read
        // refuses the save.
        if (serverDb == nullptr || !serverDb->ReadAllDbProjectsIntoList(&projects)) {
            return kReadFailed;
        }
        if (!projects.IsProjectUnique(project)) {
            message = kProjectNameTakenText;
            return 16;
        }
        uint8_t status = 0;
        // The UUID lookup is handed nothing but the project, so the stored connection is put into
        // it first. The version is fetched for both kinds.
        if (IsRDBMS(project)) {
            status = CopyStoredConnection(project);
            if (status == 0) {
                status = GetProjectUUIDByProjectName(project);
            }
        }
        if (status == 0) {
            status = GetProjectVersionForAddExisting(project);
        }
        if (status != 0) {
            return status;
        }
    }
    if (const uint8_t status = ValidateProjectDefinition(project, message); status != 0) {
        return status;
    }
    CNBString directory;
    // An added RDBMS project is claimed in its database for this server.
    const uint8_t status =
        SaveAndListProject(project, directory, mode == kProjectEditAddExisting && IsRDBMS(project));
    if (status == 0) {
        // With an error_code, exists returns false instead of throwing when the path cannot be
        // examined, so a completed save is not reported as an exception.
        std::error_code error;
        directoryExists = std::filesystem::exists(directory.GetText(), error);
    }
    return status;
}

// ------------------------------------------------------------ handlers

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminAddEditProject(
    CNBRequest& request) {
    auto* begin = dynamic_cast<CNBRequestAdminAddEditProject*>(&request);
    if (begin == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBRequestAdminAddEditProjectResp>(request);
        const int32_t mode = begin->m_nEditMode;
        if (m_pEditedProject != nullptr) {
            // New and add-existing accept any copy with id -1, so the dialog can switch between
            // them. The other modes also compare the template or project id: while project 12 is
            // edited, a begin for 12 resumes, and one for 13 or for a new project does not.
            const bool isNew = m_pEditedProject->GetRecordID() == -1;
            const bool fits =
                ((mode == kProjectEditNew || mode == kProjectEditAddExisting) && isNew) ||
                (mode == kProjectEditFromTemplate && isNew &&
                 m_nTemplateProjectId == begin->m_nTemplateId) ||
                (mode == kProjectEditExisting &&
                 m_pEditedProject->GetRecordID() == begin->m_nProjectId);
            if (!fits) {
                // Happens before the new request is checked, so a refusal further down leaves no
                // earlier edit open.
                DropProjectEdit();
            }
        }
        if (m_pEditedProject == nullptr) {
            CNBString message;
            CNBDbProjectList projects;
            CHalvornServerDB* serverDb = GetServerDB();
            const bool needsList = mode == kProjectEditFromTemplate || mode == kProjectEditExisting;
            if (needsList &&
                (serverDb == nullptr || !serverDb->ReadAllDbProjectsIntoList(&projects))) {
                return Finish(std::move(response), 16);
            }
            if (mode == kProjectEditNew || mode == kProjectEditAddExisting) {
                m_pEditedProject = NewDefinition(CNBDbProject::kNativeProject);
            } else if (mode == kProjectEditFromTemplate) {
                const CNBDbProject* source = projects.FindProject(begin->m_nTemplateId);
                if (source == nullptr || source->IsDeleted() ||
                    CheckProjectTemplate(source->GetRecordID(), source->m_nProjectType, message) !=
                        0) {
                    return Finish(std::move(response), 16,
                                  message.IsEmpty() ? nullptr : message.GetText());
                }
                // Just the kind is taken from the template. Its id is remembered because the save
                // checks the template again and passes the id on for the creation.
                m_pEditedProject = NewDefinition(source->m_nProjectType);
                m_nTemplateProjectId = begin->m_nTemplateId;
            } else if (mode == kProjectEditExisting) {
                const CNBDbProject* source = projects.FindProject(begin->m_nProjectId);
                if (source == nullptr) {
                    return Finish(std::move(response), 16);
                }
                if (IsBusyForChange(source->m_nLoadStatus)) {
                    return Finish(std::move(response), kProjectBusy);
                }
                // The source belongs to a list that ends with this block, so the session needs a
                // copy of its own. Changes to it stay out of the stored definition until a save.
                m_pEditedProject = source->Clone();
                if (m_pEditedProject == nullptr) {
                    return Finish(std::move(response), 16);
                }
            } else {
                return Finish(std::move(response), 16);
            }
            m_nProjectEditMode = mode;
        }
        response->m_bRDBMSProjectsDestroyable = ReadSettingNumber("DestroyRDBMSProj") != 0;
        response->m_bUnused = true;
        // A failure here is reported, but the copy stays, and a repeated begin can resume it.
        const uint8_t status = FillProjectDialog(*response, mode, true);
        return Finish(std::move(response), status);
    } catch (...) {
        LogException("HandleAdminAddEditProject");
        return Answer(request, 16);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminUpdateEditProject(
    CNBRequest& request) {
    auto* update = dynamic_cast<CNBRequestAdminUpdateEditProject*>(&request);
    if (update == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBRequestAdminUpdateEditProjectResp>(request);
        if (m_pEditedProject == nullptr) {
            return Finish(std::move(response), kNoProjectEdit);
        }
        CNBDbProject& project = *m_pEditedProject;
        const CNBDbProject& sent = update->m_project;
        const bool existing = update->m_nEditMode == kProjectEditExisting;
        // An existing project keeps its kind.
        const int16_t type = existing ? project.m_nProjectType : sent.m_nProjectType;
        // Refused before the first field is written, so an unknown kind leaves the copy unchanged.
        if (type != CNBDbProject::kNativeProject && type != CNBDbProject::kRDBMSProject) {
            return Finish(std::move(response), 16);
        }
        project.m_strDescription = sent.m_strDescription;
        project.m_bActive = sent.m_bActive;
        project.m_bWebLogin = sent.m_bWebLogin;
        project.m_bOtherLogins = sent.m_bOtherLogins;
        project.m_strNotes = sent.m_strNotes;
        // Each kind takes its own fields, and a change of kind does not clear the others: a
        // directory sent while native is still in the copy after a switch to RDBMS.
        if (type == CNBDbProject::kNativeProject) {
            if (!existing) {
                project.m_strDirectory = sent.m_strDirectory;
            }
            project.m_bCompactAlways = sent.m_bCompactAlways;
            project.m_bCompactOnce = sent.m_bCompactOnce;
        } else if (!existing) {
            project.m_nConnectionId = sent.m_nConnectionId;
            project.m_strProjectName = sent.m_strProjectName;
        }
        project.m_nProjectType = type;
        project.SetModified();
        const uint8_t status = FillProjectDialog(*response, update->m_nEditMode, false);
        return Finish(std::move(response), status);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminUpdateEditProject");
        return Answer(request, 16);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminSaveEditProject(
    CNBRequest& request) {
    auto* save = dynamic_cast<CNBRequestAdminSaveEditProject*>(&request);
    if (save == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBRequestAdminSaveEditProjectResp>(request);
        const int32_t mode = save->m_nEditMode;
        // A mode outside the range ends the edit with status 0, as a cancel would. The test relies
        // on these two constants being the lowest and the highest mode.
        if (mode < kProjectEditNew || mode > kProjectEditAddExisting) {
            DropProjectEdit();
            return Finish(std::move(response), 0);
        }
        // Comes before the test for a copy, so a local administrator gets this status whether or
        // not an edit is open.
        if (m_bLocalAdministrator) {
            DropProjectEdit();
            return Finish(std::move(response), kLocalAdminNoProjects);
        }
        if (m_pEditedProject == nullptr) {
            return Finish(std::move(response), kNoProjectEdit);
        }
        CNBString message;
        // The mode sent with the save picks the path, not the one recorded in m_nProjectEditMode.
        const uint8_t status =
            mode == kProjectEditNew || mode == kProjectEditFromTemplate
                ? SaveNewEditedProject(mode, save->m_project, save->m_bKeepWorkingCopy, message)
                : SaveExistingEditedProject(mode, save->m_project, response->m_bDirectoryExists,
                                            message);
        // A refused definition stays for the dialog to correct; a saved one,
        // or one the list would not take, is done with.
        if (status == 0 || status == kOlderVersion || status == kListFailed) {
            DropProjectEdit();
        }
        return Finish(std::move(response), status, message.IsEmpty() ? nullptr : message.GetText());
    } catch (...) {
        LogException("HandleAdminSaveEditProject");
        return Answer(request, 16);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminCancelEditProject(
    CNBRequest& request) {
    try {
        // No field of the request is read, so no cast is needed. Without an open edit this changes
        // nothing and the answer is still 0.
        DropProjectEdit();
        return Finish(StartAnswer<CNBRequestAdminCancelEditProjectResp>(request), 0);
    } catch (...) {
        LogException("HandleAdminCancelEditProject");
        return Answer(request, 16);
    }
}
