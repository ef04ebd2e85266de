/*
 * Keeps settings as name and text pairs in memory and carries them to and from a key store.
 * Loading turns each stored value into text, adding a dot and the subkey name for a gateway;
 * writing reverses this, with MapName splitting the name again and NextValue choosing the stored
 * type from what is there now. Loads, reads, writes and deletes share one recursive mutex, because
 * SetValue and WriteAll call WriteValue while holding it. A failure leaves its sentence through
 * SetError, and LogStoreFailure then reads the status of the latest store call.
 */
#include "common/registry/nb_registry.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "common/l_array.h"
#include "common/log_hook.h"
#include "common/nb_util.h"

namespace {

constexpr char kGatewayKey[] = "\\nbcgi";

std::string Bytes(const CNBString& s) {
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}

CNBString FromBytes(const std::string& s) {
    return CNBString(s.data(), static_cast<int32_t>(s.size()));
}

CNBString FullName(const CNBString& name, int32_t gateway) {
    CNBString full(name);
    if (gateway != 0) {
        full.AppendChar('.');
        full.AppendInt(gateway);
    }
    return full;
}

// The data's size as the registry counts it: a text with its terminator.
size_t DataBytes(const CNBRegValue& value) {
    return value.m_strData.size() + (value.m_nType == kRegSz ? 1 : 0);
}

CNBString CachedText(const CNBRegValue& value) {
    switch (value.m_nType) {
        case kRegSz:
            // The text ends at its first NUL, as a C text does.
            return CNBString(value.m_strData.c_str());
        case kRegDword: {
            CNBString text;
            text.SetUnsigned(value.GetDword());
            return text;
        }
        case kRegBinary:
            return !value.m_strData.empty() && value.m_strData[0] != '\0' ? "1" : "0";
        default:
            return "Invalid Data Type";
    }
}

// What WriteValue found in the store: it decides the type written and the
// sentence of a failure.
enum class Found { kUnread, kNone, kDword, kText, kBinary, kOther };

// The value that stores the text in the type of the current one (REG_SZ for
// none); false when nothing is to be written: the value would not change,
// its type is not one of the three, or (`refused`) the text is too long.
bool NextValue(const CNBRegValue* current, const std::string& text, CNBRegValue& next, Found& found,
               bool& refused) {
    if (current == nullptr || current->m_nType == kRegSz) {
        found = current == nullptr ? Found::kNone : Found::kText;
        // Compared before the length check, so an unchanged text is never refused, whatever its
        // length.
        if (current != nullptr && current->m_strData == text) {
            return false;
        }
        // The terminator counts: 2047 characters make 2048 bytes and pass, 2048 make 2049 and are
        // refused.
        refused = text.size() + 1 > static_cast<size_t>(CNBRegistry::kMaxDataBytes);
        next = CNBRegValue::Text(text);
        return !refused;
    }
    if (current->m_nType == kRegDword) {
        found = Found::kDword;
        uint32_t number = NBRegTextToDword(text.c_str());
        next = CNBRegValue::Dword(number);
        return !current->IsDword() || current->GetDword() != number;
    }
    if (current->m_nType == kRegBinary) {
        found = Found::kBinary;
        char byte = text == "1" ? '\1' : '\0';
        next = CNBRegValue::Binary(std::string(1, byte));
        // A change replaces all the data by one byte, but 00 01 stays as it is for the text "0",
        // since its first byte already matches.
        return current->m_strData.empty() || current->m_strData[0] != byte;
    }
    // An unchanged value answers false as well; only `found` lets WriteValue tell the two apart.
    found = Found::kOther;
    return false;
}

std::string FailedAction(Found found) {
    switch (found) {
        case Found::kDword:
            return "Unable to set DWORD registry value: ";
        case Found::kText:
            return "Unable to set STRING registry value: ";
        case Found::kBinary:
            return "Unable to set Binary registry value: ";
        default:
            return "Unable to set registry value: ";
    }
}

}  // namespace

uint32_t NBRegTextToDword(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    while (std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    uint64_t number = 0;
    bool overflow = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        number = number * 10 + static_cast<uint64_t>(*text - '0');
        // Clamping at every digit keeps the next multiplication within 64 bits however long the
        // text is; the flag remembers it, as 4294967295 is also a valid result.
        if (number > UINT32_MAX) {
            overflow = true;
            number = UINT32_MAX;
        }
    }
    // Overflow is decided before the sign, so "-4294967296" gives 4294967295, while "-4294967295"
    // wraps to 1.
    if (overflow) {
        return UINT32_MAX;
    }
    uint32_t result = static_cast<uint32_t>(number);
    return negative ? 0u - result : result;
}

