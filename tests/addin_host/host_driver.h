#pragma once
// What drives the test host over the real library: registration of the
// built library in the machine hive, and a creator that loads it through
// that registration (ProgID, CLSID, InprocServer32, the checked load, the
// class factory).
//
//     CNBAddInHostLoader loader;
//     loader.Register("/build/addins/module/libNBProAddIns.so");
//     CNBAddInHost host(NBHostPersonality::kDevStudio, loader.Creator());

#include <cstdint>
#include <memory>
#include <string>

#include "tests/addin_host/addin_host.h"

class CNBComActivation;

class CNBAddInHostLoader {
public:
    // The machine hive from the environment.
    CNBAddInHostLoader();
    ~CNBAddInHostLoader();
    CNBAddInHostLoader(const CNBAddInHostLoader&) = delete;
    CNBAddInHostLoader& operator=(const CNBAddInHostLoader&) = delete;

    // The library's DllRegisterServer, as an installer runs it.
    int32_t Register(const std::string& libraryPath);
    int32_t Unregister(const std::string& libraryPath);
    // Creates by ProgID through the registration; valid while the loader is.
    NBAddInCreator Creator();
    // Unloads the library once it says it may go; true when none stays.
    bool FreeUnused();
    CNBComActivation& GetActivation() { return *m_pActivation; }
    const std::string& GetErrorText() const;

private:
    std::unique_ptr<CNBComActivation> m_pActivation;
};
