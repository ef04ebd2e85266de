/*
 * Answers a host's requests for class objects, unload checks and registration, all from one
 * constant table of creatable classes. A class request finds its row by CLSID, takes the factory
 * kept for that row's position and asks it for the wanted interface; the factory's CreateInstance
 * later calls the row's creator. Held factories and LockServer calls share one lock count, which
 * the unload check reads together with the count of live objects. Entries that answer a result
 * code run inside the NBComEntry guard, while AddRef and Release do not.
 */
#include "addins/com/nb_com_module.h"

#include <QApplication>
#include <QCoreApplication>
#include <array>
#include <string>
#include <thread>

#include "addins/addin_classes.h"
#include "addins/com/nb_registrar.h"
#include "common/log_hook.h"
#include "platform/registry/key_store.h"

namespace nb_com_module {

// Set while the library is loaded (or the program started, when the layer
// is linked in): the thread that did it is the apartment. First among the
// library's initialisers, so an object made at load already sees it.
__attribute__((init_priority(101))) const std::thread::id g_apartmentThread =
    std::this_thread::get_id();

// A row's position is also its factory's index, so a new row needs a matching element in
// FactoryOf. The flag after the creator governs aggregation, the last one the Programmable subkey.
const NBComClassEntry kObjectMap[] = {
    {&CLSID_DevStudioAddIn, &NBCreateDevStudioAddIn, true, "Nimbra Pro Developer Studio Add-In",
     "HalvornSoftware.NBProAddIns.DevStudioAddIn", "HalvornSoftware.NBProAddIns.DevStudioAddIn.1",
     "Allows access to Nimbra Pro databases from within Visual C++.", false},
    {&CLSID_VBAddIn, &NBCreateVBAddIn, true, "VBAddIn Class", "HalvornSoftware.NBProAddIns.VBAddIn",
     "HalvornSoftware.NBProAddIns.VBAddIn.1", nullptr, true},
    {&CLSID_DotNetAddIn, &NBCreateDotNetAddIn, false, "DotNetAddIn Class",
     "HalvornSoftware.NBProAddIns.DotNetAddIn", "HalvornSoftware.NBProAddIns.DotNetAddIn.1",
     nullptr, true},
};
constexpr size_t kObjectMapCount = sizeof kObjectMap / sizeof kObjectMap[0];

// One class's factory. It lives as long as the library; the references a
// host holds on it lock the module, so the library stays loaded under it.
class CNBClassFactory final : public IClassFactory {
public:
    explicit CNBClassFactory(const NBComClassEntry* entry) : m_pEntry(entry) {}

