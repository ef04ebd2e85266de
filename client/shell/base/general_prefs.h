#pragma once
// CGeneralPrefs: what the client remembers between runs, in its key of the
// user hive: the local options, the last server, the stored logon, the last
// project and the layout of the document windows.
//
//     CGeneralPrefs prefs;                   // the client's key
//     prefs.Load();
//     prefs.SetStoredLogin("ann", "secret", 3);
//     prefs.Save();                           // the logon only with AutoLogin
//
// The stored logon is ";;;" and the text's scrambled form; a value without
// the prefix is no stored logon. The plain password is never stored,
// logged or kept here: only its scrambled form.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/base/local_options.h"
#include "common/nb_string.h"
#include "platform/registry/key_store.h"

class CNBMemFile;

class CGeneralPrefs {
public:
    static constexpr char kStoredPrefix[] = ";;;";
    static constexpr int32_t kStoredMinimumLength = 32;
    static constexpr int32_t kStoredStrength = 11;
    static constexpr int32_t kMaxTextBytes = 256;

    // The client's key in its hive.
    CGeneralPrefs();
    CGeneralPrefs(CNBKeyStore store, std::string keyPath);
    ~CGeneralPrefs();

    // Reads the key, making it when it is missing; false when it cannot be
    // made.
    bool Load();
    // Writes the local options and the values; false only when the key
    // cannot be opened or made.
    bool Save();

    // Always sets the project id; true only when both stored texts read back.
    bool GetStoredLogin(CNBString& user, CNBString& password, int32_t& projectId) const;
    // In memory; Save writes them (with AutoLogin only).
    bool SetStoredLogin(const char* user, const char* password, int32_t projectId);
    void ClearStoredLogin();

    void SetWindowLayout(const uint8_t* bytes, size_t size);
    // A memory file over a copy of the layout; null when there is none.
    std::unique_ptr<CNBMemFile> OpenWindowLayout() const;
    const std::vector<uint8_t>& GetWindowLayout() const { return m_windowLayout; }

    CLocalOptions& GetLocalOptions() { return m_localOptions; }
    const std::string& GetKeyPath() const { return m_strKeyPath; }
    // The store of the key, for the program's other values in it.
    CNBKeyStore& GetStore() { return m_store; }

    CNBString m_strLastServer;
    CNBString m_strProjectName;
    int32_t m_nLastDatabaseId = 0;
    uint8_t m_nLastMaximizedState = 0;

private:
    CNBKeyStore m_store;
    std::string m_strKeyPath;
    CLocalOptions m_localOptions;
    // The stored forms.
    CNBString m_strLastUserName;
    CNBString m_strLastPassword;
    std::vector<uint8_t> m_windowLayout;
};
