// The options pages' style-sheet choice (the project's sheets of the
// report's kind, a detail report's of its records only, a browsed file
// checked for its kind) and the Formatting page of list reports: its rows,
// what each row enables, and the values it refuses before storing them.

#include "client/reports/report_options_tabs.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/reports/report_tab_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/widget_test_input.h"
#include "model/reports/report_column_format.h"
#include "tests/support/temp_folder.h"

namespace nb_report_options_tabs_test {

using nb_report_tab_test::NBMakeTestReport;
using nb_report_tab_test::NBReportTestDocument;

// The id SetUp() registers a page under that holds nothing but the style-sheet row. Options()
// passes the same id to the tab's constructor, so the two uses must stay equal.
constexpr int32_t kTestOptionsTemplate = 9375;

// A per-kind view that hands out the report's own formats, as the list
// report's does.
class FormatsView : public CReportViewBase {
public:
    // Hands out the list of whichever report the view shows, not a copy, so a value the page
    // stores can be read back through the report in the tests. Null until SetShownReport() was
    // given a report.
    CReportColumnFormatList* GetColumnFormatList() const override {
        return GetShownReport() != nullptr ? GetShownReport()->GetColumnFormatList() : nullptr;
    }
};

// Members are destroyed in reverse order after TearDown(). The document is declared before the
// view because Make() gives the view a pointer to it, and the pages a test holds in locals are
// gone before either.
class ReportPageTest : public ::testing::Test {
protected:
    // Both templates must be registered before a page is made, and TearDown() clears them, so this
    // is repeated for every test.
    void SetUp() override {
        NBRegisterReportFormattingTemplate();
        NBRegisterTemplate(kTestOptionsTemplate, {"", QSize(300, 40), [](QWidget& page) {
                                                      NBBuildReportStyleSheetControls(page, 7, 7);
                                                  }});
        // A fatal failure here keeps the test body from running, so no test writes its sheets into
        // a folder that was not created.
        ASSERT_TRUE(m_folder.Ok());
    }
    void TearDown() override { NBClearTemplates(); }

    // Prepares the view completely (document, mode, kind, subject, shown report) before the page
    // gets it, so the page never sees a half-filled view. All pages of a test are given the one
    // m_view: a second call also changes the mode, subject and report of the view an earlier page
    // was handed.
    template <class Page, class... Args>
    std::unique_ptr<Page> Make(CReport* report, int32_t subject, int16_t mode, Args... args) {
        auto page = std::make_unique<Page>(args...);
        m_view.Setup(&m_doc.Doc(), mode, false, report->GetReportKind());
        m_view.SetCurrentSubject(subject);
        m_view.SetShownReport(report);
        page->SetReportView(&m_view);
        page->SetDocumentAndMode(&m_doc.Doc(), mode);
        return page;
    }
    // Runs a new page through clear, show and enable, in that order, and returns it ready for use.
    // Subject 0 is for the kinds of report whose sheets do not depend on a record type; the detail
    // report tests pass a real subject.
    std::unique_ptr<CReport_OptionsTab> Options(CReport* report, int32_t subject = 0,
                                                int16_t mode = kItemModeEdit) {
        auto page = Make<CReport_OptionsTab>(report, subject, mode, kTestOptionsTemplate);
        page->ClearControls();
        page->ShowReport(report);
        page->EnableControls();
        return page;
    }
    // Gives null when the page has no control of this id or one of another class. The tests
    // dereference the result directly, so a page without the pop-up stops them at once.
    static CNBDropdownDataMenu* Sheets(QWidget& page) {
        return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&page, kIdReportStyleSheet));
    }
    static std::vector<std::string> Items(const QComboBox& popup) {
        std::vector<std::string> items;
        for (int i = 0; i < popup.count(); ++i) {
            items.push_back(popup.itemText(i).toStdString());
        }
        return items;
    }
    // Imitates a pick by the user. Qt emits activated() for user actions only, not for
    // setCurrentIndex(), so it is emitted by hand, after the index has changed so that a slot
    // reading the current entry finds the new one. The ASSERT leaves just this helper when the
    // text is missing; the calling test goes on.
    static void Choose(CNBDropdownDataMenu& popup, const char* text) {
        const int index = popup.findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << text;
        popup.setCurrentIndex(index);
        emit popup.activated(index);
    }
    // Detail sheets of three kinds of records.
    void UseDetailSheets() {
        // The sheets differ in name and data provider alone, with kind, scope and folder the same,
        // so only the provider can decide which of them a page lists. The issues sheet must show
        // up for neither of the two subjects tested.
        auto* detail = new CDetailStyleSheetList;
        for (const auto& [name, provider] : {std::pair{"Users Sheet", kStyleProviderUsers},
                                             std::pair{"Customers Sheet", kStyleProviderCustomers},
                                             std::pair{"Issues Sheet", kStyleProviderDefects}}) {
            auto sheet = std::make_unique<CStyleSheet>();
            sheet->SetStyleName(name);
            sheet->SetStyleDir("/srv/sheets");
            sheet->SetReportKind(kStyleReportDetail);
            sheet->SetScope(kStyleScopeServer);
            sheet->SetDataProvider(provider);
            detail->AddSheet(std::move(sheet));
        }
        m_doc.Lookup().SetList(kStyleSheetCodeDetail, detail, true);
    }
    // Returns the full path, which the browse test uses three ways: as the file picked, as the
    // style name expected and as the last line of a refusal.
    std::string Write(const char* name, const char* text) {
        const std::string path = m_folder.Path(name);
        WriteWholeFile(path, text);
        return path;
    }

    NBReportTestDocument m_doc;
    FormatsView m_view;
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
    NBTempFolder m_folder;
};

