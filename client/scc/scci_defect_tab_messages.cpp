/*
 * Turns the result of a controller call into the sentence the user reads, and decides whether a
 * local copy may be overwritten. Each operation's function words the codes that mean something
 * special to it and hands the rest to NBSCCStandardErrorText, which ends at the result's own text;
 * an empty text means that there is nothing to show. The functions keep no state and accept a null
 * controller, and the tab's members pass in m_pController. The overwrite check runs in a fixed
 * order: state of the local file, the provider's comparison, then the question about a writable
 * copy.
 */
#include "client/scc/scci_defect_tab_messages.h"

#include <sys/stat.h>

#include <initializer_list>
#include <string>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_paths.h"
#include "client/scc/scc_result.h"
#include "client/scc/scci_defect_tab.h"
#include "client/scc/source_tree_controller_base.h"
#include "client/widgets/message_box.h"

namespace scci_defect_tab_messages {

// Fills each "%s" in order; the values are never read as patterns, so a
// file name holding "%s" stays as it is.
CNBString Fill(const char* pattern, std::initializer_list<CNBString> values) {
    std::string text;
    auto value = values.begin();
    for (const char* p = pattern; *p != '\0'; ++p) {
        // Once the values run out, a further "%s" is copied as plain text; values left over when
        // the pattern ends are dropped. p[1] can be read because p[0] is not the terminator.
        if (p[0] == '%' && p[1] == 's' && value != values.end()) {
            text.append(value->GetText(), static_cast<size_t>(value->GetLength()));
            ++value;
            // Steps onto the "s"; the loop's own step then passes it.
            ++p;
        } else {
            text.push_back(*p);
        }
    }
    return CNBString(text.data(), static_cast<int32_t>(text.size()));
}

// The message is joined on after Fill has run, so a "%s" in it is not taken for a placeholder. A
// head ending in two line ends and the message "p4: no such file" put the reason in a paragraph of
// its own.
CNBString WithMessage(CNBString head, const CSCCIResult& result) {
    head.AppendString(result.GetMessage());
    return head;
}

// GetFile is used here as the reason that came with the code, for example "disk gone", and not as
// a path. Where it is empty the texts give general advice instead.
bool HasDetail(const CSCCIResult& result) {
    return !result.GetFile().IsEmpty();
}

const CSCCIConfiguration* ConfigurationOf(CSCCIControllerBase* controller) {
    return controller != nullptr ? controller->GetConfigurationController() : nullptr;
}

CNBString FolderPart(const CNBString& fileName) {
    CNBString folder;
    CSourceTreeControllerBase::SplitFilename3(&fileName, &folder, nullptr);
    return folder;
}

CNBString FilePart(const CNBString& fileName) {
    CNBString part;
    CSourceTreeControllerBase::SplitFilename3(&fileName, nullptr, &part);
    return part;
}

// The operation's folder, else the local path of the file's provider folder.
CNBString TargetFolder(CSCCIControllerBase* controller, const CNBString& fileName,
                       const CNBString& folder) {
    // A folder named by the operation wins. Without a controller the folder comes back as it is,
    // perhaps empty, and the text then names no target.
    if (!folder.IsEmpty() || controller == nullptr) {
        return folder;
    }
    // The folder is mapped, not the file: for wc/a.c the controller is asked about wc, and the
    // text names the local folder the file would have gone to.
    const CNBString providerFolder = FolderPart(fileName);
    CNBString local;
    controller->GetLocalPathFromProviderPath(&providerFolder, &local);
    return local;
}

// Asks with the whole file name where that file is checked out, while TargetFolder maps the folder
// part. Empty without a controller.
CNBString CheckoutFolder(CSCCIControllerBase* controller, const CNBString& fileName) {
    CNBString local;
    if (controller != nullptr) {
        controller->GetLocalCheckoutPath(&fileName, &local);
    }
    return local;
}

// A box closed some other way counts as Cancel: nothing is touched.
int32_t OverwriteAnswer(int32_t answer) {
    // The box's button ids and the overwrite answers share their numbers, so Yes (6) and No (7) go
    // back unchanged; another id, such as kIdOk, becomes 2. Renumbering one set alone would break
    // this.
    return answer == kIdYes || answer == kIdNo ? answer : kSCCOverwriteCancel;
}

bool LocalFileExists(const CNBString& path) {
    // stat follows links and also succeeds for a folder, so this says that something is there, not
    // that it is a plain file. A link to nothing counts as missing.
    struct stat info {};
    return !path.IsEmpty() && ::stat(path.GetText(), &info) == 0;
}

}  // namespace scci_defect_tab_messages

