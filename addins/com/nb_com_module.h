#pragma once
// The library's side of the COM-like layer: the module's lock and object
// counts, the apartment and the entry guard every call from a host passes,
// the base of the library's own objects, and the object map with its class
// factories. The four exported functions are thin wrappers of the NBComDll*
// functions here.
//
//     int32_t CDevStudioAddIn::NBProConnectMethod() {
//         return NBComEntry("NBProConnectMethod", [&] {
//             theApp.Connect();
//             return S_OK;
//         });
//     }

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "addins/com/nb_com.h"

class CNBComModule {
public:
    // LockServer and the class objects a host holds.
    void Lock() { m_nLocks.fetch_add(1); }
    void Unlock() { m_nLocks.fetch_sub(1); }
    int32_t GetLockCount() const { return m_nLocks.load(); }
    // The library's objects alive (CNBModuleComObject counts itself here).
    std::atomic<int32_t>& GetObjectCounter() { return m_nObjects; }
    int32_t GetObjectCount() const { return m_nObjects.load(); }
    // Nothing alive and nothing locked.
    bool CanUnload() const { return GetLockCount() == 0 && GetObjectCount() == 0; }

private:
    std::atomic<int32_t> m_nLocks{0};
    std::atomic<int32_t> m_nObjects{0};
};

// The library's one module.
CNBComModule& NBComModule();

// The apartment is the thread that loaded the library; hosts call on it.
bool NBIsApartmentThread();

// Logs that `place` ended in an exception (what: its text, or null).
void NBLogComException(const char* place, const char* what) noexcept;

// The one guard of every entry from a host (exported function, interface
// method, timer tick): RPC_E_WRONG_THREAD off the apartment's thread; an
// exception ends as E_FAIL with a log line. body answers a result code.
template <class Body>
int32_t NBComEntry(const char* place, Body&& body) noexcept {
    if (!NBIsApartmentThread()) {
        return RPC_E_WRONG_THREAD;
    }
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        NBLogComException(place, e.what());
    } catch (...) {
        NBLogComException(place, nullptr);
    }
    return E_FAIL;
}

// The same for an entry that answers nothing (a timer tick); false when the
// body did not run to its end.
template <class Body>
bool NBComEntryVoid(const char* place, Body&& body) noexcept {
    return NBComEntry(place, [&] {
               std::forward<Body>(body)();
               return S_OK;
           }) == S_OK;
}

// The base of the library's own COM objects: counted in the module (so
// DllCanUnloadNow waits for them) and guarded on QueryInterface.
class CNBModuleComObject : public CNBComObjectBase {
public:
    explicit CNBModuleComObject(IUnknown* outer)
        : CNBComObjectBase(outer, &NBComModule().GetObjectCounter()) {}

protected:
    int32_t CheckEntry() override { return NBIsApartmentThread() ? S_OK : RPC_E_WRONG_THREAD; }
};

// One creatable class of the object map, with what its registration writes.
using NBComCreator = int32_t (*)(IUnknown* outer, const NBGUID& iid, void** out);
struct NBComClassEntry {
    const NBGUID* clsid;
    NBComCreator creator;
    // False: an outer object gets CLASS_E_NOAGGREGATION.
    bool aggregatable;
    // The class key's and the ProgID keys' default value.
    const char* nameText;
    const char* versionIndependentProgId;
    const char* progId;
    // A "Description" value under the class key, or null.
    const char* description;
    // An empty "Programmable" subkey under the class key.
    bool programmable;
};

// The object map in registration order: DevStudioAddIn, VBAddIn, DotNetAddIn.
const NBComClassEntry* NBComObjectMap(size_t& count);
const NBComClassEntry* NBComFindClass(const NBGUID& clsid);

// What the exports answer. GetClassObject: the class's cached factory, or
// CLASS_E_CLASSNOTAVAILABLE for an unknown class or when the host runs no
// QApplication (the library's windows need one).
int32_t NBComDllGetClassObject(const NBGUID& clsid, const NBGUID& iid, void** out);
// S_OK when no object lives and nothing is locked; S_FALSE otherwise.
int32_t NBComDllCanUnloadNow();
// modulePath: the library's absolute path (InprocServer32).
int32_t NBComDllRegisterServer(const std::string& modulePath);
int32_t NBComDllUnregisterServer();
