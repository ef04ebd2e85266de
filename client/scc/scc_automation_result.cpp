/*
 * Turns an HRESULT from an automation call into one of the source-control result codes and files
 * it in a result object. The mapping is a constant array read by binary search; zero is answered
 * before the search, and one value is decided by the name of the reporting operation. What the
 * array does not hold becomes the unknown-error code, so the lookup has an answer for any input.
 * ReportAutomationResult builds on NBSCCAutomationResultCode and adds the raw HRESULT and the
 * operation name to the code it gets back. The functions share no mutable state, so they can be
 * called in any order.
 */
#include "client/scc/scc_automation_result.h"

#include <algorithm>
#include <array>

#include "client/scc/scc_result.h"
#include "common/nb_string.h"

namespace nb_automation_result {

// One row of the lookup. Several HRESULTs may share a result code, so the mapping cannot be run
// backwards; the raw HRESULT has to be kept beside the code if it is needed later.
struct AutomationCode {
    // Unsigned, so that the failure values, which have the top bit set, sort in the order they are
    // written in hexadecimal. A signed field would make them negative and put them before small
    // positive codes such as 100.
    uint32_t hresult;
    // One of the kSCCResult codes, returned unchanged by the lookup.
    int32_t code;
};

// Sorted by hresult for the binary search.
constexpr std::array kAutomationCodes = {
    AutomationCode{0x80004002u, kSCCResultUnsupportedVersion},
    AutomationCode{0x80004005u, kSCCResultClassNotRegistered},
    AutomationCode{0x80040154u, kSCCResultClassNotRegistered},
    AutomationCode{0x80048002u, kSCCResultUnhandledError},
    AutomationCode{0x8004D509u, kSCCResultUnhandledError},
    AutomationCode{0x8004D67Eu, kSCCResultUnhandledError},
    AutomationCode{0x8004D67Fu, kSCCResultPropertiesOfCheckedOutFile},
    AutomationCode{0x8004D687u, kSCCResultUnhandledError},
    AutomationCode{0x8004D688u, kSCCResultUnhandledError},
    AutomationCode{0x8004D689u, kSCCResultUnhandledError},
    AutomationCode{0x8004D68Au, kSCCResultFileCheckedOut},
    AutomationCode{0x8004D68Eu, kSCCResultUnhandledError},
    AutomationCode{0x8004D68Fu, kSCCResultFileNotInProvider},
    AutomationCode{0x8004D690u, kSCCResultNotCheckedOut},
    AutomationCode{0x8004D691u, kSCCResultUnhandledError},
    AutomationCode{0x8004D692u, kSCCResultUnhandledError},
    AutomationCode{0x8004D693u, kSCCResultUnhandledError},
    AutomationCode{0x8004D694u, kSCCResultUnhandledError},
    AutomationCode{0x8004D695u, kSCCResultCollision},
    AutomationCode{0x8004D696u, kSCCResultUnhandledError},
    AutomationCode{0x8004D697u, kSCCResultFileCheckedOut},
    AutomationCode{0x8004D698u, kSCCResultFileCorrupt},
    AutomationCode{0x8004D6C2u, kSCCResultInvalidUserName},
    AutomationCode{0x8004D6C3u, kSCCResultUnhandledError},
    AutomationCode{0x8004D6C4u, kSCCResultInvalidUserName},
    AutomationCode{0x8004D6C5u, kSCCResultUnhandledError},
    AutomationCode{0x8004D6C6u, kSCCResultPermissionDenied},
    AutomationCode{0x8004D6C7u, kSCCResultUnhandledError},
    AutomationCode{0x8004D6C8u, kSCCResultUnhandledError},
    AutomationCode{0x8004D6C9u, kSCCResultInvalidPassword},
    AutomationCode{0x8004D6CAu, kSCCResultInvalidUserName},
    AutomationCode{0x8004D6EDu, kSCCResultUnhandledError},
    AutomationCode{0x8004D727u, kSCCResultUnhandledError},
    AutomationCode{0x8004D728u, kSCCResultProjectLocked},
    AutomationCode{0x8004D72Eu, kSCCResultUnhandledError},
    AutomationCode{0x8004D72Fu, kSCCResultUnhandledError},
    AutomationCode{0x8004D731u, kSCCResultUnhandledError},
    AutomationCode{0x8004D735u, kSCCResultUnhandledError},
    AutomationCode{0x8004D736u, kSCCResultUnhandledError},
    AutomationCode{0x8004D738u, kSCCResultUnhandledError},
    AutomationCode{0x8004D739u, kSCCResultUnhandledError},
    AutomationCode{0x8004D73Au, kSCCResultUnhandledError},
    AutomationCode{0x8004D73Bu, kSCCResultUnhandledError},
    AutomationCode{0x8004D73Cu, kSCCResultNotCheckedOut},
    AutomationCode{0x8004D73Du, kSCCResultDollarInName},
    AutomationCode{0x8004D73Eu, kSCCResultQuiet60},
    AutomationCode{0x8004D740u, kSCCResultUnhandledError},
    AutomationCode{0x8004D741u, kSCCResultUnhandledError},
    AutomationCode{0x8004D742u, kSCCResultUnhandledError},
    AutomationCode{0x8004D743u, kSCCResultUnhandledError},
    AutomationCode{0x8004D744u, kSCCResultUnhandledError},
    AutomationCode{0x8004D745u, kSCCResultUnhandledError},
    AutomationCode{0x8004D746u, kSCCResultUnhandledError},
    AutomationCode{0x8004D749u, kSCCResultInsufficientRights},
    AutomationCode{0x8004D74Bu, kSCCResultInvalidFilePath},
    AutomationCode{0x8004D74Du, kSCCResultUnhandledError},
    AutomationCode{0x8004D74Eu, kSCCResultUnhandledError},
    AutomationCode{0x8004D751u, kSCCResultUnhandledError},
    AutomationCode{0x8004D752u, kSCCResultCheckedOutMultipleTimes},
    AutomationCode{0x8004D753u, kSCCResultFileCheckedOut},
    AutomationCode{0x8004D757u, kSCCResultFilePinned},
    AutomationCode{0x8004D758u, kSCCResultQuiet55},
    AutomationCode{0x8004D75Au, kSCCResultAlreadyCheckedOutByYou},
    AutomationCode{0x8004D75Bu, kSCCResultFileCheckedOut},
    AutomationCode{0x8004D75Cu, kSCCResultHistoryInProgress},
    AutomationCode{0x8004D75Du, kSCCResultInvalidDatabase},
    AutomationCode{0x8004D75Eu, kSCCResultUnhandledError},
    AutomationCode{0x8004D7D3u, kSCCResultUnhandledError},
    AutomationCode{0x8004D7D7u, kSCCResultUnhandledError},
    AutomationCode{0x8004D7D8u, kSCCResultBinaryCheckedOut},
    AutomationCode{0x8004D7D9u, kSCCResultUnhandledError},
    AutomationCode{0x8004D7E2u, kSCCResultOutOfMemory},
    AutomationCode{0x8004D7E6u, kSCCResultLockTimeout},
    AutomationCode{0x8004D820u, kSCCResultIniTooManyEnvironmentStrings},
    AutomationCode{0x8004D821u, kSCCResultIniOutOfRange},
    AutomationCode{0x8004D822u, kSCCResultIniVariableNotFound},
    AutomationCode{0x8004D823u, kSCCResultIniInvalidValue},
    AutomationCode{0x8004D825u, kSCCResultIniInvalidPath},
    AutomationCode{0x8004D826u, kSCCResultIniInvalidNumber},
    AutomationCode{0x8004D827u, kSCCResultIniInvalidSyntax},
    AutomationCode{0x8004D828u, kSCCResultIniNotYesOrNo},
    AutomationCode{0x8004D82Eu, kSCCResultUnhandledError},
    AutomationCode{0x8004D82Fu, kSCCResultUnhandledError},
    AutomationCode{0x8004D830u, kSCCResultUnhandledError},
    AutomationCode{0x8004D838u, kSCCResultWriteFailed},
    AutomationCode{0x8004D839u, kSCCResultUnhandledError},
    AutomationCode{0x8004D83Au, kSCCResultTooManyHandles},
    AutomationCode{0x8004D83Bu, kSCCResultSharingViolation},
    AutomationCode{0x8004D83Cu, kSCCResultReadFailed},
    AutomationCode{0x8004D83Eu, kSCCResultFileNotFoundLocally},
    AutomationCode{0x8004D840u, kSCCResultFileCheckedOut},
    AutomationCode{0x8004D841u, kSCCResultUnhandledError},
    AutomationCode{0x8004D843u, kSCCResultDiskFull},
    AutomationCode{0x8004D844u, kSCCResultUnhandledError},
    AutomationCode{0x8004D845u, kSCCResultInvalidFilePath},
    AutomationCode{0x8004D846u, kSCCResultInvalidAccessParameter},
    AutomationCode{0x8004D848u, kSCCResultInvalidFilePath},
    AutomationCode{0x8004D849u, kSCCResultInvalidHandle},
    AutomationCode{0x8004D84Au, kSCCResultInvalidFilePath},
    AutomationCode{0x8004D84Bu, kSCCResultAccessDenied},
    AutomationCode{0x8004D84Cu, kSCCResultTooManyHandles},
    AutomationCode{0x8004D84Fu, kSCCResultInvalidDateTime},
    AutomationCode{0x8004D851u, kSCCResultInvalidDateTime},
};

// Its code depends on who reports it.
constexpr uint32_t kOpenProjectLoginCode = 0x8004D117u;

}  // namespace nb_automation_result

