#pragma once
// The registrar: what the library writes into the machine hive under
// "SOFTWARE\Classes" (the classes root) for its classes and its type
// library, and removes again. The content comes from tables: the object map
// (nb_com_module.h) and the type library below, compiled in.
//
//     CNBKeyStore machine(NBRegHive::kMachine);
//     std::string error;
//     int32_t hr = NBRegisterClasses(machine, classes, count, "/opt/nimbra/libNBProAddIns.so",
//                                    &error);
//
// Per class: "<ProgID>.1" and "<ProgID>" (name text, "CLSID", "CurVer" on
// the version-independent one) and "CLSID\{clsid}", which is replaced whole
// (its old subkeys go), with "ProgID", "VersionIndependentProgID",
// "InprocServer32" (the path, "ThreadingModel" "Apartment") and "TypeLib".
// Unregistering removes those keys; "CLSID" itself stays.

#include <cstddef>
#include <cstdint>
#include <string>

#include "addins/com/nb_com_module.h"

class CNBKeyStore;

inline constexpr char kNBClassesRoot[] = "SOFTWARE\\Classes";

// One method of a type-library interface.
struct NBTypeLibMethod {
    int32_t dispid;
    const char* name;
    const char* helpText;
};
struct NBTypeLibInterface {
    const NBGUID* iid;
    const char* name;
    const char* helpText;
    // In DISPID order; null with count 0 for an interface of no methods.
    const NBTypeLibMethod* methods;
    size_t methodCount;
};
struct NBTypeLibCoClass {
    const NBGUID* clsid;
    const char* name;
    const char* helpText;
    const NBGUID* defaultInterface;
};
struct NBTypeLib {
    const NBGUID* libid;
    const char* name;
    const char* helpText;
    // "1.0"
    const char* version;
    // The language id as its registry key names it ("409": 1033).
    const char* languageKey;
    const NBTypeLibCoClass* coClasses;
    size_t coClassCount;
    const NBTypeLibInterface* interfaces;
    size_t interfaceCount;
};

// The library's type library, NBPROADDINSLib 1.0.
const NBTypeLib& NBAddInsTypeLib();
const NBTypeLibInterface* NBTypeLibFindInterface(const NBTypeLib& lib, const NBGUID& iid);
// IDispatch::GetIDsOfNames over the table: the DISPID of the interface's
// method of that name (case ignored), DISP_E_UNKNOWNNAME otherwise.
int32_t NBTypeLibGetIDsOfNames(const NBTypeLib& lib, const NBGUID& iid, const char* name,
                               int32_t* dispid);

// Writes the classes in table order; stops at the first failure, whose
// result it answers (error: the key store's sentence).
int32_t NBRegisterClasses(CNBKeyStore& store, const NBComClassEntry* classes, size_t count,
                          const std::string& modulePath, std::string* error);
int32_t NBUnregisterClasses(CNBKeyStore& store, const NBComClassEntry* classes, size_t count,
                            std::string* error);
// "TypeLib\{libid}\1.0" (help text, "<language>\linux" the library's path,
// "FLAGS", "HELPDIR") and "Interface\{iid}" of each interface.
int32_t NBRegisterTypeLib(CNBKeyStore& store, const NBTypeLib& lib, const std::string& modulePath,
                          std::string* error);
int32_t NBUnregisterTypeLib(CNBKeyStore& store, const NBTypeLib& lib, std::string* error);
