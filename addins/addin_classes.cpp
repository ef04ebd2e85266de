// The three add-in classes' creation, as the object map calls it.

#include "addins/addin_classes.h"

#include "addins/devstudio_addin.h"
#include "addins/dotnet_addin.h"
#include "addins/vb_addin.h"

int32_t NBCreateDevStudioAddIn(IUnknown* outer, const NBGUID& iid, void** out) {
    return NBCreateComObject<CDevStudioAddIn>(outer, iid, out);
}

// Refuses an outer object itself, without relying on the caller's check, and clears *out so that
// the caller holds no stale pointer after the failure. A null out is tolerated on this path.
int32_t NBCreateDotNetAddIn(IUnknown* outer, const NBGUID& iid, void** out) {
    if (outer != nullptr) {
        if (out != nullptr) {
            *out = nullptr;
        }
        return CLASS_E_NOAGGREGATION;
    }
    // outer is null from here on.
    return NBCreateComObject<CDotNetAddIn>(nullptr, iid, out);
}

int32_t NBCreateVBAddIn(IUnknown* outer, const NBGUID& iid, void** out) {
    return NBCreateComObject<CVBAddIn>(outer, iid, out);
}
