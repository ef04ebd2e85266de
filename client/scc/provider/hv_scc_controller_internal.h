#pragma once
// What the Brasswick controller's two source files share: the listing
// targets and the callbacks the provider calls. The provider's messages,
// its text callback and the guarded buffers are the entry-point layer's.

#include <cstdint>

#include "common/nb_string.h"

class CNBStringList;
class CSCCIResult;
class CSCCSourceFileList;

namespace hv_scc {

// Buffer sizes the provider's own entry points write into.
inline constexpr int32_t kTextBufferSize = 1024;
inline constexpr int32_t kUserNameBufferSize = 128;
inline constexpr int32_t kBrowseBufferSize = 264;

// Set just before the one listing call that needs them, cleared after.
struct ListTargets {
    CNBStringList* branches = nullptr;
    CNBStringList* repositories = nullptr;
    CSCCSourceFileList* files = nullptr;
    CNBString folder;
};
ListTargets& Targets();
void ClearTargets();

// The provider's result code into the result, with the last message as detail.
void Report(CSCCIResult* result, int32_t code, const char* context);
// A kind of the controller's own.
void SetKind(CSCCIResult* result, int32_t kind, const char* context, const char* detail);

}  // namespace hv_scc

extern "C" {
int32_t HVPopulateAddBranch(void* callerData, int32_t addKeep, int32_t status, const char* name);
int32_t HVPopulateAddRepository(void* callerData, int32_t addKeep, int32_t status,
                                const char* name);
int32_t HVPopulateAddFile(void* callerData, int32_t addKeep, int32_t status, const char* name);
}