TEST_F(ReportPageTest, NewReportChoosesAtRunTimeFromTheSheetsOfItsKind) {
    struct Case {
        int16_t kind;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {kReportKindList, {"<choose at run time>", "List"}},
        {kReportKindTrend, {"<choose at run time>", "Trend"}},
        {kReportKindDistrib, {"<choose at run time>", "Distrib"}},
    };
    for (const Case& c : cases) {
        auto report = NBMakeTestReport(c.kind, 1);
        // Drops whatever sheet the test report came with, so that the page starts without a
        // choice.
        report->GetStyleSheet() = CStyleSheet();
        auto page = Options(report.get());
        EXPECT_EQ(Items(*Sheets(*page)), c.items) << c.kind;
        EXPECT_EQ(Sheets(*page)->currentText().toStdString(), "<choose at run time>");
        // The first entry is a prompt and not a sheet: collecting it must store an empty name and
        // scope 0, never the text shown in the pop-up.
        page->CollectReport(report.get());
        EXPECT_TRUE(report->GetStyleSheet().GetStyleName().IsEmpty());
        EXPECT_EQ(report->GetStyleSheet().GetScope(), 0);
        // Entry 1 is the only real sheet of each kind, for example "Trend" for the trend report,
        // and its text is also the name that gets stored.
        Choose(*Sheets(*page), c.items[1].c_str());
        page->CollectReport(report.get());
        EXPECT_EQ(report->GetStyleSheet().GetStyleName(), c.items[1].c_str());
    }
}

TEST_F(ReportPageTest, DetailReportListsItsRecordsSheetsAndASubjectChangeDropsTheChoice) {
    UseDetailSheets();
    auto report = NBMakeTestReport(kReportKindDetail, 1);
    report->GetStyleSheet() = CStyleSheet();
    auto page = Options(report.get(), kReportSubjectUsers);
    EXPECT_EQ(Items(*Sheets(*page)),
              (std::vector<std::string>{"<choose at run time>", "Users Sheet"}));
    Choose(*Sheets(*page), "Users Sheet");
    EXPECT_EQ(page->GetChosenStyleSheet().GetStyleName(), "Users Sheet");

    // The view moves to the new subject before the page is told, so the view and the value passed
    // agree when the list is built again.
    m_view.SetCurrentSubject(kReportSubjectCustomers);
    page->OnReportOnChanged(kReportSubjectCustomers);
    EXPECT_EQ(Items(*Sheets(*page)),
              (std::vector<std::string>{"<choose at run time>", "Customers Sheet"}));
    EXPECT_EQ(Sheets(*page)->currentText().toStdString(), "<choose at run time>");
    // The earlier pick of "Users Sheet" must be gone from the page's choice as well as from the
    // pop-up, otherwise this would store a sheet for the wrong records.
    page->CollectReport(report.get());
    EXPECT_TRUE(report->GetStyleSheet().GetStyleName().IsEmpty());
}

