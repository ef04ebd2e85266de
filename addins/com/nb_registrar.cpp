#include "addins/com/nb_registrar.h"

#include <strings.h>

#include <string_view>
#include <vector>

#include "platform/registry/key_store.h"

namespace nb_registrar {

const NBTypeLibMethod kDevStudioMethods[] = {
    {1, "NBProConnectMethod", "Connect to Nimbra Pro server and database."},
    {2, "NBProDisconnectMethod", "Disconnect from Nimbra Pro database and server."},
    {3, "NBProDefectList", "Display defect list."},
    {4, "NBProCreateDefect", "Create a new defect."},
    {5, "NBProTaskList", "Display task list."},
    {6, "NBProAddInOptions", "Edit add-in options."},
    {7, "NBProAbout", "About Nimbra Pro add-in."},
    {8, "NBProCreateTask", "Create a new task."},
};

const NBTypeLibInterface kInterfaces[] = {
    {&IID_IDevStudioAddIn, "IDevStudioAddIn", "IDevStudioAddIn Interface", kDevStudioMethods,
     sizeof kDevStudioMethods / sizeof kDevStudioMethods[0]},
    {&IID_IVBAddIn, "IVBAddIn", "IVBAddIn Interface", nullptr, 0},
    {&IID_IDotNetAddIn, "IDotNetAddIn", "IDotNetAddIn Interface", nullptr, 0},
};

const NBTypeLibCoClass kCoClasses[] = {
    {&CLSID_DevStudioAddIn, "DevStudioAddIn", "DevStudioAddIn Class", &IID_IDevStudioAddIn},
    {&CLSID_VBAddIn, "VBAddIn", "VBAddIn Class", &IID_IVBAddIn},
    {&CLSID_DotNetAddIn, "DotNetAddIn", "DotNetAddIn Class", &IID_IDotNetAddIn},
};

const NBTypeLib kTypeLib = {&LIBID_NBPROADDINSLib,
                            "NBPROADDINSLib",
                            "NBProAddIns 1.0 Type Library",
                            "1.0",
                            "409",
                            kCoClasses,
                            sizeof kCoClasses / sizeof kCoClasses[0],
                            kInterfaces,
                            sizeof kInterfaces / sizeof kInterfaces[0]};

std::string Key(std::initializer_list<std::string_view> parts) {
    std::string path = kNBClassesRoot;
    for (std::string_view part : parts) {
        path += '\\';
        path += part;
    }
    return path;
}

// Collects the first failure of a run of key-store calls.
class CWriter {
public:
    CWriter(CNBKeyStore& store, std::string* error) : m_store(store), m_pError(error) {}

    void Text(const std::string& key, std::string_view name, std::string_view text) {
        Check(m_store.SetText(key, name, text));
    }
    void Values(const std::string& key, const std::vector<CNBRegNamedValue>& values) {
        Check(m_store.SetValues(key, values));
    }
    void Create(const std::string& key) { Check(m_store.CreateKey(key)); }
    // A key that is not there is already removed.
    void Remove(const std::string& key) {
        if (!m_store.DeleteKey(key) && m_store.GetStatus() != NBRegStatus::kNotFound) {
            Check(false);
        }
    }
    bool HasSubkeys(const std::string& key) {
        std::vector<std::string> names;
        return m_store.GetSubkeyNames(key, names) && !names.empty();
    }
    bool Failed() const { return m_bFailed; }
    int32_t Result() const { return m_bFailed ? E_FAIL : S_OK; }

private:
    void Check(bool ok) {
        if (!ok && !m_bFailed) {
            m_bFailed = true;
            if (m_pError) {
                *m_pError = m_store.GetErrorText();
            }
        }
    }

