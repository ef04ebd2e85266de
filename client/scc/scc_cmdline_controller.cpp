/*
 * Runs SourceOffSite and CVS through their command-line tools and fills the folder tree and file
 * list from what they report. The controller owns one tool wrapper for the configured provider;
 * the tree browser borrows that pointer and must be told when it changes. InitializeProvider comes
 * before OpenProject, and operations such as check-out and check-in need the open project.
 * Listings are kept in two places, the controller's file list and the browser's folder tree. An
 * undo also keeps folders and backup names from its first step to its last.
 */
#include "client/scc/scc_cmdline_controller.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include <QListWidget>
#include <QTreeWidget>

#include "client/scc/scc_automation_result.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_history_dialog.h"
#include "client/scc/scc_paths.h"
#include "client/scc/scc_project_tree.h"
#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "client/scc/tools/cvs_api.h"
#include "client/scc/tools/sos_api.h"
#include "common/time/date_time.h"
#include "model/items/scc_file_record.h"

namespace nb_cmdline_controller {

// These go into the result as the context, so that the different failures of one operation carry
// the same name.
constexpr char kContextOpenProject[] = "SCCIController::OpenProject";
constexpr char kContextTree[] = "SCCIController::PopulateSourceDirectoryTreeForAttach";
constexpr char kContextFiles[] = "SCCIController::PopulateSourceFilesForAttach";
constexpr char kContextUncheckout[] = "SCCIController::UnCheckoutFile";

// A null result means the caller wants no details. The second code is 0 here; CheckinFile calls
// Set itself where it has to fill that one too.
void SetCmdLineResult(CSCCIResult* result, int32_t code, const char* context,
                      const char* file = "") {
    if (result) {
        result->Set(code, 0, context, file);
    }
}

void ReportCmdLineClosed(CSCCIResult* result, const char* context) {
    ReportAutomationResult(result, kSCCAutomationProjectNotOpen, CNBString(context));
}

CNBString CmdLineFolderPart(const CNBString* path) {
    CNBString folder;
    CNBString name;
    CSourceTreeControllerBase::SplitFilename3(path, &folder, &name);
    return folder;
}

}  // namespace nb_cmdline_controller

using namespace nb_cmdline_controller;

// ---- the tree browser -------------------------------------------------------

CSourceTreeController_CmdLineApi::CSourceTreeController_CmdLineApi(
    int32_t providerKind, CSCCIMasterController_CmdLineApi* controller,
    CNBSCCProviderApiWithFileOperations* wrapper)
    : CSourceTreeControllerBase(providerKind), m_pWrapper(wrapper), m_pController(controller) {}

// The configuration can change after the browser is built, so the controller's present kind wins.
// The kind given to the constructor counts only without a controller.
int32_t CSourceTreeController_CmdLineApi::Kind() const {
    return m_pController != nullptr ? m_pController->GetProviderKind() : m_nProviderKind;
}

// Deletes only the folder tree built here; the wrapper belongs to the controller.
CSourceTreeController_CmdLineApi::~CSourceTreeController_CmdLineApi() {
    delete m_pProjectTree;
    m_pProjectTree = nullptr;
}

// The whole tree is filled in one go, so grandchildren need no step of their own. The answer tells
// only whether the widget holds any item.
bool CSourceTreeController_CmdLineApi::ExpandGrandChildrenFromBranch(QTreeWidget* tree,
                                                                     QTreeWidgetItem* item,
                                                                     CSCCIResult* result) {
    PopulateChildren(tree, item, CNBString(), result);
    return tree != nullptr && tree->topLevelItemCount() > 0;
}

// Works on the whole widget and not on the branch being opened, which is why the item and path are
// not used. A widget that already has items is left alone, so later expansions add nothing twice.
void CSourceTreeController_CmdLineApi::PopulateChildren(QTreeWidget* tree, QTreeWidgetItem*,
                                                        const CNBString&, CSCCIResult* result) {
    if (tree == nullptr || m_pWrapper == nullptr) {
        return;
    }
    if (PopulateSourceFileList(false, result) && m_pProjectTree != nullptr &&
        tree->topLevelItemCount() == 0) {
        m_pProjectTree->FillTreeCtrl(tree, tree->invisibleRootItem());
    }
}

// Drops the cached folders along with the items, so the next fill builds them anew. For CVS, once
// its file list has been fetched, that rebuild uses the kept list and runs no new listing unless a
// reload is asked for.
void CSourceTreeController_CmdLineApi::ResetTree(QTreeWidget* tree) {
    if (tree != nullptr) {
        tree->clear();
    }
    ReleaseCachedData();
}

void CSourceTreeController_CmdLineApi::ReleaseCachedData() {
    delete m_pProjectTree;
    m_pProjectTree = nullptr;
}

