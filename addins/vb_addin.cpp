// The Visual Basic environment's add-in: its own command bars and events.

#include "addins/vb_addin.h"

#include "addins/com/nb_guids.h"

namespace nb_vb_addin {

// The false leaves out the Options button. The object has to be static because the base class
// keeps a reference to it, not a copy.
const NBToolbarHostKind kKind = {"CVBAddIn", &IID_IVBAddIn, &IID_IDTExtensibility,
                                 kVBProfileSection, false};

}  // namespace nb_vb_addin

CVBAddIn::CVBAddIn(IUnknown* outer) : TNBToolbarHostAddIn(outer, nb_vb_addin::kKind) {}

CommandBarHost* CVBAddIn::QueryHost(IUnknown* application) {
    // GetEnvironment casts the host back to VBE without a check, which holds only because this
    // asks for IID_VBE.
    return NBQueryAs<VBE>(application, IID_VBE);
}

CommandBar* CVBAddIn::AddToolbar() {
    CommandBars* bars = nullptr;
    if (NBFailed(GetEnvironment()->get_CommandBars(&bars)) || bars == nullptr) {
        return nullptr;
    }
    CommandBar* bar = nullptr;
    const int32_t added = bars->Add(kNBToolbarName, kBarFloating, false, &bar);
    // Released before the result is tested, so the failing path gives the collection back too.
    bars->Release();
    if (NBFailed(added) || bar == nullptr) {
        return nullptr;
    }
    // The result is ignored: a bar that refuses the protection is still used.
    bar->put_Protection(kBarNoCustomize);
    return bar;
}

bool CVBAddIn::AdviseSinks() {
    VBEvents* events = nullptr;
    if (NBFailed(GetEnvironment()->get_Events(&events)) || events == nullptr) {
        return false;
    }
    AdviseButtonSinks(*events);
    events->Release();
    return true;
}
