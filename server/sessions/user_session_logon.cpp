// The user session's logon, hyperlink logon, handshake and logoff, and its
// exchanges with the account server: each logon there is ended there once,
// whichever way the session ends.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "messages/hyperlinks/hyperlink_messages.h"
#include "messages/session/logon_messages.h"
#include "model/items/defect_hyperlink.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"

namespace nb_user_session_logon {

constexpr int32_t kLogonProjectListMs = 25000;
constexpr int32_t kTemporaryFilterId = -2;
constexpr const char kHyperlinkLogin[] = "Hyperlink Login";
constexpr const char kNoPasswordKept[] = "********";

std::atomic<int32_t> g_nInvalidHyperlinkWaitMs{CNBUserSession::kInvalidHyperlinkWaitMs};

// A failure of a hyperlink logon step, answered with its status.
struct SLogonRefusal {
    uint8_t status;
};

void ReplaceLineBreaksForWeb(CNBString& text) {
    std::string value(text.GetText());
    for (size_t at = value.find("\r\n"); at != std::string::npos; at = value.find("\r\n", at)) {
        value.replace(at, 2, "<br>");
        at += 4;
    }
    text = value.c_str();
}

void LogForProject(int32_t kind, const char* format, const char* first, const char* second,
                   const char* project, const char* user) {
    CNBString text;
    text.Format(400, format, first, second);
    LogServerMessage(kind, text.GetText(), 0, project, user);
}

}  // namespace nb_user_session_logon

using namespace nb_user_session_logon;

void CNBUserSession::WaitAfterInvalidHyperlink() {
    const int32_t ms = g_nInvalidHyperlinkWaitMs.load();
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void CNBUserSession::SetInvalidHyperlinkWaitForTest(int32_t ms) {
    g_nInvalidHyperlinkWaitMs.store(ms);
}

// ------------------------------------------------------------ account server

uint8_t CNBUserSession::LogonGlobalUser(const char* userName, const char* password,
                                        CNBString& errorText) {
    CKHRequestUserLogon request;
    request.m_strLoginName = userName;
    request.m_strPassword = password;
    request.Validate();
    CNBKeyholmConnection connection;
    std::unique_ptr<CNBRequest> answer;
    connection.HandleSendRequest(&request, &answer, {}, false, false, nullptr);
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer.get());
    uint8_t status = response != nullptr ? response->GetStatus() : connection.GetLastStatus();
    if (response == nullptr && status == 0) {
        // Nothing reached the account server.
        status = 127;
    }
    errorText = response != nullptr && !response->GetMessageText().IsEmpty()
                    ? response->GetMessageText()
                    : connection.GetLastErrorText();
    if (status == 71) {
        if (CNBKeyholmLink* link = GetKeyholmLink()) {
            link->SetKeyholmConnected(false);
            link->WakeKeyholmCheck();
        }
    }
    return status;
}

uint8_t CNBUserSession::LogoffFromKeyholm(const char* loginName, const char* clientAddress,
                                          CNBString& text) {
    try {
        CKHRequestUserLogoff request;
        request.m_strLoginName = loginName;
        request.m_strClientAddress = clientAddress;
        request.Validate();
        CNBKeyholmConnection connection;
        std::unique_ptr<CNBRequest> answer;
        const bool sent =
            connection.HandleSendRequest(&request, &answer, {}, false, false, nullptr);
        const auto* response = dynamic_cast<const CNBRequestResponse*>(answer.get());
        if (sent && response != nullptr) {
            if (response->GetStatus() != 0) {
                text = response->GetMessageText();
            }
            return response->GetStatus();
        }
        if (response != nullptr && response->GetStatus() != 0) {
            text = response->GetMessageText();
            return response->GetStatus();
        }
        text = connection.GetLastErrorText();
        return connection.GetLastStatus() != 0 ? connection.GetLastStatus() : 127;
    } catch (...) {
        CNBString line;
        line.Format(300, "Exception encountered in %s for client %s.", "LogoffFromKeyholm",
                    GetClientAddress().GetText());
        LogServerMessage(kLogError, line.GetText());
        return 16;
    }
}