// Makes sure the folder tree is there. True can also mean a listing that worked but named no
// folders, which leaves m_pProjectTree null, so callers test the pointer as well.
bool CSourceTreeController_CmdLineApi::PopulateSourceFileList(bool reload, CSCCIResult* result) {
    if (m_pWrapper == nullptr) {
        return false;
    }
    if (m_pProjectTree != nullptr && !reload) {
        return true;
    }
    CNBStringList paths;
    bool collected = false;
    // For CVS the folders are derived from the controller's file list, which is fetched first if
    // needed. The other provider is asked for its project tree directly.
    if (Kind() == kSCCProviderCVS) {
        if (m_pController != nullptr) {
            collected = m_pController->PopulateSCCArchiveData(reload, result);
            m_pController->GetFileList()->GetFolders(paths);
        }
    } else {
        collected = m_pWrapper->GetProjectTree(&m_strRootPath, &paths, nullptr);
    }
    // The old tree goes only when there are folders for a new one; a reload that brings none
    // leaves the earlier tree in use.
    if (collected && paths.GetCount() > 0) {
        delete m_pProjectTree;
        // cvs names local folders, which use "/".
        m_pProjectTree = new CSCCProjectTree('/');
        // Absolute working folders read back whole from the items.
        m_pProjectTree->SetKeepTopSeparator(Kind() == kSCCProviderCVS);
        // These lists count from 1 up to and including GetCount(), unlike CNBString::GetAt, where
        // 0 is the first character.
        for (ArrayIndexT index = 1; index <= paths.GetCount(); ++index) {
            m_pProjectTree->AddPathWithAncestors(*paths.GetAt(index));
        }
    }
    return collected;
}

// Shows only what lies below the project's stored paths, where PopulateChildren shows the whole
// tree. The caller clears the widget; this method only adds to it.
bool CSourceTreeController_CmdLineApi::FillTreeFromProjectPaths(
    bool reload, QTreeWidget* tree, const SCCIProjectPathRecordList* paths, CSCCIResult* result) {
    if (tree == nullptr) {
        return false;
    }
    const bool populated = PopulateSourceFileList(reload, result);
    if (m_pProjectTree != nullptr && populated && paths != nullptr) {
        for (ArrayIndexT index = 1; index <= paths->GetCount(); ++index) {
            const SCCIProjectPathRecord* record = paths->GetAt(index);
            if (record == nullptr) {
                continue;
            }
            // Stored paths end with a separator.
            CNBString path = record->GetProjectPath();
            // Takes off the last character: "$/app/" becomes "$/app". The test keeps an empty path
            // from being cut to length -1. A stored path has to end with its separator, or it
            // would lose a letter here.
            if (!path.IsEmpty()) {
                path.Truncate(path.GetLength() - 1);
            }
            m_pProjectTree->FillTreeCtrlBelowPath(tree, path, tree->invisibleRootItem());
        }
    }
    return populated;
}

// False means a missing list, file list or wrapper. A folder without files is still a success and
// leaves the box empty.
bool CSourceTreeController_CmdLineApi::FillFileListBox(QListWidget* list, CSCCSourceFileList* files,
                                                       const CNBString& folder) {
    if (list == nullptr || m_pWrapper == nullptr || files == nullptr) {
        return false;
    }
    list->clear();
    CNBStringList names;
    files->GetFileNamesInFolder(folder.GetText(), names);
    // SourceOffSite files are fetched by folder when one is first looked at: opening the project
    // lists only folders. The fetch hands the names to the shared file list, and the same lookup
    // then runs again. A folder that really has no files is asked for each time.
    if (names.GetCount() == 0 && Kind() == kSCCProviderSourceOffSite) {
        // The tool is asked for the root as "$/", while the second lookup still uses "$".
        const CNBString project = folder == "$" ? CNBString("$/") : folder;
        m_pWrapper->GetFileList(&project, files, nullptr);
        files->GetFileNamesInFolder(folder.GetText(), names);
    }
    for (ArrayIndexT index = 1; index <= names.GetCount(); ++index) {
        list->addItem(QString::fromUtf8(names.GetAt(index)->GetText()));
    }
    return true;
}

// ---- the controller ---------------------------------------------------------

CSCCIMasterController_CmdLineApi::CSCCIMasterController_CmdLineApi()
    : m_pFileList(new CSCCSourceFileList) {}

// Calls made from a destructor resolve to this class's own versions, even if the object is of a
// derived class. The results are null since no caller is left to read them.
CSCCIMasterController_CmdLineApi::~CSCCIMasterController_CmdLineApi() {
    CloseProject(nullptr);
    UninitializeProvider(nullptr);
    // The browser points at the wrapper: it goes first.
    DeleteTreeController();
    delete m_pWrapper;
    m_pWrapper = nullptr;
    delete m_pFileList;
    m_pFileList = nullptr;
}

// Without a configuration the kind is kSCCProviderNone, so tests for a certain provider do not
// match and take the general branch.
int32_t CSCCIMasterController_CmdLineApi::GetProviderKind() const {
    return m_pConfiguration != nullptr ? m_pConfiguration->GetProviderKind() : kSCCProviderNone;
}

// Null when there is no wrapper or it is the other tool's. OpenProject uses this as its test, so
// it goes by the wrapper that was really built and not by the configured kind.
CNBCvsApi* CSCCIMasterController_CmdLineApi::GetCvsApi() const {
    return dynamic_cast<CNBCvsApi*>(m_pWrapper);
}

CNBSosApi* CSCCIMasterController_CmdLineApi::GetSosApi() const {
    return dynamic_cast<CNBSosApi*>(m_pWrapper);
}

CSourceTreeController_CmdLineApi* CSCCIMasterController_CmdLineApi::GetCmdLineTree() {
    return dynamic_cast<CSourceTreeController_CmdLineApi*>(GetTreeController());
}

