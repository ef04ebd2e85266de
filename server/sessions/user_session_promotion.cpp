// Turning project users into global users that the account server keeps:
// promote one (208, with the list of candidates of 209) or add many global
// users to the project (213 lists them, 214 adds them).

#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "messages/message_texts.h"
#include "messages/workflow/workflow_messages.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

constexpr char kPromoteBusyText[] = "Unable to promote a user because the server was busy.";
constexpr char kAddGlobalBusyText[] = "Unable to add global user because the server was busy.";

}  // namespace

bool CNBUserSession::MayManageGlobalUsers(bool customers, bool adding) const {
    const int32_t right = customers ? (adding ? 56 : 58) : (adding ? 5 : 7);
    return m_security.HasAnyGlobalUserRight() && HasSecurityRight(right);
}

bool CNBUserSession::IsProjectLoginName(const CHVUser& global) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    return cache != nullptr &&
           cache->GetUserList().FindUserByLoginName(global.GetLoginName().GetText()) != nullptr;
}

uint8_t CNBUserSession::StartGlobalUserList(int32_t recordType, bool adding, bool& customers) {
    if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
        throw NBRaisedStatus{106};
    }
    customers = recordType == kItemKindCustomer;
    if (!customers && recordType != kItemKindUser) {
        return 11;
    }
    return MayManageGlobalUsers(customers, adding) ? 0 : 5;
}

void CNBUserSession::ForEachFreeGlobalUser(bool customers,
                                           const std::function<void(const CHVUser&)>& take) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    const CHVUserList* globals = cache != nullptr ? cache->GetGlobalUsers() : nullptr;
    if (globals == nullptr) {
        return;
    }
    for (ArrayIndexT i = 1; i <= globals->GetCount(); ++i) {
        const CHVUser* global = globals->GetUserAt(i);
        if (global != nullptr && global->IsCustomer() == customers &&
            !IsProjectLoginName(*global)) {
            take(*global);
        }
    }
}


// ------------------------------------------------------------ 208

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandlePromoteUser(CNBRequest& request) {
    auto& promote = static_cast<CNBRequestPromoteUser&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        PromoteUser(promote, *response);
        UnlockDbCache();
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kPromoteBusyText);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandlePromoteUser");
        Refuse(*response, 16, kProcessingErrorText);
    }
    response->Validate();
    return response;
}

void CNBUserSession::PromoteUser(CNBRequestPromoteUser& promote, CNBRequestResponse& response) {
    if (GetNimbraDbCache() == nullptr) {
        throw NBRaisedStatus{106};
    }
    const auto* stored =
        dynamic_cast<const CUser*>(FindCacheRecord(kItemKindUser, promote.m_nUserId));
    if (stored == nullptr || stored->IsDeleted()) {
        Refuse(response, 6);
        return;
    }
    const bool customer = stored->IsCustomer();
    if (!MayManageGlobalUsers(customer, false)) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    const int32_t kind = customer ? kItemKindCustomer : kItemKindUser;
    uint8_t status = 0;
    auto* user = dynamic_cast<CUser*>(SetEditingRecord(kind, promote.m_nUserId, true, &status));
    if (user == nullptr || status != 0) {
        Refuse(response, status != 0 ? status : 6);
        return;
    }
    if (!HoldsEditRecordLock()) {
        // Another session edits the user: its save would undo the promotion.
        SetEditingRecord(0, nullptr);
        Refuse(response, 12, "Record not locked error.");
        return;
    }
    CNBString message;
    if (promote.m_nGlobalUserId == kNewGlobalUserId) {
        user->SetGlobal(true);
        user->SetLoginName(promote.m_strLoginName.GetText());
        user->SetMustChangePassword(true);
        // The account server makes a new account of a user without an id.
        const int32_t recordId = user->GetRecordID();
        user->SetRecordID(-1);
        status = SaveGlobalUser(*user, &message, nullptr);
        user->SetRecordID(recordId);
        if (status != 0) {
            // Not saved: the copy must not go on as a global user.
            SetEditingRecord(0, nullptr);
            Refuse(response, status, message.GetText());
            return;
        }
    } else {
        CNimbraDbCache* cache = GetNimbraDbCache();
        ArrayIndexT index = 0;
        const CHVUser* global =
            cache != nullptr && cache->GetGlobalUsers() != nullptr
                ? cache->GetGlobalUsers()->FindUserByRecordID(promote.m_nGlobalUserId, index)
                : nullptr;
        if (global == nullptr) {
            SetEditingRecord(0, nullptr);
            Refuse(response, 6);
            return;
        }
        user->SetGlobal(true);
        user->TakeGlobalUserData(global, true);
    }
    UnlockDbCache();
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    const int32_t result =
        cache != nullptr ? cache->SaveUserRecord(*user, GetSessionID(), nullptr, false) : 1;
    if (result != 0) {
        const uint8_t failure = GetRecordErrorText(result, message);
        Refuse(response, failure, message.GetText());
        return;
    }
    if (user->GetRecordID() == GetUserRecordID()) {
        RefreshOwnUserState();
    }
}

void CNBUserSession::RefreshOwnUserState() {
    SetUpSecurity();
    RefreshDisplaySettings();
    UnlockDbCache();
}

