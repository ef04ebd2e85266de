// Electronic signatures: a user's signature typed again is checked and the
// session is issued the signature the change then carries (274); the
// project's signature settings with the session's misses (282).

#include <memory>

#include "common/crypto/password_compare.h"
#include "common/crypto/system_random.h"
#include "common/log_hook.h"
#include "messages/message_texts.h"
#include "messages/options/option_messages.h"
#include "messages/projects/project_messages.h"
#include "model/items/electronic_signature.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/app/failed_logon_delay.h"

using namespace nb_user_session;

namespace {

constexpr size_t kSignatureSecretBytes = 32;

// The key of this process's signature texts: drawn once, never stored, so a
// signature is good only in the server run that issued it.
const CNBString& SignatureSecret() {
    static const CNBString secret = [] {
        uint8_t bytes[kSignatureSecretBytes] = {};
        CNBString hex;
        if (GetSystemRandomBytes(bytes, sizeof bytes)) {
            static constexpr char kDigits[] = "0123456789abcdef";
            std::string text;
            for (uint8_t byte : bytes) {
                text += kDigits[byte >> 4];
                text += kDigits[byte & 0xF];
            }
            hex = text.c_str();
        }
        return hex;
    }();
    return secret;
}

}  // namespace

// ------------------------------------------------------------ 274

bool CNBUserSession::IsSignatureComponentRight(const CUser& user, const char* component,
                                               bool& waited) {
    if (user.GetLdapServerId() > 0) {
        // The directory holds the password: the account server checks it as
        // it checks a logon, with the same wait after a refusal.
        UnlockDbCache();
        CNBString text;
        const uint8_t status = LogonGlobalUser(user.GetLoginName().GetText(), component, text);
        if (status == 0 || status == 148) {
            GetFailedLogonDelay().RecordSuccess(GetClientAddress().GetText());
            return true;
        }
        GetFailedLogonDelay().WaitAfterFailure(GetClientAddress().GetText());
        waited = true;
        return false;
    }
    const CNBString& stored = user.GetPassword();
    // An empty copy or the placeholder stands for no password at all.
    return !stored.IsEmpty() && !stored.Equals(PasswordPlaceholder) &&
           PasswordsEqualIgnoringCase(component, stored.GetText());
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleValidateSignatureRequest(
    CNBRequest& request) {
    auto& validate = static_cast<CNBRequestValidateSignature&>(request);
    auto response = StartResponse<CNBRequestValidateSignatureResp>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            return response;
        }
        const CNBDbOptions& options = cache->GetDbOptions();
        const bool componentOnly = options.GetFlag(kOptSignatureComponentOnly);
        const int32_t maxAttempts = options.GetNumber(kOptMaxSignatureAttempts);
        const CUser* cached = GetCurrentUser();
        // A copy: the account server's check holds no cache lock.
        std::unique_ptr<CUser> user = cached != nullptr ? cached->CreateCopy() : nullptr;
        bool waited = false;
        const bool matched =
            user != nullptr &&
            (componentOnly ||
             user->GetLoginName().CompareString(validate.m_strUserName, true) == 0) &&
            IsSignatureComponentRight(*user, validate.m_strPassword.GetText(), waited);
        if (!matched) {
            ++m_nFailedSignatureAttempts;
            Refuse(*response, 185);
            if (maxAttempts > 0 && m_nFailedSignatureAttempts >= maxAttempts) {
                CNBString line;
                line.Format(300, nb_signature_texts::kSignatureAttemptsExceeded,
                            user != nullptr ? user->GetLoginName().GetText() : "Unknown");
                LogServerMessage(kLogUnusualActivity, line.GetText());
                // Every kind of session stops here: a web session is logged
                // off, any other ends once it has the answer.
                SetFlag(IsWebSession() ? kFlagLogoffRequested : kFlagEndsWithConnection, true);
                Refuse(*response, 17);
            } else if (maxAttempts <= 0 && !waited) {
                GetFailedLogonDelay().WaitAfterFailure(GetClientAddress().GetText());
            }
            return response;
        }
        m_nFailedSignatureAttempts = 0;
        auto signature = std::make_unique<CElectronicSignature>();
        const CHVDateTime now(CHVBaseDateTime::kKindNow);
        CNBString text;
        if (!MakeElectronicSignatureText(SignatureSecret(), user->GetLoginName(), now, text)) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        signature->SetRecordKind(kItemKindDefect);
        signature->SetSignatureText(text.GetText());
        signature->SetDateSigned(now);
        signature->SetSigner(user->GetLoginName().GetText());
        signature->SetMeaning(validate.m_strReason.GetText());
        std::unique_ptr<CElectronicSignature> copy = signature->CreateCopy(true);
        m_issuedSignatures.Append(std::move(signature));
        response->m_object.Own(std::move(copy));
    } catch (...) {
        LogHandlerException("HandleValidateSignatureRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 282

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditElectronicSignature(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestLoadEditElectronicSignatureResp>(request);
    try {
        if (CNimbraDbCache* cache = GetNimbraDbCache()) {
            const CNBDbOptions& options = cache->GetDbOptions();
            response->m_bFullSignatureRequired = !options.GetFlag(kOptSignatureComponentOnly);
            response->m_bMeaningRequired = options.GetFlag(kOptSignatureMeaningRequired);
            response->m_nFailedAttempts = m_nFailedSignatureAttempts;
            response->m_nMaxAttempts = options.GetNumber(kOptMaxSignatureAttempts);
        }
    } catch (...) {
        LogHandlerException("HandleLoadEditElectronicSignature");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
