// What a product-server peer reads: filters, issue lists in the layout of
// the session user's issue list, the fix-event form and detail reports.
#include <algorithm>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "messages/message_texts.h"
#include "messages/peer/peer_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/filters/defect_filter.h"
#include "model/options/db_options.h"
#include "model/reports/data/detail_report_data.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/report.h"
#include "model/scm/scm_session_data.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/server_session.h"
#include "server/sessions/server_session_answers.h"
#include "serverbase/database/server_db_host.h"

namespace {

// Answers a peer's read requests from the project cache, with the rights and layout of the session
// user. Each handler answers 12 without a cache and then calls SetUpLookup; three of them also
// call RefreshDisplaySettings. Those calls fill m_lookup and m_displaySettings, the shared state
// from which the helpers take field names, columns and sort order, so they must come before the
// helpers. Issue lists pass from SelectDefects, which borrows issues from the cache, to
// BuildExpandedDefectList, which turns them into rows for the answer.
constexpr const char kUnknownUserText[] = "Unknown Nimbra username.";
// Larger detail reports are written to a temporary file, not to memory.
constexpr int32_t kDetailReportMemoryItems = 50;

// The group belongs to the cache's list, so the pointer is for use while the cache is held and
// must not be kept in the session. Callers take null to mean that no group applies.
const CUserGroup* FindGroupOf(CNimbraDbCache& cache, const CUser* user) {
    return user != nullptr ? static_cast<const CUserGroup*>(
                                 cache.GetUserGroupList().FindItemByRecordID(user->GetGroupId()))
                           : nullptr;
}

}  // namespace

// Loads the user's settings and passes their name order on to the lookup, so that names are
// formatted the way the user chose. The handlers call it after SetUpLookup and carry on even if it
// returns false.
bool CNBServerSession::RefreshDisplaySettings() {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !cache->GetUserDisplaySettings(m_nServerUserId, m_displaySettings)) {
        return false;
    }
    m_lookup.SetNameFormat(m_displaySettings.GetNameOrder());
    return true;
}

// Null means that there is no cache or that right 3 or 104 is missing; an empty list means that
// the selection could not be made or matched nothing. The list is sorted by the user's issue list
// settings, so RefreshDisplaySettings must have run before.
std::unique_ptr<CDefectList> CNBServerSession::SelectDefects(int32_t filterId) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !HasSecurityRight(3) || !HasSecurityRight(104)) {
        return nullptr;
    }
    CDefectList& issues = cache->GetDefectList();
    auto selected = std::make_unique<CDefectList>();
    // The list only borrows the cache's issues. If it owned them, destroying it would delete
    // issues that the cache still holds.
    selected->SetOwnsItems(false);
    // A starting size of one fifth of all issues, so 1000 issues reserve 200 places.
    selected->Reserve(static_cast<uint32_t>(issues.GetCount() / 5));
    // -1 every issue, 0 the session user's, another id the filter of that id.
    const bool assignedOnly = filterId == 0;
    const bool filtered = filterId != 0 && filterId != -1;
    // A filter that no longer exists gives an empty list; falling through would hand the peer
    // issues that the filter was meant to leave out.
    if (filtered && cache->GetFilterList().FindDefectFilter(filterId) == nullptr) {
        return selected;
    }
    const CUserGroup* group = FindGroupOf(*cache, GetSessionUser());
    const int32_t groupFilterId = group != nullptr ? group->GetDefaultFilterId() : 0;
    // A group's restriction that cannot be looked up shows nothing, because ignoring it would
    // reveal the issues it is there to hide.
    if (groupFilterId != 0 && cache->GetFilterList().FindDefectFilter(groupFilterId) == nullptr) {
        // The flag is kept in the session, so a peer that polls its list does not write the same
        // warning on each request.
        if (!m_bLoggedMissingGroupFilter) {
            m_bLoggedMissingGroupFilter = true;
            CNBString text;
            text.Format(300,
                        "The restriction filter %d of the security group of %s does not exist; "
                        "no issues are shown.",
                        groupFilterId, GetLoginText().GetText());
            LogServerMessageForProject(kLogWarning, text.GetText(), 0, GetDatabaseID(),
                                       kPeerLogName);
        }
        return selected;
    }
    CNBReportIssueSelection selection;
    // Both 0 and -1 are passed on as 0, meaning no chosen filter. What sets them apart is the
    // assignment test in the walk below.
    if (!selection.Prepare(m_nServerUserId, *cache, &m_lookup, filtered ? filterId : 0)) {
        return selected;
    }
    selection.ForEachPassing(issues, [&](const CDefect& issue) {
        if (assignedOnly && !issue.IsAssignedToUser(m_nServerUserId)) {
            return;
        }
        // Passing the filter is not enough: the list holds only issues that the session user may
        // edit, the same test that attaching files makes.
        if (issue.IsEditAllowed(&m_security, m_nServerUserId)) {
            selected->AddItem(const_cast<CDefect*>(&issue));
        }
    });
    // Without stored list settings the sort fields stay as the new list has them, and the sort
    // still runs.
    const CListWindowAttribute* listWindow =
        m_displaySettings.GetListWindowAttribute(NBKindCode("dfct"));
    if (listWindow != nullptr) {
        selected->SetPrimarySortField(listWindow->GetPrimarySortField());
        selected->SetPrimarySortDirection(listWindow->GetSortOrder());
        selected->SetSecondarySortField(listWindow->GetSecondarySortField());
    }
    selected->SortWithLookup(&m_lookup);
    return selected;
}

