#include "common/registry/program_keys.h"

#include "common/crypto/scramble.h"
#include "common/nb_string.h"
#include "common/registry/nb_registry.h"

namespace {

constexpr NBProgramKey kIssueServerKey = {"Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server",
                                          NBRegHive::kMachine, true};
// The client also keeps per-user settings (source control, dialog choices)
// under the same path in the user hive; those go through the key store.
constexpr NBProgramKey kClientKey = {"SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client",
                                     NBRegHive::kMachine, true};
constexpr NBProgramKey kAccountServerKey = {"Software\\Halvorn Software\\Keyholm\\Keyholm",
                                            NBRegHive::kMachine, false};
constexpr NBProgramKey kAccountServerAdminKey = {
    "Software\\Halvorn Software\\Keyholm\\Keyholm Client", NBRegHive::kUser, false};
constexpr NBProgramKey kAddInsKey = {"SOFTWARE\\Halvorn Software\\DevStudio Add-In",
                                     NBRegHive::kUser, true};

}  // namespace

const NBProgramKey& GetProgramKey(NBProgram program) {
    switch (program) {
        case NBProgram::kIssueServer:
            return kIssueServerKey;
        case NBProgram::kClient:
        case NBProgram::kServerAdmin:
            return kClientKey;
        case NBProgram::kAccountServer:
            return kAccountServerKey;
        case NBProgram::kAccountServerAdmin:
            return kAccountServerAdminKey;
        case NBProgram::kAddIns:
            return kAddInsKey;
    }
    return kIssueServerKey;
}

const char* GetProgramKeyPath(NBProgram program) {
    return GetProgramKey(program).m_pszPath;
}

void ApplyPasswordStoreKey(CNBRegistry& settings) {
    CNBString key;
    if (!settings.GetValue(CNBString(kPasswordStoreKeySetting), key, 0)) {
        key.Empty();
    }
    SetPasswordStoreKey(key);
}