namespace tab_messages = scci_defect_tab_messages;

// The other tables end here for codes they do not word themselves, so a text changed here changes
// for get, check-out, check-in, undo and history alike. A case added here has no effect on an
// operation that lists the same code.
CNBString NBSCCStandardErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                                 const CSCCIResult& result) {
    switch (result.GetCode()) {
        // Success has to yield the empty text: the tab's members pass a result on without testing
        // it, and the empty text is what keeps a box from appearing.
        case kSCCResultOk:
            return CNBString();
        case kSCCResultFileCorrupt:
            return tab_messages::Fill("Error occurred; file %s may be corrupt.", {fileName});
        case kSCCResultReadFailed:
            return tab_messages::Fill("Unable to read from %s.", {fileName});
        case kSCCResultWriteFailed:
            return tab_messages::Fill("Unable to write to %s.", {fileName});
        case kSCCResultAccessDenied:
            return tab_messages::HasDetail(result)
                       ? tab_messages::Fill("Access has been denied to %s: \n%s",
                                            {fileName, result.GetFile()})
                       : tab_messages::Fill("Access has been denied to %s.", {fileName});
        case kSCCResultSharingViolation:
            return tab_messages::Fill(
                "File %s is already open. Close all instances of this file and try again.",
                {fileName});
        // The result's own text is made without fileName and can be empty, so a code without a
        // sentence may end in no box.
        default:
            return result.GetDisplayText(tab_messages::ConfigurationOf(controller));
    }
}

CNBString NBSCCGetErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                            const CNBString& folder, const CSCCIResult& result) {
    // An empty name stands for a get of several files; the unknown failure and Perforce texts then
    // speak of files in general.
    const bool named = !fileName.IsEmpty();
    switch (result.GetCode()) {
        case kSCCResultUnknownFailure:
            if (named) {
                return tab_messages::HasDetail(result)
                           ? tab_messages::Fill("Unable to get file %s: \n%s",
                                                {fileName, result.GetFile()})
                           : tab_messages::Fill(
                                 "Unable to get file %s. Make sure that the path is valid and that "
                                 "you have permissions to get the file.",
                                 {fileName});
            }
            return tab_messages::HasDetail(result)
                       ? tab_messages::Fill("Unable to get file(s): \n%s", {result.GetFile()})
                       : CNBString(
                             "Unable to get file(s). Make sure that the path is valid and that "
                             "you have permissions to get the file(s).");
        case kSCCResultInvalidFilePath: {
            const CNBString target = tab_messages::TargetFolder(controller, fileName, folder);
            return tab_messages::HasDetail(result)
                       ? tab_messages::Fill("Unable to get file %s to \"%s\". \n%s",
                                            {fileName, target, result.GetFile()})
                       : tab_messages::Fill(
                             "Unable to get file %s to \"%s\". Make sure that the path is valid.",
                             {fileName, target});
        }
        // The reason comes from GetMessage here, not from GetFile, so the head ends in an empty
        // line and the message follows it unaltered.
        case kSCCResultPerforceError:
            return tab_messages::WithMessage(
                named
                    ? tab_messages::Fill(
                          "Unable to Get %s file because of the following Perforce error:\n\n",
                          {fileName})
                    : CNBString("Unable to Get files because of the following Perforce error:\n\n"),
                result);
        default:
            return NBSCCStandardErrorText(controller, fileName, result);
    }
}

