#include "addins/addin_options.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "common/crypto/scramble.h"
#include "platform/registry/key_store.h"

namespace nb_addin_options {

constexpr char kDefaultLoginKey[] = "DefaultLogin";
constexpr char kOverrideListKey[] = "OverrideList";
constexpr char kWSOpenedOption[] = "WSOpenedOption";
constexpr char kNoWSOption[] = "NoWSOption";
constexpr char kServerName[] = "ServerName";
constexpr char kDatabaseId[] = "DatabaseID";
constexpr char kDatabase[] = "Database";
constexpr char kUserName[] = "UserName";
constexpr char kPassword[] = "Password";
constexpr char kSaveFullPath[] = "SaveFullPath";
constexpr char kWSLocation[] = "WSLocation";
constexpr char kWSType[] = "WSType";

std::string Child(const std::string& parent, const char* name) {
    std::string path = parent;
    path += '\\';
    path += name;
    return path;
}

const CNBRegValue* Find(const std::vector<CNBRegNamedValue>& values, const char* name) {
    for (const CNBRegNamedValue& value : values) {
        if (NBRegNamesEqual(value.m_strName, name)) {
            return &value.m_value;
        }
    }
    return nullptr;
}

bool ReadText(const std::vector<CNBRegNamedValue>& values, const char* name, CNBString& target) {
    const CNBRegValue* value = Find(values, name);
    if (value == nullptr || value->m_nType != kRegSz) {
        return false;
    }
    target.AssignBytes(value->m_strData.data(), static_cast<int32_t>(value->m_strData.size()));
    return true;
}

bool ReadInt(const std::vector<CNBRegNamedValue>& values, const char* name, int32_t& target) {
    const CNBRegValue* value = Find(values, name);
    if (value == nullptr || !value->IsDword()) {
        return false;
    }
    target = static_cast<int32_t>(value->GetDword());
    return true;
}

CNBRegNamedValue Text(const char* name, const CNBString& text) {
    return {name, CNBRegValue::Text(
                      std::string_view(text.GetText(), static_cast<size_t>(text.GetLength())))};
}

CNBRegNamedValue Dword(const char* name, int32_t number) {
    return {name, CNBRegValue::Dword(static_cast<uint32_t>(number))};
}

// A subkey name that is an association's number: decimal digits without a
// leading zero, 1 to 2^32 - 1. Anything else would be stored back under
// another name.
bool ParseNumber(const std::string& name, uint32_t& number) {
    if (name.empty() || name.size() > 10 || name[0] == '0') {
        return false;
    }
    uint64_t value = 0;
    for (const char c : name) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    number = static_cast<uint32_t>(value);
    return true;
}

// Writes the values unless the key holds them all already: the store's
// unchanged write still takes its lock and reads the whole hive, which over
// hundreds of associations is most of a save.
bool WriteValues(CNBKeyStore& store, const std::string& path,
                 const std::vector<CNBRegNamedValue>& values) {
    std::vector<CNBRegNamedValue> stored;
    if (store.GetValues(path, stored)) {
        bool same = true;
        for (const CNBRegNamedValue& value : values) {
            const CNBRegValue* found = Find(stored, value.m_strName.c_str());
            if (found == nullptr || !(*found == value.m_value)) {
                same = false;
                break;
            }
        }
        if (same) {
            return true;
        }
    }
    return store.SetValues(path, values);
}

// Fixed-size snapshot fields; false, with the field unchanged, past the end.
bool ReadLong(CNBReqBuffer& buffer, int32_t& value) {
    if (buffer.GetRemaining() < 4) {
        return false;
    }
    value = buffer.ReadLong();
    return true;
}

bool ReadByte(CNBReqBuffer& buffer, uint8_t& value) {
    if (buffer.GetRemaining() < 1) {
        return false;
    }
    value = buffer.ReadByte();
    return true;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Where the file name of a path starts: after its last separator.
int32_t FileNameStart(const CNBString& path) {
    const char* text = path.GetText();
    int32_t start = path.GetLength();
    while (start > 0 && !IsSeparator(text[start - 1])) {
        --start;
    }
    return start;
}

// The location's file name is the name, case ignored; compared in place, as
// a lookup runs over every association.
bool FileNameEquals(const CNBString& location, const CNBString& name) {
    const int32_t start = FileNameStart(location);
    if (location.GetLength() - start != name.GetLength()) {
        return false;
    }
    return start == 0 ? location.CompareString(name, true) == 0 : location.EndsWith(name, true);
}

// A sealed password is kept as it was stored while it still opens to the
// password: sealing draws a new nonce, so sealing again would rewrite every
// association at each save.
bool SealPassword(const CNBString& password, const CNBString& stored, CNBString& sealed) {
    if (!stored.IsEmpty()) {
        CNBString opened;
        const bool same =
            UnscrambleText(stored.GetText(), opened, kAddInPasswordStrength) && opened == password;
        opened.Reset();
        if (same) {
            sealed.AssignString(stored);
            return true;
        }
    }
    return ScrambleText(password.GetText(), sealed, kAddInPasswordMinLength,
                        kAddInPasswordStrength);
}

}  // namespace nb_addin_options

using namespace nb_addin_options;

// ---- CAddInSnapshotBuffer -----------------------------------------------------

CAddInSnapshotBuffer::~CAddInSnapshotBuffer() {
    CNBBuffer::Reset();
}

void CAddInSnapshotBuffer::Restart() {
    CNBBuffer::Reset();
    CNBReqBuffer::Reset();
}

// ---- CLoginInfo -----------------------------------------------------------------

CLoginInfo::~CLoginInfo() {
    m_strPassword.Reset();
}

void CLoginInfo::CopyFrom(const CLoginInfo& other) {
    m_strServerName.AssignString(other.m_strServerName);
    m_strUserName.AssignString(other.m_strUserName);
    m_strPassword.AssignString(other.m_strPassword);
    m_strProjectName.AssignString(other.m_strProjectName);
    m_nProjectId = other.m_nProjectId;
}

bool CLoginInfo::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteNBString(m_strServerName);
    buffer.WriteLong(m_nProjectId);
    buffer.WriteNBString(m_strUserName);
    buffer.WriteNBString(m_strPassword);
    buffer.WriteNBString(m_strProjectName);
    return true;
}

