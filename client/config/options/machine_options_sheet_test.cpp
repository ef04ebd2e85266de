// The local options sheet offscreen over a project built here, without a
// server: the pages shown with and without a project, the style sheet
// choices per report type, Browse's refusals, and Cancel putting every
// option back.
#include "client/config/options/machine_options_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace {

using Page = CReportFontPrefsPage;

// Feeds the sheet a document holding three detail sheets and one list sheet, works its pages
// through widgets and page methods, and reads the results back. A choice goes first into the
// page's working copy, read with GetCurrentEntry, and is read from m_options once OK is pressed.
// Tests that call DoModal queue their script on a runner beforehand, since the call returns after
// the dialog has ended. The others go through PrepareOptions, which builds the pages without
// running the sheet. In both ways m_options has to be filled before the sheet is prepared, because
// the pages and the snapshot start from it.
CStyleSheet* AddMachineSheet(CStyleSheetList& list, const char* name, int16_t provider) {
    CStyleSheet* sheet = nb_lookup_test::AddTestSheet(list, name, kStyleReportDetail);
    sheet->SetDataProvider(provider);
    sheet->SetScope(kStyleScopeServer);
    return sheet;
}

// Comparing the serialized form checks all that WriteToReqBuffer writes in one go, so a test need
// not name the options. The length is passed explicitly because the bytes may contain zeros, which
// would end a C string early.
std::string OptionBytes(const CLocalOptions& options) {
    CNBReqBuffer buffer;
    options.WriteToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// The sheets get plain pointers to m_document and m_options, so a sheet made in a test must be
// gone before the fixture is. Local sheets and the returned unique_ptr see to that.
class MachineOptionsSheetTest : public ::testing::Test {
protected:
    // Users get two sheets and defects one, so a menu that ignored the provider would show a wrong
    // count. The list sheet goes under its own code, apart from the detail sheets.
    MachineOptionsSheetTest() {
        auto* detail = new CDetailStyleSheetList;
        AddMachineSheet(*detail, "Issue Summary", kStyleProviderDefects);
        AddMachineSheet(*detail, "User Card", kStyleProviderUsers);
        AddMachineSheet(*detail, "User Card Wide", kStyleProviderUsers);
        m_document->GetLookup()->SetList(kStyleSheetCodeDetail, detail, true);
        auto* lists = new CListStyleSheetList;
        nb_lookup_test::AddTestSheet(*lists, "Plain List", kStyleReportList);
        m_document->GetLookup()->SetList(kStyleSheetCodeList, lists, true);
    }

    // The sheet prepared and shown, on its Stylesheets page.
    std::unique_ptr<CMachineOptionsSheet> OpenOnStyleSheets() {
        auto sheet = std::make_unique<CMachineOptionsSheet>(m_document.get(), &m_options);
        // This takes the snapshot and sets up the pages, so options changed in m_options after
        // this call are not part of the starting state.
        EXPECT_TRUE(sheet->PrepareOptions());
        nb_widget_input::ShowNow(sheet.get());
        // Page 1 exists because a document was passed; without one the sheet has General alone.
        EXPECT_TRUE(sheet->SetActivePage(1));
        return sheet;
    }
    // The combo's shown text: the selected item's, or the edit part's.
    static std::string Shown(Page& page) {
        return page.GetStyleSheetMenu()->currentText().toStdString();
    }
    // Returns the full path, which the tests look for in the refusal text and in the stored style
    // name.
    std::string WriteSheetFile(const char* name, const char* text) {
        const std::string path = m_files.Path(name);
        WriteWholeFile(path, text);
        return path;
    }

    // The order matters: m_app is built from m_prefs.Root(), and the widgets of a test need the
    // application that m_app provides.
    NBTempFolder m_prefs;
    NBTempFolder m_files;
    CNBHeadlessClient m_app{m_prefs.Root()};
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    CLocalOptions m_options;
};

TEST_F(MachineOptionsSheetTest, WithoutAProjectOnlyGeneralShowsAndOptionsAreNeeded) {
    CMachineOptionsSheet none(nullptr, nullptr);
    // No runner exists yet, so DoModal has to return before it tries to run a dialog.
    EXPECT_EQ(none.DoModal(), kConfigNotShown);

    m_options.m_nAutoLogin = 1;
    CMachineOptionsSheet sheet(nullptr, &m_options);
    CNBScriptedModalRunner runner;
    // Queued before DoModal, as the script plays while that call is running. PressOk at its end is
    // what lets DoModal return.
    runner.Queue([](QDialog& dialog) {
        auto& shown = static_cast<CMachineOptionsSheet&>(dialog);
        EXPECT_EQ(shown.GetPageCount(), 1);
        EXPECT_EQ(shown.windowTitle().toStdString(), "Local Options");
        CGeneralMachineOptionsPage& general = shown.GetGeneralPage();
        EXPECT_TRUE(general.GetAutoLoginCheck()->isChecked());
        EXPECT_FALSE(general.GetMultipleInstancesCheck()->isChecked());
        general.GetMultipleInstancesCheck()->setChecked(true);
        shown.PressOk();
    });
    EXPECT_EQ(sheet.DoModal(), kIdOk);
    // The tick set in the script arrives as 1, written to the options object the test owns.
    EXPECT_EQ(m_options.m_nMultipleInstances, 1);
}

TEST_F(MachineOptionsSheetTest, EachReportTypeOffersItsSheetsAndKeepsItsOwnChoice) {
    m_options.GetStyleSheet(CLocalOptions::kUser).SetStyleName("User Card Wide");
    m_options.GetStyleSheet(CLocalOptions::kUser).SetScope(kStyleScopeServer);
    // A server sheet that is gone shows the first item.
    m_options.GetStyleSheet(CLocalOptions::kDefect).SetStyleName("Removed Sheet");
    auto sheet = OpenOnStyleSheets();
    Page& page = sheet->GetStyleSheetsPage();
    ASSERT_EQ(page.GetReportTypeList()->GetCount(), 9);
    EXPECT_EQ(page.GetReportTypeList()->GetItemText(2).GetText(),
              std::string("Defect View Detail Report"));
    EXPECT_EQ(page.GetSelectedKey(), Page::kListReportKey);
    // Two entries: the first item, which stands for no sheet, and "Plain List". The three detail
    // sheets stay out.
    EXPECT_EQ(page.GetStyleSheetMenu()->count(), 2);

    page.SelectReportType(kStyleProviderUsers);
    // The first item plus the two user sheets; "Issue Summary" has the defects provider and is
    // left out.
    ASSERT_EQ(page.GetStyleSheetMenu()->count(), 3);
    EXPECT_EQ(Shown(page), "User Card Wide");
    page.SelectReportType(kStyleProviderDefects);
    // "Removed Sheet" matches no entry, so the menu falls back to index 0 and does not keep the
    // index of the type shown before.
    EXPECT_EQ(page.GetStyleSheetMenu()->currentIndex(), 0);

    // Choosing a server sheet copies it; the first item clears the entry.
    page.SelectReportType(kStyleProviderUsers);
    // The handler is called by hand with the same index, so the test does not rely on
    // setCurrentIndex reaching it.
    page.GetStyleSheetMenu()->setCurrentIndex(1);
    page.OnStyleSheetChosen(1);
    EXPECT_EQ(page.GetCurrentEntry()->GetStyleName().GetText(), std::string("User Card"));
    EXPECT_EQ(page.GetCurrentEntry()->GetDataProvider(), kStyleProviderUsers);
    // Typing does not change the choice: the edit part goes back.
    page.GetStyleSheetMenu()->lineEdit()->setText("Typed");
    // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is
    // sent by hand.
    emit page.GetStyleSheetMenu()->lineEdit()->textEdited("Typed");
    EXPECT_EQ(Shown(page), "User Card");
    // Until here the new choice was checked in the working copy; OK carries it into m_options.
    sheet->PressOk();
    EXPECT_EQ(m_options.GetStyleSheet(CLocalOptions::kUser).GetStyleName().GetText(),
              std::string("User Card"));
}

TEST_F(MachineOptionsSheetTest, BrowseRefusesASheetOfOtherRecordsAndTakesAnyListSheet) {
    CNBDesktopServicesRecorder desktop;
    CNBMessageBoxRecorder boxes;
    // The select on "customer" is what makes this a sheet of customer records, which the refusal
    // names as "Customers".
    const std::string customers = WriteSheetFile(
        "customers.xslt", "<xsl:stylesheet xmlns:nb=\"NimbraData\" select=\"customer\"/>");
    const std::string unknown = WriteSheetFile("plain.xslt", "<xsl:stylesheet/>");
    // The entry starts with a valid sheet, so the test can tell a cleared entry from one that was
    // empty all along.
    m_options.GetStyleSheet(CLocalOptions::kUser).SetStyleName("User Card");
    m_options.GetStyleSheet(CLocalOptions::kUser).SetScope(kStyleScopeServer);
    auto sheet = OpenOnStyleSheets();
    Page& page = sheet->GetStyleSheetsPage();

    page.SelectReportType(kStyleProviderUsers);
    // The queued name answers the file question that OnBrowse asks next, so it must be queued
    // first.
    desktop.QueueFileName(QString::fromStdString(customers));
    page.OnBrowse();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("detail report based on Customers."), std::string::npos)
        << boxes.Boxes()[0].text;
    EXPECT_NE(boxes.Boxes()[0].text.find(customers), std::string::npos);
    // A refused file also drops the earlier "User Card" choice: the entry is empty and the menu is
    // back on its first item.
    EXPECT_TRUE(page.GetCurrentEntry()->GetStyleName().IsEmpty());
    EXPECT_EQ(page.GetStyleSheetMenu()->currentIndex(), 0);

    // A file whose kind cannot be told does for the list report.
    page.SelectReportType(Page::kListReportKey);
    desktop.QueueFileName(QString::fromStdString(unknown));
    page.OnBrowse();
    // Still the one box from the refusal above, so this file was taken without a message.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(page.GetCurrentEntry()->GetStyleName().GetText(), unknown);
    // A sheet from a file is kept under its full path with this scope, while one picked from the
    // server has kStyleScopeServer.
    EXPECT_EQ(page.GetCurrentEntry()->GetScope(), kStyleScopeWithData);
    EXPECT_EQ(Shown(page), unknown);
}

