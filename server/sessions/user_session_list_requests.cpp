// The list windows' requests: what a client may do with lists and the field
// labels (19), the records of a text export (101) and finding an issue by
// its number (26).

#include <algorithm>
#include <cstdlib>

#include "common/log_hook.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "messages/lists/record_list_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_base.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

// Returns false both when there is no cache and when the selection cannot be prepared, so a caller
// can't tell the two apart from the result. Call it before the first PassesGroupRestriction on a
// selection. The selection is prepared for the session's own user record, so it must not be reused
// for another user.
bool CNBUserSession::PrepareIssueSelection(CNBReportIssueSelection& selection) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    return cache != nullptr && selection.Prepare(GetUserRecordID(), *cache, &cache->GetLookup(), 0);
}

// Copies to visible those ids whose issue is in the cache and passes the group restriction for
// this user. Order and duplicates are kept: 7, 3, 7 stays 7, 3, 7 if both issues pass. The two
// arguments must be different arrays, because visible is emptied before ids is read.
void CNBUserSession::VisibleIssueIds(const CAdvDynamicArray& ids, CAdvDynamicArray& visible) {
    visible.RemoveAllItems();
    CNBReportIssueSelection selection;
    CNimbraDbCache* cache = GetNimbraDbCache();
    // Every failure here leaves visible empty, so a missing cache or a missing right looks to the
    // caller like a list with no visible issues.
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
    // The response is made outside the try block so that both catch blocks still have it to
    // refuse.
    auto response = StartResponse<CNBRequestGetListAvailFlagsAndFieldLookupListResp>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            // Caught below in this same function: the thrown number becomes the status of the
            // response, and the log gets the busy message instead of the general exception entry.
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
    // Builds a table with one row for each accepted record and one cell for each requested field.
    // Both rights tests come before any record is touched: right 72 for exporting at all, and bit
    // 0x1 of the kind's permission mask for this kind.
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
        // Only issues need a selection. For every other kind it stays unprepared, which is why the
        // lambda below tests the kind before it asks the selection anything.
        if (kind == kItemKindDefect && !PrepareIssueSelection(selection)) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        auto table = std::make_unique<CNBRecordList>();
        table->SetRecordType(kind);
        CAdvDynamicArray& fields = get.GetFieldIds();
        // A column needs its value kind, and that comes back only from GetFieldValue, so the first
        // accepted record defines the columns. With fields 3 and 7, the first record adds two
        // columns and two cells, and later records add two cells only. If no record is accepted,
        // the table has no columns at all.
        bool columnsAdded = false;
        // Both the path by ids and the path over the whole list go through this lambda, so a
        // record named by the client meets the same restrictions as one found by walking the list.
        // A record turned away returns before columnsAdded changes, leaving the columns to the
        // next one.
        auto add = [&](const CItemToZaziz& record) {
            if (kind == kItemKindDefect &&
                !selection.PassesGroupRestriction(static_cast<const CDefect&>(record))) {
                return;
            }
            // Users and customers share the class CUserBase, and the customer flag must agree with
            // the kind asked for: a customer record is left out of a user export, and the reverse.
            // For records of other classes the cast gives null and the test is skipped.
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
            // Set only after the whole field loop. Setting it inside would stop the columns after
            // the first field.
            columnsAdded = true;
            table->AddRow(record.GetRecordID(), 0, std::move(cells), true, 0, 0);
        };
        CAdvDynamicArray& ids = get.GetIds();
        // Given ids are exported in the client's order. An id that isn't found is skipped without
        // an error, and one given twice yields two rows. An empty array means the whole list, not
        // an empty export.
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
        // The response takes over the table here, so table is null afterwards and all rows must
        // have been added before this point.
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
    // Status 6 is set in advance as the answer for "not found". If the loop ends without a match
    // it simply stays; a match replaces it with 5 or 0, and a failure with its own status.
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
        // A selection that can't be prepared is reported as status 106, the same as a missing
        // cache, whereas the export handler answers 12 for it.
        if (!PrepareIssueSelection(selection)) {
            throw NBRaisedStatus{106};
        }
        CDefectList& issues = cache->GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            const CDefect* issue = issues.GetDefectAt(i);
            if (issue == nullptr) {
                continue;
            }
            // The client's flag decides which of the two request fields counts; the other is
            // ignored. The search goes through the list from position 1 and stops at the first
            // match.
            const bool match = find.m_bByNumber ? issue->GetDefectNum() == find.m_nDefectNumber
                                                : issue->GetRecordID() == find.m_nRecordId;
            if (!match) {
                continue;
            }
            // Tested only on the matching issue. A restricted issue answers 5 and not 6, and
            // m_nRecordId is left unset by this function.
            if (!selection.PassesGroupRestriction(*issue)) {
                Refuse(*response, 5,
                       "You do not have security access to view the specified record.");
                break;
            }
            response->m_nRecordId = issue->GetRecordID();
            response->m_nCommandFlags =
                static_cast<int16_t>(GetKindPermissionMask(kItemKindDefect));
            // The permission mask speaks for issues as a kind, while IsEditAllowed speaks for this
            // one issue. Only the edit bit is cleared, so the other command flags survive.
            if (!issue->IsEditAllowed(&m_security, GetUserRecordID())) {
                response->m_nCommandFlags &= ~kGotoMayEdit;
            }
            // Status 0 replaces the 6 set at the start. Without this line a found issue would
            // still be reported as not found.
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

// ------------------------------------------------------------ 7

int32_t CNBUserSession::ListKindSlot(int32_t kind) {
    // Gives the index of a kind within kListKinds, used to address m_firstVisible. An unlisted
    // kind falls back to slot 0 and would share the first kind's remembered position, so callers
    // should check the kind first, as HandleGetRecordListRequest does.
    for (int32_t i = 0; i < kListKindCount; ++i) {
        if (kListKinds[i] == kind) {
            return i;
        }
    }
    return 0;
}

namespace {

// Lets the list handler type its columns before any record is read, unlike the export, which
// learns the kinds from its first record. Kinds without a case, such as kItemKindDefectFilter, get
// text columns.
int32_t ValueKindOfField(int32_t kind, int32_t field) {
    switch (kind) {
        case kItemKindDefect:
            return CDefect::GetFieldValueKind(field);
        case kItemKindUser:
        case kItemKindCustomer:
            return CUser::GetFieldValueKind(field);
        case kItemKindUserGroup:
            return CUserGroup::GetFieldValueKind(field);
        case kItemKindSystem:
            return CSystem::GetFieldValueKind(field);
        case kItemKindTask:
            return CTask::GetFieldValueKind(field);
        case kItemKindReport:
            return CReport::GetFieldValueKind(field);
        default:
            return kRecordListKindText;
    }
}

// The rows of a current list, each with the session's row marks. A web
// session's list is kept as ids between pages: each is looked up in the
// cache again, and a record that has gone since is skipped.
class NBSessionListRows : public CNBListWindowRows {
public:
    // Rows come from list if it is given, otherwise from ids, so at least one must be non-null:
    // GetCount reads ids without a test when list is null. Nothing passed in is owned, and the
    // session, list, ids and globalUsers must all outlive this object.
    NBSessionListRows(CNBUserSession& session, int32_t kind, const CItemToZazizList* list,
                      const CAdvDynamicArray* ids, CAdvDynamicArray& globalUsers)
        : m_session(session),
          m_nKind(kind),
          m_pList(list),
          m_pIds(ids),
          m_globalUsers(globalUsers) {
        // Issues added or changed since the user last logged out are marked
        // (an unset date lies before every other: all is new to a first
        // session); without the user's record nothing is.
        const CUser* user = kind == kItemKindDefect ? session.GetCurrentUser() : nullptr;
        if (user != nullptr) {
            m_since = user->GetLastLogout();
            m_bHasUser = true;
        }
    }
    // In ids mode this counts the kept ids, including those whose record has gone, so GetRow can
    // return false for a position within the count.
    int32_t GetCount() const override {
        return static_cast<int32_t>(m_pList != nullptr ? m_pList->GetCount() : m_pIds->GetCount());
    }
    // Positions start at 1. The row receives a pointer to the record, not a copy, so it is good
    // only as long as that record is. Although const, the method appends to m_globalUsers through
    // a reference: reading the same global user's row twice adds the id twice.
    bool GetRow(int32_t position, CNBListWindowRow& row) const override {
        FetchAhead(position + kRowsAhead);
        const CItemToZaziz* item = ItemAt(position);
        if (item == nullptr) {
            return false;
        }
        // The caller may pass the same row object again, so it is reset to keep marks of an
        // earlier record from showing on this one.
        row = CNBListWindowRow{};
        row.m_pItem = item;
        row.m_nPermission = 0;
        switch (m_nKind) {
            case kItemKindUser:
            case kItemKindCustomer: {
                const auto& user = static_cast<const CUserBase&>(*item);
                row.m_nState = m_session.GetUserRowMask(user, row.m_nPermission);
                if (user.IsGlobal()) {
                    m_globalUsers.AppendItem(static_cast<uint32_t>(user.GetRecordID()));
                }
                break;
            }
            case kItemKindDefect: {
                const auto& issue = static_cast<const CDefect&>(*item);
                // An issue on the list is viewable, so 0x1 is always set. An editable issue gets
                // 0x1 | 0x4 = 5, any other gets 1.
                row.m_nPermission = 0x1;
                row.m_nPermission |=
                    issue.IsEditAllowed(&m_session.GetSecurity(), m_session.GetUserRecordID()) ? 0x4
                                                                                               : 0;
                row.m_nExtra = issue.GetCurrentState();
                // The list draws closed rows and enables its commands from it.
                int32_t unused = 0;
                // The second argument only receives a value that is dropped, since the permission
                // was worked out above. Null is passed when there is no user record, because an
                // unset m_since would mark every issue as new.
                row.m_nState =
                    m_session.GetIssueRowMask(issue, unused, m_bHasUser ? &m_since : nullptr);
                break;
            }
            case kItemKindDefectFilter:
                row.m_nState = m_session.GetFilterRowMask(static_cast<const CFilterBase&>(*item),
                                                          row.m_nPermission);
                break;
            case kItemKindReport:
                row.m_nState = m_session.GetReportRowMask(static_cast<const CReport&>(*item), -1,
                                                          row.m_nPermission);
                break;
            case kItemKindTask:
                row.m_nState =
                    m_session.GetTaskRowMask(static_cast<const CTask&>(*item), row.m_nPermission);
                break;
            default:
                // The same value as 0x1 | 0x4, which an editable issue gets above. These kinds
                // have no row mask, so m_nState keeps its reset value.
                row.m_nPermission = 5;
                break;
        }
        return true;
    }

private:
    // Rows are asked for in order and every record lies apart in memory:
    // the one a few rows on is fetched while this one is written, so the
    // writer seldom waits for memory.
    static constexpr int32_t kRowsAhead = 6;
    // Read in steps of 64 bytes, this makes ten prefetches, at offsets 0 to 576. A prefetch is
    // only a hint and doesn't fault, so a record shorter than 640 bytes does no harm.
    static constexpr int32_t kBytesAhead = 640;
    // Does nothing in ids mode, where there is no list to take the address from. With 100 rows,
    // writing row 94 fetches row 100, and rows 95 to 100 fetch nothing.
    void FetchAhead(int32_t position) const {
        if (m_pList == nullptr || position > static_cast<int32_t>(m_pList->GetCount())) {
            return;
        }
        const auto* bytes = reinterpret_cast<const char*>(m_pList->GetItemAt(position));
        for (int32_t offset = 0; bytes != nullptr && offset < kBytesAhead; offset += 64) {
            __builtin_prefetch(bytes + offset);
        }
    }
    const CItemToZaziz* ItemAt(int32_t position) const {
        if (m_pList != nullptr) {
            return m_pList->GetItemAt(position);
        }
        // The test for positions below 1 must come first, so that a negative number is never
        // converted to the index type.
        if (position < 1 || static_cast<ArrayIndexT>(position) > m_pIds->GetCount()) {
            return nullptr;
        }
        const CItemToZaziz* item = m_session.FindCacheRecord(
            m_nKind, m_pIds->GetValue(static_cast<ArrayIndexT>(position)));
        if (item == nullptr || item->IsDeleted()) {
            return nullptr;
        }
        // A record can change between user and customer after the ids were kept. It is then
        // treated like one that has gone, so it doesn't appear in the wrong list.
        if (m_nKind == kItemKindUser || m_nKind == kItemKindCustomer) {
            const bool customer = static_cast<const CUserBase&>(*item).IsCustomer();
            return customer == (m_nKind == kItemKindCustomer) ? item : nullptr;
        }
        return item;
    }

    CNBUserSession& m_session;
    int32_t m_nKind;
    const CItemToZazizList* m_pList;
    const CAdvDynamicArray* m_pIds;
    CAdvDynamicArray& m_globalUsers;
    // A copy: the user's record may change while the rows are written.
    CHVDateTime m_since;
    bool m_bHasUser = false;
};

// The setting is read on each call and not kept here. A missing, empty, non-numeric, zero or
// negative value gives the built-in limit: "500" gives 500, while "abc" and "-3" both give
// kMaxListWindowItems.
int32_t ReadMaxListWindowItems() {
    CNBRegistry settings(NBProgram::kIssueServer);
    CNBString text;
    if (settings.Load() != 0 && settings.GetValue("MaxListWindowItems", text, 0) &&
        !text.IsEmpty()) {
        const long value = std::atol(text.GetText());
        return value > 0 ? static_cast<int32_t>(value) : CNBUserSession::kMaxListWindowItems;
    }
    return CNBUserSession::kMaxListWindowItems;
}

}  // namespace

// Fills the response's header fields, chooses the rows' source, then writes the rows. A web
// session gets pages from a list that is kept between requests; any other client has its list
// rebuilt each time and dropped at the end.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetRecordListRequest(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestGetRecordList&>(request);
    auto response = StartResponse<CNBRequestGetRecordListResp>(request);
    try {
        const int32_t kind = get.m_nListKind;
        // This comes before anything else uses the kind, since ListKindSlot would send an unlisted
        // kind to slot 0.
        if (std::find(kListKinds.begin(), kListKinds.end(), kind) == kListKinds.end()) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        if ((GetKindPermissionMask(kind) & 0x1) == 0) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        const bool web = IsWebSession();
        response->SetWebSession(web);
        response->m_nCommandMask = GetWebNavigationFlags();
        response->m_nRight116 = static_cast<int16_t>(GetRight116Mask());
        response->m_nKindRights = static_cast<int16_t>(GetKindPermissionMask(kind));
        response->m_nGlobalUserRights = static_cast<int16_t>(GetGlobalUserRightsMask());
        SetEditingRecord(0, nullptr);
        CNimbraDbCache* cache = GetNimbraDbCache();
        // m_lookup serves the labels, headings, filters and rows below, so it has to be set up
        // before any of them. Without a cache the setup isn't attempted.
        if (cache == nullptr || !SetUpLookup()) {
            Refuse(*response, 106);
            return response;
        }
        // May be null. Each later use has its own fallback: no sort is copied, both sort fields
        // are 0 and the filter id is -1.
        const CListWindowAttribute* window = m_displaySettings.GetListWindowAttribute(kind);
        if (window != nullptr) {
            response->m_nQuickLinks = window->GetQuickLinks();
        }
        if (web) {
            BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_displayNames);
        }
        CNBRecordList* list = response->GetOwnedRecordList();
        list->SetRecordType(kind);
        list->SetMaxTextLength(GetListCellLengthLimit());
        if (window != nullptr) {
            list->SetSortFrom(*window);
        }
        const CColumnAttributeList* columns = m_displaySettings.GetColumnAttributeList(kind);
        const int32_t primary = window != nullptr ? window->GetPrimarySortField() : 0;
        const int32_t secondary = window != nullptr ? window->GetSecondarySortField() : 0;
        for (ArrayIndexT c = 1; columns != nullptr && c <= columns->GetCount(); ++c) {
            int32_t field = 0;
            int16_t width = 0;
            columns->GetColumnAt(c, field, width);
            // A skipped field gets neither a heading nor a list column, so m_columns and the
            // record list stay in step. Field security is applied to issues only.
            if (field == 0 || (kind == kItemKindDefect && m_fieldSecurity.IsFieldHidden(field))) {
                continue;
            }
            CNBString heading;
            m_lookup.GetFieldName(kind, field, heading, false);
            if (web && static_cast<int32_t>(c) == primary) {
                heading += "&#039;";
            } else if (web && static_cast<int32_t>(c) == secondary) {
                heading += "&#039;&#039;";
            }
            response->m_columns.InsertItem(-1, field, heading.GetText());
            list->AddColumn(field, web ? kRecordListKindText : ValueKindOfField(kind, field));
        }
        response->m_nColumnCount = list->GetColumnCount();
        int32_t first = get.m_nFirstPosition;
        // A request without a position resumes where this kind was last shown, and starts at 1 if
        // nothing is remembered. Asked for 0 with 41 remembered, it uses 41; with 0 remembered, it
        // uses 1.
        if (first <= 0) {
            first = m_firstVisible[ListKindSlot(kind)];
        }
        first = first <= 0 ? 1 : first;
        response->m_nRowsPerPage = m_displaySettings.GetRecordsPerPage();
        const CAdvDynamicArray* ids = get.m_recordIds.GetCount() > 0 ? &get.m_recordIds : nullptr;
        // A web session pages through the ids its last list left; any other
        // client gets the list afresh.
        const CAdvDynamicArray* keptIds = nullptr;
        // Ids sent by the client matter only on this branch; an empty array is passed on as null.
        // A web session uses its kept ids only when it no longer holds the list itself, and if it
        // has neither, GetCurrentList is asked below.
        if (!web) {
            RebuildCurrentList(kind, ids);
        } else if (GetShownList(kind) == nullptr) {
            keptIds = GetShownIds(kind);
        }
        CItemToZazizList* shown = keptIds == nullptr ? GetCurrentList(kind) : nullptr;
        if (shown == nullptr && keptIds == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        const int32_t total =
            static_cast<int32_t>(shown != nullptr ? shown->GetCount() : keptIds->GetCount());
        m_firstVisible[ListKindSlot(kind)] = first;
        // Only a web session is told the real start. Other clients always get 1, though their
        // position is remembered too.
        response->m_nFirstPosition = web ? first : 1;
        response->m_nItemCount = total;
        if (kind == kItemKindDefect) {
            response->m_nIssueRights = static_cast<int16_t>(GetIssueCommandMask());
            const CUser* user = GetCurrentUser();
            m_lookup.FillFilterDropdown(response->m_filters, GetUserRecordID(),
                                        user != nullptr && user->IsCustomer(),
                                        window != nullptr ? window->GetFilterID() : -1, true);
            if (web) {
                response->Web().LendWorkflow(&cache->GetWorkflow());
            }
            const int32_t limit = web ? kMaxListWindowItems : ReadMaxListWindowItems();
            // Applies to issues only, and a total equal to the limit still passes: with a limit of
            // 500, 500 issues are listed and 501 are refused.
            if (total > limit) {
                CNBString text;
                text.Format(200, "Client at %s attempted to retrieve too many list window items.",
                            GetClientAddress().GetText());
                LogServerMessage(kLogUnusualActivity, text.GetText());
                Refuse(*response, 202,
                       "The list window cannot be displayed because too many items were "
                       "requested. Try selecting a different filter.");
                // This early return misses the cleanup at the end of the function, so the
                // oversized list has to be dropped here.
                DropShownList(kind);
                return response;
            }
        }
        if (!response->PrepareResponseBuffer()) {
            CNBString text;
            text.Format(200,
                        "HandleGetRecordList failed to prepare the response buffer for client %s.",
                        GetClientAddress().GetText());
            LogServerMessage(kLogError, text.GetText());
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        // The rows read straight from shown or keptIds, so neither may be dropped or converted
        // until WriteRowsToBuffer is done. Writing also fills the response's m_globalUsers, which
        // is complete only after the last row.
        NBSessionListRows rows(*this, kind, shown, keptIds, response->m_globalUsers);
        response->WriteRowsToBuffer(rows, &m_lookup);
        AddResponseNotificationFlags(*response);
        response->FinishResponseBuffer();
        if (!web) {
            // Runs after the buffer is finished, because the rows point at the list's records
            // until then.
            DropShownList(kind);
        } else if (kind != kItemKindTask) {
            // The to-do list owns copies; every other list points into the
            // cache, which may change before the next page.
            KeepShownListAsIds(kind);
        }
    } catch (...) {
        // There is no separate handler for NBRaisedStatus here: known refusals return directly
        // above, and a status thrown by a called method is answered with 16.
        LogHandlerException("HandleGetRecordListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
