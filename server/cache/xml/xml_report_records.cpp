// The report-data-only records: security groups, filters, reports, workbook
// tasks and the totals. Only detail reports ask for them, so everything here
// is written in report-data mode.

#include "common/dropdown_data.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/xml/xml_output_file.h"

// In a namespace of their own: the library compiles in unity batches.
namespace xml_records {
namespace {

// Priorities are looked up under a kind code and not under one of the small list numbers below;
// WriteTask passes it to GetItemText in the same argument as those.
constexpr int32_t kKindPriority = NBKindCode("prio");

// The fixed lists of the lookup these records name.
constexpr int32_t kListFlag = 5;
constexpr int32_t kListFilterSharing = 8;
constexpr int32_t kListReportSharing = 9;
constexpr int32_t kListReportKind = 10;
constexpr int32_t kListTaskType = 11;
constexpr int32_t kListTaskStatus = 12;
constexpr int32_t kListChartType = 35;

// Not shown among a group's commands.
constexpr int32_t kHiddenCommand = 109;
// A chart on this field takes its values from the status filler in WriteChart; charts on other
// fields use the distribution filler.
constexpr int32_t kStatusField = 6;
// The charts' data kinds.
constexpr int32_t kDistributionData = 2;
// WriteChart tests for this value alone, so the distribution value just means that the chart is
// not a trend chart.
constexpr int32_t kTrendData = 4;
// The trend charts' series that counts the issues open when a period starts.
constexpr int32_t kOpenAtStartId = 91;
// A value-list filler selects nothing with this id.
constexpr int32_t kNoSelection = -2;

// The label of a field of the contents kind; empty for other kinds.
void GetContentsFieldLabel(const CNBLookup& lookup, int32_t contents, int32_t field,
                           CNBString& text) {
    // Emptied first because callers reuse one string from label to label; a contents kind without
    // an item kind would otherwise repeat the previous label.
    text.Empty();
    if (const int32_t kind = NBItemKindOfReportContents(contents)) {
        lookup.GetFieldName(kind, field, text, false);
        lookup.ReplaceLabelMacros(text);
    }
}

void GetIssueFieldLabel(const CNBLookup& lookup, int32_t field, CNBString& text) {
    // Distribution and trend reports measure issues, so their field ids are read as fields of the
    // issue kind.
    GetContentsFieldLabel(lookup, kReportShowDefects, field, text);
}

// A pattern with one or two "%s", filled from the given texts, then its label
// macros expanded. "%STAT_LL%" is the status label in lower case.
CNBString FillContainsText(const CNBLookup& lookup, const char* pattern, const CNBString& first,
                           const CNBString& second = CNBString()) {
    // With "Component" as the first text, the pattern "%DFUS_L% %STAT_LL% by %s" ends as "Defect
    // status by Component" under the test project's labels. A pattern without "%s" ignores both
    // texts.
    CNBString text(pattern);
    CNBString status(lookup.GetLabelText(26017));
    status.MakeLower();
    text.Replace("%STAT_LL%", status.GetText());
    // Filled by position so that a "%" in a label is never read as a format.
    int32_t at = 0;
    if (text.Find("%s", at, false)) {
        text.ReplaceRange(at, 2, first.GetText());
        int32_t next = 0;
        // The search resumes behind the inserted text, so a "%s" inside the first label stays as
        // it is and the second text lands in the pattern's own slot.
        if (text.FindFrom("%s", at + first.GetLength(), next, false)) {
            text.ReplaceRange(next, 2, second.GetText());
        }
    }
    // Runs last, so macros in the filled-in texts are expanded along with the pattern's own.
    lookup.ReplaceLabelMacros(text);
    return text;
}

// The number counts from 1: with three texts, 3 gives the last one, while 0 and 4 give "". The
// returned pointer refers to a string literal of the caller and not to the list, so it stays valid
// after the call.
const char* NthText(int32_t n, std::initializer_list<const char*> texts) {
    return n >= 1 && n <= static_cast<int32_t>(texts.size()) ? texts.begin()[n - 1] : "";
}

}  // namespace
}  // namespace xml_records

// ---- security groups

