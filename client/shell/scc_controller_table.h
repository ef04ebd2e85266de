#pragma once
// The road from the document to the source-control library above it: the
// library installs how a controller of a provider kind is made and
// destroyed, and which kind the local settings name. The shell never sees
// the controller's class; it only holds the pointer and hands it back to
// the installed destroy.
//
//     NBSetSCCControllerFactory({MakeController, DestroyController, LocalKind});
//     document.CreateSCCController(5);
//     CSCCIControllerBase* controller = document.GetSCCController();

#include <cstdint>

class CDBDoc;
class CSCCIControllerBase;

struct CNBSCCControllerFactory {
    // The controller of the kind bound to the document; null for a kind
    // without one.
    CSCCIControllerBase* (*create)(CDBDoc& document, int32_t kind) = nullptr;
    void (*destroy)(CSCCIControllerBase* controller) = nullptr;
    // The provider kind the person's local settings name; -1 for none.
    int32_t (*localProviderKind)() = nullptr;
};

// A factory without create and destroy removes it; returns the one before.
CNBSCCControllerFactory NBSetSCCControllerFactory(const CNBSCCControllerFactory& factory);
const CNBSCCControllerFactory& NBGetSCCControllerFactory();