uint8_t CNBUserSession::LogoffCurrentUserFromKeyholm(CNBString* text, bool log) {
    CNBString own;
    CNBString& message = text != nullptr ? *text : own;
    try {
        message = "";
        if (!m_bLoggedOnAtKeyholm || m_bLoggedOffAtKeyholm) {
            return 0;
        }
        CNBString loginName = m_strLoginName;
        if (loginName.IsEmpty()) {
            if (CUser* user = GetCurrentUser()) {
                loginName = user->GetLoginName();
            }
            UnlockDbCache();
        }
        uint8_t result = 16;
        if (!loginName.IsEmpty()) {
            result = LogoffFromKeyholm(loginName.GetText(), GetClientAddress().GetText(), message);
            if (result == 0) {
                m_bLoggedOffAtKeyholm = true;
            }
        }
        if (result != 0) {
            if (message.IsEmpty()) {
                message = result == 127 ? "An attempt to logout from the keyholm failed because a "
                                          "connection to the keyholm could not be established."
                                        : "An attempt to logout from the keyholm failed.";
            }
            if (log) {
                LogServerMessage(kLogWarning, message.GetText(), 0, m_strProjectName.GetText(),
                                 GetLoginText().GetText());
            }
        }
        return result;
    } catch (...) {
        CNBString line;
        line.Format(300, "Exception encountered in %s for client %s.",
                    "LogoffCurrentUserFromKeyholm", GetClientAddress().GetText());
        LogServerMessage(kLogError, line.GetText());
        return 16;
    }
}

// ------------------------------------------------------------ shared steps

bool CNBUserSession::FindUserForLogon(const CNBString& loginName, CUser& copy) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return false;
    }
    auto* user = static_cast<CUser*>(cache->GetUserList().FindUserByLoginName(loginName.GetText()));
    if (user == nullptr) {
        return false;
    }
    user->CopyTo(copy);
    return true;
}

void CNBUserSession::ReadProjectName() {
    m_strProjectName = "";
    // Never wait for the project list while holding the cache.
    UnlockDbCache();
    auto* serverDb = static_cast<CNimbraServerDB*>(GetServerDB());
    CHVDbList* list = serverDb != nullptr ? serverDb->GetDbList() : nullptr;
    if (list == nullptr) {
        return;
    }
    CNBMutexMgr guard(&list->GetListMutex());
    if (!guard.GetLock(kLogonProjectListMs)) {
        LogServerMessage(kLogError,
                         "Unable to handle login request because database list mutex could not "
                         "be locked.");
        return;
    }
    if (CHVDbListItem* item = list->FindItemByProjectId(m_nDatabaseId)) {
        m_strProjectName = item->m_strProjectName;
    }
}

void CNBUserSession::RefreshDisplaySettings() {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !cache->GetUserDisplaySettings(GetUserRecordID(), m_displaySettings)) {
        return;
    }
    m_lookup.SetNameFormat(m_displaySettings.GetNameOrder());
    if (CListWindowAttribute* issues = m_displaySettings.GetListWindowAttribute(kItemKindDefect)) {
        if (issues->GetFilterID() != kTemporaryFilterId) {
            m_nCurrentIssueFilterId = issues->GetFilterID();
        }
    }
}

bool CNBUserSession::SaveUserDisplaySettings(int32_t listKind) {
    try {
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            return true;
        }
        if (listKind == 0) {
            return cache->SaveUserDisplaySettings(m_displaySettings, GetSessionID()) == 0;
        }
        CListWindowAttribute* attributes = m_displaySettings.GetListWindowAttribute(listKind);
        return attributes != nullptr &&
               cache->SaveListWindowAttributes(GetUserRecordID(), listKind, *attributes) == 0;
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered in %s for client %s.", "SaveUserDisplaySettings",
                    GetClientAddress().GetText());
        LogServerMessage(kLogError, text.GetText());
        return false;
    }
}

