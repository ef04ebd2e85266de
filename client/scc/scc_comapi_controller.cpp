/*
 * Implements a source control controller and its tree browser for a platform where the provider's
 * automation database cannot be created. Initialization therefore ends in failure, and the file
 * operations answer as they would with no project open: an empty request succeeds, a real one
 * fails. Control passes from the controller to a tree controller built on first use, which shares
 * the database pointer and is deleted before that pointer is cleared. The undo of a checkout runs
 * in two steps that share m_checkoutFolders and m_backupNames, so HandlePreUnCheckoutOptions must
 * run before HandleUnCheckoutOptions, with the same file list in the same order.
 */
#include "client/scc/scc_comapi_controller.h"

#include <QListWidget>
#include <QLoggingCategory>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <cstdio>
#include <memory>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_paths.h"
#include "client/scc/scc_result.h"
#include "model/items/scc_file_record.h"

namespace nb_comapi_controller {

// The QtWarningMsg threshold keeps this category's debug output off by default; the qCDebug line
// in MoveFile appears once a logging rule enables it.
Q_LOGGING_CATEGORY(lcComApiController, "nimbra.scc.comapi", QtWarningMsg)

void Report(CSCCIResult* result, int32_t code, const char* module) {
    // Callers may pass no result object, as the controller's destructor does, so a null one drops
    // the report.
    if (result != nullptr) {
        result->Set(code, 0, module, nullptr);
    }
}

// The single-file operations return this as their answer: an empty path leaves nothing to do and
// counts as success.
bool IsEmptyPath(const CNBString* path) {
    return CNBString::IsEmpty(path);
}

// A null list counts as zero entries. The undo loops rely on this, since they dereference the list
// inside a loop that a count of zero never enters.
ArrayIndexT CountOf(const CNBStringList* list) {
    return list != nullptr ? list->GetCount() : 0;
}

// Indexes start at 1, as in the loops that run from 1 up to and including GetCount(). An entry
// that is null comes back as an empty string, so callers need no pointer check.
CNBString EntryOf(const CNBStringList& list, ArrayIndexT index) {
    const CNBString* entry = list.GetAt(index);
    return entry != nullptr ? *entry : CNBString();
}

// A failed move of the undo's local copies goes to the debug log.
bool MoveFile(const CNBString& from, const CNBString& to, const char* step) {
    // The return value tells the caller whether its record of the backup still holds; on false it
    // must forget the backup name.
    if (!NBMoveLocalFileAside(from, to)) {
        qCDebug(lcComApiController) << step << "failed for" << from.GetText();
        return false;
    }
    return true;
}

}  // namespace nb_comapi_controller

// ---- the tree browser -------------------------------------------------------

CSourceTreeController_COMAPI::CSourceTreeController_COMAPI(int32_t providerKind,
                                                           CSCCAutomationDatabase* database)
    : CSourceTreeControllerBase(providerKind), m_pDatabase(database) {}

CSourceTreeController_COMAPI::~CSourceTreeController_COMAPI() = default;

// The result object is left unchanged too, so a caller finds no new code in it after this call.
void CSourceTreeController_COMAPI::PopulateChildren(QTreeWidget*, QTreeWidgetItem*,
                                                    const CNBString&, CSCCIResult*) {
    // Sub-projects come only from the database object, which this platform
    // cannot create; without it nothing is inserted.
}

// Answers false on each path. The list is checked before the database, so a null list reports an
// invalid parameter even when the database is missing as well.
bool CSourceTreeController_COMAPI::PopulateSourceFileList(QListWidget* list, const CNBString*,
                                                          CSCCIResult* result) {
    constexpr char kModule[] = "SourceTreeControllerCOM::PopulateSourceFileList";
    if (list == nullptr) {
        nb_comapi_controller::Report(result, kSCCResultInvalidParameter, kModule);
        return false;
    }
    if (m_pDatabase == nullptr) {
        nb_comapi_controller::Report(result, kSCCResultInvalidObject, kModule);
        return false;
    }
    return false;
}

// ---- the controller ---------------------------------------------------------

CSCCIMasterController_COMAPI::CSCCIMasterController_COMAPI() = default;

// CloseProject uninitializes the provider only when a project is open; the second call covers a
// controller without one. DeleteTreeController runs at least twice on this path, so it has to
// accept that there is no tree controller left.
CSCCIMasterController_COMAPI::~CSCCIMasterController_COMAPI() {
    CloseProject(nullptr);
    UninitializeProvider(nullptr);
}