    int32_t QueryInterface(const NBGUID& iid, void** out) override {
        return NBComEntry("IClassFactory::QueryInterface", [&] {
            if (!out) {
                return E_POINTER;
            }
            *out = nullptr;
            if (!(iid == IID_IUnknown) && !(iid == IID_IClassFactory)) {
                return E_NOINTERFACE;
            }
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        });
    }
    uint32_t AddRef() override {
        // fetch_add gives the count before the call, so just the step from 0 to 1 locks the
        // module. With two references taken and dropped, the count runs 0, 1, 2, 1, 0 and the
        // module is locked once and unlocked once.
        const uint32_t before = m_nRefs.fetch_add(1);
        if (before == 0) {
            NBComModule().Lock();
        }
        return before + 1;
    }
    uint32_t Release() override {
        // Reaching zero deletes nothing, because the factory is a static object that the next
        // request uses again.
        const uint32_t before = m_nRefs.fetch_sub(1);
        if (before == 1) {
            NBComModule().Unlock();
        }
        return before - 1;
    }
    int32_t CreateInstance(IUnknown* outer, const NBGUID& iid, void** out) override {
        return NBComEntry("IClassFactory::CreateInstance", [&] {
            if (!out) {
                return E_POINTER;
            }
            *out = nullptr;
            // An outer object may ask for IUnknown only, since it needs the inner object's own
            // unknown to control its lifetime. An aggregatable class therefore still refuses an
            // outer object that asks for, say, IID_IDispatch.
            if (outer && (!m_pEntry->aggregatable || !(iid == IID_IUnknown))) {
                return CLASS_E_NOAGGREGATION;
            }
            return m_pEntry->creator(outer, iid, out);
        });
    }
    int32_t LockServer(bool lock) override {
        return NBComEntry("IClassFactory::LockServer", [&] {
            if (lock) {
                NBComModule().Lock();
            } else {
                NBComModule().Unlock();
            }
            return S_OK;
        });
    }

private:
    const NBComClassEntry* m_pEntry;
    std::atomic<uint32_t> m_nRefs{0};
};

// The index is not checked here; the caller derives it from a row that was found. The elements are
// built in place, as the atomic count makes the type impossible to copy.
CNBClassFactory& FactoryOf(size_t index) {
    // Made at the first request and kept, one a class.
    static std::array<CNBClassFactory, kObjectMapCount> factories{CNBClassFactory(&kObjectMap[0]),
                                                                  CNBClassFactory(&kObjectMap[1]),
                                                                  CNBClassFactory(&kObjectMap[2])};
    return factories[index];
}

// The cast gives null both when no application object exists and when the host runs a plain
// QCoreApplication.
bool HostRunsQApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace nb_com_module

// Built at the first call, so an object created by another file's initialiser during load already
// finds working counters.
CNBComModule& NBComModule() {
    static CNBComModule module;
    return module;
}

bool NBIsApartmentThread() {
    return std::this_thread::get_id() == nb_com_module::g_apartmentThread;
}

// Building the text can itself throw, and an exception leaving a noexcept function would end the
// host's process, hence the catch-all.
void NBLogComException(const char* place, const char* what) noexcept {
    try {
        std::string text = "The add-in library's ";
        text += place ? place : "entry";
        text += " ended in an exception";
        if (what) {
            text += ": ";
            text += what;
        }
        text += ".";
        LogServerMessageWithoutMail(kLogError, text.c_str());
    } catch (...) {
        // Out of memory for the line itself: the caller answers E_FAIL anyway.
    }
}

const NBComClassEntry* NBComObjectMap(size_t& count) {
    count = nb_com_module::kObjectMapCount;
    return nb_com_module::kObjectMap;
}

// Compares identifiers by value, not by address. The result points into the map itself, which lets
// a caller subtract the map's start to get the index.
const NBComClassEntry* NBComFindClass(const NBGUID& clsid) {
    for (const NBComClassEntry& entry : nb_com_module::kObjectMap) {
        if (*entry.clsid == clsid) {
            return &entry;
        }
    }
    return nullptr;
}

int32_t NBComDllGetClassObject(const NBGUID& clsid, const NBGUID& iid, void** out) {
    return NBComEntry("DllGetClassObject", [&] {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        const NBComClassEntry* entry = NBComFindClass(clsid);
        if (!entry || !nb_com_module::HostRunsQApplication()) {
            return CLASS_E_CLASSNOTAVAILABLE;
        }
        // For CLSID_VBAddIn the entry is the second row, so the difference is 1. The factory's
        // QueryInterface takes the reference that the host must release.
        return nb_com_module::FactoryOf(static_cast<size_t>(entry - nb_com_module::kObjectMap))
            .QueryInterface(iid, out);
    });
}

int32_t NBComDllCanUnloadNow() {
    return NBComEntry("DllCanUnloadNow", [] { return NBComModule().CanUnload() ? S_OK : S_FALSE; });
}

int32_t NBComDllRegisterServer(const std::string& modulePath) {
    return NBComEntry("DllRegisterServer", [&] {
        CNBKeyStore machine(NBRegHive::kMachine);
        std::string error;
        // The type library follows only when the classes succeeded, so the logged text is what the
        // failing step left in error.
        int32_t hr = NBRegisterClasses(machine, nb_com_module::kObjectMap,
                                       nb_com_module::kObjectMapCount, modulePath, &error);
        if (NBSucceeded(hr)) {
            hr = NBRegisterTypeLib(machine, NBAddInsTypeLib(), modulePath, &error);
        }
        if (NBFailed(hr)) {
            LogServerMessageWithoutMail(kLogError, error.c_str());
        }
        return hr;
    });
}

int32_t NBComDllUnregisterServer() {
    return NBComEntry("DllUnregisterServer", [&] {
        CNBKeyStore machine(NBRegHive::kMachine);
        std::string error;
        // Runs in the same order as registration: if removing the classes fails, the type
        // library's entries are not touched.
        int32_t hr = NBUnregisterClasses(machine, nb_com_module::kObjectMap,
                                         nb_com_module::kObjectMapCount, &error);
        if (NBSucceeded(hr)) {
            hr = NBUnregisterTypeLib(machine, NBAddInsTypeLib(), &error);
        }
        if (NBFailed(hr)) {
            LogServerMessageWithoutMail(kLogError, error.c_str());
        }
        return hr;
    });
}