TEST_F(ReportPageTest, BrowsedSheetIsCheckedForTheReportsKind) {
    // Both files have the same extension and differ in their text: the template's match sets the
    // detail sheet apart from the other, and name="user" ties it to users.
    const std::string listSheet = Write("wide.xslt", "<xsl:template match=\"HalvornReport\"/>");
    const std::string usersSheet =
        Write("people.xslt", "<xsl:template match=\"NimbraData\"><x name=\"user\"/>");
    struct Case {
        const char* what;
        int16_t kind;
        int32_t subject;
        std::string path;
        std::string refusal;  // empty: accepted
    };
    // What has to agree is detail against non-detail, not the exact kind, so a list sheet is
    // accepted for a trend report. For a detail report the records must agree too: the same users
    // sheet is refused for customers and accepted for users.
    const Case cases[] = {
        {"a list sheet for a trend report", kReportKindTrend, 0, listSheet, ""},
        {"a detail sheet for a list report", kReportKindList, 0, usersSheet,
         "The stylesheet selected is for a detail report.\nPlease select a stylesheet for a "
         "non-detail report.\n" +
             usersSheet + "\n"},
        {"a list sheet for a detail report", kReportKindDetail, kReportSubjectUsers, listSheet,
         "The stylesheet selected is for a non-detail report.\nPlease select a stylesheet for a "
         "detail report.\n" +
             listSheet + "\n"},
        {"a users sheet for a detail report on customers", kReportKindDetail,
         kReportSubjectCustomers, usersSheet,
         "The stylesheet selected is for a detail report based on Users.\nPlease select "
         "another stylesheet.\n" +
             usersSheet + "\n"},
        {"a users sheet for a detail report on users", kReportKindDetail, kReportSubjectUsers,
         usersSheet, ""},
    };
    for (const Case& c : cases) {
        auto report = NBMakeTestReport(c.kind, 1);
        auto page = Options(report.get(), c.subject);
        // The recorder keeps its boxes across the whole loop, so each case compares with the count
        // before its click: unchanged when accepted, one more when refused.
        const size_t boxes = m_boxes.Boxes().size();
        // The file name has to be queued before the click, since click() runs the whole browse,
        // dialog included, before it returns.
        m_desktop.QueueFileName(QString::fromStdString(c.path));
        qobject_cast<QPushButton*>(NBFindControl(page.get(), kIdReportStyleSheetBrowse))->click();
        page->CollectReport(report.get());
        const CStyleSheet& sheet = report->GetStyleSheet();
        if (c.refusal.empty()) {
            EXPECT_EQ(m_boxes.Boxes().size(), boxes) << c.what;
            EXPECT_EQ(sheet.GetStyleName(), c.path.c_str()) << c.what;
            // A browsed file gets another scope than the project's sheets, and its full path
            // serves as both its name and the pop-up's text.
            EXPECT_EQ(sheet.GetScope(), kStyleScopeWithData) << c.what;
            EXPECT_EQ(Sheets(*page)->currentText().toStdString(), c.path) << c.what;
        } else {
            ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1) << c.what;
            EXPECT_EQ(m_boxes.Texts().back(), c.refusal) << c.what;
            EXPECT_TRUE(sheet.GetStyleName().IsEmpty()) << c.what;
            EXPECT_EQ(Sheets(*page)->currentText().toStdString(), "<choose at run time>");
        }
    }
    // Guards the front() calls below, which are undefined on an empty list. The title and filter
    // are the same for each kind of report, so the first dialog is enough.
    ASSERT_FALSE(m_desktop.m_fileDialogs.empty());
    EXPECT_EQ(m_desktop.m_fileDialogs.front().toStdString(),
              "Select Report Stylesheet | Report Stylesheets (*.xslt);;All Files (*)");
    EXPECT_EQ(m_desktop.m_openSuffixes.front().toStdString(), "xslt");
}

