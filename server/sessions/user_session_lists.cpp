// The user session's current lists (what each list window of the client
// shows), built from the cache's records for the session's user, and the
// lookup every formatting for this client goes through.
#include <string>

#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/session_lookup.h"
#include "server/sessions/user_session.h"

namespace {

// Turns cache records into the lists a session shows and keeps each one until it is dropped or
// rebuilt. GetCurrentList reuses a kept list, while RebuildCurrentList goes straight to
// BuildKindList, which points the session's lookup at the cache, filters the records by kind, sets
// the sort order and stores the result. To-do tasks branch off to BuildTaskList, because that list
// mixes copies of stored tasks with entries made from issues; the other shown lists only point at
// cache records. Linked items are treated apart, by masking entries that the group restriction
// excludes.
constexpr const char kHiddenLinkText[] = "Hidden because of group security";

// The kind a list window of the settings is kept under.
bool IsPerson(const CItemToZaziz& record, bool customers) {
    // The cast is unchecked, so only records of the user list may come here; BuildKindList calls
    // it for the two person kinds alone.
    const auto& person = static_cast<const CUserBase&>(record);
    return customers ? person.IsCustomer() : !person.IsCustomer();
}

}  // namespace

// Must succeed before names, labels or statuses are formatted through m_lookup. Without a cache it
// gives back the borrowed lists, so the lookup does not keep pointing at lists of a cache it can
// no longer reach.
bool CNBUserSession::SetUpLookup() {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        m_lookup.ReleaseBorrowedLists();
        return false;
    }
    NBBorrowProjectLists(m_lookup, cache->GetLookup());
    // A session without a user (record ID 0) keeps whatever name format the lookup already has.
    if (GetUserRecordID() != 0) {
        m_lookup.SetNameFormat(m_displaySettings.GetNameOrder());
        // A status shows its assignment as the user asked, unless the
        // assignment is hidden from the user.
        m_lookup.SetShowAssignmentInState(m_displaySettings.GetAssignmentInStatus(),
                                          &m_fieldSecurity);
    }
    return true;
}

// Maps a kind code to the list holding its records, or null for an unknown kind or no cache. Users
// and customers yield the same list, so a caller that needs one of them must still tell the
// records apart, as BuildKindList does with IsPerson.
CItemToZazizList* CNBUserSession::GetCacheList(int32_t kind) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return nullptr;
    }
    switch (kind) {
        case kItemKindUser:
        case kItemKindCustomer:
            return &cache->GetUserList();
        case kItemKindDefect:
            return &cache->GetDefectList();
        case kItemKindDefectFilter:
            return &cache->GetFilterList();
        case kItemKindReport:
            return &cache->GetReportList();
        case kItemKindSystem:
            return &cache->GetSystemList();
        case kItemKindTask:
            return &cache->GetTaskList();
        case kItemKindUserGroup:
            return &cache->GetUserGroupList();
        default:
            break;
    }
    // Statuses come from the session's own lookup and not from the cache's, so this depends on
    // SetUpLookup having run; BuildKindList calls it first.
    if (kind == NBKindCode("stat")) {
        return m_lookup.GetListInSlot(CNBLookup::kListStatus);
    }
    if (kind == NBKindCode("link")) {
        // The link manager hands out a const list; the cast only fits it to the common return
        // type.
        return const_cast<CLinkList*>(&cache->GetProjectLinkManager().GetLinks());
    }
    static constexpr int32_t kValueLists[] = {
        NBKindCode("comp"), NBKindCode("prio"), NBKindCode("prod"), NBKindCode("rpro"),
        NBKindCode("sevr"), NBKindCode("type"), NBKindCode("usta"), NBKindCode("vrsn")};
    for (int32_t code : kValueLists) {
        if (code == kind) {
            return cache->GetLookup().GetListInSlot(CNBLookup::ListSlotOfCode(kind));
        }
    }
    return nullptr;
}

// Looks in the cache, not in the shown list, so no filter or sharing rule is applied. Asking for a
// customer can also return a user, since both live in one list.
CItemToZaziz* CNBUserSession::FindCacheRecord(int32_t kind, int32_t recordId) {
    CItemToZazizList* list = GetCacheList(kind);
    return list != nullptr ? list->FindItemByRecordID(recordId) : nullptr;
}

