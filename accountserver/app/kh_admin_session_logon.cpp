// The administrator's logon and logoff, and password changes.
#include "accountserver/app/kh_admin_session.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "common/log_hook.h"
#include "common/wire/loopback_address.h"
#include "model/users/hv_user.h"
#include "serverbase/app/failed_logon_delay.h"

namespace kh_admin_session_logon {

constexpr char kInvalidUserNameText[] =
    "An attempt to logon from Keyholm Admin Utility at [%s] failed due to an invalid username.";

const SKHLogonTexts kAdminLogonTexts = {
    kInvalidUserNameText,
    "An attempt to logon from Keyholm Admin Utility at [%s] failed because the user was "
    "inactive.",
    "An attempt to logon from Keyholm Admin Utility at [%s] failed due to an invalid password.",
    "An attempt to logon from Keyholm Admin Utility at [%s] failed due to the following %s "
    "error code %d: %s.",
};

}  // namespace kh_admin_session_logon

void CKHAdminSession::LogAdminLogon(const char* format, const char* loginName) {
    CNBString text;
    text.Format(400, format, GetClientAddress().GetText());
    LogServerMessage(kLogUnusualActivity, text.GetText(), 0, "Server Database", loginName);
}

uint8_t CKHAdminSession::CheckAdminLogon(const CKHRequestAdminLogon& logon, SKHLogonUser& passed,
                                         CNBString& text) {
    using namespace kh_admin_session_logon;
    const char* loginName = logon.m_strLoginName.GetText();
    const char* address = GetClientAddress().GetText();
    SKHLogonRules rules;
    rules.deletedAsUnknown = true;
    const uint8_t status = CheckUserLogon(kAdminLogonTexts, rules, loginName,
                                          logon.m_strPassword.GetText(), address, Now(), passed);
    if (status == 106) {
        LogAdminLogon(
            "An attempt to logon from Keyholm Admin Utility at [%s] failed because the user "
            "failed locking database.",
            loginName);
        return 22;
    }
    if (status != 0) {
        if (m_pLogonDelay != nullptr) {
            m_pLogonDelay->WaitAfterFailure(address);
        }
        return status;
    }
    if (m_pLogonDelay != nullptr) {
        m_pLogonDelay->RecordSuccess(address);
    }
    if (IsCommandsDeniedAll(passed.commandsDenied)) {
        text.Assign("You do not have permission to log in to the keyholm admin utility.");
        LogAdminLogon(kInvalidUserNameText, loginName);
        return 135;
    }
    if (logon.m_bCheckPasswordExpiry && passed.mustChangePassword) {
        return 148;
    }
    return 0;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminLogon(CNBRequest& request) {
    const auto& logon = static_cast<const CKHRequestAdminLogon&>(request);
    auto response = MakeResponse<CKHRequestAdminLogonResp>(request);
    SKHLogonUser passed;
    CNBString text;
    if (logon.m_bServerDbLocationSession) {
        if (GetKHDbCache() != nullptr) {
            const uint8_t status = CheckAdminLogon(logon, passed, text);
            if (status != 0) {
                Fail(*response, status, text.IsEmpty() ? nullptr : text.GetText());
                return response;
            }
            m_bUserAdministrationOnly = IsCommandsDeniedSecondOnly(passed.commandsDenied);
        } else if (!IsLoopbackAddressText(GetClientAddress().GetText())) {
            // Without a database nobody can be checked: only this computer may
            // set the location then.
            AnswerNoDatabase(*response);
            return response;
        }
        m_nState = kStateDbLocation;
        SetLoginText("Set Db Location Session");
        return response;
    }
    if ((m_nState & kStateConversionStatus) != 0) {
        SetLoginText("Check Conversion Status Session");
        return response;
    }
    if (GetKHDbCache() == nullptr) {
        Fail(*response, 1);
        if (m_pUnusableCache != nullptr) {
            response->SetMessageText(
                m_pUnusableCache->NeedsUpgrade()
                    ? "Keyholm database needs to be upgraded."
                    : "Keyholm database is invalid. Check KHStartup.log for error messages.");
        }
        LogAdminLogon("A Keyholm Admin Utility at [%s] attempted to log into an invalid database.",
                      logon.m_strLoginName.GetText());
        return response;
    }
    const uint8_t status = CheckAdminLogon(logon, passed, text);
    if (status != 0) {
        Fail(*response, status, text.IsEmpty() ? nullptr : text.GetText());
        return response;
    }
    SetUserRecordID(passed.userId);
    m_bImportExportAllowed = IsCommandsDeniedSecondOnly(passed.commandsDenied) ||
                             IsCommandsDeniedNone(passed.commandsDenied);
    m_bUserAdministrationOnly = IsCommandsDeniedSecondOnly(passed.commandsDenied);
    m_bPasswordChangePending = passed.mustChangePassword;
    SetLoginText(logon.m_strLoginName.GetText());
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminLogoff(CNBRequest& request) {
    SetLoginText("Admin Session Logged Out");
    return MakeResponse(request);
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminChangePassword(
    CNBRequest& request) {
    const auto& change = static_cast<const CKHRequestChangePassword&>(request);
    auto response = MakeResponse(request);
    try {
        if (AnswerNoDatabase(*response)) {
            return response;
        }
        if (m_bPasswordChangePending &&
            change.m_strLoginName.Compare(GetLoginText().GetText(), true) != 0) {
            Fail(*response, 148);
            return response;
        }
        CNBString message;
        int32_t saveCode = 0;
        uint8_t status = ChangeUserPassword(change.m_strLoginName.GetText(),
                                            change.m_strPassword.GetText(), 22, message, saveCode);
        if (saveCode == CKeyholmDbCache::kPasswordTooLong) {
            status = GetSaveErrorResult(saveCode, message);
        }
        Fail(*response, status, message.IsEmpty() ? nullptr : message.GetText());
        if (status == 0) {
            m_bPasswordChangePending = false;
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKHAdminSession::HandleKHAdminChangePassword");
        Fail(*response, 16);
    }
    return response;
}