int32_t CXMLOutputFile::WriteUserGroups() {
    // WriteSelected calls back for the selected records; a callback that returns false leaves its
    // record out of this count.
    int32_t written = 0;
    return WriteSelected(
        m_userGroups,
        [this](CItemToZaziz& record) {
            return WriteUserGroup(static_cast<const CUserGroup&>(record));
        },
        written);
}

// Returns false before any output for a deleted group, so WriteDetailReportRecords can pass on
// whatever group it finds without a check of its own.
bool CXMLOutputFile::WriteUserGroup(const CUserGroup& group) {
    if (group.IsDeleted()) {
        return false;
    }
    WriteStartTag("user_group");
    WriteTextElement("name", group.GetName(), kItemKindUserGroup, CUserGroup::kFieldName);
    WriteHtmlTextElement("description", group.GetDescription(), kItemKindUserGroup,
                         CUserGroup::kFieldDescription);
    // Flags are written as the words of the flag list, item 1 for true and item 0 for false, so
    // their text follows the lookup.
    CNBString flag;
    GetItemText(xml_records::kListFlag, group.IsInUserPopups() ? 1 : 0, flag);
    WriteTextElement("users_in_popup", flag, kItemKindUserGroup, CUserGroup::kFieldInUserPopups);
    GetItemText(xml_records::kListFlag, group.IsInCustomerPopups() ? 1 : 0, flag);
    WriteTextElement("customers_in_popup", flag, kItemKindUserGroup,
                     CUserGroup::kFieldInCustomerPopups);
    // Kind 0 and field 0 name no field to take a label from, so the label is passed as text.
    WriteHtmlTextElement("notes", group.GetNotes(), 0, 0, "Notes");

    const CAdvDynamicArray& members = group.GetMemberIds();
    for (ArrayIndexT i = 1; i <= members.GetCount(); ++i) {
        // An id that names no user gives null and is skipped. Customers are found here too, and
        // WriteUser picks the element that suits the record.
        const CUser* member = FindUser(members.GetValue(i));
        // A deleted user is no longer a member to show.
        if (member && !member->IsDeleted()) {
            WriteUser(*member);
        }
    }

    // The names come from the project's labels; a table without rights names
    // them as well as the session's.
    const CSecurity noRights;
    const CSecurity& names = m_pRights ? *m_pRights : noRights;
    CNBString name;
    // A command lands in one list, since its denied state equals just one of the two values. With
    // 142 commands, of which 94, 109 and 142 are denied, the first pass writes 139 names and the
    // second 2, because 109 is skipped in both. Both list elements are written even when one has
    // no commands.
    for (const bool denied : {false, true}) {
        const char* list = denied ? "disabled_commands" : "enabled_commands";
        WriteStartTag(list);
        for (int32_t number = 1; number <= CUserGroup::kCommandCount; ++number) {
            if (number != xml_records::kHiddenCommand && group.IsCommandDenied(number) == denied) {
                names.GetCommandName(number, name, &m_lookup);
                WriteTextElement("command", name, 0, 0);
            }
        }
        WriteEndTag(list);
    }
    WriteEndTag("user_group");
    return true;
}

// ---- filters

int32_t CXMLOutputFile::WriteFilters() {
    int32_t written = 0;
    return WriteSelected(
        m_filters,
        [this](CItemToZaziz& record) {
            return WriteFilter(static_cast<const CDefectFilter&>(record));
        },
        written);
}

