#pragma once
// Automation result codes (HRESULTs) as source-control results: the code
// chosen by the table of known codes, the HRESULT kept as provider code and
// the reporting operation as module. The command-line controller reports
// its own -25 (project not open) and 100 (not initialized) this way.

#include <cstdint>

class CNBString;
class CSCCIResult;

// The automation codes the command-line controller reports.
inline constexpr int32_t kSCCAutomationProjectNotOpen = -25;
inline constexpr int32_t kSCCAutomationNotInitialized = 100;

// The result code for an automation code reported by the operation.
int32_t NBSCCAutomationResultCode(int32_t hresult, const CNBString& context);
// Nothing happens without a result.
void ReportAutomationResult(CSCCIResult* result, int32_t hresult, const CNBString& context);
