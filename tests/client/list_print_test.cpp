// A list window's printing against both servers as make run starts them:
// the rows as a list printed to PDF and read back (all rows, the selected
// ones only, the selection kept or left empty), the preview's caption, a
// task list's detail holding a new issue task for a -n row, and the report
// file made from a template: byte for byte, and nothing written when a
// record went away between listing and printing.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/reports/item_report_body.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "client/windows/lists/print_list_dialog.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "model/reports/data/detail_report_data.h"
#include "model/tasks/task.h"
#include "tests/server/record_road_client.h"
#include "tests/support/headless_client.h"
#include "tests/support/pdf_text.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_list_print_test {

using nb_list_window_test::CTestListWindow;
using Dlg = CPrintListWindowDlg;

std::string FileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

// Nothing is translated on the way out, so a lone carriage return in a template reaches the disk
// as given. The QFile closes when it leaves scope, so the bytes are there for the client once this
// returns. The assertion leaves this helper alone; the calling test goes on with the failure
// recorded.
void WriteFile(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The helper suite supplies the running servers, and the test frame the MDI area in which the
// windows open.
class ListPrintTest : public NBRunHelperSuite, public CNBTestFrame {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        // A fatal failure in SetUp skips the test body but TearDown still runs, so TearDown has to
        // cope with members that were not made yet.
        ASSERT_TRUE(m_folder.Ok());
        ShowFrame(1000, 800);
        // The factory is reached through a global accessor and outlives the fixture, so it is
        // emptied here and again in TearDown; otherwise one test's creators would still be in
        // place for the next.
        NBGetWindowFactory().Clear();
        nb_list_window_test::NBRegisterTestListWindows();
        // The preview test finds its window by this class.
        NBGetWindowFactory().SetPreviewCreator(
            [](CHVDoc&) -> TWindow* { return new CItemReportBody; });
        // The Administrator logs on once at a time: the other client is a
        // user of the Administrator's group.
        const std::string helper = Unique("printer");
        {
            nb_record_road_client::CClient admin;
            ASSERT_TRUE(
                admin.ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
                << admin.Failure();
            ASSERT_TRUE(admin.AddUserLikeMe(helper, "pass-" + helper)) << admin.Failure();
            // The log off has to come before m_client logs on below under the same name.
            ASSERT_TRUE(admin.LogOff()) << admin.Failure();
        }
        m_other = std::make_unique<nb_record_road_client::CClient>();
        ASSERT_TRUE(m_other->ConnectAndLogOn(Port(), helper, "pass-" + helper))
            << m_other->Failure();
        // Made after the factory is filled, since the logon already opens the issue list and needs
        // its creator.
        m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
        ASSERT_TRUE(
            m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
            << m_client->Failure();
    }
    void TearDown() override {
        // Null when SetUp stopped before the second logon.
        if (m_other != nullptr) {
            m_other->LogOff();
        }
        // The windows go while the client and its document still exist; the reset that ends both
        // comes after.
        CloseWindows();
        m_client.reset();
        NBGetWindowFactory().Clear();
        NBClearTemplates();
        PutBackHost();
        NBRunHelperSuite::TearDown();
    }

    static int32_t Port() { return Servers().GetIssueServerPort(); }
    // Needs m_client, so it is of use only after SetUp has made it and before TearDown resets it.
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }
    std::vector<std::string> Boxes() const { return m_client->m_boxes.Texts(); }
    // The counter is shared by all callers, so no two calls in a process give the same text. In
    // process 4711 a first call with "list" gives "list4711-1" and a second with "Tug roster "
    // gives "Tug roster 4711-2", whose last word is unique by itself.
    static std::string Unique(const char* what) {
        static int32_t s_nCount = 0;
        return what + std::to_string(getpid()) + "-" + std::to_string(++s_nCount);
    }

    // Issues added by the other client, so this one has none of them
    // cached; their ids in the order of the summaries.
    std::vector<int32_t> AddIssues(const std::vector<std::string>& summaries) {
        std::vector<int32_t> before;
        std::vector<int32_t> ids;
        EXPECT_TRUE(m_other->ListIssues(before)) << m_other->Failure();
        for (const std::string& summary : summaries) {
            // AddIssue tells success but not the id, so the list is fetched again after each add
            // and whatever is new in it is taken. With 1 and 2 known and 1, 2, 3 listed, 3 is the
            // new id; it joins the known ones so that the next round does not take it again. Going
            // one by one is what ties ids[i] to summaries[i].
            EXPECT_TRUE(m_other->AddIssue(summary)) << m_other->Failure();
            std::vector<int32_t> after;
            EXPECT_TRUE(m_other->ListIssues(after)) << m_other->Failure();
            for (const int32_t id : after) {
                if (std::find(before.begin(), before.end(), id) == before.end()) {
                    ids.push_back(id);
                    before.push_back(id);
                }
            }
        }
        return ids;
    }
    // The issue list window (the logon opened it), its rows fetched now.
    CTestListWindow* OpenIssues() {
        // A cast to a reference throws on a manager of another class, while the window cast below
        // gives null, which the callers check.
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        manager.CreateListWindow(kItemKindDefect);
        auto* window = dynamic_cast<CTestListWindow*>(manager.GetListWindow(kItemKindDefect));
        if (window != nullptr) {
            window->resize(800, 600);
            // Fetches what the other client added since the logon, so the issues a test wants
            // listed must be added before OpenIssues.
            window->Refresh();
        }
        return window;
    }
    static void Select(CTestListWindow& window, const std::vector<int32_t>& ids) {
        CAdvDynamicArray selection(4);
        for (const int32_t id : ids) {
            selection.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        window.GetListControl()->SelectRecordIds(&selection, false);
    }
    static std::vector<int32_t> SelectedIds(CTestListWindow& window) {
        CAdvDynamicArray ids(4);
        window.GetSelectedIds(ids);
        std::vector<int32_t> out;
        // CAdvDynamicArray counts from 1, unlike the vector filled from it.
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            out.push_back(ids.GetValue(i));
        }
        return out;
    }
    // The ids in the window's row order.
    static std::vector<int32_t> InRowOrder(CTestListWindow& window, std::vector<int32_t> ids) {
        // Walks the rows and picks the wanted ids as they come: 7 and 9 asked for, with 9 in the
        // upper row, gives 9, 7. An id without a row is left out, and without a record list the
        // result is empty. The tests compare it with SelectedIds and with the order of records in
        // a report.
        std::vector<int32_t> rows;
        const CNBRecordList* list = window.GetListControl()->GetRecordList();
        for (int32_t row = 1; list != nullptr && row <= list->GetRowCount(); ++row) {
            int32_t id = 0;
            list->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
                rows.push_back(id);
            }
        }
        return rows;
    }
    // The print command with the dialog answered: the radio, the selected
    // box when it is enabled, then the button.
    void RunPrint(CTestListWindow& window, int32_t radio, bool selectedOnly, int32_t button) {
        CNBScriptedModalRunner runner;
        // Queued before PrintList is called, because the dialog is answered while that call is
        // still running.
        runner.Queue([=](QDialog& dialog) {
            qobject_cast<QAbstractButton*>(NBFindControl(&dialog, radio))->click();
            auto* only =
                qobject_cast<QAbstractButton*>(NBFindControl(&dialog, Dlg::kIdSelectedOnly));
            // Asking for the selected rows with none selected is dropped here when the dialog has
            // the box disabled. The box is set both ways, not just ticked, since the window keeps
            // its print settings between prints and may bring the box up ticked.
            if (only->isEnabled()) {
                only->setChecked(selectedOnly);
            }
            qobject_cast<QAbstractButton*>(NBFindControl(&dialog, button))->click();
        });
        window.PrintList();
        // Without this a print that never showed its dialog would go unnoticed, as the queued
        // answers would simply not run.
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Print Options"});
    }
    std::string PrintToPdf(CTestListWindow& window, bool selectedOnly) {
        // A new name for each print, so the text read back cannot come from an earlier one.
        const std::string pdf = m_folder.Path(Unique("list") + ".pdf");
        m_desktop.m_strPdfPath = QString::fromStdString(pdf);
        RunPrint(window, Dlg::kIdAsList, selectedOnly, Dlg::kIdPrint);
        return NBPdfText(pdf, true);
    }

    // Handed to the client as its root; declared before it and so destroyed after it.
    NBTempFolder m_prefs;
    // Holds the templates and reports, apart from the client's own folder, so that a test can
    // count what a run left here.
    NBTempFolder m_folder;
    // Hands out the queued file names in place of a user and notes the file dialogs asked for in
    // m_fileDialogs; m_strPdfPath is where a print to PDF goes.
    CNBDesktopServicesRecorder m_desktop;
    std::unique_ptr<CNBWindowManagerClient> m_client;
    std::unique_ptr<nb_record_road_client::CClient> m_other;
};

