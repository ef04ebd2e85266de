// The three add-in classes' creation, as their class factories call it.

#include "addins/addin_classes.h"

#include "addins/devstudio_addin.h"
#include "addins/dotnet_addin.h"
#include "addins/vb_addin.h"

namespace nb_addin_classes {

// The new object's inner unknown answers the interface; the creation
// reference is dropped, so a failed query destroys the object.
int32_t Answer(IUnknown* inner, const NBGUID& iid, void** out) {
    inner->AddRef();
    const int32_t result = inner->QueryInterface(iid, out);
    inner->Release();
    return result;
}

// An aggregating object can only ask for the inner unknown.
bool AggregationRefused(IUnknown* outer, const NBGUID& iid) {
    return outer != nullptr && !(iid == IID_IUnknown);
}

}  // namespace nb_addin_classes

int32_t NBCreateDevStudioAddIn(IUnknown* outer, const NBGUID& iid, void** out) {
    using namespace nb_addin_classes;
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (AggregationRefused(outer, iid)) {
        return CLASS_E_NOAGGREGATION;
    }
    CDevStudioAddIn* addIn = new CDevStudioAddIn(outer);
    return Answer(addIn->GetInnerUnknown(), iid, out);
}

int32_t NBCreateDotNetAddIn(IUnknown* outer, const NBGUID& iid, void** out) {
    using namespace nb_addin_classes;
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    CDotNetAddIn* addIn = new CDotNetAddIn();
    return Answer(static_cast<IDotNetAddIn*>(addIn), iid, out);
}

int32_t NBCreateVBAddIn(IUnknown* outer, const NBGUID& iid, void** out) {
    using namespace nb_addin_classes;
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (AggregationRefused(outer, iid)) {
        return CLASS_E_NOAGGREGATION;
    }
    CVBAddIn* addIn = new CVBAddIn(outer);
    return Answer(addIn->GetInnerUnknown(), iid, out);
}