// Builds the list only when none is kept, so later cache changes to which records belong in it
// show up only after a rebuild. Null means that the kind has no list or the build failed.
CItemToZazizList* CNBUserSession::GetCurrentList(int32_t kind) {
    if (CItemToZazizList* shown = GetShownList(kind)) {
        return shown;
    }
    return BuildKindList(kind, nullptr) ? GetShownList(kind) : nullptr;
}

// Replaces a kept list even if one exists. With ids, only those records are considered; with null,
// the whole cache list is.
bool CNBUserSession::RebuildCurrentList(int32_t kind, const CAdvDynamicArray* ids) {
    return BuildKindList(kind, ids);
}

// Copies the list window's sort settings onto the list and sorts it if asked. With sortNow false
// the fields and directions are still set, but the items stay in the order they were added.
void CNBUserSession::SortAsListWindow(CItemToZazizList& list, int32_t kind, bool sortNow) {
    const CListWindowAttribute* window = m_displaySettings.GetListWindowAttribute(kind);
    // A sort field that is among the window's columns sorts ascending. One that is not shown sorts
    // descending for tasks and ascending for other kinds.
    auto directionOf = [&](int32_t field) -> int16_t {
        const CColumnAttributeList* columns = m_displaySettings.GetColumnAttributeList(kind);
        int16_t width = 0;
        int32_t column = 0;
        for (ArrayIndexT i = 1; columns != nullptr && i <= columns->GetCount(); ++i) {
            if (columns->GetColumnAt(i, column, width) && column == field) {
                return kSortAscending;
            }
        }
        return kind == kItemKindTask ? kSortDescending : kSortAscending;
    };
    if (window != nullptr) {
        // A sort field of 0 or less counts as unset and becomes field 1.
        const int32_t primary =
            window->GetPrimarySortField() > 0 ? window->GetPrimarySortField() : 1;
        const int32_t secondary =
            window->GetSecondarySortField() > 0 ? window->GetSecondarySortField() : 1;
        list.SetPrimarySortField(primary);
        list.SetSecondarySortField(secondary);
        // The window's sort order can only force the primary field to descending. A task window
        // set to ascending whose primary field is not a visible column still sorts descending,
        // through directionOf. The secondary direction ignores the window's order.
        list.SetPrimarySortDirection(
            window->GetSortOrder() == kSortDescending ? kSortDescending : directionOf(primary));
        list.SetSecondarySortDirection(directionOf(secondary));
    }
    if (sortNow) {
        list.SortWithLookup(&m_lookup);
    }
}