// Builds the tree controller on the first call and returns the same one afterwards. It receives
// the provider kind and database pointer as they are at that moment, so later changes to either do
// not reach it until it is deleted and built again.
CSourceTreeControllerBase* CSCCIMasterController_COMAPI::GetTreeController() {
    if (m_pTreeController == nullptr) {
        const CSCCIConfiguration* configuration = GetConfigurationController();
        m_pTreeController = new CSourceTreeController_COMAPI(
            configuration != nullptr ? configuration->GetProviderKind() : kSCCProviderSourceSafe,
            m_pDatabase);
    }
    return m_pTreeController;
}

bool CSCCIMasterController_COMAPI::PromptUserForProjectData(
    QWidget*, CNBString* userName, CNBString* password, CNBString* projectName,
    CNBString* localPath, CNBString* auxiliaryPath, CSCCIResult* result) {
    // The configured project name is cleared even though the prompt reports failure, so an earlier
    // name does not survive the call.
    if (CSCCIConfiguration* configuration = GetConfigurationController()) {
        configuration->SetProjectName("");
    }
    // Each output is optional. Emptying them keeps old text, the password included, from being
    // taken for a new entry.
    for (CNBString* text : {userName, password, projectName, localPath, auxiliaryPath}) {
        if (text != nullptr) {
            text->Empty();
        }
    }
    nb_comapi_controller::Report(result, kSCCResultNotSupported,
                                 "SCCIController::PromptUserForProjectData");
    // Nothing was chosen: a true would have the caller keep the empty texts.
    return false;
}

bool CSCCIMasterController_COMAPI::PopulateSCCArchiveData(bool, CSCCIResult* result) {
    nb_comapi_controller::Report(result, kSCCResultNotSupported, "");
    return false;
}

// False here is no statement about the file; the code kSCCResultNotSupported is what tells a
// caller that the question went unanswered.
bool CSCCIMasterController_COMAPI::IsFileCheckedOutExclusively(const CNBString*,
                                                               CSCCIResult* result) {
    nb_comapi_controller::Report(result, kSCCResultNotSupported, "");
    return false;
}

// Fills the tree with one top-level item per configured project path, then has the tree controller
// expand below them. The outcome is reported through the result object alone.
void CSCCIMasterController_COMAPI::PopulateSourceDirectoryTreeForAttach(bool, QTreeWidget* tree,
                                                                        CSCCIResult* result) {
    constexpr char kModule[] = "SCCIController::PopulateSourceDirectoryTreeForAttach";
    const CSCCIConfiguration* configuration = GetConfigurationController();
    const SCCIProjectPathRecordList* paths =
        configuration != nullptr ? configuration->GetProjectPaths() : nullptr;
    // A null tree matters only if there is something to insert: with 2 paths it gives
    // kSCCResultInvalidParameter, with 0 paths the next check answers kSCCResultNoProjectPaths.
    // Past both checks the tree is known to be non-null.
    if (paths == nullptr || (paths->GetCount() > 0 && tree == nullptr)) {
        nb_comapi_controller::Report(result, kSCCResultInvalidParameter, kModule);
        return;
    }
    if (paths->GetCount() == 0) {
        nb_comapi_controller::Report(result, kSCCResultNoProjectPaths, kModule);
        return;
    }
    tree->clear();
    for (ArrayIndexT i = 1; i <= paths->GetCount(); ++i) {
        // Constructing the item with the tree as parent appends it at top level and gives the tree
        // ownership, so it is not deleted here.
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, QString::fromLatin1(paths->GetAt(i)->GetProjectPath().GetText()));
    }
    // The accessor returns the base type, hence the cast. If it fails, the project paths already
    // inserted stay in the tree.
    auto* browser = dynamic_cast<CSourceTreeController_COMAPI*>(GetTreeController());
    if (browser == nullptr) {
        nb_comapi_controller::Report(result, kSCCResultInvalidObject, kModule);
        return;
    }
    // The invisible root is the parent of the top-level items, so passing it covers all the paths
    // just added in one call.
    const bool expanded =
        browser->ExpandGrandChildrenFromBranch(tree, tree->invisibleRootItem(), result);
    // Reported after the expansion, so this is the last code set, following anything the expansion
    // itself put in the result.
    nb_comapi_controller::Report(result, expanded ? kSCCResultOk : kSCCResultUnknownFailure,
                                 kModule);
}

