// The source-files tab's operations: each asks through its dialog, runs the
// controller file by file and updates the rows and the shown issue. Nothing
// here talks to the server; the save carries the changes.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>

#include "client/issues/defect_view.h"
#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_attach_dialog.h"
#include "client/scc/scc_checkin_dialog.h"
#include "client/scc/scc_checkout_dialog.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_detach_dialog.h"
#include "client/scc/scc_get_dialog.h"
#include "client/scc/scc_paths.h"
#include "client/scc/scc_result.h"
#include "client/scc/scc_undo_dialog.h"
#include "client/scc/scc_view_dialog.h"
#include "client/scc/scc_view_path_dialog.h"
#include "client/scc/scci_defect_tab.h"
#include "client/scc/scci_defect_tab_list.h"
#include "client/scc/source_tree_controller_base.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/db_doc.h"
#include "client/shell/preview/text_preview.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/workflow/defect_workflow.h"

namespace scci_defect_tab_operations {

constexpr char kNoControllerText[] =
    "The scci setup is not functioning properly. Please go back to the Configure SCC Integration "
    "dialog, and ensure that you have configured it correctly.";
// WithName fills the one %s here and in the two check-in texts below. It passes a single string,
// so a second placeholder in these texts would read an argument that was never given, and a
// literal percent sign would have to be doubled.
constexpr char kNothingSelectedText[] = "There are no files selected to %s.";
constexpr char kGetNoFolderText[] =
    "You did not specify a directory and there is no working directory set.  \nTo Get files, you "
    "must either select a local directory or set a working directory.";
constexpr char kCheckOutNoFolderText[] =
    "You did not specify a directory and there is no working directory set.  \nTo Check Out "
    "files, you must either select a local directory or set a working directory.";
constexpr char kCheckInMissingText[] =
    "Cannot check in file %s because it does not exist on your local drive.";
constexpr char kNotInChangelistText[] =
    "Unable to check in file %s, because it is not in the default Perforce changelist. Please "
    "move the file to the default changelist and try the check in again.";
constexpr char kViewGetQuestion[] =
    "The selected file does not exist on your local computer. You cannot view this file if it is "
    "not on your local computer. Would you like to Get this file from your SCC provider so that "
    "you can view it?";
constexpr char kViewSaveTitle[] = "Save source file as:";
constexpr char kOpenNotFound[] =
    "Unable to locate file to open. Please verify that the file exists.";
constexpr char kOpenBadPath[] = "Unable to open file because of an invalid or unknown path.";
constexpr char kOpenDenied[] = "Unable to open file because access is denied to the file.";
constexpr char kOpenNoProgram[] =
    "There is no application associated with the given file name extension.";
constexpr char kOpenFailed[] = "Unable to open file!";
// The three view values are compared with the option the view dialog returns. OnView leaves before
// it looks for a local copy when the choice is kViewNone.
constexpr int32_t kViewNone = 0;
constexpr int32_t kViewAsText = 1;
constexpr int32_t kViewOpen = 2;
// With this option PrepareUndoCheckOut asks nothing about the local copy; with other values it
// goes through ConfirmLocalOverwrite, except for StarTeam.
constexpr int32_t kUndoLeave = 1;
// The check-out replace option asks at 0 and skips writable copies at 2. A value that is neither
// passes false for both flags of ConfirmLocalOverwrite and drops no writable file.
constexpr int32_t kReplaceAsk = 0;
constexpr int32_t kReplaceSkip = 2;
// These two are matched against the answer of ConfirmLocalOverwrite. Cancel drops the whole list,
// No drops just the one file, and any other answer keeps the file.
constexpr int32_t kAnswerCancel = 2;
constexpr int32_t kAnswerNo = 7;

// An empty text shows no box, so a caller can hand over an error string that may not have been
// filled in.
void Inform(const CNBString& text) {
    if (!text.IsEmpty()) {
        NBMessageBox(text, kMbOk);
    }
}

// Formats one name into a text with exactly one %s. The length handed to Format is an upper bound,
// because the name replaces the two characters of the placeholder: for kNothingSelectedText and
// "Detach" it is 34 + 6 + 1 = 41, while the result needs 38 characters and a terminator.
CNBString WithName(const char* format, const CNBString& name) {
    CNBString text;
    text.Format(static_cast<int32_t>(strlen(format)) + name.GetLength() + 1, format,
                name.GetText());
    return text;
}

// A row's name comes from the issue, which any user of the project may have
// written: no part of it may climb out of the folder it is joined to.
bool IsSafeRowName(const CNBString& name) {
    const char* text = name.GetText();
    const int32_t length = name.GetLength();
    int32_t start = 0;
    // The loop runs one step past the last character so that the final component is checked too,
    // although no separator follows it. Both slash kinds end a component. For "a/../b" the stop at
    // i = 4 sees start = 2 and n = 2, finds "..", and refuses the name. Empty components and names
    // such as "..." pass this loop.
    for (int32_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '/' || text[i] == '\\') {
            const int32_t n = i - start;
            if ((n == 1 && text[start] == '.') ||
                (n == 2 && text[start] == '.' && text[start + 1] == '.')) {
                return false;
            }
            start = i + 1;
        }
    }
    // The loop only rules out "." and ".." as components. The file part on its own must also pass
    // the general check for local file names.
    CNBString folder;
    CNBString part;
    CSourceTreeControllerBase::SplitFilename3(&name, &folder, &part);
    return NBIsSafeLocalFilePart(part);
}