// Builds and stores the shown list of one kind. The cache, lookup and source list are checked
// before the old list is dropped, so an unsupported kind leaves the session's lists as they were.
bool CNBUserSession::BuildKindList(int32_t kind, const CAdvDynamicArray* ids) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !SetUpLookup()) {
        return false;
    }
    CItemToZazizList* source = GetCacheList(kind);
    if (source == nullptr) {
        return false;
    }
    // From here on a failure leaves the kind without a shown list, and GetCurrentList will try to
    // build it again.
    DropShownList(kind);
    std::unique_ptr<CItemToZazizList> list = source->CreateEmptyList();
    // The records belong to the cache; an owning list would delete them when it is dropped.
    list->SetOwnsItems(false);
    const int32_t userId = GetUserRecordID();
    const auto* self = static_cast<const CUser*>(cache->GetUserList().FindItemByRecordID(userId));
    const bool selfIsCustomer = self != nullptr && self->IsCustomer();

    // The issue list: the list window's filter (or the find filter), then
    // the group's restriction.
    std::unique_ptr<CNBReportIssueSelection> selection;
    CFilterScan findScan;
    // The find filter replaces the window's filter and is not combined with it: filterId becomes
    // 0, and findScan does the matching if a find filter exists. Without one, only the group's
    // restriction narrows the list.
    const bool throughFind = kind == kItemKindDefect && GetIssueListFilterId() == kFindFilterId;
    const bool useFindScan = throughFind && m_pFindFilter != nullptr;
    if (kind == kItemKindDefect) {
        selection = std::make_unique<CNBReportIssueSelection>();
        int32_t filterId = throughFind ? 0 : m_nCurrentIssueFilterId;
        if (filterId != 0 && filterId != -1 &&
            cache->GetFilterList().FindDefectFilter(filterId) == nullptr) {
            // A filter that is gone shows every issue again.
            SetIssueListFilterId(0);
            filterId = 0;
        }
        // Both 0 and -1 reach Prepare as 0, meaning no list filter; the group's restriction is
        // prepared either way.
        if (!selection->Prepare(userId, *cache, &m_lookup, filterId == -1 ? 0 : filterId)) {
            return false;
        }
        if (useFindScan) {
            // Its rows change between lists: the tree is built afresh.
            m_pFindFilter->BuildRestrictionTree(true);
            findScan = m_pFindFilter->BeginScan(userId, &m_lookup);
        }
        // Only a size hint: the number of ids, or a fifth of all issues, so 1000 cached issues
        // reserve room for 200.
        list->Reserve(ids != nullptr ? ids->GetCount()
                                     : static_cast<uint32_t>(source->GetCount() / 5));
    }
    // Decides whether a record is shown. It captures locals by reference, including selection,
    // which is set for issues only, so it must not outlive this call; BuildTaskList uses it before
    // returning.
    auto keep = [&](CItemToZaziz& record) {
        if (record.IsDeleted()) {
            return false;
        }
        switch (kind) {
            case kItemKindDefect:
                return selection->Passes(static_cast<const CDefect&>(record)) &&
                       (!useFindScan || findScan.Matches(record));
            case kItemKindUser:
                return IsPerson(record, false);
            case kItemKindCustomer:
                return IsPerson(record, true);
            case kItemKindDefectFilter: {
                const auto& filter = static_cast<const CFilterBase&>(record);
                return IsSharedWith(filter.GetAccessStat(), filter.GetOwnerId(), selfIsCustomer);
            }
            case kItemKindReport: {
                const auto& report = static_cast<const CReport&>(record);
                return IsSharedWith(report.GetAccessStat(), report.GetOwnerId(), selfIsCustomer);
            }
            case kItemKindTask: {
                const auto& task = static_cast<const CTask&>(record);
                // The link code is 3 for every task not made for an issue
                // (it is not stored); the type is the user's choice.
                return task.GetLinkedIssueID() <= 0 &&
                       task.GetLinkCode() == CTask::kDefaultLinkCode &&
                       task.GetAssignedToUserID() == userId;
            }
            default:
                return true;
        }
    };
    if (kind == kItemKindTask) {
        // Tasks leave here because their list owns copies, while the loops below add the cache's
        // own pointers.
        return BuildTaskList(*cache, ids, keep);
    }
    // Ids without a record, or whose record does not pass keep, are left out silently, so the
    // result can be shorter than ids.
    if (ids != nullptr) {
        for (ArrayIndexT i = 1; i <= ids->GetCount(); ++i) {
            CItemToZaziz* record = source->FindItemByRecordID(ids->GetValue(i));
            if (record != nullptr && keep(*record)) {
                list->AddItem(record);
            }
        }
    } else {
        for (ArrayIndexT i = 1; i <= source->GetCount(); ++i) {
            CItemToZaziz* record = source->GetItemAt(i);
            if (record != nullptr && keep(*record)) {
                list->AddItem(record);
            }
        }
    }
    // Windows clients sort issues themselves; every other list is sorted here.
    const bool sortNow = kind != kItemKindDefect || IsWebSession() || IsSoapSession();
    SortAsListWindow(*list, kind, sortNow);
    SetShownList(kind, std::move(list));
    return true;
}

// The owner passes whatever the access setting is. A filter shared with users is refused to a
// customer who does not own it, and one shared with customers is refused to a user who does not.
bool CNBUserSession::IsSharedWith(int16_t access, int32_t ownerId, bool customer) const {
    return access == kFilterSharedWithEveryone || ownerId == GetUserRecordID() ||
           (access == kFilterSharedWithUsers && !customer) ||
           (access == kFilterSharedWithCustomers && customer);
}