// Empty both when there is no configuration and when only the placeholder is stored.
CNBString CSCCIMasterController_CmdLineApi::ConfiguredPassword() const {
    if (m_pConfiguration == nullptr) {
        return CNBString();
    }
    const CNBString password = m_pConfiguration->GetPassword();
    // The logon's display settings carry a placeholder, never the password.
    return password == PasswordPlaceholder ? CNBString() : password;
}

// The check-out dialog disables its comment field for a length below 1, so with 0 the user can
// give no comment.
int32_t CSCCIMasterController_CmdLineApi::GetCheckoutCommentLength() {
    return GetProviderKind() == kSCCProviderSourceOffSite ? 63 : 0;
}

int32_t CSCCIMasterController_CmdLineApi::GetCheckinCommentLength() {
    const int32_t kind = GetProviderKind();
    return kind == kSCCProviderSourceOffSite || kind == kSCCProviderCVS ? 4095 : 1024;
}

// Created on first request with the kind and wrapper of that moment. The wrapper may still be null
// then; CreateToolWrapper and OpenProject hand over the current one later.
CSourceTreeControllerBase* CSCCIMasterController_CmdLineApi::GetTreeController() {
    if (m_pTreeController == nullptr) {
        m_pTreeController =
            new CSourceTreeController_CmdLineApi(GetProviderKind(), this, m_pWrapper);
    }
    return m_pTreeController;
}

// Replaces the wrapper to match the configuration. The browser lets go of the old one before it is
// deleted and gets the new one at the end, so it never holds a pointer to a deleted object. For a
// kind other than the two below the wrapper stays null.
void CSCCIMasterController_CmdLineApi::CreateToolWrapper() {
    if (CSourceTreeController_CmdLineApi* tree = GetCmdLineTree()) {
        tree->SetToolWrapper(nullptr);
    }
    delete m_pWrapper;
    m_pWrapper = nullptr;
    if (m_pConfiguration != nullptr) {
        const int32_t kind = m_pConfiguration->GetProviderKind();
        if (kind == kSCCProviderSourceOffSite) {
            // For SourceOffSite the provider project name carries the server, as SetServer in
            // OpenProject shows; for CVS it is the project, as IsFileControlled reads it.
            m_pWrapper = new CNBSosApi(m_pConfiguration->GetProviderProjectName(),
                                       m_pConfiguration->GetDatabasePath(),
                                       m_pConfiguration->GetUserProjectName(),
                                       m_pConfiguration->GetUserName(), ConfiguredPassword());
        } else if (kind == kSCCProviderCVS) {
            // The repository root from the start, so a listing before the
            // project is opened names the repository too.
            m_pWrapper = new CNBCvsApi(m_pConfiguration->GetDatabasePath(),
                                       m_pConfiguration->GetUserName(), ConfiguredPassword());
        }
    }
    if (CSourceTreeController_CmdLineApi* tree = GetCmdLineTree()) {
        tree->SetToolWrapper(m_pWrapper);
    }
}

// The configuration is reloaded first because the wrapper is built from it. Both are renewed on
// each call, so changed settings take effect even when the provider is already initialized; only
// the last step is then skipped.
bool CSCCIMasterController_CmdLineApi::InitializeProvider(CSCCIResult*) {
    ReloadConfiguration();
    CreateToolWrapper();
    if (!m_bInitialized) {
        m_bInitialized = m_pConfiguration != nullptr && m_pConfiguration->Reload(false);
    }
    return m_bInitialized;
}

// Answers whether the provider is uninitialized now, so it is also true for one that never was
// initialized. The wrapper stays; CreateToolWrapper or the destructor deletes it.
bool CSCCIMasterController_CmdLineApi::UninitializeProvider(CSCCIResult*) {
    if (m_bInitialized && CloseProject(nullptr)) {
        m_bInitialized = false;
    }
    return !m_bInitialized;
}

// Initializes on demand and then goes by the tool that was built. Open means for SourceOffSite
// that the folders could be listed, and for CVS that the connection test passed. Without a wrapper
// the project stays closed.
bool CSCCIMasterController_CmdLineApi::OpenProject(QWidget*, CSCCIResult* result) {
    if (!m_bInitialized) {
        InitializeProvider(result);
    }
    if (!m_bInitialized) {
        ReportAutomationResult(result, kSCCAutomationNotInitialized,
                               CNBString(kContextOpenProject));
        return false;
    }
    // A further call costs nothing, but it also takes over no changed settings until CloseProject
    // has run.
    if (m_bProjectOpen) {
        return true;
    }
    CSourceTreeController_CmdLineApi* tree = GetCmdLineTree();
    if (tree == nullptr) {
        return false;
    }
    tree->SetToolWrapper(m_pWrapper);
    if (CNBSosApi* sos = GetSosApi()) {
        // SourceOffSite needs a database, so an empty path ends the attempt before the tool is
        // asked for anything.
        if (m_pConfiguration->GetDatabasePath().IsEmpty()) {
            return false;
        }
        // The wrapper holds the settings from the time it was built. Setting them again picks up
        // what has changed in the configuration since.
        sos->SetServer(m_pConfiguration->GetProviderProjectName());
        sos->SetDatabase(m_pConfiguration->GetDatabasePath());
        sos->SetUserName(m_pConfiguration->GetUserName());
        sos->SetPassword(ConfiguredPassword());
        // The reload is forced so that opening really asks the tool; with false a kept folder tree
        // would be enough to succeed.
        m_bProjectOpen = tree->PopulateSourceFileList(true, result);
    } else if (CNBCvsApi* cvs = GetCvsApi()) {
        cvs->SetRepositoryRoot(m_pConfiguration->GetDatabasePath());
        cvs->SetUserName(m_pConfiguration->GetUserName());
        cvs->SetPassword(ConfiguredPassword());
        m_bProjectOpen = cvs->TestConnection(result);
    }
    return m_bProjectOpen;
}

