#pragma once
// CKHSession: what the account server's sessions share on the session base:
// the account cache they read and save through, and the texts of the
// cache's save codes. Nothing of a project cache is used here.
#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "serverbase/app/nb_session.h"

class CHVUser;
class CKeyholmDbCache;
class CNBRequestResponse;
class CKHConnectedProductList;
class CNBPasswordOptions;

// The built-in administrator, accepted without a password only from this
// computer.
inline constexpr char kKHBuiltInAdministrator[] = "Administrator";

// The log lines of a refused logon; each names the peer's address ([%s]).
// directoryRefused also takes "SASL" or "LDAP", the code and the error text.
struct SKHLogonTexts {
    const char* unknown;
    const char* inactive;
    const char* password;
    const char* directoryRefused;
};

// How a logon check treats the cases the sessions differ on.
struct SKHLogonRules {
    // A deleted user is refused as unknown (3) instead of as inactive (108).
    bool deletedAsUnknown = false;
    // The built-in administrator without a password is refused even from a
    // loopback peer.
    bool builtInNeedsPassword = false;
};

// What a passed logon check copied of the user under the read guard.
struct SKHLogonUser {
    int32_t userId = 0;
    bool mustChangePassword = false;
    CNBString commandsDenied;
};

class CKHSession : public CNBSession {
public:
    CKHSession() = default;
    ~CKHSession() override;

    // The status of a save code and its message.
    virtual uint8_t GetSaveErrorResult(int32_t code, CNBString& text);
    // The must-change flag, or a password at least the expiry period old in
    // whole days (a period of 0 never expires).
    static bool IsPasswordChangeRequired(const CHVUser& user, const CNBPasswordOptions& options,
                                         const CHVBaseDateTime& now);

    // The common check of a login name and a password: 0, 3, 4, 106 (no read
    // guard) or 108, the refusal logged with the address. No cache guard is
    // held on return; a directory bind runs without one.
    uint8_t CheckUserLogon(const SKHLogonTexts& texts, const SKHLogonRules& rules,
                           const char* loginName, const char* password, const char* address,
                           const CHVBaseDateTime& now, SKHLogonUser& passed);
    // A user's new password: 0, 16 (unknown user), 148 (the current one
    // again), 4 (a broken rule, its text in message), busyStatus without the
    // read guard, or 12 with the save code in saveCode. Saved after the guard
    // is released.
    uint8_t ChangeUserPassword(const char* loginName, const char* password, uint8_t busyStatus,
                               CNBString& message, int32_t& saveCode);

    // The account database keeps a user's activity as its disabled column.
    static bool IsActiveUser(const CHVUser& user);

    // Null: no usable account database.
    CKeyholmDbCache* GetKHDbCache() const { return m_pDbCache; }
    void SetKHDbCache(CKeyholmDbCache* cache) { m_pDbCache = cache; }

    // ---- the session base's operations; an account session has no
    // project, no web pages and no change notifications.
    int32_t GetDatabaseID() override { return 0; }
    bool IsReportBugSession() const override { return false; }
    void HandleWebTimeout(int32_t /*reason*/) override {}
    void HandleNonWebLogout() override {}
    void HandleChangeNotifications(const CChangeNotificationList& /*list*/) override {}
    void HandleChangeNotification(const CChangeNotification& /*notification*/) override {}
    void ReleaseCacheReadLock() override {}
    void ReleaseAllLocks() override {}
    void GetDatabaseAndUserName(CNBString& projectName, CNBString& userName) override;
    CHVDbCacheLock* GetCacheReadLock() override { return nullptr; }
    CHVDbCacheLock* CreateCacheReadLock() override { return nullptr; }
    void DeleteCacheReadLock() override {}

protected:
    // A response for the request with its header (the session id too).
    template <class Response = CNBRequestResponse>
    static std::unique_ptr<Response> MakeResponse(const CNBRequest& request) {
        auto response = std::make_unique<Response>();
        response->CopyHeaderFrom(request);
        return response;
    }
    static void Fail(CNBRequestResponse& response, uint8_t status, const char* text = nullptr);
    // "[%s]" of the line replaced by the address.
    static void LogWithAddress(int32_t kind, const char* format, const char* address);

    CHalvornDbCacheCore* FindProjectCache(int32_t /*projectId*/) override { return nullptr; }

private:
    CKeyholmDbCache* m_pDbCache = nullptr;
};
