// What the issue window and the record forms show beside the record: the
// history table, the notify chooser lists, the event list, the field
// relationship rows of the web page's scripts, and the report checks a save
// makes before it stores a report.

#include <algorithm>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "messages/message_texts.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/items/defect_history_event.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/style_sheet.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// Read at column number less one, so index 0 is column 1. The column loops and the range check on
// the sort column in BuildHistoryTable count to 3 on their own and must change together with this
// array.
constexpr const char* kHistoryHeadings[] = {"Date", "Who", "Information about the modification"};

// Data-to-chart entries a graphing report keeps only when its totals are on.
constexpr int32_t kTotalsChartData[] = {400, 401};

constexpr const char kNoChartDataText[] =
    "&nbsp;&nbsp;&nbsp;You must select a value for the Data to Chart field.<br/>";

}  // namespace

// ------------------------------------------------------------ history

void CNBUserSession::BuildHistoryTable(CNBRecordList& table, const CDefect& issue,
                                       CNBLookup& lookup) {
    for (int32_t column = 1; column <= 3; ++column) {
        table.AddColumn(column, kRecordListKindText);
    }
    // A stored sort column outside 1 to 3, such as 0, falls back to 1, so the table is then sorted
    // by date and the Date heading carries the mark.
    const int32_t sortColumn =
        m_nHistorySortColumn >= 1 && m_nHistorySortColumn <= 3 ? m_nHistorySortColumn : 1;
    // The headings go first, as a row of their own; the sort column is marked.
    auto headings = std::make_unique<CNBRecordListCells>();
    for (int32_t column = 1; column <= 3; ++column) {
        auto text = std::make_unique<CNBString>(kHistoryHeadings[column - 1]);
        // The mark is an apostrophe after the heading: with sort column 1 the row reads Date',
        // Who, Information about the modification.
        if (column == sortColumn) {
            *text += "'";
        }
        headings->push_back(CNBRecordListCell::Own(std::move(text)));
    }
    // The heading row has record id 0, while the rows added below carry the ids of their history
    // entries.
    table.AddRow(0, 0, std::move(headings), true, 0, 0);

    // Holds borrowed pointers, so the sort leaves the issue's own entry order alone. The issue
    // must stay unchanged until the rows are built.
    std::vector<const CDefectHistoryEvent*> entries;
    for (int32_t i = 1; i <= issue.GetHistoryEventCount(); ++i) {
        if (const CDefectHistoryEvent* entry = issue.GetHistoryEvent(i)) {
            entries.push_back(entry);
        }
    }
    // Direction 2 is descending; other values, 0 included, sort ascending.
    const bool descending = m_nHistorySortDirection == 2;
    // Stable, so entries that compare equal, such as several by one user, keep the issue's order.
    // Descending swaps the comparison instead of reversing the result, so ties keep that order in
    // both directions.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const CDefectHistoryEvent* a, const CDefectHistoryEvent* b) {
                         int32_t order = 0;
                         if (sortColumn == 2) {
                             order =
                                 CompareLookupUserNames(&lookup, a->GetUserId(), b->GetUserId());
                         } else if (sortColumn == 3) {
                             order = a->GetText().Compare(b->GetText().GetText(), true);
                         } else {
                             order = a->GetDate().Compare(b->GetDate(), true);
                         }
                         // Both comparisons are strict and give false for a tie, as
                         // std::stable_sort requires; >= or <= here would break its ordering rule.
                         // With order -1, ascending puts a before b and descending puts b first.
                         return descending ? order > 0 : order < 0;
                     });
    // The zone option changes just the text shown: 1 and 2 pick their own formatters, 2 with the
    // session's offset, and other values give local time. The sort above compared the dates
    // themselves.
    const int16_t zone = m_displaySettings.GetWebTimeZoneOption();
    for (const CDefectHistoryEvent* entry : entries) {
        auto cells = std::make_unique<CNBRecordListCells>();
        auto date = std::make_unique<CNBString>();
        if (zone == 1) {
            entry->GetDate().FormatDateTime(*date, false, false);
        } else if (zone == 2) {
            entry->GetDate().FormatDateTimeWithOffset(
                *date, m_displaySettings.GetWebTimeZoneOffset(), false, false);
        } else {
            entry->GetDate().FormatLocalDateTime(*date, false, false);
        }
        auto who = std::make_unique<CNBString>();
        GetLookupUserName(&lookup, entry->GetUserId(), *who);
        cells->push_back(CNBRecordListCell::Own(std::move(date)));
        cells->push_back(CNBRecordListCell::Own(std::move(who)));
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(entry->GetText())));
        table.AddRow(entry->GetRecordID(), 0, std::move(cells), true, 0, 0);
    }
}

