#pragma once
// CNBComActivation: how a host finds and loads an add-in library through its
// registration, as the development environments do: ProgID -> "CLSID" ->
// "CLSID\{...}\InprocServer32" in the machine hive's classes root -> the
// library loaded -> its DllGetClassObject -> the class factory's
// CreateInstance. A library is loaded only from an absolute path naming a
// regular file that neither its group nor others may write, and unloaded
// only when its DllCanUnloadNow answers S_OK.
//
//     CNBComActivation activation;
//     CNBComPtr<IUnknown> addIn;
//     if (NBFailed(activation.CreateInstanceByProgID("HalvornSoftware.NBProAddIns.DotNetAddIn",
//                                                    nullptr, IID_IUnknown,
//                                                    addIn.ReceiveVoid()))) {
//         Report(activation.GetErrorText());
//     }
//     addIn.Reset();
//     activation.FreeUnusedLibraries();
//
// It builds on the COM-like layer's header and the key store only: a host
// never links the library's code.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "addins/com/nb_com.h"
#include "platform/registry/key_store.h"

// Empty when the file at path may be loaded, else the reason it may not.
std::string NBCheckLoadableLibrary(const std::string& path);

class CNBComActivation {
public:
    // The machine hive from the environment.
    CNBComActivation();
    explicit CNBComActivation(CNBKeyStore machine);
    // Unloads what may be unloaded; a library still in use stays loaded.
    ~CNBComActivation();
    CNBComActivation(const CNBComActivation&) = delete;
    CNBComActivation& operator=(const CNBComActivation&) = delete;

    // CLASS_E_CLASSNOTAVAILABLE when the ProgID or its "CLSID" is missing.
    int32_t CLSIDFromProgID(std::string_view progId, NBGUID& clsid);
    // The class's "InprocServer32" path.
    int32_t GetInprocServer(const NBGUID& clsid, std::string& path);
    int32_t GetClassObject(const NBGUID& clsid, const NBGUID& iid, void** out);
    int32_t CreateInstance(const NBGUID& clsid, IUnknown* outer, const NBGUID& iid, void** out);
    int32_t CreateInstanceByProgID(std::string_view progId, IUnknown* outer, const NBGUID& iid,
                                   void** out);

    // Loads the library at path (checked as above) and runs its
    // DllRegisterServer or DllUnregisterServer.
    int32_t RegisterServer(const std::string& path);
    int32_t UnregisterServer(const std::string& path);

    // Asks each loaded library's DllCanUnloadNow and unloads those that
    // answer S_OK; the number that stay loaded.
    size_t FreeUnusedLibraries();
    bool IsLoaded(const std::string& path) const;
    size_t GetLoadedCount() const { return m_libraries.size(); }

    CNBKeyStore& GetKeyStore() { return m_machine; }
    // Why the last failing call failed.
    const std::string& GetErrorText() const { return m_strError; }

private:
    struct Library {
        std::string m_strPath;
        void* m_pHandle = nullptr;
        NBDllCanUnloadNowFn m_pCanUnloadNow = nullptr;
        NBDllGetClassObjectFn m_pGetClassObject = nullptr;
        NBDllRegisterServerFn m_pRegisterServer = nullptr;
        NBDllUnregisterServerFn m_pUnregisterServer = nullptr;
    };

    // The library loaded (once per path); null with the error text set.
    Library* Load(const std::string& path);
    int32_t RunRegistration(const std::string& path, bool registering);
    int32_t Fail(int32_t hr, std::string text);

    // The library serving each class asked for, while it stays loaded: a
    // loaded server keeps serving its classes, as it would under COM.
    struct ServedClass {
        NBGUID m_clsid;
        Library* m_pLibrary;
    };
    // The class's library from the registration, loaded; null with the error
    // text set.
    Library* LibraryOf(const NBGUID& clsid);

    CNBKeyStore m_machine;
    std::vector<std::unique_ptr<Library>> m_libraries;
    std::vector<ServedClass> m_served;
    std::string m_strError;
    int32_t m_nLastFailure = E_FAIL;
};
