/*
 * Gathers the records a detail report shows and writes them as XML, as HTML or to a request
 * buffer. Everything turns on one item list, which is handed in through SetItemList, read from a
 * buffer, or built by PrepareReportData from the project's own lists. PrepareReportData belongs
 * before the XML and HTML output, because it checks a list that is already there against the
 * report's contents kind and drops issues the user's group may not see. The writers then take the
 * list as it stands. An ownership flag beside the pointer decides whether the list is deleted when
 * it is replaced.
 */
#include "model/reports/data/detail_report_data.h"

#include <utility>

#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/data/report_project.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"

namespace {

// The file length is looked at only after every 50th record, so a page can pass kMaxHTMLBytes by
// the size of up to fifty records.
constexpr int32_t kHTMLSizeCheckRecords = 50;
// "See Security Tabs": without it group records are written restricted.
constexpr int32_t kRightSeeSecurityTabs = 13;

// Whether a list of this class holds the records of the contents kind. The
// class decides, not the item kind, which a sender writes in the header.
bool ListFitsContents(const CItemToZazizList& list, int16_t contents) {
    switch (contents) {
        case kReportShowDefects:
            return dynamic_cast<const CDefectList*>(&list) != nullptr;
        // Users and customers share one list class, so this test cannot tell them apart.
        case kReportShowUsers:
        case kReportShowCustomers:
            return dynamic_cast<const CUserList*>(&list) != nullptr;
        case kReportShowUserGroups:
            return dynamic_cast<const CUserGroupList*>(&list) != nullptr;
        case kReportShowTestConfigs:
            return dynamic_cast<const CSystemList*>(&list) != nullptr;
        case kReportShowFilters:
            return dynamic_cast<const CDefectFilterList*>(&list) != nullptr;
        case kReportShowReports:
            return dynamic_cast<const CReportList*>(&list) != nullptr;
        case kReportShowTasks:
            return dynamic_cast<const CTaskList*>(&list) != nullptr;
        // An unknown contents kind fits no list, which makes PrepareReportData refuse it.
        default:
            return false;
    }
}

// Both kinds are held in a CUserList, so ReadFromReqBuffer lets either stand for the other.
bool IsUserKind(int32_t itemKind) {
    return itemKind == kItemKindUser || itemKind == kItemKindCustomer;
}

}  // namespace

CNBItemDetailReportData::CNBItemDetailReportData() = default;

CNBItemDetailReportData::CNBItemDetailReportData(std::unique_ptr<CReport> report)
    : CNBReportData(std::move(report)) {}

CNBItemDetailReportData::~CNBItemDetailReportData() {
    ReleaseItemList();
}

int16_t CNBItemDetailReportData::GetReportKind() const {
    return kReportKindDetail;
}

bool CNBItemDetailReportData::CheckFieldSecurity(CFieldSecurityList*, CNBLookup*) {
    // The record writer leaves out what the field security hides.
    return true;
}

// Falls back to issues when there is no report or it is not a detail report.
int16_t CNBItemDetailReportData::GetContentsKind() const {
    const CDetailReport* report = GetDetailReport();
    return report ? report->GetTypeToShow() : kReportShowDefects;
}

// Gives null both for a missing report and for one of another class, so callers have to test the
// result.
CDetailReport* CNBItemDetailReportData::GetDetailReport() const {
    return dynamic_cast<CDetailReport*>(m_pReport);
}

// Deletes the list only if it is owned, but forgets it either way. Resetting both members makes a
// second call harmless.
void CNBItemDetailReportData::ReleaseItemList() {
    if (m_bOwnsItemList) {
        delete m_pItemList;
    }
    m_pItemList = nullptr;
    m_bOwnsItemList = false;
}

// Replaces the list and releases the old one. Passing the current list again changes only its
// ownership; without the comparison an owned list would be deleted and then kept as a dangling
// pointer.
void CNBItemDetailReportData::SetItemList(CItemToZazizList* list, bool owned) {
    if (list != m_pItemList) {
        ReleaseItemList();
        m_pItemList = list;
    }
    // A null list never counts as owned.
    m_bOwnsItemList = owned && list;
}

