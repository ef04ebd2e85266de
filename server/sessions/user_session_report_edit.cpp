// The web gateway's edits of a report definition (40, 41) and its load for
// editing (39), the report kinds a user may create (125), the release-notes
// page (169) and its text (162), and the help-desk detail report, which the
// help-desk server builds (1025).

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/compare.h"
#include "common/files/fs_helpers.h"
#include "common/wire/socket.h"
#include "messages/items/item_messages.h"
#include "messages/message_registry.h"
#include "messages/message_texts.h"
#include "messages/options/option_messages.h"
#include "messages/peer/peer_messages.h"
#include "messages/reports/report_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/hv_lookup.h"
#include "model/filters/defect_filter.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/reports/style_sheet.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;
using namespace nb_report_edit_texts;

namespace {

// Value of a chart's data list that CheckChart lets stand alone but reports as soon as the list
// holds a second entry.
constexpr int32_t kColumnTotals = 401;
// The right needed for each record kind, with the kind number as index, so the order has to stay
// that of ShownRecordKindCode. OpenReportForEditing asks for it on top of the report rights: a
// list of customers, kind 4, needs right 57.
constexpr int32_t kRecordKindRights[] = {2, 6, 10, 15, 57};

// Field codes arrive in the opposite byte order to the one NBKindCode builds, so each is turned
// round before it is compared: 0x01020304 becomes 0x04030201. The swap works on an unsigned copy
// to keep the sign bit out of it.
int32_t Reversed(int32_t code) {
    auto value = static_cast<uint32_t>(code);
    SwapBytes32(value);
    return static_cast<int32_t>(value);
}

// One line of the chart check: %s1 and %s2 become the bounds.
void AppendRangeLine(CNBString& message, const char* line, int32_t low, int32_t high) {
    std::string text(line);
    const std::string lowText = std::to_string(low);
    const std::string highText = std::to_string(high);
    // The search goes on behind the number just put in, so inserted digits are not scanned again
    // and each mark is replaced wherever the line repeats it. With 175 and 768, "%s1 to %s2"
    // becomes "175 to 768".
    for (size_t at = 0; (at = text.find("%s1", at)) != std::string::npos; at += lowText.size()) {
        text.replace(at, 3, lowText);
    }
    for (size_t at = 0; (at = text.find("%s2", at)) != std::string::npos; at += highText.size()) {
        text.replace(at, 3, highText);
    }
    message.Append(text.c_str());
}

// The failed checks of a chart, one line each; empty when it passes.
void CheckChart(CReportChart& chart, CNBString& message) {
    // Both bounds belong to the allowed range: a height of 175 or 768 passes, 174 or 769 is
    // reported.
    const auto outside = [](int32_t value, int32_t low, int32_t high) {
        return value < low || value > high;
    };
    if (outside(chart.GetHeight(), 175, 768)) {
        AppendRangeLine(message, kChartHeight, 175, 768);
    }
    if (outside(chart.GetWidth(), 200, 1024)) {
        AppendRangeLine(message, kChartWidth, 200, 1024);
    }
    // Pie charts are checked for the position of their labels, the other types for label spacing
    // and bar density. Values that don't belong to the current type are ignored, so leftovers from
    // an earlier type don't block the page.
    const int32_t type = chart.GetChartType();
    if (type == kChartTypePie || type == kChartType3DPie) {
        if (outside(chart.GetPieLabelPosition(), -15, 25)) {
            AppendRangeLine(message, kChartLabelPosition, -15, 25);
        }
    } else {
        if (outside(chart.GetBarLabelSpacing(), 5, 25)) {
            AppendRangeLine(message, kChartLabelSpacing, 5, 25);
        }
        if (outside(chart.GetBarDensity(), 20, 80)) {
            AppendRangeLine(message, kChartLabelDensity, 20, 80);
        }
    }
    // A chart without a data list counts as one with an empty list; the later test for two or more
    // entries also keeps data from being used when it is null.
    const CAdvDynamicArray* data = chart.GetDataProviderList();
    const int32_t count = data != nullptr ? static_cast<int32_t>(data->GetCount()) : 0;
    // A chart whose type just changed comes back before its data are chosen.
    if (chart.IsTypeChanged()) {
        // The flag excuses the missing data once. It is cleared here, so the next check of the
        // same chart reports an empty list. This makes the check change the chart, which is why it
        // takes it by non-const reference.
        chart.SetTypeChanged(false);
    } else if (count == 0) {
        message.Append(kChartNoData);
    }
    // FindValue gives 0 when the value is absent. The totals alone pass; the totals with one more
    // entry make a count of 2 and fail.
    if (count >= 2 && data->FindValue(kColumnTotals) != 0) {
        message.Append(kChartTotalsWithOthers);
    }
    // Exactly kMaxReportItems entries still pass. The line is formatted apart and then added, so
    // the lines of earlier failed checks stay in the message.
    if (count > kMaxReportItems) {
        CNBString line;
        line.Format(300, kChartTooManyData, kMaxReportItems);
        message += line;
    }
}

// The issue list's stand-ins for "Open" in a trend report's states.
constexpr int32_t kTrendOpenAtStartId = 91;
// FillReportEditorChoices looks for this text in the state list and shows "Found" in its place,
// then puts "Open at Start" in front under its own id.
constexpr const char* kTrendOpenState = "Open";
constexpr const char* kTrendFoundState = "Found";
constexpr const char* kTrendOpenAtStart = "Open at Start";
// The section format a list report's format page starts on.
constexpr int32_t kFirstSectionFormat = 1000;
// Non-breaking spaces, because HTML would collapse ordinary leading blanks and the columns would
// no longer stand indented under their section.
constexpr const char* kFormatIndent = "&nbsp;&nbsp;&nbsp;&nbsp;";

// Pairs a place in the response's m_choices with the record kind whose fields go there. The kinds
// are named by code, so the order of the pairs doesn't matter, unlike that of kRecordKindRights.
constexpr std::pair<int, int32_t> kSortFieldLists[] = {
    {kChoiceDefectSortFields, NBKindCode("dfct")},     {kChoiceUserSortFields, NBKindCode("user")},
    {kChoiceCustomerSortFields, NBKindCode("cust")},   {kChoiceGroupSortFields, NBKindCode("ugrp")},
    {kChoiceTestConfigSortFields, NBKindCode("scfg")},
};

// The record kind code of a report's records (0 issues ... 4 customers).
int32_t ShownRecordKindCode(int32_t typeToShow) {
    // The index is the report's type-to-show number, so a new kind has to be appended here and in
    // kRecordKindRights at the same place.
    static constexpr int32_t kCodes[] = {NBKindCode("dfct"), NBKindCode("user"), NBKindCode("ugrp"),
                                         NBKindCode("scfg"), NBKindCode("cust")};
    // Numbers outside the table, among them the -1 of RecordKindOf, give 0 instead of reading past
    // the array.
    return typeToShow >= 0 && typeToShow < static_cast<int32_t>(std::size(kCodes))
               ? kCodes[typeToShow]
               : 0;
}

// The record kind a detail or list report shows; -1 for the other kinds.
int32_t RecordKindOf(const CReport& report) {
    // Callers test for a value of 0 or more before they use it as a record kind. Distribution and
    // trend reports fall through to -1, so comparing the kind before and after an edit finds no
    // change for them.
    if (const auto* detail = dynamic_cast<const CDetailReport*>(&report)) {
        return detail->GetTypeToShow();
    }
    if (const auto* list = dynamic_cast<const CListReport*>(&report)) {
        return list->GetTypeToShow();
    }
    return -1;
}

// Deletes the selected chart and closes the gap it leaves.
void DeleteSelectedChart(CGraphingReport& report) {
    CReportChartList& charts = report.GetChartList();
    // The position is kept in a local, since the chart must not be read once DeleteChart has run.
    const int32_t position = report.GetSelectedChartPosition();
    if (CReportChart* chart = charts.FindChartAtPosition(position)) {
        charts.DeleteChart(chart);
        // Charts behind the gap move up by one: with 2 deleted from 1, 2, 3, 4, the old 3 becomes
        // 2 and the old 4 becomes 3. Entries flagged as deleted may still be in the list and are
        // passed over. Without this step FindChartAtPosition would find nothing at the gap, and
        // AddNewChart, which counts live charts, would hand out a position already in use.
        for (ArrayIndexT i = 1; i <= charts.GetCount(); ++i) {
            CReportChart* later = charts.GetAt(i);
            if (later != nullptr && !later->IsDeleted() && later->GetPosition() > position) {
                later->SetPosition(later->GetPosition() - 1);
            }
        }
    }
    // Done even when no chart was found at the position. The flag has to go down, or the next
    // update of the report would delete another chart.
    report.SetSelectedChartPosition(1);
    report.SetDeleteChartFlag(false);
}

// Appends an empty chart behind the live ones and selects it: with three live charts the new one
// gets position 4. This relies on positions running from 1 without gaps, which DeleteSelectedChart
// restores after each deletion.
void AddNewChart(CGraphingReport& report) {
    CReportChartList& charts = report.GetChartList();
    auto chart = std::make_unique<CReportChart>();
    const int32_t position = charts.CountLiveCharts() + 1;
    chart->SetPosition(position);
    CNBString title;
    charts.MakeNewChartTitle(title);
    chart->SetTitle(title);
    // The list takes ownership here and chart is null afterwards, so the selection below uses the
    // saved position.
    charts.AddChart(std::move(chart));
    report.SetSelectedChartPosition(position);
    report.SetNewChartFlag(false);
}

// Versions of release notes: natural order when the project asks for it.
int32_t CompareVersions(const CNBString& a, const CNBString& b, bool natural) {
    // In natural order 1.10 comes after 1.9; compared as plain text it comes before, since '1'
    // sorts below '9'. The project's option therefore decides which notes fall inside a version
    // range.
    return natural ? CompareNatural(a.GetText(), b.GetText()) : CompareStringsNoCase(a, b);
}

}  // namespace

