// The list report's pages in a real report window over an offline project
// document: one field per Add, Remove, Up and Down click with the column
// formats following, a subject change resetting both, field security,
// the two save refusals, the filter of non-issue reports and a round trip
// of every control.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "client/reports/list_report_view.h"
#include "client/reports/report_options_tabs.h"
#include "client/reports/report_tab_test_support.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "model/fields/field_security.h"
#include "model/reports/report_column_format.h"

namespace nb_list_report_view_test {

using nb_report_tab_test::NBMakeTestReport;
using nb_report_tab_test::NBReportTestDocument;

// List rows count from 0, so the result keeps the order on screen. This lets a test compare the
// list directly with Columns(), which gives the report's own order.
std::vector<int32_t> Ids(const CNBDropdownDataListBox& list) {
    std::vector<int32_t> ids;
    for (int32_t row = 0; row < list.GetCount(); ++row) {
        ids.push_back(list.GetItemId(row));
    }
    return ids;
}

// The column array counts from 1, unlike the list rows, so the loop runs from 1 through
// GetCount().
std::vector<int32_t> Columns(const CListReport& report) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= report.GetColumns().GetCount(); ++i) {
        ids.push_back(report.GetColumns().GetValue(i));
    }
    return ids;
}

// The live column formats of the data cells, in list order.
std::vector<int32_t> DataCellFormats(const CListReport& report) {
    std::vector<int32_t> ids;
    const CReportColumnFormatList& formats = *report.GetColumnFormatList();
    for (ArrayIndexT i = 1; i <= formats.GetCount(); ++i) {
        const CReportColumnFormat* format = formats.GetFormatAt(i);
        // A format marked deleted is still in the list, so it has to be skipped here or a removed
        // column would seem to keep its format. The parent type picks out one format per column,
        // the one for its data cells, so the result can be compared one to one with Columns().
        if (!format->IsDeleted() && format->IsColumnFormat() &&
            format->GetParentType() == kReportSectionDataCells) {
            ids.push_back(format->GetFieldID());
        }
    }
    return ids;
}

