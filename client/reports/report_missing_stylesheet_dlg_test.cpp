// The Report Stylesheet Error dialog: the drop-down filled by the report's
// kind (and a detail report's record kind), a choice and a typed text,
// Browse through the desktop's open dialog with the file's kind read, and
// Continue that needs a choice.

#include "client/reports/report_missing_stylesheet_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/reports/reports_test_frame.h"
#include "client/widgets/control_id.h"
#include "model/lookup/nb_lookup.h"

namespace nb_missing_stylesheet_dlg_test {

// Fills a lookup with detail and list sheets and opens the dialog on it. The base frame supplies
// Write for files and m_desktop, which stands in for the open dialog, so Browse runs without a
// person.
class MissingStylesheetDlgTest : public CNBViewerTestFrame {
protected:
    void SetUp() override {
        CNBViewerTestFrame::SetUp();
        // The sheets go in unsorted, "issues.xslt" before "Defects.xslt" and "Wide.xslt" before
        // "Narrow.xslt", so a missing sort shows up. "Users.xslt" is there for the record filter
        // to drop. The trend kind gets no list on purpose.
        auto detail = new CDetailStyleSheetList;
        detail->AddSheet(Sheet("Users.xslt", kStyleReportDetail, kStyleProviderUsers));
        detail->AddSheet(Sheet("issues.xslt", kStyleReportDetail, kStyleProviderDefects));
        detail->AddSheet(Sheet("Defects.xslt", kStyleReportDetail, kStyleProviderDefects));
        m_lookup.SetList(kStyleSheetCodeDetail, detail, true);
        auto list = new CListStyleSheetList;
        list->AddSheet(Sheet("Wide.xslt", kStyleReportList, -1));
        list->AddSheet(Sheet("Narrow.xslt", kStyleReportList, -1));
        m_lookup.SetList(kStyleSheetCodeList, list, true);
    }
    static std::unique_ptr<CStyleSheet> Sheet(const char* name, int16_t kind, int16_t provider) {
        auto sheet = std::make_unique<CStyleSheet>();
        sheet->SetStyleName(name);
        sheet->SetStyleDir("/srv/sheets");
        sheet->SetReportKind(kind);
        sheet->SetScope(kStyleScopeServer);
        sheet->SetDataProvider(provider);
        return sheet;
    }
    // Message and kind are set before ShowNow, because the first show fills the drop-down and
    // later changes of the kind would not refill it.
    std::unique_ptr<CReportMissingStylesheetDlg> Open(int32_t kind, int32_t recordType) {
        auto dialog = std::make_unique<CReportMissingStylesheetDlg>(&m_lookup);
        dialog->SetMessage("The stylesheet specified ...\ngone.xslt\n");
        dialog->SetReportKind(kind, recordType);
        nb_widget_input::ShowNow(dialog.get());
        return dialog;
    }
    static QComboBox* Sheets(QDialog& dialog) {
        return qobject_cast<QComboBox*>(
            NBFindControl(&dialog, CReportMissingStylesheetDlg::kIdStyleSheets));
    }
    // The id has to belong to a push button of the dialog, as the cast result is used directly.
    static void Click(QDialog& dialog, int32_t id) {
        qobject_cast<QPushButton*>(NBFindControl(&dialog, id))->click();
    }
    static std::vector<std::string> Items(QComboBox& box) {
        std::vector<std::string> items;
        for (int i = 0; i < box.count(); ++i) {
            items.push_back(box.itemText(i).toStdString());
        }
        return items;
    }

    // The dialogs keep a pointer to this lookup, so it is a member of the fixture and outlives the
    // dialogs the tests hold as locals.
    CNBLookup m_lookup;
};

// Two cases end with an empty drop-down for different reasons: for customers the detail list
// exists but the record filter drops all three sheets, while for a trend the lookup has no list at
// all. In each case the edit starts empty, even when there are entries.
TEST_F(MissingStylesheetDlgTest, TheDropDownHoldsTheSheetsOfTheReportsKindSorted) {
    struct Case {
        const char* what;
        int32_t kind;
        int32_t recordType;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"list", kStyleReportList, -1, {"Narrow.xslt", "Wide.xslt"}},
        {"detail of issues",
         kStyleReportDetail,
         kStyleProviderDefects,
         {"Defects.xslt", "issues.xslt"}},
        {"detail of users", kStyleReportDetail, kStyleProviderUsers, {"Users.xslt"}},
        {"detail of customers", kStyleReportDetail, kStyleProviderCustomers, {}},
        {"trend: no list in the lookup", kStyleReportTrend, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = Open(c.kind, c.recordType);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Report Stylesheet Error"));
        EXPECT_EQ(Items(*Sheets(*dialog)), c.items);
        EXPECT_TRUE(Sheets(*dialog)->currentText().isEmpty());
    }
    auto dialog = Open(kStyleReportList, -1);
    auto* message =
        qobject_cast<QLabel*>(NBFindControl(dialog.get(), CReportMissingStylesheetDlg::kIdMessage));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("The stylesheet specified ...\ngone.xslt\n"));
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
}