bool CSCCIMasterController_COMAPI::PopulateSourceFilesForAttach(QListWidget* list,
                                                                const CNBString* projectPath,
                                                                CSCCIResult* result) {
    constexpr char kModule[] = "SCCIController::PopulateSourceFilesForAttach";
    if (list == nullptr) {
        nb_comapi_controller::Report(result, kSCCResultInvalidParameter, kModule);
        return false;
    }
    // Cleared before the browser is asked, so a failure leaves an empty list and not the files of
    // an earlier folder.
    list->clear();
    // On this path the browser does the reporting; the code below is for a missing or differently
    // typed tree controller.
    if (auto* browser = dynamic_cast<CSourceTreeController_COMAPI*>(GetTreeController())) {
        return browser->PopulateSourceFileList(list, projectPath, result);
    }
    nb_comapi_controller::Report(result, kSCCResultInvalidObject, kModule);
    return false;
}

void CSCCIMasterController_COMAPI::GetLocalPathFromProviderPath(const CNBString*,
                                                                CNBString* localPath) {
    // Only the database knows an item's local path; without an open project
    // the answer is empty.
    if (localPath != nullptr) {
        localPath->Empty();
    }
}

// HandlePreUnCheckoutOptions stores this answer for each file. An empty folder makes
// LocalCopyInFolder return an empty path, so no copy is moved aside, and the step after the undo
// skips deletion and restoring for that file.
void CSCCIMasterController_COMAPI::GetLocalCheckoutPath(const CNBString*, CNBString* localFolder) {
    if (localFolder != nullptr) {
        localFolder->Empty();
    }
}

bool CSCCIMasterController_COMAPI::InitializeProvider(CSCCIResult* result) {
    // An initialized provider returns at once, without reloading the configuration or writing to
    // the result.
    if (IsInitialized()) {
        return true;
    }
    // The database object is a Windows automation server; there is nothing
    // to create it from here, whether or not the configuration is complete.
    ReloadConfiguration();
    m_bInitialized = false;
    nb_comapi_controller::Report(result, kSCCResultProviderNotSupported,
                                 "SCCIController::InitializeProvider");
    return IsInitialized();
}

// Returns the controller to its starting state and succeeds whether or not anything was
// initialized. The tree controller goes first because it holds its own copy of the database
// pointer.
bool CSCCIMasterController_COMAPI::UninitializeProvider(CSCCIResult* result) {
    DeleteTreeController();
    m_pDatabase = nullptr;
    m_bProjectOpen = false;
    m_bInitialized = false;
    nb_comapi_controller::Report(result, kSCCResultOk, "SCCIController::UninitializeProvider");
    return true;
}

// When initialization fails, the code InitializeProvider reported stays in the result, since the
// next check returns without a report of its own.
bool CSCCIMasterController_COMAPI::OpenProject(QWidget*, CSCCIResult* result) {
    if (!IsInitialized()) {
        InitializeProvider(result);
    }
    // An already open project counts as success, so a repeated call returns true and opens
    // nothing.
    if (!IsInitialized() || IsProjectOpen()) {
        return IsProjectOpen();
    }
    if (m_pDatabase == nullptr) {
        nb_comapi_controller::Report(result, kSCCResultInvalidObject,
                                     "SCCIController::OpenProject");
    }
    return false;
}

// Closing also uninitializes the provider, so a later OpenProject has to initialize again. With no
// project open it still drops the tree controller and reports success.
bool CSCCIMasterController_COMAPI::CloseProject(CSCCIResult* result) {
    DeleteTreeController();
    if (IsProjectOpen()) {
        // This clears m_bProjectOpen, which the check below reads. Its report is followed by the
        // one made here, so the result ends up naming CloseProject.
        UninitializeProvider(result);
    }
    const bool closed = !IsProjectOpen();
    nb_comapi_controller::Report(result, closed ? kSCCResultOk : kSCCResultUnknownFailure,
                                 "SCCIController::CloseProject");
    return closed;
}

// The file operations and queries need the open project, which this
// platform never has: each answers as its Part does without one.

bool CSCCIMasterController_COMAPI::GetFile(QWidget*, const CNBString*, const CNBString*, bool,
                                           CSCCIResult*) {
    // HandleUnCheckoutOptions calls this for option 0 and ignores the answer.
    return false;
}

bool CSCCIMasterController_COMAPI::GetFiles(QWidget*, const CNBStringList* files, const CNBString*,
                                            bool, CSCCIResult*) {
    // A null or empty list gives true, a list with one file gives false. The other batch
    // operations follow the same rule.
    return nb_comapi_controller::CountOf(files) == 0;
}