// ------------------------------------------------------------ chooser lists

void CNBUserSession::BuildUserChooserLists(const CAdvDynamicArray* chosenIds,
                                           CNBListboxData& chosen, CNBListboxData& available,
                                           bool byMailTest) {
    // Splits the users who are not deleted over two lists, with nobody in both. Without a cache
    // the two lists stay as they were passed in.
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return;
    }
    CUserList& users = cache->GetUserList();
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        const auto* user = static_cast<const CUser*>(users.GetItemAt(i));
        if (user == nullptr || user->IsDeleted()) {
            continue;
        }
        CNBString name;
        user->GetDisplayName(name);
        // A chosen user is listed even when inactive or unable to receive mail, because the test
        // in the else branch applies just to those still on offer. A null id list means nobody is
        // chosen, and FindValue answers 0 for an id it does not find.
        if (chosenIds != nullptr && chosenIds->FindValue(user->GetRecordID()) != 0) {
            chosen.InsertItem(-1, user->GetRecordID(), 0, name.GetText());
        } else if (byMailTest ? user->CanReceiveEmail(false) : user->IsActive()) {
            available.InsertItem(-1, user->GetRecordID(), 0, name.GetText());
        }
    }
}

// The available list follows the lookup's field order and leaves out the chosen keys; the chosen
// list follows the order of chosenIds. The checks for hidden fields and event fields apply to
// issues, not to other record kinds.
void CNBUserSession::BuildFieldChooserLists(CNBListboxData& available, CNBListboxData& chosen,
                                            int32_t recordKind, const CAdvDynamicArray& chosenIds) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !SetUpLookup()) {
        return;
    }
    const bool issues = recordKind == kRecordKindDefect;
    const bool eventFields = cache->GetDbOptions().GetFlag(kOptShowInactiveStates);
    const CWorkflow& workflow = cache->GetWorkflow();
    const int32_t count = m_lookup.GetFieldCount(recordKind);
    for (int32_t i = 1; i <= count; ++i) {
        CNBString name;
        int32_t key = 0;
        if (!m_lookup.GetFieldByIndex(m_lookup.GetFieldDefinitions(), recordKind, i, name, key) ||
            chosenIds.FindValue(key) != 0) {
            continue;
        }
        if (issues && m_fieldSecurity.IsFieldHidden(key)) {
            continue;
        }
        // The owner part of an event field's key is the id of its event definition. The field is
        // offered when the option is on and that definition still exists undeleted.
        if (issues && IsEventFieldKey(key)) {
            const CEventDefinition* event = workflow.FindEventDefinition(FieldKeyOwner(key));
            if (!eventFields || event == nullptr || event->IsDeleted()) {
                continue;
            }
        }
        available.InsertItem(-1, key, 0, name.GetText());
    }
    // A chosen key is kept whatever its state: a hidden field appears under a placeholder text
    // with its key intact, and a field of a deleted event is still listed. Dropping either would
    // shorten the user's selection just by showing it.
    for (ArrayIndexT i = 1; i <= chosenIds.GetCount(); ++i) {
        const int32_t key = chosenIds.GetValue(i);
        CNBString name;
        if (issues && m_fieldSecurity.IsFieldHidden(key)) {
            name = nb_report_edit_texts::kHiddenFieldText;
        } else {
            m_lookup.GetFieldName(recordKind, key, name, false);
        }
        chosen.InsertItem(-1, key, 0, name.GetText());
    }
}

// ------------------------------------------------------------ events

void CNBUserSession::FillIssueEventList(CNBDropdownData& list, const CDefect& issue) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return;
    }
    const CWorkflow& workflow = cache->GetWorkflow();
    for (int32_t i = 1; i <= issue.GetEventCount(); ++i) {
        const CDefectEvent* event = issue.GetEvent(i);
        if (event == nullptr) {
            continue;
        }
        // An event the group may not see stays out of the list.
        const int32_t definition = event->GetEventDefinitionID();
        // Field security is asked with a key made of the definition id times 65536 plus 7, so
        // definition 3 is looked up as 196615.
        if (m_fieldSecurity.IsFieldHidden(definition * 65536 + 7)) {
            continue;
        }
        CNBString name;
        workflow.GetEventName(name, definition);
        CNBString text(event->IsTopLevel() ? "" : "- ");
        text += name;
        // The row's id is the event's link key, not its definition id, so code that reads the list
        // back must look events up by link key.
        list.InsertItem(-1, event->GetLinkKey(), text.GetText());
    }
}