// Two reports count as equal when the bytes they write are equal, which covers each member that is
// written without naming it. A failed write is reported but doesn't stop the test.
std::vector<uint8_t> Written(const CReport& report) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(report.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// Sends a real mouse click to the middle of the row. The click goes to the viewport because
// visualRect gives its coordinates there. Clicks need no modifier key to add up: a click on an
// unselected row adds it to the selection, and a second click on the same row takes it out again.
void ClickRow(CNBDropdownDataListBox& list, int32_t row) {
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
}

// Opens the list report's window for each test and keeps typed pointers to its first three pages.
// Button and Click work on the "Report On" page, so OpenList has to run before them. A second
// OpenList in one test points them at the new window's pages.
class ListReportViewTest : public nb_report_tab_test::NBReportWindowTest {
protected:
    void SetUp() override {
        NBReportWindowTest::SetUp();
        NBRegisterListReportView();
    }

    // A null report with the add mode opens a new report, as the first test does. The pages are
    // looked up by position: 0 is "Report On", 1 "Options", 2 "Sorting"; "Formatting" is 3 and is
    // fetched by the tests that need it. The checks are EXPECT because ASSERT can only be used in
    // a function that returns void.
    CReportViewWindow& OpenList(const CListReport* report, int16_t mode = kItemModeEdit) {
        CReportViewWindow& window = Open(m_doc.Doc(), mode, report, kReportKindList);
        m_pReportOn = Page<CListReport_ReportOnTab>(window, 0);
        m_pOptions = Page<CListReport_OptionTab>(window, 1);
        m_pSorting = Page<CListReport_SortingTab>(window, 2);
        EXPECT_NE(m_pReportOn, nullptr);
        EXPECT_NE(m_pOptions, nullptr);
        EXPECT_NE(m_pSorting, nullptr);
        return window;
    }
    // Gives the report the view holds at the moment of the call, which is the one the pages edit.
    // Call it again after SetRecord, since a reference taken earlier belongs to the report shown
    // before.
    CListReport& Shown(CReportViewWindow& window) {
        return *dynamic_cast<CListReport*>(window.View().GetReport());
    }
    QPushButton* Button(int32_t id) {
        return qobject_cast<QPushButton*>(NBFindControl(m_pReportOn, id));
    }
    // QPushButton::click does nothing on a disabled button, so a click also depends on the page
    // having enabled it. Tests that rely on this check isEnabled first.
    void Click(int32_t id) { Button(id)->click(); }

    NBReportTestDocument m_doc;
    CListReport_ReportOnTab* m_pReportOn = nullptr;
    CListReport_OptionTab* m_pOptions = nullptr;
    CListReport_SortingTab* m_pSorting = nullptr;
};

TEST_F(ListReportViewTest, AddAndRemoveMoveOneFieldPerClickAndTheFormatsFollow) {
    CReportViewWindow& window = OpenList(nullptr, kItemModeAdd);
    CListReport& report = Shown(window);
    CNBDropdownDataListBox& available = *m_pReportOn->AvailableList();
    CNBDropdownDataListBox& shown = *m_pReportOn->ShownList();
    // The test reads offered up to index 5, so it needs at least six fields.
    ASSERT_GE(available.GetCount(), 6);
    EXPECT_EQ(shown.GetCount(), 0);
    const std::vector<int32_t> offered = Ids(available);
    EXPECT_FALSE(Button(kIdListReportAdd)->isEnabled());

    // Three selected: one click adds the lowest only.
    for (int32_t row : {0, 1, 2}) {
        ClickRow(available, row);
    }
    ASSERT_TRUE(Button(kIdListReportAdd)->isEnabled());
    Click(kIdListReportAdd);
    // Rows 0, 1 and 2 were selected and the lowest on screen is row 2, so offered[2] is the one
    // that goes.
    EXPECT_EQ(Columns(report), (std::vector<int32_t>{offered[2]}));
    EXPECT_EQ(Ids(shown), Columns(report));
    // Add is disabled after each click although two fields are still selected. Only a new change
    // of the selection enables it again, which is why the steps below click a row before each Add.
    EXPECT_FALSE(Button(kIdListReportAdd)->isEnabled());
    // IsItemSelected counts from 1, so items 1 and 2 are rows 0 and 1, the two fields left over
    // from the first three.
    EXPECT_TRUE(available.IsItemSelected(1) && available.IsItemSelected(2));
    EXPECT_EQ(available.GetCount(), static_cast<int32_t>(offered.size()) - 1);

    // The others stay selected and go by selecting again, lowest first.
    ClickRow(available, 4);
    Click(kIdListReportAdd);
    // The first click selects row 4 and the second deselects it. The selection ends as it was, but
    // the change has enabled Add, and the lowest field still selected is offered[1].
    ClickRow(available, 4);
    ClickRow(available, 4);
    Click(kIdListReportAdd);
    EXPECT_EQ(Columns(report), (std::vector<int32_t>{offered[2], offered[5], offered[1]}));
    // Each Add must also append the column's formats, in the same order as the columns.
    EXPECT_EQ(DataCellFormats(report), Columns(report));

    // Removing the middle one puts it back in its place and drops its formats.
    ClickRow(shown, 1);
    ASSERT_TRUE(Button(kIdListReportRemove)->isEnabled());
    EXPECT_FALSE(Button(kIdListReportAdd)->isEnabled());
    Click(kIdListReportRemove);
    EXPECT_EQ(Columns(report), (std::vector<int32_t>{offered[2], offered[1]}));
    EXPECT_EQ(DataCellFormats(report), Columns(report));
    // A data cell format's key is the section's value plus the field id, so this looks up exactly
    // the format of the removed column.
    EXPECT_EQ(report.GetColumnFormatList()->FindFormat(kReportSectionDataCells + offered[5]),
              nullptr);
    EXPECT_FALSE(Button(kIdListReportRemove)->isEnabled());
    EXPECT_FALSE(shown.HasSelection());
    std::vector<int32_t> back = offered;
    // Only offered[1] and offered[2] are still columns, so indexes 1 and 2 are erased. offered[5]
    // must be back at its old place, not at the end.
    back.erase(back.begin() + 1, back.begin() + 3);
    EXPECT_EQ(Ids(available), back);
}

TEST_F(ListReportViewTest, UpAndDownMoveOneFieldOnePlacePerClick) {
    auto stored = NBMakeTestReport(kReportKindList, m_doc.Doc().GetUserID());
    auto* list = dynamic_cast<CListReport*>(stored.get());
    // SetShowList(nullptr) leaves the report without columns, so the AddColumn calls that follow
    // decide the whole list and its order.
    ASSERT_TRUE(list->SetShowList(nullptr));
    for (int32_t field : {4, 5, 3, 24}) {
        ASSERT_TRUE(list->AddColumn(field));
    }
    CReportViewWindow& window = OpenList(list);
    CListReport& report = Shown(window);
    CNBDropdownDataListBox& shown = *m_pReportOn->ShownList();

    // Two selected: only the upper moves, and keeps moving.
    ClickRow(shown, 2);
    ClickRow(shown, 3);
    Click(kIdListReportUp);
    EXPECT_EQ(Columns(report), (std::vector<int32_t>{4, 3, 5, 24}));
    // Field 3 is now the second item, counted from 1, and stays selected, so the next Up needs no
    // new click. Field 24, the fourth item, has lost its selection.
    EXPECT_TRUE(shown.IsItemSelected(2));
    EXPECT_FALSE(shown.IsItemSelected(4));
    Click(kIdListReportUp);
    EXPECT_EQ(Columns(report), (std::vector<int32_t>{3, 4, 5, 24}));
    // At the top nothing happens.
    Click(kIdListReportUp);
    EXPECT_EQ(Columns(report), (std::vector<int32_t>{3, 4, 5, 24}));
    EXPECT_EQ(DataCellFormats(report), Columns(report));

    // Field 3 is still selected at the top, so Down swaps it with 4 and undoes the second Up.
    Click(kIdListReportDown);
    EXPECT_EQ(Columns(report), (std::vector<int32_t>{4, 3, 5, 24}));
    EXPECT_EQ(Ids(shown), Columns(report));
    EXPECT_EQ(DataCellFormats(report), Columns(report));
}

// A size typed on the "Formatting" page must survive a change of the columns, which alters the
// format list that page shows. The cases share one window and build on each other: from 4, 5, 3,
// Add appends a field, Remove takes 4 away, and Up then moves 3 above 5.
TEST_F(ListReportViewTest, FormatTypedBeforeAColumnMovesIsKeptAndStaysShown) {
    auto stored = NBMakeTestReport(kReportKindList, m_doc.Doc().GetUserID());
    auto* list = dynamic_cast<CListReport*>(stored.get());
    ASSERT_TRUE(list->SetShowList(nullptr));
    for (int32_t field : {4, 5, 3}) {
        ASSERT_TRUE(list->AddColumn(field));
    }
    CReportViewWindow& window = OpenList(list);
    auto* formatting = Page<CReport_ColumnFormattingTab>(window, 3);
    ASSERT_NE(formatting, nullptr);
    auto* size = qobject_cast<QLineEdit*>(NBFindControl(formatting, kIdReportSize));
    ASSERT_NE(size, nullptr);
    CNBDropdownDataListBox& available = *m_pReportOn->AvailableList();
    CNBDropdownDataListBox& shown = *m_pReportOn->ShownList();
    // Reads the size from the report itself, not from the control, and fetches the report again on
    // each call. It returns -1 when there is no report header format, which no typed size can
    // match.
    const auto headerSize = [&] {
        const CReportColumnFormatList& formats = *Shown(window).GetColumnFormatList();
        for (ArrayIndexT i = 1; i <= formats.GetCount(); ++i) {
            const CReportColumnFormat* format = formats.GetFormatAt(i);
            if (!format->IsColumnFormat() && format->GetFormatType() == kReportSectionHeader) {
                return static_cast<int32_t>(format->GetFontSize());
            }
        }
        return -1;
    };
    struct Case {
        const char* button;
        CNBDropdownDataListBox* list;
        int32_t row;
        int32_t id;
        const char* typed;
    };
    // The sizes differ from case to case, so a value left over from the case before can't pass.
    const Case cases[] = {{"Add", &available, 0, kIdListReportAdd, "12"},
                          {"Remove", &shown, 0, kIdListReportRemove, "14"},
                          {"Up", &shown, 1, kIdListReportUp, "16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        window.View().SelectTab(3);
        const QList<QListWidgetItem*> header =
            formatting->FormatList()->findItems(QStringLiteral("Report Header"), Qt::MatchExactly);
        ASSERT_EQ(header.size(), 1);
        formatting->FormatList()->setCurrentItem(header.front());
        size->setText(QString::fromLatin1(c.typed));
        window.View().SelectTab(0);
        // Clicks add to the selection, and each button acts on only one of the selected fields.
        // Both lists are cleared so that the row clicked next is the one that moves.
        available.ClearSelection();
        shown.ClearSelection();
        ClickRow(*c.list, c.row);
        Click(c.id);
        // The header stays the row shown, with what was typed.
        ASSERT_NE(formatting->FormatList()->currentItem(), nullptr);
        EXPECT_EQ(formatting->FormatList()->currentItem()->text().toStdString(), "Report Header");
        EXPECT_EQ(size->text().toStdString(), c.typed);
        // Collects into the report on show, so the typed size has to reach its format list before
        // headerSize reads it.
        window.View().CollectRecord(window.View().GetReport());
        EXPECT_EQ(headerSize(), std::stoi(c.typed));
    }
}

TEST_F(ListReportViewTest, FormattingHiddenWhileAnotherReportIsShownShowsItsFirstRowWhenEntered) {
    const auto listOf = [this](std::vector<int32_t> fields, const char* name) {
        auto report = NBMakeTestReport(kReportKindList, m_doc.Doc().GetUserID(), 11, name, name);
        auto* list = dynamic_cast<CListReport*>(report.get());
        EXPECT_TRUE(list->SetShowList(nullptr));
        for (int32_t field : fields) {
            EXPECT_TRUE(list->AddColumn(field));
        }
        return report;
    };
    const auto first = listOf({4, 5}, "first");
    CReportViewWindow& window = OpenList(dynamic_cast<CListReport*>(first.get()));
    auto* formatting = Page<CReport_ColumnFormattingTab>(window, 3);
    ASSERT_NE(formatting, nullptr);
    window.View().SelectTab(3);
    // The list has five rows plus two for each column: 5 + 2 * 2 = 9 here, and 5 + 2 = 7 for the
    // second report below.
    ASSERT_EQ(formatting->FormatList()->count(), 9);
    // Row 7 exists only for the first report. The second has rows 0 to 6, so the page can't simply
    // keep its old row number.
    formatting->FormatList()->setCurrentRow(7);
    window.View().SelectTab(0);

    const auto second = listOf({3}, "second");
    // A clone goes to the view, so second stays unchanged for the byte comparison. "Report On" is
    // the page showing at this point, so "Formatting" gets the new report while hidden.
    window.View().SetRecord(second->Clone());
    window.View().DisplayRecord();
    // Saved unseen, the formats are the stored ones.
    std::unique_ptr<CReport> collected = Shown(window).CloneReport();
    window.View().GetKindView()->CollectReport(collected.get());
    EXPECT_EQ(Written(*collected), Written(*second));

    window.View().SelectTab(3);
    ASSERT_EQ(formatting->FormatList()->count(), 7);
    EXPECT_EQ(formatting->FormatList()->currentRow(), 0);
    const CReportColumnFormat* header = formatting->GetShownFormat();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetFormatType(), kReportSectionHeader);
    // Compares addresses: the page must point at the format inside the report now shown, not at
    // one that belonged to the first report.
    EXPECT_EQ(Shown(window).GetColumnFormatList()->FindFormat(header->GetFormatKey()), header);
}

TEST_F(ListReportViewTest, SortChoicesFollowTheColumnsAndARemovedKeyIsNotSet) {
    auto stored = NBMakeTestReport(kReportKindList, m_doc.Doc().GetUserID());
    auto* list = dynamic_cast<CListReport*>(stored.get());
    ASSERT_TRUE(list->SetShowList(nullptr));
    for (int32_t field : {4, 5}) {
        ASSERT_TRUE(list->AddColumn(field));
    }
    list->GetSorting()->SetPrimaryField(5);
    CReportViewWindow& window = OpenList(list);
    CNBDropdownDataMenu& primary = *m_pSorting->PrimaryPopup();
    EXPECT_EQ(primary.GetSelectedId(), 5);
    // Two columns plus "<not set>" make three choices. After field 5 is removed only field 4 and
    // "<not set>" are left.
    ASSERT_EQ(primary.count(), 3);
    EXPECT_EQ(primary.itemText(0).toStdString(), "<not set>");

    CNBDropdownDataListBox& shown = *m_pReportOn->ShownList();
    // Row 1 is field 5, the primary sort key.
    ClickRow(shown, 1);
    Click(kIdListReportRemove);
    // Saved before the page is looked at, the key is gone too.
    std::unique_ptr<CReport> collected = Shown(window).CloneReport();
    // "Sorting" has not been entered since the removal, so collecting must itself bring its
    // choices up to date before it reads the key.
    window.View().GetKindView()->CollectReport(collected.get());
    EXPECT_EQ(collected->GetSorting()->GetPrimaryField(), 0);
    // As the page shows it next.
    window.View().GetKindView()->ChangePage(2);
    EXPECT_EQ(primary.GetSelectedId(), 0);
    EXPECT_EQ(primary.count(), 2);
}

TEST_F(ListReportViewTest, AnotherSubjectResetsTheFieldsTheFormatsAndHidesTheFilter) {
    auto stored = NBMakeTestReport(kReportKindList, m_doc.Doc().GetUserID());
    auto* list = dynamic_cast<CListReport*>(stored.get());
    ASSERT_TRUE(list->SetShowList(nullptr));
    ASSERT_TRUE(list->AddColumn(4));
    list->SetFilterId(0);
    CReportViewWindow& window = OpenList(list);
    // isHidden is true only for a control hidden by itself. isVisible would be false here in
    // either case, because "Options" is not the page showing.
    EXPECT_FALSE(m_pOptions->FilterPopup()->isHidden());

    CNBDropdownDataMenu& subject = *m_pReportOn->SubjectPopup();
    ASSERT_TRUE(subject.SelectId(kReportSubjectUsers));
    // Qt emits activated only when the user makes the choice, not when code sets it, so the test
    // sends it to make the page react.
    emit subject.activated(subject.currentIndex());
    CListReport& report = Shown(window);
    EXPECT_EQ(report.GetColumns().GetCount(), 0u);
    EXPECT_EQ(m_pReportOn->ShownList()->GetCount(), 0);
    // A new list report without columns serves as the measure, so the test doesn't depend on how
    // many standard formats there are.
    CListReport standard;
    ASSERT_TRUE(standard.SetShowList(nullptr));
    EXPECT_EQ(report.GetColumnFormatList()->GetCount(), standard.GetColumnFormatList()->GetCount());
    EXPECT_TRUE(m_pOptions->FilterPopup()->isHidden());
    EXPECT_TRUE(m_pOptions->FilterLabel()->isHidden());
    EXPECT_GT(m_pReportOn->AvailableList()->GetCount(), 0);

    // A non-issue report is saved without a filter.
    CListReport collected;
    window.View().GetKindView()->CollectReport(&collected);
    EXPECT_EQ(collected.GetTypeToShow(), kReportSubjectUsers);
    EXPECT_EQ(collected.GetFilterId(), 0);
}

TEST_F(ListReportViewTest, FieldSecurityHidesAnIssueFieldFromTheAvailableFields) {
    auto* security = const_cast<CFieldSecurityList*>(m_doc.Doc().GetFieldSecurity());
    ASSERT_NE(security, nullptr);
    // The access is set before the window opens, so it is in force when the page gathers the
    // available fields.
    security->SetAccessLevel(301, kFieldSecurityEdit, kFieldAccessHidden);
    auto stored = NBMakeTestReport(kReportKindList, m_doc.Doc().GetUserID());
    OpenList(dynamic_cast<CListReport*>(stored.get()));
    const std::vector<int32_t> offered = Ids(*m_pReportOn->AvailableList());
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 301), 0);
    // Field 302 has no restriction and must be offered once, which shows that only the hidden
    // field was left out.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 302), 1);
}

