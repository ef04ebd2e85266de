#pragma once
// What the Brasswick controller's two source files share: the module-wide
// provider message and listing targets, the callbacks the provider calls,
// and the guarded text buffers handed to its entry points.

#include <cstdint>
#include <vector>

#include "common/nb_string.h"

class CNBStringList;
class CSCCIResult;
class CSCCSourceFileList;

namespace hv_scc {

// Buffer sizes the provider's own entry points write into.
inline constexpr int32_t kTextBufferSize = 1024;
inline constexpr int32_t kUserNameBufferSize = 128;
inline constexpr int32_t kBrowseBufferSize = 264;

// A zeroed buffer with slack behind it; Text() cuts what the provider wrote
// at the size, so a missing NUL never runs on.
class GuardedBuffer {
public:
    explicit GuardedBuffer(int32_t size);
    char* Data() { return m_bytes.data(); }
    CNBString Text();
    // False, leaving the buffer as it was, when the text does not fit.
    bool Assign(const CNBString& text);

private:
    int32_t m_nSize;
    std::vector<char> m_bytes;
};

CNBString& LastMessage();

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
int32_t HVProviderTextOut(const char* text, int32_t messageType);
int32_t HVPopulateAddBranch(void* callerData, int32_t addKeep, int32_t status, const char* name);
int32_t HVPopulateAddRepository(void* callerData, int32_t addKeep, int32_t status,
                                const char* name);
int32_t HVPopulateAddFile(void* callerData, int32_t addKeep, int32_t status, const char* name);
}
