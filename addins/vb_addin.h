#pragma once
// CVBAddIn: the object the Visual Basic environment loads. It follows the
// .NET add-in with the environment's own command bars, a toolbar the user
// cannot customise, seven buttons (no Options), no solution events, and the
// toolbar's place in the profile section "VBAddIn". It may be aggregated.

#include <cstdint>

#include "addins/hostapi/vbe.h"
#include "addins/toolbar_host_addin.h"

// The library's own dual interface of the object; no methods of its own.
class IVBAddIn : public IDispatch {
protected:
    ~IVBAddIn() = default;
};

inline constexpr char kVBProfileSection[] = "VBAddIn";

class CVBAddIn : public TNBToolbarHostAddIn<IVBAddIn, IDTExtensibility> {
public:
    // outer: the aggregating object, or null.
    explicit CVBAddIn(IUnknown* outer);

protected:
    CommandBarHost* QueryHost(IUnknown* application) override;
    // Protection 1: the user cannot customise it.
    CommandBar* AddToolbar() override;
    // True whatever the single advices gave.
    bool AdviseSinks() override;

private:
    VBE* GetEnvironment() const { return static_cast<VBE*>(GetHost()); }
};
