// The administration session's project definitions: the project list, adding,
// editing, reordering, activating, deleting and destroying projects, and
// creating a project with its database, natively or in an RDBMS.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "common/sync/mutex_mgr.h"
#include "messages/admin/rdbms_messages.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session_answers.h"
#include "serverbase/tables/storage_paths.h"

namespace nb_admin_session_projects {

// These handlers turn an administrator's request about project definitions into an answer with a
// one-byte status, zero for success, and sometimes a message. Adding, editing, activating and
// native creation end in SaveAndListProject, which writes the record and then updates the server's
// project list. Add/edit and activation hold the server database's lock and then the list's lock,
// and read the definitions again under both before judging them. Creation first runs a chain of
// checks on template, definition and directory. Deleting and destroying share one loop that
// differs by a flag.
constexpr uint8_t kInvalidDefinition = 11;
constexpr uint8_t kWrongKind = 6;
constexpr uint8_t kListLockTimeout = 106;
constexpr uint8_t kProjectActive = 222;
constexpr uint8_t kProjectInUse = 212;
constexpr uint8_t kFolderFailed = 27;
constexpr uint8_t kDirectoryExists = 28;
constexpr uint8_t kPathTooLong = 220;
// UpdateDbProjectInList reports this value when it could not place a project. ListingStatus turns
// it into kOlderVersion, and any other value into kListFailed.
constexpr int32_t kListReasonOlderVersion = 4;
constexpr int32_t kMaxStyleSheetPath = 248;

constexpr const char kPathCharsText[] =
    "A path name cannot contain any of the following characters:<BR>&nbsp;&nbsp;&nbsp;%s";
constexpr const char kNameCharsText[] =
    "A directory name cannot contain any of the following characters:<BR>&nbsp;&nbsp;&nbsp;%s";
// These two lists are spaced out for display in the refusal text. The test itself uses the
// unspaced sets in CheckDirectoryCharacters, so a change to one must be made to the other. A full
// path may hold '/' and ':', which a plain name may not.
constexpr const char kPathChars[] = "\\ * ? \" < > |";
constexpr const char kNameChars[] = "\\ / : * ? \" < > |";
constexpr const char kExceptionFormat[] = "Exception encountered in %s.";

// The cast to unsigned matters where char is signed: bytes of 0x80 and above, as in UTF-8 letters,
// would otherwise be negative and count as control bytes. 0x7F is tested apart because it lies
// above the 0x20 limit.
bool HasControlByte(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

// A "." or ".." component, or one starting with ".".
bool HasDotComponent(std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
        // The last component has no slash after it, so find gives npos and min turns that into the
        // text's length. For "a/.b" the first pass covers 0 to 1, the second starts at 2, finds
        // the dot and returns true.
        const size_t end = std::min(text.find('/', start), text.size());
        // An empty component, as before a leading slash or between two slashes, has end equal to
        // start. Testing that first also keeps text[start] within the text when start has reached
        // its end.
        if (end > start && text[start] == '.') {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The size test keeps the root "/" whole, while "/data//" becomes "/data". IsSameOrAncestor relies
// on this form, because it looks for the separating slash right after the candidate.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The character after the shared prefix must be a slash, or a sibling with a longer name would
// match. "/srv/nb" is an ancestor of "/srv/nb/data", where index 7 is '/', but not of "/srv/nbx".
// The length is compared first so that this index exists.
bool IsSameOrAncestor(const std::string& candidate, const std::string& of) {
    return candidate == "/" || candidate == of ||
           (of.size() > candidate.size() && of.compare(0, candidate.size(), candidate) == 0 &&
            of[candidate.size()] == '/');
}

}  // namespace nb_admin_session_projects

using namespace nb_admin_session_projects;
using nb_server_session::Answer;
using nb_server_session::Finish;
using nb_server_session::StartAnswer;

// ------------------------------------------------------------ helpers

bool CNBAdminSession::IsBusyForChange(int32_t status) {
    // kLoadStatusWaiting is left out on purpose of this set: a project still waiting to load may
    // be edited or activated, and IsBusyForRemoval adds that status to refuse its removal.
    return status == kLoadStatusLoading || status == kLoadStatusWaitingUpgrade ||
           status == kLoadStatusUpgrading || status == kLoadStatusWaitingConversion ||
           status == kLoadStatusConverting;
}

bool CNBAdminSession::IsBusyForRemoval(int32_t status) {
    return status == kLoadStatusWaiting || IsBusyForChange(status);
}

uint8_t CNBAdminSession::ListingStatus(bool placed, int32_t value) {
    // The reason value counts only when the project was not placed, so a placed project gives 0
    // whatever the value holds.
    if (placed) {
        return 0;
    }
    return value == kListReasonOlderVersion ? kOlderVersion : kListFailed;
}

void CNBAdminSession::LogException(const char* place) {
    CNBString text;
    // The 40 added to the name's length covers the 26 fixed characters of the format with room to
    // spare.
    text.Format(static_cast<int32_t>(std::strlen(place)) + 40, kExceptionFormat, place);
    LogServerMessage(kLogError, text.GetText());
}

// A missing link, a setting that cannot be read and text that does not start with a number all
// give 0, so callers treat an absent setting as switched off.
int32_t CNBAdminSession::ReadSettingNumber(const char* name) {
    CNBString value;
    if (m_pLink == nullptr || !m_pLink->ReadSetting(name, value)) {
        return 0;
    }
    return std::atoi(value.GetText());
}

bool CNBAdminSession::CheckDirectoryCharacters(const CNBString& directory, CNBString& message) {
    const std::string_view text(directory.GetText(), directory.GetLength());
    // The text is taken as a full path when the setting is exactly 1 and the text starts with a
    // slash. Otherwise it is judged as a single folder name, in which any slash is refused.
    const bool fullPath =
        ReadSettingNumber("AllowPathForDB") == 1 && !text.empty() && text.front() == '/';
    // The two forms differ in the last test: "/data/a:b" passes as a full path, while "a:b" is
    // refused as a name. Control bytes and components starting with a dot are refused in both.
    bool refused =
        HasControlByte(text) || HasDotComponent(text) ||
        text.find_first_of(fullPath ? "\\*?\"<>|" : "\\/:*?\"<>|") != std::string_view::npos;
    if (!refused && fullPath) {
        // Normalising works on the text alone and folds doubled slashes, so that "/srv//nb"
        // compares equal to "/srv/nb".
        const std::string normal = WithoutTrailingSlash(
            std::filesystem::path(std::string(text)).lexically_normal().string());
        CHalvornServerDB* serverDb = GetServerDB();
        const std::string server =
            serverDb != nullptr ? WithoutTrailingSlash(serverDb->GetServerDirectory().GetText())
                                : std::string();
        // A project may not take the server directory itself or a folder above it. With the server
        // in "/srv/nb", "/srv" is refused, while "/srv/nb/p1" and "/data/p1" pass. Without a
        // server database the comparison text is empty and just "/" is refused.
        refused = IsSameOrAncestor(normal, server);
    }
    if (!refused) {
        return true;
    }
    message.Format(255, fullPath ? kPathCharsText : kNameCharsText,
                   fullPath ? kPathChars : kNameChars);
    return false;
}

uint8_t CNBAdminSession::BuildAndCheckProjectDirectory(const CNBString& directory,
                                                       CNBString& fullPath, CNBString& message) {
    // The path is emptied first so that a refusal of the characters does not leave the caller with
    // an earlier value.
    fullPath.Assign("");
    if (!CheckDirectoryCharacters(directory, message)) {
        return kInvalidDefinition;
    }
    CHalvornServerDB* serverDb = GetServerDB();
    if (serverDb == nullptr) {
        return kUnknownFailure;
    }
    const CNBString& server = serverDb->GetServerDirectory();
    std::string text = directory.GetText();
    // This repeats the test in CheckDirectoryCharacters and must stay in step with it, since the
    // characters were judged by the form chosen there. The text is known not to be empty here, so
    // reading the last character below is valid.
    if (ReadSettingNumber("AllowPathForDB") == 1 && !text.empty() && text.front() == '/') {
        fullPath.Assign(text.c_str());
        if (fullPath.GetAt(fullPath.GetLength() - 1) != '/') {
            fullPath.AppendChar('/');
        }
    } else {
        CNBString folder;
        BuildProjectDirectoryPath(server.GetText(), "", folder);
        if (!CreateNewProjectDirectory(folder.GetText(), true, nullptr)) {
            return kFolderFailed;
        }
        // Dots and spaces at the end are dropped before the path is built, so "Plans. " gives
        // "Plans". A name made of spaces alone passes the character test but ends up empty here,
        // and is refused with the same text.
        while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
            text.pop_back();
        }
        if (text.empty()) {
            message.Format(255, kNameCharsText, kNameChars);
            return kInvalidDefinition;
        }
        BuildProjectDirectoryPath(server.GetText(), text.c_str(), fullPath);
    }
    // The length limit is applied to a path below the project's directory, not to the directory
    // itself. "Distribution" adds 12 characters, so a style sheet directory of 235 passes with 247
    // and one of 236 is refused with 248.
    CNBString styleSheets;
    BuildStyleSheetDirectoryPath(styleSheets, fullPath.GetText(), "");
    if (styleSheets.GetLength() + static_cast<int32_t>(std::strlen("Distribution")) >=
        kMaxStyleSheetPath) {
        return kPathTooLong;
    }
    // The overload with an error code does not throw. A lookup that fails counts as no directory
    // found.
    std::error_code error;
    if (std::filesystem::exists(fullPath.GetText(), error)) {
        return kDirectoryExists;
    }
    return 0;
}

uint8_t CNBAdminSession::ValidateProjectDefinition(const CNBDbProject& project,
                                                   CNBString& message) {
    // The empty test comes first, so the first character is read only from text that has one. A
    // leading space is refused, a trailing one is not.
    const auto refusedText = [](const CNBString& text, int32_t longest) {
        return text.IsEmpty() || text.GetLength() > longest || text.GetAt(0) == ' ';
    };
    const char* fault = nullptr;
    // The first fault found decides the message. An RDBMS project is judged by its project name,
    // up to 32 characters, and other types by their directory, up to 255. Notes may have up to 255
    // characters.
    if (refusedText(project.m_strDescription, 32)) {
        fault = "The description is invalid.";
    } else if (project.m_nProjectType != CNBDbProject::kRDBMSProject &&
               refusedText(project.m_strDirectory, 255)) {
        fault = "The directory name is invalid.";
    } else if (project.m_nProjectType == CNBDbProject::kRDBMSProject &&
               refusedText(project.m_strProjectName, 32)) {
        fault = "The directory name is invalid.";
    } else if (project.m_strNotes.GetLength() >= 256) {
        fault = "The notes are invalid.";
    }
    if (fault != nullptr) {
        message.Assign(fault);
        return kInvalidDefinition;
    }
    // RDBMS definitions skip the character test here. During creation
    // BuildAndCheckProjectDirectory still applies it to the directory of both kinds.
    if (project.m_nProjectType != CNBDbProject::kRDBMSProject &&
        !CheckDirectoryCharacters(project.m_strDirectory, message)) {
        return kInvalidDefinition;
    }
    return 0;
}

uint8_t CNBAdminSession::SaveAndListProject(CNBDbProject& project, CNBString& directory,
                                            bool claimRow) {
    CHalvornServerDB* serverDb = GetServerDB();
    if (serverDb == nullptr || serverDb->SaveDbProjectRecord(&project, directory) == -1) {
        return kUnknownFailure;
    }
    // A definition that cannot claim its row would list a project another
    // server may own.
    if (const uint8_t claimed = claimRow ? SetProjectServerUUIDByProjectName(project) : 0;
        claimed != 0) {
        // The record was saved just above, so it is deleted again before the claim's status is
        // returned. The false stands where DeleteListedProjects passes its destroy flag: this
        // takes back the definition and does not ask for destruction.
        CNBString removed;
        serverDb->DeleteDbProjectRecord(project.GetRecordID(), removed, false,
                                        project.m_strProjectUUID.GetText());
        return claimed;
    }
    bool placed = false;
    int32_t value = 0;
    // The list is updated after the record is stored. If the project cannot be placed, the caller
    // gets a nonzero status, but nothing here takes the saved record back.
    serverDb->UpdateDbProjectInList(&project, placed, value);
    return ListingStatus(placed, value);
}

uint8_t CNBAdminSession::CheckProjectTemplate(int32_t templateId, int16_t projectType,
                                              CNBString& message) {
    CHalvornServerDB* serverDb = GetServerDB();
    CNBDbProjectList projects;
    if (serverDb == nullptr || !serverDb->ReadAllDbProjectsIntoList(&projects)) {
        return kReadFailed;
    }
    // The pointer leads into the local list, so it must not outlive this method. The tests below
    // use it in order: the template must exist, need no upgrade and be of the same type as the new
    // project.
    const CNBDbProject* source = projects.FindProject(templateId);
    if (source == nullptr) {
        message = "The specified project template record was not found.";
    } else if (source->m_bNeedsUpgrade) {
        message = "The selected project must be upgraded before it can be used as a template.";
    } else if (source->m_nProjectType != projectType) {
        message = projectType == CNBDbProject::kRDBMSProject
                      ? "You cannot create an RDBMS project from a non-RDBMS project template."
                      : "You cannot create a native project from a non-native project template.";
    } else {
        return 0;
    }
    return kInvalidDefinition;
}

uint8_t CNBAdminSession::HandleAdminCreateNativeProjectRequest(CNBDbProject& project,
                                                               const CNBString& fullPath,
                                                               bool fromTemplate,
                                                               int32_t templateId) {
    try {
        CHalvornServerDB* serverDb = GetServerDB();
        if (serverDb == nullptr) {
            return kUnknownFailure;
        }
        // The database is built before the definition is saved, so a failed build returns its own
        // status and no record is written for it.
        const uint8_t built = serverDb->CreateNewProject(fullPath.GetText(), fromTemplate,
                                                         templateId, GetLoginText().GetText());
        if (built != 0) {
            return built;
        }
        CNBString directory;
        return SaveAndListProject(project, directory);
    } catch (...) {
        // Catching here logs this method's name. The calling handler then gets a plain status and
        // its own catch is not reached.
        LogException("HandleAdminCreateNativeProjectRequest");
        return 16;
    }
}

uint8_t CNBAdminSession::DeleteListedProjects(CNBRequest& request, bool destroy) {
    auto* listed = dynamic_cast<CNBRecordIdsRequest*>(&request);
    CHalvornServerDB* serverDb = GetServerDB();
    CNBDbProjectList projects;
    if (listed == nullptr || serverDb == nullptr ||
        !serverDb->ReadAllDbProjectsIntoList(&projects)) {
        return kReadFailed;
    }
    // A refused project does not end the loop, and the status keeps the latest failure. With ids
    // 3, 5 and 7 where 5 is busy, deletion is still tried for 3 and 7 and the answer is
    // kProjectBusy. An id without a definition is passed over and leaves the status alone.
    uint8_t status = 0;
    const CAdvDynamicArray& ids = listed->m_recordIds;
    // The id arrays and project lists count from 1, so the last index is GetCount() itself. An
    // empty list gives status 0.
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        CNBDbProject* project = projects.FindProject(ids.GetValue(i));
        if (project == nullptr) {
            continue;
        }
        if (IsBusyForRemoval(project->m_nLoadStatus)) {
            status = kProjectBusy;
            continue;
        }
        // Plain deletion stops at the busy test above. Destroying also demands an RDBMS project
        // that is not in use.
        if (destroy) {
            if (project->m_nProjectType != CNBDbProject::kRDBMSProject) {
                status = kWrongKind;
                continue;
            }
            // An active project that still needs an upgrade is let through, so it can be destroyed
            // without being deactivated first.
            if (project->m_bActive && !project->m_bNeedsUpgrade) {
                status = kProjectActive;
                continue;
            }
            if (project->m_nSessionCount > 0) {
                status = kProjectInUse;
                continue;
            }
        }
        CNBString directory;
        if (!serverDb->DeleteDbProjectRecord(project->GetRecordID(), directory, destroy,
                                             project->m_strProjectUUID.GetText())) {
            status = kReadFailed;
        }
    }
    return status;
}

// ------------------------------------------------------------ handlers

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminDatabaseListRequest(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestDataBaseListResp>(request);
    if (m_bLocalAdministrator) {
        return Finish(std::move(response), kLocalAdminNoProjects);
    }
    CHalvornServerDB* serverDb = GetServerDB();
    uint8_t status = 0;
    // The definitions as kept while no row changed, else read again.
    std::vector<CNBListedProjects::SState> states;
    if (serverDb != nullptr && serverDb->GetListedProjects(response->m_pListed, states)) {
        // The states are moved into the memo together with the kept list, so they must not be used
        // after this call.
        response->m_pListedProjectBytes =
            m_listedMemo.Bytes(response->m_pListed, std::move(states));
    } else {
        // The answer carries either the kept list or one read now. The shared pointer is cleared
        // so that both are not set at once.
        response->m_pListed.reset();
        CNBDbProjectList& projects = response->m_projects.Make();
        bool projectsRead = false;
        bool connectionsRead = false;
        if (serverDb != nullptr) {
            serverDb->ReadListedProjects(projects, response->m_connections, projectsRead,
                                         connectionsRead);
        }
        // A failed project read sends an empty list, not a partial one. If just the connections
        // failed, the projects stay in the answer, though the status still reports failure.
        if (!projectsRead) {
            projects.EmptyListAndDeleteContents();
        }
        if (!projectsRead || !connectionsRead) {
            status = kUnknownFailure;
        }
    }
    response->m_bProjectPathsAllowed = ReadSettingNumber("AllowPathForDB") != 0;
    response->m_bRDBMSProjectsDestroyable = ReadSettingNumber("DestroyRDBMSProj") != 0;
    response->m_bProjectsLoading = m_pLink != nullptr && m_pLink->IsFirstLoadingPass();
    // The program reads this as the server's operating system.
    response->m_nServerKind = kServerPlatformLinux;
    return Finish(std::move(response), status);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminAddEditDatabaseRequest(
    CNBRequest& request) {
    auto* edit = dynamic_cast<CNBRequestAddEditDataBase*>(&request);
    if (edit == nullptr) {
        return nullptr;
    }
    auto response = StartAnswer<CNBRequestAddEditDataBaseResp>(request);
    if (m_bLocalAdministrator) {
        return Finish(std::move(response), kLocalAdminNoProjects);
    }
    try {
        // A new definition's version and UUID come from its database: read
        // before any lock, so no lock waits on the network.
        for (ArrayIndexT i = 1; i <= edit->m_projects.GetCount(); ++i) {
            CNBDbProject* project = edit->m_projects.GetProjectAt(i);
            // A record ID of -1 marks a new definition; edits of existing ones need no lookup
            // here. Since this loop ends before the saving loop starts, a failed lookup returns
            // with nothing saved.
            if (project->GetRecordID() != -1) {
                continue;
            }
            uint8_t status = GetProjectVersionForAddExisting(*project);
            if (status == 0 && project->m_nProjectType == CNBDbProject::kRDBMSProject) {
                status = GetProjectUUIDByProjectName(*project);
            }
            if (status != 0) {
                return Finish(std::move(response), status);
            }
        }
        CHalvornServerDB* serverDb = GetServerDB();
        CHVDbList* list = serverDb != nullptr ? serverDb->GetDbList() : nullptr;
        if (list == nullptr) {
            return Finish(std::move(response), kReadFailed);
        }
        // The server database's lock before the list's, as every path takes them.
        CNBMutexMgr serverLock(&serverDb->GetServerDbLock());
        CNBMutexMgr listLock(&list->GetListMutex());
        // Both waits are bounded, and the list's lock is not tried when the first one fails. A
        // timeout answers before any definition is read or saved.
        if (!serverLock.GetLock(CHalvornServerDB::kBoundedLockTimeoutMs) ||
            !listLock.GetLock(serverDb->ListLockTimeoutMs())) {
            return Finish(std::move(response), kListLockTimeout);
        }
        // The definitions are read after both locks are held, so the name and busy tests below
        // judge the state at that time and not an earlier one.
        CNBDbProjectList projects;
        if (!serverDb->ReadAllDbProjectsIntoList(&projects)) {
            return Finish(std::move(response), kReadFailed);
        }
        for (ArrayIndexT i = 1; i <= edit->m_projects.GetCount(); ++i) {
            CNBDbProject* project = edit->m_projects.GetProjectAt(i);
            const bool added = project->GetRecordID() == -1;
            if (added && !projects.IsProjectUnique(*project)) {
                return Finish(std::move(response), 16, kProjectNameTakenText);
            }
            const CNBDbProject* listed = projects.FindProject(project->GetRecordID());
            if (listed != nullptr && IsBusyForChange(listed->m_nLoadStatus)) {
                return Finish(std::move(response), kProjectBusy);
            }
            CNBString directory;
            // Just a new RDBMS project claims its row; an edit or a native project is saved
            // without that step.
            const uint8_t status =
                SaveAndListProject(*project, directory,
                                   added && project->m_nProjectType == CNBDbProject::kRDBMSProject);
            // The first failure ends the request. Definitions saved in earlier passes stay saved.
            if (status != 0) {
                return Finish(std::move(response), status);
            }
            std::error_code error;
            // Each pass overwrites this flag, so the answer speaks for the last definition saved.
            response->m_bDirectoryExists = std::filesystem::exists(directory.GetText(), error);
        }
        return Finish(std::move(response), 0);
    } catch (...) {
        LogException("HandleAdminAddEditDatabaseRequest");
        // A fresh answer is built because the one started above may already have been moved into
        // Finish when the exception came.
        return Answer(request, 16);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminDeleteDatabaseRequest(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestAddEditDataBaseResp>(request);
    if (m_bLocalAdministrator) {
        return Finish(std::move(response), kLocalAdminNoProjects);
    }
    // With false, native projects and those active or in use can be deleted too; the loading
    // status alone can refuse them.
    return Finish(std::move(response), DeleteListedProjects(request, false));
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminSwapDatabaseRequest(
    CNBRequest& request) {
    auto* swap = dynamic_cast<CNBRequestSwapDataBase*>(&request);
    if (swap == nullptr) {
        return nullptr;
    }
    if (m_bLocalAdministrator) {
        return Answer(request, kLocalAdminNoProjects);
    }
    CHalvornServerDB* serverDb = GetServerDB();
    const bool swapped = serverDb != nullptr &&
                         serverDb->SwapDbProjectOrder(swap->GetFirstId(), swap->GetSecondId());
    return Answer(request, swapped ? 0 : kUnknownFailure);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminCreateDatabaseRequest(
    CNBRequest& request) {
    auto* create = dynamic_cast<CNBRequestCreateDataBase*>(&request);
    if (create == nullptr) {
        return nullptr;
    }
    if (m_bLocalAdministrator) {
        return Answer(request, kLocalAdminNoProjects);
    }
    CNBDbProject& project = create->m_project;
    try {
        CNBString message;
        // Each step below runs only while the status is still 0, so the first refusal decides both
        // status and message, and nothing is created after it.
        uint8_t status =
            create->m_bFromTemplate
                ? CheckProjectTemplate(create->m_nTemplateId, project.m_nProjectType, message)
                : 0;
        if (status == 0) {
            status = ValidateProjectDefinition(project, message);
        }
        CNBString fullPath;
        if (status == 0) {
            status = BuildAndCheckProjectDirectory(project.m_strDirectory, fullPath, message);
        }
        if (status == 0) {
            // Whatever ID came with the request is replaced by -1, the mark of a new definition,
            // so that creating cannot overwrite an existing record.
            project.SetRecordID(-1);
            project.SetDbPath(project.m_strDirectory.GetText());
            status = project.m_nProjectType == CNBDbProject::kRDBMSProject
                         ? HandleAdminCreateODBCProjectRequest(project, fullPath,
                                                               create->m_bFromTemplate,
                                                               create->m_nTemplateId, message)
                         : HandleAdminCreateNativeProjectRequest(
                               project, fullPath, create->m_bFromTemplate, create->m_nTemplateId);
        }
        // Steps that fail without a text leave the message empty, and a null pointer is passed in
        // its place.
        return Answer(request, status, message.IsEmpty() ? nullptr : message.GetText());
    } catch (...) {
        LogException("HandleAdminCreateDatabaseRequest");
        return Answer(request, 16);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminAddDBListRequest(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestAddDBListResp>(request);
    CHalvornServerDB* serverDb = GetServerDB();
    CNBDropdownData& directories = response->m_list.Make();
    const bool listed =
        serverDb != nullptr && serverDb->GetAvailableProjectDirectories(&directories);
    return Finish(std::move(response), listed ? 0 : kUnknownFailure);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminDestroyRDBMSProject(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestDestroyRDBMSProjectResp>(request);
    if (m_bLocalAdministrator) {
        return Finish(std::move(response), kLocalAdminNoProjects);
    }
    try {
        // The true flag turns on the extra conditions in DeleteListedProjects and is handed on
        // with each record it deletes.
        return Finish(std::move(response), DeleteListedProjects(request, true));
    } catch (...) {
        LogException("HandleAdminDestroyRDBMSProject");
        return Answer(request, 16);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebActivateProjectList(
    CNBRequest& request) {
    auto* activate = dynamic_cast<CNBWebAdminActivateProjectsRequest*>(&request);
    if (activate == nullptr) {
        return nullptr;
    }
    try {
        CHalvornServerDB* serverDb = GetServerDB();
        CHVDbList* list = serverDb != nullptr ? serverDb->GetDbList() : nullptr;
        if (list == nullptr) {
            return Answer(request, kReadFailed);
        }
        // The locks are taken in the same order as in HandleAdminAddEditDatabaseRequest. Reversing
        // them here could leave two sessions each waiting for the other's lock until the timeout.
        CNBMutexMgr serverLock(&serverDb->GetServerDbLock());
        CNBMutexMgr listLock(&list->GetListMutex());
        if (!serverLock.GetLock(CHalvornServerDB::kBoundedLockTimeoutMs) ||
            !listLock.GetLock(serverDb->ListLockTimeoutMs())) {
            return Answer(request, kListLockTimeout);
        }
        CNBDbProjectList projects;
        if (!serverDb->ReadAllDbProjectsIntoList(&projects)) {
            return Answer(request, kReadFailed);
        }
        uint8_t status = 0;
        for (ArrayIndexT i = 1; i <= activate->m_projectIds.GetCount(); ++i) {
            CNBDbProject* project = projects.FindProject(activate->m_projectIds.GetValue(i));
            if (project == nullptr) {
                continue;
            }
            if (IsBusyForChange(project->m_nLoadStatus)) {
                status = kProjectBusy;
                continue;
            }
            // The change is made on the definition just read under the locks, so the other fields
            // are saved as they stood and the request alters the active flag alone.
            project->m_bActive = activate->m_bActive;
            CNBString directory;
            if (const uint8_t saved = SaveAndListProject(*project, directory); saved != 0) {
                // A later success does not clear an earlier failure. With ids 2, 4 and 9 where 4
                // is loading, 2 and 9 are still saved and the answer is kProjectBusy.
                status = saved;
            }
        }
        return Answer(request, status);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebActivateProjectList");
        return Answer(request, 16);
    }
}