// folder matters to two cases, the invalid path and the file the user already has checked out.
// Both go through TargetFolder, so an empty folder is replaced by the mapped one when there is a
// controller.
CNBString NBSCCCheckOutErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                                 const CNBString& folder, const CSCCIResult& result) {
    switch (result.GetCode()) {
        case kSCCResultInvalidFilePath:
            return tab_messages::Fill(
                "Unable to check out file \"%s\" to \"%s\", because the path is invalid. Make "
                "sure you are using the correct path.",
                {fileName, tab_messages::TargetFolder(controller, fileName, folder)});
        case kSCCResultFileCheckedOut: {
            CNBString users;
            if (controller != nullptr) {
                // The users are looked up only when this text needs them, so building it makes a
                // further controller call. That call reports into a result of its own, as the one
                // passed in still describes the check-out.
                CSCCIResult own;
                controller->FileCheckedOutBy(&fileName, &users, &own);
            }
            return tab_messages::Fill(
                "File %s is already checked out by user(s) \"%s\". The file is either "
                "checked out exclusively, or the provider is not configured to allow "
                "multiple checkouts.",
                {fileName, users});
        }
        case kSCCResultAlreadyCheckedOutByYou:
            return tab_messages::Fill(
                "You already have file %s checked out to %s.",
                {fileName, tab_messages::TargetFolder(controller, fileName, folder)});
        case kSCCResultBinaryCheckedOut:
            return tab_messages::Fill(
                "File %s cannot be checked out. It is binary and already checked out.", {fileName});
        case kSCCResultLockTimeout:
            return tab_messages::Fill("Timeout occurred while attempting to lock %s.", {fileName});
        // The result's own text for this code is empty, as an undo shows, which has no case for
        // it. Without this case a refused check-out of an old version would pass without a word.
        case kSCCResultQuiet55:
            return tab_messages::Fill("You cannot check out old versions of the file %s.",
                                      {fileName});
        case kSCCResultUnknownFailure:
            return tab_messages::HasDetail(result)
                       ? tab_messages::Fill("Unable to check out file %s: \n%s",
                                            {fileName, result.GetFile()})
                       : tab_messages::Fill(
                             "Unable to check out file %s. Make sure that the path is valid, you "
                             "have permissions to lock the file, and that it is available for "
                             "check "
                             "out.",
                             {fileName});
        case kSCCResultPerforceError:
            return tab_messages::WithMessage(
                tab_messages::Fill("Unable to Check out file %s because of the following Perforce "
                                   "error:\n\n",
                                   {fileName}),
                result);
        default:
            return NBSCCStandardErrorText(controller, fileName, result);
    }
}

CNBString NBSCCCheckInErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                                const CNBString& folder, const CSCCIResult& result) {
    switch (result.GetCode()) {
        case kSCCResultNotCheckedOut:
            return tab_messages::Fill(
                "Unable to check in file %s because you do not have it checked out.", {fileName});
        case kSCCResultFileNotInProvider:
            return tab_messages::Fill("File \"%s\" could not be found in the scc provider!",
                                      {fileName});
        // Name and place are given apart, so the name is cut to its last part: "a.c" at
        // "/tmp/out". With no folder given, the file's check-out folder is named.
        case kSCCResultFileNotFoundLocally:
            return tab_messages::Fill(
                "File \"%s\" could not be found at \"%s\". Make sure you have typed the "
                "correct path.",
                {tab_messages::FilePart(fileName),
                 folder.IsEmpty() ? tab_messages::CheckoutFolder(controller, fileName) : folder});
        case kSCCResultFileNotModified:
            return tab_messages::Fill(
                "File %s was not checked in, because no modifications were made to it.",
                {fileName});
        // A merge without conflicts is reported the same way as the failures, so this table also
        // holds a text that names no error.
        case kSCCResultQuiet60:
            return tab_messages::Fill("The file %s was merged without any conflicts.", {fileName});
        // The file to edit is the one in the check-out folder, so folder is not consulted: called
        // with "/tmp/x" for a file checked out to wc, the text still names wc/a.c.
        case kSCCResultMergeUnresolved:
            return tab_messages::Fill(
                "Unable to Check in the file %s because conflicts exist in the merged file. "
                "You should edit the file and resolve all of those conflicts before checking "
                "in the file.",
                {NBJoinLocalPath(tab_messages::CheckoutFolder(controller, fileName),
                                 tab_messages::FilePart(fileName))});
        case kSCCResultOutOfDate:
            return tab_messages::Fill("Cannot check in file %s because it is not up-to-date.",
                                      {fileName});
        case kSCCResultCheckinPermission:
            return tab_messages::HasDetail(result)
                       ? tab_messages::Fill(
                             "Unable to check in file because you do not have the required "
                             "permissions: \n%s",
                             {result.GetFile()})
                       : CNBString(
                             "Unable to check in file because you do not have the required "
                             "permissions to do the check in.");
        case kSCCResultUnknownFailure:
            return tab_messages::HasDetail(result)
                       ? tab_messages::Fill("Unable to check in file %s: \n%s",
                                            {fileName, result.GetFile()})
                       : tab_messages::Fill(
                             "Unable to check in file %s. Make sure that the path is valid, you "
                             "have permissions to check in the file, and that it is available for "
                             "check in.",
                             {fileName});
        case kSCCResultPerforceError:
            return tab_messages::WithMessage(
                tab_messages::Fill("Unable to Check in file %s because of the following Perforce "
                                   "error:\n\n",
                                   {fileName}),
                result);
        default:
            return NBSCCStandardErrorText(controller, fileName, result);
    }
}