void CNBUserSession::RecordSessionEnd() {
    if (GetUserRecordID() == 0) {
        return;
    }
    if (CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock()) {
        CHVDateTime now;
        now.SetNow();
        cache->SetUserLastLogoutDate(GetUserRecordID(), now);
    }
}

void CNBUserSession::RestoreIssueListFilter() {
    CListWindowAttribute* issues = m_displaySettings.GetListWindowAttribute(kItemKindDefect);
    if (GetUserRecordID() != 0 && issues != nullptr &&
        issues->GetFilterID() == kTemporaryFilterId) {
        issues->SetFilterID(m_nCurrentIssueFilterId);
        SaveUserDisplaySettings(kItemKindDefect);
    }
}

void CNBUserSession::TrimHiddenIssueColumns() {
    CListWindowAttribute* issues = m_displaySettings.GetListWindowAttribute(kItemKindDefect);
    if (issues == nullptr) {
        return;
    }
    CColumnAttributeList& columns = issues->GetColumnAttributeList();
    bool removed = false;
    for (ArrayIndexT i = columns.GetCount(); i >= 1; --i) {
        int32_t field = 0;
        int16_t width = 0;
        if (columns.GetColumnAt(i, field, width) && m_fieldSecurity.IsFieldHidden(field)) {
            columns.RemoveAttribute(i);
            removed = true;
        }
    }
    if (removed) {
        SaveUserDisplaySettings(kItemKindDefect);
    }
}

int16_t CNBUserSession::ComputeLogonRights() const {
    int16_t rights = kLogonFlagLoggedOn;
    if (HasSecurityRight(1)) {
        rights |= kLogonFlagMayAddIssues;
    }
    for (int32_t right = 42; right <= 45; ++right) {
        if (HasSecurityRight(right)) {
            rights |= kLogonFlagMayUseTasks;
            break;
        }
    }
    return rights;
}

void CNBUserSession::NameSessionAfter(const CUser& user, bool markKind) {
    CNBString name;
    user.GetFullNameFirstLast(name);
    if (markKind) {
        if (HasFlag(kFlagAddIn)) {
            name.Append(" [Add-In]");
        } else if (HasFlag(kFlagTarnwell)) {
            name.Append(" [Tarnwell]");
        } else if (IsSoapSession()) {
            name.Append(" [SOAP]");
        }
    }
    SetLoginText(name.GetText());
    CNimbraDbCache* cache = GetNimbraDbCache();
    CNBString display;
    if (cache != nullptr) {
        user.GetDisplayNameForSettings(display, &cache->GetLookup());
    } else {
        user.GetFullNameFirstLast(display);
    }
    m_strUserDisplayName = display;
}