TEST_F(ReportPageTest, TypingIntoTheSheetPopupIsUndoneDownOpensItAndViewModeDisablesIt) {
    auto report = NBMakeTestReport(kReportKindList, 1);
    auto page = Options(report.get());
    auto* sheets = Sheets(*page);
    // The page must be on screen for the typed keys and for the isVisible() check on the list
    // further down.
    nb_widget_input::ShowNow(page.get());
    Choose(*sheets, "List");
    nb_widget_input::KeyClicks(sheets->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(sheets->currentText().toStdString(), "List");
    EXPECT_EQ(page->GetChosenStyleSheet().GetStyleName(), "List");
    EXPECT_TRUE(sheets->isEnabled());
    // The down-arrow key opens the list rather than stepping through it.
    nb_widget_input::KeyClick(sheets->lineEdit(), Qt::Key_Down);
    EXPECT_TRUE(sheets->view()->isVisible());
    EXPECT_EQ(sheets->currentText().toStdString(), "List");
    // An open list is a pop-up window that takes mouse and keyboard input, so it is closed before
    // the second page is made.
    sheets->hidePopup();

    // Same report, but Make() now puts the shared view into view mode, so the first page is not
    // checked after this point.
    auto viewed = Options(report.get(), 0, kItemModeView);
    EXPECT_FALSE(Sheets(*viewed)->isEnabled());
    EXPECT_FALSE(NBFindControl(viewed.get(), kIdReportStyleSheetBrowse)->isEnabled());
}

// ---------------------------------------------------------------- formatting

class FormattingTabTest : public ReportPageTest {
protected:
    // Builds a known set of rows: the formats the report came with are removed, then the sections
    // of a list report and one column are added. The page is created last, so that ShowReport()
    // fills its list from the finished formats. It is also shown, because the tests for refused
    // values check hasFocus(), which needs a visible window.
    void SetUp() override {
        ReportPageTest::SetUp();
        m_report = NBMakeTestReport(kReportKindList, 1);
        CReportColumnFormatList& formats = *m_report->GetColumnFormatList();
        formats.EmptyListAndDeleteContents();
        ASSERT_TRUE(formats.EnsureSectionFormats(kReportKindList));
        ASSERT_TRUE(formats.AddColumnFormats(2));  // "Group"
        m_page =
            Make<CReport_ColumnFormattingTab>(m_report.get(), kReportSubjectUsers, kItemModeEdit);
        m_page->InitControls();
        m_page->ShowReport(m_report.get());
        nb_widget_input::ShowNow(m_page.get());
    }
    QListWidget& Rows() { return *m_page->FormatList(); }
    // Returns the first match, or -1 for none. "\tGroup" appears under two sections and would
    // always give the upper one, so a column row is better reached from its section, as in
    // RowOf("Column Heading") + 1.
    int RowOf(const char* text) {
        for (int row = 0; row < Rows().count(); ++row) {
            if (Rows().item(row)->text() == QString::fromLatin1(text)) {
                return row;
            }
        }
        return -1;
    }
    // Replaces the text of a line edit or an editable combo box without picking an entry or
    // storing anything. An id of any other control is passed over silently, so a wrong id shows up
    // only in a later check.
    void SetText(int32_t id, const char* text) {
        QWidget* control = NBFindControl(m_page.get(), id);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(QString::fromLatin1(text));
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            combo->setEditText(QString::fromLatin1(text));
        }
    }
    std::string Text(int32_t id) {
        QWidget* control = NBFindControl(m_page.get(), id);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            return edit->text().toStdString();
        }
        return qobject_cast<QComboBox*>(control)->currentText().toStdString();
    }

    // Declared before m_page so that it is destroyed after it: the page keeps a pointer to one of
    // this report's formats.
    std::unique_ptr<CReport> m_report;
    std::unique_ptr<CReport_ColumnFormattingTab> m_page;
};

