#include "client/shell/base/general_prefs.h"

#include <cstring>
#include <utility>

#include "common/crypto/scramble.h"
#include "common/files/mem_file.h"
#include "common/registry/program_keys.h"

namespace nb_general_prefs {

void ReadText(CNBKeyStore& store, const std::string& key, const char* name, CNBString& target) {
    std::string text;
    if (store.GetText(key, name, text) && text.size() <= CGeneralPrefs::kMaxTextBytes) {
        target.Assign(text.c_str());
    } else {
        target.Empty();
    }
}

bool Stored(const char* text, CNBString& stored) {
    CNBString scrambled;
    if (!ScrambleText(text, scrambled, CGeneralPrefs::kStoredMinimumLength,
                      CGeneralPrefs::kStoredStrength)) {
        stored.Empty();
        return false;
    }
    stored.Assign(CGeneralPrefs::kStoredPrefix);
    stored.Append(scrambled.GetText());
    return true;
}

bool Unstored(const CNBString& stored, CNBString& text) {
    text.Empty();
    const size_t prefix = std::strlen(CGeneralPrefs::kStoredPrefix);
    if (std::strncmp(stored.GetText(), CGeneralPrefs::kStoredPrefix, prefix) != 0) {
        return false;
    }
    // Even an empty text is stored padded: a bare prefix holds nothing.
    const char* scrambled = stored.GetText() + prefix;
    return *scrambled != '\0' && UnscrambleText(scrambled, text, CGeneralPrefs::kStoredStrength);
}

}  // namespace nb_general_prefs

using namespace nb_general_prefs;

CGeneralPrefs::CGeneralPrefs()
    : CGeneralPrefs(CNBKeyStore(GetProgramKey(NBProgram::kClient).m_hive),
                    GetProgramKeyPath(NBProgram::kClient)) {}

CGeneralPrefs::CGeneralPrefs(CNBKeyStore store, std::string keyPath)
    : m_store(std::move(store)), m_strKeyPath(std::move(keyPath)) {}

CGeneralPrefs::~CGeneralPrefs() = default;

bool CGeneralPrefs::Load() {
    if (!m_store.CreateKey(m_strKeyPath)) {
        return Save();
    }
    if (!m_localOptions.Load(m_store, m_strKeyPath)) {
        m_localOptions.SetDefaults();
    }
    ReadText(m_store, m_strKeyPath, "LastServer", m_strLastServer);
    ReadText(m_store, m_strKeyPath, "LastUserName", m_strLastUserName);
    ReadText(m_store, m_strKeyPath, "LastPassword", m_strLastPassword);
    uint32_t id = 0;
    if (m_store.GetDword(m_strKeyPath, "LastDatabaseID", id)) {
        m_nLastDatabaseId = static_cast<int32_t>(id);
    }
    m_windowLayout.clear();
    std::string bytes;
    if (m_store.GetBinary(m_strKeyPath, "WindowPos", bytes)) {
        m_windowLayout.assign(bytes.begin(), bytes.end());
    }
    if (m_store.GetBinary(m_strKeyPath, "LastMaximizedState", bytes) && bytes.size() == 1) {
        m_nLastMaximizedState = static_cast<uint8_t>(bytes[0]);
    }
    return true;
}

bool CGeneralPrefs::Save() {
    if (!m_store.CreateKey(m_strKeyPath)) {
        return false;
    }
    m_localOptions.Save(m_store, m_strKeyPath);
    if (!m_strLastServer.IsEmpty()) {
        m_store.SetText(m_strKeyPath, "LastServer", m_strLastServer.GetText());
    }
    const bool keepLogon =
        m_localOptions.m_nAutoLogin != 0 &&
        m_store.SetText(m_strKeyPath, "LastUserName", m_strLastUserName.GetText()) &&
        m_store.SetText(m_strKeyPath, "LastPassword", m_strLastPassword.GetText());
    if (!keepLogon) {
        m_store.SetText(m_strKeyPath, "LastUserName", "");
        m_store.SetText(m_strKeyPath, "LastPassword", "");
    }
    m_store.SetDword(m_strKeyPath, "LastDatabaseID", static_cast<uint32_t>(m_nLastDatabaseId));
    if (!m_windowLayout.empty()) {
        m_store.SetBinary(m_strKeyPath, "WindowPos",
                          std::string_view(reinterpret_cast<const char*>(m_windowLayout.data()),
                                           m_windowLayout.size()));
    }
    return true;
}

bool CGeneralPrefs::GetStoredLogin(CNBString& user, CNBString& password, int32_t& projectId) const {
    projectId = m_nLastDatabaseId;
    const bool haveUser = Unstored(m_strLastUserName, user);
    const bool havePassword = Unstored(m_strLastPassword, password);
    return haveUser && havePassword;
}

bool CGeneralPrefs::SetStoredLogin(const char* user, const char* password, int32_t projectId) {
    m_nLastDatabaseId = projectId;
    const bool haveUser = Stored(user, m_strLastUserName);
    const bool havePassword = Stored(password, m_strLastPassword);
    return haveUser && havePassword;
}

void CGeneralPrefs::ClearStoredLogin() {
    m_strLastUserName.Empty();
    m_strLastPassword.Empty();
    m_strProjectName.Empty();
    m_nLastDatabaseId = 0;
}

void CGeneralPrefs::SetWindowLayout(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr) {
        m_windowLayout.clear();
    } else {
        m_windowLayout.assign(bytes, bytes + size);
    }
}

std::unique_ptr<CNBMemFile> CGeneralPrefs::OpenWindowLayout() const {
    if (m_windowLayout.empty()) {
        return nullptr;
    }
    auto file = std::make_unique<CNBMemFile>();
    file->Write(m_windowLayout.data(), static_cast<int32_t>(m_windowLayout.size()));
    file->SeekToStart();
    return file;
}
