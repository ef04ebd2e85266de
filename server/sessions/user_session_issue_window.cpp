// What the issue window and the record forms show beside the record: the
// history table, the notify chooser lists, the event list, the field
// relationship rows of the web page's scripts, and the report checks a save
// makes before it stores a report.

#include <algorithm>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/items/defect_history_event.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/style_sheet.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

constexpr const char* kHistoryHeadings[] = {"Date", "Who", "Information about the modification"};

// The issue fields whose relationships the web page's scripts follow, in
// this order, before the custom fields.
constexpr int32_t kRelationalIssueFields[] = {4, 3, 43, 5, 24, 33, 12, 11, 13};

// Data-to-chart entries a graphing report keeps only when its totals are on.
constexpr int32_t kTotalsChartData[] = {400, 401};

constexpr const char kNoChartDataText[] =
    "&nbsp;&nbsp;&nbsp;You must select a value for the Data to Chart field.<br/>";

std::string FieldName(int32_t code) {
    return "field_" + std::to_string(code);
}

// Backslashes and double quotes escaped for a script's string.
std::string Escaped(const CNBString& text) {
    std::string out;
    for (const char* p = text.GetText(); *p != '\0'; ++p) {
        if (*p == '\\' || *p == '"') {
            out += '\\';
        }
        out += *p;
    }
    return out;
}

struct NBFieldValues {
    std::vector<int32_t> ids;
    std::vector<std::string> texts;
};

NBFieldValues ValuesOf(const CNBLookup& lookup, int32_t field, bool escape) {
    CNBDropdownData dropdown;
    lookup.FillFieldValueDropdown(dropdown, field, false);
    NBFieldValues values;
    for (int32_t i = 1; i <= dropdown.GetCount(); ++i) {
        int32_t id = 0;
        CNBString text;
        dropdown.GetItem(i, &id, &text);
        values.ids.push_back(id);
        values.texts.push_back(escape ? Escaped(text) : std::string(text.GetText()));
    }
    return values;
}

template <class T, class Format>
std::string Joined(const std::vector<T>& items, Format format) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : ",") + format(items[i]);
    }
    return out;
}

std::string Unsigned(int32_t id) {
    return std::to_string(static_cast<uint32_t>(id));
}
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

// ------------------------------------------------------------ history

void CNBUserSession::BuildHistoryTable(CNBRecordList& table, const CDefect& issue,
                                       CNBLookup& lookup) {
    for (int32_t column = 1; column <= 3; ++column) {
        table.AddColumn(column, kRecordListKindText);
    }
    const int32_t sortColumn =
        m_nHistorySortColumn >= 1 && m_nHistorySortColumn <= 3 ? m_nHistorySortColumn : 1;
    // The headings go first, as a row of their own; the sort column is marked.
    auto headings = std::make_unique<CNBRecordListCells>();
    for (int32_t column = 1; column <= 3; ++column) {
        auto text = std::make_unique<CNBString>(kHistoryHeadings[column - 1]);
        if (column == sortColumn) {
            *text += "'";
        }
        headings->push_back(CNBRecordListCell::Own(std::move(text)));
    }
    table.AddRow(0, 0, std::move(headings), true, 0, 0);

    std::vector<const CDefectHistoryEvent*> entries;
    for (int32_t i = 1; i <= issue.GetHistoryEventCount(); ++i) {
        if (const CDefectHistoryEvent* entry = issue.GetHistoryEvent(i)) {
            entries.push_back(entry);
        }
    }
    const bool descending = m_nHistorySortDirection == 2;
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
                         return descending ? order > 0 : order < 0;
                     });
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
        if (chosenIds != nullptr && chosenIds->FindValue(user->GetRecordID()) != 0) {
            chosen.InsertItem(-1, user->GetRecordID(), 0, name.GetText());
        } else if (byMailTest ? user->CanReceiveEmail(false) : user->IsActive()) {
            available.InsertItem(-1, user->GetRecordID(), 0, name.GetText());
        }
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
        if (m_fieldSecurity.IsFieldHidden(definition * 65536 + 7)) {
            continue;
        }
        CNBString name;
        workflow.GetEventName(name, definition);
        CNBString text(event->IsTopLevel() ? "" : "- ");
        text += name;
        list.InsertItem(-1, event->GetLinkKey(), text.GetText());
    }
}

// ------------------------------------------------------------ relationships