// Tries both ends of the permitted range: 0 is refused, 363 is the most allowed, and 364 is one
// too many. The number is written out in the expected text, so a change of the limit fails here.
TEST_F(ListReportViewTest, NoFieldsOrTooManyAreRefusedWithTheirMessages) {
    struct Case {
        int32_t count;
        const char* message;
    };
    const Case cases[] = {
        {0, kListReportNoFields},
        {364, "The maximum number of fields that may be specified for a list report is 363."},
        {363, nullptr},
    };
    for (const Case& c : cases) {
        auto stored = NBMakeTestReport(kReportKindList, m_doc.Doc().GetUserID());
        auto columns = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t i = 1; i <= c.count; ++i) {
            // The columns are put in directly, without the page's Add button. The ids run from
            // 1001, so they are all different.
            columns->AppendItem(static_cast<ListValue>(1000 + i));
        }
        auto* list = dynamic_cast<CListReport*>(stored.get());
        ASSERT_TRUE(list->SetShowList(std::move(columns)));
        CReportViewWindow& window = OpenList(list);
        // The message boxes of all cases gather in one list, so each case compares with the count
        // before it. A refusal must add exactly one box and an accepted report none.
        const size_t before = m_boxes.Texts().size();
        EXPECT_EQ(window.View().GetKindView()->Validate(), c.message == nullptr) << c.count;
        const std::vector<std::string> texts = m_boxes.Texts();
        if (c.message != nullptr) {
            ASSERT_EQ(texts.size(), before + 1) << c.count;
            EXPECT_EQ(texts.back(), c.message);
        } else {
            EXPECT_EQ(texts.size(), before);
        }
    }
}