// Serves the filter list and, through WriteReportFilter, the filter nested in a report. A deleted
// filter writes nothing in either place.
bool CXMLOutputFile::WriteFilter(const CDefectFilter& filter) {
    if (filter.IsDeleted()) {
        return false;
    }
    WriteStartTag("filter");
    WriteTextElement("name", filter.GetName(), kItemKindDefectFilter, kFilterFieldName);
    WriteHtmlTextElement("description", filter.GetDescription(), kItemKindDefectFilter,
                         kFilterFieldDescription);
    WriteUserElement("owner", filter.GetOwnerId(), kItemKindDefectFilter, kFilterFieldOwner);
    CNBString text;
    GetItemText(xml_records::kListFilterSharing, filter.GetAccessStat(), text);
    WriteTextElement("access", text, kItemKindDefectFilter, kFilterFieldAccess);

    // A false result means that no element was opened, so the rows and the end tag are skipped
    // together and the tags stay balanced.
    if (WriteOpenElement("restrictions", nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                         "Filter Restrictions (%DFUP_L% to Include)")) {
        const int32_t rows = filter.GetRowCount();
        for (int32_t position = 1; position <= rows; ++position) {
            const CFilterRow& row = *filter.GetRow(position);
            // A row is one piece of a longer expression: NOT, opening parentheses, restriction,
            // closing parentheses, connector. A row with NOT, one parenthesis and AND reads " NOT
            // (Priority is in list {High } AND ", and its group may close in a later row.
            text.Empty();
            if (row.m_bNot) {
                text += " NOT ";
            }
            text.AppendChars('(', row.m_nOpenParen);
            // A row without a restriction still writes its parentheses and connector, so the
            // parentheses of the other rows keep their partners.
            if (row.m_pRestriction) {
                row.m_pRestriction->AppendDescription(text, &m_lookup);
            }
            text.AppendChars(')', row.m_nCloseParen);
            // The connector joins a row to the next one, so the last row's is dropped whatever its
            // value. Values other than AND and OR write nothing.
            if (position < rows) {
                if (row.m_nConnector == kFilterConnectorAnd) {
                    text += " AND ";
                } else if (row.m_nConnector == kFilterConnectorOr) {
                    text += " OR ";
                }
            }
            WriteTextElement("restriction", text, 0, 0);
        }
        WriteEndTag("restrictions");
    }
    WriteEndTag("filter");
    return true;
}

// ---- reports

int32_t CXMLOutputFile::WriteReports() {
    // The report list is optional: without one nothing is written, and a count of 0 goes through
    // CountOrFailure.
    if (!m_pReports) {
        return CountOrFailure(0);
    }
    int32_t written = 0;
    return WriteSelected(
        *m_pReports,
        [this](CItemToZaziz& record) { return WriteReport(static_cast<const CReport&>(record)); },
        written);
}

// The elements up to the style sheet are common to all kinds of report; WriteReportContents then
// adds those of the report's own kind inside the same element.
bool CXMLOutputFile::WriteReport(const CReport& report) {
    if (report.IsDeleted()) {
        return false;
    }
    WriteStartTag("report");
    WriteTextElement("name", report.GetName(), kItemKindReport, kReportFieldName);
    WriteTextElement("title", report.GetTitle(), kItemKindReport, kReportFieldTitle);
    CNBString text;
    GetItemText(xml_records::kListReportKind, report.GetReportKind(), text);
    WriteTextElement("type", text, kItemKindReport, kReportFieldKind);
    WriteUserElement("owner", report.GetOwnerId(), kItemKindReport, kReportFieldOwner);
    GetItemText(xml_records::kListReportSharing, report.GetAccessStat(), text);
    WriteTextElement("access", text, kItemKindReport, kReportFieldAccess);
    // Field 0 supplies no label, so the element comes out with a blank one.
    WriteTextElement("stylesheet", report.GetStyleSheet().GetStyleName(), kItemKindReport, 0);
    WriteReportContents(report);
    WriteEndTag("report");
    return true;
}

// The kind alone decides the cast, so it has to agree with the object's class. A kind not listed
// here leaves the report with its common elements.
void CXMLOutputFile::WriteReportContents(const CReport& report) {
    switch (report.GetReportKind()) {
        case kReportKindDetail:
            WriteDetailReportContents(static_cast<const CDetailReport&>(report));
            break;
        case kReportKindDistrib:
            WriteDistribReportContents(static_cast<const CDistribReport&>(report));
            break;
        case kReportKindList:
            WriteListReportContents(static_cast<const CListReport&>(report));
            break;
        case kReportKindTrend:
            WriteTrendReportContents(static_cast<const CTrendReport&>(report));
            break;
        default:
            break;
    }
}

void CXMLOutputFile::WriteReportContains(const CNBString& text) {
    WriteTextElement("report_contains", text, 0, 0, nullptr, nullptr, nullptr, nullptr,
                     "Report On");
}

// The whole filter is written inside the report, not just its name. An id that names no filter
// writes nothing.
void CXMLOutputFile::WriteReportFilter(int32_t filterId) {
    if (const CFilter* filter = m_filters.FindFilter(filterId)) {
        WriteFilter(static_cast<const CDefectFilter&>(*filter));
    }
}