// Returns null when SelectDefects does, and otherwise one row per selected issue in the sorted
// order. The rows are filled while the borrowed issues are still held by the cache.
std::unique_ptr<CSCMExpandedNBDefectRecordList> CNBServerSession::BuildExpandedDefectList(
    int32_t filterId) {
    std::unique_ptr<CDefectList> issues = SelectDefects(filterId);
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (issues == nullptr || cache == nullptr) {
        return nullptr;
    }
    const CUserGroup* group = FindGroupOf(*cache, GetSessionUser());
    const CFieldSecurityList* security =
        group != nullptr ? &group->GetFieldSecurityList() : nullptr;
    // An empty list to fall back on, so that a user without stored columns still gets rows.
    CColumnAttributeList noColumns;
    const CColumnAttributeList* columns =
        m_displaySettings.GetColumnAttributeList(NBKindCode("dfct"));
    // One walk over the locks under the read lock held: a check per row
    // would take the cache's lock registration once per issue.
    std::vector<int32_t> lockedIds;
    cache->CollectLockedRecordIds(NBKindCode("dfct"), lockedIds);
    auto rows = std::make_unique<CSCMExpandedNBDefectRecordList>();
    for (ArrayIndexT i = 1; i <= issues->GetCount(); ++i) {
        const CDefect* issue = issues->GetDefectAt(i);
        if (issue == nullptr) {
            break;
        }
        auto row = std::make_unique<CSCMExpandedNBDefectRecord>();
        // The binary search needs the IDs in ascending order, so CollectLockedRecordIds has to
        // deliver them sorted; otherwise locked issues could be shown as free.
        const bool locked =
            std::binary_search(lockedIds.begin(), lockedIds.end(), issue->GetRecordID());
        row->FillFromDefect(*issue, columns != nullptr ? *columns : noColumns, m_lookup, security,
                            locked);
        rows->Append(std::move(row));
    }
    return rows;
}

// Null covers both a missing cache and an unknown name. The handlers here test the result against
// null and do not use the user's rights or settings.
CUser* CNBServerSession::FindNamedUser(const CNBString& loginName) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    return cache != nullptr ? cache->GetUserList().FindUserByLoginName(loginName.GetText())
                            : nullptr;
}

// The filters are the ones offered to the session user; the request itself is not consulted for a
// user.
std::unique_ptr<CNBRequestResponse> CNBServerSession::HandleServerFetchDefectFilterList(
    CNBRequest& request) {
    auto response =
        nb_server_session::StartAnswer<CNBRequestServerFetchDefectFilterListResp>(request);
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return nb_server_session::Finish(std::move(response), 12);
    }
    SetUpLookup();
    response->m_filters.Make().FillOffered(cache->GetFilterList(), m_nServerUserId);
    return nb_server_session::Finish(std::move(response), 0);
}