// Showing a report and collecting it again without an edit must change nothing. The sort key is
// one of the columns, because a key that isn't would be collected as not set and the bytes would
// differ.
TEST_F(ListReportViewTest, ShownControlsCollectIntoTheSameBytes) {
    auto stored = NBMakeTestReport(kReportKindList, m_doc.Doc().GetUserID());
    auto* list = dynamic_cast<CListReport*>(stored.get());
    ASSERT_TRUE(list->SetShowList(nullptr));
    for (int32_t field : {5, 301, 4}) {
        ASSERT_TRUE(list->AddColumn(field));
    }
    list->GetSorting()->SetPrimaryField(301);
    list->GetSorting()->SetPrimaryOrder(2);
    list->SetRecordsPerPage(25);
    CReportViewWindow& window = OpenList(list);
    EXPECT_EQ(m_pOptions->RecordsPerPageEdit()->text().toStdString(), "25");

    std::unique_ptr<CReport> clone = Shown(window).CloneReport();
    window.View().GetKindView()->CollectReport(clone.get());
    EXPECT_EQ(Written(*clone), Written(*stored));

    // Records per page: a number from 1 to 999, anything else not set.
    for (const auto& [text, stored] : std::vector<std::pair<const char*, int16_t>>{
             {"999", 999}, {"1000", 0}, {"abc", 0}, {"<not set>", 0}}) {
        m_pOptions->RecordsPerPageEdit()->setText(QString::fromLatin1(text));
        // The same clone takes every case, so a refused text has to write 0 over the earlier
        // value: "1000" must clear the 999 stored just before it.
        window.View().GetKindView()->CollectReport(clone.get());
        EXPECT_EQ(clone->GetRecordsPerPage(), stored) << text;
    }
}

}  // namespace nb_list_report_view_test
