// The distribution report's pages in a real report window over an offline
// project document: a new report's defaults, each mode's subject reaching
// the Sorting and Charting pages, the two hour fields refused together,
// "Include totals" told to the Charting page at once, records per page
// and a shown report collected back byte for byte.

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>
#include <string>

#include "client/reports/distrib_report_view.h"
#include "client/reports/report_tab_test_support.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "model/reports/report_chart.h"

namespace nb_distrib_report_view_test {

using nb_report_tab_test::NBMakeTestReport;
using nb_report_tab_test::NBReportTestDocument;

// Ownership moves from one pointer to the other. The cast is not checked at run time, so the
// report passed in must have been made with kReportKindDistrib.
std::unique_ptr<CDistribReport> AsDistrib(std::unique_ptr<CReport> report) {
    return std::unique_ptr<CDistribReport>(static_cast<CDistribReport*>(report.release()));
}

// Serialises a report so that two of them can be compared as a whole. The bytes are copied into
// the string before the local buffer goes away. A failed write is recorded as a test failure but
// still returns whatever the buffer holds.
std::string WireBytes(const CReport& report) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(report.WriteMembersToReqBuffer(buffer));
    return std::string(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// Whether the data pop-up offers the id (checking it alone shows it is
// there); the checks are put back.
bool Offers(CNBMultiSelectDropdownDataMenu* popup, int32_t id) {
    // The checks are saved first because the probe below clears them. With everything cleared, an
    // offered id brings the count to 1, while one that is not offered leaves it at 0.
    CAdvDynamicArray checked(4);
    popup->GetCheckedIds(checked);
    popup->SetAllChecks(false);
    popup->SetCheckById(id, true);
    const bool offered = popup->CountChecked() == 1;
    popup->SetChecksByIds(checked, true, true);
    return offered;
}

// Disabled by the page itself, not only by a tab not shown.
bool Disabled(const QWidget* control) {
    // Qt sets this attribute on a widget that was itself disabled. isEnabled() would also be false
    // for a control whose parent is disabled, so it could not tell the two apart.
    return control->testAttribute(Qt::WA_ForceDisabled);
}

class DistribReportViewTest : public nb_report_tab_test::NBReportWindowTest {
protected:
    void SetUp() override {
        NBReportWindowTest::SetUp();
        NBRegisterDistribReportView();
    }

    // Counts the recorded message boxes whose text matches exactly. Expecting 1 therefore checks
    // both that the message appeared and that it was not repeated.
    size_t Boxes(const char* text) const {
        size_t count = 0;
        for (const auto& box : m_boxes.Boxes()) {
            count += box.text == text ? 1 : 0;
        }
        return count;
    }

    // The numbers 0 to 3 in these four helpers are positions in the tab order. A page added
    // elsewhere in that order means changing them here too, as each helper names the page type it
    // expects at its position.
    static CDistribReport_ReportOnTab* ReportOn(CReportViewWindow& window) {
        return Page<CDistribReport_ReportOnTab>(window, 0);
    }
    static CDistribReport_OptionTab* Options(CReportViewWindow& window) {
        return Page<CDistribReport_OptionTab>(window, 1);
    }
    static CDistribReport_SortingTab* Sorting(CReportViewWindow& window) {
        return Page<CDistribReport_SortingTab>(window, 2);
    }
    static CDistribReport_GraphingTab* Charting(CReportViewWindow& window) {
        return Page<CDistribReport_GraphingTab>(window, 3);
    }
    // Makes a choice as a user would. Selecting an id from code does not count as a user's
    // activation, so the signal is emitted by hand to let the page react. A failed assertion
    // leaves this helper before the signal, but the calling test goes on.
    static void Choose(CReportViewWindow& window, int32_t popup, int32_t id) {
        ASSERT_TRUE(ReportOn(window)->Popup(popup)->SelectId(id)) << popup << " " << id;
        emit ReportOn(window)->Popup(popup)->activated(
            ReportOn(window)->Popup(popup)->currentIndex());
    }
    // Collects the pages into the window's own report, not a copy, and returns that report. Each
    // call collects again, so a reference obtained earlier shows the newer values as long as the
    // window keeps the same report.
    static CDistribReport& Collected(CReportViewWindow& window) {
        CReport* report = window.View().GetReport();
        window.View().CollectRecord(report);
        return *static_cast<CDistribReport*>(report);
    }
    // A report on the user field 9 with one bar chart of it.
    static std::unique_ptr<CDistribReport> ChartedReport() {
        // The chart sits at position 1 and that position is also the selected one, so the Charting
        // page has a chart to show on opening. Its single data value, 9, is the same number as its
        // field, which gives tests a count of exactly one to start from.
        auto report = AsDistrib(NBMakeTestReport(kReportKindDistrib, 1));
        auto chart = std::make_unique<CReportChart>();
        chart->SetPosition(1);
        chart->SetTitle(CNBString("Chart_1"));
        chart->SetDataFieldID(9);
        chart->GetDataProviderList()->AddUnique(9);
        report->GetChartList().AddChart(std::move(chart));
        report->SetSelectedChartPosition(1);
        return report;
    }
};

TEST_F(DistribReportViewTest, NewReportStartsInModeOneWithDatesNotSet) {
    NBReportTestDocument doc;
    // No report is passed in add mode, so what the pages show here are the defaults of a new
    // report.
    CReportViewWindow& window = Open(doc.Doc(), kItemModeAdd, nullptr, kReportKindDistrib);
    EXPECT_TRUE(ReportOn(window)->ModeButton(1)->isChecked());
    EXPECT_EQ(ReportOn(window)->Popup(kIdDistribUserField)->currentIndex(), 0);
    EXPECT_EQ(ReportOn(window)->Popup(kIdDistribStatusField)->count(), 4);
    EXPECT_TRUE(Options(window)->FromPicker()->IsNotSet());
    EXPECT_TRUE(Options(window)->ThroughPicker()->IsNotSet());
    EXPECT_EQ(Options(window)->FromPicker()->GetDisplayText().toStdString(), "<not set>");
    for (const int32_t id : {kIdDistribIncludeTotals, kIdDistribHideColumns, kIdDistribHideRows}) {
        EXPECT_TRUE(qobject_cast<QCheckBox*>(NBFindControl(Options(window), id))->isChecked());
    }
    // The subject has reached the Charting page without any click: the first entry of the user
    // field pop-up gives field 9.
    EXPECT_EQ(Charting(window)->GetReportDataField(), 9);
    CDistribReport& collected = Collected(window);
    EXPECT_EQ(collected.GetReportOn(), 1);
    EXPECT_FALSE(collected.GetDateFrom().IsSet());
    EXPECT_EQ(collected.GetRecordsPerPage(), 0);
}

TEST_F(DistribReportViewTest, EachModeTellsItsSubjectToSortingAndCharting) {
    NBReportTestDocument doc;
    auto report = ChartedReport();
    CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
    CReportChart* chart = Charting(window)->GetShownChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetDataProviderList()->GetCount(), 1u);

    // The subject is not always the id chosen. In mode 3 the status choices are translated, 1 to
    // field 4 and 4 to field 24; mode 2 has a fixed subject and no pop-up, marked by popup 0;
    // modes 1 and 4 pass the chosen field on as it is.
    struct Case {
        int16_t mode;
        int32_t popup;
        int32_t choice;
        int32_t subject;
    };
    const Case cases[] = {
        {3, kIdDistribStatusField, 1, 4},   {3, kIdDistribStatusField, 4, 24},
        {2, 0, 0, kDistribReporterSubject}, {4, kIdDistribColumnField, 89, 89},
        {4, kIdDistribColumnField, 5, 5},   {1, kIdDistribUserField, 101, 101},
    };
    // The cases run in one window, each starting from the state the last one left. The checks
    // after the loop rely on the final case being mode 1 with field 101, so new cases belong
    // before it.
    for (const Case& c : cases) {
        ReportOn(window)->ModeButton(c.mode)->click();
        if (c.popup != 0) {
            Choose(window, c.popup, c.choice);
        }
        EXPECT_EQ(ReportOn(window)->GetReportMode(), c.mode);
        EXPECT_EQ(Charting(window)->GetReportDataField(), c.subject) << c.mode << " " << c.choice;
        EXPECT_EQ(Sorting(window)->GetSubject(), c.subject) << c.mode << " " << c.choice;
        // The shown chart now charts the new field and has no data yet.
        EXPECT_EQ(chart->GetDataFieldID(), c.subject);
        EXPECT_EQ(chart->GetDataProviderList()->GetCount(), 0u);
    }
    EXPECT_EQ(Collected(window).GetReportOn(), 1);
    EXPECT_EQ(Collected(window).GetUserAction(), 101);
}

TEST_F(DistribReportViewTest, AFreshCloneIsChartedWithoutReadingTheDeletedReport) {
    // Refresh and a freed lock delete the shown report for a fresh clone;
    // the Options page refills the Charting page's data before the Charting
    // page shows the clone, and the State field's values read the chart.
    struct Case {
        const char* name;
        int16_t mode;
        int32_t field;
        int32_t value;
    };
    const Case cases[] = {{"user field", 1, 9, 9}, {"State", 4, kReportStatusField, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NBReportTestDocument doc;
        auto report = ChartedReport();
        report->SetReportOn(c.mode);
        report->SetXAxisField(c.field);
        report->SetYAxisField(c.field);
        CReportChart* saved = report->GetChartList().GetAt(1);
        saved->SetDataFieldID(c.field);
        // Removes the 9 that ChartedReport put in, so that the chart holds one value of the case's
        // own field: 9 for the user field, 1 for State.
        saved->EmptyDataProviderList();
        saved->GetDataProviderList()->AddUnique(c.value);
        // The document's cache gets its own clone, which gives the reload below a record to find
        // in this offline document.
        doc.Doc().StoreCachedItem(kItemKindReport, report->Clone());
        CReportViewWindow& window = Open(doc.Doc(), kItemModeView, report.get());
        ASSERT_EQ(Charting(window)->GetReportDataField(), c.field);
        // Asks the view for its report on each call, because both steps below replace it.
        // Comparing addresses shows that the Charting page points into the report now shown, and
        // the single check shows that the saved data value survived the refill.
        const auto expectShown = [&] {
            auto* shown = static_cast<CDistribReport*>(window.View().GetReport());
            EXPECT_EQ(Charting(window)->GetChartList(), &shown->GetChartList());
            EXPECT_EQ(Charting(window)->GetShownChart(), shown->GetChartList().GetAt(1));
            EXPECT_EQ(Charting(window)->DataPopup()->CountChecked(), 1);
        };
        window.View().ReloadViewedRecord();
        expectShown();
        // The second way to replace the record: hand the view a clone directly, then display it.
        window.View().SetRecord(report->Clone());
        window.View().DisplayRecord();
        expectShown();
    }
}

TEST_F(DistribReportViewTest, TheTwoHourFieldsCannotBeCountedTogether) {
    NBReportTestDocument doc;
    auto report = AsDistrib(NBMakeTestReport(kReportKindDistrib, 1));
    report->SetReportOn(4);
    report->SetXAxisField(kDistribOpenAge);
    report->SetYAxisField(kDistribHoursAgainstEstimate);
    CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
    EXPECT_FALSE(window.View().ValidateRecord());
    // The text is spelled out here instead of using the constant, so an accidental change to the
    // constant's wording fails the test.
    EXPECT_EQ(Boxes("The two data items you have selected for this report cannot be selected "
                    "together in the same report.\n"),
              1u);
    EXPECT_EQ(window.View().GetTabCtrl()->GetCurSel(), 0);
    // Changing one side is enough: field 89 against field 4 is accepted.
    Choose(window, kIdDistribColumnField, 4);
    EXPECT_TRUE(window.View().ValidateRecord());
    // The same pair outside mode 4 is not looked at.
    Choose(window, kIdDistribColumnField, kDistribHoursAgainstEstimate);
    // The mode 4 pop-ups still hold 89 and 90, but they no longer describe the report. The box
    // count below stays at 1, so neither accepted validation showed a message.
    ReportOn(window)->ModeButton(1)->click();
    EXPECT_TRUE(window.View().ValidateRecord());
    EXPECT_EQ(Boxes(kDistribIncompatibleFields), 1u);
}

TEST_F(DistribReportViewTest, IncludeTotalsTellsChartingAtOnce) {
    NBReportTestDocument doc;
    auto report = ChartedReport();
    report->GetChartList().GetAt(1)->GetDataProviderList()->AddUnique(401);
    CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
    CNBMultiSelectDropdownDataMenu* data = Charting(window)->DataPopup();
    EXPECT_EQ(data->CountChecked(), 2);
    EXPECT_TRUE(Offers(data, kReportRowTotals));
    EXPECT_TRUE(Offers(data, kReportColumnTotals));

    // The click happens with the Options page in front and nothing is collected in between, so the
    // Charting page must be told by the click itself.
    window.View().SelectTab(1);
    Options(window)->IncludeTotals()->click();
    EXPECT_FALSE(Charting(window)->GetAllowTotals());
    EXPECT_FALSE(Offers(data, kReportRowTotals));
    EXPECT_FALSE(Offers(data, kReportColumnTotals));
    EXPECT_TRUE(Offers(data, 9));
    // The chart started with 9 and 401 and now has no data at all. Value 9 is gone from the chart
    // too, although the pop-up still offers it.
    EXPECT_EQ(Charting(window)->GetShownChart()->GetDataProviderList()->GetCount(), 0u);

    Options(window)->IncludeTotals()->click();
    EXPECT_TRUE(Offers(data, kReportColumnTotals));
    EXPECT_TRUE(Collected(window).GetIncludeTotals());
}

TEST_F(DistribReportViewTest, RecordsPerPageKeepsOnlyOneTo999) {
    NBReportTestDocument doc;
    auto report = AsDistrib(NBMakeTestReport(kReportKindDistrib, 1));
    CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
    // Values outside 1 to 999 are stored as 0, not clamped: 1000 gives 0, not 999. Text that is no
    // number gives 0 as well, including "<not set>", which is what the page itself displays for 0.
    const struct {
        const char* text;
        int16_t stored;
    } cases[] = {{"25", 25}, {"1", 1}, {"999", 999}, {"0", 0},        {"1000", 0},
                 {"abc", 0}, {"", 0},  {"-5", 0},    {"<not set>", 0}};
    for (const auto& c : cases) {
        Options(window)->RecordsPerPage()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(Collected(window).GetRecordsPerPage(), c.stored) << c.text;
    }
    report->SetRecordsPerPage(0);
    CReportViewWindow& again = Open(doc.Doc(), kItemModeEdit, report.get());
    EXPECT_EQ(Options(again)->RecordsPerPage()->text().toStdString(), "<not set>");
}

TEST_F(DistribReportViewTest, ShownReportCollectsBackToTheSameBytes) {
    NBReportTestDocument doc;
    // Mode 1 on field 9, whose chart's value stays offered; the other
    // modes' choices are shown and collected all the same.
    auto report = ChartedReport();
    report->SetXAxisField(kDistribOpenAge);
    report->SetYAxisField(4);
    report->SetReportByField(6);
    report->SetStatsByField(3);
    report->GetDateFrom().SetDate(2024, 3, 1);
    // Totals and hidden rows are both on in a new report, so they are turned off here. A page that
    // collected its defaults instead of the shown values would change the bytes.
    report->SetIncludeTotals(false);
    report->SetHideEmptyRows(false);
    report->SetFilterId(2);
    report->SetRecordsPerPage(25);
    CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
    // Collecting into a clone leaves the original untouched for the comparison. Comparing bytes
    // covers whatever the report serialises, without naming the members one by one.
    std::unique_ptr<CReport> clone = report->CloneReport();
    window.View().CollectRecord(clone.get());
    EXPECT_EQ(WireBytes(*clone), WireBytes(*report));
    EXPECT_FALSE(window.View().IsRecordChanged());
}

TEST_F(DistribReportViewTest, ViewModeDisablesTheDatesAndModes) {
    NBReportTestDocument doc;
    auto report = AsDistrib(NBMakeTestReport(kReportKindDistrib, 1));
    CReportViewWindow& window = Open(doc.Doc(), kItemModeView, report.get());
    EXPECT_TRUE(Disabled(Options(window)->FromPicker()));
    EXPECT_TRUE(Disabled(Options(window)->ThroughPicker()));
    EXPECT_TRUE(Disabled(Options(window)->IncludeTotals()));
    EXPECT_TRUE(Disabled(Options(window)->FilterPopup()));
    // Records per page is the exception on this page: it stays enabled while the report is only
    // being viewed.
    EXPECT_FALSE(Disabled(Options(window)->RecordsPerPage()));
    for (int16_t mode = 1; mode <= 4; ++mode) {
        EXPECT_TRUE(Disabled(ReportOn(window)->ModeButton(mode)));
    }
    EXPECT_TRUE(Disabled(ReportOn(window)->Popup(kIdDistribColumnField)));
}

}  // namespace nb_distrib_report_view_test