bool CSCCIMasterController_COMAPI::CheckoutFile(QWidget*, const CNBString* path, const CNBString*,
                                                const CNBString*, int32_t, int32_t, CSCCIResult*) {
    return nb_comapi_controller::IsEmptyPath(path);
}

bool CSCCIMasterController_COMAPI::CheckoutFiles(QWidget*, const CNBStringList* files,
                                                 const CNBString*, const CNBString*, int32_t,
                                                 int32_t, CSCCIResult*) {
    return nb_comapi_controller::CountOf(files) == 0;
}

bool CSCCIMasterController_COMAPI::CheckinFile(QWidget*, const CNBString* path, const CNBString*,
                                               const CNBString*, bool, bool, CNBStringList*,
                                               CHVDateTimeList*, CSCCIResult*) {
    // The two output lists are left as the caller passed them, also when an empty path makes this
    // true.
    return nb_comapi_controller::IsEmptyPath(path);
}

bool CSCCIMasterController_COMAPI::CheckinFiles(QWidget*, const CNBStringList* files,
                                                const CNBString*, const CNBString*, bool, bool,
                                                CNBStringList*, CHVDateTimeList*, CSCCIResult*) {
    return nb_comapi_controller::CountOf(files) == 0;
}

bool CSCCIMasterController_COMAPI::UnCheckoutFile(QWidget*, const CNBString* path, int32_t,
                                                  CSCCIResult*) {
    return nb_comapi_controller::IsEmptyPath(path);
}

bool CSCCIMasterController_COMAPI::UnCheckoutFiles(QWidget*, const CNBStringList* files, int32_t,
                                                   CSCCIResult*) {
    return nb_comapi_controller::CountOf(files) == 0;
}

bool CSCCIMasterController_COMAPI::DisplaySingleFileHistory(QWidget*, const CNBString*,
                                                            bool* changed, CSCCIResult*) {
    // No item can be found, so no dialog is shown.
    if (changed != nullptr) {
        *changed = false;
    }
    return false;
}

// Unlike the queries below, this returns true: the answer is an empty text, meaning no users,
// which agrees with IsFileCheckedOut returning false.
bool CSCCIMasterController_COMAPI::FileCheckedOutBy(const CNBString*, CNBString* users,
                                                    CSCCIResult*) {
    if (users != nullptr) {
        users->Empty();
    }
    return true;
}

bool CSCCIMasterController_COMAPI::IsFileControlled(const CNBString*, CSCCIResult*) {
    return false;
}

bool CSCCIMasterController_COMAPI::IsFileCheckedOut(const CNBString*, CSCCIResult*) {
    return false;
}

bool CSCCIMasterController_COMAPI::IsFileCheckedOutByMe(const CNBString*, CSCCIResult*) {
    return false;
}

bool CSCCIMasterController_COMAPI::IsFileBinary(const CNBString*, CSCCIResult*) {
    return false;
}

bool CSCCIMasterController_COMAPI::IsFileDifferent(const CNBString*, const CNBString*,
                                                   CSCCIResult*) {
    // Cannot tell, so the copies may differ.
    return true;
}

// ---- the undo's local copies ------------------------------------------------

CNBString CSCCIMasterController_COMAPI::LocalCopyInFolder(const CNBString& providerPath,
                                                          const CNBString& folder) {
    // A failed join may have written to its output, so the text is emptied again. Callers then
    // need a single test: an empty path means the location is unknown.
    CNBString localPath;
    if (folder.IsEmpty() || !NBJoinCheckedLocalPath(folder, providerPath, &localPath)) {
        localPath.Empty();
    }
    return localPath;
}