void CNBUserSession::PopulateRelationalDataDropdown(CNBDropdownData& out, CNBLookup& lookup,
                                                    bool textMode, int16_t formMode,
                                                    const CFieldSecurityList& security,
                                                    const CAdvDynamicArray* excluded,
                                                    int32_t kind) {
    try {
        // The issue's pop-up fields, then its custom fields.
        std::vector<int32_t> codes(std::begin(kRelationalIssueFields),
                                   std::end(kRelationalIssueFields));
        const CNBFieldDefinitionList* definitions = lookup.GetFieldDefinitions();
        for (ArrayIndexT f = 1; definitions != nullptr && f <= definitions->GetCount(); ++f) {
            const CNBFieldDefinition* field = definitions->GetDefinitionAt(f);
            if (field != nullptr && field->GetEntityType() == kind && field->IsCustomField() &&
                !field->IsEventField()) {
                codes.push_back(field->GetFieldID());
            }
        }
        const CRelationalFieldRecordList* relations = lookup.GetRelationalFieldRecords();
        if (relations == nullptr || relations->GetCount() == 0) {
            return;
        }
        const auto left = [&](int32_t code) {
            return (excluded != nullptr && excluded->FindValue(code) != 0) ||
                   security.GetAccessLevel(code, formMode) == kFieldAccessHidden;
        };
        // Each child's whole value list, once, after the parents' rows.
        std::vector<std::pair<int32_t, std::string>> accumulated;
        for (const int32_t parent : codes) {
            if (left(parent) || !relations->IsParentField(parent)) {
                continue;
            }
            const NBFieldValues parentValues = ValuesOf(lookup, parent, textMode);
            for (ArrayIndexT r = 1; r <= relations->GetCount(); ++r) {
                const CRelationalFieldRecord* relation = relations->GetAt(r);
                if (relation == nullptr || relation->GetParentFieldKey() != parent ||
                    left(relation->GetChildFieldKey())) {
                    continue;
                }
                const int32_t child = relation->GetChildFieldKey();
                for (size_t v = 0; v < parentValues.ids.size(); ++v) {
                    const int32_t value = parentValues.ids[v];
                    NBFieldValues childValues = ValuesOf(lookup, child, textMode);
                    const bool known =
                        std::any_of(accumulated.begin(), accumulated.end(),
                                    [&](const auto& entry) { return entry.first == child; });
                    if (!textMode && !known) {
                        accumulated.emplace_back(
                            child, "{name:" + Quoted(FieldName(child)) +
                                       ",value:" + std::to_string(value) +
                                       ",child:" + Quoted(FieldName(child)) + ",values:[" +
                                       Joined(childValues.ids, Unsigned) + "],texts:[" +
                                       Joined(childValues.texts, Quoted) + "]}");
                    }
                    NBFieldValues allowed;
                    for (size_t c = 0; c < childValues.ids.size(); ++c) {
                        if (relation->IsChildAllowed(value, childValues.ids[c])) {
                            allowed.ids.push_back(childValues.ids[c]);
                            allowed.texts.push_back(childValues.texts[c]);
                        }
                    }
                    const std::string shown =
                        textMode ? Quoted(parentValues.texts[v]) : std::to_string(value);
                    const std::string kept =
                        textMode ? Joined(allowed.texts, Quoted) : Joined(allowed.ids, Unsigned);
                    const std::string row =
                        "{name:" + Quoted(FieldName(parent)) + ",value:" + shown +
                        ",child:" + Quoted(FieldName(child)) + ",values:[" + kept + "]}";
                    out.InsertItem(-1, parent, row.c_str());
                }
            }
        }
        for (const auto& [child, row] : accumulated) {
            out.InsertItem(-1, child, row.c_str());
        }
    } catch (...) {
        LogHandlerException("PopulateRelationalDataDropdown");
    }
}

// ------------------------------------------------------------ group form

void CNBUserSession::RebuildDeniedEventsForForm(CUserGroup& group) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    const CWorkflowDefinitionList* events =
        cache != nullptr ? cache->GetWorkflow().GetEventList() : nullptr;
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
        if (event->IsActive() || group.GetDeniedEvents().FindValue(id) != 0) {
            denied->AddUnique(id);
        }
    }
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
    report.GetStyleSheet() = sheet != nullptr ? *sheet : CStyleSheet();

    auto* graphing = dynamic_cast<CGraphingReport*>(&report);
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
                while (const ArrayIndexT at = data->FindValue(entry)) {
                    data->RemoveItems(1, at);
                }
            }
        }
        if (data->GetCount() == 0) {
            Refuse(response, 105, kNoChartDataText);
            return false;
        }
    }
    return true;
}