TEST_F(FormattingTabTest, SectionsAndTheirColumnsAreTheRows) {
    std::vector<std::string> rows;
    for (int row = 0; row < Rows().count(); ++row) {
        rows.push_back(Rows().item(row)->text().toStdString());
    }
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Report Header", "Report Detail Table", "Column Heading",
                                        "\tGroup", "Data Cells", "\tGroup", "Report Footer"}));
    // A row's key is its section plus the column's number, here the heading section + 2. That
    // tells the two "\tGroup" rows apart although they read the same.
    EXPECT_EQ(Rows().item(3)->data(Qt::UserRole).toInt(), kReportSectionColumnHeading + 2);
    EXPECT_EQ(Rows().currentRow(), 0);
    ASSERT_NE(m_page->GetShownFormat(), nullptr);
    EXPECT_EQ(m_page->GetShownFormat()->GetFormatType(), kReportSectionHeader);
    // A format without a value of its own shows this text in place of a number or colour; in the
    // format itself an unset width is -1.
    EXPECT_EQ(Text(kIdReportSize), "<use xsl>");
    EXPECT_EQ(Text(kIdReportColor), "<use xsl>");
}

TEST_F(FormattingTabTest, EachRowEnablesItsSettings) {
    struct Case {
        int row;
        bool field;
        bool table;
    };
    // Field and table settings are independent: the header and footer have both, the detail table
    // only the second, headings and columns only the first.
    const Case cases[] = {{0, true, true},   // Report Header
                          {1, false, true},  // Report Detail Table
                          {2, true, false},  // Column Heading
                          {3, true, false},  // a column
                          {6, true, true}};  // Report Footer
    for (const Case& c : cases) {
        Rows().setCurrentRow(c.row);
        for (int32_t id : {kIdReportFont, kIdReportSize, kIdReportColor, kIdReportHeight,
                           kIdReportWidth, kIdReportVAlign}) {
            EXPECT_EQ(NBFindControl(m_page.get(), id)->isEnabled(), c.field) << c.row << " " << id;
        }
        for (int32_t id :
             {kIdReportBorder, kIdReportTableBackground, kIdReportPadding, kIdReportSpacing}) {
            EXPECT_EQ(NBFindControl(m_page.get(), id)->isEnabled(), c.table) << c.row << " " << id;
        }
    }
}

TEST_F(FormattingTabTest, ValuesAreCheckedBeforeTheyAreStored) {
    struct Case {
        int32_t id;
        const char* text;
        const char* refusal;  // null: accepted
    };
    // The limits are tested from both sides: font sizes 4 and 96 pass, 3 and 97 do not. The lowest
    // value depends on the box, as 0 is fine for a border but not for a width, and an empty box is
    // accepted. Colours are read as hexadecimal, so ff0000 passes while 1000000 is one more than
    // the largest six-digit value, ffffff.
    const Case cases[] = {
        {kIdReportSize, "3", "You must enter a font size between 4 and 96."},
        {kIdReportSize, "4", nullptr},
        {kIdReportSize, "96", nullptr},
        {kIdReportSize, "97", "You must enter a font size between 4 and 96."},
        {kIdReportSize, "abc", "You must enter a font size between 4 and 96."},
        {kIdReportWidth, "0", "The value, 0, is not valid, please enter another value."},
        {kIdReportWidth, "1", nullptr},
        {kIdReportHeight, "65711", "The value, 65711, is not valid, please enter another value."},
        {kIdReportBorder, "0", nullptr},
        {kIdReportPadding, "", nullptr},
        {kIdReportColor, "ff0000", nullptr},
        {kIdReportColor, "1000000", "The color entered, 1000000, is not a valid color."},
        {kIdReportBackground, "purple", "The color entered, purple, is not a valid color."},
        {kIdReportTableBackground, "blue", "The color entered, blue, is not a valid color."},
    };
    for (const Case& c : cases) {
        // Puts the format's stored values back into the boxes, so the text refused in one case,
        // such as the size "3", cannot make the next case fail.
        m_page->ShowSelectedFormat();
        SetText(c.id, c.text);
        const size_t boxes = m_boxes.Boxes().size();
        EXPECT_EQ(m_page->Validate(), c.refusal == nullptr) << c.text;
        if (c.refusal != nullptr) {
            ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1) << c.text;
            EXPECT_EQ(m_boxes.Texts().back(), c.refusal);
            // The box at fault gets the focus, so the user can correct it straight away.
            EXPECT_TRUE(NBFindControl(m_page.get(), c.id)->hasFocus()) << c.text;
        }
    }
}