// The three prints share one window, so each starts from what the one before left. The second
// leaves the selected-only setting at 1, and the third has to print all rows in spite of it.
TEST_F(ListPrintTest, TheListPrintsAllRowsOrTheSelectedOnesAndTheSelectionStaysAsItWas) {
    const std::vector<std::string> titles = {Unique("Quay crane "), Unique("Berth lights "),
                                             Unique("Tug roster ")};
    const std::vector<int32_t> ids = AddIssues(titles);
    // A summary may wrap in its column; its unique last word stays whole.
    std::vector<std::string> summaries;
    for (const std::string& title : titles) {
        // "Quay crane 4711-2" is cut after its last space to "4711-2".
        summaries.push_back(title.substr(title.rfind(' ') + 1));
    }
    ASSERT_EQ(ids.size(), 3u);
    CTestListWindow* window = OpenIssues();
    ASSERT_NE(window, nullptr);

    // No selection: every row, and none selected afterwards.
    std::string text = PrintToPdf(*window, true);
    for (const std::string& summary : summaries) {
        EXPECT_NE(text.find(summary), std::string::npos) << summary << "\n" << text;
    }
    EXPECT_EQ(window->GetSelectedCount(), 0);

    // Two selected, selected only: just those two, still selected.
    Select(*window, {ids[0], ids[2]});
    text = PrintToPdf(*window, true);
    EXPECT_NE(text.find(summaries[0]), std::string::npos) << text;
    EXPECT_EQ(text.find(summaries[1]), std::string::npos) << text;
    EXPECT_NE(text.find(summaries[2]), std::string::npos) << text;
    EXPECT_EQ(SelectedIds(*window), InRowOrder(*window, {ids[0], ids[2]}));
    EXPECT_EQ(window->GetPrintSettings().m_bSelectedOnly, 1);

    // Two selected, all rows: the three, and the two stay selected.
    text = PrintToPdf(*window, false);
    for (const std::string& summary : summaries) {
        EXPECT_NE(text.find(summary), std::string::npos) << summary;
    }
    EXPECT_EQ(SelectedIds(*window), InRowOrder(*window, {ids[0], ids[2]}));
    // The message is built only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(ListPrintTest, ThePreviewOpensUnderItsCaptionAndTemplatePrintsBuildNoReport) {
    const std::string summary = Unique("Pilot boat ");
    ASSERT_EQ(AddIssues({summary}).size(), 1u);
    CTestListWindow* window = OpenIssues();
    ASSERT_NE(window, nullptr);
    RunPrint(*window, Dlg::kIdAsList, false, Dlg::kIdPreview);
    const QList<QMdiSubWindow*> windows = m_pArea->subWindowList();
    // The area also holds the issue list, so the preview is looked up by its class and not by
    // position.
    auto found = std::find_if(windows.begin(), windows.end(), [](QMdiSubWindow* shown) {
        return dynamic_cast<CItemReportBody*>(shown) != nullptr;
    });
    ASSERT_NE(found, windows.end());
    EXPECT_EQ((*found)->windowTitle(), QStringLiteral("Print Preview [Issues]"));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    window->GetPrintSettings().m_nKind = CListPrintSettings::kTemplate;
    // Asked for directly, without the dialog: a template print goes to a file and has no report
    // body to build.
    EXPECT_EQ(window->BuildListReport(), nullptr);
}

