/*
 * Maps each NBProgram value to a constant record of key path, hive and gateway flag, and puts the
 * password store key of loaded settings in force. The records have static storage, so the
 * references and path pointers handed out stay valid while the process runs. The client and the
 * server administration program share one record, so a change to it reaches both.
 */
#include "common/registry/program_keys.h"

#include "common/crypto/scramble.h"
#include "common/nb_string.h"
#include "common/registry/nb_registry.h"

namespace {

constexpr NBProgramKey kIssueServerKey = {"Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server",
                                          NBRegHive::kMachine, true};
// The desktop programs' settings are the user's own: preferences, the
// server list and a stored logon live in the user hive.
constexpr NBProgramKey kClientKey = {"SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client",
                                     NBRegHive::kUser, true};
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
    // Reached only by a value outside the enumeration, such as a cast integer. The switch has no
    // default, which lets a compiler warn when a new program has no case.
    return kIssueServerKey;
}

const char* GetProgramKeyPath(NBProgram program) {
    return GetProgramKey(program).m_pszPath;
}

void ApplyPasswordStoreKey(CNBRegistry& settings) {
    CNBString key;
    // Emptying discards whatever a failed lookup may have left, so a missing value and an empty
    // one reach SetPasswordStoreKey alike.
    if (!settings.GetValue(CNBString(kPasswordStoreKeySetting), key, 0)) {
        key.Empty();
    }
    SetPasswordStoreKey(key);
}