// Takes no folder, as none of its texts names a target. The unknown failure is worded without the
// detail, but a denied access reaches the standard text and shows it there.
CNBString NBSCCUndoCheckOutErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                                     const CSCCIResult& result) {
    switch (result.GetCode()) {
        case kSCCResultUnknownFailure:
            return tab_messages::Fill(
                "Unable to uncheck out file %s. Please check that the file exists, and you "
                "have permissions to perform the uncheck out.",
                {fileName});
        case kSCCResultNotCheckedOut:
            return tab_messages::Fill(
                "Unable to uncheck out file %s because you do not have it checked out.",
                {fileName});
        case kSCCResultInvalidFilePath:
            return tab_messages::Fill("File %s was not unchecked out, because it cannot be found.",
                                      {fileName});
        case kSCCResultCheckedOutMultipleTimes:
            return tab_messages::Fill(
                "Unable to uncheckout file %s because it has been checked out to the same "
                "local path multiple times by the same user. You must resolve this from "
                "within the SCC provider.",
                {fileName});
        case kSCCResultPerforceError:
            return tab_messages::WithMessage(
                tab_messages::Fill(
                    "Unable to Uncheck out file %s because of the following Perforce "
                    "error:\n\n",
                    {fileName}),
                result);
        default:
            return NBSCCStandardErrorText(controller, fileName, result);
    }
}

CNBString NBSCCHistoryErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                                const CSCCIResult& result) {
    // For a history both codes come down to a name that leads to no file, so they share a
    // sentence; success and the other codes go to the standard text.
    const int32_t code = result.GetCode();
    if (code == kSCCResultFileNotFoundLocally || code == kSCCResultInvalidFilePath) {
        return tab_messages::Fill(
            "Unable to find the file %s. Make sure that the path given is valid.", {fileName});
    }
    return NBSCCStandardErrorText(controller, fileName, result);
}

void NBSCCShowTabMessage(const CNBString& text) {
    // This test lets callers hand over a text unseen. The box's answer is dropped, as OK is its
    // only button.
    if (!text.IsEmpty()) {
        NBMessageBox(text, kMbOk);
    }
}