// Takes away only the open mark. The wrapper, file list and folder tree are kept. The answer is
// always true, so UninitializeProvider can rely on it.
bool CSCCIMasterController_CmdLineApi::CloseProject(CSCCIResult* result) {
    m_bProjectOpen = false;
    SetCmdLineResult(result, kSCCResultOk, "SCCIController::CloseProject");
    return true;
}

// Opens no window. It initializes the provider if needed, asks a SourceOffSite server for its
// databases, empties the texts passed in, and answers by the code in the result.
bool CSCCIMasterController_CmdLineApi::PromptUserForProjectData(
    QWidget*, CNBString* userName, CNBString* password, CNBString* projectName,
    CNBString* localPath, CNBString* auxiliaryPath, CSCCIResult* result) {
    // The return value is read from the result's code, so a local result stands in when the caller
    // passes none.
    CSCCIResult own;
    CSCCIResult* target = result ? result : &own;
    if (!m_bInitialized) {
        InitializeProvider(target);
    }
    if (m_bInitialized) {
        if (CNBSosApi* sos = GetSosApi()) {
            CNBStringList databases;
            const CNBString server = m_pConfiguration->GetProviderProjectName();
            if (sos->GetDatabases(&server, &databases, target)) {
                // The browser's root is set only after the server has answered.
                if (CSourceTreeController_CmdLineApi* tree = GetCmdLineTree()) {
                    tree->SetRootPath(m_pConfiguration->GetProjectName());
                }
            }
        }
    } else {
        ReportAutomationResult(target, kSCCAutomationNotInitialized,
                               CNBString(kContextOpenProject));
    }
    // All five texts come back empty on success and failure alike, so earlier contents do not
    // survive the call. Any of them may be null.
    for (CNBString* text : {userName, password, projectName, localPath, auxiliaryPath}) {
        if (text) {
            text->Empty();
        }
    }
    return target->GetCode() == kSCCResultOk;
}

// Fills the controller's file list. Without refresh, it works only for CVS and only until a
// listing has succeeded: a failed one leaves m_bFileListPopulated false, so the next call tries
// again. SourceOffSite files are otherwise fetched by FillFileListBox.
bool CSCCIMasterController_CmdLineApi::PopulateSCCArchiveData(bool refresh, CSCCIResult*) {
    const int32_t kind = GetProviderKind();
    if (!refresh && !(kind == kSCCProviderCVS && !m_bFileListPopulated)) {
        return true;
    }
    if (m_pConfiguration == nullptr) {
        return true;
    }
    const CNBString project = m_pConfiguration->GetProviderProjectName();
    CNBString root = project;
    // Outside CVS the browser's root is written with "\": "$/app" becomes "$\app". The wrapper is
    // still asked with the unchanged name.
    if (kind != kSCCProviderCVS) {
        root.ReplaceChar('/', '\\');
    }
    if (CSourceTreeControllerBase* tree = GetTreeController()) {
        tree->SetRootPath(root);
    }
    if (m_pWrapper != nullptr) {
        // Emptied first, so files that have gone from the repository do not linger. The former
        // entries are not brought back if the listing fails.
        m_pFileList->DeleteAll();
        m_bFileListPopulated = m_pWrapper->GetFileList(&project, m_pFileList, nullptr);
    }
    return true;
}

// Each refusal has its own code. The widget is cleared before the paths are looked up, so a
// project without paths shows an empty tree and not the former one.
void CSCCIMasterController_CmdLineApi::PopulateSourceDirectoryTreeForAttach(bool refresh,
                                                                            QTreeWidget* tree,
                                                                            CSCCIResult* result) {
    if (!m_bProjectOpen) {
        SetCmdLineResult(result, kSCCResultProjectNotOpen, kContextTree);
        return;
    }
    if (tree == nullptr) {
        SetCmdLineResult(result, kSCCResultInvalidParameter, kContextTree);
        return;
    }
    tree->clear();
    const SCCIProjectPathRecordList* paths =
        m_pConfiguration != nullptr ? m_pConfiguration->GetProjectPaths() : nullptr;
    if (paths == nullptr) {
        SetCmdLineResult(result, kSCCResultNoProjectPaths, kContextTree);
        return;
    }
    CSourceTreeController_CmdLineApi* browser = GetCmdLineTree();
    if (browser == nullptr) {
        SetCmdLineResult(result, kSCCResultInvalidObject, kContextTree);
        return;
    }
    if (browser->FillTreeFromProjectPaths(refresh, tree, paths, result)) {
        SetCmdLineResult(result, kSCCResultOk, kContextTree);
    } else if (result != nullptr && result->GetCode() == kSCCResultOk) {
        // Set only when the result still says success, so a more exact code from the listing is
        // not overwritten.
        SetCmdLineResult(result, kSCCResultUnknownFailure, kContextTree);
    }
}