    CNBKeyStore& m_store;
    std::string* m_pError;
    bool m_bFailed = false;
};

void RegisterClass(CWriter& writer, const NBComClassEntry& entry, const std::string& modulePath) {
    const std::string clsid = NBGUIDToString(*entry.clsid);
    const std::string versioned = Key({entry.progId});
    writer.Text(versioned, "", entry.nameText);
    writer.Text(versioned + "\\CLSID", "", clsid);
    const std::string independent = Key({entry.versionIndependentProgId});
    writer.Text(independent, "", entry.nameText);
    writer.Text(independent + "\\CLSID", "", clsid);
    writer.Text(independent + "\\CurVer", "", entry.progId);
    if (writer.Failed()) {
        return;
    }
    // Replaced whole, so nothing of an older registration stays under it.
    const std::string classKey = Key({"CLSID", clsid});
    writer.Remove(classKey);
    std::vector<CNBRegNamedValue> values{{"", CNBRegValue::Text(entry.nameText)}};
    if (entry.description) {
        values.push_back({"Description", CNBRegValue::Text(entry.description)});
    }
    writer.Values(classKey, values);
    writer.Text(classKey + "\\ProgID", "", entry.progId);
    writer.Text(classKey + "\\VersionIndependentProgID", "", entry.versionIndependentProgId);
    writer.Values(
        classKey + "\\InprocServer32",
        {{"", CNBRegValue::Text(modulePath)}, {"ThreadingModel", CNBRegValue::Text("Apartment")}});
    writer.Text(classKey + "\\TypeLib", "", NBGUIDToString(LIBID_NBPROADDINSLib));
    if (entry.programmable) {
        writer.Create(classKey + "\\Programmable");
    }
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace nb_registrar

const NBTypeLib& NBAddInsTypeLib() {
    return nb_registrar::kTypeLib;
}

const NBTypeLibInterface* NBTypeLibFindInterface(const NBTypeLib& lib, const NBGUID& iid) {
    for (size_t i = 0; i < lib.interfaceCount; ++i) {
        if (*lib.interfaces[i].iid == iid) {
            return &lib.interfaces[i];
        }
    }
    return nullptr;
}

int32_t NBTypeLibGetIDsOfNames(const NBTypeLib& lib, const NBGUID& iid, const char* name,
                               int32_t* dispid) {
    if (!dispid) {
        return E_POINTER;
    }
    *dispid = kDispIdUnknown;
    const NBTypeLibInterface* found = name ? NBTypeLibFindInterface(lib, iid) : nullptr;
    if (!found) {
        return DISP_E_UNKNOWNNAME;
    }
    for (size_t i = 0; i < found->methodCount; ++i) {
        if (strcasecmp(found->methods[i].name, name) == 0) {
            *dispid = found->methods[i].dispid;
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

int32_t NBRegisterClasses(CNBKeyStore& store, const NBComClassEntry* classes, size_t count,
                          const std::string& modulePath, std::string* error) {
    nb_registrar::CWriter writer(store, error);
    for (size_t i = 0; i < count && !writer.Failed(); ++i) {
        nb_registrar::RegisterClass(writer, classes[i], modulePath);
    }
    return writer.Result();
}

int32_t NBUnregisterClasses(CNBKeyStore& store, const NBComClassEntry* classes, size_t count,
                            std::string* error) {
    nb_registrar::CWriter writer(store, error);
    for (size_t i = 0; i < count && !writer.Failed(); ++i) {
        writer.Remove(nb_registrar::Key({classes[i].progId}));
        writer.Remove(nb_registrar::Key({classes[i].versionIndependentProgId}));
        writer.Remove(nb_registrar::Key({"CLSID", NBGUIDToString(*classes[i].clsid)}));
    }
    return writer.Result();
}

int32_t NBRegisterTypeLib(CNBKeyStore& store, const NBTypeLib& lib, const std::string& modulePath,
                          std::string* error) {
    nb_registrar::CWriter writer(store, error);
    const std::string libid = NBGUIDToString(*lib.libid);
    const std::string versionKey = nb_registrar::Key({"TypeLib", libid, lib.version});
    writer.Text(versionKey, "", lib.helpText);
    writer.Text(versionKey + "\\" + lib.languageKey + "\\linux", "", modulePath);
    writer.Text(versionKey + "\\FLAGS", "", "0");
    writer.Text(versionKey + "\\HELPDIR", "", nb_registrar::FolderOf(modulePath));
    for (size_t i = 0; i < lib.interfaceCount && !writer.Failed(); ++i) {
        const std::string key =
            nb_registrar::Key({"Interface", NBGUIDToString(*lib.interfaces[i].iid)});
        writer.Text(key, "", lib.interfaces[i].name);
        writer.Values(key + "\\TypeLib", {{"", CNBRegValue::Text(libid)},
                                          {"Version", CNBRegValue::Text(lib.version)}});
    }
    return writer.Result();
}

int32_t NBUnregisterTypeLib(CNBKeyStore& store, const NBTypeLib& lib, std::string* error) {
    nb_registrar::CWriter writer(store, error);
    const std::string libKey = nb_registrar::Key({"TypeLib", NBGUIDToString(*lib.libid)});
    writer.Remove(libKey + "\\" + lib.version);
    // Another version of the library keeps the library's key.
    if (!writer.Failed() && !writer.HasSubkeys(libKey)) {
        writer.Remove(libKey);
    }
    for (size_t i = 0; i < lib.interfaceCount && !writer.Failed(); ++i) {
        writer.Remove(nb_registrar::Key({"Interface", NBGUIDToString(*lib.interfaces[i].iid)}));
    }
    return writer.Result();
}
