// The Brasswick controller's file operations: get, check out, check in,
// undo with backups of the local copies, history, difference, status.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "client/scc/provider/hv_scc_controller.h"
#include "client/scc/provider/hv_scc_controller_internal.h"
#include "client/scc/provider/msscci_abi.h"
#include "client/scc/provider/scc_provider_entry_points.h"
#include "client/scc/scc_paths.h"
#include "client/scc/scc_result.h"
#include "client/scc/tools/scc_provider_api.h"
#include "client/widgets/message_box.h"
#include "common/time/date_time.h"
#include "model/items/scc_file_record.h"

namespace hv_scc_files {
namespace {

constexpr char kGetContext[] = "SCCIController::GetFile";
constexpr char kCheckoutContext[] = "SCCIController::CheckoutFile";
constexpr char kCheckinContext[] = "SCCIController::CheckinFile";
constexpr char kUncheckoutContext[] = "SCCIController::UnCheckoutFile";
constexpr char kUncheckoutListContext[] = "SCCIController::UnCheckoutFiles";
constexpr char kHistoryContext[] = "SCCIController::DisplaySingleFileHistory";
constexpr char kDifferentContext[] = "SCCIController::IsFileDifferent";
constexpr char kQueryContext[] = "SCCIControllerSCC::QueryFileStatus";
constexpr char kNewVersionMarker[] = "New Version=";
constexpr char kNoDirectoryMessage[] =
    "You did not specify a directory and there is no working directory set.  \nTo Get files, "
    "you must either select a local directory or set a working directory.";
constexpr int32_t kUncheckoutDone = 2;
constexpr int32_t kUncheckoutListNotCheckedOut = -4;

// The undo happened but a copy kept aside could not be put back or
// cleared: a failure, never a success.
void ReportLostRestore(CSCCIResult* result, const CNBString& file, const char* context) {
    if (result != nullptr) {
        result->Set(kSCCResultWriteFailed, 0, context, file.GetText());
    }
}

bool LocalFileExists(const CNBString& path) {
    return !path.IsEmpty() && access(path.GetText(), F_OK) == 0;
}

// The name array the entry points take.
std::vector<const char*> Names(const CNBStringList& list) {
    std::vector<const char*> names;
    names.reserve(list.GetCount());
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CNBString* name = list.GetAt(i);
        names.push_back(name != nullptr ? name->GetText() : "");
    }
    return names;
}

CNBString FileSpecification(const CNBString& fileText, const CNBString* localFolder) {
    CNBString spec;
    AppendJoinedWithDoubleColon(fileText, localFolder != nullptr ? *localFolder : CNBString(),
                                &spec);
    return spec;
}

}  // namespace
}  // namespace hv_scc_files

void CSCCIMasterController_HVSccApi::GetLocalPathFromProviderPath(const CNBString* repositoryPath,
                                                                  CNBString* localPath) {
    auto workingDir = Find<HVGetWorkingDir1Fn>(kHVGetWorkingDir1Name);
    if (m_bProjectOpen && workingDir != nullptr && repositoryPath != nullptr &&
        localPath != nullptr) {
        CSccGuardedBuffer folder(hv_scc::kTextBufferSize);
        if (workingDir(Context(), repositoryPath->GetText(), folder.Data()) != 0) {
            *localPath = folder.Text();
        }
    }
    LastProviderMessage().Empty();
}

void CSCCIMasterController_HVSccApi::GetLocalCheckoutPath(const CNBString* fileText,
                                                          CNBString* localFolder) {
    if (fileText == nullptr || localFolder == nullptr) {
        return;
    }
    CNBString branch, folder, name;
    if (SplitBranchFolderAndName(*fileText, &branch, &folder, &name)) {
        auto workingDir = Find<HVGetWorkingDir2Fn>(kHVGetWorkingDir2Name);
        CSccGuardedBuffer buffer(hv_scc::kTextBufferSize);
        if (m_bProjectOpen && workingDir != nullptr &&
            workingDir(Context(), branch.GetText(), folder.GetText(), buffer.Data()) != 0) {
            *localFolder = buffer.Text();
        }
    } else {
        CSourceTreeControllerBase::SplitFilename3(fileText, localFolder, &name);
    }
    LastProviderMessage().Empty();
}