TEST_F(MachineOptionsSheetTest, CancelAfterChangesAnsweredNoPutsEveryOptionBack) {
    CNBMessageBoxRecorder boxes;
    m_options.GetStyleSheet(CLocalOptions::kUser).SetStyleName("User Card");
    m_options.GetStyleSheet(CLocalOptions::kUser).SetScope(kStyleScopeServer);
    // Taken after the options are set up and before the sheet exists, so this is the state that No
    // has to bring back.
    const std::string before = OptionBytes(m_options);
    CMachineOptionsSheet sheet(m_document.get(), &m_options);
    CNBScriptedModalRunner runner;
    // Answers are used in the order queued: the first question gets Cancel, the second No.
    boxes.QueueAnswer(kIdCancel);
    boxes.QueueAnswer(kIdNo);
    runner.Queue([&](QDialog&) {
        sheet.GetGeneralPage().GetAutoLoginCheck()->setChecked(true);
        ASSERT_TRUE(sheet.SetActivePage(1));
        Page& page = sheet.GetStyleSheetsPage();
        page.SelectReportType(kStyleProviderUsers);
        // Index 0 clears the "User Card" entry. With the tick on General, both pages now hold a
        // change to undo.
        page.OnStyleSheetChosen(0);
        // Cancel → Cancel stays; the second Cancel → No.
        sheet.GetCancelButton()->click();
        // Answering Cancel to the question calls off the closing, so the sheet is still there for
        // the second click.
        EXPECT_TRUE(sheet.isVisible());
        sheet.GetCancelButton()->click();
    });
    EXPECT_EQ(sheet.DoModal(), kIdCancel);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, kConfigChangesQuestion);
    EXPECT_EQ(OptionBytes(m_options), before);

    // Unchanged, Cancel asks nothing; F1 opens the sheet's topic.
    CMachineOptionsSheet again(m_document.get(), &m_options);
    runner.Queue([&](QDialog&) {
        // The key goes to a check box inside a page, yet the topic recorded below is the one of
        // the sheet.
        nb_widget_input::KeyClick(again.GetGeneralPage().GetAutoLoginCheck(), Qt::Key_F1);
        again.GetCancelButton()->click();
    });
    EXPECT_EQ(again.DoModal(), kIdCancel);
    // The count is still the two from the first sheet, so closing an unchanged sheet raised no
    // question.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_app.m_helpPages, std::vector<std::string>{"set_local.html"});
}

}  // namespace
