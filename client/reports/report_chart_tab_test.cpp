// The Charting page over a distribution report of the test project: new
// charts and their titles, deleting and moving, the type's data rules, the
// validation table with its message, numbers read wide, charts of an old
// data field, and edits that land in the report's own charts.

#include "client/reports/report_chart_tab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/reports/report_sorting_tabs.h"
#include "client/reports/report_tab_test_support.h"
#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"

namespace nb_report_chart_tab_test {

using nb_report_tab_test::NBReportTestDocument;

// Its values are the test project's four users.
constexpr int32_t kUserField = 9;
// A second data field, for switching the page away from the field its charts were made with.
constexpr int32_t kTypeField = 4;

// Builds a chart that no list owns yet. The record id decides how deletion treats it: with -1 it
// counts as new and leaves the list altogether, while a real id such as 40 makes it a stored chart
// that stays in the list, marked. Sizes, colours and the like keep the defaults of CReportChart.
std::unique_ptr<CReportChart> MakeChart(const char* title, int32_t type,
                                        std::initializer_list<int32_t> ids,
                                        int32_t field = kUserField, int32_t recordId = -1) {
    auto chart = std::make_unique<CReportChart>();
    chart->SetTitle(CNBString(title));
    chart->SetChartType(type);
    chart->SetDataFieldID(field);
    chart->SetDataProviderList(NBIdArray(ids));
    chart->SetRecordID(recordId);
    return chart;
}

// Reads the texts in row order, so one comparison checks the titles and their order together.
std::vector<std::string> ListTexts(const QListWidget& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i) {
        texts.push_back(list.item(i)->text().toStdString());
    }
    return texts;
}

