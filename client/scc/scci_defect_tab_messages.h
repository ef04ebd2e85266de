#pragma once
// What the source-files tab says when a controller call failed, and the
// question it asks before a local copy with changes is overwritten. The
// texts depend on the controller only (kind, local paths, lock holders), so
// they are built here and the tab's members show them.

#include <cstdint>

#include "common/nb_string.h"

class CSCCIControllerBase;
class CSCCIResult;

// Answers of the overwrite question: go on with the file, skip it, cancel
// the whole operation, or go on without having asked.
enum : int32_t {
    kSCCOverwriteYes = 6,
    kSCCOverwriteNo = 7,
    kSCCOverwriteCancel = 2,
    kSCCOverwriteNotAsked = 0,
};

// The texts, empty where nothing is to be shown. fileName is the file's
// operation path; folder the operation's local folder (may be empty).
CNBString NBSCCStandardErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                                 const CSCCIResult& result);
CNBString NBSCCGetErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                            const CNBString& folder, const CSCCIResult& result);
CNBString NBSCCCheckOutErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                                 const CNBString& folder, const CSCCIResult& result);
CNBString NBSCCCheckInErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                                const CNBString& folder, const CSCCIResult& result);
CNBString NBSCCUndoCheckOutErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                                     const CSCCIResult& result);
CNBString NBSCCHistoryErrorText(CSCCIControllerBase* controller, const CNBString& fileName,
                                const CSCCIResult& result);

// An information box with OK; nothing for an empty text.
void NBSCCShowTabMessage(const CNBString& text);

// Asks before localPath is overwritten by the provider's copy of fileName:
// 6, 7, 2 or 0 as above. A missing or read-only local copy is never asked
// about.
int32_t NBSCCConfirmLocalOverwrite(CSCCIControllerBase* controller, const CNBString& fileName,
                                   const CNBString& localPath, bool askForWritable,
                                   bool skipDifferenceTest);
