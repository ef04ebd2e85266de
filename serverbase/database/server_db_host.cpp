#include "serverbase/database/server_db_host.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "common/crypto/scramble.h"
#include "common/crypto/uuid_text.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/registry/nb_registry.h"
#include "model/serverdb/server_db_location.h"
#include "serverbase/tables/connection_types.h"

namespace {

// The server's registry values that the default host reads.
constexpr char kMaxCodeBaseProjectsValue[] = "MaxNumberOfCodeBaseDBsToLoad";
constexpr char kAutoProjectUpgradeValue[] = "AutoProjectUpgrade";
constexpr char kFlushFilesAfterWriteValue[] = "FlushFilesAfterWrite";
constexpr char kServerIDValue[] = "ServerID";
constexpr char kServerRefIDValue[] = "ServerRefID";
constexpr char kServerDbTypeValue[] = "ServerDbType";
constexpr char kServerDbDataSourceValue[] = "ServerDbDataSource";
constexpr char kServerDbUserNameValue[] = "ServerDbUserName";
constexpr char kServerDbPasswordValue[] = "ServerDbPassword";
constexpr char kServerDbHostNameValue[] = "ServerDbHostName";
constexpr char kServerDbPortValue[] = "ServerDbPort";
constexpr char kInitialLocalAdminPasswordValue[] = "InitialLocalAdminPassword";
// The sealed server-database password: padded to the longest password
// allowed, so its stored length tells nothing.
constexpr int32_t kServerDbPasswordStrength = 19;
constexpr int32_t kServerDbPasswordMinimum = 64;

bool ReadServerDbHostSetting(const char* name, CNBString& value) {
    CNBRegistry settings(NBProgram::kIssueServer);
    settings.Load();
    return settings.GetValue(name, value, 0);
}

bool WriteServerDbHostSetting(const char* name, const char* value) {
    CNBRegistry settings(NBProgram::kIssueServer);
    settings.Load();
    return settings.SetValue(name, value, 0);
}

CServerDbHost& DefaultServerDbHost() {
    static CServerDbHost host;
    return host;
}

std::atomic<CServerDbHost*> g_pHost{nullptr};

// The server's UUID for the run: read once, created and stored when missing.
std::mutex g_uuidMutex;
CNBString g_strServerUUID;

}  // namespace

void SetServerDbHost(CServerDbHost* host) {
    g_pHost.store(host);
}

CServerDbHost& GetServerDbHost() {
    CServerDbHost* host = g_pHost.load();
    return host != nullptr ? *host : DefaultServerDbHost();
}

bool CServerDbHost::IsShuttingDown() {
    return false;
}

bool CServerDbHost::GetFlushFilesAfterWrite() {
    CNBString value;
    return !ReadServerDbHostSetting(kFlushFilesAfterWriteValue, value) || value.ParseLong() != 0;
}

CNBString GetProgramDirectory() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    CNBString folder;
    if (length > 0) {
        self[length] = '\0';
        GetFolderPart(self, folder, '/');
    }
    return folder;
}

void CServerDbHost::GetAppDirectory(CNBString& target) {
    target.AssignString(GetProgramDirectory());
}

void CServerDbHost::GetTempFolder(CNBString& target) {
    ::GetTempFolder(target);
}

void CServerDbHost::GetServerUUIDText(CNBString& target) {
    std::lock_guard<std::mutex> guard(g_uuidMutex);
    if (g_strServerUUID.IsEmpty()) {
        CNBString stored;
        if (ReadServerDbHostSetting(kServerIDValue, stored) && !stored.IsEmpty()) {
            g_strServerUUID.AssignString(stored);
        } else if (MakeRandomUUIDText(g_strServerUUID)) {
            WriteServerDbHostSetting(kServerIDValue, g_strServerUUID.GetText());
        }
    }
    target.AssignString(g_strServerUUID);
}

int32_t CServerDbHost::GetServerRefID() {
    CNBString value;
    return ReadServerDbHostSetting(kServerRefIDValue, value) ? value.ParseLong() : 0;
}

bool CServerDbHost::UpdateServerRefID(int32_t serverId) {
    CNBString value;
    value.SetInt(serverId);
    return WriteServerDbHostSetting(kServerRefIDValue, value.GetText());
}

uint16_t CServerDbHost::ReadMaxCodeBaseProjects() {
    CNBString value;
    if (!ReadServerDbHostSetting(kMaxCodeBaseProjectsValue, value)) {
        value.SetUShort(kDefaultMaxCodeBaseProjects);
        WriteServerDbHostSetting(kMaxCodeBaseProjectsValue, value.GetText());
        return kDefaultMaxCodeBaseProjects;
    }
    return static_cast<uint16_t>(value.ParseLong());
}

bool CServerDbHost::GetAutoProjectUpgrade() {
    CNBString value;
    return ReadServerDbHostSetting(kAutoProjectUpgradeValue, value) && value.ParseLong() != 0;
}

