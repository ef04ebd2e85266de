// The message log and the account database's options.
#include <cstdlib>

#include "accountserver/app/kh_admin_session.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/database/kh_db_cache_lock.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "common/registry/nb_registry.h"

namespace kh_admin_session_log_options {

constexpr int16_t kDefaultServerPort = 5100;

// A settings value that is there and not empty.
bool ReadSetting(CNBRegistryInd* settings, const char* name, CNBString& value) {
    return settings != nullptr && settings->GetValue(CNBString(name), value, 0) && !value.IsEmpty();
}

}  // namespace kh_admin_session_log_options

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminLogList(CNBRequest& request) {
    auto response = MakeResponse<CKHRequestAdminLogListResp>(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    auto list = std::make_unique<CKHLogMessageList>();
    if (!GetKHDbCache()->GetDatabase().ReadAllLogMessagesIntoList(list.get())) {
        Fail(*response, 255);
        return response;
    }
    response->m_log.Own(std::move(list));
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminDeleteLog(CNBRequest& request) {
    const auto& remove = static_cast<const CKHRequestAdminDeleteLog&>(request);
    auto response = MakeResponse(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    CKeyholmDB& database = GetKHDbCache()->GetDatabase();
    const bool done = remove.m_bDeleteAll ? database.DeleteAllLogMessages()
                                          : database.DeleteLogMessagesUpTo(remove.m_cutoff);
    if (!done) {
        Fail(*response, 16);
    }
    return response;
}

uint8_t CKHAdminSession::FillServerOptions(CKHDbOptions& options, int32_t& ntSystem) {
    using namespace kh_admin_session_log_options;
    CKeyholmDbCache& cache = *GetKHDbCache();
    {
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            return 22;
        }
        if (!cache.GetOptions().CopyTo(options)) {
            return 16;
        }
    }
    CNBString port;
    if (!ReadSetting(m_pSettings, "RebootServerPort", port)) {
        ReadSetting(m_pSettings, "ServerPort", port);
    }
    options.SetPort(port.IsEmpty() ? kDefaultServerPort
                                   : static_cast<int16_t>(std::atoi(port.GetText())));
    // The flag names the Windows NT family, which this is not.
    ntSystem = 0;
    return 0;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminServerDbOptions(
    CNBRequest& request) {
    auto response = MakeResponse<CKHRequestAdminServerDbOptionsResp>(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    auto options = std::make_unique<CKHDbOptions>();
    const uint8_t status = FillServerOptions(*options, response->m_nNTSystem);
    if (status != 0) {
        Fail(*response, status);
        return response;
    }
    response->m_options.Own(std::move(options));
    return response;
}

uint8_t CKHAdminSession::SaveServerOptions(const CKHDbOptions& options, CNBString& text) {
    CNBRequestResponse noDatabase;
    if (AnswerNoDatabase(noDatabase)) {
        return noDatabase.GetStatus();
    }
    if (GetKHDbCache()->SaveKHDbOptions(options) != 0) {
        return 16;
    }
    if (m_pSettings == nullptr) {
        return 26;
    }
    CNBString port;
    port.Format(20, "%d", static_cast<int32_t>(options.GetPort()));
    if (!m_pSettings->SetValue(CNBString("RebootServerPort"), port, 0)) {
        text = m_pSettings->GetErrorText();
        return 26;
    }
    return 0;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminSaveServerDbOptions(
    CNBRequest& request) {
    auto& save = static_cast<CKHRequestAdminSaveServerDbOptions&>(request);
    auto response = MakeResponse(request);
    if (save.m_object.GetOwned() == nullptr) {
        Fail(*response, 255);
        return response;
    }
    CKHDbOptions& options = *save.m_object.GetOwned();
    if (CKeyholmDbCache* cache = GetKHDbCache()) {
        // The options were sent with the placeholder for a stored password.
        CKHDbOptions stored;
        if (cache->ReadKHDbOptions(stored)) {
            CNBString password(stored.GetCommPassword());
            password.AssignUnlessPlaceholder(options.GetCommPassword());
            options.SetCommPassword(password.GetText());
        }
    }
    CNBString text;
    const uint8_t status = SaveServerOptions(options, text);
    Fail(*response, status, text.IsEmpty() ? nullptr : text.GetText());
    return response;
}