bool CLoginInfo::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    bool ok = buffer.ReadString(m_strServerName);
    ok = ReadLong(buffer, m_nProjectId) && ok;
    ok = buffer.ReadString(m_strUserName) && ok;
    ok = buffer.ReadString(m_strPassword) && ok;
    return buffer.ReadString(m_strProjectName) && ok;
}

bool CLoginInfo::Load(CNBKeyStore& store, const std::string& keyPath) {
    std::vector<CNBRegNamedValue> values;
    if (!store.GetValues(keyPath, values)) {
        return false;
    }
    return LoadLoginValues(values);
}

bool CLoginInfo::LoadLoginValues(const std::vector<CNBRegNamedValue>& values) {
    bool ok = ReadText(values, kServerName, m_strServerName);
    ok = ReadInt(values, kDatabaseId, m_nProjectId) && ok;
    ok = ReadText(values, kDatabase, m_strProjectName) && ok;
    ok = ReadText(values, kUserName, m_strUserName) && ok;
    CNBString stored;
    if (!ReadText(values, kPassword, stored)) {
        return false;
    }
    m_strPassword.Reset();
    if (!UnscrambleText(stored.GetText(), m_strPassword, kAddInPasswordStrength)) {
        return false;
    }
    m_strSealedPassword.TakeString(stored);
    return ok;
}

bool CLoginInfo::AppendLoginValues(std::vector<CNBRegNamedValue>& values) const {
    CNBString sealed;
    if (!SealPassword(m_strPassword, m_strSealedPassword, sealed)) {
        return false;
    }
    m_strSealedPassword.AssignString(sealed);
    values.push_back(Text(kServerName, m_strServerName));
    values.push_back(Dword(kDatabaseId, m_nProjectId));
    values.push_back(Text(kDatabase, m_strProjectName));
    values.push_back(Text(kUserName, m_strUserName));
    values.push_back(Text(kPassword, sealed));
    return true;
}

bool CLoginInfo::Save(CNBKeyStore& store, const std::string& keyPath) const {
    std::vector<CNBRegNamedValue> values;
    const bool sealed = AppendLoginValues(values);
    return WriteValues(store, keyPath, values) && sealed;
}