CNBString FilePartOf(const CNBString& name) {
    CNBString folder;
    CNBString part;
    CSourceTreeControllerBase::SplitFilename3(&name, &folder, &part);
    return part;
}

CNBString ProviderFolderOf(const CNBString& name) {
    CNBString folder;
    CSourceTreeControllerBase::SplitFilename3(&name, &folder, nullptr);
    return folder;
}

// The local copy of a name in the folder, or when that is empty in the
// provider's local folder of the name's folder. False only for a name that
// would leave its folder; without a known absolute folder the path is empty
// and no file is looked at.
bool LocalPathOf(CSCCIControllerBase* controller, const CNBString& name, const CNBString& folder,
                 CNBString* path) {
    // The path is emptied first, so a refused name never leaves an older path in the caller's
    // variable.
    path->Empty();
    if (!IsSafeRowName(name)) {
        return false;
    }
    CNBString base = folder;
    // A folder chosen by the user wins. The provider is asked only when there is none, and it may
    // leave the base empty as well, in which case the join below decides.
    if (base.IsEmpty()) {
        const CNBString providerFolder = ProviderFolderOf(name);
        controller->GetLocalPathFromProviderPath(&providerFolder, &base);
    }
    // A failed join is not a refusal: the method still returns true with an empty path. Callers
    // must therefore read an empty path as "local copy unknown", which IsLocalRegularFile and
    // IsLocalFileWritable do by answering false.
    if (!NBJoinCheckedLocalPath(base, name, path)) {
        path->Empty();
    }
    return true;
}

// stat follows symbolic links, so a link to a regular file counts, while folders and devices do
// not. An empty path and a failed stat, for instance for a missing file, both give false.
bool IsLocalRegularFile(const CNBString& path) {
    struct stat info {};
    return !path.IsEmpty() && ::stat(path.GetText(), &info) == 0 && S_ISREG(info.st_mode);
}

// A missing file counts as not writable, so a test for "a writable copy is in the way" does not
// fire when there is no copy at all.
bool IsLocalFileWritable(const CNBString& path) {
    return IsLocalRegularFile(path) && !NBIsLocalFileReadOnly(path);
}

// Wraps a refused name in an ordinary result, so the Prepare methods can report it through the
// same Show...Error methods as a failure from the provider. The module text names the controller
// call that the file would have gone to.
CSCCIResult UnsafeNameResult(const char* module, const CNBString& name) {
    CSCCIResult result;
    result.Set(kSCCResultInvalidFilePath, 0, module, name.GetText());
    return result;
}

int32_t ListCount(const CNBStringList& names) {
    return static_cast<int32_t>(names.GetCount());
}

// The string list counts from 1 up to and including GetCount. The items are copied into a separate
// vector, so a caller may go on looping over it while the list itself is changed.
std::vector<CNBString> ListItems(const CNBStringList& names) {
    std::vector<CNBString> items;
    for (ArrayIndexT index = 1; index <= names.GetCount(); ++index) {
        items.push_back(*names.GetAt(index));
    }
    return items;
}

// Rewrites the list in place with the names that passed a Prepare method, in their earlier order.
// An empty vector leaves an empty list, and the loop of the operation then has nothing to do.
void ReplaceList(CNBStringList& names, const std::vector<CNBString>& kept) {
    names.DeleteAll();
    for (const CNBString& name : kept) {
        names.AddText(name.GetText());
    }
}

// Takes the smallest row instead of relying on the order in which the selection model lists them:
// for rows 5, 2 and 7 the answer is 2. Without a selection it is -1, which OnDetach uses as its
// stop sign.
int32_t FirstSelectedRow(const CSCCIDefectTab& tab) {
    const QModelIndexList rows = tab.GetList()->selectionModel()->selectedRows();
    int32_t first = -1;
    for (const QModelIndex& index : rows) {
        if (first < 0 || index.row() < first) {
            first = index.row();
        }
    }
    return first;
}