// The report's members in wire form. Comparing two such snapshots shows a change in any written
// member, including those for which a test has no getter. A failed write is recorded but does not
// stop the test.
std::vector<uint8_t> ReportBytes(const CReport& report) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(report.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// Each test gets a real page built from the registered template, in edit mode, over an empty
// distribution report. Tests fill the report through Add, call Show, and then work the controls or
// the page's button methods. The report stays the owner of the charts, so the raw pointers the
// tests hold show directly what the page did to them.
class ChartTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order of the set-up matters: CreatePage looks the template up by its id, and
        // LoadControls can only find controls that the template has already built.
        NBRegisterReportChartTemplate();
        m_page = std::make_unique<CReport_ChartTab>();
        ASSERT_TRUE(CNBTabCtrl::CreatePage(*m_page, kReportChartTemplate));
        m_page->LoadControls();
        m_page->SetDocumentAndMode(&m_doc.Doc(), kItemModeEdit);
        m_page->InitControls();
        // Stands in for the "Report On" page, which tells the charting page its data field.
        // Without it the default charts of MakeChart, made for kUserField, would not match the
        // page's field.
        m_page->OnReportOnChanged(kUserField);
    }
    void TearDown() override {
        // The page goes first, while its template, document and report still exist.
        m_page.reset();
        NBClearTemplates();
    }

    CReportChartList& Charts() { return m_report.GetChartList(); }
    // Puts the chart last among the live ones and returns it for later checks. The raw pointer is
    // taken before the move and is good only while the list keeps the chart. Add works behind the
    // page's back: the chart appears in the list box only after the next Show.
    CReportChart* Add(std::unique_ptr<CReportChart> chart) {
        CReportChart* added = chart.get();
        // Positions count from 1 and skip deleted charts: with four live charts the next one gets
        // 5.
        chart->SetPosition(Charts().CountLiveCharts() + 1);
        EXPECT_TRUE(Charts().AddChart(std::move(chart)));
        return added;
    }
    void Show() { m_page->ShowReport(&m_report); }

    template <class T = QLineEdit>
    T* Control(int32_t id) {
        // The cast gives null both for an id without a control and for a control of another class.
        // The expectation only records that, so a caller that dereferences the result would still
        // crash.
        auto* control = qobject_cast<T*>(NBFindControl(m_page.get(), id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    CNBMultiSelectDropdownDataMenu* Data() { return m_page->DataPopup(); }
    QListWidget* List() { return m_page->ChartList(); }
    // Checks the ids as a person does in the open list.
    void CheckData(const std::vector<int32_t>& ids) {
        // Clears what the shown chart had checked, so that the ids given are the whole selection
        // and not an addition to it.
        Data()->SetAllChecks(false);
        for (int32_t id : ids) {
            Data()->SetCheckById(id, true);
        }
        // Sent once the whole set is checked, so the page takes the complete selection into
        // account when it handles the signal.
        emit Data()->selectionChanged();
    }
    std::vector<std::string> DataTexts() {
        std::vector<std::string> texts;
        for (int i = 0; i < Data()->count(); ++i) {
            texts.push_back(Data()->itemText(i).toStdString());
        }
        return texts;
    }
    // Validate's answer and the one box it showed (empty without one).
    std::pair<bool, std::string> Check() {
        // The recorder keeps the boxes of the whole test, so only one that arrives during this
        // call may count as Validate's message. More than one new box fails the expectation below.
        const size_t before = m_boxes.Texts().size();
        const bool valid = m_page->Validate();
        const std::vector<std::string> texts = m_boxes.Texts();
        EXPECT_LE(texts.size(), before + 1);
        return {valid, texts.size() > before ? texts.back() : std::string()};
    }

    CNBMessageBoxRecorder m_boxes;
    NBReportTestDocument m_doc;
    CDistribReport m_report;
    std::unique_ptr<CReport_ChartTab> m_page;
};

TEST_F(ChartTabTest, NewChartHasTheDefaultsAndTheSmallestFreeNumber) {
    Show();
    EXPECT_TRUE(Check().first) << "a report without charts is valid";
    m_page->OnNewChart();
    // GetCount includes charts marked as deleted, and GetAt counts from 1.
    ASSERT_EQ(Charts().GetCount(), 1);
    const CReportChart* chart = Charts().GetAt(1);
    // Every member as a new chart has it, in the wire order of a chart.
    NBWireBuilder expected;
    expected.RecordPart(-1)
        .Long(1)
        .Long(3)
        .Text("Chart_1")
        .Long(4)
        .Long(0)
        .Long(0)
        .Short(400)
        .Short(400)
        .Long(16777215)
        .Byte(1)
        .Long(2)
        .Byte(1)
        .Short(0)
        .Long(0)
        .Byte(1)
        .Byte(1)
        .Byte(1)
        .Text("")
        .Long(3)
        .Text("")
        .Long(3)
        .Byte(1)
        .Long(2)
        .Long(0)
        .Long(2)
        .Long(0)
        .Short(5)
        .Short(80)
        .Long(128)
        .Long(128)
        .Long(12632256)
        .Long(12632256)
        .Long(12632256)
        .Long(4)
        .Long(0);
    CNBReqBuffer written;
    // Comparing the bytes covers every default at once, and also fails if the order of writing
    // changes.
    ASSERT_TRUE(chart->WriteMembersToReqBuffer(written));
    EXPECT_EQ(NBBodyBytes(written), expected.Bytes());
    EXPECT_EQ(m_page->GetShownChart(), chart);
    EXPECT_EQ(Control<CNBDropdownDataMenu>(kIdChartType)->currentText().toStdString(), "Bar");
    EXPECT_EQ(Control(kIdChartHeight)->text().toStdString(), "400");
}

TEST_F(ChartTabTest, NewChartNumbersPastEveryTitleDeletedOnesIncluded) {
    Add(MakeChart("Chart_1", kChartTypeBar, {1}));
    Add(MakeChart("Chart_3", kChartTypeBar, {1}));
    Show();
    // Chart_1 and Chart_3 are taken, so the first new chart fills the gap as Chart_2 and the
    // second goes on to Chart_4. Both are appended at the end, which leaves row 3 selected.
    m_page->OnNewChart();
    m_page->OnNewChart();
    EXPECT_EQ(ListTexts(*List()),
              (std::vector<std::string>{"Chart_1", "Chart_3", "Chart_2", "Chart_4"}));
    EXPECT_EQ(List()->currentRow(), 3);

    // A stored chart deleted still holds its title.
    CReportChart* stored = Add(MakeChart("Chart_5", kChartTypeBar, {1}, kUserField, 40));
    Show();
    List()->setCurrentRow(4);
    m_page->OnDeleteChart();
    ASSERT_TRUE(Charts().Contains(stored));
    EXPECT_TRUE(stored->IsDeleted());
    // Four live charts remain, titled 1 to 4, so the new one lands in row 4. Its number is 6 and
    // not 5, because the marked chart is still in the report's list and its title is searched too.
    m_page->OnNewChart();
    EXPECT_EQ(List()->item(4)->text().toStdString(), "Chart_6");
}

TEST_F(ChartTabTest, DeletingKeepsAStoredChartMarkedAndNeverCollectsIntoIt) {
    CReportChart* stored = Add(MakeChart("Stored", kChartTypeBar, {1, 2}, kUserField, 40));
    Add(MakeChart("Fresh", kChartTypeBar, {3}));
    Add(MakeChart("Last", kChartTypeBar, {4}));
    Show();
    ASSERT_EQ(m_page->GetShownChart(), stored);
    // An edit still waiting in the box when its chart is deleted. Deleting selects another row,
    // and a change of row normally collects the boxes into the chart that was shown; here that
    // must not happen.
    Control(kIdChartHeight)->setText("500");
    m_page->OnDeleteChart();

    ASSERT_TRUE(Charts().Contains(stored));
    EXPECT_TRUE(stored->IsDeleted());
    EXPECT_EQ(stored->GetHeight(), 400) << "the deleted chart took the boxes' values";
    EXPECT_EQ(ListTexts(*List()), (std::vector<std::string>{"Fresh", "Last"}));
    // The chart after the deleted one moves up into row 0 and is selected. Positions are
    // renumbered over the live charts alone, so Fresh takes position 1 although Stored is still in
    // the list.
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_EQ(m_page->GetShownChart()->GetTitle().GetText(), std::string("Fresh"));
    EXPECT_EQ(Charts().FindChartAtPosition(1)->GetTitle().GetText(), std::string("Fresh"));

    // The last entry deleted selects the one before it; a new chart is gone.
    List()->setCurrentRow(1);
    m_page->OnDeleteChart();
    // Stored, marked, and Fresh are left. Last had no record, so it is gone completely. Deleting
    // Fresh as well brings the count to 1, with an empty list box.
    EXPECT_EQ(Charts().GetCount(), 2);
    EXPECT_EQ(List()->currentRow(), 0);
    m_page->OnDeleteChart();
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(m_page->GetShownChart(), nullptr);
    EXPECT_FALSE(Control<QWidget>(kIdChartDelete)->isEnabled());
    m_page->OnDeleteChart();  // nothing selected: nothing happens
    EXPECT_EQ(Charts().GetCount(), 1);
}

TEST_F(ChartTabTest, MovesRenumberAndTitlesFollowTheBox) {
    CReportChart* a = Add(MakeChart("A", kChartTypeBar, {1}));
    CReportChart* b = Add(MakeChart("B", kChartTypeBar, {1}));
    CReportChart* c = Add(MakeChart("C", kChartTypeBar, {1}));
    Show();
    List()->setCurrentRow(2);
    // The row's text follows the title box as it changes, without waiting for the selection to
    // move or for a collect.
    Control(kIdChartTitle)->setText("Cee");
    EXPECT_EQ(List()->item(2)->text().toStdString(), "Cee");
    // Each call moves the selected chart, so two calls take Cee from row 2 to row 0 only if the
    // selection travels with it. The third finds no row above and changes nothing.
    m_page->OnMoveChart(-1);
    m_page->OnMoveChart(-1);
    m_page->OnMoveChart(-1);  // already first
    EXPECT_EQ(ListTexts(*List()), (std::vector<std::string>{"Cee", "A", "B"}));
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_EQ(m_page->GetShownChart(), c);
    // Read in the new list order, so the expected positions are simply 1, 2, 3.
    EXPECT_EQ((std::vector<int32_t>{c->GetPosition(), a->GetPosition(), b->GetPosition()}),
              (std::vector<int32_t>{1, 2, 3}));
    List()->setCurrentRow(2);
    m_page->OnMoveChart(1);  // already last
    EXPECT_EQ(b->GetPosition(), 3);
    EXPECT_EQ(c->GetTitle().GetText(), std::string("Cee"));
}

TEST_F(ChartTabTest, APieTypeWithSeveralValuesEmptiesTheData) {
    CReportChart* several = Add(MakeChart("Several", kChartTypePie, {1, 2}));
    // Made a bar chart before the page sees it, so that Show starts from two values on a type that
    // allows several.
    several->SetChartType(kChartTypeBar);
    CReportChart* one = Add(MakeChart("One", kChartTypeBar, {3}));
    Show();
    auto* type = Control<CNBDropdownDataMenu>(kIdChartType);
    // isHidden reports whether the control itself was hidden. isVisible would also depend on its
    // parents and be false for every control of a window that is not on screen.
    EXPECT_FALSE(Control<QWidget>(kIdChartXTitle)->isHidden());
    EXPECT_TRUE(Control<QWidget>(kIdChartPiePosition)->isHidden());
    type->SelectId(kChartType3DPie);
    // The chart itself loses its values at once, before any collect. A pie takes a single value
    // and two were checked, so neither is picked to survive.
    EXPECT_EQ(several->GetDataProviderList()->GetCount(), 0);
    EXPECT_FALSE(Data()->IsMultiSelect());
    EXPECT_EQ(Data()->CountChecked(), 0);
    EXPECT_EQ(DataTexts().front(), "<not set>") << "a pie may chart the unset value";
    EXPECT_TRUE(Control<QWidget>(kIdChartXTitle)->isHidden());
    EXPECT_FALSE(Control<QWidget>(kIdChartPiePosition)->isHidden());

    List()->setCurrentRow(1);
    type->SelectId(kChartTypePie);
    // A single value already fits a pie, so the same change of type keeps it, in the chart and in
    // the pop-up alike.
    EXPECT_EQ(Values(*one->GetDataProviderList()), (std::vector<int32_t>{3}));
    EXPECT_EQ(Data()->CountChecked(), 1);
    m_page->CollectSelectedChart();
    EXPECT_EQ(one->GetChartType(), kChartTypePie);
    EXPECT_EQ(Values(*one->GetDataProviderList()), (std::vector<int32_t>{3}));
}

// One row of the validation table. The numbers are texts, as typed into the boxes, so a row can
// also hold signs, trailing words or values too long for any integer. Totals are withdrawn only
// after the data is checked, which lets a row lose a total it had selected.
struct ValidationCase {
    int32_t type;
    const char* height;
    const char* width;
    const char* position;
    const char* spacing;
    const char* density;
    std::vector<int32_t> data;
    bool allowTotals;
    std::string lines;  // empty: valid
};

TEST_F(ChartTabTest, ValidationTableAndItsMessage) {
    // Spelled out instead of built from the page's constants, so a changed bound or wording shows
    // up here.
    const std::string height = "\tThe chart height must be between 175 and 768.\n";
    const std::string width = "\tThe chart width must be between 200 and 1024.\n";
    const std::string position = "\tThe chart label position must be between -15 and 25.\n";
    const std::string spacing = "\tThe chart label spacing must be between 5 and 25.\n";
    const std::string density = "\tThe chart label density must be between 20 and 80.\n";
    const std::string data = "\tYou must select a value for the Data to Chart field.\n";
    const std::string column =
        "\tThe Data to Chart field cannot have column totals selected in combination with any "
        "other field.\n";
    constexpr int32_t kBar = kChartTypeBar;
    constexpr int32_t kPie = kChartTypePie;
    // Most rows sit on a bound or one step past it. Only the rules of the chart's type count: a
    // bar passes with position 99, a pie with spacing and density 0 or 99. The wide rows would
    // pass if cut to 16 bits: 65711 would become 175, 66536 would become 1000 and -65521 would
    // become 15. "abc" reads as 0 and fails the width, while "5x" and "80%" read as 5 and 80. The
    // last row fixes the order of the lines, with "0174" read as 174.
    const std::vector<ValidationCase> cases = {
        {kBar, "175", "200", "0", "5", "80", {1}, true, ""},
        {kBar, "768", "1024", "99", "25", "20", {1, 2}, true, ""},
        {kBar, "174", "200", "0", "5", "80", {1}, true, height},
        {kBar, "769", "200", "0", "5", "80", {1}, true, height},
        {kBar, "400", "199", "0", "5", "80", {1}, true, width},
        {kBar, "400", "1025", "0", "5", "80", {1}, true, width},
        {kPie, "400", "400", "-15", "0", "0", {1}, true, ""},
        {kPie, "400", "400", "25", "99", "99", {1}, true, ""},
        {kPie, "400", "400", "-16", "5", "80", {1}, true, position},
        {kPie, "400", "400", "26", "5", "80", {1}, true, position},
        {kBar, "400", "400", "0", "4", "80", {1}, true, spacing},
        {kBar, "400", "400", "0", "26", "80", {1}, true, spacing},
        {kBar, "400", "400", "0", "5", "19", {1}, true, density},
        {kBar, "400", "400", "0", "5", "81", {1}, true, density},
        {kBar, "400", "400", "0", "5", "80", {}, true, data},
        {kBar, "400", "400", "0", "5", "80", {kReportColumnTotals}, true, ""},
        {kBar, "400", "400", "0", "5", "80", {kReportColumnTotals, 1}, true, column},
        {kBar, "400", "400", "0", "5", "80", {kReportRowTotals, 1}, true, ""},
        // The totals are no longer offered: what is left is nothing.
        {kBar, "400", "400", "0", "5", "80", {kReportRowTotals}, false, data},
        // Read from the leading digits, wide: never wrapped into range.
        {kBar, "65711", "400", "0", "5", "80", {1}, true, height},
        {kBar, "400", "66536", "0", "5", "80", {1}, true, width},
        {kBar, "9999999999999999999", "400", "0", "5", "80", {1}, true, height},
        {kBar, "400 pixels", "abc", "0", "5x", "80%", {1}, true, width},
        {kPie, "400", "400", "-65521", "5", "80", {1}, true, position},
        {kBar, "0174", "1025", "0", "4", "81", {}, true, height + width + spacing + density + data},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(std::string(c.height) + " " + c.width + " " + c.position + " " + c.spacing +
                     " " + c.density);
        // A fresh chart for each row, so no value of the row before can decide the result.
        Charts().EmptyListAndDeleteContents();
        Add(MakeChart("Sizes", c.type, {}));
        Show();
        // The row before may have withdrawn the totals, and they must be on offer for this row to
        // check them.
        m_page->SetAllowTotals(true);
        Control(kIdChartHeight)->setText(c.height);
        Control(kIdChartWidth)->setText(c.width);
        Control(kIdChartPiePosition)->setText(c.position);
        Control(kIdChartSpacing)->setText(c.spacing);
        Control(kIdChartDensity)->setText(c.density);
        Data()->SetMultiSelect(true);  // a pie row's one value is checked the same way
        CheckData(c.data);
        // Applied after the selection. A row with only row totals checked thereby ends up with no
        // value at all, while the rows that allow totals keep what they have.
        m_page->SetAllowTotals(c.allowTotals);
        const auto [valid, text] = Check();
        // The answer and the message are checked separately: a valid chart must also show no box.
        EXPECT_EQ(valid, c.lines.empty());
        EXPECT_EQ(text, c.lines.empty() ? "" : "The Sizes chart is not valid:\n" + c.lines);
    }
}

TEST_F(ChartTabTest, TheFirstInvalidChartInListOrderIsShownAndNamed) {
    Add(MakeChart("Fine", kChartTypeBar, {1}));
    auto many = std::make_unique<CAdvDynamicArray>(4);
    // One more than kChartMaxDataValues. The ids need not exist in the project, since the rule is
    // about their number.
    for (int32_t id = 1; id <= 364; ++id) {
        many->AppendItem(static_cast<uint32_t>(id));
    }
    CReportChart* big = Add(MakeChart("Big", kChartTypeBar, {}));
    big->SetDataProviderList(std::move(many));
    CReportChart* later = Add(MakeChart("Later", kChartTypeBar, {}));
    // Invalid as well, by its height and its missing data, so the first message shows that
    // validation stops at Big and does not gather the faults of all charts.
    later->SetHeight(10);
    Show();
    const auto [valid, text] = Check();
    EXPECT_FALSE(valid);
    EXPECT_EQ(text,
              "The Big chart is not valid:\n"
              "\tThe maximum number of data provider fields that may be specified is 363.\n");
    // Validation started with Fine selected; the failing chart is brought into the controls so
    // that the user can correct it.
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_EQ(m_page->GetShownChart(), big);

    // 363 are allowed; the next invalid chart is the one named.
    auto allowed = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t id = 1; id <= 363; ++id) {
        allowed->AppendItem(static_cast<uint32_t>(id));
    }
    // Big has to leave the controls before its data is replaced directly, because the page
    // collects into the chart it shows and could overwrite the new array.
    List()->setCurrentRow(0);
    big->SetDataProviderList(std::move(allowed));
    // With 363 values Big passes and the check goes on to Later, whose two broken rules come in
    // one box, the height before the data.
    EXPECT_EQ(Check().second,
              "The Later chart is not valid:\n"
              "\tThe chart height must be between 175 and 768.\n"
              "\tYou must select a value for the Data to Chart field.\n");
}

TEST_F(ChartTabTest, AChartOfTheOldDataFieldKeepsItUntilGivenNewValues) {
    CReportChart* chart = Add(MakeChart("Old", kChartTypeBar, {1, 2}));
    Show();
    EXPECT_EQ(Data()->CountChecked(), 2);
    // Ids are only meaningful together with their field: 1 and 2 were users and could equally be
    // ids of the new field's values, so nothing may stay checked.
    m_page->OnReportOnChanged(kTypeField);
    EXPECT_EQ(Data()->CountChecked(), 0);
    m_page->OnEnterPage();
    EXPECT_EQ(Data()->CountChecked(), 0) << "old ids checked among the new field's values";
    // Collecting with nothing checked must leave the chart's old field and ids alone. Otherwise
    // merely visiting the page after a change of field would wipe the chart's data.
    m_page->CollectSelectedChart();
    EXPECT_EQ(chart->GetDataFieldID(), kUserField);
    EXPECT_EQ(Values(*chart->GetDataProviderList()), (std::vector<int32_t>{1, 2}));
    // The kept values do not make the chart valid, as they belong to a field the report no longer
    // charts.
    EXPECT_EQ(Check().second,
              "The Old chart is not valid:\n"
              "\tYou must select a value for the Data to Chart field.\n");

    // The first value after the two totals.
    Data()->SetCheck(2, true);
    emit Data()->selectionChanged();
    // The id depends on the test project's data, so it is read back from the row. The assertion
    // rules out 0, the id of "<not set>".
    const int32_t firstType = Data()->GetCheckedIdAt(2);
    ASSERT_GT(firstType, 0);
    // Field and values change together, as soon as the selection does and without a collect. New
    // ids under the old field would name the wrong things.
    EXPECT_EQ(chart->GetDataFieldID(), kTypeField);
    EXPECT_EQ(Values(*chart->GetDataProviderList()), (std::vector<int32_t>{firstType}));
    EXPECT_TRUE(Check().first);
}

TEST_F(ChartTabTest, DataValuesByFieldTypeAndTotals) {
    Add(MakeChart("Bar", kChartTypeBar, {}));
    Add(MakeChart("Pie", kChartTypePie, {}));
    Show();
    // A bar chart is not offered "<not set>", so the totals come first. The texts are compared in
    // the order of the pop-up.
    EXPECT_EQ(DataTexts(), (std::vector<std::string>{"Row Totals", "Column Totals", "Ada Lovelace",
                                                     "Bob Stone", "Dan Quiet", "Carla Diaz"}));
    m_page->SetAllowTotals(false);
    EXPECT_EQ(DataTexts().front(), "Ada Lovelace");
    // Selecting the pie refills the pop-up for its type. "<not set>" depends on the type alone and
    // stays on offer while totals are withdrawn.
    List()->setCurrentRow(1);
    EXPECT_EQ(DataTexts().front(), "<not set>");
    EXPECT_EQ(DataTexts().at(1), "Ada Lovelace");
    m_page->SetAllowTotals(true);
    // With everything on offer the order is "<not set>", the two totals, then the field's own
    // values.
    m_page->OnReportOnChanged(kReportStatusField);
    EXPECT_EQ(DataTexts(), (std::vector<std::string>{"<not set>", "Row Totals", "Column Totals",
                                                     "Open", "Assigned", "Closed"}));
}

TEST_F(ChartTabTest, EditsLandInTheReportsOwnChartsAndReopenByteForByte) {
    CReportChart* first = Add(MakeChart("First", kChartTypeBar, {1}, kUserField, 11));
    CReportChart* second = Add(MakeChart("Second", kChartTypePie, {2}, kUserField, 12));
    first->SetBarXTitleColor(0x123456);  // no named colour: kept as it is
    Show();
    // Taken after Show, so it is the collect that follows which must leave every byte as it was,
    // the unnamed colour included.
    const std::vector<uint8_t> untouched = ReportBytes(m_report);
    m_page->CollectReport(&m_report);
    EXPECT_EQ(ReportBytes(m_report), untouched) << "showing and collecting changed the report";

    Control(kIdChartTitle)->setText("Renamed");
    Control(kIdChartWidth)->setText("640");
    Control<CNBDropdownDataMenu>(kIdChartBackground)->SelectId(0x808080);
    Control<QCheckBox>(kIdChartShowGrid)->setChecked(false);
    // Given out of order on purpose: the chart stores the values in the order of the pop-up,
    // totals first, as 400, 1, 3.
    CheckData({1, 3, kReportRowTotals});
    // Changing the row collects the edits into First. The position typed next therefore belongs to
    // Second, and the final collect only has to deal with that chart.
    List()->setCurrentRow(1);
    Control(kIdChartPiePosition)->setText("-7");
    m_page->CollectReport(&m_report);

    // The same object as before, not a copy that replaced it.
    EXPECT_EQ(Charts().GetAt(1), first);
    EXPECT_EQ(first->GetTitle().GetText(), std::string("Renamed"));
    EXPECT_EQ(first->GetWidth(), 640);
    EXPECT_EQ(first->GetBackgroundColor(), 0x808080);
    EXPECT_FALSE(first->GetBarShowGrid());
    // The colour menu has no entry for this value, and collecting must not put another colour in
    // its place.
    EXPECT_EQ(first->GetBarXTitleColor(), 0x123456);
    EXPECT_EQ(Values(*first->GetDataProviderList()),
              (std::vector<int32_t>{kReportRowTotals, 1, 3}));
    EXPECT_EQ(second->GetPieLabelPosition(), -7);

    // Saved and reopened: shown and collected again, the bytes stay.
    const std::vector<uint8_t> saved = ReportBytes(m_report);
    CNBReqBuffer wire;
    // Goes through the wire form into a separate report, so the last comparison covers reading as
    // well as showing and collecting.
    NBWireBuilder().Append(saved).LoadInto(wire);
    CDistribReport reopened;
    ASSERT_TRUE(reopened.ReadMembersFromReqBuffer(wire));
    m_page->ShowReport(&reopened);
    m_page->CollectReport(&reopened);
    EXPECT_EQ(ReportBytes(reopened), saved);
}

TEST_F(ChartTabTest, EnablingFollowsTheModeAndTheSelection) {
    Show();
    // Without a chart only adding one is possible; the controls that act on a selected chart stay
    // disabled.
    EXPECT_TRUE(Control<QWidget>(kIdChartNew)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(kIdChartDelete)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(kIdChartType)->isEnabled());
    m_page->OnNewChart();
    // Up and Down are enabled even for a single chart, since a move past either end simply does
    // nothing.
    for (int32_t id : {kIdChartDelete, kIdChartUp, kIdChartDown, kIdChartType, kIdChartData}) {
        EXPECT_TRUE(Control<QWidget>(id)->isEnabled()) << id;
    }
    m_page->SetMode(kItemModeView);
    // The mode is set first, as EnableControls derives the state of the controls from it.
    m_page->EnableControls();
    // The list stays usable in view mode, so that the charts can still be looked through.
    EXPECT_TRUE(List()->isEnabled());
    for (int32_t id : {kIdChartNew, kIdChartDelete, kIdChartType, kIdChartHeight}) {
        EXPECT_FALSE(Control<QWidget>(id)->isEnabled()) << id;
    }
    // Called directly, past the disabled button: the method must refuse by itself, and the count
    // stays 1.
    m_page->OnNewChart();
    EXPECT_EQ(Charts().GetCount(), 1);
}

// Checks which change flags call for a refill of a field's value list. It needs no page or
// document, so it does without the fixture.
TEST(ReportFieldLists, TheMaskFlagsBehindEachField) {
    // Packs an event id into the upper 16 bits and the event's own field into the lower:
    // eventField(2, 6) is 0x20006. Plain fields have a zero upper half and so never collide with
    // these.
    const auto eventField = [](int32_t event, int32_t own) { return (event << 16) | own; };
    // Each row holds a field, a change mask and whether the list must be refilled. Several fields
    // appear with a flag that is not theirs, to show that a change elsewhere leaves them alone. A
    // mask of -1 has every bit set, so field 6 answering false means that no flag refills it.
    // Event 3 gives different answers for its fields 300 and 8 under the same flag, so the lower
    // half counts too.
    const std::vector<std::tuple<int32_t, int32_t, bool>> cases = {
        {3, 0x80, true},
        {3, 0x40, false},
        {4, 0x10, true},
        {5, 0x40, true},
        {9, 0x4, true},
        {104, 0x20000000, true},
        {28, 0x10, false},
        {11, 0x100, true},
        {12, 0x4000, true},
        {13, 0x1, true},
        {24, 0x200, true},
        {33, 0x400, true},
        {43, 0x800, true},
        {44, 0x4, true},
        {44, 0x20000000, false},
        {301, 0x2000, false},
        {301, 0x10000, false},
        {6, -1, false},
        {eventField(2, 1), 0x20000000, true},
        {eventField(2, 6), 0x4, true},
        {eventField(2, 7), 0x4000, true},
        {eventField(3, 300), 0x4000, true},
        {eventField(3, 8), 0x4000, false},
    };
    for (const auto& [field, change, refills] : cases) {
        EXPECT_EQ(NBReportFieldListChanged(field, change), refills) << field << " " << change;
    }
}

}  // namespace nb_report_chart_tab_test