void CXMLOutputFile::WriteFlagElement(const char* name, bool flag, const char* label) {
    CNBString text;
    GetItemText(xml_records::kListFlag, flag ? 1 : 0, text);
    WriteTextElement(name, text, 0, 0, nullptr, nullptr, nullptr, nullptr, label);
}

void CXMLOutputFile::WriteDetailReportContents(const CDetailReport& report) {
    const int16_t contents = report.GetTypeToShow();
    CNBString text;
    m_lookup.GetRecordKindName(contents, text);
    // Replacing zero characters at position 0 inserts the word: "Security Groups" becomes "All
    // Security Groups". A kind without a name gives just "All ".
    if (report.GetPrintAll()) {
        text.ReplaceRange(0, 0, "All ");
    }
    WriteReportContains(text);
    // The chosen ids matter only when the report does not print all; otherwise no record is listed
    // here.
    if (!report.GetPrintAll()) {
        WriteDetailReportRecords(contents, report.GetRecordIds());
    }
    WriteReportFilter(report.GetFilterId());
    WriteFlagElement("page_break", report.GetBreakAfterItem(), "Include Page Break");
    if (const CReportSorting* sorting = report.GetSorting()) {
        WriteSortOrder(*sorting, contents);
    }
}

// Records come out in the order of the ids and not in that of the cache's list: the user ids 3, 99
// and 2 give 3 and then 2 when 99 names no user.
void CXMLOutputFile::WriteDetailReportRecords(int16_t contents, const CAdvDynamicArray& ids) {
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        const int32_t id = ids.GetValue(i);
        switch (contents) {
            case kReportShowDefects:
                if (const CItemToZaziz* issue = m_defects.FindItemByRecordID(id);
                    issue && !issue->IsDeleted()) {
                    WriteDefect(static_cast<const CDefect&>(*issue));
                }
                break;
            // Users and customers share one lookup, and the record decides its element: a customer
            // chosen in a report on users still comes out as a customer.
            case kReportShowUsers:
            case kReportShowCustomers:
                if (const CUser* user = FindUser(id); user && !user->IsDeleted()) {
                    WriteUser(*user);
                }
                break;
            case kReportShowUserGroups:
                if (const CItemToZaziz* group = m_userGroups.FindItemByRecordID(id)) {
                    WriteUserGroup(static_cast<const CUserGroup&>(*group));
                }
                break;
            case kReportShowTestConfigs:
                if (const CItemToZaziz* config = m_testConfigs.FindItemByRecordID(id)) {
                    WriteTestConfig(static_cast<const CSystem&>(*config), true);
                }
                break;
            default:
                // The kind is the same for every id, so one that is not handled ends the loop at
                // the first id.
                return;
        }
    }
}

void CXMLOutputFile::WriteDistribReportContents(const CDistribReport& report) {
    const CNBLookup& lookup = m_lookup;
    CNBString first;
    CNBString second;
    CNBString text;
    // An unknown measure leaves the text empty, but the report_contains element and the settings
    // after the switch are still written.
    switch (report.GetReportOn()) {
        case 1:
            // User action 3 gives "Defects Re-Opened by User"; an action outside 1 to 3 fills in
            // nothing.
            first = xml_records::NthText(report.GetUserAction(),
                                         {"Found by User", "Assigned", "Re-Opened"});
            text = xml_records::FillContainsText(lookup, "%DFUP_L% %s by User", first);
            break;
        case 2:
            // The report stores a place in a list of fields and not a field id: place 3 is the
            // priority, whose field id is 5. A result of 0 means no field and leaves the first
            // text empty.
            if (const int32_t field =
                    CNBLookup::GetReportFieldOfNumber(report.GetReportByField())) {
                xml_records::GetIssueFieldLabel(lookup, field, first);
            }
            text = xml_records::FillContainsText(lookup, "%DFUP_L% reported by %s", first);
            break;
        case 3:
            // This measure has a numbering of its own: 4 is the component here, although field id
            // 4 is the type.
            if (const int32_t field =
                    CNBLookup::GetReportFieldOfShortNumber(report.GetStatsByField())) {
                xml_records::GetIssueFieldLabel(lookup, field, first);
            }
            text = xml_records::FillContainsText(lookup, "%DFUS_L% %STAT_LL% by %s", first);
            break;
        case 4:
            // The axes hold field ids, so they need no translation: 4 and 3 give "Defect Type by
            // Product".
            xml_records::GetIssueFieldLabel(lookup, report.GetXAxisField(), first);
            xml_records::GetIssueFieldLabel(lookup, report.GetYAxisField(), second);
            text = xml_records::FillContainsText(lookup, "%DFUS_L% %s by %s", first, second);
            break;
        default:
            break;
    }
    WriteReportContains(text);
    WriteReportFilter(report.GetFilterId());
    // The date getters are not const, hence the cast; the dates are only read here.
    auto& dates = const_cast<CDistribReport&>(report);
    WriteReportPeriod(dates.GetDateFrom(), dates.GetDateThru());
    WriteFlagElement("include_totals", report.GetIncludeTotals(), "Include Totals");
    if (const CReportSorting* sorting = report.GetSorting()) {
        WriteSortOrder(*sorting, kReportShowDefects);
    }
    WriteCharts(report, xml_records::kDistributionData);
}