// Runs before the provider undoes the checkout. It records the checkout folder of each file and,
// for option 1, moves the local copies to backup names so that HandleUnCheckoutOptions can put
// them back.
void CSCCIMasterController_COMAPI::HandlePreUnCheckoutOptions(QWidget*, const CNBStringList* files,
                                                              int32_t option) {
    // Both lists are matched to the files by position alone, so entries left from an earlier undo
    // would be paired with the wrong files.
    m_backupNames.DeleteAll();
    m_checkoutFolders.DeleteAll();
    const ArrayIndexT count = nb_comapi_controller::CountOf(files);
    for (ArrayIndexT i = 1; i <= count; ++i) {
        const CNBString path = nb_comapi_controller::EntryOf(*files, i);
        CNBString folder;
        GetLocalCheckoutPath(&path, &folder);
        // An empty folder is added as well; skipping it would shift the later entries away from
        // their files.
        m_checkoutFolders.Add(new CNBString(folder));
    }
    // Folders are recorded for every option because options 0 and 2 read them afterwards; backups
    // belong to option 1 alone.
    if (option != 1) {
        return;
    }
    for (ArrayIndexT i = 1; i <= count && i <= m_checkoutFolders.GetCount(); ++i) {
        const CNBString localPath = LocalCopyInFolder(nb_comapi_controller::EntryOf(*files, i),
                                                      *m_checkoutFolders.GetAt(i));
        // A copy whose place is unknown is neither set aside nor put back.
        const CNBString backup = localPath.IsEmpty()
                                     ? CNBString()
                                     : NBUndoBackupPath(localPath, static_cast<int32_t>(i), false);
        // The name is added before the move, and also when empty, so that entry i belongs to file
        // i. With three files and a failed second move, the list ends as the first backup name and
        // an empty entry: file 1 is restored later, file 2 is skipped, and file 3 was never
        // touched.
        m_backupNames.Add(new CNBString(backup));
        if (!backup.IsEmpty() &&
            !nb_comapi_controller::MoveFile(localPath, backup, "HandlePreUnCheckoutOptions")) {
            // The copy stays where it is; no backup to put back either.
            m_backupNames.GetAt(m_backupNames.GetCount())->Empty();
            // Stopping leaves m_backupNames shorter than the file list, which is why the restoring
            // loop is also bounded by its count.
            break;
        }
    }
}

// Runs after the provider's undo and finishes what the option asks for: 0 deletes the local copies
// and fetches them again, 1 puts the set-aside copies back, 2 deletes them. Other values leave the
// files alone.
void CSCCIMasterController_COMAPI::HandleUnCheckoutOptions(QWidget* parent,
                                                           const CNBStringList* files,
                                                           int32_t option, bool succeeded) {
    const ArrayIndexT count = nb_comapi_controller::CountOf(files);
    switch (option) {
        case 0:
            if (!succeeded) {
                return;
            }
            // Reuses option 2 for the deletion, so the old copies are dealt with before the fetch
            // is requested. The recorded folders are not changed by it and serve the loop below.
            HandleUnCheckoutOptions(parent, files, 2, succeeded);
            for (ArrayIndexT i = 1; i <= count && i <= m_checkoutFolders.GetCount(); ++i) {
                const CNBString path = nb_comapi_controller::EntryOf(*files, i);
                GetFile(parent, &path, m_checkoutFolders.GetAt(i), false, nullptr);
            }
            return;
        // The success flag is not consulted: the copies were moved before the provider ran, so
        // they have to return to their place after a failed undo too.
        case 1:
            // Only a copy that was set aside is replaced by it; one that
            // stayed in place is the user's and is kept.
            for (ArrayIndexT i = 1;
                 i <= count && i <= m_backupNames.GetCount() && i <= m_checkoutFolders.GetCount();
                 ++i) {
                const CNBString& backup = *m_backupNames.GetAt(i);
                // Empty means the location was unknown or the move failed; in both cases there is
                // no backup file to rename.
                if (backup.IsEmpty()) {
                    continue;
                }
                const CNBString path = nb_comapi_controller::EntryOf(*files, i);
                // Computed from the same path and folder as in the first step, so it yields the
                // name the copy had before it was moved.
                const CNBString localPath = LocalCopyInFolder(path, *m_checkoutFolders.GetAt(i));
                // This run's own backup replaces whatever the provider wrote.
                if (localPath.IsEmpty() ||
                    std::rename(backup.GetText(), localPath.GetText()) != 0) {
                    return;
                }
            }
            return;
        case 2:
            // After a failed undo the file may still be checked out, and its local copy can hold
            // the user's edits, so nothing is deleted.
            if (!succeeded) {
                return;
            }
            for (ArrayIndexT i = 1; i <= count && i <= m_checkoutFolders.GetCount(); ++i) {
                const CNBString& folder = *m_checkoutFolders.GetAt(i);
                // Without a known folder the base would ask the provider,
                // which has no answer; nothing is deleted then.
                if (folder.IsEmpty()) {
                    continue;
                }
                const CNBString path = nb_comapi_controller::EntryOf(*files, i);
                DeleteLocalFile(&path, &folder);
            }
            return;
        default:
            return;
    }
}
