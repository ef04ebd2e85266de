// What a list window does to its selected records one by one: delete them
// (18), delete issue history (123), turn users into customers and back
// (32), activate or inactivate people (33) and duplicate (31). A failure on
// one record of several marks the answer and the others go on.

#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_display_name.h"
#include "model/filters/defect_filter.h"
#include "model/items/electronic_signature.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/app/user_session_mgr.h"

using namespace nb_user_session;

namespace {

constexpr char kLockedText[] =
    "Not all the selected items could be deleted because one or more records were locked by "
    "another user.";
constexpr char kUserLoggedOnText[] =
    "Not all the selected items could be deleted because one or more of the selected users are "
    "currently logged into the system.";
constexpr char kUserLoggedOnOrLockedText[] =
    "Not all the selected items could be deleted because one or more of the selected users are "
    "currently logged into the system, or were locked by another user.";
constexpr char kDeleteSecurityText[] =
    "Not all of the selected items could be deleted due to security restrictions.";
constexpr char kDuplicateSecurityText[] =
    "Not all of the selected items could be duplicated due to security restrictions.";
constexpr char kHistorySignatureLog[] =
    "User %s tried to delete defect(s) historical information with an invalid electronic "
    "signature.";

struct NBOwnedShared {
    int32_t owner;
    int16_t access;
};

}  // namespace

void CNBUserSession::RecordSelectionFailure(CNBRequestResponse& response, int32_t code,
                                            const char* lockedText, int32_t selected) {
    CNBString text;
    const uint8_t status = GetRecordErrorText(code, text);
    Refuse(response, status, status == 22 && lockedText != nullptr ? lockedText : text.GetText());
    if (selected > 1) {
        response.SetStatus(18);
    }
}

bool CNBUserSession::MayTouchSharedRecord(int32_t owner, int16_t access, int32_t ownRight,
                                          int32_t otherRight) {
    if (owner == GetUserRecordID()) {
        return HasSecurityRight(ownRight);
    }
    return HasSecurityRight(otherRight) && IsSharedWithSessionUser(access, owner);
}