void CXMLOutputFile::WriteListReportContents(const CListReport& report) {
    const int16_t contents = report.GetTypeToShow();
    CNBString text;
    m_lookup.GetRecordKindName(contents, text);
    WriteReportContains(text);
    // The columns are field ids of the contents' item kind. Contents without an item kind have no
    // labels to give, so their field elements are left out altogether.
    if (NBItemKindOfReportContents(contents) != 0) {
        const CAdvDynamicArray& columns = report.GetColumns();
        for (ArrayIndexT i = 1; i <= columns.GetCount(); ++i) {
            xml_records::GetContentsFieldLabel(m_lookup, contents, columns.GetValue(i), text);
            WriteTextElement("field", text, 0, 0);
        }
    }
    WriteReportFilter(report.GetFilterId());
    if (const CReportSorting* sorting = report.GetSorting()) {
        WriteSortOrder(*sorting, contents);
    }
}

void CXMLOutputFile::WriteTrendReportContents(const CTrendReport& report) {
    const CNBLookup& lookup = m_lookup;
    CNBString first;
    CNBString second;
    CNBString text;
    switch (report.GetReportOn()) {
        case 1:
            // This pattern has no "%s"; the empty text is passed because the function requires a
            // first argument.
            text = xml_records::FillContainsText(
                lookup, "%DFUS_L% %STAT_LL% (Open, Decided, etc.) in period", first);
            break;
        case 2:
            // The numbers differ from the distribution report's user actions: 3 is "Failed Verify"
            // here and "Re-Opened" there.
            first = xml_records::NthText(
                report.GetDefiningState(),
                {"Found by User", "Passed Verify", "Failed Verify", "Re-Opened", "Days"});
            // Already a field id, unlike the stored places that two of the distribution measures
            // translate first.
            xml_records::GetIssueFieldLabel(lookup, report.GetSecondField(), second);
            text = xml_records::FillContainsText(lookup, "%DFUP_L% %s by %s", first, second);
            break;
        case 3:
            text = xml_records::FillContainsText(lookup, "%DFUS_L% open age in period", first);
            break;
        case 4:
            text = xml_records::FillContainsText(lookup, "Actual vs. Estimated hours", first);
            break;
        default:
            break;
    }
    WriteReportContains(text);
    WriteReportFilter(report.GetFilterId());
    auto& dates = const_cast<CTrendReport&>(report);
    WriteReportPeriod(dates.GetDateFrom(), dates.GetDateThru());
    WriteFlagElement("include_totals", report.GetIncludeTotals(), "Include Totals");
    WriteFlagElement("include_all_status_events", report.GetIncludeAllStates(),
                     "Include All Status Events");
    // Writes the setting only. Whether a chart names "Open at Start" depends on its data providers
    // and not on this flag.
    WriteFlagElement("include_total_open_defects", report.GetIncludeOpenAtStart(),
                     "Include Total Open");
    WriteCharts(report, xml_records::kTrendData);
}