int32_t NBSCCConfirmLocalOverwrite(CSCCIControllerBase* controller, const CNBString& fileName,
                                   const CNBString& localPath, bool askForWritable,
                                   bool skipDifferenceTest) {
    // Comes before the provider is asked, so a missing or read-only copy costs no comparison. The
    // answer is Yes although no question was put, so a caller cannot take Yes as proof that the
    // user agreed; kSCCOverwriteNotAsked is returned only for a copy that passed this test.
    if (!tab_messages::LocalFileExists(localPath) || NBIsLocalFileReadOnly(localPath)) {
        return kSCCOverwriteYes;
    }
    // The second button is No, so Enter on the box keeps the local file.
    constexpr uint32_t kQuestion = kMbYesNoCancel | kMbDefButton2;
    if (controller != nullptr) {
        CSCCIResult result;
        // The provider is asked in every case; a skipped test ignores the answer.
        if (controller->IsFileDifferent(&fileName, &localPath, &result) && !skipDifferenceTest) {
            // A copy can be reported as different for a reason that makes the question pointless,
            // so the reason is looked at first. Every branch returns, so the writable question
            // never follows the one about changes.
            switch (result.GetCode()) {
                case kSCCResultFileNotInProvider:
                    NBSCCShowTabMessage(tab_messages::Fill(
                        "File \"%s\" could not be found in the scc provider!", {fileName}));
                    return kSCCOverwriteNo;
                case kSCCResultVersionNotSupported:
                    NBSCCShowTabMessage(
                        result.GetDisplayText(tab_messages::ConfigurationOf(controller)));
                    return kSCCOverwriteNo;
                case kSCCResultFileNotFoundLocally:
                    // The provider found no local file, so it has no changes to report lost and
                    // the caller may go on.
                    return kSCCOverwriteNotAsked;
                default:
                    // For ClearCase the text says "may have been modified", for other kinds "has
                    // been modified"; the buttons and the meaning of the answers are the same.
                    return tab_messages::OverwriteAnswer(NBMessageBox(
                        tab_messages::Fill(
                            NBSCCProviderKindOf(controller) == kSCCProviderClearCase
                                ? "Local file %s may have been modified.  Do you wish to overwrite "
                                  "this file and lose any local changes you may have made?\n"
                                : "Local file %s has been modified.  Do you wish to overwrite this "
                                  "file and lose all local changes?\n",
                            {localPath}),
                        kQuestion));
            }
        }
    }
    // Reached when no difference was reported, when the test is skipped or when there is no
    // controller. An edited copy with skipDifferenceTest set thus gets this question in place of
    // the one about changes.
    if (askForWritable) {
        return tab_messages::OverwriteAnswer(NBMessageBox(
            tab_messages::Fill("Local file %s is writable. Do you wish to overwrite this file?",
                               {localPath}),
            kQuestion));
    }
    return kSCCOverwriteNotAsked;
}

// The tab's members: the texts above for the tab's current controller.

CNBString CSCCIDefectTab::FormatStandardError(const CNBString& fileName,
                                              const CSCCIResult& result) {
    // Returns the text and shows nothing, unlike the Show members below. m_pController is read at
    // each call, so the text follows a change of controller.
    return NBSCCStandardErrorText(m_pController, fileName, result);
}

void CSCCIDefectTab::ShowGetError(const CNBString& fileName, const CNBString& folder,
                                  const CSCCIResult& result) {
    // An Ok result makes an empty text and no box appears for it, so callers need not test the
    // result first.
    ShowInformation(NBSCCGetErrorText(m_pController, fileName, folder, result));
}

void CSCCIDefectTab::ShowCheckOutError(const CNBString& fileName, const CNBString& folder,
                                       const CSCCIResult& result) {
    ShowInformation(NBSCCCheckOutErrorText(m_pController, fileName, folder, result));
}

void CSCCIDefectTab::ShowCheckInError(const CNBString& fileName, const CNBString& folder,
                                      const CSCCIResult& result) {
    ShowInformation(NBSCCCheckInErrorText(m_pController, fileName, folder, result));
}

void CSCCIDefectTab::ShowUndoCheckOutError(const CNBString& fileName, const CSCCIResult& result) {
    ShowInformation(NBSCCUndoCheckOutErrorText(m_pController, fileName, result));
}

void CSCCIDefectTab::ShowHistoryError(const CNBString& fileName, const CSCCIResult& result) {
    ShowInformation(NBSCCHistoryErrorText(m_pController, fileName, result));
}

int32_t CSCCIDefectTab::ConfirmLocalOverwrite(const CNBString& fileName, const CNBString& localPath,
                                              bool askWritable, bool skipDifferenceTest) {
    // The answer goes back unchanged and has to be compared with the kSCCOverwrite values; used as
    // a plain true or false, No (7) and Cancel (2) would count as consent.
    return NBSCCConfirmLocalOverwrite(m_pController, fileName, localPath, askWritable,
                                      skipDifferenceTest);
}