// Picks the class that can read records of the announced kind. Null means the kind has no list
// class here, and ReadFromReqBuffer then fails.
std::unique_ptr<CItemToZazizList> CNBItemDetailReportData::CreateListForItemKind(int32_t itemKind) {
    switch (itemKind) {
        case kItemKindUser:
        case kItemKindCustomer:
            return std::make_unique<CUserList>();
        case kItemKindDefect:
            return std::make_unique<CDefectList>();
        case kItemKindDefectFilter:
            return std::make_unique<CDefectFilterList>();
        case kItemKindReport:
            return std::make_unique<CReportList>();
        case kItemKindSystem:
            return std::make_unique<CSystemList>();
        case kItemKindTask:
            return std::make_unique<CTaskList>();
        case kItemKindUserGroup:
            return std::make_unique<CUserGroupList>();
        default:
            return nullptr;
    }
}

// ---- preparation

bool CNBItemDetailReportData::PrepareReportData(int32_t userId, CNBReportProject* project,
                                                CNBLookup* lookup, CFieldSecurityList*,
                                                CDisplaySettings*) {
    CDetailReport* report = GetDetailReport();
    if (!report || !project || !lookup) {
        return false;
    }
    // Whatever is thrown while the lists are searched, filtered or sorted becomes a logged failure
    // and does not reach the caller.
    try {
        // A second call also comes this way, since it finds the list that the first one built.
        if (m_pItemList) {
            // The writer reads the list as records of the contents kind: a
            // list of another kind would pass the wrong checks.
            if (!ListFitsContents(*m_pItemList, report->GetTypeToShow())) {
                return false;
            }
            // A client's list of issues could hold some the user's group may not see.
            if (report->GetTypeToShow() == kReportShowDefects) {
                RestrictGivenIssues(userId, *project, lookup);
            }
            return true;
        }
        // A newly built list needs no later restriction, because BuildItemList applies the group's
        // limits while it collects the issues.
        return BuildItemList(*report, userId, *project, lookup);
    } catch (...) {
        LogServerMessage(kLogError, "Exception encountered in Detail report PrepareReportData");
        return false;
    }
}

// Collects matching records in a working list and installs it only at the very end. Until then the
// unique_ptr holds it, so an early return or an exception frees it and leaves m_pItemList as it
// was.
bool CNBItemDetailReportData::BuildItemList(CDetailReport& report, int32_t userId,
                                            CNBReportProject& project, CNBLookup* lookup) {
    const int16_t contents = report.GetTypeToShow();
    std::unique_ptr<CItemToZazizList> working = nb_report_items::CreateWorkingList(contents);
    CItemToZazizList* source = nb_report_items::GetSourceList(project, contents);
    if (!working || !source) {
        // Filters, reports and tasks arrive with their item list.
        return false;
    }
    // Set for both ways of choosing records but put to use only when all are printed; chosen
    // records keep the order of their ids.
    nb_report_items::SetSortFields(*working, 1, 1, report.GetSorting());
    const CAdvDynamicArray& ids = report.GetRecordIds();

    if (contents == kReportShowDefects) {
        CNBReportIssueSelection selection;
        if (report.GetPrintAll()) {
            selection.Prepare(userId, project, lookup, report.GetFilterId());
            selection.ForEachPassing(static_cast<CDefectList&>(*source), [&](const CDefect& issue) {
                // Stores the address of the project's own issue, not a copy, so the project's
                // records must outlive this list.
                working->AppendItem(reinterpret_cast<ListValue>(&issue));
            });
            nb_report_items::SortWithLookup(*working, lookup);
        } else {
            // Chosen issues skip the report filter, never the group restriction.
            selection.Prepare(userId, project, lookup, 0);
            // Ids count from 1. One that is no longer in the project finds nothing and is skipped
            // without failing the report.
            for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
                const auto* issue =
                    static_cast<const CDefect*>(source->FindItemByRecordID(ids.GetValue(i)));
                if (issue && selection.PassesGroupRestriction(*issue)) {
                    working->AppendItem(reinterpret_cast<ListValue>(issue));
                }
            }
        }
    } else if (report.GetPrintAll()) {
        for (ArrayIndexT i = 1; i <= source->GetCount(); ++i) {
            CItemToZaziz* record = source->GetItemAt(i);
            if (record && nb_report_items::IsSelectable(*record, contents)) {
                working->AppendItem(reinterpret_cast<ListValue>(record));
            }
        }
        nb_report_items::SortWithLookup(*working, lookup);
    } else {
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            CItemToZaziz* record = source->FindItemByRecordID(ids.GetValue(i));
            // Choosing a record by id does not bypass this test; it is the same one that printing
            // all records applies.
            if (record && nb_report_items::IsSelectable(*record, contents)) {
                working->AppendItem(reinterpret_cast<ListValue>(record));
            }
        }
    }

    if (contents == kReportShowUserGroups) {
        // Reset first, so that a value from an earlier run cannot linger. WriteHTML later passes
        // the flag to each record's summary.
        m_nRestrictionFlag = 0;
        const auto* user =
            static_cast<const CUser*>(project.GetUserList().FindItemByRecordID(userId));
        const auto* group =
            user ? static_cast<const CUserGroup*>(
                       project.GetUserGroupList().FindItemByRecordID(user->GetGroupId()))
                 : nullptr;
        if (group && group->IsCommandDenied(kRightSeeSecurityTabs)) {
            m_nRestrictionFlag = 1;
        }
    }
    // Ownership moves from the unique_ptr to this object, which from now on deletes the list.
    SetItemList(working.release(), true);
    return true;
}