// ---- CWSSpecificLoginInfo -------------------------------------------------------

CNBString CWSSpecificLoginInfo::FileNameOf(const CNBString& path) {
    const int32_t start = FileNameStart(path);
    return CNBString(path.GetText() + start, path.GetLength() - start);
}

std::string CWSSpecificLoginInfo::SubkeyPath(const std::string& overrideListPath) const {
    return Child(overrideListPath, std::to_string(m_nNumber).c_str());
}

bool CWSSpecificLoginInfo::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    CLoginInfo::WriteToReqBuffer(buffer);
    buffer.WriteByte(m_bSaveFullPath);
    buffer.WriteNBString(m_strLocation);
    buffer.WriteByte(m_bDeleted);
    buffer.WriteLong(static_cast<int32_t>(m_nNumber));
    buffer.WriteLong(m_nWorkspaceType);
    return true;
}

bool CWSSpecificLoginInfo::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    bool ok = CLoginInfo::ReadFromReqBuffer(buffer);
    ok = ReadByte(buffer, m_bSaveFullPath) && ok;
    ok = buffer.ReadString(m_strLocation) && ok;
    ok = ReadByte(buffer, m_bDeleted) && ok;
    int32_t number = static_cast<int32_t>(m_nNumber);
    ok = ReadLong(buffer, number) && ok;
    m_nNumber = static_cast<uint32_t>(number);
    return ReadLong(buffer, m_nWorkspaceType) && ok;
}

bool CWSSpecificLoginInfo::Load(CNBKeyStore& store, const std::string& overrideListPath) {
    std::vector<CNBRegNamedValue> values;
    if (!store.GetValues(SubkeyPath(overrideListPath), values)) {
        return false;
    }
    bool ok = true;
    const CNBRegValue* full = Find(values, kSaveFullPath);
    if (full != nullptr && full->m_nType == kRegBinary && full->m_strData.size() == 1) {
        m_bSaveFullPath = static_cast<uint8_t>(full->m_strData[0]);
    } else {
        ok = false;
    }
    ok = ReadText(values, kWSLocation, m_strLocation) && ok;
    const CNBRegValue* type = Find(values, kWSType);
    if (type == nullptr) {
        m_nWorkspaceType = kWSTypeDevStudio;
    } else if (type->IsDword()) {
        m_nWorkspaceType = static_cast<int32_t>(type->GetDword());
    } else {
        ok = false;
    }
    return LoadLoginValues(values) && ok;
}

bool CWSSpecificLoginInfo::Save(CNBKeyStore& store, const std::string& overrideListPath) const {
    std::vector<CNBRegNamedValue> values;
    values.push_back({kSaveFullPath, CNBRegValue::Binary(std::string_view(
                                         reinterpret_cast<const char*>(&m_bSaveFullPath), 1))});
    values.push_back(Text(kWSLocation, m_strLocation));
    values.push_back(Dword(kWSType, m_nWorkspaceType));
    const bool sealed = AppendLoginValues(values);
    return WriteValues(store, SubkeyPath(overrideListPath), values) && sealed;
}

// ---- CWSLoginInfoList -----------------------------------------------------------

CWSLoginInfoList::~CWSLoginInfoList() {
    DeleteAll();
}

int32_t CWSLoginInfoList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CWSSpecificLoginInfo*>(a);
    const auto* y = reinterpret_cast<const CWSSpecificLoginInfo*>(b);
    if (x == nullptr || y == nullptr) {
        return (x != nullptr) - (y != nullptr);
    }
    return x->m_nNumber < y->m_nNumber ? -1 : (x->m_nNumber > y->m_nNumber ? 1 : 0);
}

bool CWSLoginInfoList::Append(std::unique_ptr<CWSSpecificLoginInfo> entry) {
    if (entry == nullptr || !AppendItem(reinterpret_cast<ListValue>(entry.get()))) {
        return false;
    }
    entry.release();
    return true;
}

bool CWSLoginInfoList::Delete(CWSSpecificLoginInfo* entry) {
    const ArrayIndexT index = IndexOfValue(reinterpret_cast<ListValue>(entry));
    if (entry == nullptr || index == 0) {
        return false;
    }
    RemoveItems(1, index);
    delete entry;
    return true;
}

