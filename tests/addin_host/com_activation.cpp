/*
 * Turns a ProgID or class identifier into a live object by following registration keys to a
 * library path and loading that library. A creation request runs from the ProgID to the class
 * identifier, then to the library that serves it, its class factory and the new object. Loaded
 * libraries are owned by one list, and a second table remembers which of them serves each class,
 * so repeated requests skip the registration. Entries of that table point into the list and must
 * go before the library they name does. Most failures pass through one helper that keeps both the
 * code and the text for the caller.
 */
#include "tests/addin_host/com_activation.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nb_com_activation {

constexpr char kClassesRoot[] = "SOFTWARE\\Classes";

// The checked file's identity, so that the file loaded is the file checked.
struct FileId {
    dev_t m_dev = 0;
    ino_t m_ino = 0;
};

// Returns an empty string on success, otherwise the message to show. A non-null id is filled only
// after the checks have passed.
std::string CheckOpened(const std::string& path, FileId* id) {
    if (path.empty() || path.front() != '/') {
        return "The add-in library path \"" + path + "\" is not absolute.";
    }
    // The checks use fstat on an open descriptor, so type, mode and identity all describe the same
    // file even if the path is repointed in between.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "Unable to open the add-in library \"" + path + "\" because " +
               std::strerror(errno) + ".";
    }
    struct stat info {};
    const int statResult = fstat(fd, &info);
    // Saved before close, which may overwrite errno and so spoil the reason given below.
    const int statError = errno;
    close(fd);
    if (statResult != 0) {
        return "Unable to examine the add-in library \"" + path + "\" because " +
               std::strerror(statError) + ".";
    }
    if (!S_ISREG(info.st_mode)) {
        return "The add-in library \"" + path + "\" is not a regular file.";
    }
    // One group or other write bit is enough to refuse: mode 0775 has S_IWGRP set and fails, while
    // 0755 passes.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "The add-in library \"" + path + "\" is writable by other users.";
    }
    if (id) {
        id->m_dev = info.st_dev;
        id->m_ino = info.st_ino;
    }
    return std::string();
}

// The file the loader mapped for handle is the one with that identity.
bool LoadedFileIs(void* handle, const FileId& id) {
    // The link map gives the name the loader itself used. Device and inode together identify a
    // file, so a different file put at the same path does not match.
    struct link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) {
        return false;
    }
    struct stat info {};
    return stat(map->l_name, &info) == 0 && info.st_dev == id.m_dev && info.st_ino == id.m_ino;
}

// Gives null when the library does not export the name; the caller decides which entry points it
// can do without.
template <class Fn>
Fn Symbol(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace nb_com_activation

std::string NBCheckLoadableLibrary(const std::string& path) {
    return nb_com_activation::CheckOpened(path, nullptr);
}

CNBComActivation::CNBComActivation() : m_machine(NBRegHive::kMachine) {}

CNBComActivation::CNBComActivation(CNBKeyStore machine) : m_machine(std::move(machine)) {}

CNBComActivation::~CNBComActivation() {
    FreeUnusedLibraries();
    // One still in use is left mapped: unloading it would pull its code from
    // under the objects the host still holds.
}

// Returns hr unchanged so that a caller can record the failure and return it in one statement.
// GetClassObject later reads m_nLastFailure, because LibraryOf can only hand it a null pointer.
int32_t CNBComActivation::Fail(int32_t hr, std::string text) {
    m_nLastFailure = hr;
    m_strError = std::move(text);
    return hr;
}

// For "HalvornSoftware.NBProAddIns.DotNetAddIn" the key read is
// SOFTWARE\Classes\HalvornSoftware.NBProAddIns.DotNetAddIn\CLSID. A missing key and an unparsable
// identifier give the same code but different texts.
int32_t CNBComActivation::CLSIDFromProgID(std::string_view progId, NBGUID& clsid) {
    std::string key = nb_com_activation::kClassesRoot;
    key += '\\';
    key += progId;
    key += "\\CLSID";
    std::string text;
    if (progId.empty() || !m_machine.GetText(key, "", text)) {
        return Fail(CLASS_E_CLASSNOTAVAILABLE,
                    "The class \"" + std::string(progId) + "\" is not registered.");
    }
    if (!NBGUIDFromString(text, clsid)) {
        return Fail(CLASS_E_CLASSNOTAVAILABLE,
                    "The class \"" + std::string(progId) + "\" has no valid class identifier.");
    }
    return S_OK;
}

// A registered but empty path counts as no server at all, so Load is not asked for it through this
// route.
int32_t CNBComActivation::GetInprocServer(const NBGUID& clsid, std::string& path) {
    const std::string key = std::string(nb_com_activation::kClassesRoot) + "\\CLSID\\" +
                            NBGUIDToString(clsid) + "\\InprocServer32";
    if (!m_machine.GetText(key, "", path) || path.empty()) {
        return Fail(CLASS_E_CLASSNOTAVAILABLE,
                    "The class " + NBGUIDToString(clsid) + " has no in-process server.");
    }
    return S_OK;
}

CNBComActivation::Library* CNBComActivation::Load(const std::string& path) {
    // Paths are compared as plain text. Two spellings of one file make two entries, each with its
    // own dlopen reference to close.
    for (const std::unique_ptr<Library>& library : m_libraries) {
        if (library->m_strPath == path) {
            return library.get();
        }
    }
    nb_com_activation::FileId id;
    std::string problem = nb_com_activation::CheckOpened(path, &id);
    if (!problem.empty()) {
        Fail(E_FAIL, std::move(problem));
        return nullptr;
    }
    // RTLD_NOW makes an unresolved symbol fail here, with a message, and not in the middle of a
    // later call. RTLD_LOCAL keeps the library's symbols from satisfying those of libraries loaded
    // afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        Fail(E_FAIL, "Unable to load the add-in library \"" + path + "\" because " +
                         (why ? why : "the loader refused it") + ".");
        return nullptr;
    }
    if (!nb_com_activation::LoadedFileIs(handle, id)) {
        dlclose(handle);
        Fail(E_FAIL, "The add-in library \"" + path + "\" changed while it was loaded.");
        return nullptr;
    }
    auto library = std::make_unique<Library>();
    library->m_strPath = path;
    library->m_pHandle = handle;
    library->m_pCanUnloadNow =
        nb_com_activation::Symbol<NBDllCanUnloadNowFn>(handle, "DllCanUnloadNow");
    library->m_pGetClassObject =
        nb_com_activation::Symbol<NBDllGetClassObjectFn>(handle, "DllGetClassObject");
    library->m_pRegisterServer =
        nb_com_activation::Symbol<NBDllRegisterServerFn>(handle, "DllRegisterServer");
    library->m_pUnregisterServer =
        nb_com_activation::Symbol<NBDllUnregisterServerFn>(handle, "DllUnregisterServer");
    // Only these two entry points are required. The registration pair may be null, which
    // RunRegistration checks when it needs one.
    if (!library->m_pCanUnloadNow || !library->m_pGetClassObject) {
        dlclose(handle);
        Fail(E_FAIL, "The library \"" + path + "\" is not an in-process server.");
        return nullptr;
    }
    // The list holds unique_ptr, so a Library keeps its address when the vector grows; the
    // pointers in m_served depend on that.
    m_libraries.push_back(std::move(library));
    return m_libraries.back().get();
}