bool CServerDbHost::SetAutoProjectUpgrade(const char* value) {
    return WriteServerDbHostSetting(kAutoProjectUpgradeValue, value);
}

bool CServerDbHost::LoadServerDbLocation(CServerDbLocation& location) {
    location.Clear();
    CNBString type;
    location.m_nType = ReadServerDbHostSetting(kServerDbTypeValue, type)
                           ? static_cast<int16_t>(type.ParseLong())
                           : static_cast<int16_t>(kConnectionTypeNative);
    if (IsRDBMSConnectionType(location.m_nType)) {
        return ReadDBOptionsFromRegistry(location.m_nType, location);
    }
    return true;
}

bool CServerDbHost::ReadDBOptionsFromRegistry(int16_t connectionType, CServerDbLocation& settings) {
    CNBRegistry registry(NBProgram::kIssueServer);
    if (registry.Load() == 0 && !registry.IsLoaded()) {
        return false;
    }
    settings.m_nType = connectionType;
    if (!registry.GetValue(kServerDbDataSourceValue, settings.m_strDataSource, 0)) {
        return false;
    }
    registry.GetValue(kServerDbUserNameValue, settings.m_strUserName, 0);
    CNBString sealed;
    registry.GetValue(kServerDbPasswordValue, sealed, 0);
    if (!UnscrambleText(sealed.GetText(), settings.m_strPassword, kServerDbPasswordStrength)) {
        settings.m_strPassword.Empty();
        LogServerMessageForProject(kLogError,
                                   "Unable to read the server database password from the registry "
                                   "because the stored value failed its check.",
                                   0, kServerDatabaseProjectID);
    }
    registry.GetValue(kServerDbHostNameValue, settings.m_strHostName, 0);
    registry.GetValue(kServerDbPortValue, settings.m_strPort, 0);
    return true;
}

bool CServerDbHost::WriteDBOptionsToRegistry(const CServerDbLocation& settings) {
    CNBString sealed;
    if (!ScrambleText(settings.m_strPassword.GetText(), sealed, kServerDbPasswordMinimum,
                      kServerDbPasswordStrength)) {
        return false;
    }
    CNBString type;
    type.SetInt(settings.m_nType);
    CNBRegistry registry(NBProgram::kIssueServer);
    registry.Load();
    bool ok = registry.SetValue(kServerDbTypeValue, type, 0);
    ok = registry.SetValue(kServerDbDataSourceValue, settings.m_strDataSource, 0) && ok;
    ok = registry.SetValue(kServerDbUserNameValue, settings.m_strUserName, 0) && ok;
    ok = registry.SetValue(kServerDbPasswordValue, sealed, 0) && ok;
    ok = registry.SetValue(kServerDbHostNameValue, settings.m_strHostName, 0) && ok;
    return registry.SetValue(kServerDbPortValue, settings.m_strPort, 0) && ok;
}

void CServerDbHost::GetInitialLocalAdminPassword(CNBString& target) {
    target.Empty();
    ReadServerDbHostSetting(kInitialLocalAdminPasswordValue, target);
}

bool CServerDbHost::SetProjectUpgradeInProgress(bool inProgress) {
    static std::atomic<bool> upgrading{false};
    bool expected = !inProgress;
    return upgrading.compare_exchange_strong(expected, inProgress);
}

bool CServerDbHost::StartProjectUpgrades(const CNBDbProjectList& /*projects*/) {
    return false;
}

CHVUserList* CServerDbHost::CloneUserList(CHVDateTime* /*timeStamp*/) {
    return nullptr;
}

void LogServerMessageForProject(int32_t kind, const char* text, int32_t errorNumber,
                                int32_t projectId, const char* userName) {
    if (projectId == 0 || projectId == -1) {
        LogServerMessage(kind, text, errorNumber, nullptr, userName);
        return;
    }
    if (projectId == kServerDatabaseProjectID) {
        LogServerMessage(kind, text, errorNumber, kServerDatabaseLogName, userName);
        return;
    }
    CNBString name;
    GetServerDbHost().GetProjectLogName(projectId, name);
    if (name.IsEmpty()) {
        name.SetInt(projectId);
    }
    LogServerMessage(kind, text, errorNumber, name.GetText(), userName);
}

const char* GetLogKindText(int32_t kind, CNBString& buffer) {
    switch (kind) {
        case kLogSevereError:
            buffer.Assign("Severe Error");
            break;
        case kLogError:
            buffer.Assign("Error");
            break;
        case kLogWarning:
            buffer.Assign("Warning");
            break;
        case kLogUnusualActivity:
            buffer.Assign("Unusual Activity");
            break;
        case kLogInformation:
        case kLogInformation2:
            buffer.Assign("Information");
            break;
        default:
            buffer.Assign("<unknown>");
            break;
    }
    return buffer.GetText();
}
