// The library's only exports. Each is one guarded call into the COM-like
// layer; the layer's own symbols stay hidden.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "addins/addin_app.h"
#include "addins/com/nb_com_module.h"

#define NB_ADDINS_EXPORT extern "C" __attribute__((visibility("default")))

NB_ADDINS_EXPORT int32_t DllCanUnloadNow();
NB_ADDINS_EXPORT int32_t DllGetClassObject(const NBGUID& clsid, const NBGUID& iid, void** out);
NB_ADDINS_EXPORT int32_t DllRegisterServer();
NB_ADDINS_EXPORT int32_t DllUnregisterServer();

namespace nb_module_exports {

// The library file's absolute path, as InprocServer32 names it; empty when
// the loader cannot tell.
std::string ModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || !info.dli_fname) {
        return std::string();
    }
    char* resolved = realpath(info.dli_fname, nullptr);
    if (!resolved) {
        return std::string();
    }
    std::string path(resolved);
    free(resolved);
    return path;
}

}  // namespace nb_module_exports

int32_t DllCanUnloadNow() {
    return NBComDllCanUnloadNow();
}

int32_t DllGetClassObject(const NBGUID& clsid, const NBGUID& iid, void** out) {
    const int32_t result = NBComDllGetClassObject(clsid, iid, out);
    // The application starts with the first class a host gets, so its
    // timer runs from the load on, not from the first command.
    if (result == S_OK) {
        NBComEntryVoid("DllGetClassObject", [] { NBGetAddInsApp(); });
    }
    return result;
}

int32_t DllRegisterServer() {
    return NBComEntry("DllRegisterServer", [] {
        const std::string path = nb_module_exports::ModulePath();
        return path.empty() ? E_FAIL : NBComDllRegisterServer(path);
    });
}

int32_t DllUnregisterServer() {
    return NBComDllUnregisterServer();
}