// No stored task is needed: the -n row stands for one.
TEST_F(ListPrintTest, ATaskDetailHoldsANewIssueTaskForAMinusNRow) {
    // Must be set before the task window is created below, since the manager gets the window from
    // this creator. The issue list's template serves here, as one column with one row is needed.
    NBGetWindowFactory().SetListCreator(kItemKindTask, [](CHVDoc&) -> TWindow* {
        return new CTestListWindow(kItemKindTask, "Tasks",
                                   nb_list_window_test::kTestDefectListTemplate, "TaskListPos");
    });
    nb_list_window_test::NBSetTestListData(Doc(), kItemKindTask, [](CNBRecordList& list) {
        list.SetRecordType(kItemKindTask);
        list.AddColumn(1, 1);
        auto cells = std::make_unique<CNBRecordListCells>();
        cells->push_back(CNBRecordListCell::FromValue(-12));
        // The row's id is the negative of an issue's number. From -12 the report has to make a
        // task of the issue type linked to issue 12, as checked below.
        list.AddRow(-12, 0, std::move(cells), true, 0, 0);
    });
    auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
    manager.CreateListWindow(kItemKindTask);
    auto* window = dynamic_cast<CTestListWindow*>(manager.GetListWindow(kItemKindTask));
    ASSERT_NE(window, nullptr);
    // Fills from the data planted in the document; a Refresh, as in OpenIssues, would fetch
    // instead and the planted row would be lost.
    window->FillList();
    window->GetPrintSettings().m_nKind = CListPrintSettings::kDetail;
    // The caller owns the body. The report, its data and the task below are borrowed from it and
    // end with it.
    std::unique_ptr<TWindow> body(window->BuildListReport());
    auto* report = dynamic_cast<CReportBody*>(body.get());
    ASSERT_NE(report, nullptr);
    auto* data = dynamic_cast<CNBItemDetailReportData*>(report->GetReportData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetReportKind(), 1);
    ASSERT_NE(data->GetItemList(), nullptr);
    ASSERT_EQ(data->GetItemList()->GetCount(), 1);
    const auto* task = dynamic_cast<const CTask*>(data->GetItemList()->GetItemAt(1));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetType(), CTask::kTypeIssue);
    EXPECT_EQ(task->GetLinkedIssueID(), 12);
    // Building a report over all rows must not leave them selected.
    EXPECT_EQ(window->GetSelectedCount(), 0);
}