int32_t SelectedRowCount(const CSCCIDefectTab& tab) {
    return static_cast<int32_t>(tab.GetList()->selectionModel()->selectedRows().size());
}

// For these two provider kinds a get or check-out without a local folder is not attempted, and the
// user is told to choose one. For other kinds an empty folder is passed on to the controller.
bool NeedsCheckoutFolder(int32_t kind) {
    return kind == kSCCProviderSourceOffSite || kind == kSCCProviderBrasswick;
}

}  // namespace scci_defect_tab_operations

using namespace scci_defect_tab_operations;

namespace scci_defect_tab_operations_start {

// Every operation but Attach and Detach opens the provider project first.
bool StartOperation(CSCCIDefectTab& tab, CSCCIResult& result) {
    tab.AcquireController();
    CSCCIControllerBase* controller = tab.GetController();
    // The result is cleared before the project is opened, so an error shown below can't be left
    // over from an earlier step.
    result.Reset();
    if (controller == nullptr) {
        NBMessageBox(kNoControllerText, kMbOk);
        return false;
    }
    if (!controller->OpenProject(&tab, &result)) {
        CSCCIResult::Show(result, controller->GetConfigurationController(), &tab);
        return false;
    }
    return true;
}

}  // namespace scci_defect_tab_operations_start

using scci_defect_tab_operations_start::StartOperation;

// ---------------------------------------------------------------- attach, detach

void CSCCIDefectTab::OnAttach() {
    AcquireController();
    // StartOperation is not used here, so the controller may be null. The dialog is opened even
    // then, and the test after it keeps a null controller from being used.
    CSCCIControllerBase* controller = GetController();
    CNBStringList names;
    int32_t answer = 0;
    {
        CNBWaitCursor wait;
        CSCCIAttachDialog dialog(controller, &names, this);
        answer = dialog.DoModal();
    }
    if (answer == 1 && controller != nullptr) {
        CNBWaitCursor wait;
        // The statuses for the whole list are requested in one call, before the first row is
        // added.
        controller->CacheStatusForEvents(names, true);
        // Repainting is held back while rows are added, so the list is drawn once and not for each
        // file. A return placed between this call and the one that turns updates on again would
        // leave the list frozen.
        GetList()->setUpdatesEnabled(false);
        for (const CNBString& name : ListItems(names)) {
            AddFile(name);
        }
        GetList()->setUpdatesEnabled(true);
    }
    names.DeleteAll();
    update();
}

void CSCCIDefectTab::OnDetach() {
    AcquireController();
    if (SelectedRowCount(*this) == 0) {
        NBMessageBox(WithName(kNothingSelectedText, "Detach"), kMbOk);
        return;
    }
    CSCCIDetachDialog dialog(this);
    // When the dialog need not be shown, IsConfirmed is still asked afterwards, so the dialog
    // object has to give a usable answer without having run.
    if (dialog.ShouldShow()) {
        dialog.DoModal();
    }
    if (!dialog.IsConfirmed()) {
        return;
    }
    GetList()->setUpdatesEnabled(false);
    // The selection is read afresh on each pass because removing a row shifts those below it, and
    // saved row numbers would then point at the wrong files. The loop ends only when nothing is
    // selected, so DetachRow must take its row out of the selection.
    for (int32_t row = FirstSelectedRow(*this); row >= 0; row = FirstSelectedRow(*this)) {
        DetachRow(row);
    }
    GetList()->setUpdatesEnabled(true);
    update();
}

// ---------------------------------------------------------------- get

void CSCCIDefectTab::OnGet() {
    GetFiles(nullptr);
}

// Shared by OnGet, which passes null, and OnView, which needs to know where the file went. The
// folder is written only on success, and it is the one from the dialog: it may be empty when the
// files went to the provider's own folders.
bool CSCCIDefectTab::GetFiles(CNBString* outFolder) {
    CSCCIResult result;
    {
        // The inner block ends the wait cursor before the dialog opens. RunGet sets its own for
        // the actual work.
        CNBWaitCursor wait;
        if (!StartOperation(*this, result)) {
            return false;
        }
    }
    CSCCIControllerBase* controller = GetController();
    CSCCIGetDialog dialog(this, controller,
                          controller->SupportsCommandOptions(kSCCCommandGet) ? 1 : 0, this);
    dialog.SetPath(GetDefaultLocalFolder(false));
    if (dialog.ShouldShow() && dialog.DoModal() != 1) {
        return false;
    }
    if (!RunGet(dialog)) {
        return false;
    }
    if (outFolder != nullptr) {
        *outFolder = dialog.GetPath();
    }
    return true;
}