void CXMLOutputFile::WriteReportPeriod(const CHVDate& from, const CHVDate& thru) {
    // An end of the period without a date is put into words: with only a start date of 1/4/2026
    // the text is "from 1/4/2026 through last defect found".
    CNBString start("first %DFLS_L% found");
    CNBString end("last %DFLS_L% found");
    if (from.IsSet()) {
        FormatDate(from, start);
    }
    if (thru.IsSet()) {
        FormatDate(thru, end);
    }
    CNBString text("from ");
    text += start;
    text += " through ";
    text += end;
    // Expanded once the sentence is complete, since either end may still hold a macro.
    m_lookup.ReplaceLabelMacros(text);
    WriteTextElement("report_period", text, 0, 0, nullptr, nullptr, nullptr, nullptr,
                     "Report Period");
}

void CXMLOutputFile::WriteSortOrder(const CReportSorting& sorting, int32_t recordKind) {
    // The table fixes the output order: the primary sort comes before the secondary, whichever was
    // set first.
    const struct {
        int32_t field;
        int16_t direction;
        const char* order;
    } kSorts[] = {
        {sorting.GetPrimaryField(), sorting.GetPrimaryOrder(), "Primary"},
        {sorting.GetSecondaryField(), sorting.GetSecondaryOrder(), "Secondary"},
    };
    CNBString label;
    for (const auto& sort : kSorts) {
        // Field 0 means that this level does not sort. It is tested before WriteOpenElement; the
        // other way round, an element would be opened and then left without its end tag.
        if (sort.field == 0 || !WriteOpenElement("sort_order", nullptr, 0, 0, nullptr, nullptr,
                                                 nullptr, nullptr, "Sort Order")) {
            continue;
        }
        WriteTextElement("order", sort.order, 0, 0);
        xml_records::GetContentsFieldLabel(m_lookup, recordKind, sort.field, label);
        WriteTextElement("field", label, 0, 0);
        // Other directions, such as 0, leave the direction element out.
        if (sort.direction == 1 || sort.direction == 2) {
            WriteTextElement("direction", sort.direction == 1 ? "Ascending" : "Descending", 0, 0);
        }
        WriteEndTag("sort_order");
    }
}

void CXMLOutputFile::WriteCharts(const CGraphingReport& report, int32_t dataKind) {
    const CReportChartList& charts = report.GetChartList();
    // Charts are fetched by their position, counted from 1, and so come out in that order; a
    // position without a chart is passed over.
    for (int32_t position = 1; position <= static_cast<int32_t>(charts.GetCount()); ++position) {
        const CReportChart* chart = charts.FindChartAtPosition(position);
        if (chart && !chart->IsDeleted()) {
            WriteChart(*chart, dataKind);
        }
    }
}

void CXMLOutputFile::WriteChart(const CReportChart& chart, int32_t dataKind) {
    WriteStartTag("chart");
    WriteTextElement("chart_title", chart.GetTitle(), 0, 0, nullptr, nullptr, nullptr, nullptr,
                     "Chart Title");

    // The chart stores its data providers as ids, and this list turns them into names. It is
    // filled for the chart's own field because an id means different things in different fields:
    // in the test project 1 is Open for the status and High for the priority.
    CNBDropdownData values;
    if (chart.GetDataFieldID() == xml_records::kStatusField) {
        m_lookup.FillStatusDropdownWithTotals(values, xml_records::kNoSelection, true, true, false);
    } else {
        m_lookup.FillDistributionFieldDropdown(values, chart.GetDataFieldID(),
                                               xml_records::kNoSelection, false, false);
    }
    if (dataKind == xml_records::kTrendData) {
        // Index 0 means that there is no such item. The index is used before the insertion below,
        // which moves the existing items down by one.
        if (const int32_t open = values.FindIndexByCText("Open")) {
            values.SetItemText(open, "Found");
        }
        // Added whether or not an "Open" item was found, so this id has a name in every trend
        // chart.
        values.InsertItem(1, xml_records::kOpenAtStartId, "Open at Start");
    }
    CNBString text;
    const CAdvDynamicArray* providers = chart.GetDataProviderList();
    // The output keeps the order of the providers: on a trend chart of the status, 1, 77, 91 and 3
    // give Found, Open at Start and Closed, as 77 names nothing. A chart without a provider list
    // writes no names.
    for (ArrayIndexT i = 1; providers && i <= providers->GetCount(); ++i) {
        if (values.GetTextForId(providers->GetValue(i), text)) {
            WriteTextElement("data_provider", text, 0, 0);
        }
    }

    GetItemText(xml_records::kListChartType, chart.GetChartType(), text);
    WriteTextElement("chart_type", text, 0, 0, nullptr, nullptr, nullptr, nullptr, "Chart Type");
    WriteEndTag("chart");
}

