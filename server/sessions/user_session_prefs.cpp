// The end of a record edit without a save (16), a user's own preferences
// over the edited own record (259) and their save (36), and the store of a
// user at the account server and in the project that every user save shares.

#include <algorithm>

#include "common/log_hook.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/message_texts.h"
#include "messages/settings/preference_messages.h"
#include "model/spelling/lexicon.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// The record-save code of a password the account server would refuse.
constexpr int32_t kPasswordTooLongCode = 21;
constexpr int32_t kMaxPasswordLength = 32;
constexpr int16_t kMaxRecordsPerPage = 1000;
// The load sends this for "include assignment in status" when the
// assignment field is hidden, so it stands for the stored value.
constexpr uint8_t kHiddenAssignmentValue = 2;

}  // namespace

// ------------------------------------------------------------ 16

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditRecordRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Whatever the request names, the current edit ends; the lock's
        // release writes the cache.
        UnlockDbCache();
        SetEditingRecord(0, nullptr);
        MarkUserEdit(0);
    } catch (...) {
        LogHandlerException("HandleCancelEditRecordRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 259 and 36

uint8_t CNBUserSession::ApplyPrefsUpdate(CNBRequest& request, CNBString& message) {
    auto* prefs = dynamic_cast<CNBRequestUpdateEditPrefs*>(&request);
    if (prefs == nullptr) {
        return 16;
    }
    auto* user = dynamic_cast<CUser*>(GetEditedRecordOfKind(kItemKindUser));
    if (user == nullptr || user->GetRecordID() != GetUserRecordID()) {
        return 7;
    }
    if (m_bMayChangePassword) {
        CNBString password(user->GetPassword());
        password.AssignUnlessPlaceholder(prefs->m_strPassword);
        // Refused before anything changes: the account server would refuse it at the save.
        if (password.GetLength() > kMaxPasswordLength) {
            return GetRecordErrorText(kPasswordTooLongCode, message);
        }
        user->SetPassword(password.GetText());
    }
    if (HasSecurityRight(111)) {
        CUserDisplaySettings& settings = user->GetDisplaySettings();
        settings.SetRecordsPerPage(
            std::clamp<int16_t>(prefs->m_nRecordsPerPage, 1, kMaxRecordsPerPage));
        settings.SetNameOrder(prefs->m_nNameOrder);
        if (prefs->m_nStateShowsAssignment != kHiddenAssignmentValue) {
            settings.SetAssignmentInStatus(prefs->m_nStateShowsAssignment != 0);
        }
        settings.SetGreyClosed(prefs->m_nGreyClosed != 0);
        settings.SetAfterAdd(prefs->m_nAfterAdd);
        settings.SetWebTimeZoneOption(prefs->m_nTimeZoneChoice);
        settings.SetWebTimeZoneOffset(prefs->m_nTimeOffset);
    }
    if (HasSecurityRight(135)) {
        CUserLexiconInfo& spelling = user->GetLexiconInfo();
        spelling.SetUserOptionBits(prefs->m_nSpellingOptions);
        spelling.SetLanguageId(prefs->m_nSpellingLanguage);
        spelling.SetLexiconSearch(prefs->m_nLexiconSearch);
    }
    return 0;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateEditPrefsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CNBString message;
        const uint8_t status = ApplyPrefsUpdate(request, message);
        if (status != 0) {
            Refuse(*response, status, message.GetText());
        }
    } catch (...) {
        LogHandlerException("HandleUpdateEditPrefsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditPrefsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CNBString message;
        uint8_t status = ApplyPrefsUpdate(request, message);
        if (status != 0) {
            Refuse(*response, status, message.GetText());
            return response;
        }
        auto* user = static_cast<CUser*>(GetEditingRecord());
        if (!HoldsEditRecordLock()) {
            Refuse(*response, 7);
            return response;
        }
        user->SetLexiconChanged(true);
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw NBRaisedStatus{106};
        }
        const auto* cached = dynamic_cast<const CUser*>(
            cache->GetUserList().FindItemByRecordID(user->GetRecordID()));
        std::unique_ptr<CUser> stored = cached != nullptr ? cached->CreateCopy() : nullptr;
        status = StoreUserRecord(*user, stored.get(), nullptr, false, message);
        if (status != 0) {
            Refuse(*response, status, message.GetText());
            return response;
        }
        RefreshOwnUserState();
        SetEditingRecord(0, nullptr);
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to save a user record because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleSaveEditPrefsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ user saves

uint8_t CNBUserSession::StoreUserRecord(CUser& user, const CUser* stored, const char* formerLogin,
                                        bool alone, CNBString& message) {
    // Neither the checks nor the account server run under this session's read lock.
    UnlockDbCache();
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    if (cache == nullptr) {
        return 106;
    }
    // The project's save would refuse a record this session does not hold
    // the lock of, and names taken by another user.
    constexpr int32_t kRecordNotLocked = 4;
    int32_t code =
        cache->IsRecordNewOrLockedByUserSession(user.GetRecordID(), kItemKindUser, GetSessionID())
            ? cache->ValidateUserRecordForSave(user)
            : kRecordNotLocked;
    if (code != 0) {
        return GetRecordErrorText(code, message);
    }
    if (user.IsGlobal()) {
        const uint8_t status = SaveGlobalUser(user, &message, formerLogin);
        if (status != 0) {
            return status;
        }
    }
    code = cache->SaveUserRecord(user, GetSessionID(), nullptr, alone);
    if (code == 0) {
        return 0;
    }
    const uint8_t failure = GetRecordErrorText(code, message);
    if (user.IsGlobal()) {
        // The account server took what the project did not: it gets the
        // stored user back under the login it now knows.
        bool restored = false;
        if (stored != nullptr && stored->IsGlobal()) {
            std::unique_ptr<CUser> before = stored->CreateCopy();
            const bool renamed =
                stored->GetLoginName().CompareString(user.GetLoginName(), true) != 0;
            CNBString ignored;
            restored = SaveGlobalUser(*before, &ignored,
                                      renamed ? user.GetLoginName().GetText() : nullptr) == 0;
        }
        CNBString text;
        text.Format(static_cast<int32_t>(user.GetLoginName().GetLength()) + 160,
                    restored ? nb_edit_piece_texts::kAccountServerUserRestored
                             : nb_edit_piece_texts::kAccountServerUserKept,
                    user.GetLoginName().GetText());
        LogServerMessage(kLogError, text.GetText());
    }
    return failure;
}