// Opens the project again after the dialog, reduces the selection through PrepareGet, then gets
// the remaining files one at a time. A list that PrepareGet has emptied still returns true, so
// true does not prove that a file was fetched.
bool CSCCIDefectTab::RunGet(CSCCIGetDialog& dialog) {
    CNBWaitCursor wait;
    CSCCIResult result;
    if (!StartOperation(*this, result)) {
        return false;
    }
    CSCCIControllerBase* controller = GetController();
    const CNBString folder = dialog.GetPath();
    CNBStringList names;
    GetSelectedFileNames(names);
    PrepareGet(names, folder);
    bool succeeded = true;
    for (const CNBString& name : ListItems(names)) {
        // Each file starts from the dialog's folder again. With none chosen, the controller is
        // asked per file, because rows can belong to different local folders.
        CNBString localFolder = folder;
        if (localFolder.IsEmpty()) {
            controller->GetLocalCheckoutPath(&name, &localFolder);
        }
        if (NeedsCheckoutFolder(GetProviderKind()) && localFolder.IsEmpty()) {
            NBMessageBox(kGetNoFolderText, kMbOk);
            continue;
        }
        // Clears the error of the file before, so that one failed get does not keep the next file
        // from being tried.
        result.Reset();
        succeeded =
            controller->GetFile(this, &name, &localFolder, dialog.GetMakeWritable(), &result);
        if (!succeeded) {
            ShowGetError(name, localFolder, result);
        }
    }
    return succeeded;
}

// Settles the overwrite questions for the whole selection before any file is fetched. That way a
// Cancel can still stop everything, and the list that comes back holds only names that may be
// fetched.
void CSCCIDefectTab::PrepareGet(CNBStringList& names, const CNBString& folder) {
    CSCCIControllerBase* controller = GetController();
    std::vector<CNBString> kept;
    for (const CNBString& name : ListItems(names)) {
        CNBString localPath;
        // For Perforce the provider maps the complete name to its local path. For the other kinds
        // the path is built from folder and name, so the name must first be shown to stay inside
        // the folder.
        if (GetProviderKind() == kSCCProviderPerforce) {
            controller->GetLocalPathFromProviderPath(&name, &localPath);
        } else if (!LocalPathOf(controller, name, folder, &localPath)) {
            ShowGetError(name, folder, UnsafeNameResult("SCCIController::GetFile", name));
            continue;
        }
        const int32_t answer =
            ConfirmLocalOverwrite(name, localPath, GetProviderKind() != kSCCProviderCVS, false);
        // Cancel also discards the files already agreed to: with A accepted and Cancel at B, the
        // vector is cleared, C is never asked about, and RunGet fetches nothing.
        if (answer == kAnswerCancel) {
            kept.clear();
            break;
        }
        if (answer != kAnswerNo) {
            kept.push_back(name);
        }
    }
    ReplaceList(names, kept);
}

// ---------------------------------------------------------------- check out

void CSCCIDefectTab::OnCheckOut() {
    CSCCIResult result;
    if (!StartOperation(*this, result)) {
        return;
    }
    CSCCIControllerBase* controller = GetController();
    CSCCICheckoutDialog dialog(
        this, controller, controller->SupportsCommandOptions(kSCCCommandCheckout) ? 1 : 0, this);
    dialog.SetCommentLength(controller->GetCheckoutCommentLength());
    // The default folder is filled in only when the dialog is shown. Otherwise RunCheckOut works
    // with the path the dialog object already has.
    if (dialog.ShouldShow()) {
        dialog.SetPath(GetDefaultLocalFolder(false));
        if (dialog.DoModal() != 1) {
            return;
        }
    }
    RunCheckOut(dialog);
    // The rows and buttons are refreshed whatever RunCheckOut returned, since some files may have
    // been checked out before another one failed. It must come after the run, which renews the
    // cached statuses at its end.
    UpdateSelectedRowStatus();
    UpdateCheckOutButton();
    UpdateCheckInButton();
    UpdateUndoCheckOutButton();
    update();
}

bool CSCCIDefectTab::RunCheckOut(CSCCICheckoutDialog& dialog) {
    CNBWaitCursor wait;
    CSCCIResult result;
    if (!StartOperation(*this, result)) {
        return false;
    }
    CSCCIControllerBase* controller = GetController();
    // The comment and the folder are read once and serve for the whole selection; only an empty
    // folder is looked up again for each file.
    const CNBString comment = dialog.GetComment();
    const CNBString folder = dialog.GetPath();
    CNBStringList names;
    GetSelectedFileNames(names);
    PrepareCheckOut(names, folder, dialog.GetReplaceWritable());
    bool succeeded = true;
    for (const CNBString& name : ListItems(names)) {
        CNBString localFolder = folder;
        if (localFolder.IsEmpty()) {
            controller->GetLocalCheckoutPath(&name, &localFolder);
        }
        if (NeedsCheckoutFolder(GetProviderKind()) && localFolder.IsEmpty()) {
            NBMessageBox(kCheckOutNoFolderText, kMbOk);
            continue;
        }
        result.Reset();
        succeeded =
            controller->CheckoutFile(this, &name, &localFolder, &comment,
                                     dialog.GetReplaceWritable(), dialog.GetFileTime(), &result);
        if (!succeeded) {
            ShowCheckOutError(name, localFolder, result);
        }
    }
    // The names here are those PrepareCheckOut kept, and they are queried even after failures, so
    // that the cache shows what the provider now holds.
    controller->CacheStatusForEvents(names, true);
    return succeeded;
}