// Sends the rows together with column labels and the renamable fields, so the peer can show the
// list under the project's own field names.
std::unique_ptr<CNBRequestResponse> CNBServerSession::HandleServerFetchDefectListByFilterID(
    CNBRequest& request) {
    auto& in = static_cast<CNBRequestServerFetchDefectListByFilterID&>(request);
    auto response =
        nb_server_session::StartAnswer<CNBRequestServerFetchDefectListByFilterIDResp>(request);
    if (GetNimbraDbCache() == nullptr) {
        return nb_server_session::Finish(std::move(response), 12);
    }
    SetUpLookup();
    RefreshDisplaySettings();
    // The selection is the session user's; the named user only has to exist.
    if (FindNamedUser(in.m_strUserName) == nullptr) {
        return nb_server_session::Finish(std::move(response), 6, kUnknownUserText);
    }
    // When no list could be built, the rows are left out and the answer still has status 0. The
    // peer has to tell missing rows from an empty list itself.
    if (auto rows = BuildExpandedDefectList(in.m_nFilterId)) {
        response->m_rows.Own(std::move(rows));
    }
    if (const CColumnAttributeList* columns =
            m_displaySettings.GetColumnAttributeList(NBKindCode("dfct"))) {
        CSCMNBDefectColumnUserSettings::FillColumnLabels(response->m_columnLabels.Make(), *columns,
                                                         m_lookup);
    } else {
        // Creates the part with nothing in it, so the labels are present in the answer even when
        // the user has no stored columns.
        response->m_columnLabels.Make();
    }
    response->m_renamableFields.Make().FillFromLookup(m_lookup);
    return nb_server_session::Finish(std::move(response), 0);
}

// Combines in one answer what the peer needs to open its issue view: rows, filters, columns and
// renamable fields. The login name travels in the request's general text member.
std::unique_ptr<CNBRequestResponse>
CNBServerSession::HandleServerFetchFullDefectDataForNBProIntegration(CNBRequest& request) {
    auto& in = static_cast<CNBRequestServerFetchFullDefectDataForNBProIntegration&>(request);
    auto response =
        nb_server_session::StartAnswer<CNBRequestServerFetchFullDefectDataForNBProIntegrationResp>(
            request);
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return nb_server_session::Finish(std::move(response), 12);
    }
    SetUpLookup();
    RefreshDisplaySettings();
    if (FindNamedUser(in.m_strText) == nullptr) {
        return nb_server_session::Finish(std::move(response), 6, kUnknownUserText);
    }
    // Filter ID 0 selects the issues assigned to the session user, so the first view shows these
    // and not the whole project.
    if (auto rows = BuildExpandedDefectList(0)) {
        response->m_rows.Own(std::move(rows));
    }
    response->m_filters.Make().FillOffered(cache->GetFilterList(), m_nServerUserId);
    // Made before the settings are looked up, so the part exists even if no list window is stored.
    auto& columns = response->m_columns.Make();
    if (const CListWindowAttribute* listWindow =
            m_displaySettings.GetListWindowAttribute(NBKindCode("dfct"))) {
        columns.FillFromListWindow(*listWindow, m_lookup);
    }
    response->m_renamableFields.Make().FillFromLookup(m_lookup);
    return nb_server_session::Finish(std::move(response), 0);
}

// Shared by the handler that sends the form and the one that only reads the event and its
// definition ID from it, so both work with the same event. The group's field security goes in with
// it, or null if the user has no group.
bool CNBServerSession::FillFixEventForm(CSCMNBProDefectEvent& form) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return false;
    }
    const CUserGroup* group = FindGroupOf(*cache, GetSessionUser());
    CHVDateTime now(CHVBaseDateTime::kKindNow);
    CHVDate today(CHVBaseDateTime::kKindToday);
    return form.FillForUser(m_lookup, cache->GetProjectOptions(), m_nServerUserId,
                            group != nullptr ? &group->GetFieldSecurityList() : nullptr, now,
                            today);
}

std::unique_ptr<CNBRequestResponse>
CNBServerSession::HandleServerFetchDefectEventForNBProIntegration(CNBRequest& request) {
    auto response =
        nb_server_session::StartAnswer<CNBRequestServerFetchDefectEventForNBProIntegrationResp>(
            request);
    if (GetNimbraDbCache() == nullptr) {
        return nb_server_session::Finish(std::move(response), 12);
    }
    SetUpLookup();
    RefreshDisplaySettings();
    auto form = std::make_unique<CSCMNBProDefectEvent>();
    // The form is handed over only if it was filled. The status is 0 either way, and an answer
    // without the form means that no fix event is on offer.
    if (FillFixEventForm(*form)) {
        response->m_fixEvent.Own(std::move(form));
    }
    return nb_server_session::Finish(std::move(response), 0);
}