// ---- workbook

int32_t CXMLOutputFile::WriteTasks() {
    WriteFixedLine(1, "<workbook>");
    // The fixed line opened an element the primitives did not count; its
    // end tag through WriteEndTag takes the depth back to where it was.
    ++m_nDepth;
    int32_t written = 0;
    // Without a workbook the element is still written, empty, and the count is 0.
    if (m_pWorkbook) {
        WriteSelected(
            *m_pWorkbook,
            [this](CItemToZaziz& record) {
                return WriteWorkbookEntry(static_cast<const CTask&>(record));
            },
            written);
    }
    WriteEndTag("workbook");
    return CountOrFailure(written);
}

// A live entry gets its task element in any case, but the result is true only if something was
// written inside. An entry whose linked issue is absent or deleted thus leaves an empty element
// and is not counted.
bool CXMLOutputFile::WriteWorkbookEntry(const CTask& entry) {
    if (entry.IsDeleted()) {
        return false;
    }
    WriteStartTag("task");
    bool wrote = false;
    if (entry.GetType() == CTask::kTypeIssue) {
        const CItemToZaziz* issue = m_defects.FindItemByRecordID(entry.GetLinkedIssueID());
        if (issue && !issue->IsDeleted()) {
            wrote = WriteDefect(static_cast<const CDefect&>(*issue));
        }
    } else {
        wrote = WriteTask(entry);
    }
    WriteEndTag("task");
    return wrote;
}

bool CXMLOutputFile::WriteTask(const CTask& task) {
    if (task.IsDeleted()) {
        return false;
    }
    WriteStartTag("todo");
    CNBString text;
    GetItemText(xml_records::kListTaskStatus, task.GetStatus(), text);
    WriteTextElement("status", text, kItemKindTask, CTask::kFieldStatus);
    GetItemText(xml_records::kListTaskType, task.GetType(), text);
    WriteTextElement("type", text, kItemKindTask, CTask::kFieldType);
    // The one lookup here that goes by kind code; status and type use fixed lists.
    GetItemText(xml_records::kKindPriority, task.GetPriorityID(), text);
    WriteTextElement("priority", text, kItemKindTask, CTask::kFieldPriority);
    // The text is turned into HTML and then escaped for XML, so an angle bracket typed by the user
    // is escaped twice and a line break arrives as an escaped break tag.
    WriteHtmlTextElement("summary", task.GetSummary(), kItemKindTask, CTask::kFieldSummary);
    WriteDateElement("need_by_date", task.GetDueDate(), kItemKindTask, CTask::kFieldDueDate);
    WriteTextElement("need_by_version", task.GetVersionDue(), kItemKindTask,
                     CTask::kFieldVersionDue);
    // The date written under this name is the task's assigned date.
    WriteDateElement("date_entered", task.GetAssignedDate(), kItemKindTask,
                     CTask::kFieldAssignedDate);
    WriteUserElement("assigned_to", task.GetAssignedToUserID(), kItemKindTask,
                     CTask::kFieldAssignedUsers);
    WriteHtmlTextElement("description", task.GetDescription(), 0, 0, "Description");
    WriteEndTag("todo");
    return true;
}

// ---- totals

int32_t CXMLOutputFile::WriteTotals() {
    // Deleted issues stay in the cache's list until it is reloaded; they are
    // not issues of the project any more.
    uint32_t live = 0;
    for (ArrayIndexT i = 1; i <= m_defects.GetCount(); ++i) {
        const CItemToZaziz* issue = m_defects.GetItemAt(i);
        live += issue && !issue->IsDeleted() ? 1 : 0;
    }
    CNBString count;
    count.SetUnsigned(live);
    // The result counts elements and not issues: 1, or 0 when field 1 of the issue kind is not
    // among the included fields.
    const bool wrote = WriteTextElement("total-defects", count, kItemKindDefect, 1, nullptr,
                                        nullptr, nullptr, nullptr, "%DFLP_L%");
    return CountOrFailure(wrote ? 1 : 0);
}