// ------------------------------------------------------------ group form

void CNBUserSession::RebuildDeniedEventsForForm(CUserGroup& group) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    const CWorkflowDefinitionList* events =
        cache != nullptr ? cache->GetWorkflow().GetEventList() : nullptr;
    // Returning here leaves the group's denied events as they were.
    if (events == nullptr) {
        return;
    }
    // The form shows the active events: each is denied unless the form's
    // codes allow it again; the others keep what they had.
    auto denied = std::make_unique<CAdvDynamicArray>(4);
    for (ArrayIndexT i = 1; i <= events->GetCount(); ++i) {
        const auto* event = events->GetRecordAt<CWorkflowDefinition>(i);
        if (event == nullptr) {
            continue;
        }
        const int32_t id = event->GetDefinitionID();
        // With events 1 and 2 active, 3 inactive but denied and 4 inactive and not denied, the new
        // list is 1, 2, 3. A denied id that no listed definition has is dropped, since the new
        // list is built from the workflow's events.
        if (event->IsActive() || group.GetDeniedEvents().FindValue(id) != 0) {
            denied->AddUnique(id);
        }
    }
    // Replaces the old list after the loop has finished reading it. The form's codes have to be
    // applied after this call, or their allowances would be denied again.
    group.SetDeniedEvents(std::move(denied));
}

// ------------------------------------------------------------ reports

bool CNBUserSession::PrepareReportForSave(CReport& report, CNBRequestResponse& response) {
    // The project's own sheet of that kind and id; an empty one when it has none.
    static constexpr int32_t kSheetLists[] = {kStyleSheetCodeDetail, kStyleSheetCodeDistrib,
                                              kStyleSheetCodeList, kStyleSheetCodeTrend};
    const int16_t reportKind = report.GetReportKind();
    const CItemToZazizList* sheets = reportKind >= 1 && reportKind <= 4
                                         ? m_lookup.GetListByCode(kSheetLists[reportKind - 1])
                                         : nullptr;
    const int32_t sheetId = report.GetStyleSheet().GetRecordID();
    const auto* sheet =
        sheets != nullptr && sheetId >= 1 && sheetId <= static_cast<int32_t>(sheets->GetCount())
            ? static_cast<const CStyleSheet*>(sheets->GetItemAt(sheetId))
            : nullptr;
    // The sheet is overwritten whole, so style values that came with the report are not kept. This
    // happens before the chart checks, so a report refused below has had its sheet replaced as
    // well.
    report.GetStyleSheet() = sheet != nullptr ? *sheet : CStyleSheet();

    auto* graphing = dynamic_cast<CGraphingReport*>(&report);
    // The casts below depend on the kind matching the class: 2 is a distribution report and 4 a
    // trend report. Reports of other kinds have no totals setting to check here and pass.
    if (graphing == nullptr || (reportKind != 2 && reportKind != 4)) {
        return true;
    }
    const bool totals = reportKind == 2 ? static_cast<CDistribReport&>(report).GetIncludeTotals()
                                        : static_cast<CTrendReport&>(report).GetIncludeTotals();
    CReportChartList& charts = graphing->GetChartList();
    for (ArrayIndexT c = 1; c <= charts.GetCount(); ++c) {
        auto* chart = charts.GetRecordAt<CReportChart>(c);
        CAdvDynamicArray* data = chart != nullptr ? chart->GetDataProviderList() : nullptr;
        if (data == nullptr) {
            continue;
        }
        if (!totals) {
            for (const int32_t entry : kTotalsChartData) {
                // Repeats until FindValue answers 0, so duplicates go too. With totals off, 3 and
                // 401 become just 3, while 401 and 400 leave nothing.
                while (const ArrayIndexT at = data->FindValue(entry)) {
                    data->RemoveItems(1, at);
                }
            }
        }
        // Tested after the removal, so a chart that had nothing but totals entries is refused like
        // one that was empty from the start. The first such chart ends the check, and removals
        // already made stay in the report.
        if (data->GetCount() == 0) {
            Refuse(response, 105, kNoChartDataText);
            return false;
        }
    }
    return true;
}