bool CSCCIMasterController_HVSccApi::GetFile(QWidget*, const CNBString* fileText,
                                             const CNBString* localFolder, bool makeWritable,
                                             CSCCIResult* result) {
    using namespace hv_scc_files;
    if (CNBString::IsEmpty(fileText)) {
        return true;
    }
    if (CNBString::IsEmpty(localFolder)) {
        NBMessageBox(kNoDirectoryMessage);
        return false;
    }
    bool ok = false;
    CNBString folder, name, localFile;
    CSourceTreeControllerBase::SplitFilename3(fileText, &folder, &name);
    auto get = Find<SccGetFn>(kSccGetName);
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kGetContext, nullptr);
    } else if (!NBJoinCheckedLocalPath(*localFolder, name, &localFile)) {
        hv_scc::SetKind(result, kSCCResultInvalidFilePath, kGetContext, fileText->GetText());
    } else if (get == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kGetContext, nullptr);
    } else {
        // Read-only while the provider writes it, so a failed get cannot
        // leave a half-written copy looking like the user's own.
        const bool madeReadOnly = LocalFileExists(localFile) && !NBIsLocalFileReadOnly(localFile) &&
                                  NBSetLocalFileReadOnly(localFile, true);
        const CNBString spec = FileSpecification(*fileText, localFolder);
        const char* names[] = {spec.GetText()};
        const int32_t code = get(Context(), nullptr, 1, names, 0, OptionsValue());
        hv_scc::Report(result, code, kGetContext);
        ok = code == kSccOk;
        if ((ok && makeWritable) || (!ok && madeReadOnly)) {
            NBSetLocalFileReadOnly(localFile, false);
        }
    }
    LastProviderMessage().Empty();
    return ok;
}

bool CSCCIMasterController_HVSccApi::GetFiles(QWidget* parent, const CNBStringList* files,
                                              const CNBString* localFolder, bool makeWritable,
                                              CSCCIResult* result) {
    bool ok = true;
    for (ArrayIndexT i = 1; files != nullptr && i <= files->GetCount(); ++i) {
        ok = GetFile(parent, files->GetAt(i), localFolder, makeWritable, result) && ok;
    }
    return ok;
}

bool CSCCIMasterController_HVSccApi::CheckoutFile(QWidget*, const CNBString* fileText,
                                                  const CNBString* localFolder,
                                                  const CNBString* comment, int32_t, int32_t,
                                                  CSCCIResult* result) {
    using namespace hv_scc_files;
    if (CNBString::IsEmpty(fileText)) {
        return true;
    }
    bool ok = false;
    auto checkout = Find<SccCheckoutFn>(kSccCheckoutName);
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kCheckoutContext, nullptr);
    } else if (checkout == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kCheckoutContext, nullptr);
    } else {
        CNBString folder, name, workingFolder, localPath;
        CSourceTreeControllerBase::SplitFilename3(fileText, &folder, &name);
        GetLocalPathFromProviderPath(&folder, &workingFolder);
        if (!NBJoinCheckedLocalPath(workingFolder, name, &localPath)) {
            hv_scc::SetKind(result, kSCCResultInvalidFilePath, kCheckoutContext,
                            fileText->GetText());
            LastProviderMessage().Empty();
            return false;
        }
        const char* folderText = localFolder != nullptr ? localFolder->GetText() : "";
        const bool changed = !IsLocalFileReadOnly(localPath.GetText(), folderText) &&
                             MakeLocalFileReadOnly(localPath.GetText(), folderText, true);
        const CNBString spec = FileSpecification(*fileText, localFolder);
        const char* names[] = {spec.GetText()};
        const int32_t code =
            checkout(Context(), nullptr, 1, names,
                     CNBString::IsEmpty(comment) ? nullptr : comment->GetText(), 0, OptionsValue());
        hv_scc::Report(result, code, kCheckoutContext);
        ok = code == kSccOk;
        if (!ok && changed) {
            MakeLocalFileReadOnly(fileText->GetText(), folderText, false);
        }
    }
    LastProviderMessage().Empty();
    return ok;
}