// The arguments are tested before the project, so a null list or an empty path is reported as an
// invalid parameter even while the project is closed.
bool CSCCIMasterController_CmdLineApi::PopulateSourceFilesForAttach(QListWidget* list,
                                                                    const CNBString* projectPath,
                                                                    CSCCIResult* result) {
    if (list == nullptr || CNBString::IsEmpty(projectPath)) {
        SetCmdLineResult(result, kSCCResultInvalidParameter, "");
        return false;
    }
    if (!m_bProjectOpen) {
        ReportCmdLineClosed(result, kContextFiles);
        return false;
    }
    CSourceTreeController_CmdLineApi* browser = GetCmdLineTree();
    if (browser == nullptr) {
        SetCmdLineResult(result, kSCCResultInvalidObject, "");
        return false;
    }
    const bool ok = browser->FillFileListBox(list, m_pFileList, *projectPath);
    SetCmdLineResult(result, ok ? kSCCResultOk : kSCCResultUnknownFailure, "");
    return ok;
}

// Only a path with "$" in it is turned into a working folder, and only while the project is open.
// Any other path is copied unchanged, so the answer is not certain to be a local one;
// GetLocalCheckoutPath tests for that.
void CSCCIMasterController_CmdLineApi::GetLocalPathFromProviderPath(const CNBString* providerPath,
                                                                    CNBString* localPath) {
    if (localPath == nullptr) {
        return;
    }
    localPath->Empty();
    if (providerPath == nullptr) {
        return;
    }
    int32_t at = 0;
    if (m_bProjectOpen && m_pWrapper != nullptr && providerPath->Find("$", at, false)) {
        // The bare root gets its separator: "$" is asked for as "$\". Other paths go as they are.
        const CNBString project = *providerPath == "$" ? CNBString("$\\") : *providerPath;
        m_pWrapper->GetWorkingFolder(&project, localPath);
        return;
    }
    *localPath = *providerPath;
}

// Gives the local folder of a file, not the file's own path. An empty answer means that no working
// folder is known.
void CSCCIMasterController_CmdLineApi::GetLocalCheckoutPath(const CNBString* providerPath,
                                                            CNBString* localFolder) {
    if (localFolder == nullptr) {
        return;
    }
    CNBString folder = CmdLineFolderPart(providerPath);
    // A SourceOffSite project path ends with its separator; a cvs folder is
    // a local one and takes none.
    if (GetProviderKind() != kSCCProviderCVS) {
        folder.AppendChar('\\');
    }
    GetLocalPathFromProviderPath(&folder, localFolder);
    // Without a known working folder the answer is the provider's path,
    // which must never be taken as a local one.
    if (!NBIsAbsoluteLocalPath(*localFolder)) {
        localFolder->Empty();
    }
}

// Picks the folder in a fixed order: the caller's if there is one, then for CVS the file's own
// folder, since CVS paths are local already, and otherwise an empty text.
CNBString CSCCIMasterController_CmdLineApi::TargetFolder(const CNBString* path,
                                                         const CNBString* localFolder) const {
    if (!CNBString::IsEmpty(localFolder)) {
        return *localFolder;
    }
    if (GetProviderKind() == kSCCProviderCVS) {
        return CmdLineFolderPart(path);
    }
    return CNBString();
}

bool CSCCIMasterController_CmdLineApi::GetFile(QWidget*, const CNBString* path,
                                               const CNBString* localFolder, bool,
                                               CSCCIResult* result) {
    // A blank path counts as done, so an empty entry does not make a whole batch fail.
    if (CNBString::IsEmpty(path)) {
        return true;
    }
    if (!m_bProjectOpen) {
        ReportCmdLineClosed(result, "SCCIController::GetFile");
        return false;
    }
    if (m_pWrapper == nullptr) {
        return false;
    }
    const CNBString folder = TargetFolder(path, localFolder);
    return m_pWrapper->GetFile(path, &folder, result);
}

bool CSCCIMasterController_CmdLineApi::GetFiles(QWidget* parent, const CNBStringList* files,
                                                const CNBString* localFolder, bool makeWritable,
                                                CSCCIResult* result) {
    bool ok = true;
    for (ArrayIndexT index = 1; files != nullptr && index <= files->GetCount(); ++index) {
        // The call stands left of "&& ok", so each file is tried even after a failure. If the
        // second of three fails, the third is still fetched and the answer is false. A null list
        // gives true.
        ok = GetFile(parent, files->GetAt(index), localFolder, makeWritable, result) && ok;
    }
    return ok;
}

bool CSCCIMasterController_CmdLineApi::CheckoutFile(QWidget*, const CNBString* path,
                                                    const CNBString* localFolder, const CNBString*,
                                                    int32_t, int32_t, CSCCIResult* result) {
    if (CNBString::IsEmpty(path)) {
        return true;
    }
    // Here a missing wrapper is reported like a closed project, whereas GetFile returns false
    // without a report.
    if (!m_bProjectOpen || m_pWrapper == nullptr) {
        ReportCmdLineClosed(result, "SCCIController::CheckoutFile");
        return false;
    }
    return m_pWrapper->CheckOutFile(path, localFolder, result);
}