TEST_F(ListPrintTest, ATemplateRunWritesEachKeptRecordWithLoneCarriageReturnsMadeCrLf) {
    const std::vector<std::string> summaries = {Unique("Dredging "), Unique("Buoy ")};
    const std::vector<int32_t> ids = AddIssues(summaries);
    ASSERT_EQ(ids.size(), 2u);
    CTestListWindow* window = OpenIssues();
    ASSERT_NE(window, nullptr);
    Select(*window, ids);
    const std::string templ = m_folder.Path("issue.rpt");
    // Holds the three line ends that matter: a lone CR inside, a full CR LF, and a lone CR as the
    // very last byte. The first and last become CR LF, while the middle one must not gain a second
    // CR.
    WriteFile(templ, "Issue %SUMM%\rnext\r\nend\r");
    const std::string report = m_folder.Path("issues.txt");
    // The names are handed out in the order queued: the template is asked for first, then the
    // report.
    m_desktop.QueueFileName(QString::fromStdString(templ));
    m_desktop.QueueFileName(QString::fromStdString(report));
    RunPrint(*window, Dlg::kIdFromTemplate, true, Dlg::kIdPrint);
    std::string expected;
    // The report follows the rows, not the order in which the issues were added. With ids 7, 9 and
    // 9 in the upper row, at is 1 and then 0, which picks the summary of 9 first.
    for (const int32_t id : InRowOrder(*window, ids)) {
        const size_t at = static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        expected += "Issue " + summaries[at] + "\r\nnext\r\nend\r\n";
    }
    EXPECT_EQ(FileBytes(report), expected);
    // Comparing the whole list checks the titles and filters, their order, and that no further
    // file dialog was shown.
    EXPECT_EQ(m_desktop.m_fileDialogs,
              (std::vector<QString>{
                  "Select report template | Report Templates (*.rpt *.RPT);;Text Files (*.txt "
                  "*.TXT);;All Files (*)",
                  "Save Report As | Text Files (*.txt *.TXT);;All Files (*)"}));
    EXPECT_EQ(SelectedIds(*window), InRowOrder(*window, ids));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// Three good records come before the deleted one, so a run that wrote as it went would already
// have replaced the old report. The unchanged text shows that the output is put in place only
// after all records were read.
TEST_F(ListPrintTest, ATemplateRunWhoseFourthRecordWentAwayWritesNothing) {
    std::vector<std::string> summaries;
    for (int i = 0; i < 5; ++i) {
        summaries.push_back(Unique("Mooring "));
    }
    const std::vector<int32_t> ids = AddIssues(summaries);
    ASSERT_EQ(ids.size(), 5u);
    CTestListWindow* window = OpenIssues();
    ASSERT_NE(window, nullptr);
    Select(*window, ids);
    // The other client deletes the fourth kept record after this one listed it.
    CNBRequestDeleteRecords remove;
    remove.SetKind(kItemKindDefect);
    // Index 3 in row order, the order in which a template run takes the records. The issue is
    // deleted after OpenIssues fetched the list, so the window still shows and selects it.
    remove.GetIds().AppendItem(
        static_cast<ListValue>(static_cast<uint32_t>(InRowOrder(*window, ids)[3])));
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(m_other->Ask(remove, answer, "delete")) << m_other->Failure();

    const std::string templ = m_folder.Path("mooring.rpt");
    WriteFile(templ, "%SUMM%\r\n");
    const std::string report = m_folder.Path("kept.txt");
    WriteFile(report, "the old report\r\n");
    m_desktop.QueueFileName(QString::fromStdString(templ));
    m_desktop.QueueFileName(QString::fromStdString(report));
    RunPrint(*window, Dlg::kIdFromTemplate, true, Dlg::kIdPrint);
    EXPECT_EQ(FileBytes(report), "the old report\r\n");
    // The two are the template and the old report; a third would be a partial file left behind.
    EXPECT_EQ(ListTree(m_folder.Root()).size(), 2u) << "no file was left beside it";
}

// Covers both ends of a template run. In each round the whole list of boxes is compared, so a
// second message fails as well as a missing one.
TEST_F(ListPrintTest, AnUnreadableTemplateOrUnwritableReportIsNamedAndNothingIsWritten) {
    ASSERT_EQ(AddIssues({Unique("Slipway ")}).size(), 1u);
    CTestListWindow* window = OpenIssues();
    ASSERT_NE(window, nullptr);
    const std::string report = m_folder.Path("none.txt");
    // A folder given as the template, then a file that is not there.
    for (const std::string& templ : {m_folder.Root(), m_folder.Path("missing.rpt")}) {
        // Boxes add up over the prints; cleared here so that the check sees this round's message
        // alone.
        m_client->m_boxes.Clear();
        m_desktop.QueueFileName(QString::fromStdString(templ));
        m_desktop.QueueFileName(QString::fromStdString(report));
        RunPrint(*window, Dlg::kIdFromTemplate, false, Dlg::kIdPrint);
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{"Unable to read the report template " + templ + "."});
        // The marker FileBytes gives for a file that cannot be opened: the report was not created,
        // not even empty.
        EXPECT_EQ(FileBytes(report), "<none>");
    }
    // A report in a folder that is not there: said so, not taken for done.
    const std::string templ = m_folder.Path("slip.rpt");
    // Readable this time, so the one message expected can only be about the report.
    WriteFile(templ, "%SUMM%");
    const std::string lost = m_folder.Path("no-such-folder/report.txt");
    m_client->m_boxes.Clear();
    m_desktop.QueueFileName(QString::fromStdString(templ));
    m_desktop.QueueFileName(QString::fromStdString(lost));
    RunPrint(*window, Dlg::kIdFromTemplate, false, Dlg::kIdPrint);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Unable to write the report file " + lost + "."});
}

}  // namespace nb_list_print_test