bool CSCCIMasterController_HVSccApi::CheckoutFiles(QWidget* parent, const CNBStringList* files,
                                                   const CNBString* localFolder,
                                                   const CNBString* comment, int32_t replaceOption,
                                                   int32_t timeOption, CSCCIResult* result) {
    bool ok = true;
    for (ArrayIndexT i = 1; files != nullptr && i <= files->GetCount(); ++i) {
        ok = CheckoutFile(parent, files->GetAt(i), localFolder, comment, replaceOption, timeOption,
                          result) &&
             ok;
    }
    return ok;
}

bool CSCCIMasterController_HVSccApi::CheckinFile(QWidget*, const CNBString* fileText,
                                                 const CNBString* localFolder,
                                                 const CNBString* comment, bool keepCheckedOut,
                                                 bool removeLocalFile, CNBStringList* revisions,
                                                 CHVDateTimeList* times, CSCCIResult* result) {
    using namespace hv_scc_files;
    if (CNBString::IsEmpty(fileText)) {
        return true;
    }
    if (result != nullptr && result->GetCode() != 0) {
        return false;
    }
    bool ok = false;
    auto checkin = Find<SccCheckinFn>(kSccCheckinName);
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kCheckinContext, nullptr);
    } else if (checkin == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kCheckinContext, nullptr);
    } else {
        const CNBString spec = FileSpecification(*fileText, localFolder);
        const char* names[] = {spec.GetText()};
        const int32_t code =
            checkin(Context(), nullptr, 1, names,
                    CNBString::IsEmpty(comment) ? nullptr : comment->GetText(),
                    keepCheckedOut ? kSccCheckinKeepCheckedOut : 0, OptionsValue());
        hv_scc::Report(result, code, kCheckinContext);
        ok = code == kSccOk;
        if (ok) {
            if (removeLocalFile) {
                DeleteLocalFile(fileText, localFolder);
            }
            RecordNewVersion(*fileText, revisions, times);
        }
    }
    LastProviderMessage().Empty();
    return ok;
}

bool CSCCIMasterController_HVSccApi::CheckinFiles(QWidget* parent, const CNBStringList* files,
                                                  const CNBString* localFolder,
                                                  const CNBString* comment, bool keepCheckedOut,
                                                  bool removeLocalFile, CNBStringList* revisions,
                                                  CHVDateTimeList* times, CSCCIResult* result) {
    bool ok = true;
    for (ArrayIndexT i = 1; files != nullptr && i <= files->GetCount(); ++i) {
        ok = CheckinFile(parent, files->GetAt(i), localFolder, comment, keepCheckedOut,
                         removeLocalFile, revisions, times, result) &&
             ok;
    }
    return ok;
}

void CSCCIMasterController_HVSccApi::RecordNewVersion(const CNBString& fileText,
                                                      CNBStringList* revisions,
                                                      CHVDateTimeList* times) {
    if (fileText.IsEmpty()) {
        return;
    }
    CNBString& message = LastProviderMessage();
    CNBString revision;
    int32_t position = 0;
    if (message.Find(hv_scc_files::kNewVersionMarker, position, false)) {
        revision.Assign(message.GetText() + position + strlen(hv_scc_files::kNewVersionMarker));
    }
    message.Empty();
    if (!revision.IsEmpty()) {
        if (revisions != nullptr) {
            revisions->AddText(revision);
        }
        if (times != nullptr) {
            auto now = std::make_unique<CHVDateTime>();
            now->SetNow();
            times->Add(now.release());
        }
    }
}