// ------------------------------------------------------------ 41

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateReportRequest(CNBRequest& request) {
    // The cast is unchecked, so this handler may only be given an update request. The changes go
    // into the report held as the session's editing record, which a load request (39) has to open
    // first; nothing in this handler writes it to the database.
    auto& update = static_cast<CNBRequestUpdateReport&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        auto* report = dynamic_cast<CReport*>(GetEditedRecordOfKind(kItemKindReport));
        // A request that says the report exists must name the one being edited, or a page left
        // open from another report would overwrite this one. For a new report the ids aren't
        // compared.
        if (report == nullptr ||
            (update.m_bExisting && report->GetRecordID() != update.m_nRecordId)) {
            Refuse(*response, 7);
            return response;
        }
        const int16_t kind = report->GetReportKind();
        const int16_t page = update.m_nFieldGroup;
        // A web form sends no off values: the page's switches start off, the
        // sharing is no switch and stays.
        const int16_t sharing = report->GetAccessStat();
        report->ClearFieldGroup(page);
        report->SetAccessStat(sharing);
        // The chart settings arrive on page 4 of a distribution report and on page 3 of a trend
        // report. On other pages the chart isn't checked, so a half-finished chart doesn't hold up
        // unrelated edits.
        const bool chartCheckDue =
            (kind == kReportKindDistrib && page == 4) || (kind == kReportKindTrend && page == 3);
        // Has to be read before the values are applied, because one of them may change the record
        // kind; the reset at the end compares the two.
        const int32_t recordKindBefore = RecordKindOf(*report);

        int32_t step = 0;
        int32_t chartPosition = 1;
        bool columnGiven = false;
        int32_t column = 0;
        // Items are counted from 1 and applied in the order sent. UPDN and CHRT are commands for
        // the chart list and stay here; the other codes go on to the report.
        for (int32_t i = 1; i <= update.m_values.GetCount(); ++i) {
            int32_t wireCode = 0;
            CNBString text;
            update.m_values.GetItem(i, &wireCode, &text);
            const int32_t code = Reversed(wireCode);
            // The step is kept until all values are in and then moves the chart chosen by CHRT.
            // Text that is no number gives 0.
            if (code == NBKindCode("UPDN")) {
                step = std::atoi(text.GetText());
                continue;
            }
            if (code == NBKindCode("CHRT")) {
                chartPosition = std::atoi(text.GetText());
                continue;
            }
            // The column is remembered for the selection below, yet the code also goes on to the
            // report like an ordinary field, as there is no continue here.
            if (code == NBKindCode("LIST")) {
                columnGiven = true;
                column = std::atoi(text.GetText());
            }
            // Only a user who may mark reports as shared changes the sharing.
            if (code == NBKindCode("SHAR") && !HasSecurityRight(87)) {
                continue;
            }
            // A result of 4 marks the response with status 16 but doesn't end the loop: later
            // values are still applied and the earlier ones stay. The message on too many items is
            // added for detail reports alone.
            if (report->SetFieldFromImportCode(code, text) == 4) {
                response->SetStatus(16);
                if (kind == kReportKindDetail) {
                    CNBString message;
                    message.Format(200, kReportTooManyItemsText, kMaxReportItems);
                    response->SetMessageText(message.GetText());
                }
            }
        }

        // The chart commands wait until every value is in, because the check and the flags must
        // see the submitted state. One of three things then happens: a chart is added, the
        // selected one is deleted, or the selection and order change.
        if (auto* graphing = dynamic_cast<CGraphingReport*>(report)) {
            CReportChart* selected =
                graphing->GetChartList().FindChartAtPosition(graphing->GetSelectedChartPosition());
            // The chart checked is the one selected up to now, the one the submitted settings
            // belong to. A chart about to be deleted is left out, so a chart with bad values can
            // still be removed.
            if (chartCheckDue && !graphing->GetDeleteChartFlag() && selected != nullptr) {
                CNBString message;
                CheckChart(*selected, message);
                if (!message.IsEmpty()) {
                    Refuse(*response, 105, message.GetText());
                    // A failed check also takes back a request for a new chart, so the user
                    // doesn't leave the faulty chart behind. Control then reaches the last branch
                    // below, which sets selection and order.
                    graphing->SetNewChartFlag(false);
                }
            }
            if (graphing->GetNewChartFlag()) {
                AddNewChart(*graphing);
            } else if (graphing->GetDeleteChartFlag()) {
                DeleteSelectedChart(*graphing);
            } else {
                // Without CHRT and UPDN in the request this selects chart 1 and moves it by 0. The
                // selection has to be set before MoveChart, which is given just the step.
                graphing->SetSelectedChartPosition(chartPosition);
                graphing->MoveChart(step);
            }
        }
        auto* list = dynamic_cast<CListReport*>(report);
        if (list != nullptr && columnGiven) {
            list->SetSelectedColumnFormat(column);
        }
        // Fields of one record kind mean nothing for another, so after a change, say from issues
        // (0) to users (1), the old choice is dropped if the request asks for it: the columns of a
        // list report, the sorting of another report that has one.
        if (update.m_bResetStyleSettings && recordKindBefore != RecordKindOf(*report)) {
            if (list != nullptr) {
                list->ResetColumns();
            } else if (CReportSorting* sorting = report->GetSorting()) {
                sorting->Reset();
            }
        }
    } catch (...) {
        LogHandlerException("HandleUpdateReportRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 40

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleModifyReportFieldRequest(
    CNBRequest& request) {
    // Changes the columns of the list report being edited, in the session's copy and one key at a
    // time. The unchecked cast needs a request of exactly this type.
    auto& modify = static_cast<CNBRequestModifyReportField&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        auto* report = dynamic_cast<CReport*>(GetEditedRecordOfKind(kItemKindReport));
        // Unlike the page update, this compares the ids for new reports too, so for one of them
        // the request has to carry the -1 that OpenReportForEditing gave it.
        if (report == nullptr || report->GetRecordID() != modify.m_nRecordId) {
            Refuse(*response, 7);
            return response;
        }
        auto* list = dynamic_cast<CListReport*>(report);
        // Other kinds of report have no such columns; the request then succeeds without changing
        // anything.
        if (list == nullptr) {
            return response;
        }
        CAdvDynamicArray keys(4);
        keys.ParseCommaList(modify.m_strFieldKeys.GetText());
        const auto requested = static_cast<int32_t>(keys.GetCount());
        for (ArrayIndexT k = 1; k <= keys.GetCount(); ++k) {
            const int32_t key = keys.GetValue(k);
            switch (modify.m_nAction) {
                case kReportColumnsRemove:
                    list->RemoveColumn(key);
                    break;
                case kReportColumnsAdd:
                    // Counted as the columns grow: the request's keys past
                    // the limit are refused, the earlier ones added.
                    if (static_cast<int32_t>(list->GetColumns().GetCount()) + requested >
                        kMaxReportItems) {
                        CNBString message;
                        message.Format(200, kReportTooManyItemsText, kMaxReportItems);
                        Refuse(*response, 16, message.GetText());
                        break;
                    }
                    list->AddColumn(key);
                    break;
                // Each key moves on its own, in the order of the request, so for neighbouring
                // columns the order of the keys can decide the outcome.
                case kReportColumnsUp:
                case kReportColumnsDown:
                    list->MoveColumn(key, modify.m_nAction == kReportColumnsUp);
                    break;
                default:
                    break;
            }
        }
    } catch (...) {
        LogHandlerException("HandleModifyReportFieldRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 162

uint8_t CNBUserSession::CollectReleaseNoteEvents(std::vector<const CHVEvent*>& events,
                                                 const CAdvDynamicArray* issueIds,
                                                 const CNBString& fromVersion,
                                                 const CNBString& toVersion, int32_t filterId,
                                                 int32_t productId) {
    // Gives 0 and the chosen events, or the status to refuse with. The events stay owned by the
    // cached issues, so the pointers are good only while those issues stay in the cache, and the
    // caller has to finish the text before letting go of it.
    CItemToZazizList* cached = GetCacheList(kItemKindDefect);
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cached == nullptr || cache == nullptr) {
        return 12;
    }
    std::vector<const CDefect*> issues;
    // A null or empty id list means all issues. Ids that are not in the cache, or are no issue,
    // are passed over without an error.
    if (issueIds != nullptr && issueIds->GetCount() != 0) {
        for (ArrayIndexT i = 1; i <= issueIds->GetCount(); ++i) {
            if (const auto* issue = dynamic_cast<const CDefect*>(
                    cached->FindItemByRecordID(issueIds->GetValue(i)))) {
                issues.push_back(issue);
            }
        }
    } else {
        for (ArrayIndexT i = 1; i <= cached->GetCount(); ++i) {
            if (const auto* issue = dynamic_cast<const CDefect*>(cached->GetItemAt(i))) {
                issues.push_back(issue);
            }
        }
    }
    if (!SetUpLookup()) {
        return 106;
    }
    // The order is also stored in the lookup, which the filter uses for matching and from which
    // HandleGenerateReleaseNotesRequest reads it back for sorting. Range and sorting thus follow
    // the same option.
    const bool natural = cache->GetDbOptions().GetFlag(kOptVersionSortAdvanced);
    m_lookup.SetNaturalVersionOrder(natural);
    std::unique_ptr<CFilter> filter;
    if (filterId != 0) {
        if (const CDefectFilter* stored = cache->GetFilterList().FindDefectFilter(filterId)) {
            // The filter is cloned, so matching works on this call's own copy and leaves the
            // stored one alone.
            filter = stored->CloneFilter();
        }
    }
    // One given bound is enough to switch from choosing by notes to choosing by version.
    const bool bounded = !fromVersion.IsEmpty() || !toVersion.IsEmpty();
    const CDefectWorkflow& workflow = cache->GetWorkflow();
    for (const CDefect* issue : issues) {
        // A product id of 0 stands for all products. This cheap test comes before the filter,
        // which may have to look at many fields.
        if (productId != 0 && issue->GetProductID() != productId) {
            continue;
        }
        if (filter != nullptr && !filter->Matches(*issue, GetUserRecordID(), &m_lookup)) {
            continue;
        }
        const CDefectEventList& list = issue->GetEventList();
        for (ArrayIndexT e = 1; e <= list.GetCount(); ++e) {
            const CHVEvent* event = list.GetEventAt(e);
            const CEventDefinition* definition =
                event != nullptr ? workflow.FindEventDefinition(event->GetEventDefinitionID())
                                 : nullptr;
            // A missing event or definition ends the whole collection with status 12. The events
            // gathered so far remain in the vector, so the caller must look at the status before
            // using it.
            if (definition == nullptr) {
                return 12;
            }
            if (!definition->IsIncludeInReleaseNotes()) {
                continue;
            }
            const CNBString& version = event->GetReleaseVersion();
            // Without bounds, events that have notes are taken, whatever their version. With
            // bounds the version alone decides and notes may be empty. Both ends are included and
            // an empty end is open: from 2.0 with no upper bound takes 2.0 and 2.1 but not 1.9.
            const bool taken = !bounded ? !event->GetNotes().IsEmpty()
                                        : (fromVersion.IsEmpty() ||
                                           CompareVersions(version, fromVersion, natural) >= 0) &&
                                              (toVersion.IsEmpty() ||
                                               CompareVersions(version, toVersion, natural) <= 0);
            if (taken) {
                events.push_back(event);
            }
        }
    }
    return 0;
}

// Appends the finished notes to text, grouped under a heading per version. The list must not be
// empty, since its first event is read without a test; the handler answers an empty list before it
// calls this. The caller's vector is left sorted.
void CNBUserSession::WriteReleaseNotes(std::vector<const CHVEvent*>& events, bool natural,
                                       bool newestFirst, bool blankLine, const CNBString& prefix,
                                       std::string& text) {
    // Stable, as the exchange sort the notes were always written with.
    std::stable_sort(events.begin(), events.end(), [natural](const CHVEvent* a, const CHVEvent* b) {
        const char* left = a->GetReleaseVersion().GetText();
        const char* right = b->GetReleaseVersion().GetText();
        return (natural ? CompareNatural(left, right) : std::strcmp(left, right)) < 0;
    });
    // Reversing turns round the events within a version as well: a (1.0), b (2.0), c (2.0) becomes
    // c, b, a.
    if (newestFirst) {
        std::reverse(events.begin(), events.end());
    }
    // The first heading is written outside the loop, so the text doesn't start with a blank line.
    // An empty first version gets no heading, and its notes open the text directly.
    std::string current = events.front()->GetReleaseVersion().GetText();
    if (!current.empty()) {
        text += nb_option_texts::kReleaseNoteVersion + current + "\r\n" + kReleaseNotesRule;
    }
    for (const CHVEvent* event : events) {
        const char* version = event->GetReleaseVersion().GetText();
        // The leading line break sets the new version off from the notes before it. For the first
        // event the versions are equal, so its heading isn't written twice.
        if (current != version) {
            current = version;
            text += std::string("\r\n") + nb_option_texts::kReleaseNoteVersion + current + "\r\n" +
                    kReleaseNotesRule;
        }
        text += prefix.GetText();
        const CNBString& notes = event->GetNotes();
        // The line ends are converted in a copy, as the event is const and belongs to the cache.
        CNBString lines(notes);
        text += lines.ToCRLF().GetText();
        // The test looks at the stored notes, not at the converted copy: notes that already end in
        // a carriage return get no second line end. The empty test has to come first, or the index
        // would be -1.
        if (!notes.IsEmpty() && notes.GetText()[notes.GetLength() - 1] != '\r') {
            text += "\r\n";
        }
        if (blankLine) {
            text += "\r\n";
        }
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGenerateReleaseNotesRequest(
    CNBRequest& request) {
    // Checks, collects, writes to a temporary file and hands that file to the response. The steps
    // depend on each other: collecting sets the version order that the writing reads from the
    // lookup.
    auto& notes = static_cast<CNBRequestGenerateReleaseNotes&>(request);
    auto response = StartResponse<CNBRequestGenerateReleaseNotesResp>(request);
    try {
        // Right 2 is required in every case, together with either 91 or 26.
        if (!HasSecurityRight(2) || !(HasSecurityRight(91) || HasSecurityRight(26))) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // Has to be refused here, because CollectReleaseNoteEvents takes an empty list for all
        // issues and would write notes nobody selected.
        if (notes.m_bSelectedOnly && notes.m_selectedIds.GetCount() == 0) {
            Refuse(*response, 11, nb_option_texts::kNoReleaseNoteIssues);
            return response;
        }
        std::vector<const CHVEvent*> events;
        if (const uint8_t status = CollectReleaseNoteEvents(
                events, &notes.m_selectedIds, notes.m_strFromVersion, notes.m_strThroughVersion,
                notes.m_nFilterId, notes.m_nProductId)) {
            Refuse(*response, status);
            return response;
        }
        // Nothing to write is no error: the response goes back without a file and without a
        // refusal. This return also keeps the empty list away from WriteReleaseNotes.
        if (events.empty()) {
            return response;
        }
        std::string text;
        WriteReleaseNotes(events, m_lookup.UsesNaturalVersionOrder(), notes.m_bNewestFirst,
                          notes.m_bBlankLineAfterNote, notes.m_strNotePrefix, text);
        CNBString path;
        if (!CreateTemporaryReportFile(path)) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        // The response deletes the file once it is sent, so it leaves the list.
        GetTemporaryReportFiles().RemoveText(path.GetText());
        // Binary mode, since the text already carries its own CR LF line ends and must reach the
        // file byte for byte.
        std::FILE* file = std::fopen(path.GetText(), "wb");
        const bool written =
            file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // fclose is called first, so the file is closed even after a short write. Its result
        // counts too, because buffered text may not reach the disk until then. The file has
        // already left the session's list, so this branch has to remove it itself.
        if ((file != nullptr && std::fclose(file) != 0) || !written) {
            ::unlink(path.GetText());
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        // From here on the response is responsible for the file, which is why no later step in
        // this handler touches it.
        response->SendTemporaryCopy(path.GetText());
    } catch (...) {
        LogHandlerException("HandleGenerateReleaseNotesRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 125

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetAllowedReportTypesRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestGetAllowedReportTypesResp>(request);
    try {
        // The throw leads to the first catch below, which logs the busy server and refuses with
        // the 106 carried in the exception. An ordinary exception ends up as status 16 instead.
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        response->m_nFeatureFlags = GetWebNavigationFlags();
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
        // The list depends on the session's security, so a user is offered the kinds those rights
        // allow.
        CNBLookup::FillReportKindDropdown(&m_security, response->m_reportKinds);
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kAllowedReportTypesBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleGetAllowedReportTypesRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 169

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadReleaseNotesRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestLoadReleaseNotesResp>(request);
    try {
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        const CUser* user = GetCurrentUser();
        // The 0 stands where the report editor passes the id of the report's filter; this page has
        // no stored filter to show.
        m_lookup.FillFilterDropdown(response->m_filters.Make(), GetUserRecordID(),
                                    user != nullptr && user->IsCustomer(), 0, true);
        m_lookup.FillItemDropdown(NBKindCode("prod"), response->m_products.Make(), -1, false, false,
                                  0);
        // The field security is lent, not copied: it stays a member of the session, and the
        // response must be finished through FinishLentResponse before the session changes it.
        response->m_fieldSecurity.Lend(&m_fieldSecurity);
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
        if (!FinishLentResponse(*response, "HandleLoadReleaseNotesRequest")) {
            // On each failing path Init comes before Refuse, so the half-filled lists are dropped
            // first and the status is the last thing written.
            response->Init();
            Refuse(*response, 16, kProcessingErrorText);
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kReleaseNotesBusy);
        response->Init();
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadReleaseNotesRequest");
        response->Init();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 1025

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleServerDetailReportRequest(
    CNBRequest& request) {
    // Held by its base type, because the object made here may be replaced further down by the one
    // the help-desk server sent.
    std::unique_ptr<CNBRequestResponse> response =
        StartResponse<CNBRequestServerDetailReportResp>(request);
    try {
        // Right, cache and option are tested before any connection is made, so a user or project
        // without this feature costs no network time.
        if (!HasSecurityRight(109)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        const CNBDbOptions& options = cache->GetDbOptions();
        if (!options.GetFlag(kOptWendmereEnabled)) {
            Refuse(*response, 15, kIntegrationNotEnabled);
            return response;
        }
        // All settings are read before the cache is unlocked. The options live in the cache, so
        // neither options nor cache may be used after UnlockDbCache.
        const CNBString address(options.GetText(kOptWendmereServer));
        const CNBString password(options.GetText(kOptWendmerePassword));
        const int32_t port = options.GetNumber(kOptWendmerePort);
        const int32_t project = options.GetNumber(kOptWendmereDatabaseId);
        // Nobody waits for the help-desk server under the cache's read lock.
        UnlockDbCache();
        CNBSocket socket(&GetClientMessageFactory());
        const int32_t peerSession =
            ConnectToWendmereServer(socket, address.GetText(), port, project, password.GetText());
        // A session number of 0 means that connecting or logging in failed. There is no session to
        // close then, so this returns before the disconnect below.
        if (peerSession == 0) {
            Refuse(*response, 9, kHelpDeskConnectFailed);
            return response;
        }
        const int32_t ownSession = request.GetSessionId();
        // The client's own request is passed on, so it has to carry the session number the other
        // server knows. Validate comes after that change and before sending. The client's number
        // is put back whether or not the sending worked.
        request.SetSessionId(peerSession);
        request.Validate();
        const bool sent = socket.SendRequest(&request) && !socket.HasError();
        request.SetSessionId(ownSession);
        std::unique_ptr<CNBRequest> answer;
        if (!sent) {
            Refuse(*response, 10);
        } else if (socket.ReceiveRequest(answer, m_nHelpDeskReplySeconds, true) &&
                   dynamic_cast<CNBRequestServerDetailReportResp*>(answer.get()) != nullptr) {
            // The type was tested just before, so the cast holds and release hands the object over
            // to response. It arrives with the other server's session number, which the next line
            // replaces by the client's own.
            response.reset(static_cast<CNBRequestResponse*>(answer.release()));
            response->SetSessionId(ownSession);
        }
        // Reached after a failed send as well as after a reply, so the session opened on the other
        // server is closed in both cases.
        DisconnectSocket(socket);
    } catch (...) {
        LogHandlerException("HandleServerDetailReportRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 39

uint8_t CNBUserSession::OpenReportForEditing(const CNBRequestLoadEditReport& load,
                                             CReport*& report) {
    const uint8_t mode = load.m_nMode;
    // Who owns the report isn't known before it is opened, so either the right for own reports
    // (88, 89) or the one for shared reports (23, 24) is enough at this point; the exact one is
    // tested below. An unknown mode is refused.
    const bool allowed = mode == kReportOpenAdd    ? HasSecurityRight(22)
                         : mode == kReportOpenView ? HasSecurityRight(88) || HasSecurityRight(23)
                         : mode == kReportOpenEdit ? HasSecurityRight(89) || HasSecurityRight(24)
                                                   : false;
    if (!allowed) {
        return 5;
    }
    if (mode == kReportOpenAdd) {
        // The previous editing record is given up first, so a failure below doesn't leave the
        // session editing an unrelated record.
        SetEditingRecord(0, nullptr);
        std::unique_ptr<CItemToZaziz> item = NBMakeItemOfKind(kItemKindReport, load.m_nReportKind);
        auto* made = dynamic_cast<CReport*>(item.get());
        if (made == nullptr) {
            return 16;
        }
        // The id -1 marks a report that isn't stored yet; the load handler skips the lock and
        // hidden-field questions for it. It starts out private and owned by the user.
        made->SetRecordID(-1);
        made->SetOwnerId(GetUserRecordID());
        made->SetAccessStat(kReportPrivate);
        // Ownership passes to the session, and the caller gets the pointer the session returns. It
        // stays valid until the editing record is set again.
        report = static_cast<CReport*>(SetEditingRecord(kItemKindReport, std::move(item)));
        return 0;
    }
    uint8_t status = 0;
    // The third argument asks for the edit lock, so viewing doesn't take one. A null result may
    // also mean that the record is no report; the status can then still be 0, and 6 is returned in
    // its place.
    report = dynamic_cast<CReport*>(
        SetEditingRecord(kItemKindReport, load.m_nRecordId, mode == kReportOpenEdit, &status));
    if (report == nullptr) {
        SetEditingRecord(0, nullptr);
        return status != 0 ? status : 6;
    }
    const bool view = mode == kReportOpenView;
    const bool own = report->GetOwnerId() == GetUserRecordID();
    // Now that the owner is known, the matching right counts. A user who holds 23 but not 88
    // passes the first test for viewing, yet is refused here for an own report. Reports of others
    // must also be shared with the user.
    bool permitted = own ? HasSecurityRight(view ? 88 : 89)
                         : IsSharedWithSessionUser(report->GetAccessStat(), report->GetOwnerId()) &&
                               HasSecurityRight(view ? 23 : 24);
    const int32_t recordKind = RecordKindOf(*report);
    // Detail and list reports show whole records, so the right to that record kind is needed too:
    // for users, kind 1, right 6. The range is tested before the table is read, and an unknown
    // kind is refused.
    if (permitted && recordKind >= 0) {
        permitted = recordKind < static_cast<int32_t>(std::size(kRecordKindRights)) &&
                    HasSecurityRight(kRecordKindRights[recordKind]);
    }
    if (!permitted) {
        // Refusing also gives up the record, and with it any lock. The pointer is cleared because
        // the object belonged to the editing record.
        SetEditingRecord(0, nullptr);
        report = nullptr;
        return 5;
    }
    return 0;
}

void CNBUserSession::FillReportEditorChoices(CNBRequestLoadEditReportResp& response,
                                             CReport& report) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    // Without a cache the flag is false, so the lists are filled as if inactive states were
    // hidden.
    const bool showInactive =
        cache != nullptr && cache->GetDbOptions().GetFlag(kOptShowInactiveStates);
    const CReportSorting* sorting = report.GetSorting();
    const int16_t kind = report.GetReportKind();
    // Each report kind fills its own places in the response and leaves the others empty. The sort
    // fields and style sheets below are filled for every kind.
    if (const auto* detail = dynamic_cast<const CDetailReport*>(&report)) {
        const int32_t code = ShownRecordKindCode(detail->GetTypeToShow());
        m_lookup.FillItemListbox(response.m_fields, code, nullptr, false, false);
        m_lookup.FillItemListbox(response.m_columns, code, &detail->GetRecordIds(), false, false);
    } else if (auto* list = dynamic_cast<CListReport*>(&report)) {
        BuildFieldChooserLists(response.m_fields, response.m_columns, list->GetItemTypeToShow(),
                               list->GetColumns());
    } else if (const auto* distrib = dynamic_cast<const CDistribReport*>(&report)) {
        m_lookup.FillDistributionUserFieldDropdown(response.m_choices[kChoiceDistribUserFields],
                                                   distrib->GetUserAction(), showInactive);
        m_lookup.FillDistributionPopupFieldDropdown(response.m_choices[kChoiceDistribFields],
                                                    distrib->GetReportByField(), showInactive);
        m_lookup.FillChartFieldDropdown(response.m_choices[kChoiceFirstDistribField],
                                        distrib->GetXAxisField(), showInactive);
        m_lookup.FillChartFieldDropdown(response.m_choices[kChoiceSecondDistribField],
                                        distrib->GetYAxisField(), showInactive);
    } else if (const auto* trend = dynamic_cast<const CTrendReport*>(&report)) {
        CNBDropdownData& states = response.m_choices[kChoiceTrendStates];
        m_lookup.FillStateDropdown(states, trend->GetDefiningState(), showInactive);
        // Index 0 means not found, as the lists count from 1. The renaming has to come before the
        // insertion at place 1, which would shift the index found here.
        const int32_t open = states.FindIndexByCText(kTrendOpenState);
        if (open != 0) {
            states.SetItemText(open, kTrendFoundState);
        }
        states.InsertItem(1, kTrendOpenAtStartId, kTrendOpenAtStart);
        // The entry didn't exist yet when FillStateDropdown made its selection, so a report set to
        // it has to be selected afterwards.
        if (trend->GetDefiningState() == kTrendOpenAtStartId) {
            states.SetSelection(states.FindIndexById(kTrendOpenAtStartId));
        }
        m_lookup.FillChartFieldDropdown(response.m_choices[kChoiceTrendFields],
                                        trend->GetSecondField(), showInactive);
        CNBLookup::FillReportPeriodDropdown(response.m_choices[kChoicePeriodUnits]);
        // This list is filled without regard to the report, so its period unit is looked up and
        // selected separately.
        response.m_choices[kChoicePeriodUnits].SetSelection(
            response.m_choices[kChoicePeriodUnits].FindIndexById(trend->GetPeriodUnits()));
    }

    // The sort-field lists of the five record kinds.
    for (const auto& [position, code] : kSortFieldLists) {
        CNBDropdownData& fields = response.m_choices[position];
        m_lookup.FillFieldsOfKindDropdown(code, fields, false, false);
        // Just the issue fields are thinned out, and only while inactive states are hidden; the
        // check needs the workflow, so without a cache the list stays whole.
        if (code != kRecordKindDefect || showInactive || cache == nullptr) {
            continue;
        }
        const CWorkflow& workflow = cache->GetWorkflow();
        // Runs from the end, because removing an entry shifts those behind it: with 3 of 5
        // removed, the old 4 becomes 3 and a forward loop would skip it.
        for (int32_t i = fields.GetCount(); i >= 1; --i) {
            const int32_t key = fields.GetItemId(i);
            // Ordinary fields stay. So does an event field the report already sorts by, or the
            // editor would lose the report's present choice.
            if (!IsEventFieldKey(key) || (sorting != nullptr && sorting->UsesField(key))) {
                continue;
            }
            // The key of an event field holds both the event definition and the field within it.
            // The entry goes if the definition no longer exists or doesn't use that field.
            const CEventDefinition* event = workflow.FindEventDefinition(FieldKeyOwner(key));
            if (event == nullptr || !event->UsesEventField(FieldKeyFieldId(key))) {
                fields.RemoveItem(i);
            }
        }
    }

    CNBDropdownData& sheets = response.m_choices[kChoiceStyleSheets];
    bool done = false;
    CStyleSheet& sheet = report.GetStyleSheet();
    GetStyleSheetDropdown(sheets, done, kind, sheet.GetRecordID());
    int32_t at = sheets.FindIndexById(sheet.GetRecordID());
    // A sheet whose id isn't in the list is looked for by its exact name. On a match the report's
    // copy takes over the listed id, so the editor and the report agree from then on. A name that
    // isn't found leaves the list without a selection.
    if (at == 0 && !sheet.GetStyleName().IsEmpty()) {
        for (int32_t i = 1; i <= sheets.GetCount() && at == 0; ++i) {
            const CNBString* text = sheets.GetItemTextPtr(i);
            if (text != nullptr &&
                std::strcmp(text->GetText(), sheet.GetStyleName().GetText()) == 0) {
                at = i;
                sheet.SetRecordID(sheets.GetItemId(i));
            }
        }
    } else if (at == 0 && sheet.GetRecordID() == -1 && sheets.GetCount() > 0) {
        at = 1;
    }
    if (at != 0) {
        sheets.SetSelection(at);
    }

    if (auto* list = dynamic_cast<CListReport*>(&report)) {
        // A value of 0 means that no section was chosen yet. It is set in the report itself, so
        // the page and the session start from the same section.
        if (list->GetSelectedColumnFormat() == 0) {
            list->SetSelectedColumnFormat(kFirstSectionFormat);
        }
        // The places 0 to 4 in m_formats are fixed by this order: family, weight, horizontal and
        // vertical alignment, colour. Whoever reads the response has to use the same numbers.
        CHVLookup::FillFontFamilyDropdown(response.m_formats[0]);
        CHVLookup::FillFontWeightDropdown(response.m_formats[1]);
        CHVLookup::FillAlignmentDropdown(response.m_formats[2]);
        CHVLookup::FillVerticalAlignmentDropdown(response.m_formats[3]);
        CHVLookup::FillColorDropdown(response.m_formats[4]);
        FillColumnFormatList(response.m_formatElements, *list);
    }
    if (dynamic_cast<CGraphingReport*>(&report) != nullptr) {
        CHVLookup::FillChartTypeDropdown(response.m_choices[kChoiceChartTypes]);
        CHVLookup::FillColorDropdown(response.m_choices[kChoiceChartColours]);
        CHVLookup::FillFontSizeDropdown(response.m_choices[kChoiceChartSizes]);
        // Trend reports offer series of their own, so the list depends on the report kind and not
        // on the chart type.
        if (kind == kReportKindTrend) {
            CNBLookup::FillTrendSeriesDropdown(response.m_choices[kChoiceChartSeries]);
        } else {
            CNBLookup::FillSeriesDropdown(response.m_choices[kChoiceChartSeries]);
        }
    }
}

void CNBUserSession::FillColumnFormatList(CNBListboxData& elements, const CListReport& report) {
    const CReportColumnFormatList* formats = report.GetColumnFormatList();
    const int32_t recordKind = report.GetItemTypeToShow();
    // A report without a format list yields no entries, as the null test is part of the loop
    // condition.
    for (ArrayIndexT i = 1; formats != nullptr && i <= formats->GetCount(); ++i) {
        const CReportColumnFormat* section = formats->GetFormatAt(i);
        // Column formats are skipped at this level, because each is listed below under the section
        // it belongs to; without the test they would show up twice.
        if (section == nullptr || section->IsDeleted() || section->IsColumnFormat()) {
            continue;
        }
        CNBString name;
        section->GetSectionName(name);
        // The format key becomes the id of the entry. Sections and columns share one list, so the
        // key is what tells them apart once the user picks one.
        elements.InsertItem(-1, section->GetFormatKey(), 0, name.GetText());
        LList columns;
        formats->GetColumnFormatsOfSection(columns, *section);
        for (ArrayIndexT c = 1; c <= columns.GetCount(); ++c) {
            const auto* column = columns.PtrAt<const CReportColumnFormat>(c);
            CNBString field;
            m_lookup.GetFieldName(recordKind, column->GetFieldID(), field, false);
            CNBString text(kFormatIndent);
            text += field;
            elements.InsertItem(-1, column->GetFormatKey(), 0, text.GetText());
        }
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditReportRequest(
    CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditReport&>(request);
    auto response = StartResponse<CNBRequestLoadEditReportResp>(request);
    try {
        CReport* report = nullptr;
        // Any status but 0 ends the request with report unset or cleared. The text on insufficient
        // rights goes with status 5 alone.
        if (const uint8_t status = OpenReportForEditing(load, report)) {
            Refuse(*response, status, status == 5 ? kInsufficientRightsText : "");
            return response;
        }
        auto* list = dynamic_cast<CListReport*>(report);
        // A stored issue list (type 0) with a column the user may not see can't be edited, since
        // saving it would touch fields hidden from that user. A new report, id -1, is exempt.
        if (list != nullptr && list->GetTypeToShow() == 0 &&
            list->UsesHiddenField(&m_fieldSecurity) && report->GetRecordID() != -1) {
            // Opened again without the lock: it can only be viewed.
            const int32_t id = report->GetRecordID();
            uint8_t status = 0;
            // The first copy has to be given up before the report is opened again, so that its
            // lock is released. From here until the reassignment both report and list point to an
            // object that is gone; the id was saved for that reason.
            SetEditingRecord(0, nullptr);
            report = dynamic_cast<CReport*>(SetEditingRecord(kItemKindReport, id, false, &status));
            if (report == nullptr) {
                SetEditingRecord(0, nullptr);
                Refuse(*response, status != 0 ? status : 6);
                return response;
            }
            // The first copy is gone with the old editing record.
            list = dynamic_cast<CListReport*>(report);
            response->m_nLockState = kReportHasHiddenFields;
            response->m_strLockHolder = kReportHiddenFieldsText;
        } else if (report->GetRecordID() != -1) {
            CNBString holder;
            CHVDateTime lockTime;
            // Asked only for stored reports without hidden fields, so the reason given in the
            // branch above isn't overwritten by that of a lock holder.
            if (GetEditRecordLockInfo(holder, lockTime)) {
                response->m_nLockState = kReportLockedByOther;
                response->m_strLockHolder = holder;
            }
        }
        int16_t flags = GetWebNavigationFlags();
        bool hasNext = false;
        bool hasPrevious = false;
        GetSelection(kItemKindReport, hasNext, hasPrevious);
        // Bit 0x1000 says there is a next report in the selection and 0x2000 a previous one; with
        // both, 0x3000 is added to the navigation flags. The cast is needed because the operators
        // work in int.
        flags = static_cast<int16_t>(flags | (hasNext ? 0x1000 : 0) | (hasPrevious ? 0x2000 : 0));
        response->m_nItemWindowFlags = flags;
        // Lent, because the report stays the session's editing record. This has to come after the
        // possible second opening above, or the response would refer to the first copy.
        response->m_report.Lend(report);
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        // Only the owner may change the sharing, and only with right 87. HandleUpdateReportRequest
        // tests that right again when the value comes back.
        response->m_bMayChangeSharing =
            report->GetOwnerId() == GetUserRecordID() && HasSecurityRight(87);
        CNBLookup::FillSharingDropdown(response->m_choices[kChoiceSharing], true,
                                       report->GetAccessStat());
        // The choice lists are made for the web editor alone; other clients get the report, its
        // sharing choices and the field names.
        if (IsWebSession()) {
            const int32_t recordKind = RecordKindOf(*report);
            if (recordKind >= 0) {
                m_lookup.FillRecordKindDropdownByRights(&m_security, response->m_reportOn,
                                                        recordKind);
            }
            // The filter id is read from each concrete report class in turn. A kind not named here
            // keeps 0, the value the release-notes page passes when it has no filter.
            int32_t filterId = 0;
            if (const auto* detail = dynamic_cast<const CDetailReport*>(report)) {
                filterId = detail->GetFilterId();
            } else if (list != nullptr) {
                filterId = list->GetFilterId();
            } else if (const auto* distrib = dynamic_cast<const CDistribReport*>(report)) {
                filterId = distrib->GetFilterId();
            } else if (const auto* trend = dynamic_cast<const CTrendReport*>(report)) {
                filterId = trend->GetFilterId();
            }
            const CUser* user = GetCurrentUser();
            m_lookup.FillFilterDropdown(response->m_filters, GetUserRecordID(),
                                        user != nullptr && user->IsCustomer(), filterId, true);
            FillReportEditorChoices(*response, *report);
        }
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_displayNames);
        // Comes last, once everything is filled in, since it finishes a response that still refers
        // to the session's report. If it fails, the contents are dropped and status 16 goes out
        // instead.
        if (!FinishLentResponse(*response, "HandleLoadEditReportRequest")) {
            response->Init();
            Refuse(*response, 16, kProcessingErrorText);
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kLoadReportBusy);
        response->Init();
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditReportRequest");
        response->Init();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