// ------------------------------------------------------------ 209

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditPromoteUser(CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditPromoteUser&>(request);
    auto response = StartResponse<CNBRequestLoadEditPromoteUserResp>(request);
    try {
        bool customers = false;
        const uint8_t refused = StartGlobalUserList(load.m_nRecordType, false, customers);
        CNimbraDbCache* cache = GetNimbraDbCache();
        auto* user =
            refused == 0 && cache != nullptr
                ? dynamic_cast<CUser*>(cache->GetUserList().FindItemByRecordID(load.m_nUserId))
                : nullptr;
        if (refused != 0 || user == nullptr) {
            Refuse(*response, refused != 0 ? refused : 6,
                   refused == 11  ? kInvalidParametersText
                   : refused == 5 ? kInsufficientRightsText
                                  : "");
            response->Validate();
            return response;
        }
        const int16_t order = m_displaySettings.GetNameOrder();
        CNBString wanted;
        user->GetFullName(wanted, order);
        CNBSortedItems candidates;
        bool matched = false;
        ForEachFreeGlobalUser(customers, [&](const CHVUser& global) {
            CNBString name;
            global.GetFullName(name, order);
            matched = matched || name.CompareString(wanted, false) == 0;
            candidates.Add(global.GetRecordID(), name.GetText());
        });
        CNBDropdownData& list = response->m_globalUsers;
        list.AddItemsSorted(candidates);
        list.SetSelection(matched ? list.FindIndexByText(wanted) : -1);
        list.InsertItem(1, kNewGlobalUserId, NewGlobalUserItemText(load.m_nRecordType));
        if (!matched) {
            list.SetSelection(1);
        }
        response->m_user.Lend(user);
        FinishLentResponse(*response, "HandleLoadEditPromoteUser");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kPromoteBusyText);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditPromoteUser");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 213

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditAddGlobalUser(
    CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditAddGlobalUser&>(request);
    auto response = StartResponse<CNBRequestLoadEditAddGlobalUserResp>(request);
    try {
        bool customers = false;
        const uint8_t refused = StartGlobalUserList(load.m_nRecordType, true, customers);
        if (refused != 0) {
            Refuse(*response, refused,
                   refused == 11 ? kInvalidParametersText : kInsufficientRightsText);
        } else {
            const int16_t order = m_displaySettings.GetNameOrder();
            CNBSortedItems candidates;
            ForEachFreeGlobalUser(customers, [&](const CHVUser& global) {
                if (global.IsDeleted() || (!load.m_bIncludeInactive && !global.IsEnabled())) {
                    return;
                }
                CNBString text;
                global.GetFullName(text, order);
                text.Append(" [");
                text.AppendString(global.GetLoginName());
                text.Append("] [");
                const CEmail* mail = global.GetEmails().GetEntry(1);
                if (mail != nullptr && !mail->GetText().IsEmpty()) {
                    text.AppendString(mail->GetText());
                } else {
                    text.Append(" ");
                }
                text.Append("] ");
                candidates.Add(global.GetRecordID(), text.GetText());
            });
            response->m_globalUsers.AddItemsSorted(candidates);
        }
        FinishLentResponse(*response, "HandleLoadEditAddGlobalUser");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kAddGlobalBusyText);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditAddGlobalUser");
        Refuse(*response, 16, kProcessingErrorText);
    }
    UnlockDbCache();
    return response;
}

// ------------------------------------------------------------ 214

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveAddGlobalUsers(CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveAddGlobalUsers&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (!MayManageGlobalUsers(false, true) && !MayManageGlobalUsers(true, true)) {
            Refuse(*response, 5, kInsufficientRightsText);
        } else {
            AddGlobalUsers(save.m_globalUserIds, *response);
        }
        UnlockDbCache();
        ProcessChangeNotificationsForNonWebSession();
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kAddGlobalBusyText);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleSaveAddGlobalUsers");
        Refuse(*response, 16, kProcessingErrorText);
    }
    UnlockDbCache();
    response->Validate();
    return response;
}

void CNBUserSession::AddGlobalUsers(const CAdvDynamicArray& ids, CNBRequestResponse& response) {
    const auto count = static_cast<int32_t>(ids.GetCount());
    for (int32_t done = 1; done <= count; ++done) {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw NBRaisedStatus{106};
        }
        ArrayIndexT index = 0;
        const CHVUser* global =
            cache->GetGlobalUsers() != nullptr
                ? cache->GetGlobalUsers()->FindUserByRecordID(ids.GetValue(done), index)
                : nullptr;
        if (global != nullptr) {
            if (MayManageGlobalUsers(global->IsCustomer(), true)) {
                CUser user;
                user.TakeGlobalUserData(global, true);
                user.SetGlobal(true);
                user.SetRecordID(-1);
                UnlockDbCache();
                const int32_t result = cache->SaveUserRecord(user, GetSessionID(), nullptr, false);
                if (result != 0) {
                    CNBString message;
                    const uint8_t status = GetRecordErrorText(result, message);
                    Refuse(response, status, message.GetText());
                }
            } else {
                Refuse(response, 5, kInsufficientRightsText);
            }
        }
        UnlockDbCache();
        if (IsAddGlobalUsersProgressPoint(done)) {
            const double share = done * 100.0 / count;
            CNBString text;
            text.Format(100, kAddGlobalUsersProgressFormat, share);
            if (!SendProgressText(text.GetText())) {
                Refuse(response, 18);
                SetFlag(kFlagEndsWithConnection, true);
                text.Format(200, kAddGlobalUsersStoppedFormat, share);
                LogServerMessage(kLogUnusualActivity, text.GetText());
                return;
            }
        }
        if (done < count && HasFlag(kFlagLogoffRequested)) {
            Refuse(response, 18, kSessionDroppedText);
            return;
        }
    }
}
