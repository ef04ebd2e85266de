#pragma once
// The registry key of each program, spelled as the programs spell it (the
// store matches key paths without regard to case, so "SOFTWARE" and
// "Software" name the same key), with the hive its settings object uses.
//
//     CNBRegistry settings(NBProgram::kIssueServer);
//     GetProgramKeyPath(NBProgram::kClient);
//     // "SOFTWARE\Halvorn Software\Nimbra Pro\Nimbra Client"

#include "platform/registry/key_store.h"

enum class NBProgram {
    kIssueServer,
    // The client's key; the server administration program uses it too.
    kClient,
    kServerAdmin,
    kAccountServer,
    kAccountServerAdmin,
    kAddIns,
};

struct NBProgramKey {
    const char* m_pszPath;
    NBRegHive m_hive;
    // Whether the program's CNBRegistry reads the gateway subkeys "nbcgi\<n>";
    // the account server's programs read only their key's own values.
    bool m_bReadsGateways;
};

const NBProgramKey& GetProgramKey(NBProgram program);
const char* GetProgramKeyPath(NBProgram program);

class CNBRegistry;

// Puts a loaded program key's "PasswordStoreKey" in force for the stored
// secrets (the shipped key when the value is missing or empty). Programs call
// it right after loading their settings, before anything is unscrambled.
void ApplyPasswordStoreKey(CNBRegistry& settings);