void CSCCIDefectTab::PrepareCheckOut(CNBStringList& names, const CNBString& folder,
                                     int32_t replaceOption) {
    CSCCIControllerBase* controller = GetController();
    std::vector<CNBString> kept;
    for (const CNBString& name : ListItems(names)) {
        CNBString localPath;
        if (GetProviderKind() == kSCCProviderPerforce) {
            controller->GetLocalPathFromProviderPath(&name, &localPath);
        } else if (!LocalPathOf(controller, name, folder, &localPath)) {
            ShowCheckOutError(name, folder, UnsafeNameResult("SCCIController::CheckoutFile", name));
            continue;
        }
        // StarTeam files are not asked about here. The writable test further down still applies to
        // them.
        if (GetProviderKind() != kSCCProviderStarTeam) {
            const int32_t answer = ConfirmLocalOverwrite(
                name, localPath, replaceOption == kReplaceAsk, replaceOption == kReplaceSkip);
            // As in PrepareGet, Cancel empties the whole list, while No below passes over this one
            // file.
            if (answer == kAnswerCancel) {
                kept.clear();
                break;
            }
            if (answer == kAnswerNo) {
                continue;
            }
        }
        // With the skip option a writable local copy takes its file out of the check-out. A
        // missing copy or an unknown path is not writable, so those files stay in the list.
        if (replaceOption == kReplaceSkip && IsLocalFileWritable(localPath)) {
            continue;
        }
        kept.push_back(name);
    }
    ReplaceList(names, kept);
}

// ---------------------------------------------------------------- check in

void CSCCIDefectTab::OnCheckIn() {
    CSCCIResult result;
    if (!StartOperation(*this, result)) {
        return;
    }
    CSCCIControllerBase* controller = GetController();
    CSCCIConfiguration* configuration = controller->GetConfigurationController();
    CDBDoc* document = GetDocument();
    CDefectView* view = GetView();
    // The view, the document and the issue may each be missing. The calls below then get null or
    // 0, and the check-in itself can still go ahead without an issue event.
    CDefect* defect = view != nullptr ? view->GetDefect() : nullptr;

    // The fix event is worked out before the dialog is built, because the dialog needs to know
    // whether a check-in with fix may be offered and under what name.
    const SCCICheckinFixEvent fix =
        NBSCCCheckinFixEvent(document != nullptr ? document->GetProjectOptions() : nullptr,
                             document != nullptr ? document->GetWorkflow() : nullptr,
                             document != nullptr ? document->GetSecurity() : nullptr, defect,
                             document != nullptr ? document->GetUserID() : 0);
    // The template is expanded against the current issue and becomes the comment the dialog starts
    // with. Without a configuration the template is an empty string.
    const CNBString comment = NBSCCExpandCheckinTemplate(
        configuration != nullptr ? configuration->GetCheckinTemplate() : CNBString(), defect,
        document != nullptr ? document->GetLookup() : nullptr);

    CSCCICheckinDialog dialog(fix.allowed, comment, fix.name, this, controller,
                              controller->SupportsCommandOptions(kSCCCommandCheckin) ? 1 : 0, this);
    dialog.SetPath(GetDefaultLocalFolder(true));
    dialog.SetCommentLength(controller->GetCheckinCommentLength());
    const int32_t answer = dialog.DoModal();
    if (answer == CSCCICheckinDialog::kResultCheckin ||
        answer == CSCCICheckinDialog::kResultCheckinFix) {
        CNBString used;
        const bool succeeded = RunCheckIn(dialog, used);
        // The event needs a successful run, the fix answer, a permitted fix and a view. The
        // comment stored with it is the one RunCheckIn hands back through its second argument.
        if (succeeded && answer == CSCCICheckinDialog::kResultCheckinFix && fix.allowed &&
            view != nullptr) {
            view->AddEventFromSourceControl(fix.eventId, used.GetText());
        }
    }
    UpdateSelectedRowStatus();
    UpdateCheckOutButton();
    UpdateCheckInButton();
    UpdateUndoCheckOutButton();
    update();
}

