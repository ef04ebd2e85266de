// The trend report's pages in a real report window over an offline project
// document: a new report's defaults, the modes and what they tell the
// Charting page, the check boxes of the first mode, the charting values
// ("Found", "Open at Start"), "Include totals" and a round trip.

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/reports/report_tab_test_support.h"
#include "client/reports/trend_report_view.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "model/reports/report_chart.h"

namespace nb_trend_report_view_test {

using nb_report_tab_test::NBMakeTestReport;
using nb_report_tab_test::NBReportTestDocument;

using Entries = std::vector<std::pair<int32_t, std::string>>;

// The list counts from 1, so the loop runs from 1 through GetCount(). Entries keep the list's
// order, which lets a comparison check positions as well as ids and texts.
Entries ListedEntries(const CNBDropdownData& data) {
    Entries entries;
    for (int32_t i = 1; i <= data.GetCount(); ++i) {
        entries.emplace_back(data.GetItemId(i), data.GetItemTextPtr(i)->GetText());
    }
    return entries;
}

// Turns the report into the bytes that WriteMembersToReqBuffer puts in a request, so two reports
// can be compared in one step. A failed write is reported but does not end the test.
std::vector<uint8_t> Written(const CReport& report) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(report.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// The id of the pop-up's entry at the index (from 0); the checks are lost.
int32_t IdAt(CNBMultiSelectDropdownDataMenu& popup, int index) {
    // While the blocker lives the pop-up emits no signals, so trying out a check does not reach
    // the slots connected to it and the shown chart keeps its values. The checks themselves are
    // not restored afterwards.
    const QSignalBlocker blocker(&popup);
    popup.SetAllChecks(false);
    popup.SetCheck(index, true);
    CAdvDynamicArray checked(4);
    popup.GetCheckedIds(checked);
    // The checked ids count from 1. A result of -1 means that the index did not lead to exactly
    // one checked entry.
    return checked.GetCount() == 1 ? checked.GetValue(1) : -1;
}

// A bar chart of the field with the values checked.
std::unique_ptr<CReportChart> ChartOf(int32_t field, std::initializer_list<int32_t> values) {
    // The caller owns the chart until it passes it on, as the tests do with AddChart().
    auto chart = std::make_unique<CReportChart>();
    chart->SetPosition(1);
    chart->SetTitle(CNBString("Chart_1"));
    chart->SetDataFieldID(field);
    for (const int32_t value : values) {
        chart->GetDataProviderList()->AddUnique(value);
    }
    return chart;
}

std::vector<int32_t> Values(const CReportChart& chart) {
    std::vector<int32_t> values;
    for (ArrayIndexT i = 1; i <= chart.GetDataProviderList()->GetCount(); ++i) {
        values.push_back(chart.GetDataProviderList()->GetValue(i));
    }
    return values;
}

// Keeps one offline document per test and the three pages of the window opened last. The page
// pointers are plain pointers that the fixture does not delete, and each call of OpenTrend()
// replaces them.
class TrendReportViewTest : public nb_report_tab_test::NBReportWindowTest {
protected:
    void SetUp() override {
        NBReportWindowTest::SetUp();
        // The trend view is registered before a test body runs, so that it is known when the first
        // window of that kind is opened.
        NBRegisterTrendReportView();
    }

    // Opens the window and finds its pages by tab index: 0 for what is reported, 1 for the
    // options, 2 for charting. A null report together with kItemModeAdd stands for a new report.
    // The checks are EXPECT and not ASSERT because ASSERT can only be used in a function that
    // returns void.
    CReportViewWindow& OpenTrend(const CReport* report, int16_t mode = kItemModeEdit) {
        CReportViewWindow& window = Open(m_doc.Doc(), mode, report, kReportKindTrend);
        m_pReportOn = Page<CTrendReport_ReportOnTab>(window, 0);
        m_pOptions = Page<CTrendReport_OptionTab>(window, 1);
        m_pChart = Page<CTrendReport_GraphingTab>(window, 2);
        EXPECT_NE(m_pReportOn, nullptr);
        EXPECT_NE(m_pOptions, nullptr);
        EXPECT_NE(m_pChart, nullptr);
        return window;
    }
    std::unique_ptr<CTrendReport> Stored() {
        std::unique_ptr<CReport> report =
            NBMakeTestReport(kReportKindTrend, m_doc.Doc().GetUserID());
        // release() gives up the base pointer's ownership, so the returned pointer is the one that
        // deletes the report. This counts on the helper making a CTrendReport for this kind.
        return std::unique_ptr<CTrendReport>(dynamic_cast<CTrendReport*>(report.release()));
    }

    NBReportTestDocument m_doc;
    CTrendReport_ReportOnTab* m_pReportOn = nullptr;
    CTrendReport_OptionTab* m_pOptions = nullptr;
    CTrendReport_GraphingTab* m_pChart = nullptr;
};

// Passes no report, so every value checked here comes from the view's own defaults and not from a
// stored record.
TEST_F(TrendReportViewTest, NewReportStartsInTheFirstModeWithItsDefaults) {
    OpenTrend(nullptr, kItemModeAdd);
    EXPECT_TRUE(m_pReportOn->ModeButton(1)->isChecked());
    for (int32_t mode : {2, 3, 4}) {
        EXPECT_FALSE(m_pReportOn->ModeButton(mode)->isChecked()) << mode;
    }
    EXPECT_TRUE(m_pReportOn->IncludeAllCheck()->isEnabled());
    EXPECT_TRUE(m_pReportOn->IncludeAllCheck()->isChecked());
    EXPECT_FALSE(m_pReportOn->ShowOpenCheck()->isChecked());
    EXPECT_EQ(m_pReportOn->EventPopup()->GetSelectedId(), 1);
    EXPECT_EQ(m_pReportOn->BreakdownPopup()->GetSelectedId(), 4);
    EXPECT_EQ(m_pOptions->PeriodPopup()->currentText().toStdString(), "Days");
    EXPECT_TRUE(m_pOptions->FromDate()->IsNotSet());
    EXPECT_TRUE(m_pOptions->ThroughDate()->IsNotSet());
    EXPECT_TRUE(m_pOptions->IncludeTotalsCheck()->isChecked());
    EXPECT_TRUE(m_pOptions->HideEmptyCheck()->isChecked());
    EXPECT_EQ(m_pChart->GetReportDataField(), kTrendSubjectState);
}

// Clearing (the window's reset after an add) checks "Include all".
TEST_F(TrendReportViewTest, ClearingChecksIncludeAllAndUnchecksShowNumber) {
    std::unique_ptr<CTrendReport> stored = Stored();
    // All three values are set to the opposite of what clearing leaves: mode 3 against 1, false
    // against true and true against false. A control that was not reset would therefore show up.
    stored->SetIncludeAllStates(false);
    stored->SetIncludeOpenAtStart(true);
    stored->SetReportOn(3);
    CReportViewWindow& window = OpenTrend(stored.get());
    window.View().GetKindView()->ClearControls();
    EXPECT_TRUE(m_pReportOn->ModeButton(1)->isChecked());
    EXPECT_FALSE(m_pReportOn->ModeButton(3)->isChecked());
    EXPECT_TRUE(m_pReportOn->IncludeAllCheck()->isChecked());
    EXPECT_FALSE(m_pReportOn->ShowOpenCheck()->isChecked());
}

// Starts each case with both boxes stored as on, clicks another mode, and then follows the effect
// in three places: the boxes, the field the charting page uses and the collected report.
TEST_F(TrendReportViewTest, OtherModesClearBothBoxesSaveThemOffAndTellTheChartedField) {
    struct Case {
        int32_t mode;
        int32_t charted;
    };
    // Mode 2 charts the breakdown field.
    const Case cases[] = {{2, 5}, {3, kTrendSubjectOpenAge}, {4, kTrendSubjectHours}};
    for (const Case& c : cases) {
        std::unique_ptr<CTrendReport> stored = Stored();
        // This 5 is what the {2, 5} case expects back as the charted field. The other two cases
        // expect fixed subjects and do not depend on it.
        stored->SetSecondField(5);
        stored->SetIncludeAllStates(true);
        stored->SetIncludeOpenAtStart(true);
        CReportViewWindow& window = OpenTrend(stored.get());
        // If the box were not checked at the start, finding it unchecked after the click would
        // prove nothing.
        ASSERT_TRUE(m_pReportOn->ShowOpenCheck()->isChecked());
        m_pReportOn->ModeButton(c.mode)->click();
        EXPECT_FALSE(m_pReportOn->ModeButton(1)->isChecked()) << c.mode;
        for (QCheckBox* check : {m_pReportOn->IncludeAllCheck(), m_pReportOn->ShowOpenCheck()}) {
            EXPECT_FALSE(check->isChecked()) << c.mode;
            EXPECT_FALSE(check->isEnabled()) << c.mode;
        }
        EXPECT_EQ(m_pChart->GetReportDataField(), c.charted) << c.mode;
        // Collecting goes into a separate report, because the stored one still has both flags on
        // and could not show what the controls wrote.
        CTrendReport collected;
        window.View().GetKindView()->CollectReport(&collected);
        EXPECT_EQ(collected.GetReportOn(), c.mode);
        EXPECT_FALSE(collected.GetIncludeAllStates()) << c.mode;
        EXPECT_FALSE(collected.GetIncludeOpenAtStart()) << c.mode;
    }
}

TEST_F(TrendReportViewTest, ChartingOffersOpenAsFoundAndOpenAtStartWhenOpenEventsAreCounted) {
    std::unique_ptr<CTrendReport> stored = Stored();
    OpenTrend(stored.get());
    CNBDropdownData plain;
    // The baseline is taken before the open count is switched on, with the totals argument off:
    // three entries and no "Open at Start".
    m_pChart->FillDataValues(plain, kTrendSubjectState, 0, false, false);
    EXPECT_EQ(ListedEntries(plain), (Entries{{1, "Found"}, {2, "Assigned"}, {3, "Closed"}}));

    m_pReportOn->ShowOpenCheck()->click();
    ASSERT_TRUE(m_pReportOn->IsShowingOpenCount());
    struct Case {
        bool totals;
        Entries expected;
    };
    // The order matters as well as the content. Totals come first, then "Open at Start", then the
    // states, so "Open at Start" is at index 0 without totals and at index 2 with them.
    const Case cases[] = {
        {false, {{91, "Open at Start"}, {1, "Found"}, {2, "Assigned"}, {3, "Closed"}}},
        {true,
         {{400, "Row Totals"},
          {401, "Column Totals"},
          {91, "Open at Start"},
          {1, "Found"},
          {2, "Assigned"},
          {3, "Closed"}}},
    };
    for (const Case& c : cases) {
        CNBDropdownData data;
        m_pChart->FillDataValues(data, kTrendSubjectState, 0, c.totals, false);
        EXPECT_EQ(ListedEntries(data), c.expected) << c.totals;
    }
}

// Checks the box and unchecks it again while a chart is shown, once without and once with totals,
// and looks at both the pop-up and the chart's own values.
TEST_F(TrendReportViewTest, ShowNumberOpenRefillsTheChartingPageAndUncheckedDropsOpenAtStart) {
    for (const bool totals : {false, true}) {
        // Adds the current value of totals to each failure message inside the loop, since both
        // rounds run the same lines.
        SCOPED_TRACE(totals);
        std::unique_ptr<CTrendReport> stored = Stored();
        stored->SetIncludeTotals(totals);
        stored->GetChartList().AddChart(ChartOf(kTrendSubjectState, {2}));
        OpenTrend(stored.get());
        ASSERT_NE(m_pChart->GetShownChart(), nullptr);
        CNBMultiSelectDropdownDataMenu& data = *m_pChart->DataPopup();
        // Index from 0 at which "Open at Start" should appear: the two totals rows take 0 and 1
        // when totals are included, so it moves from 0 to 2.
        const int at = totals ? 2 : 0;
        // Makes sure the entry is not there yet, so that finding it after the click shows that the
        // pop-up was filled again.
        ASSERT_NE(IdAt(data, at), kTrendOpenAtStart);

        m_pReportOn->ShowOpenCheck()->click();
        EXPECT_EQ(data.CountChecked(), 1);
        EXPECT_EQ(IdAt(data, at), kTrendOpenAtStart);

        // Charted, then no longer counted: it leaves the chart's data.
        m_pChart->GetShownChart()->GetDataProviderList()->AddUnique(kTrendOpenAtStart);
        m_pReportOn->ShowOpenCheck()->click();
        // The chart held 2 and the open count. Unchecking takes out just the latter, and the value
        // 2 has to survive.
        EXPECT_EQ(Values(*m_pChart->GetShownChart()), (std::vector<int32_t>{2}));
        EXPECT_EQ(data.CountChecked(), 1);
        EXPECT_NE(IdAt(data, at), kTrendOpenAtStart);
    }
}

// Contrasts two refills of the same pop-up. After a lookup change the chart keeps its value 1 and
// its check, while a click on the totals box leaves the chart with no values at all.
TEST_F(TrendReportViewTest, ChartDataSurvivesALookupChangeButNotATotalsChange) {
    // Another user's change of the users refills the pop-up of a user field.
    constexpr int32_t kUsersChanged = 0x4;
    std::unique_ptr<CTrendReport> stored = Stored();
    // Mode 2 charts the second field, so setting that field to 9 makes the charting page match the
    // chart built for field 9.
    stored->SetReportOn(2);
    stored->SetSecondField(9);
    stored->GetChartList().AddChart(ChartOf(9, {1}));
    CReportViewWindow& window = OpenTrend(stored.get());
    ASSERT_EQ(m_pChart->GetReportDataField(), 9);
    // The pointer is kept across both changes, so the test also relies on the page going on with
    // the same chart object.
    CReportChart* chart = m_pChart->GetShownChart();
    ASSERT_NE(chart, nullptr);
    window.View().OnLookupsChanged(kUsersChanged);
    EXPECT_EQ(Values(*chart), (std::vector<int32_t>{1}));
    EXPECT_EQ(m_pChart->DataPopup()->CountChecked(), 1);

    window.View().SelectTab(1);
    m_pOptions->IncludeTotalsCheck()->click();
    EXPECT_TRUE(Values(*chart).empty());
}

// Reads the charting page right after the click, without collecting the report or going to the
// charting tab first.
TEST_F(TrendReportViewTest, IncludeTotalsTellsTheChartingPageAtOnce) {
    std::unique_ptr<CTrendReport> stored = Stored();
    stored->SetIncludeTotals(false);
    CReportViewWindow& window = OpenTrend(stored.get());
    EXPECT_FALSE(m_pChart->GetAllowTotals());
    window.View().SelectTab(1);
    QCheckBox* totals = m_pOptions->IncludeTotalsCheck();
    // click() does nothing on a disabled button, so this check keeps a disabled box from looking
    // like a missing notification.
    ASSERT_TRUE(totals->isEnabled());
    ASSERT_FALSE(totals->isChecked());
    totals->click();
    EXPECT_TRUE(totals->isChecked());
    EXPECT_TRUE(m_pChart->GetAllowTotals());
}

// Stores a report, shows it, collects the controls into a clone and compares the written bytes. A
// shown value that is lost or changed on the way makes the two differ.
TEST_F(TrendReportViewTest, ShownControlsCollectIntoTheSameBytes) {
    std::unique_ptr<CTrendReport> stored = Stored();
    stored->SetReportOn(2);
    stored->SetDefiningState(2);
    stored->SetSecondField(5);
    // Only the start date is set, so the round trip covers a date that is set and one that is not.
    stored->GetDateFrom().SetDate(2026, 3, 1);
    stored->SetPeriodUnits(3);
    stored->SetIncludeTotals(false);
    stored->SetHideEmptyColumns(false);
    // Mode 2 collects this flag as off, so a stored true would come back as false and the bytes
    // would no longer match.
    stored->SetIncludeAllStates(false);
    stored->SetRecordsPerPage(30);
    CReportViewWindow& window = OpenTrend(stored.get());
    EXPECT_TRUE(m_pOptions->ThroughDate()->IsNotSet());
    EXPECT_EQ(m_pOptions->RecordsPerPageEdit()->text().toStdString(), "30");

    // Collecting into a clone leaves the window's report alone and gives CollectReport() a target
    // that already has the members no control shows.
    std::unique_ptr<CReport> clone = window.View().GetReport()->CloneReport();
    window.View().GetKindView()->CollectReport(clone.get());
    EXPECT_EQ(Written(*clone), Written(*stored));

    // Records per page: empty and "<not set>" are 0 as any other text is.
    for (const auto& [text, count] : std::vector<std::pair<const char*, int16_t>>{
             {"", 0}, {"<not set>", 0}, {"0", 0}, {"7", 7}}) {
        // The same clone is collected into each time. It starts at 30, so the first 0 is a real
        // change, and the closing "7" shows that a number is still taken after the zero cases.
        m_pOptions->RecordsPerPageEdit()->setText(QString::fromLatin1(text));
        window.View().GetKindView()->CollectReport(clone.get());
        EXPECT_EQ(clone->GetRecordsPerPage(), count) << text;
    }
}

}  // namespace nb_trend_report_view_test
