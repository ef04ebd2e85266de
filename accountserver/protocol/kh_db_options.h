#pragma once
// CKHDbOptions: the account server's options, kept in its option table
// (SERVOPTN) and edited by the administration program.
//
// Wire form: int16 message-log level, int16 event-log level; bytes write all
// to the start-up log, warn when not a service, use transaction encryption;
// int16 port; text communication password; bytes warn about no
// administrator password, warn about no communication password; int32 LDAP
// support mode; int16 LDAP synchronisation frequency; date-time LDAP
// synchronisation time; byte user-name renaming allowed; then the password
// rules in CNBPasswordOptions' form.

#include <array>
#include <cstdint>

#include "common/archive.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/options/password_options.h"
#include "model/serverdb/secret_form.h"

class CNBReqBuffer;

// The LDAP support mode.
enum : int32_t {
    kKHLDAPSupportNone = 0,
    kKHLDAPSupportBoth = 1,
    kKHLDAPSupportLDAPOnly = 2,
};

class CKHDbOptions {
public:
    // Up to the password, the rest after it, the password rules.
    static constexpr int32_t kMinWireBytes =
        2 + 2 + 3 + 2 + 4 + 2 + 4 + 2 + CHVBaseDateTime::kWireBytes + 1 + 4 * 4 + 2 + 3 * 2;

    CKHDbOptions() = default;
    virtual ~CKHDbOptions() = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }
    // The administration program's form: the communication password as
    // PasswordPlaceholder (an empty one stays empty).
    bool WriteMembersForClient(CNBReqBuffer& buffer) const {
        return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kPlaceholder);
    }
    std::array<CNBString*, 1> Secrets() { return {&m_strCommPassword}; }

    template <class Ar>
    void Members(Ar& ar, NBSecretForm form = NBSecretForm::kServer) {
        ar.Short(m_nMessageLogLevel);
        ar.Short(m_nEventLogLevel);
        ar.Byte(m_bWriteAllToStartupLog);
        ar.Byte(m_bWarnIfNotService);
        ar.Byte(m_bUseTransactionEncryption);
        ar.Short(m_nPort);
        NBSecretMember(ar, m_strCommPassword, form);
        ar.Byte(m_bWarnNoAdminPassword);
        ar.Byte(m_bWarnNoCommPassword);
        ar.Long(m_nLDAPSupportMode);
        ar.Short(m_nLDAPSyncFrequency);
        NBDateMember(ar, m_ldapSyncTime);
        ar.Byte(m_bUsernameRenameEnabled);
        m_passwordOptions.Members(ar);
    }

    // The other options read what these write.
    bool CopyTo(CKHDbOptions& other) const;

    int16_t GetMessageLogLevel() const { return m_nMessageLogLevel; }
    void SetMessageLogLevel(int16_t level) { m_nMessageLogLevel = level; }
    int16_t GetEventLogLevel() const { return m_nEventLogLevel; }
    void SetEventLogLevel(int16_t level) { m_nEventLogLevel = level; }
    bool GetWriteAllToStartupLog() const { return m_bWriteAllToStartupLog; }
    void SetWriteAllToStartupLog(bool on) { m_bWriteAllToStartupLog = on; }
    bool GetWarnIfNotService() const { return m_bWarnIfNotService; }
    void SetWarnIfNotService(bool on) { m_bWarnIfNotService = on; }
    bool GetUseTransactionEncryption() const { return m_bUseTransactionEncryption; }
    void SetUseTransactionEncryption(bool on) { m_bUseTransactionEncryption = on; }
    int16_t GetPort() const { return m_nPort; }
    void SetPort(int16_t port) { m_nPort = port; }
    const CNBString& GetCommPassword() const { return m_strCommPassword; }
    void SetCommPassword(const char* text) { m_strCommPassword.Assign(text); }
    bool GetWarnNoAdminPassword() const { return m_bWarnNoAdminPassword; }
    void SetWarnNoAdminPassword(bool on) { m_bWarnNoAdminPassword = on; }
    bool GetWarnNoCommPassword() const { return m_bWarnNoCommPassword; }
    void SetWarnNoCommPassword(bool on) { m_bWarnNoCommPassword = on; }
    int32_t GetLDAPSupportMode() const { return m_nLDAPSupportMode; }
    void SetLDAPSupportMode(int32_t mode) { m_nLDAPSupportMode = mode; }
    // Days between automatic resynchronisations.
    int16_t GetLDAPSyncFrequency() const { return m_nLDAPSyncFrequency; }
    void SetLDAPSyncFrequency(int16_t days) { m_nLDAPSyncFrequency = days; }
    // Only the time of day counts.
    const CHVDateTime& GetLDAPSyncTime() const { return m_ldapSyncTime; }
    void SetLDAPSyncTime(const CHVDateTime& when) { m_ldapSyncTime = when; }
    bool GetUsernameRenameEnabled() const { return m_bUsernameRenameEnabled; }
    void SetUsernameRenameEnabled(bool on) { m_bUsernameRenameEnabled = on; }
    CNBPasswordOptions& GetPasswordOptions() { return m_passwordOptions; }
    const CNBPasswordOptions& GetPasswordOptions() const { return m_passwordOptions; }

private:
    int16_t m_nMessageLogLevel = 0;
    int16_t m_nEventLogLevel = 0;
    bool m_bWriteAllToStartupLog = false;
    bool m_bWarnIfNotService = true;
    bool m_bUseTransactionEncryption = true;
    int16_t m_nPort = 0;
    CNBString m_strCommPassword;
    bool m_bWarnNoAdminPassword = true;
    bool m_bWarnNoCommPassword = true;
    int32_t m_nLDAPSupportMode = kKHLDAPSupportNone;
    int16_t m_nLDAPSyncFrequency = 0;
    CHVDateTime m_ldapSyncTime;
    bool m_bUsernameRenameEnabled = false;
    CNBPasswordOptions m_passwordOptions;
};