CNBString CSCCIMasterController_HVSccApi::UndoLocalCopy(const CNBString& fileText) {
    CNBString branch, folder, name, localPath;
    if (!SplitBranchFolderAndName(fileText, &branch, &folder, &name)) {
        return fileText;
    }
    CSccGuardedBuffer workingFolder(hv_scc::kTextBufferSize);
    auto workingDir = Find<HVGetWorkingDir2Fn>(kHVGetWorkingDir2Name);
    // Without a working folder there is no local copy to protect.
    if (workingDir != nullptr &&
        workingDir(Context(), branch.GetText(), folder.GetText(), workingFolder.Data()) != 0 &&
        !workingFolder.Text().IsEmpty()) {
        NBJoinCheckedLocalPath(workingFolder.Text(), name, &localPath);
    }
    return localPath;
}

bool CSCCIMasterController_HVSccApi::UnCheckoutFile(QWidget*, const CNBString* fileText,
                                                    int32_t option, CSCCIResult* result) {
    using namespace hv_scc_files;
    if (CNBString::IsEmpty(fileText)) {
        return true;
    }
    bool done = false;
    auto uncheckout = Find<SccUncheckoutFn>(kSccUncheckoutName);
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kUncheckoutContext, nullptr);
    } else if (uncheckout == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kUncheckoutContext, nullptr);
    } else {
        CNBStringList localPaths;
        localPaths.AddText(UndoLocalCopy(*fileText));
        if (BackUpLocalCopies(localPaths, option, result, kUncheckoutContext)) {
            const char* names[] = {fileText->GetText()};
            const int32_t code =
                uncheckout(Context(), nullptr, 1, names, option != 0 ? 1 : 0, OptionsValue());
            hv_scc::Report(result, code, kUncheckoutContext);
            done = code == kSccOk || code == kUncheckoutDone ||
                   !IsFileCheckedOutByMe(fileText, nullptr);
            if (!RestoreLocalCopies(localPaths, option, done) && done) {
                done = false;
                ReportLostRestore(result, *localPaths.GetAt(1), kUncheckoutContext);
            }
        }
    }
    LastProviderMessage().Empty();
    return done;
}

bool CSCCIMasterController_HVSccApi::UnCheckoutFiles(QWidget*, const CNBStringList* files,
                                                     int32_t option, CSCCIResult* result) {
    using namespace hv_scc_files;
    if (files == nullptr || files->GetCount() == 0) {
        return true;
    }
    bool done = false;
    auto uncheckout = Find<SccUncheckoutFn>(kSccUncheckoutName);
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kUncheckoutListContext, nullptr);
    } else if (uncheckout == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kUncheckoutListContext, nullptr);
    } else {
        std::vector<const char*> names = Names(*files);
        // The local copies, not the file texts, are what the backups keep.
        CNBStringList localPaths;
        for (ArrayIndexT i = 1; i <= files->GetCount(); ++i) {
            localPaths.AddText(UndoLocalCopy(*files->GetAt(i)));
        }
        if (BackUpLocalCopies(localPaths, option, result, kUncheckoutListContext)) {
            const int32_t code = uncheckout(Context(), nullptr, static_cast<int32_t>(names.size()),
                                            names.data(), 0, OptionsValue());
            hv_scc::Report(result, code, kUncheckoutListContext);
            done = code == kSccOk || code == kUncheckoutListNotCheckedOut;
            if (!RestoreLocalCopies(localPaths, option, done) && done) {
                done = false;
                ReportLostRestore(result, CNBString(), kUncheckoutListContext);
            }
        }
    }
    LastProviderMessage().Empty();
    return done;
}

