// The test host's loading through the registration.

#include "tests/addin_host/host_driver.h"

#include "tests/addin_host/com_activation.h"

CNBAddInHostLoader::CNBAddInHostLoader() : m_pActivation(std::make_unique<CNBComActivation>()) {}

CNBAddInHostLoader::~CNBAddInHostLoader() {
    // Gives libraries a chance to unload before the activation object is destroyed.
    m_pActivation->FreeUnusedLibraries();
}

int32_t CNBAddInHostLoader::Register(const std::string& libraryPath) {
    return m_pActivation->RegisterServer(libraryPath);
}

int32_t CNBAddInHostLoader::Unregister(const std::string& libraryPath) {
    return m_pActivation->UnregisterServer(libraryPath);
}

NBAddInCreator CNBAddInHostLoader::Creator() {
    // The creator captures the activation object's address, not the loader, and owns neither.
    CNBComActivation* activation = m_pActivation.get();
    return [activation](const char* progId, IUnknown** object) {
        // Asking for IID_IUnknown is what makes the cast of object to void** fit: the pointer
        // written there is an IUnknown. The null outer means no aggregation.
        return activation->CreateInstanceByProgID(progId, nullptr, IID_IUnknown,
                                                  reinterpret_cast<void**>(object));
    };
}

bool CNBAddInHostLoader::FreeUnused() {
    // The count is of libraries that stayed loaded, so zero means success.
    return m_pActivation->FreeUnusedLibraries() == 0;
}

const std::string& CNBAddInHostLoader::GetErrorText() const {
    return m_pActivation->GetErrorText();
}
