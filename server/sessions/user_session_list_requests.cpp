// The list windows' requests: what a client may do with lists and the field
// labels (19), the records of a text export (101) and finding an issue by
// its number (26).

#include "common/log_hook.h"
#include "messages/lists/record_list_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/record_list.h"
#include "model/users/user_base.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

bool CNBUserSession::PrepareIssueSelection(CNBReportIssueSelection& selection) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    return cache != nullptr && selection.Prepare(GetUserRecordID(), *cache, &cache->GetLookup(), 0);
}

void CNBUserSession::VisibleIssueIds(const CAdvDynamicArray& ids, CAdvDynamicArray& visible) {
    visible.RemoveAllItems();
    CNBReportIssueSelection selection;
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !HasSecurityRight(2) || !PrepareIssueSelection(selection)) {
        return;
    }
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        const int32_t id = ids.GetValue(i);
        const auto* issue =
            static_cast<const CDefect*>(cache->GetDefectList().FindItemByRecordID(id));
        if (issue != nullptr && selection.PassesGroupRestriction(*issue)) {
            visible.AppendItem(static_cast<uint32_t>(id));
        }
    }
}

// ------------------------------------------------------------ 19

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetListAvailFlagsAndFieldLookupList(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestGetListAvailFlagsAndFieldLookupListResp>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw NBRaisedStatus{106};
        }
        auto& labels = response->m_displayNames.Make();
        BuildFieldLabelTokens(cache->GetLookup().GetLabels(), labels);
        response->m_nCommandMask = GetWebNavigationFlags();
        response->m_nGlobalUserRights = static_cast<int16_t>(GetGlobalUserRightsMask());
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to get a field lookup list because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleGetListAvailFlagsAndFieldLookupList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 101

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetExportRecordlistRequest(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestGetExportRecordList&>(request);
    auto response = StartResponse<CNBRequestGetExportRecordListResp>(request);
    try {
        const int32_t kind = get.GetKind();
        if (!HasSecurityRight(72) || (GetKindPermissionMask(kind) & 0x1) == 0) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw NBRaisedStatus{106};
        }
        CItemToZazizList* list = GetCacheList(kind);
        if (list == nullptr) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        CNBReportIssueSelection selection;
        if (kind == kItemKindDefect && !PrepareIssueSelection(selection)) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        auto table = std::make_unique<CNBRecordList>();
        table->SetRecordType(kind);
        CAdvDynamicArray& fields = get.GetFieldIds();
        bool columnsAdded = false;
        auto add = [&](const CItemToZaziz& record) {
            if (kind == kItemKindDefect &&
                !selection.PassesGroupRestriction(static_cast<const CDefect&>(record))) {
                return;
            }
            if (const auto* user = dynamic_cast<const CUserBase*>(&record)) {
                if (user->IsCustomer() != (kind == kItemKindCustomer)) {
                    return;
                }
            }
            auto cells = std::make_unique<CNBRecordListCells>();
            for (ArrayIndexT f = 1; f <= fields.GetCount(); ++f) {
                CNBFieldValue value;
                int32_t valueKind = 0;
                record.GetFieldValue(fields.GetValue(f), value, valueKind, &cache->GetLookup());
                if (!columnsAdded) {
                    table->AddColumn(fields.GetValue(f), valueKind);
                }
                cells->push_back(CNBItemListReportData::MakeCell(value, valueKind, kind));
            }
            columnsAdded = true;
            table->AddRow(record.GetRecordID(), 0, std::move(cells), true, 0, 0);
        };
        CAdvDynamicArray& ids = get.GetIds();
        if (ids.GetCount() > 0) {
            for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
                if (const CItemToZaziz* record = list->FindItemByRecordID(ids.GetValue(i))) {
                    add(*record);
                }
            }
        } else {
            for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                if (const CItemToZaziz* record = list->GetItemAt(i)) {
                    add(*record);
                }
            }
        }
        response->SetRecordList(std::move(table));
        AddResponseNotificationFlags(*response);
        response->PrepareBuffer();
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to get export record list because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleGetExportRecordlistRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 26

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDefectNumberToRecordNumberRequest(
    CNBRequest& request) {
    auto& find = static_cast<CNBReqGetGotoDefectInfo&>(request);
    auto response = StartResponse<CNBReqGetGotoDefectInfoResp>(request);
    Refuse(*response, 6);
    try {
        if (!HasSecurityRight(2)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw NBRaisedStatus{106};
        }
        CNBReportIssueSelection selection;
        if (!PrepareIssueSelection(selection)) {
            throw NBRaisedStatus{106};
        }
        CDefectList& issues = cache->GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            const CDefect* issue = issues.GetDefectAt(i);
            if (issue == nullptr) {
                continue;
            }
            const bool match = find.m_bByNumber ? issue->GetDefectNum() == find.m_nDefectNumber
                                                : issue->GetRecordID() == find.m_nRecordId;
            if (!match) {
                continue;
            }
            if (!selection.PassesGroupRestriction(*issue)) {
                Refuse(*response, 5,
                       "You do not have security access to view the specified record.");
                break;
            }
            response->m_nRecordId = issue->GetRecordID();
            response->m_nCommandFlags =
                static_cast<int16_t>(GetKindPermissionMask(kItemKindDefect));
            if (!issue->IsEditAllowed(&m_security, GetUserRecordID())) {
                response->m_nCommandFlags &= ~kGotoMayEdit;
            }
            Refuse(*response, 0);
            break;
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to get a defect number because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleDefectNumberToRecordNumberRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