bool CSCCIMasterController_HVSccApi::BackUpLocalCopies(const CNBStringList& localPaths,
                                                       int32_t option, CSCCIResult* result,
                                                       const char* context) {
    m_undoBackups.DeleteAll();
    if (option < 0 || option > 2) {
        return true;
    }
    for (ArrayIndexT i = 1; i <= localPaths.GetCount(); ++i) {
        const CNBString& path = *localPaths.GetAt(i);
        CNBString backup;
        if (!path.IsEmpty() && !NBIsAbsoluteLocalPath(path)) {
            // It would be found from the client's current folder.
            RestoreLocalCopies(localPaths, option, false);
            m_undoBackups.DeleteAll();
            if (result != nullptr) {
                result->Set(kSCCResultInvalidFilePath, 0, context, path.GetText());
            }
            return false;
        }
        // No local copy (or none there) has nothing to keep.
        if (!path.IsEmpty() && access(path.GetText(), F_OK) == 0) {
            backup = NBUndoBackupPath(path, static_cast<int32_t>(i), false);
            // QFile::copy, like the move, never replaces a file of that name.
            const bool kept = option == 1 ? NBMoveLocalFileAside(path, backup)
                                          : QFile::copy(QString::fromUtf8(path.GetText()),
                                                        QString::fromUtf8(backup.GetText()));
            if (!kept) {
                RestoreLocalCopies(localPaths, option, false);
                m_undoBackups.DeleteAll();
                if (result != nullptr) {
                    result->Set(kSCCResultWriteFailed, 0, context, path.GetText());
                }
                return false;
            }
        }
        m_undoBackups.AddText(backup);
    }
    return true;
}

bool CSCCIMasterController_HVSccApi::RestoreLocalCopies(const CNBStringList& localPaths,
                                                        int32_t option, bool done) {
    if (option < 0 || option > 2) {
        return true;
    }
    // Only positions with this run's own backup are touched.
    const ArrayIndexT count = std::min(localPaths.GetCount(), m_undoBackups.GetCount());
    if (option == 1 || !done) {
        for (ArrayIndexT i = 1; i <= count; ++i) {
            const CNBString& path = *localPaths.GetAt(i);
            const CNBString& backup = *m_undoBackups.GetAt(i);
            // Over whatever the provider wrote in its place.
            if (!path.IsEmpty() && !backup.IsEmpty() &&
                std::rename(backup.GetText(), path.GetText()) != 0) {
                return false;
            }
        }
        return true;
    }
    for (ArrayIndexT i = 1; i <= count; ++i) {
        const CNBString& backup = *m_undoBackups.GetAt(i);
        if (backup.IsEmpty()) {
            continue;
        }
        if (unlink(backup.GetText()) != 0 ||
            (option == 2 && unlink(localPaths.GetAt(i)->GetText()) != 0)) {
            return false;
        }
    }
    return true;
}

bool CSCCIMasterController_HVSccApi::DisplaySingleFileHistory(QWidget*, const CNBString* fileText,
                                                              bool* changed, CSCCIResult* result) {
    using namespace hv_scc_files;
    bool ok = false;
    auto history = Find<SccHistoryFn>(kSccHistoryName);
    if (!HasCapability(kSccCapHistory)) {
        ReportSccResult(result, kSccCodeNotSupported, kHistoryContext, nullptr);
    } else if (CNBString::IsEmpty(fileText)) {
        hv_scc::SetKind(result, kSCCResultInvalidParameter, "", nullptr);
        if (result != nullptr) {
            result->SetFile(LastProviderMessage().GetText());
        }
    } else if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kHistoryContext, nullptr);
    } else if (history == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kHistoryContext, nullptr);
    } else {
        const char* names[] = {fileText->GetText()};
        const int32_t code = history(Context(), nullptr, 1, names, 0, nullptr);
        hv_scc::Report(result, code, kHistoryContext);
        if (changed != nullptr) {
            *changed = code == kSccHistoryChangedFiles;
        }
        ok = code == kSccOk || code == kSccHistoryChangedFiles;
    }
    LastProviderMessage().Empty();
    return ok;
}

bool CSCCIMasterController_HVSccApi::IsFileDifferent(const CNBString* fileText, const CNBString*,
                                                     CSCCIResult* result) {
    using namespace hv_scc_files;
    // Whenever the provider cannot tell, the copy counts as different, so
    // nothing overwrites it unasked.
    bool different = true;
    auto diff = Find<SccDiffFn>(kSccDiffName);
    if (!HasCapability(kSccCapDiff)) {
        ReportSccResult(result, kSccCodeNotSupported, kDifferentContext, nullptr);
    } else if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kDifferentContext, nullptr);
    } else if (diff == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kDifferentContext, nullptr);
    } else {
        const int32_t code =
            diff(Context(), nullptr, fileText != nullptr ? fileText->GetText() : "", kSccDiffQuick,
                 nullptr);
        if (code == kSccDiffDifferent) {
            ReportSccResult(result, kSccOk, kDifferentContext, nullptr);
        } else if (code == kSccOk) {
            hv_scc::SetKind(result, kSCCResultFileNotModified, kDifferentContext,
                            LastProviderMessage().GetText());
            different = false;
        } else {
            hv_scc::Report(result, code, kDifferentContext);
        }
    }
    LastProviderMessage().Empty();
    return different;
}