// Reports on one issue whether the fix event may be added, when its latest event took place and
// which values the event's custom fields offer.
std::unique_ptr<CNBRequestResponse>
CNBServerSession::HandleServerFetchDefectSpecificDataForNBProIntegration(CNBRequest& request) {
    auto& in = static_cast<CNBRequestServerFetchDefectSpecificDataForNBProIntegration&>(request);
    auto response = nb_server_session::StartAnswer<
        CNBRequestServerFetchDefectSpecificDataForNBProIntegrationResp>(request);
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return nb_server_session::Finish(std::move(response), 12);
    }
    SetUpLookup();
    const CDefect* issue = nullptr;
    CDefectList& issues = cache->GetDefectList();
    // The request carries the issue number that users see, not the record ID, so the lookup by
    // record ID cannot be used and the list is walked until the first match.
    for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
        const CDefect* candidate = issues.GetDefectAt(i);
        if (candidate != nullptr && candidate->GetDefectNum() == in.m_nValue) {
            issue = candidate;
            break;
        }
    }
    CSCMNBProDefectEvent form;
    const bool offered = FillFixEventForm(form);
    // An unknown issue or a project without a usable fix event is no error: the answer goes out
    // with status 0 and its members as they were created.
    if (issue == nullptr || !offered || form.GetEvent() == nullptr) {
        return nb_server_session::Finish(std::move(response), 0);
    }
    const int32_t eventId = form.GetEventDefinitionID();
    response->m_bEventAllowed = MayAddEvent(eventId, *issue);
    const CDefectEventList& events = issue->GetEventList();
    // Keeps the latest date whatever the order of the events: for 3, 9 and 5 March the result is 9
    // March. Without events the date stays as the response created it.
    for (ArrayIndexT i = 1; i <= events.GetCount(); ++i) {
        const CHVEvent* event = events.GetEventAt(i);
        if (event != nullptr && event->GetDate().IsLater(response->m_lastEventDate)) {
            response->m_lastEventDate.Assign(event->GetDate());
        }
    }
    FillEventCustomFieldValues(*form.GetEvent(), eventId, response->m_customFieldValues.Make());
    return nb_server_session::Finish(std::move(response), 0);
}

// Adds one drop-down list for each matching field, keyed by the field's key. Without field
// definitions the list is left empty.
void CNBServerSession::FillEventCustomFieldValues(const CDefectEvent& event, int32_t eventId,
                                                  CListOfFieldDropdownList& values) {
    const CNBFieldDefinitionList* fields = m_lookup.GetFieldDefinitions();
    if (fields == nullptr) {
        return;
    }
    (void)event;  // the pop-up values are the field's, not the event's
    for (ArrayIndexT i = 1; i <= fields->GetCount(); ++i) {
        const CNBFieldDefinition* field = fields->GetDefinitionAt(i);
        // Custom fields of all entities share one list, so the entity ID must match the event
        // definition. Inactive fields and those not marked as event fields are left out.
        if (field == nullptr || !field->IsCustomField() || !field->IsActive() ||
            field->GetEntityRID() != eventId || !field->IsEventField()) {
            continue;
        }
        CNBDropdownData dropdown;
        m_lookup.FillFieldValueDropdown(dropdown, field->GetFieldKey(), false);
        values.SetItemsForField(field->GetFieldKey(), dropdown);
    }
}

