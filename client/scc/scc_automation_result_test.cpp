/*
 * Checks the HRESULT mapping through ReportAutomationResult, so the lookup and the filling of the
 * result are tested together. A table of cases covers success, listed codes, the code that depends
 * on the operation and values without a row; after it come the message for an unknown code and the
 * call with a null result.
 */
#include "client/scc/scc_automation_result.h"

#include <gtest/gtest.h>

#include <string>

#include "client/scc/scc_result.h"
#include "common/nb_string.h"

namespace nb_automation_result_test {

TEST(AutomationResult, CodesByTheTableTheContextAndTheRest) {
    struct Case {
        // Unsigned so the cases can be written in hexadecimal as in the mapping; it is cast to the
        // signed parameter type at the call.
        uint32_t hresult;
        const char* context;
        int32_t code;
    };
    // 0x8004D117 appears twice to show that the context alone changes its answer. 0x80004002 and
    // 0x8004D851 are the first and last rows of the mapping, 0x8004D6EE falls in a gap between
    // rows, and 100 lies below the first row.
    const Case cases[] = {
        {0, "SCCIController::GetFile", kSCCResultOk},
        {0x80004005u, "SCCIController::GetFile", kSCCResultClassNotRegistered},
        {0x80040154u, "SCCIController::GetFile", kSCCResultClassNotRegistered},
        {0x80004002u, "SCCIController::GetFile", kSCCResultUnsupportedVersion},
        {0x80048002u, "SCCIController::GetFile", kSCCResultUnhandledError},
        {0x8004D117u, "SCCIController::OpenProject", kSCCResultInvalidDatabase},
        {0x8004D117u, "SCCIController::GetFile", kSCCResultUnhandledError},
        {0x8004D6EEu, "SCCIController::GetFile", kSCCResultUnknownError},
        {0x8004D757u, "SCCIController::CheckoutFile", kSCCResultFilePinned},
        {0x8004D758u, "SCCIController::GetFile", kSCCResultQuiet55},
        {0x8004D6C9u, "SCCIController::OpenProject", kSCCResultInvalidPassword},
        {0x8004D851u, "SCCIController::GetFile", kSCCResultInvalidDateTime},
        {0x8004D821u, "SCCIController::GetFile", kSCCResultIniOutOfRange},
        {100, "SCCIController::OpenProject", kSCCResultUnknownError},
    };
    for (const Case& row : cases) {
        // Names the failing case in the output, in decimal: 0x80004005 shows as 2147500037.
        SCOPED_TRACE(row.hresult);
        CSCCIResult result;
        ReportAutomationResult(&result, static_cast<int32_t>(row.hresult), row.context);
        EXPECT_EQ(result.GetCode(), row.code);
        EXPECT_EQ(result.GetProviderCode(), static_cast<int32_t>(row.hresult));
        EXPECT_STREQ(result.GetModule().GetText(), row.context);
    }
    // The unknown code's own value shows in its message.
    CSCCIResult result;
    // A negative code that is no HRESULT must keep its sign up to the message text, although the
    // lookup compares it as unsigned.
    ReportAutomationResult(&result, -25, "SCCIController::UnCheckoutFile");
    EXPECT_STREQ(result.GetMessage().GetText(),
                 "An unknown error has occurred in SCCIController::UnCheckoutFile, with a result "
                 "code of -25. ");
    // Has no expectation of its own: the test passes this step if the call returns without
    // touching the null result.
    ReportAutomationResult(nullptr, -25, "SCCIController::GetFile");
}

}  // namespace nb_automation_result_test