// Removes from a given list the issues that the user's group may not see or that the project does
// not hold.
void CNBItemDetailReportData::RestrictGivenIssues(int32_t userId, CNBReportProject& project,
                                                  CNBLookup* lookup) {
    CNBReportIssueSelection selection;
    // Filter id 0 leaves the report filter out, so only the group restriction applies.
    selection.Prepare(userId, project, lookup, 0);
    CDefectList& issues = project.GetDefectList();
    // Runs backwards because a removal shifts the items behind it. In a list of three, removing
    // item 2 moves item 3 into its place, and that one has already been checked; a forward loop
    // would skip it.
    for (ArrayIndexT i = m_pItemList->GetCount(); i >= 1; --i) {
        CItemToZaziz* record = m_pItemList->GetItemAt(i);
        // The decision rests on the project's issue with the same record id, not on the given
        // record, whose fields may have come from a client.
        const auto* cached =
            record ? static_cast<const CDefect*>(issues.FindItemByRecordID(record->GetRecordID()))
                   : nullptr;
        if (cached && selection.PassesGroupRestriction(*cached)) {
            continue;
        }
        m_pItemList->RemoveItems(1, i);
        // The pointer was fetched before the removal, so the record can still be freed here. A
        // list that does not own its items leaves them to their owner.
        if (m_pItemList->OwnsItems()) {
            delete record;
        }
    }
}

// ---- XML

void CNBItemDetailReportData::WriteXML(CNBFile* file, const CUser* user, const char* schemaFolder,
                                       CNBLookup*, CFieldSecurityList* fieldSecurity,
                                       CNBReportProject* project, int32_t sessionValue) {
    CDetailReport* report = GetDetailReport();
    if (!file || !report || !project) {
        return;
    }
    try {
        std::unique_ptr<CNBReportRecordWriter> writer =
            project->CreateReportRecordWriter(file, m_pItemList, user, fieldSecurity, sessionValue);
        WriteDetailXMLHeader(file, schemaFolder);
        WriteTitle(file, report->GetTitle());
        WriteDate(file);
        WriteUser(file, user);
        if (report->GetBreakAfterItem()) {
            WriteTextElement(file, "include_page_breaks", "Yes");
        }
        // The header and title are already in the file, so the root element is closed to keep the
        // document well formed without any records.
        if (!writer) {
            WriteDetailRootEnd(file);
            return;
        }
        // The report's contents kind selects the method, while the records come from the list
        // given to the writer. The two must agree, which is why PrepareReportData compares them.
        switch (report->GetTypeToShow()) {
            case kReportShowDefects:
                writer->WriteDefects();
                break;
            case kReportShowUsers:
                writer->WriteUsers();
                break;
            case kReportShowUserGroups:
                writer->WriteUserGroups();
                break;
            case kReportShowTestConfigs:
                writer->WriteTestConfigs();
                break;
            case kReportShowCustomers:
                writer->WriteCustomers();
                break;
            case kReportShowFilters:
                writer->WriteFilters();
                break;
            case kReportShowReports:
                writer->WriteReports();
                break;
            case kReportShowTasks:
                writer->WriteTasks();
                break;
            default:
                break;
        }
        writer->WriteTotals();
        writer->WriteFileFooter();
    } catch (...) {
        // The document ends where it stands.
    }
}