using namespace nb_automation_result;

// The operation name matters for a single HRESULT; for the others the answer depends on the number
// alone. A new row goes into the array at its sorted place, because a row out of order can make
// the search miss it or its neighbours.
int32_t NBSCCAutomationResultCode(int32_t hresult, const CNBString& context) {
    // Success has no row in the array, so without this test a zero would fall through to the
    // unknown error.
    if (hresult == 0) {
        return kSCCResultOk;
    }
    // The cast keeps the bits and changes just the reading: -25 becomes 0xFFFFFFE7, which lies
    // above the last row, while 100 stays 100 and lies below the first. Both therefore end as
    // unknown errors.
    const auto value = static_cast<uint32_t>(hresult);
    // Tested before the search because the value has no row of its own. The context must equal the
    // operation name exactly: from SCCIController::OpenProject it means an invalid database, and
    // from another operation, such as SCCIController::GetFile, an unhandled error.
    if (value == kOpenProjectLoginCode) {
        return context == "SCCIController::OpenProject" ? kSCCResultInvalidDatabase
                                                        : kSCCResultUnhandledError;
    }
    // Finds the first row whose hresult is not below the value, which need not be a match. For
    // 0x8004D6EE, which has no row, it stops at 0x8004D727, the row after 0x8004D6ED.
    const auto* found = std::lower_bound(
        kAutomationCodes.begin(), kAutomationCodes.end(), value,
        [](const AutomationCode& entry, uint32_t wanted) { return entry.hresult < wanted; });
    // The end test has to come first, since a value above 0x8004D851 leaves no row to read. The
    // equality test then rejects a neighbour found in place of a missing value.
    if (found != kAutomationCodes.end() && found->hresult == value) {
        return found->code;
    }
    // Kept apart from kSCCResultUnhandledError, which many rows give on purpose: that one stands
    // for a listed HRESULT, this one for a value with no row. The controller's own -25 and 100
    // arrive here.
    return kSCCResultUnknownError;
}

// Success is reported too: an hresult of 0 still reaches Set, with kSCCResultOk, so the call is
// not limited to failures.
void ReportAutomationResult(CSCCIResult* result, int32_t hresult, const CNBString& context) {
    // Lets a caller that does not want the details pass null; the lookup is then skipped as well.
    if (result == nullptr) {
        return;
    }
    // The HRESULT goes in as the signed number it came as, next to the mapped code, so rows that
    // share a code can still be told apart afterwards.
    result->Set(NBSCCAutomationResultCode(hresult, context), hresult, context.GetText(), "");
}