bool CSCCIMasterController_CmdLineApi::CheckoutFiles(QWidget* parent, const CNBStringList* files,
                                                     const CNBString* localFolder,
                                                     const CNBString* comment,
                                                     int32_t replaceOption, int32_t timeOption,
                                                     CSCCIResult* result) {
    bool ok = true;
    for (ArrayIndexT index = 1; files != nullptr && index <= files->GetCount(); ++index) {
        // The order matters as in GetFiles: with ok first, the files after a failure would be left
        // out.
        ok = CheckoutFile(parent, files->GetAt(index), localFolder, comment, replaceOption,
                          timeOption, result) &&
             ok;
    }
    return ok;
}

// The tool's own success is not enough. The revision is read before and after, and only a change
// counts as a check-in: 1.4 then 1.5 goes on, while 1.4 twice gives kSCCResultFileNotModified and
// false.
bool CSCCIMasterController_CmdLineApi::CheckinFile(QWidget*, const CNBString* path,
                                                   const CNBString* localFolder,
                                                   const CNBString* comment, bool keepCheckedOut,
                                                   bool removeLocalFile, CNBStringList* revisions,
                                                   CHVDateTimeList* times, CSCCIResult* result) {
    if (CNBString::IsEmpty(path)) {
        return true;
    }
    if (!m_bProjectOpen || m_pWrapper == nullptr) {
        ReportCmdLineClosed(result, "SCCIController::CheckinFile");
        return false;
    }
    // After one failed file of a batch the rest do nothing.
    if (result != nullptr && result->GetCode() != kSCCResultOk) {
        return false;
    }
    CNBString text = comment ? *comment : CNBString();
    // Puts the comment on one line for the tool: "Fix" and "crash" on two lines become "Fix
    // crash".
    text.ReplaceChar('\n', ' ');
    CNBString before;
    // Has to be read before the check-in, or there is nothing to compare the new revision with.
    m_pWrapper->GetFileRevision(path, &before);
    const CNBString folder = TargetFolder(path, localFolder);
    CNBString localPath;
    const bool ok = m_pWrapper->CheckInFile(path, &folder, &text, &localPath, result);
    CNBString after;
    m_pWrapper->GetFileRevision(path, &after);
    if (!ok) {
        return false;
    }
    // With no former revision a change cannot be shown, so that case is treated like an unchanged
    // file. Neither the options below nor the recording of the revision is reached.
    if (before.IsEmpty() || before == after) {
        if (result) {
            result->Set(kSCCResultFileNotModified, kSCCResultFileNotModified,
                        "SCCIController::CheckinFile", path->GetText());
        }
        return false;
    }
    if (keepCheckedOut) {
        m_pWrapper->CheckOutFile(path, &folder, result);
    }
    // Reached only after a new revision has been seen, so a local copy whose changes did not
    // arrive is not deleted.
    if (removeLocalFile) {
        DeleteLocalFile(path, &localPath);
    }
    // Only files that went in are recorded, so the lists can be shorter than the list of files.
    RecordFileRevision(false, path, revisions, times);
    return true;
}

bool CSCCIMasterController_CmdLineApi::CheckinFiles(QWidget* parent, const CNBStringList* files,
                                                    const CNBString* localFolder,
                                                    const CNBString* comment, bool keepCheckedOut,
                                                    bool removeLocalFile, CNBStringList* revisions,
                                                    CHVDateTimeList* times, CSCCIResult* result) {
    bool ok = true;
    for (ArrayIndexT index = 1; files != nullptr && index <= files->GetCount(); ++index) {
        // Each file is passed on even after a failure, but a failure code left in the result makes
        // CheckinFile refuse the later ones. With a null result they are still checked in. A
        // result passed in must therefore hold kSCCResultOk at the start.
        ok = CheckinFile(parent, files->GetAt(index), localFolder, comment, keepCheckedOut,
                         removeLocalFile, revisions, times, result) &&
             ok;
    }
    return ok;
}

// The lists take over the objects added to them, so an object is deleted here only when it has no
// list to go to. When both lists are given they grow together, even if the revision could not be
// read, and entries added by one call belong to the same file.
void CSCCIMasterController_CmdLineApi::RecordFileRevision(bool, const CNBString* path,
                                                          CNBStringList* revisions,
                                                          CHVDateTimeList* times) {
    if (CNBString::IsEmpty(path) || m_pWrapper == nullptr) {
        return;
    }
    auto* time = new CHVDateTime;
    // This is the time of recording on this machine, not one read from the provider.
    time->SetNow();
    auto* revision = new CNBString;
    m_pWrapper->GetFileRevision(path, revision);
    if (revisions) {
        revisions->Add(revision);
    } else {
        delete revision;
    }
    if (times) {
        times->Add(time);
    } else {
        delete time;
    }
}

// Works in three steps on a list of one file. The first notes the local folder and may set the
// copy aside, the second undoes the check-out, and the third treats the local copy by the option:
// 0 fetches it again, 1 puts the user's copy back, 2 deletes it.
bool CSCCIMasterController_CmdLineApi::UnCheckoutFile(QWidget* parent, const CNBString* path,
                                                      int32_t option, CSCCIResult* result) {
    if (CNBString::IsEmpty(path)) {
        return true;
    }
    if (!m_bProjectOpen || m_pWrapper == nullptr) {
        ReportCmdLineClosed(result, kContextUncheckout);
        return false;
    }
    CNBStringList files;
    files.AddText(path->GetText());
    if (!HandlePreUnCheckoutOptions(parent, &files, option, result)) {
        return false;
    }
    const bool ok = m_pWrapper->UndoCheckOut(path, result);
    // Called after a failed undo as well, because for option 1 the copy has been moved away and
    // has to come back either way.
    HandleUnCheckoutOptions(parent, &files, option, ok);
    return ok;
}