int32_t CNBComActivation::GetClassObject(const NBGUID& clsid, const NBGUID& iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    Library* library = LibraryOf(clsid);
    if (!library) {
        return m_nLastFailure;
    }
    const int32_t hr = library->m_pGetClassObject(clsid, iid, out);
    if (NBFailed(hr)) {
        return Fail(hr, "The library \"" + library->m_strPath + "\" gave no class object for " +
                            NBGUIDToString(clsid) + ".");
    }
    return hr;
}

CNBComActivation::Library* CNBComActivation::LibraryOf(const NBGUID& clsid) {
    // A class found here is answered without reading the registration, so a changed path takes
    // effect only once the library serving the class has been unloaded.
    for (const ServedClass& served : m_served) {
        if (served.m_clsid == clsid) {
            return served.m_pLibrary;
        }
    }
    std::string path;
    if (NBFailed(GetInprocServer(clsid, path))) {
        return nullptr;
    }
    Library* library = Load(path);
    if (library) {
        m_served.push_back({clsid, library});
    }
    return library;
}

int32_t CNBComActivation::CreateInstance(const NBGUID& clsid, IUnknown* outer, const NBGUID& iid,
                                         void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    CNBComPtr<IClassFactory> factory;
    int32_t hr = GetClassObject(clsid, IID_IClassFactory, factory.ReceiveVoid());
    if (NBFailed(hr)) {
        return hr;
    }
    hr = factory->CreateInstance(outer, iid, out);
    if (NBFailed(hr)) {
        return Fail(hr, "The class " + NBGUIDToString(clsid) + " made no object.");
    }
    return hr;
}

int32_t CNBComActivation::CreateInstanceByProgID(std::string_view progId, IUnknown* outer,
                                                 const NBGUID& iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    NBGUID clsid{};
    const int32_t hr = CLSIDFromProgID(progId, clsid);
    return NBFailed(hr) ? hr : CreateInstance(clsid, outer, iid, out);
}

int32_t CNBComActivation::RegisterServer(const std::string& path) {
    return RunRegistration(path, true);
}

int32_t CNBComActivation::UnregisterServer(const std::string& path) {
    return RunRegistration(path, false);
}

// The library stays loaded after its entry point has run, until FreeUnusedLibraries finds it idle.
int32_t CNBComActivation::RunRegistration(const std::string& path, bool registering) {
    Library* library = Load(path);
    if (!library) {
        return E_FAIL;
    }
    const auto entry = registering ? library->m_pRegisterServer : library->m_pUnregisterServer;
    const char* verb = registering ? "register" : "unregister";
    if (!entry) {
        return Fail(E_FAIL, "The library \"" + path + "\" cannot " + verb + " itself.");
    }
    const int32_t hr = entry();
    return NBFailed(hr) ? Fail(hr, "The library \"" + path + "\" did not " + verb + ".") : hr;
}

size_t CNBComActivation::FreeUnusedLibraries() {
    for (auto it = m_libraries.begin(); it != m_libraries.end();) {
        if ((*it)->m_pCanUnloadNow() == S_OK) {
            Library* unloaded = it->get();
            // The served entries go first, since erasing the list element destroys the Library
            // they point to. dlclose also comes before the erase because the handle is stored in
            // that element.
            std::erase_if(m_served,
                          [unloaded](const ServedClass& c) { return c.m_pLibrary == unloaded; });
            dlclose((*it)->m_pHandle);
            it = m_libraries.erase(it);
        } else {
            ++it;
        }
    }
    return m_libraries.size();
}

bool CNBComActivation::IsLoaded(const std::string& path) const {
    for (const std::unique_ptr<Library>& library : m_libraries) {
        if (library->m_strPath == path) {
            return true;
        }
    }
    return false;
}