TEST_F(MissingStylesheetDlgTest, ContinueNeedsAChoiceWhichTypingCannotChange) {
    auto dialog = Open(kStyleReportDetail, kStyleProviderDefects);
    QComboBox* sheets = Sheets(*dialog);
    // Nothing is chosen yet, so accept returns without closing and the dialog stays visible.
    Click(*dialog, CReportMissingStylesheetDlg::kIdContinue);
    EXPECT_TRUE(dialog->isVisible());

    sheets->setCurrentIndex(1);
    // setCurrentIndex alone does not send textActivated, the signal of a person's choice, so the
    // test sends it. Row 1 of the sorted entries "Defects.xslt" and "issues.xslt" is the latter.
    emit sheets->textActivated(sheets->itemText(1));
    // A reference to the dialog's own member, so it needs the dialog alive and would follow a
    // later choice.
    const CStyleSheet& chosen = dialog->GetChosenStyleSheet();
    EXPECT_STREQ(chosen.GetStyleName().GetText(), "issues.xslt");
    EXPECT_STREQ(chosen.GetStyleDir().GetText(), "/srv/sheets");
    EXPECT_EQ(chosen.GetScope(), kStyleScopeServer);
    EXPECT_EQ(chosen.GetDataProvider(), kStyleProviderDefects);
    // A typed text puts the chosen name back.
    nb_widget_input::KeyClicks(sheets->lineEdit(), QStringLiteral("x"));
    // The typed "x" runs ShowChosen, which finds the chosen name at row 1 and writes that entry's
    // text over the edit.
    EXPECT_EQ(sheets->currentText(), QStringLiteral("issues.xslt"));
    EXPECT_STREQ(dialog->GetChosenStyleSheet().GetStyleName().GetText(), "issues.xslt");

    Click(*dialog, CReportMissingStylesheetDlg::kIdContinue);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    auto cancelled = Open(kStyleReportList, -1);
    Click(*cancelled, CReportMissingStylesheetDlg::kIdCancel);
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
}

// Covers both ends of the open dialog, cancelled and answered. The file's content makes it a
// detail sheet of customers although the dialog was opened for a list report, so the kind checked
// below can only come from reading the file.
TEST_F(MissingStylesheetDlgTest, BrowseTakesAFileAndReadsItsKind) {
    const std::string detail =
        Write("mine.xslt", "<xsl:template match=\"NimbraData\"><a x=\"customer\"/></xsl:template>");
    auto dialog = Open(kStyleReportList, -1);
    // Cancelled: nothing chosen.
    Click(*dialog, CReportMissingStylesheetDlg::kIdBrowse);
    // With no file name queued the desktop answers with an empty path, which counts as a cancel.
    EXPECT_TRUE(dialog->GetChosenStyleSheet().GetStyleName().IsEmpty());
    m_desktop.QueueFileName(QString::fromStdString(detail));
    Click(*dialog, CReportMissingStylesheetDlg::kIdBrowse);
    // Two entries are expected, since the cancelled Browse opened a dialog as well.
    EXPECT_EQ(m_desktop.m_fileDialogs,
              (std::vector<QString>(2, QStringLiteral("Select Report Stylesheet | Report "
                                                      "Stylesheets (*.xslt);;All Files (*)"))));
    EXPECT_EQ(m_desktop.m_openSuffixes.back(), QStringLiteral("xslt"));
    const CStyleSheet& chosen = dialog->GetChosenStyleSheet();
    EXPECT_EQ(std::string(chosen.GetStyleName().GetText()), detail);
    EXPECT_EQ(chosen.GetScope(), kStyleScopeWithData);
    EXPECT_EQ(chosen.GetReportKind(), kStyleReportDetail);
    EXPECT_EQ(chosen.GetDataProvider(), kStyleProviderCustomers);
    QComboBox* sheets = Sheets(*dialog);
    EXPECT_EQ(sheets->currentText().toStdString(), detail);
    // Here ShowChosen takes its other branch: the path is not an entry of the drop-down, so it is
    // written back directly from the chosen sheet.
    nb_widget_input::KeyClicks(sheets->lineEdit(), QStringLiteral("zz"));
    EXPECT_EQ(sheets->currentText().toStdString(), detail);
    // The dialog takes the file; whether it fits is the document's check.
    Click(*dialog, CReportMissingStylesheetDlg::kIdContinue);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

}  // namespace nb_missing_stylesheet_dlg_test