bool IsRebootValueName(const char* name) {
    return name != nullptr &&
           std::strncmp(name, kRebootValuePrefix, sizeof kRebootValuePrefix - 1) == 0;
}

CNBString GetRebootValueName(const char* name) {
    CNBString full(kRebootValuePrefix);
    full.Append(name);
    return full;
}

// ---------------------------------------------------------------- CNBRegistry

CNBRegistry::CNBRegistry(NBProgram program)
    : CNBRegistry(GetProgramKey(program).m_pszPath, GetProgramKey(program).m_hive,
                  GetProgramKey(program).m_bReadsGateways) {}

CNBRegistry::CNBRegistry(const char* keyPath, NBRegHive hive, bool readGateways)
    : CNBRegistry(keyPath, CNBKeyStore(hive), readGateways) {}

CNBRegistry::CNBRegistry(const char* keyPath, CNBKeyStore store, bool readGateways)
    : m_strKeyPath(keyPath != nullptr ? keyPath : ""),
      m_pStore(std::make_unique<CNBKeyStore>(std::move(store))),
      m_bReadGateways(readGateways) {}

CNBRegistry::~CNBRegistry() = default;

void CNBRegistry::SetError(const std::string& text) {
    m_strError = FromBytes(text);
}

// Reads the status of the latest store call, so no other store call may come between the failure
// and this. An invalid name is not logged either.
void CNBRegistry::LogStoreFailure() const {
    NBRegStatus status = m_pStore->GetStatus();
    if (status != NBRegStatus::kOk && status != NBRegStatus::kNotFound &&
        status != NBRegStatus::kInvalidName) {
        LogServerMessage(kLogError, m_pStore->GetErrorText().c_str());
    }
}

// Expects the caller to hold the lock. A key that cannot be read adds nothing, and LoadAll still
// goes on with the next one.
void CNBRegistry::CacheValues(const std::string& keyPath, const std::string& suffix) {
    std::vector<CNBRegNamedValue> values;
    if (!m_pStore->GetValues(keyPath, values)) {
        LogStoreFailure();
        return;
    }
    for (const CNBRegNamedValue& v : values) {
        if (v.m_strName.size() > static_cast<size_t>(kMaxLoadNameChars) ||
            DataBytes(v.m_value) > static_cast<size_t>(kMaxDataBytes)) {
            continue;
        }
        m_cache.SetValue(FromBytes(v.m_strName + suffix), CachedText(v.m_value));
    }
}

int32_t CNBRegistry::LoadAll(LArray* gateways) {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Cleared first, so that a failed reload does not pass for loaded; the settings cached earlier
    // stay.
    m_bLoaded = false;
    if (!m_pStore->KeyExists(m_strKeyPath)) {
        SetError("Unable to open registry key: " + m_strKeyPath);
        LogStoreFailure();
        return 0;
    }
    m_bLoaded = true;
    CacheValues(m_strKeyPath, "");
    std::vector<std::string> subkeys;
    // When the gateway key cannot be listed, the load still counts with the key's own values.
    if (m_bReadGateways && m_pStore->GetSubkeyNames(m_strKeyPath + kGatewayKey, subkeys)) {
        for (const std::string& subkey : subkeys) {
            if (gateways != nullptr) {
                // Only the list gets the number; the cache keeps the subkey's own name, so "abc"
                // is listed as 0 but its values end in ".abc".
                int32_t number = TextToInt32(subkey.c_str());
                gateways->InsertItems(1, kArrayLastIndex, &number);
            }
            CacheValues(m_strKeyPath + kGatewayKey + "\\" + subkey, "." + subkey);
        }
    }
    return static_cast<int32_t>(m_cache.GetCount());
}

int32_t CNBRegistry::Load() {
    return LoadAll(nullptr);
}

bool CNBRegistry::GetValue(const CNBString& name, CNBString& value, int32_t gateway) {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_cache.IsEmpty()) {
        return false;
    }
    return m_cache.Lookup(FullName(name, gateway), value);
}