// Checks in the files that PrepareCheckIn lets through and returns the last comment used, which
// OnCheckIn writes into the fix event. One failed file or a cancelled prompt makes the whole run
// false, though files already checked in stay checked in.
bool CSCCIDefectTab::RunCheckIn(CSCCICheckinDialog& dialog, CNBString& comment) {
    CNBWaitCursor wait;
    CSCCIResult result;
    if (!StartOperation(*this, result)) {
        return false;
    }
    CSCCIControllerBase* controller = GetController();
    const CNBString folder = dialog.GetPath();
    CNBStringList names;
    GetSelectedFileNames(names);
    PrepareCheckIn(names, folder);
    const std::vector<CNBString> items = ListItems(names);
    // The number is taken after PrepareCheckIn has dropped files. If three rows are selected and
    // two are dropped, one is left and its comment from the dialog is enough, so no prompt
    // appears.
    const bool prompt = !dialog.GetApplyCommentToAll() && items.size() > 1;
    bool succeeded = true;
    CNBString used = dialog.GetComment();
    for (const CNBString& name : items) {
        CNBString localFolder = folder;
        if (localFolder.IsEmpty()) {
            controller->GetLocalCheckoutPath(&name, &localFolder);
        }
        CNBString fileComment = dialog.GetComment();
        if (prompt) {
            // The prompt's limit is 16-bit: a longer one (PVCS's 65535) is
            // held at the most it takes, never wrapped to a short default.
            const int32_t limit = std::clamp<int32_t>(controller->GetCheckinCommentLength(), 0,
                                                      std::numeric_limits<int16_t>::max());
            // The limit fits the 16-bit argument by now: 65535 has become 32767, where a bare cast
            // would have made it -1. The dialog's comment is offered as the starting text for each
            // file.
            CSCCICheckinCommentPrompt commentPrompt(static_cast<int16_t>(limit), name,
                                                    dialog.GetComment(), this);
            // Cancelling stops this file and those after it. The loop is left with break and not
            // return, so the statuses of files that already went in are still renewed and the last
            // comment is still handed back.
            if (commentPrompt.DoModal() != 1) {
                succeeded = false;
                break;
            }
            fileComment = commentPrompt.GetComment();
        }
        // Remembered before the call, so after several prompts the comment handed back is that of
        // the last file tried, even if its check-in failed.
        used = fileComment;
        // A fresh result per file: a controller does nothing more for a
        // result that already holds an error, and each file gets its own try.
        result.Reset();
        CNBStringList revisions;
        CHVDateTimeList times;
        if (controller->CheckinFile(this, &name, &localFolder, &fileComment,
                                    dialog.GetKeepCheckedOut(), dialog.GetRemoveLocalFile(),
                                    &revisions, &times, &result)) {
            // Only what the provider answered reaches the row: some
            // libraries answer an empty revision, which is no answer.
            if (revisions.GetCount() > 0 && times.GetCount() > 0 &&
                !revisions.GetAt(1)->IsEmpty()) {
                RecordCheckIn(name, *revisions.GetAt(1), *times.GetAt(1));
            }
        } else {
            ShowCheckInError(name, localFolder, result);
            succeeded = false;
        }
    }
    controller->CacheStatusForEvents(names, true);
    comment = used;
    return succeeded;
}

void CSCCIDefectTab::PrepareCheckIn(CNBStringList& names, const CNBString& folder) {
    const int32_t kind = GetProviderKind();
    // For this provider kind the list is left as it is: no name check, no test for a local file
    // and no message.
    if (kind == kSCCProviderBrasswick) {
        return;
    }
    CSCCIControllerBase* controller = GetController();
    std::vector<CNBString> kept;
    for (const CNBString& name : ListItems(names)) {
        CNBString localPath;
        if (!LocalPathOf(controller, name, folder, &localPath)) {
            ShowCheckInError(name, folder, UnsafeNameResult("SCCIController::CheckinFile", name));
            continue;
        }
        // Only with no folder chosen does the absolute name replace the path from LocalPathOf. A
        // folder from the dialog keeps its precedence.
        if (NBIsAbsoluteLocalPath(name) && folder.IsEmpty()) {
            // Perforce, PVCS and cvs rows already name the local copy.
            localPath = name;
        }
        // A file that isn't there can't be sent, so it is reported and left out while the others
        // go on. SourceOffSite is exempt from this test. The message shows the local path, or the
        // row's name when no path could be worked out.
        if (kind != kSCCProviderSourceOffSite && !IsLocalRegularFile(localPath)) {
            Inform(WithName(kCheckInMissingText, localPath.IsEmpty() ? name : localPath));
            continue;
        }
        // The cast gives null when the controller is of another class. The changelist test is then
        // passed over and the file is kept.
        auto* provider = dynamic_cast<CSCCIMasterController_SCCAPI*>(controller);
        if (kind == kSCCProviderPerforce && provider != nullptr &&
            !provider->IsInDefaultChangelist(&name)) {
            Inform(WithName(kNotInChangelistText, name));
            continue;
        }
        kept.push_back(name);
    }
    ReplaceList(names, kept);
}

