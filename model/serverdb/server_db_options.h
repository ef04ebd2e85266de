#pragma once
// CServerDbOptions: the issue server's own options, stored one row per
// option in SERVOPTN and sent whole to the administration program.
//
// Wire form (no record part): int16 web time-out, server-database log
// level, system log level, e-mail log level; text log e-mail address; bytes
// SMTP enabled, one e-mail per connection; texts SMTP host, SMTP user, SMTP
// password; byte MAPI enabled; texts MAPI password, MAPI profile, web
// welcome; bytes SMTP paused, MAPI paused; text return address; bytes
// start-up log, warn if not a service; int16 address type, SOAP time-out;
// byte connection cipher; text account-server password; int16 user-cache
// refresh; text local administrator password.
//
// Four members are passwords (SMTP, MAPI, account server, local
// administrator); the administration program gets each non-empty one as
// PasswordPlaceholder (WriteMembersForClient).

#include <array>
#include <cstdint>

#include "common/archive.h"
#include "common/nb_string.h"
#include "model/serverdb/secret_form.h"

class CNBReqBuffer;

class CServerDbOptions {
public:
    enum : int16_t { kInternetAddress = 1, kMAPIAddress = 2 };

    CServerDbOptions() = default;
    virtual ~CServerDbOptions() = default;
    CServerDbOptions(const CServerDbOptions&) = delete;
    CServerDbOptions& operator=(const CServerDbOptions&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }
    bool WriteMembersForClient(CNBReqBuffer& buffer) const;
    // A placeholder that comes back keeps the stored password.
    bool ReadMembersFromClient(CNBReqBuffer& buffer);
    std::array<CNBString*, 4> Secrets() {
        return {&m_strSmtpPassword, &m_strMapiPassword, &m_strAccountServerPassword,
                &m_strLocalAdminPassword};
    }

    template <class Ar>
    void Members(Ar& ar, NBSecretForm form = NBSecretForm::kServer) {
        ar.Short(m_nWebTimeout);
        ar.Short(m_nServerDbLogLevel);
        ar.Short(m_nSystemLogLevel);
        ar.Short(m_nEmailLogLevel);
        ar.Text(m_strLogEmailAddress);
        ar.Byte(m_bSmtpEnabled);
        ar.Byte(m_bOneEmailPerConnection);
        ar.Text(m_strSmtpHost);
        ar.Text(m_strSmtpUserName);
        NBSecretMember(ar, m_strSmtpPassword, form);
        ar.Byte(m_bMapiEnabled);
        NBSecretMember(ar, m_strMapiPassword, form);
        ar.Text(m_strMapiProfile);
        ar.Text(m_strWebWelcome);
        ar.Byte(m_bSmtpPaused);
        ar.Byte(m_bMapiPaused);
        ar.Text(m_strReturnEmailAddress);
        ar.Byte(m_bWriteAllToStartupLog);
        ar.Byte(m_bWarnIfNotService);
        ar.Short(m_nEmailAddressType);
        ar.Short(m_nSoapTimeout);
        ar.Byte(m_bUseCipher);
        NBSecretMember(ar, m_strAccountServerPassword, form);
        ar.Short(m_nUserCacheRefresh);
        NBSecretMember(ar, m_strLocalAdminPassword, form);
    }

    // Through the wire: the other record reads what this one writes.
    bool CopyTo(CServerDbOptions& other) const;

    // The user-cache refresh choice in seconds: 1 a minute, 3 ten minutes,
    // 4 half an hour, 5 an hour, anything else five minutes.
    int32_t GetUserCacheRefreshSeconds() const;

    enum : int32_t { kOptionSet = 0, kOptionUnknownKey = 1, kOptionEmptyValue = 3 };
    // Applies one option by its four-letter key (first letter in the highest
    // byte). An empty value is applied too and answers kOptionEmptyValue; an
    // unknown key changes nothing. The flags other than 'UTEN' are only ever
    // set here: the editing handler clears a page's flags before it applies it.
    int32_t SetOptionFromKey(int32_t key, const char* value);
    // Turns off the flag the key names ('UTEN' included); any other key
    // changes nothing.
    void ClearFlagFromKey(int32_t key);

    int16_t m_nWebTimeout = 15;
    int16_t m_nServerDbLogLevel = 0;
    int16_t m_nSystemLogLevel = 0;
    int16_t m_nEmailLogLevel = 0;
    CNBString m_strLogEmailAddress;
    bool m_bSmtpEnabled = false;
    bool m_bOneEmailPerConnection = false;
    CNBString m_strSmtpHost;
    CNBString m_strSmtpUserName;
    CNBString m_strSmtpPassword;
    bool m_bMapiEnabled = false;
    CNBString m_strMapiPassword;
    CNBString m_strMapiProfile;
    CNBString m_strWebWelcome;
    bool m_bSmtpPaused = false;
    bool m_bMapiPaused = false;
    CNBString m_strReturnEmailAddress;
    bool m_bWriteAllToStartupLog = false;
    bool m_bWarnIfNotService = true;
    int16_t m_nEmailAddressType = kInternetAddress;
    int16_t m_nSoapTimeout = 10;
    bool m_bUseCipher = false;
    CNBString m_strAccountServerPassword;
    int16_t m_nUserCacheRefresh = 2;
    // The stored form (a salted hash), never the clear text.
    CNBString m_strLocalAdminPassword;
};