void CWSLoginInfoList::DeleteAll() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetAt(i);
    }
    RemoveAllItems();
}

bool CWSLoginInfoList::Load(CNBKeyStore& store, const std::string& overrideListPath) {
    DeleteAll();
    std::vector<std::string> names;
    if (!store.GetSubkeyNames(overrideListPath, names)) {
        return false;
    }
    bool ok = true;
    for (const std::string& name : names) {
        uint32_t number = 0;
        if (!ParseNumber(name, number)) {
            continue;
        }
        auto entry = std::make_unique<CWSSpecificLoginInfo>();
        entry->m_nNumber = number;
        if (!entry->Load(store, overrideListPath)) {
            ok = false;
            continue;
        }
        if (!Append(std::move(entry))) {
            return false;
        }
    }
    Sort();
    return ok;
}

bool CWSLoginInfoList::DeleteMarked(CNBKeyStore& store, const std::string& overrideListPath) {
    bool ok = true;
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CWSSpecificLoginInfo* entry = GetAt(i);
        if (entry == nullptr) {
            RemoveItems(1, i);
            continue;
        }
        if (!entry->IsDeleted()) {
            continue;
        }
        // A subkey someone else removed is as gone as one removed here.
        const std::string path = entry->SubkeyPath(overrideListPath);
        if (entry->m_nNumber == 0 || store.DeleteKey(path) ||
            store.GetStatus() == NBRegStatus::kNotFound) {
            RemoveItems(1, i);
            delete entry;
        } else {
            ok = false;
        }
    }
    return ok;
}

bool CWSLoginInfoList::NumberNewEntries() {
    uint32_t largest = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (const CWSSpecificLoginInfo* entry = GetAt(i); entry != nullptr) {
            largest = std::max(largest, entry->m_nNumber);
        }
    }
    bool ok = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CWSSpecificLoginInfo* entry = GetAt(i);
        if (entry == nullptr || entry->m_nNumber != 0) {
            continue;
        }
        if (largest == std::numeric_limits<uint32_t>::max()) {
            ok = false;
            continue;
        }
        entry->m_nNumber = ++largest;
    }
    return ok;
}

bool CWSLoginInfoList::Save(CNBKeyStore& store, const std::string& overrideListPath) {
    if (!DeleteMarked(store, overrideListPath)) {
        return false;
    }
    bool ok = NumberNewEntries();
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CWSSpecificLoginInfo* entry = GetAt(i);
        if (entry != nullptr && entry->m_nNumber != 0) {
            ok = entry->Save(store, overrideListPath) && ok;
        }
    }
    return ok;
}

const CWSSpecificLoginInfo* CWSLoginInfoList::FindWorkspaceLogin(const char* path,
                                                                 int32_t workspaceType) const {
    if (path == nullptr) {
        return nullptr;
    }
    const CNBString whole(path);
    const int32_t start = FileNameStart(whole);
    if (start == 0) {
        return nullptr;
    }
    const CNBString fileName(whole.GetText() + start, whole.GetLength() - start);
    const CWSSpecificLoginInfo* byName = nullptr;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CWSSpecificLoginInfo* entry = GetAt(i);
        if (entry == nullptr || entry->IsDeleted() || entry->m_nWorkspaceType != workspaceType) {
            continue;
        }
        if (entry->SavesFullPath()) {
            if (entry->m_strLocation.CompareString(whole, true) == 0) {
                return entry;
            }
        } else if (FileNameEquals(entry->m_strLocation, fileName)) {
            byName = entry;
        }
    }
    return byName;
}

bool CWSLoginInfoList::IsDuplicate(const CWSSpecificLoginInfo& entry) const {
    const CNBString fileName = entry.GetFileName();
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CWSSpecificLoginInfo* other = GetAt(i);
        if (other == nullptr || other == &entry || other->IsDeleted() ||
            other->m_nWorkspaceType != entry.m_nWorkspaceType ||
            other->SavesFullPath() != entry.SavesFullPath()) {
            continue;
        }
        const bool same = entry.SavesFullPath()
                              ? other->m_strLocation.CompareString(entry.m_strLocation, true) == 0
                              : FileNameEquals(other->m_strLocation, fileName);
        if (same) {
            return true;
        }
    }
    return false;
}