int32_t CSCCIMasterController_HVSccApi::QueryFileStatus(const CNBStringList& names,
                                                        int32_t* statuses, CSCCIResult* result) {
    using namespace hv_scc_files;
    if (!HasCapability(kSccCapQueryInfo)) {
        ReportSccResult(result, kSccCodeNotSupported, kQueryContext, nullptr);
        return kSccCodeNotSupported;
    }
    int32_t code = kSccCodeProjectNotOpen;
    auto query = Find<SccQueryInfoFn>(kSccQueryInfoName);
    if (!m_bProjectOpen) {
        ReportSccResult(result, code, kQueryContext, nullptr);
    } else if (query == nullptr) {
        code = kSccCodeEntryPointMissing;
        ReportSccResult(result, code, kQueryContext, nullptr);
    } else {
        std::vector<const char*> list = Names(names);
        code = query(Context(), static_cast<int32_t>(list.size()), list.data(), statuses);
        hv_scc::Report(result, code, "");
    }
    return code;
}

int32_t CSCCIMasterController_HVSccApi::GetFileStatus(const CNBString& fileText, int32_t* status,
                                                      CSCCIResult* result) {
    uint32_t cached = 0;
    if (LookupCachedFileStatus(fileText, nullptr, &cached)) {
        *status = static_cast<int32_t>(cached);
        return kSccOk;
    }
    CNBStringList one;
    one.AddText(fileText);
    *status = 0;
    return QueryFileStatus(one, status, result);
}

namespace hv_scc_files {
namespace {

// The status test of one question, or false when it cannot be answered.
bool StatusAnswer(CSCCIMasterController_HVSccApi* controller, const CNBString* fileText,
                  CSCCIResult* result, const char* context, bool (*test)(uint32_t status)) {
    if (!controller->IsProjectOpen() || fileText == nullptr) {
        return false;
    }
    int32_t status = 0;
    const int32_t code = controller->GetFileStatus(*fileText, &status, nullptr);
    hv_scc::Report(result, code, context);
    LastProviderMessage().Empty();
    return code == kSccOk && test(static_cast<uint32_t>(status));
}

bool IsControlledStatus(uint32_t status) {
    return (status & kSCCStatusControlled) != 0;
}

bool IsOutExclusiveStatus(uint32_t status) {
    return (status & kSCCStatusOutExclusive) != 0;
}

}  // namespace
}  // namespace hv_scc_files

bool CSCCIMasterController_HVSccApi::IsFileControlled(const CNBString* fileText,
                                                      CSCCIResult* result) {
    return hv_scc_files::StatusAnswer(this, fileText, result, "SCCIController::IsFileControlled",
                                      hv_scc_files::IsControlledStatus);
}

bool CSCCIMasterController_HVSccApi::IsFileCheckedOut(const CNBString* fileText,
                                                      CSCCIResult* result) {
    return hv_scc_files::StatusAnswer(this, fileText, result, "SCCIController::IsFileCheckedOut",
                                      IsCheckedOutStatus);
}

bool CSCCIMasterController_HVSccApi::IsFileCheckedOutByMe(const CNBString* fileText,
                                                          CSCCIResult* result) {
    return hv_scc_files::StatusAnswer(
        this, fileText, result, "SCCIController::IsFileCheckedOutByMe", IsCheckedOutByMeStatus);
}