// ------------------------------------------------------------ handlers

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleHandshakeRequest(CNBRequest& request) {
    auto response = std::make_unique<CNBRequestResponse>(request);
    response->CopyHeaderFrom(request);
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLogonRequest(CNBRequest& request) {
    auto& logon = static_cast<CNBRequestLogon&>(request);
    std::unique_ptr<CNBRequestLogonResp> response;
    const CNBString userName = logon.m_strUserName;
    try {
        response = std::make_unique<CNBRequestLogonResp>(request);
        response->CopyHeaderFrom(request);
        m_nDatabaseId = logon.m_nProjectId;
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (logon.m_bAutoLogon) {
            if (cache == nullptr) {
                response->SetStatus(12);
                return response;
            }
            const CNBDbOptions& options = cache->GetDbOptions();
            if (options.GetFlag(kOptSignaturesRequired) &&
                options.GetFlag(kOptSignatureComponentOnly)) {
                response->SetStatus(186);
                return response;
            }
        }
        if (cache != nullptr) {
            m_strProjectName = cache->GetDbOptions().GetText(kOptProjectName);
        }
        CUser user;
        if (!FindUserForLogon(userName, user)) {
            response->SetStatus(3);
            LogForProject(kLogUnusualActivity,
                          "An attempt to log into the project from [%s] failed due to an invalid "
                          "username.%s",
                          GetClientAddress().GetText(), "", m_strProjectName.GetText(),
                          userName.GetText());
            return response;
        }
        if (!user.IsActive()) {
            response->SetStatus(108);
            LogForProject(kLogUnusualActivity,
                          "An attempt to log into the project from [%s] failed because the user "
                          "was inactive.%s",
                          GetClientAddress().GetText(), "", m_strProjectName.GetText(),
                          userName.GetText());
            return response;
        }
        m_strLoginName = userName;
        m_bMayChangePassword = user.CanChangePassword();
        // The account server's round trip holds no cache lock.
        UnlockDbCache();
        CNBString text;
        const uint8_t status =
            LogonGlobalUser(userName.GetText(), logon.m_strPassword.GetText(), text);
        if (status != 0 && status != 148) {
            response->SetStatus(status == 71 ? 127 : status);
            if (IsWebSession()) {
                ReplaceLineBreaksForWeb(text);
            }
            response->SetMessageText(text.GetText());
            return response;
        }
        m_bLoggedOnAtKeyholm = true;
        m_bLoggedOffAtKeyholm = false;
        SetUserRecordID(user.GetRecordID());
        NameSessionAfter(user, true);
        response->m_strUserDisplayName = m_strUserDisplayName;
        ReadProjectName();
        response->m_strProjectName = m_strProjectName;
        RefreshDisplaySettings();
        SetUpSecurity();
        TrimHiddenIssueColumns();
        m_lookup.ReleaseBorrowedLists();
        m_nLogonRights = ComputeLogonRights();
        m_nClientLogonValue = logon.m_nClientLevel;
        response->m_nLogonFlags = m_nLogonRights;
        cache = GetNimbraDbCache();
        if (cache == nullptr) {
            response->SetStatus(106);
            SetUserRecordID(0);
            return response;
        }
        if (IsWebSession() || IsSoapSession()) {
            cache->GetLookup().BuildFieldLabelTokens(response->m_fieldDisplayNames.Make());
        } else {
            response->m_nUserId = GetUserRecordID();
            if (!FillClientSessionData(*response, *cache)) {
                response->SetStatus(106);
                SetUserRecordID(0);
                return response;
            }
            // A copy: the thread still changes the response after the lock is gone.
            cache->GetWorkflow().CopyTo(&response->m_workflow.Make());
            response->m_lexicon = user.GetLexiconInfo();
            if (auto* group = static_cast<CUserGroup*>(
                    cache->GetUserGroupList().FindItemByRecordID(user.GetGroupId()))) {
                response->m_deniedCommands.Make(4).CopyFrom(group->GetDeniedCommands());
                response->m_deniedGlobalRights.Make(4).ParseCommaList(
                    user.GetCommandsDenied().GetText());
                response->m_fieldSecurity.Own(group->GetFieldSecurityList().Clone());
                response->m_deniedEvents.Make(4).CopyFrom(group->GetDeniedEvents());
            }
        }
        if (status == 148) {
            LogForProject(kLogUnusualActivity,
                          "A user logging into the project from [%s] is required to change their "
                          "password.%s",
                          GetClientAddress().GetText(), "", m_strProjectName.GetText(),
                          userName.GetText());
            response->SetStatus(148);
        }
        response->Validate();
        return response;
    } catch (const SLogonRefusal& refusal) {
        LogForProject(kLogUnusualActivity, "A logon from [%s] was refused.%s",
                      GetClientAddress().GetText(), "", m_strProjectName.GetText(),
                      userName.GetText());
        response = std::make_unique<CNBRequestLogonResp>(request);
        response->CopyHeaderFrom(request);
        response->SetStatus(refusal.status);
        return response;
    } catch (...) {
        LogServerMessage(kLogError, "Exception encountered in a client logon attempt.");
        response = std::make_unique<CNBRequestLogonResp>(request);
        response->CopyHeaderFrom(request);
        response->SetStatus(16);
        return response;
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleHyperlinkLogonRequest(
    CNBRequest& request) {
    auto& logon = static_cast<CNBRequestHyperlinkLogon&>(request);
    auto response = std::make_unique<CNBRequestHyperlinkLogonResp>(request);
    response->CopyHeaderFrom(request);
    response->m_strHyperlinkKey = logon.m_strHyperlinkKey;
    const CNBString address = GetClientAddress();
    try {
        uint32_t projectId = 0;
        uint32_t linkId = 0;
        if (!ParseHyperlinkKeyText(logon.m_strHyperlinkKey.GetText(), projectId, linkId)) {
            throw SLogonRefusal{16};
        }
        m_nDatabaseId = static_cast<int32_t>(projectId);
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw SLogonRefusal{106};
        }
        m_strProjectName = cache->GetDbOptions().GetText(kOptProjectName);
        CDefectHyperlink link;
        if (!cache->FindDefectHyperlinkByKey(static_cast<int32_t>(linkId),
                                             logon.m_strHyperlinkKey.GetText(), link)) {
            UnlockDbCache();
            WaitAfterInvalidHyperlink();
            throw SLogonRefusal{174};
        }
        SetUserRecordID(link.GetUserId());
        auto* cached =
            static_cast<CUser*>(cache->GetUserList().FindItemByRecordID(link.GetUserId()));
        if (cached == nullptr) {
            throw SLogonRefusal{6};
        }
        CUser user;
        cached->CopyTo(user);
        if (!user.IsEnabled() || !user.IsActive()) {
            throw SLogonRefusal{108};
        }
        RefreshDisplaySettings();
        SetUpSecurity();
        if (!HasSecurityRight(132) || !HasSecurityRight(113)) {
            throw SLogonRefusal{5};
        }
        TrimHiddenIssueColumns();
        m_lookup.ReleaseBorrowedLists();
        cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw SLogonRefusal{106};
        }
        const CNBDbOptions& options = cache->GetDbOptions();
        const bool onlyOnce = options.GetFlag(kOptHyperlinkOnce);
        if (!options.GetFlag(kOptHyperlinkEnabled)) {
            throw SLogonRefusal{175};
        }
        CNBString userName = logon.m_strUserName;
        CNBString password = logon.m_strPassword;
        if (options.GetFlag(kOptHyperlinkLogin)) {
            if (userName.IsEmpty()) {
                if (options.GetFlag(kOptHyperlinkUserName)) {
                    response->m_strUserName = user.GetLoginName();
                }
                throw SLogonRefusal{176};
            }
            if (!(userName == user.GetLoginName())) {
                throw SLogonRefusal{179};
            }
        } else if (userName.IsEmpty()) {
            // The project's copy of the password; a copy holding none cannot
            // log on without the user's own.
            if (user.GetPassword().IsEmpty() || user.GetPassword() == kNoPasswordKept) {
                throw SLogonRefusal{176};
            }
            userName = user.GetLoginName();
            password = user.GetPassword();
        }
        UnlockDbCache();
        m_bMayChangePassword = user.CanChangePassword();
        CNBString text;
        const uint8_t status = LogonGlobalUser(userName.GetText(), password.GetText(), text);
        if (status != 0 && status != 148) {
            LogForProject(kLogWarning,
                          "Hyperlink login failed for client at %s and for user %s because ",
                          address.GetText(), userName.GetText(), m_strProjectName.GetText(),
                          userName.GetText());
            response->SetStatus(status == 3 || status == 4 ? 178 : status == 71 ? 127 : status);
            if (IsWebSession()) {
                ReplaceLineBreaksForWeb(text);
            }
            response->SetMessageText(text.GetText());
            SetUserRecordID(0);
            return response;
        }
        m_bLoggedOnAtKeyholm = true;
        m_bLoggedOffAtKeyholm = false;
        NameSessionAfter(user, false);
        ReadProjectName();
        response->m_nIssueId = link.GetDefectId();
        response->m_nOpenMode = HasSecurityRight(3) ? kHyperlinkOpenEdit : kHyperlinkOpenView;
        m_strLoginName = user.GetLoginName();
        if (status == 148) {
            LogForProject(kLogUnusualActivity,
                          "Hyperlink login failed for client at %s and for user %s because ",
                          address.GetText(), userName.GetText(), m_strProjectName.GetText(),
                          userName.GetText());
            response->SetStatus(148);
        }
        if (CNimbraDbCache* writable = GetNimbraDbCacheWithoutLock()) {
            if (onlyOnce) {
                CAdvDynamicArray ids(4);
                ids.AddUnique(link.GetRecordID());
                if (!writable->DeleteDefectHyperlinks(ids, true)) {
                    LogForProject(kLogWarning,
                                  "Hyperlink login failed to delete hyperlink after logon for "
                                  "client at %s.%s",
                                  address.GetText(), "", m_strProjectName.GetText(),
                                  userName.GetText());
                }
            } else {
                link.SetTimesUsed(link.GetTimesUsed() + 1);
                CHVDateTime now;
                now.SetNow();
                link.SetLastLogon(now);
                if (writable->UpdateDefectHyperlink(link, true) != 0) {
                    LogForProject(kLogWarning,
                                  "Hyperlink login failed to update hyperlink after logon for "
                                  "client at %s.%s",
                                  address.GetText(), "", m_strProjectName.GetText(),
                                  userName.GetText());
                }
            }
        }
        return response;
    } catch (const SLogonRefusal& refusal) {
        UnlockDbCache();
        SetUserRecordID(0);
        response->SetStatus(refusal.status);
        const char* user = logon.m_strUserName.GetText();
        const char* project = m_strProjectName.GetText();
        switch (refusal.status) {
            case 5:
                LogForProject(kLogUnusualActivity,
                              "Client at %s attempted to login with hyperlink disallowed by "
                              "command security.%s",
                              address.GetText(), "", project, user);
                break;
            case 6:
                LogForProject(kLogWarning,
                              "Client at %s attempted to login with hyperlink for an unknown "
                              "user.%s",
                              address.GetText(), "", project, user);
                break;
            case 106:
                LogForProject(kLogError, "Unable to obtain cache lock in %s for client %s.",
                              kHyperlinkLogin, address.GetText(), project, user);
                break;
            case 108:
                LogForProject(kLogWarning,
                              "Client at %s attempted to login with hyperlink for the inactive "
                              "user, %s.",
                              address.GetText(), user, project, user);
                break;
            case 174:
                LogForProject(kLogWarning,
                              "Client at %s attempted to login with an invalid hyperlink.%s",
                              address.GetText(), "", project, user);
                break;
            case 175:
                LogForProject(kLogWarning,
                              "Client at %s attempted to login with hyperlink disallowed because "
                              "hyperlink login is disabled.%s",
                              address.GetText(), "", project, user);
                break;
            case 179:
                LogForProject(kLogUnusualActivity, "%s - %s", "Hyperlink Logon Error",
                              "The username specified does not match the username of the user "
                              "the hyperlink is for.",
                              project, user);
                break;
            default:
                break;
        }
        return response;
    } catch (...) {
        UnlockDbCache();
        SetUserRecordID(0);
        CNBString text;
        text.Format(300, "Exception encountered in %s for client %s.", kHyperlinkLogin,
                    address.GetText());
        LogServerMessage(kLogError, text.GetText());
        response->SetStatus(16);
        return response;
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLogoffRequest(CNBRequest& request) {
    auto response = std::make_unique<CNBRequestResponse>(request);
    response->CopyHeaderFrom(request);
    try {
        UnlockDbCache();
        LogoffCurrentUserFromKeyholm(nullptr, true);
        RestoreIssueListFilter();
        RecordSessionEnd();
        if (GetNimbraDbCacheWithoutLock() != nullptr && GetUserRecordID() != 0) {
            ReleaseAllLocks();
        }
        response->Validate();
        SetUserRecordID(0);
        SetLoginText("Logged Out");
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered in %s for client %s.", "HandleLogoffRequest",
                    GetClientAddress().GetText());
        LogServerMessage(kLogError, text.GetText());
        response->SetStatus(16);
    }
    return response;
}