// ---- HTML

void CNBItemDetailReportData::WriteHTML(CNBFile* file, CNBLookup*, CHVLookup* summaryLookup,
                                        void* summaryData) {
    // Without a list nothing is written, not even the empty frame.
    if (!file || !m_pItemList) {
        return;
    }
    WriteHTMLFrameStart(file, "Untitled Detail Report");
    for (ArrayIndexT i = 1; i <= m_pItemList->GetCount(); ++i) {
        const CItemToZaziz* record = m_pItemList->GetItemAt(i);
        // A null entry ends the listing instead of being skipped; the closing part of the frame is
        // still written.
        if (!record) {
            break;
        }
        WriteHTMLText(file, "<TR><TD>");
        record->WriteHTMLSummary(file, summaryLookup, m_nRestrictionFlag, summaryData);
        WriteHTMLText(file, "</TD></TR>\n");
        // Tested at records 50, 100, 150 and so on. Leaving the loop still reaches
        // WriteHTMLFrameEnd, so a shortened page is closed properly.
        if (i % kHTMLSizeCheckRecords == 0 && file->GetLength() > kMaxHTMLBytes) {
            break;
        }
    }
    WriteHTMLFrameEnd(file);
}

// ---- wire

bool CNBItemDetailReportData::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    if (!CNBReportData::WriteToReqBuffer(buffer)) {
        return false;
    }
    buffer.WriteByte(m_nCarriedFlag);
    // Kind 0 stands for "no list", and nothing follows it.
    if (!m_pItemList) {
        buffer.WriteLong(0);
        return true;
    }
    // The kind goes ahead of the list because the reader must choose a list class before it can
    // read any records.
    buffer.WriteLong(m_pItemList->GetItemKind());
    return m_pItemList->WriteToReqBuffer(buffer);
}

// Drops the old list and flag first, so a failed read leaves neither the previous records nor half
// of the new ones behind.
bool CNBItemDetailReportData::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    ReleaseItemList();
    m_nCarriedFlag = 0;
    if (!CNBReportData::ReadFromReqBuffer(buffer)) {
        return false;
    }
    // One flag byte and a four-byte kind must still be there before either is read.
    if (buffer.GetRemaining() < 1 + 4) {
        return false;
    }
    const uint8_t carried = buffer.ReadByte();
    const int32_t itemKind = buffer.ReadLong();
    if (itemKind == 0) {
        m_nCarriedFlag = carried;
        return true;
    }
    std::unique_ptr<CItemToZazizList> list = CreateListForItemKind(itemKind);
    if (!list) {
        return false;
    }
    // The result is kept for later and not acted on at once: the list must own its items before a
    // failure destroys it, or the records already read would leak.
    const bool read = list->ReadFromReqBuffer(buffer);
    // The sender's header may say otherwise; what was read here is ours.
    list->SetOwnsItems(true);
    // The header carries an item kind of its own; it must be the one announced.
    const int32_t readKind = list->GetItemKind();
    // A different kind is accepted only between users and customers, for instance announced as
    // customer and read as user. Any other mismatch fails.
    if (!read || (readKind != itemKind && !(IsUserKind(readKind) && IsUserKind(itemKind)))) {
        return false;
    }
    // Flag and list are set only after every check has passed.
    m_nCarriedFlag = carried;
    SetItemList(list.release(), true);
    return true;
}