bool CNBUserSession::BuildTaskList(CNimbraDbCache& cache, const CAdvDynamicArray* ids,
                                   const std::function<bool(CItemToZaziz&)>& keepStored) {
    // The to-do list owns its entries: the tasks made for issues exist only
    // here, so the stored ones are copies too.
    auto list = std::make_unique<CTaskList>();
    const int32_t userId = GetUserRecordID();
    // Issues are listed only as far as the issue list would show them.
    CNBReportIssueSelection visibleIssues;
    // visibleIssues is prepared only if the session holds right 2. If either part fails, the list
    // holds stored tasks alone and the build still succeeds.
    const bool mayListIssues = HasSecurityRight(2) && PrepareIssueSelection(visibleIssues);
    auto addStored = [&](CItemToZaziz* record) {
        if (record != nullptr && keepStored(*record)) {
            list->AddItem(static_cast<CTask*>(record)->CreateCopy().release());
        }
    };
    auto addIssue = [&](const CDefect* issue) {
        // mayListIssues is tested before visibleIssues is asked, since the selection is unprepared
        // when the right is missing.
        if (issue == nullptr || !mayListIssues || !visibleIssues.PassesGroupRestriction(*issue) ||
            !issue->IsAssignedToUser(userId)) {
            return;
        }
        auto task = std::make_unique<CTask>();
        task->InitFromDefect(issue);
        // The negated ID keeps issue entries apart from stored tasks: issue 42 becomes task -42,
        // and the ids branch below turns -42 back into issue 42.
        task->SetRecordID(-issue->GetRecordID());
        task->SetDueDate(issue->GetDateEntered());
        const std::string text =
            "#" + std::to_string(issue->GetDefectNum()) + " - " + issue->GetSummary().GetText();
        task->SetSummary(text.c_str());
        list->AddItem(task.release());
    };
    CTaskList& tasks = cache.GetTaskList();
    CDefectList& issues = cache.GetDefectList();
    if (ids != nullptr) {
        for (ArrayIndexT i = 1; i <= ids->GetCount(); ++i) {
            const int32_t id = ids->GetValue(i);
            // The sign picks the source, so a rebuild from ids works for a mixed list such as 7,
            // -42: stored task 7 and issue 42.
            if (id < 0) {
                addIssue(static_cast<const CDefect*>(issues.FindItemByRecordID(-id)));
            } else {
                addStored(tasks.FindItemByRecordID(id));
            }
        }
    } else {
        for (ArrayIndexT i = 1; i <= tasks.GetCount(); ++i) {
            addStored(tasks.GetItemAt(i));
        }
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            addIssue(issues.GetDefectAt(i));
        }
    }
    // Sorted for every client, as the entries made from issues were just appended after the stored
    // tasks.
    SortAsListWindow(*list, kItemKindTask, true);
    SetShownList(kItemKindTask, std::move(list));
    return true;
}

// Masks linked issues that the user's group may not see, so that the link stays visible but its
// target does not. Entries of other kinds, and issues not found in the cache, are kept as they
// are.
void CNBUserSession::HideRestrictedLinkedItems(CLinkedItemInfoList& index) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || index.GetEntryCount() == 0) {
        return;
    }
    // Only the group's own restriction: the report filter stays unset.
    CNBReportIssueSelection selection;
    if (!selection.Prepare(GetUserRecordID(), *cache, &m_lookup, 0) ||
        !selection.HasGroupRestriction()) {
        return;
    }
    // Entries are keyed by their item in the index: hidden ones go back in as new entries.
    std::vector<std::unique_ptr<CLinkedItemInfo>> entries;
    bool hidAny = false;
    for (int32_t i = 1; i <= index.GetEntryCount(); ++i) {
        const CLinkedItemInfo* entry = index.GetEntryAt(i);
        if (entry == nullptr) {
            continue;
        }
        std::unique_ptr<CLinkedItemInfo> copy = entry->Clone();
        if (entry->GetItemType() == kItemKindDefect) {
            const auto* issue = static_cast<const CDefect*>(
                cache->GetDefectList().FindItemByRecordID(entry->GetItemID()));
            if (issue != nullptr && !selection.PassesGroupRestriction(*issue)) {
                // The ID, title and status text would each reveal something about the issue, so
                // all three are replaced in the copy.
                copy->m_nItemId = -1;
                copy->SetTitle(kHiddenLinkText);
                copy->m_strStatusText.Empty();
                hidAny = true;
            }
        }
        entries.push_back(std::move(copy));
    }
    if (!hidAny) {
        return;
    }
    // The index is emptied only after every entry has been cloned, because the entry pointers come
    // from it. Appending in the same sequence keeps the order of the links.
    index.DeleteAll();
    for (auto& entry : entries) {
        index.Append(std::move(entry));
    }
}