bool CWSLoginInfoList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (const CWSSpecificLoginInfo* entry = GetAt(i); entry != nullptr) {
            entry->WriteToReqBuffer(buffer);
        } else {
            CWSSpecificLoginInfo().WriteToReqBuffer(buffer);
        }
    }
    return true;
}

bool CWSLoginInfoList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    DeleteAll();
    int32_t count = 0;
    // An entry takes at least its five counts, two bytes and three numbers.
    if (!ReadLong(buffer, count) || count < 0 || !buffer.CanHold(count, 5 * 4 + 2 + 3 * 4)) {
        return false;
    }
    bool ok = true;
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<CWSSpecificLoginInfo>();
        ok = entry->ReadFromReqBuffer(buffer) && ok;
        if (!Append(std::move(entry))) {
            return false;
        }
    }
    return ok;
}

// ---- CAddInOptions --------------------------------------------------------------

bool CAddInOptions::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    m_defaultLogin.WriteToReqBuffer(buffer);
    m_associations.WriteToReqBuffer(buffer);
    buffer.WriteLong(m_nWSOpenedOption);
    buffer.WriteLong(m_nNoWSOption);
    return true;
}

bool CAddInOptions::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    bool ok = m_defaultLogin.ReadFromReqBuffer(buffer);
    ok = m_associations.ReadFromReqBuffer(buffer) && ok;
    ok = ReadLong(buffer, m_nWSOpenedOption) && ok;
    return ReadLong(buffer, m_nNoWSOption) && ok;
}

bool LoadAddInOptions(CAddInOptions& options) {
    CNBKeyStore store(NBRegHive::kUser);
    return LoadAddInOptions(options, store);
}

bool LoadAddInOptions(CAddInOptions& options, CNBKeyStore& store) {
    const std::string key = kAddInOptionsKey;
    std::vector<CNBRegNamedValue> values;
    if (!store.GetValues(key, values)) {
        return false;
    }
    bool ok = ReadInt(values, kWSOpenedOption, options.m_nWSOpenedOption);
    ok = ReadInt(values, kNoWSOption, options.m_nNoWSOption) && ok;
    ok = options.m_defaultLogin.Load(store, Child(key, kDefaultLoginKey)) && ok;
    const std::string list = Child(key, kOverrideListKey);
    if (!store.KeyExists(list)) {
        return false;
    }
    return options.m_associations.Load(store, list) && ok;
}

bool SaveAddInOptions(CAddInOptions& options) {
    CNBKeyStore store(NBRegHive::kUser);
    return SaveAddInOptions(options, store);
}

bool SaveAddInOptions(CAddInOptions& options, CNBKeyStore& store) {
    const std::string key = kAddInOptionsKey;
    if (!WriteValues(store, key,
                     {Dword(kWSOpenedOption, options.m_nWSOpenedOption),
                      Dword(kNoWSOption, options.m_nNoWSOption)})) {
        return false;
    }
    bool ok = options.m_defaultLogin.Save(store, Child(key, kDefaultLoginKey));
    const std::string list = Child(key, kOverrideListKey);
    if (!store.CreateKey(list)) {
        return false;
    }
    return options.m_associations.Save(store, list) && ok;
}

// ---- profile ----------------------------------------------------------------------

std::string NBAddInProfilePath(const char* section) {
    std::string path = kAddInProfileKey;
    if (section != nullptr && *section != '\0') {
        path += '\\';
        path += section;
    }
    return path;
}

int32_t NBGetAddInProfileInt(const char* section, const char* name, int32_t defaultValue) {
    CNBKeyStore store(NBRegHive::kUser);
    uint32_t number = 0;
    return store.GetDword(NBAddInProfilePath(section), name, number) ? static_cast<int32_t>(number)
                                                                     : defaultValue;
}

bool NBWriteAddInProfileInt(const char* section, const char* name, int32_t value) {
    CNBKeyStore store(NBRegHive::kUser);
    return store.SetDword(NBAddInProfilePath(section), name, static_cast<uint32_t>(value));
}