// Renders the requested records as one HTML text in the answer. Access is tested in two stages,
// first the right for the record kind and then the report data's own checks, and both must pass
// before any data is prepared.
std::unique_ptr<CNBRequestResponse> CNBServerSession::HandleServerDetailReportRequest(
    CNBRequest& request) {
    auto& in = static_cast<CNBRequestServerDetailReport&>(request);
    auto response = nb_server_session::StartAnswer<CNBRequestServerDetailReportResp>(request);
    // Ties a record kind to what the report shows and to the right needed to view it. A new kind
    // needs its row here, or requests for it are answered with 11.
    struct Kind {
        int32_t code;
        int16_t contents;
        int32_t viewRight;
    };
    static constexpr Kind kKinds[] = {
        {NBKindCode("dfct"), kReportShowDefects, 2},
        {NBKindCode("user"), kReportShowUsers, 6},
        {NBKindCode("ugrp"), kReportShowUserGroups, 10},
        {NBKindCode("scfg"), kReportShowTestConfigs, 15},
        {NBKindCode("cust"), kReportShowCustomers, 57},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds) {
        if (k.code == in.m_nRecordKind) {
            kind = &k;
        }
    }
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return nb_server_session::Finish(std::move(response), 12);
    }
    // An unknown kind has no report to make.
    if (kind == nullptr || !SetUpLookup()) {
        return nb_server_session::Finish(std::move(response), 11);
    }
    CUser* user = GetSessionUser();
    const CUserGroup* group = FindGroupOf(*cache, user);
    if (!HasSecurityRight(kind->viewRight)) {
        LogRefusal("a detail report");
        return nb_server_session::Finish(std::move(response), 5);
    }
    auto report = std::make_unique<CDetailReport>();
    report->SetName("Detail Report");
    report->SetTypeToShow(kind->contents);
    report->SetPrintAll(false);
    // Ownership moves step by step: the IDs go into the report and the report into data, so
    // neither local pointer may be used afterwards.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    ids->CopyFrom(in.m_fieldIds);
    report->SetShowList(std::move(ids));
    CNBItemDetailReportData data(std::move(report));
    // The report data takes a non-const list, while the group hands out a const one; hence the
    // cast.
    CFieldSecurityList* security =
        group != nullptr ? const_cast<CFieldSecurityList*>(&group->GetFieldSecurityList())
                         : nullptr;
    // The right for the kind does not cover single fields, so the group's field security is tested
    // here against this report.
    if (!data.CheckViewRight(group) ||
        (security != nullptr && !data.CheckFieldSecurity(security, &m_lookup))) {
        LogRefusal("a detail report");
        return nb_server_session::Finish(std::move(response), 5);
    }
    // The item list is read only after preparation. A failed preparation and a report without
    // items get the same answer, so WriteHTML never runs on an empty report.
    const bool prepared =
        data.PrepareReportData(m_nServerUserId, cache, &m_lookup, security, &m_displaySettings);
    CItemToZazizList* items = data.GetItemList();
    if (!prepared || items == nullptr || items->GetCount() == 0) {
        return nb_server_session::Finish(std::move(response), 16,
                                         "Report contained no pages to print.");
    }
    // Refers to the string inside the response, so it has to be filled before the response is
    // moved into Finish.
    CNBString& text = response->GetReportText();
    bool tooLarge = false;
    // Exactly 50 items are still built in memory; 51 go through the temporary file.
    if (items->GetCount() <= kDetailReportMemoryItems) {
        CNBMemFile file;
        file.Open(kNBOpenRead | kNBOpenEmpty);
        data.WriteHTML(&file, &m_lookup, nullptr, nullptr);
        // The size is known only once the HTML is written, so it is tested here, before the bytes
        // are copied into the answer.
        tooLarge = file.GetLength() > kServerDetailReportMaxBytes;
        if (!tooLarge) {
            text.AssignBytes(reinterpret_cast<const char*>(file.GetBytes()),
                             static_cast<int32_t>(file.GetLength()));
        }
    } else {
        CNBFile file;
        if (!file.MakeTempPath() || !file.Open(kNBOpenEmpty)) {
            return nb_server_session::Finish(std::move(response), 16);
        }
        data.WriteHTML(&file, &m_lookup, nullptr, nullptr);
        // The length is taken while the file is still open. The file is then closed and opened
        // again for reading, because it was first opened for writing the report.
        const int64_t length = file.GetLength();
        file.Close();
        tooLarge = length > kServerDetailReportMaxBytes;
        if (!tooLarge && file.Open(kNBOpenRead)) {
            std::string bytes(static_cast<size_t>(length), '\0');
            // A read result of zero or less is turned into a length of 0, so a negative count
            // never reaches AssignBytes.
            const int32_t read = file.Read(bytes.data(), static_cast<int32_t>(length));
            text.AssignBytes(bytes.data(), read > 0 ? read : 0);
            file.Close();
        }
        // Runs whether the report was read back or was too large, so the temporary file does not
        // outlive the request on either path.
        file.Delete();
    }
    if (tooLarge) {
        text.Empty();
        return nb_server_session::Finish(std::move(response), 16, "Report is too large to print.");
    }
    return nb_server_session::Finish(std::move(response), 0);
}