bool CSCCIMasterController_HVSccApi::IsFileCheckedOutExclusively(const CNBString* fileText,
                                                                 CSCCIResult* result) {
    return hv_scc_files::StatusAnswer(this, fileText, result,
                                      "SCCIController::IsFileCheckedOutExclusively",
                                      hv_scc_files::IsOutExclusiveStatus);
}

bool CSCCIMasterController_HVSccApi::IsFileBinary(const CNBString*, CSCCIResult*) {
    return false;
}

void CSCCIMasterController_HVSccApi::CacheStatusForEvents(const CNBStringList& files,
                                                          bool withUsers) {
    if (IsStatusCacheActive() && files.GetCount() > 0) {
        CacheFileStatusAndUsers(files, withUsers);
    }
}

void CSCCIMasterController_HVSccApi::CacheStatusForFiles(const SCCFileList& files, bool withUsers) {
    if (!IsStatusCacheActive() || files.GetCount() == 0) {
        return;
    }
    CNBStringList names;
    for (ArrayIndexT i = 1; i <= files.GetCount(); ++i) {
        const SCCFileRecord* record = files.GetAt(i);
        names.AddText(record != nullptr ? record->GetFileName().GetText() : "");
    }
    CacheFileStatusAndUsers(names, withUsers);
}

void CSCCIMasterController_HVSccApi::CacheFileStatusAndUsers(const CNBStringList& names,
                                                             bool withUsers) {
    const int32_t count = static_cast<int32_t>(names.GetCount());
    std::vector<int32_t> statuses(count, 0);
    if (count == 0 || QueryFileStatus(names, statuses.data(), nullptr) != kSccOk) {
        LastProviderMessage().Empty();
        return;
    }
    if (!withUsers) {
        for (int32_t i = 0; i < count; ++i) {
            CacheFileStatus(*names.GetAt(i + 1), CNBString(), static_cast<uint32_t>(statuses[i]));
        }
        LastProviderMessage().Empty();
        return;
    }
    auto users = Find<HVGetFileCheckoutUsernameInBunchFn>(kHVGetFileCheckoutUsernameInBunchName);
    if (users != nullptr) {
        std::vector<const char*> list = hv_scc_files::Names(names);
        std::vector<std::unique_ptr<CSccGuardedBuffer>> buffers;
        std::vector<char*> pointers;
        for (int32_t i = 0; i < count; ++i) {
            buffers.push_back(std::make_unique<CSccGuardedBuffer>(hv_scc::kUserNameBufferSize));
            pointers.push_back(buffers.back()->Data());
        }
        if (users(Context(), list.data(), count, pointers.data()) != 0) {
            for (int32_t i = 0; i < count; ++i) {
                CacheFileStatus(*names.GetAt(i + 1), buffers[i]->Text(),
                                static_cast<uint32_t>(statuses[i]));
            }
        }
    }
    LastProviderMessage().Empty();
}

bool CSCCIMasterController_HVSccApi::GetFileCheckoutUsername(const CNBString* fileText,
                                                             CNBString* user) {
    if (!m_bProjectOpen || fileText == nullptr || user == nullptr) {
        return false;
    }
    user->Empty();
    CNBString cached;
    // A user the cache knows needs no provider call, and is an answer.
    if (LookupCachedFileStatus(*fileText, &cached, nullptr) && !cached.IsEmpty()) {
        *user = cached;
        return true;
    }
    bool ok = false;
    auto lookUp = Find<HVGetFileCheckoutUsernameFn>(kHVGetFileCheckoutUsernameName);
    CSccGuardedBuffer buffer(hv_scc::kUserNameBufferSize);
    if (lookUp != nullptr && lookUp(Context(), fileText->GetText(), buffer.Data()) != 0) {
        *user = buffer.Text();
        ok = true;
    }
    LastProviderMessage().Empty();
    return ok;
}

bool CSCCIMasterController_HVSccApi::FileCheckedOutBy(const CNBString* fileText, CNBString* user,
                                                      CSCCIResult*) {
    if (user != nullptr) {
        user->Empty();
    }
    return m_bProjectOpen && GetFileCheckoutUsername(fileText, user);
}