bool CSCCIMasterController_CmdLineApi::UnCheckoutFiles(QWidget* parent, const CNBStringList* files,
                                                       int32_t option, CSCCIResult* result) {
    bool ok = true;
    for (ArrayIndexT index = 1; files != nullptr && index <= files->GetCount(); ++index) {
        // Each file is a run of its own, so the member lists of folders and backups describe one
        // file at a time.
        ok = UnCheckoutFile(parent, files->GetAt(index), option, result) && ok;
    }
    return ok;
}

// Prepares m_undoLocalPaths and m_undoBackupNames, which HandleUnCheckoutOptions reads afterwards.
// Both are emptied first, so nothing from an earlier run is restored. Entry n in each belongs to
// file n.
bool CSCCIMasterController_CmdLineApi::HandlePreUnCheckoutOptions(QWidget*,
                                                                  const CNBStringList* files,
                                                                  int32_t option,
                                                                  CSCCIResult* result) {
    m_undoBackupNames.DeleteAll();
    m_undoLocalPaths.DeleteAll();
    if (files == nullptr) {
        return true;
    }
    for (ArrayIndexT index = 1; index <= files->GetCount(); ++index) {
        CNBString folder;
        GetLocalCheckoutPath(files->GetAt(index), &folder);
        // Added even when the folder is empty, to keep the positions in step with the files.
        m_undoLocalPaths.AddText(folder.GetText());
    }
    if (option != 1) {
        return true;
    }
    const ArrayIndexT count = std::min(files->GetCount(), m_undoLocalPaths.GetCount());
    for (ArrayIndexT index = 1; index <= count; ++index) {
        const CNBString& file = *files->GetAt(index);
        CNBString local;
        // A file whose local path cannot be formed stops the undo here, before the tool has been
        // run.
        if (!NBJoinCheckedLocalPath(*m_undoLocalPaths.GetAt(index), file, &local)) {
            nb_cmdline_controller::SetCmdLineResult(result, kSCCResultInvalidFilePath,
                                                    kContextUncheckout, file.GetText());
            return false;
        }
        CNBString backup;
        // A copy that is not there has nothing to keep; any other copy is
        // set aside or the undo does not start.
        if (::access(local.GetText(), F_OK) == 0) {
            backup = NBUndoBackupPath(local, static_cast<int32_t>(index), false);
            if (!NBMoveLocalFileAside(local, backup)) {
                nb_cmdline_controller::SetCmdLineResult(result, kSCCResultWriteFailed,
                                                        kContextUncheckout, local.GetText());
                return false;
            }
        }
        // Empty when there was no local copy; the restoring step passes over such an entry.
        m_undoBackupNames.AddText(backup.GetText());
    }
    return true;
}

// Options 0 and 2 replace or delete the local copy, so they act only after a successful undo;
// after a failed one it may still hold the user's changes. Option 1 acts in both cases.
void CSCCIMasterController_CmdLineApi::HandleUnCheckoutOptions(QWidget* parent,
                                                               const CNBStringList* files,
                                                               int32_t option, bool succeeded) {
    if (files == nullptr) {
        return;
    }
    const ArrayIndexT folders = m_undoLocalPaths.GetCount();
    if (option == 0 && succeeded) {
        for (ArrayIndexT index = 1; index <= files->GetCount(); ++index) {
            const CNBString* folder = index <= folders ? m_undoLocalPaths.GetAt(index) : nullptr;
            // A null folder lets GetFile choose one through TargetFolder. The result is null too,
            // so a failed fetch does not change what the undo reported.
            GetFile(parent, files->GetAt(index), folder, false, nullptr);
        }
    } else if (option == 1) {
        // The lists may differ in length, for one when the preparation stopped early. The shortest
        // sets the limit, so each GetAt stays in range.
        const ArrayIndexT count =
            std::min({files->GetCount(), m_undoBackupNames.GetCount(), folders});
        for (ArrayIndexT index = 1; index <= count; ++index) {
            const CNBString& backup = *m_undoBackupNames.GetAt(index);
            CNBString local;
            if (!backup.IsEmpty() && NBJoinCheckedLocalPath(*m_undoLocalPaths.GetAt(index),
                                                            *files->GetAt(index), &local)) {
                // Only this run's own backup comes back, over whatever the
                // provider left in its place.
                std::rename(backup.GetText(), local.GetText());
            }
        }
    } else if (option == 2 && succeeded) {
        for (ArrayIndexT index = 1; index <= files->GetCount(); ++index) {
            const CNBString* folder = index <= folders ? m_undoLocalPaths.GetAt(index) : nullptr;
            DeleteLocalFile(files->GetAt(index), folder);
        }
    }
}