// ------------------------------------------------------------ 18

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDeleteRecordsRequest(
    CNBRequest& request) {
    auto& remove = static_cast<CNBRequestDeleteRecords&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        DeleteRecords(remove, *response);
        UnlockDbCache();
        ProcessChangeNotifications();
    } catch (...) {
        LogHandlerException("HandleDeleteRecordsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

void CNBUserSession::DeleteRecords(CNBRequestDeleteRecords& remove, CNBRequestResponse& response) {
    const int32_t kind = remove.GetKind();
    struct Right {
        int32_t kind;
        int32_t right;
        int32_t orRight;
    };
    static constexpr Right kRights[] = {
        {kItemKindDefect, 4, 4},      {kItemKindUser, 8, 8},     {kItemKindCustomer, 59, 59},
        {kItemKindUserGroup, 12, 12}, {kItemKindSystem, 17, 17}, {kItemKindDefectFilter, 85, 21},
        {kItemKindReport, 90, 25},    {kItemKindTask, 45, 45},   {kItemKindLink, 141, 141},
    };
    const Right* right = nullptr;
    for (const Right& r : kRights) {
        right = r.kind == kind ? &r : right;
    }
    if (right == nullptr) {
        Refuse(response, 6);
        return;
    }
    if (!HasSecurityRight(right->right) && !HasSecurityRight(right->orRight)) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    if (GetNimbraDbCache() == nullptr) {
        return;
    }
    CAdvDynamicArray ids(4);
    if (kind == kItemKindDefect) {
        // Ids from the client: only issues the user's group may see.
        VisibleIssueIds(remove.GetIds(), ids);
    } else {
        ids.CopyFrom(remove.GetIds());
    }
    std::unique_ptr<CElectronicSignature> signature;
    if (kind == kItemKindDefect) {
        uint8_t status = 0;
        signature =
            ValidateElectronicSignature(remove.GetSignature(), kHistorySignatureLog, status);
        if (status != 0) {
            Refuse(response, status, kProcessingErrorText);
            return;
        }
    }
    // Who may delete each filter or report and each report's kind, read
    // before the deletions give up the read lock.
    std::vector<bool> allowed;
    std::vector<int16_t> reportKinds;
    const bool filters = kind == kItemKindDefectFilter;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        const CItemToZaziz* item = FindRecordOfKind(kind, ids.GetValue(i));
        NBOwnedShared owned{0, kFilterSharedWithEveryone};
        int16_t reportKind = 0;
        if (const auto* filter = dynamic_cast<const CFilterBase*>(item)) {
            owned = {filter->GetOwnerId(), filter->GetAccessStat()};
        } else if (const auto* report = dynamic_cast<const CReport*>(item)) {
            owned = {report->GetOwnerId(), report->GetAccessStat()};
            reportKind = report->GetReportKind();
        }
        allowed.push_back(
            MayTouchSharedRecord(owned.owner, owned.access, filters ? 85 : 90, filters ? 21 : 25));
        reportKinds.push_back(reportKind);
    }
    CNBUserSessionMgr* manager = GetUserSessionMgr();
    UnlockDbCache();
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    const int32_t selected = static_cast<int32_t>(ids.GetCount());
    bool refusedForSecurity = false;
    for (ArrayIndexT i = ids.GetCount(); i >= 1; --i) {
        const int32_t id = ids.GetValue(i);
        int32_t result = 0;
        const char* lockedText = kLockedText;
        switch (kind) {
            case kItemKindUser:
            case kItemKindCustomer:
                if (manager != nullptr && manager->FindUserSessionUsingUserRecordID(
                                              id, m_nDatabaseId, false, false, false) != 0) {
                    Refuse(response, 22, kUserLoggedOnText);
                    continue;
                }
                result = cache->DeleteUserRecord(id, GetUserRecordID());
                lockedText = response.GetStatus() == 22 ? kUserLoggedOnOrLockedText : nullptr;
                break;
            case kItemKindDefect:
                result = cache->DeleteDefectRecord(id, GetUserRecordID(), signature.get());
                break;
            case kItemKindDefectFilter:
            case kItemKindReport: {
                if (!allowed[i - 1]) {
                    if (!refusedForSecurity) {
                        Refuse(response, 18, kDeleteSecurityText);
                        refusedForSecurity = true;
                    }
                    continue;
                }
                result =
                    filters ? cache->DeleteFilter(id) : cache->DeleteReport(id, reportKinds[i - 1]);
                break;
            }
            case kItemKindLink:
                result = cache->DeleteLinkRecord(id);
                if (result != 0) {
                    RecordSelectionFailure(response, result, kLockedText, 1);
                    result = 0;
                }
                break;
            case kItemKindSystem:
                result = cache->DeleteTestConfig(id);
                break;
            case kItemKindTask:
                if (id < 0) {
                    Refuse(response, 18,
                           "You cannot delete %DFLP_L% from the workbook. %DFUP_L% can only be "
                           "deleted from the %DFUP_L% list window.");
                    continue;
                }
                result = cache->DeleteTask(id);
                DropShownList(kItemKindTask);
                break;
            case kItemKindUserGroup:
                result = cache->DeleteUserGroupRecord(id, GetUserRecordID());
                break;
            default:
                break;
        }
        if (result != 0) {
            RecordSelectionFailure(response, result, lockedText, selected);
        }
    }
}

void CNBUserSession::ProcessChangeNotifications() {
    if (IsWebSession()) {
        ProcessChangeNotificationsForWebSession();
    } else {
        ProcessChangeNotificationsForNonWebSession();
    }
}

// ------------------------------------------------------------ 123

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDeleteDefectHistoryLogRequest(
    CNBRequest& request) {
    auto& remove = static_cast<CNBRequestDeleteDefectHistoryLog&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        DeleteDefectHistory(remove, *response);
        UnlockDbCache();
        ProcessChangeNotifications();
    } catch (...) {
        LogHandlerException("HandleDeleteDefectHistoryLogRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

void CNBUserSession::DeleteDefectHistory(CNBRequestDeleteDefectHistoryLog& remove,
                                         CNBRequestResponse& response) {
    if (!HasSecurityRight(108)) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    CHVDate cutoff = remove.m_date;
    if (!remove.m_strDate.IsEmpty() && !cutoff.ParseText(remove.m_strDate.GetText())) {
        Refuse(response, 11, "The specified date is invalid");
        return;
    }
    if (GetNimbraDbCache() == nullptr) {
        return;
    }
    uint8_t status = 0;
    std::unique_ptr<CElectronicSignature> signature =
        ValidateElectronicSignature(remove.m_signature.Get(), kHistorySignatureLog, status);
    if (status != 0) {
        Refuse(response, status, kProcessingErrorText);
        return;
    }
    const CHVBaseDateTime* limit = remove.m_bLimitByDate ? &cutoff : nullptr;
    CAdvDynamicArray ids(4);
    if (remove.m_nScope == 1) {
        VisibleIssueIds(remove.m_defectIds, ids);
    }
    UnlockDbCache();
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    switch (remove.m_nScope) {
        case 1: {
            const int32_t selected = static_cast<int32_t>(ids.GetCount());
            for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
                const int32_t id = ids.GetValue(i);
                const int32_t result = id == -1
                                           ? 0
                                           : cache->DeleteDefectHistoryForDefect(
                                                 GetUserRecordID(), id, signature.get(), limit);
                if (result != 0) {
                    RecordSelectionFailure(response, result, nullptr, selected);
                }
            }
            break;
        }
        case 2:
            if (cache->DeleteHistoryOfClosedDefects(GetUserRecordID(), signature.get(), limit)) {
                RecordSelectionFailure(response, 1, nullptr, 1);
            }
            break;
        case 3: {
            const int32_t result =
                cache->DeleteAllDefectHistory(GetUserRecordID(), signature.get(), limit);
            if (result != 0) {
                RecordSelectionFailure(response, result, nullptr, 1);
            }
            break;
        }
        default:
            RecordSelectionFailure(response, 1, nullptr, 1);
            break;
    }
}

// ------------------------------------------------------------ 32

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleToggleUserCustomerRequest(
    CNBRequest& request) {
    auto& toggle = static_cast<CNBRequestToggleUserCustomer&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (!HasSecurityRight(toggle.m_bToCustomers ? 65 : 66)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        UnlockDbCache();
        for (ArrayIndexT i = toggle.m_recordIds.GetCount(); i >= 1; --i) {
            ToggleUserCustomer(toggle.m_recordIds.GetValue(i), toggle.m_bToCustomers, *response);
        }
        UnlockDbCache();
        ProcessChangeNotifications();
    } catch (...) {
        LogHandlerException("HandleToggleUserCustomerRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

void CNBUserSession::ToggleUserCustomer(int32_t id, bool toCustomer, CNBRequestResponse& response) {
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    if (cache == nullptr || !cache->GetRecordLockForUserSession(
                                id, kItemKindUser, GetUserRecordID(), GetSessionID(), nullptr)) {
        Refuse(response, 18, "Error getting DB Lock.");
        return;
    }
    // The lock goes on every path: the save releases it only when it stores.
    struct NBLockRelease {
        CNimbraDbCache* cache;
        int32_t id;
        int32_t session;
        ~NBLockRelease() { cache->ReleaseRecordLock(id, kItemKindUser, session); }
    } release{cache, id, GetSessionID()};
    std::unique_ptr<CUser> copy;
    if (CNimbraDbCache* locked = GetNimbraDbCache()) {
        if (const auto* user =
                static_cast<const CUser*>(locked->GetUserList().FindItemByRecordID(id))) {
            copy = user->CreateCopy();
        }
    }
    UnlockDbCache();
    if (copy == nullptr) {
        return;
    }
    copy->SetCustomer(toCustomer);
    if (copy->IsGlobal()) {
        CNBString text;
        const uint8_t status = SaveGlobalUser(*copy, &text, nullptr);
        if (status != 0) {
            Refuse(response, status, text.GetText());
            return;
        }
    }
    const int32_t result = cache->SaveUserRecord(*copy, GetSessionID(), nullptr, false);
    if (result != 0) {
        RecordSelectionFailure(response, result, nullptr, 2);
    }
}

// ------------------------------------------------------------ 33

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleChangeActivationRequest(
    CNBRequest& request) {
    auto& change = static_cast<CNBRequestChangeActivation&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        ChangeActivation(change, *response);
        UnlockDbCache();
        ProcessChangeNotifications();
    } catch (...) {
        LogHandlerException("HandleChangeActivationRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

void CNBUserSession::ChangeActivation(CNBRequestChangeActivation& change,
                                      CNBRequestResponse& response) {
    // Another kind is refused outright: nothing is changed as if it were users.
    if (change.m_nKind != kItemKindUser && change.m_nKind != kItemKindCustomer) {
        Refuse(response, 11, kInvalidParametersText);
        return;
    }
    if (!HasSecurityRight(73) && !HasSecurityRight(74)) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    if (GetNimbraDbCache() == nullptr) {
        Refuse(response, 16, kProcessingErrorText);
        return;
    }
    const bool active = change.m_nActivation == 1 || change.m_nActivation == 3;
    for (ArrayIndexT i = change.m_ids.GetCount(); i >= 1; --i) {
        const int32_t id = change.m_ids.GetValue(i);
        CNimbraDbCache* cache = GetNimbraDbCache();
        const auto* user =
            cache != nullptr
                ? static_cast<const CUser*>(cache->GetUserList().FindItemByRecordID(id))
                : nullptr;
        if (user == nullptr) {
            RecordSelectionFailure(response, 1, nullptr, 2);
            continue;
        }
        if (!HasSecurityRight(user->IsCustomer() ? 74 : 73)) {
            Refuse(response, 5, kInsufficientRightsText);
            continue;
        }
        UnlockDbCache();
        const int32_t result =
            GetNimbraDbCacheWithoutLock()->ChangeUserActivation(id, active, GetUserRecordID());
        if (result != 0) {
            RecordSelectionFailure(response, result, nullptr, 2);
        }
    }
}

// ------------------------------------------------------------ 31

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDuplicateRecordsRequest(
    CNBRequest& request) {
    auto& duplicate = static_cast<CNBRequestDuplicateRecords&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        DuplicateRecords(duplicate, *response);
        UnlockDbCache();
        ProcessChangeNotifications();
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to duplicate a record because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleDuplicateRecordsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

void CNBUserSession::DuplicateRecords(CNBRequestDuplicateRecords& duplicate,
                                      CNBRequestResponse& response) {
    CNimbraDbCache* locked = GetNimbraDbCache();
    if (locked == nullptr) {
        throw NBRaisedStatus{106};
    }
    CFieldDisplayNameLookupList labels;
    BuildFieldLabelTokens(locked->GetLookup().GetLabels(), labels);
    const int32_t kind = duplicate.GetKind();
    struct Right {
        int32_t kind;
        int32_t right;
        int32_t orRight;
    };
    static constexpr Right kRights[] = {
        {kItemKindUser, 50, 50},         {kItemKindCustomer, 55, 55},  {kItemKindDefect, 49, 49},
        {kItemKindDefectFilter, 86, 53}, {kItemKindReport, 92, 54},    {kItemKindSystem, 52, 52},
        {kItemKindTask, 42, 42},         {kItemKindUserGroup, 51, 51},
    };
    const Right* right = nullptr;
    for (const Right& r : kRights) {
        right = r.kind == kind ? &r : right;
    }
    if (right == nullptr) {
        Refuse(response, 6);
        return;
    }
    if (right->right != -1 && !HasSecurityRight(right->right) &&
        !HasSecurityRight(right->orRight)) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    CAdvDynamicArray ids(4);
    std::unique_ptr<CElectronicSignature> signature;
    if (kind == kItemKindDefect) {
        VisibleIssueIds(duplicate.GetIds(), ids);
        uint8_t status = 0;
        signature = ValidateElectronicSignature(
            duplicate.GetSignature(),
            "User %s tried to duplicate a defect with an invalid electronic signature.", status);
        if (status != 0) {
            Refuse(response, status, kProcessingErrorText);
            return;
        }
    } else {
        ids.CopyFrom(duplicate.GetIds());
    }
    const int32_t selected = static_cast<int32_t>(ids.GetCount());
    for (ArrayIndexT i = ids.GetCount(); i >= 1; --i) {
        const int32_t id = ids.GetValue(i);
        if (kind == kItemKindTask && id < 0) {
            CNBString text(
                "One or more tasks were not duplicated because they are %DFLP_L%. You must "
                "duplicate %DFLP_L% from the %DFLS_L% list window.");
            labels.ReplaceTokens(text);
            Refuse(response, 18, text.GetText());
            continue;
        }
        const CItemToZaziz* item = FindRecordOfKind(kind, id);
        if (item == nullptr) {
            if (kind == kItemKindTask) {
                Refuse(response, 6);
            }
            continue;
        }
        std::unique_ptr<CItemToZaziz> copy = item->Clone();
        if (copy == nullptr) {
            continue;
        }
        copy->SetRecordID(-1);
        if (!PrepareDuplicate(kind, *item, *copy, signature.get(), response)) {
            continue;
        }
        UnlockDbCache();
        const int32_t result = SaveDuplicate(kind, *copy);
        if (result != 0) {
            RecordSelectionFailure(response, result, nullptr, 2);
        }
        if (kind == kItemKindDefect) {
            const int32_t position = static_cast<int32_t>(i);
            const double share = (selected - position + 1) * 100.0 / selected;
            if (position == selected || position % 5 == 0) {
                CNBString progress;
                progress.Format(100, "Duplicating %%DFLM_L%%... %3.0f%% complete.", share);
                labels.ReplaceTokens(progress);
                if (share > 0.0 && !SendProgressText(progress.GetText())) {
                    Refuse(response, 18);
                    SetFlag(kFlagEndsWithConnection, true);
                    return;
                }
            }
            if (HasFlag(kFlagLogoffRequested)) {
                Refuse(response, 18, kSessionDroppedText);
                return;
            }
        }
        GetNimbraDbCache();
    }
}

bool CNBUserSession::PrepareDuplicate(int32_t kind, const CItemToZaziz& original,
                                      CItemToZaziz& copy, const CElectronicSignature* signature,
                                      CNBRequestResponse& response) {
    switch (kind) {
        case kItemKindUser:
        case kItemKindCustomer: {
            auto& user = static_cast<CUser&>(copy);
            user.SetLoginName("");
            user.SetPassword("");
            user.SetGlobal(false);
            user.SetEnabled(true);
            return true;
        }
        case kItemKindDefect: {
            auto& issue = static_cast<CDefect&>(copy);
            issue.SetCreationMethod(kDefectAddedByDuplication);
            issue.ResetLinkState();
            issue.SetElectronicSignature(signature != nullptr ? signature->CreateCopy(false)
                                                              : nullptr);
            return true;
        }
        case kItemKindDefectFilter:
        case kItemKindReport: {
            const bool filter = kind == kItemKindDefectFilter;
            const int32_t owner = filter ? static_cast<const CFilterBase&>(original).GetOwnerId()
                                         : static_cast<const CReport&>(original).GetOwnerId();
            const int16_t access = filter
                                       ? static_cast<const CFilterBase&>(original).GetAccessStat()
                                       : static_cast<const CReport&>(original).GetAccessStat();
            if (!MayTouchSharedRecord(owner, access, filter ? 86 : 92, filter ? 53 : 54)) {
                Refuse(response, 18, kDuplicateSecurityText);
                return false;
            }
            if (filter) {
                auto& copied = static_cast<CFilterBase&>(copy);
                if (!HasSecurityRight(82)) {
                    copied.SetAccessStat(3);
                }
            } else {
                auto& report = static_cast<CReport&>(copy);
                if (!HasSecurityRight(87)) {
                    report.SetAccessStat(3);
                }
                // Columns and charts are stored anew with the copy.
                if (CReportColumnFormatList* columns = report.GetColumnFormatList()) {
                    for (ArrayIndexT c = 1; c <= columns->GetCount(); ++c) {
                        columns->GetItemAt(c)->SetRecordID(-1);
                    }
                }
                if (auto* graphing = dynamic_cast<CGraphingReport*>(&report)) {
                    CReportChartList& charts = graphing->GetChartList();
                    for (ArrayIndexT c = 1; c <= charts.GetCount(); ++c) {
                        charts.GetItemAt(c)->SetRecordID(-1);
                    }
                }
            }
            return true;
        }
        case kItemKindUserGroup:
            static_cast<CUserGroup&>(copy).SetMemberIds(std::make_unique<CAdvDynamicArray>(4));
            return true;
        default:
            return true;
    }
}

int32_t CNBUserSession::SaveDuplicate(int32_t kind, const CItemToZaziz& copy) {
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    if (cache == nullptr) {
        return 1;
    }
    switch (kind) {
        case kItemKindUser:
        case kItemKindCustomer:
            return cache->DuplicateUserRecord(static_cast<const CUser&>(copy), GetSessionID(),
                                              nullptr);
        case kItemKindDefect:
            return cache->SaveDefectRecord(static_cast<const CDefect&>(copy), GetUserRecordID(),
                                           GetSessionID(), nullptr);
        case kItemKindDefectFilter:
            return cache->DuplicateFilterRecord(static_cast<const CFilter&>(copy),
                                                GetUserRecordID(), GetSessionID(), nullptr);
        case kItemKindReport:
            return cache->SaveReportWithUniqueName(static_cast<const CReport&>(copy),
                                                   GetUserRecordID(), GetSessionID(), nullptr);
        case kItemKindSystem:
            return cache->DuplicateTestConfigRecord(static_cast<const CSystem&>(copy),
                                                    GetSessionID(), nullptr);
        case kItemKindTask:
            return cache->SaveTask(static_cast<const CTask&>(copy), GetSessionID(), nullptr);
        case kItemKindUserGroup:
            return cache->DuplicateUserGroupRecord(static_cast<const CUserGroup&>(copy),
                                                   GetSessionID(), nullptr);
        default:
            return 1;
    }
}