TEST_F(FormattingTabTest, AcceptedValuesAreStoredAndShownAgain) {
    Rows().setCurrentRow(RowOf("Report Header"));
    SetText(kIdReportColor, "ff0000");
    SetText(kIdReportSize, "12");
    SetText(kIdReportBorder, "0");
    SetText(kIdReportTableBackground, "B");
    qobject_cast<CNBDropdownDataMenu*>(NBFindControl(m_page.get(), kIdReportFont))->SelectId(3);
    // Leaving the row is what stores the values; nothing here calls a collect method.
    Rows().setCurrentRow(1);
    const CReportColumnFormat* header =
        m_report->GetColumnFormatList()->FindFormat(kReportSectionHeader);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetFontColor(), 0xFF0000);
    EXPECT_EQ(header->GetFontSize(), 12);
    EXPECT_EQ(header->GetBorderSize(), 0);
    // "B" is read as hexadecimal, giving 11, and shown again below padded to six digits as
    // "00000B". The stored ff0000 comes back as the name "Red" instead.
    EXPECT_EQ(header->GetTableBackgroundColor(), 0xB);
    EXPECT_EQ(header->GetFontFamily(), 3);
    // A box nobody touched must leave its value unset: the text shown for it is not stored as a
    // number.
    EXPECT_EQ(header->GetWidth(), -1);

    Rows().setCurrentRow(0);
    EXPECT_EQ(Text(kIdReportColor), "Red");
    EXPECT_EQ(Text(kIdReportTableBackground), "00000B");
    EXPECT_EQ(Text(kIdReportFont), "Monospace");
}

TEST_F(FormattingTabTest, AFailingValueKeepsTheRowAndItsBox) {
    // The heading section is row 2, so this is row 3, its "\tGroup" column.
    Rows().setCurrentRow(RowOf("Column Heading") + 1);
    SetText(kIdReportWidth, "0");
    // This move has to fail: the list returns to row 3 and the page goes on showing that column's
    // format.
    Rows().setCurrentRow(0);
    EXPECT_EQ(Rows().currentRow(), 3);
    EXPECT_EQ(m_page->GetShownFormat()->GetFormatKey(), kReportSectionColumnHeading + 2);
    // Exactly one message in total, so setting the list back to row 3 must not run the check a
    // second time.
    EXPECT_EQ(
        m_boxes.Texts(),
        (std::vector<std::string>{"The value, 0, is not valid, please enter another value."}));
    EXPECT_TRUE(NBFindControl(m_page.get(), kIdReportWidth)->hasFocus());
    // Nothing of the refused value reached the format.
    EXPECT_EQ(
        m_report->GetColumnFormatList()->FindFormat(kReportSectionColumnHeading + 2)->GetWidth(),
        -1);

    // With a valid width the same move goes through, which shows that the refusal left the page
    // usable, and the 40 is stored on the way out.
    SetText(kIdReportWidth, "40");
    Rows().setCurrentRow(0);
    EXPECT_EQ(Rows().currentRow(), 0);
    EXPECT_EQ(
        m_report->GetColumnFormatList()->FindFormat(kReportSectionColumnHeading + 2)->GetWidth(),
        40);
}

}  // namespace nb_report_options_tabs_test