// ---------------------------------------------------------------- undo

void CSCCIDefectTab::OnUndoCheckOut() {
    CSCCIResult result;
    if (!StartOperation(*this, result)) {
        return;
    }
    CSCCIControllerBase* controller = GetController();
    CSCCIUnCheckoutDialog dialog(
        this, controller, controller->SupportsCommandOptions(kSCCCommandUnCheckout) ? 1 : 0, this);
    // Leaving the dialog with anything but 1 ends the operation before a file is touched. When it
    // need not be shown, its stored undo option is used as it stands.
    if (dialog.ShouldShow() && dialog.DoModal() != 1) {
        return;
    }
    RunUndoCheckOut(dialog);
    UpdateSelectedRowStatus();
    UpdateCheckOutButton();
    UpdateCheckInButton();
    UpdateUndoCheckOutButton();
    update();
}

bool CSCCIDefectTab::RunUndoCheckOut(CSCCIUnCheckoutDialog& dialog) {
    CNBWaitCursor wait;
    CSCCIResult result;
    if (!StartOperation(*this, result)) {
        return false;
    }
    CSCCIControllerBase* controller = GetController();
    CNBStringList names;
    GetSelectedFileNames(names);
    // The same option is used to decide on questions here and is then passed to the controller for
    // each file, so both steps act on one choice.
    PrepareUndoCheckOut(names, dialog.GetUndoOption());
    bool succeeded = true;
    for (const CNBString& name : ListItems(names)) {
        result.Reset();
        succeeded = controller->UnCheckoutFile(this, &name, dialog.GetUndoOption(), &result);
        if (!succeeded) {
            ShowUndoCheckOutError(name, result);
        }
    }
    controller->CacheStatusForEvents(names, true);
    return succeeded;
}

void CSCCIDefectTab::PrepareUndoCheckOut(CNBStringList& names, int32_t option) {
    CSCCIControllerBase* controller = GetController();
    std::vector<CNBString> kept;
    for (const CNBString& name : ListItems(names)) {
        CNBString folder;
        CNBString localPath;
        // Undo has no folder field, so the checkout path of the name is looked up. If that is
        // empty, LocalPathOf falls back to the provider's local folder.
        controller->GetLocalCheckoutPath(&name, &folder);
        if (!LocalPathOf(controller, name, folder, &localPath)) {
            ShowUndoCheckOutError(name, UnsafeNameResult("SCCIController::UnCheckoutFile", name));
            continue;
        }
        // Here the user may be asked about the local copy before the undo runs. Both flags are
        // false, unlike in get and check-out, where they depend on the provider or the replace
        // option.
        if (option != kUndoLeave && GetProviderKind() != kSCCProviderStarTeam) {
            const int32_t answer = ConfirmLocalOverwrite(name, localPath, false, false);
            if (answer == kAnswerCancel) {
                kept.clear();
                break;
            }
            if (answer == kAnswerNo) {
                continue;
            }
        }
        kept.push_back(name);
    }
    ReplaceList(names, kept);
}

// ---------------------------------------------------------------- view

namespace scci_defect_tab_operations_view {

// Speaks up only on failure, and then only if the preview supplied an error text, because Inform
// ignores an empty one.
void PreviewText(const CNBString& path, const CNBString& part) {
    CNBString error;
    if (!OpenTextPreview(kViewSaveTitle, part.GetText(), path.GetText(), false, &error)) {
        Inform(error);
    }
}

// The shell's answers become checks before the desktop is asked.
void OpenWithProgram(const CNBString& path, const CNBString& part, bool binary) {
    const QFileInfo file(QString::fromUtf8(path.GetText()));
    // The tests run from the outside in, so the user sees the nearest cause: if the folder of the
    // path is gone, the answer is a bad path and not a missing file. Readability comes last, as
    // access would also fail for a missing file and give the wrong message.
    if (!file.dir().exists()) {
        NBMessageBox(kOpenBadPath, kMbOk);
        return;
    }
    if (!file.exists()) {
        NBMessageBox(kOpenNotFound, kMbOk);
        return;
    }
    if (::access(path.GetText(), R_OK) != 0) {
        NBMessageBox(kOpenDenied, kMbOk);
        return;
    }
    switch (NBDesktop().OpenFileWithResult(file.filePath())) {
        case ENBOpenFileResult::kOpened:
            break;
        case ENBOpenFileResult::kNoProgram:
            // A text file without an associated program can still be shown in the preview. For a
            // binary file there is no such substitute, so the user gets a message.
            if (binary) {
                NBMessageBox(kOpenNoProgram, kMbOk);
            } else {
                PreviewText(path, part);
            }
            break;
        case ENBOpenFileResult::kFailed:
            NBMessageBox(kOpenFailed, kMbOk);
            break;
    }
}

}  // namespace scci_defect_tab_operations_view