// The history arrives as separate lists with one entry for each version, and a row takes the same
// position from each. The dialog therefore opens only if users, dates and comments match the
// versions in number: 3 versions with 2 comments open none. The return value is the tool's own in
// either case.
bool CSCCIMasterController_CmdLineApi::DisplaySingleFileHistory(QWidget* parent,
                                                                const CNBString* path,
                                                                bool* changed,
                                                                CSCCIResult* result) {
    // Set before the tests, so the early return leaves a defined value too.
    if (changed) {
        *changed = false;
    }
    if (CNBString::IsEmpty(path) || m_pWrapper == nullptr) {
        return false;
    }
    CNBStringList versions;
    CNBStringList users;
    CNBStringList dates;
    CNBStringList actions;
    CNBStringList comments;
    const bool ok =
        m_pWrapper->GetFileHistory(path, &versions, &users, &dates, &actions, &comments, result);
    const ArrayIndexT count = versions.GetCount();
    if (ok && users.GetCount() == count && dates.GetCount() == count &&
        comments.GetCount() == count) {
        CSCCIHistoryDialog dialog(*path, this, parent);
        for (ArrayIndexT index = 1; index <= count; ++index) {
            const CNBString* version = versions.GetAt(index);
            const CNBString* user = users.GetAt(index);
            const CNBString* date = dates.GetAt(index);
            const CNBString* comment = comments.GetAt(index);
            // A missing entry ends the filling; the rows added before it are still shown.
            if (!version || !user || !date || !comment) {
                break;
            }
            dialog.AddRow(*version, *user, *date, CNBString(), *comment);
        }
        dialog.DoModal();
    }
    return ok;
}

bool CSCCIMasterController_CmdLineApi::FileCheckedOutBy(const CNBString* path, CNBString* users,
                                                        CSCCIResult* result) {
    if (users == nullptr) {
        return false;
    }
    // Emptied first, so names from an earlier call do not remain when the project is closed.
    users->Empty();
    if (m_bProjectOpen && m_pWrapper != nullptr) {
        m_pWrapper->GetCheckOutUser(path, users, result);
    }
    return false;
}

// CVS files are recognized by the configured project in their path, without asking the tool. For
// SourceOffSite the tool has to name a revision. With any other kind no file counts as controlled.
bool CSCCIMasterController_CmdLineApi::IsFileControlled(const CNBString* path, CSCCIResult*) {
    if (!m_bProjectOpen || m_pWrapper == nullptr || path == nullptr) {
        return false;
    }
    const int32_t kind = GetProviderKind();
    if (kind == kSCCProviderCVS) {
        CNBString project = m_pConfiguration->GetProviderProjectName();
        // Project and path are both brought to "/", and one leading "/" is dropped from the
        // project: "\app\src" becomes "app/src" and is found in "/home/work/app/src/a.c".
        project.ReplaceChar('\\', '/');
        if (project.GetLength() > 0 && project.GetAt(0) == '/') {
            CNBString rest;
            project.CopyMid(rest, 1, 0, true);
            project = rest;
        }
        // An empty project would be found in every file.
        if (project.IsEmpty()) {
            return false;
        }
        CNBString file = *path;
        file.ReplaceChar('\\', '/');
        int32_t at = 0;
        return file.FindString(project, at, true);
    }
    if (kind == kSCCProviderSourceOffSite) {
        CNBString revision;
        return m_pWrapper->GetFileRevision(path, &revision) && !revision.IsEmpty();
    }
    return false;
}

bool CSCCIMasterController_CmdLineApi::IsFileCheckedOut(const CNBString* path,
                                                        CSCCIResult* result) {
    if (!m_bProjectOpen || m_pWrapper == nullptr) {
        return false;
    }
    CNBString user;
    // The name alone decides: a file counts as checked out when the tool reports some user for it.
    m_pWrapper->GetCheckOutUser(path, &user, result);
    return !user.IsEmpty();
}

bool CSCCIMasterController_CmdLineApi::IsFileCheckedOutByMe(const CNBString* path,
                                                            CSCCIResult* result) {
    if (!m_bProjectOpen || m_pWrapper == nullptr) {
        return false;
    }
    CNBString user;
    m_pWrapper->GetCheckOutUser(path, &user, result);
    // The reported text has to equal the configured user name. The first test keeps a file that
    // nobody has checked out from matching an empty configured name.
    return !user.IsEmpty() && user == m_pConfiguration->GetUserName();
}

// The code in the result lets the caller tell this false from a real answer.
bool CSCCIMasterController_CmdLineApi::IsFileCheckedOutExclusively(const CNBString*,
                                                                   CSCCIResult* result) {
    SetCmdLineResult(result, kSCCResultNotSupported, "");
    return false;
}

// Needs the wrapper but no open project; without a wrapper the file counts as not binary.
bool CSCCIMasterController_CmdLineApi::IsFileBinary(const CNBString* path, CSCCIResult*) {
    return m_pWrapper != nullptr && m_pWrapper->IsBinaryFile(path);
}

// Only CVS is compared here. For any other provider the answer is false and the result is left as
// it was.
bool CSCCIMasterController_CmdLineApi::IsFileDifferent(const CNBString* path,
                                                       const CNBString* localPath,
                                                       CSCCIResult* result) {
    CNBCvsApi* cvs = GetCvsApi();
    if (GetProviderKind() != kSCCProviderCVS || cvs == nullptr) {
        return false;
    }
    const CNBString folder = CmdLineFolderPart(localPath);
    // A diff that failed cannot tell: the copy counts as different, with the
    // reason in the result, so nothing overwrites it unasked.
    CSCCIResult own;
    bool failed = false;
    // The details go to a local result and reach the caller only when the comparison failed, so a
    // plain difference is not taken for an error.
    const bool modified = cvs->IsFileModified(path, &folder, &own, &failed);
    if (failed) {
        if (result) {
            *result = own;
        }
        return true;
    }
    return modified;
}