bool CNBRegistry::SetValue(const CNBString& name, const CNBString& value, int32_t gateway) {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Tested before the gateway is added, since an empty name with gateway 3 would become ".3" and
    // pass.
    if (name.IsEmpty()) {
        SetError("Unable to set property with key " + Bytes(name) + ".\n");
        return false;
    }
    CNBString full = FullName(name, gateway);
    m_cache.SetValue(full, value);
    if (!WriteValue(full, value)) {
        // The former text is not put back: a setting loaded before is then missing from the cache
        // while the store still has its old value.
        m_cache.Remove(full);
        return false;
    }
    return true;
}

bool CNBRegistry::DeleteValueText(const char* name, bool cacheOnly) {
    return DeleteValue(CNBString(name), cacheOnly);
}

bool CNBRegistry::DeleteValue(const CNBString& name, bool cacheOnly) {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The cache decides: a value that is in the store but not cached is left alone, and the name
    // must already carry its gateway, as in "V.3".
    if (!m_cache.Remove(name)) {
        SetError("Unable to delete property with key " + Bytes(name) + ".\n");
        return false;
    }
    if (cacheOnly) {
        return true;
    }
    std::string keyPath;
    std::string valueName;
    MapName(name, keyPath, valueName);
    if (!m_pStore->KeyExists(keyPath)) {
        SetError("Unable to delete registry value: Unable to open registry key: " + keyPath);
        LogStoreFailure();
    } else if (!m_pStore->DeleteValue(keyPath, valueName)) {
        SetError("Unable to delete registry value: " + keyPath + "  " + valueName);
        LogStoreFailure();
    }
    return true;
}

void CNBRegistry::MapName(const CNBString& name, std::string& keyPath,
                          std::string& valueName) const {
    // Cut before the dot is looked for, so a dot past the limit is not seen and the value belongs
    // to the program's own key.
    std::string cut = Bytes(name).substr(0, kMaxWriteNameChars);
    size_t dot = cut.find('.');
    keyPath = m_strKeyPath;
    valueName = cut.substr(0, dot);
    if (dot != std::string::npos) {
        std::string rest = cut.substr(dot + 1);
        // "A.5.x" is value "A" of gateway "5"; "V." leaves the gateway empty and the path ending
        // in a backslash.
        keyPath += std::string(kGatewayKey) + "\\" + rest.substr(0, rest.find('.'));
    }
}

bool CNBRegistry::WriteValue(const CNBString& name, const CNBString& value) {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::string keyPath;
    std::string valueName;
    MapName(name, keyPath, valueName);
    // The store makes a missing key in the same write as the value, so that a
    // refused value leaves no key behind; a failure then is the key's.
    bool keyExisted = m_pStore->KeyExists(keyPath);
    // A false answer may also mean that the store could not be read; only a key known to be
    // missing may be created.
    if (!keyExisted && m_pStore->GetStatus() != NBRegStatus::kNotFound) {
        SetError("Unable to create registry key: " + keyPath);
        LogStoreFailure();
        return false;
    }
    // A registry text ends at its first NUL.
    std::string text = value.GetText();
    Found found = Found::kUnread;
    bool refused = false;
    // The callback sets `found` and `refused`; a write it declines still counts as stored, which
    // is why both are checked before success is reported.
    bool stored = m_pStore->UpdateValue(keyPath, valueName,
                                        [&](const CNBRegValue* current, CNBRegValue& next) {
                                            return NextValue(current, text, next, found, refused);
                                        });
    if (found == Found::kOther) {
        SetError("Invalid registry value data type: " + keyPath + "  " + valueName);
        return false;
    }
    if (stored && !refused) {
        return true;
    }
    // kUnread means the callback never ran. For a new value in a new key the key gets the blame,
    // unless the text was too long.
    if (found == Found::kUnread || (found == Found::kNone && !keyExisted && !refused)) {
        SetError("Unable to create registry key: " + keyPath);
    } else {
        SetError(FailedAction(found) + keyPath + "  " + valueName);
    }
    if (!stored) {
        LogStoreFailure();
    }
    return false;
}

bool CNBRegistry::WriteAll() {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    bool all = true;
    for (ArrayIndexT i = m_cache.GetCount(); i >= 1; --i) {
        const NamedPair* pair = m_cache.GetAt(i);
        // A failure does not end the loop, so the error text tells of the last one; unlike in
        // SetValue the setting stays cached.
        if (!WriteValue(*pair->GetNamePtr(), *pair->GetValuePtr())) {
            all = false;
        }
    }
    return all;
}