void CSCCIDefectTab::OnView() {
    using namespace scci_defect_tab_operations_view;
    CSCCIResult result;
    {
        // The cursor is limited to opening the project; the questions and dialogs that follow are
        // not covered by it.
        CNBWaitCursor wait;
        if (!StartOperation(*this, result)) {
            return;
        }
    }
    // Viewing works on exactly one file. With none or several selected the method ends without a
    // message, before the first name is read from the list.
    if (!CanPerformActions() || SelectedRowCount(*this) != 1) {
        return;
    }
    CSCCIControllerBase* controller = GetController();
    CNBStringList names;
    GetSelectedFileNames(names);
    const CNBString name = *names.GetAt(1);
    result.Reset();
    // Asked before the dialog because it is built from the answer, which later also decides how
    // the file may be opened.
    const bool binary = controller->IsFileBinary(&name, &result);
    CSCCIViewDialog dialog(binary, this);
    if (dialog.ShouldShow() && dialog.DoModal() != 1) {
        return;
    }
    const int32_t choice = dialog.GetViewOption();
    if (choice == kViewNone) {
        return;
    }
    const CNBString part = FilePartOf(name);
    CNBString folder;
    const CNBString providerFolder = ProviderFolderOf(name);
    controller->GetLocalPathFromProviderPath(&providerFolder, &folder);
    // LocalPathOf is not used in this method because the user can step in here: when the provider
    // knows no local folder, the prompt supplies one before the path is joined.
    if (folder.IsEmpty()) {
        CSCCIViewPathPromptDialog prompt(this);
        if (prompt.DoModal() != 1) {
            return;
        }
        folder = prompt.GetLocalPath();
    }
    CNBString path;
    // The name is checked before the join, and a refused one is reported as a get error. Nothing
    // is fetched or opened for it.
    if (!IsSafeRowName(name)) {
        ShowGetError(name, folder, UnsafeNameResult("SCCIController::GetFile", name));
        return;
    }
    // A path that can't be joined becomes empty and is then treated like a missing file, so the
    // user is offered a get, which may yield a usable folder.
    if (!NBJoinCheckedLocalPath(folder, name, &path)) {
        path.Empty();
    }
    if (!IsLocalRegularFile(path)) {
        if (NBMessageBox(kViewGetQuestion, kMbYesNo) != kIdYes) {
            return;
        }
        CNBString gotFolder;
        if (!GetFiles(&gotFolder)) {
            return;
        }
        // An empty folder means that none was chosen in the get dialog, so the path worked out
        // earlier stays in force. Otherwise the path is built anew, because the file may have gone
        // somewhere else.
        if (!gotFolder.IsEmpty() && !NBJoinCheckedLocalPath(gotFolder, name, &path)) {
            return;
        }
        // GetFiles can return true without fetching anything, for instance when the user answers
        // No to the overwrite question and the list ends up empty. The file is therefore looked
        // for once more before it is opened.
        if (!IsLocalRegularFile(path)) {
            return;
        }
    }
    if (choice == kViewAsText) {
        if (!binary) {
            PreviewText(path, part);
        }
    } else if (choice == kViewOpen) {
        OpenWithProgram(path, part, binary);
    }
}

// ---------------------------------------------------------------- history

void CSCCIDefectTab::OnHistory() {
    CSCCIResult result;
    if (!StartOperation(*this, result)) {
        return;
    }
    CNBStringList names;
    GetSelectedFileNames(names);
    // The first name is read below without a further test, so an empty selection has to end here.
    if (ListCount(names) == 0) {
        return;
    }
    CSCCIControllerBase* controller = GetController();
    const CNBString name = *names.GetAt(1);
    bool changed = false;
    result.Reset();
    if (!controller->DisplaySingleFileHistory(this, &name, &changed, &result)) {
        ShowHistoryError(name, result);
        return;
    }
    // The history window reports whether something changed while it was open. Only then are the
    // statuses requested again and the row refreshed, and the cache comes first so that the row
    // and its buttons are updated after it.
    if (changed) {
        controller->CacheStatusForEvents(names, true);
        const int32_t row = FirstSelectedRow(*this);
        UpdateRowStatus(row);
        UpdateCheckInButton(row);
        UpdateCheckOutButton(row);
        UpdateUndoCheckOutButton(row);
    }
}
