// File > Export against both servers as make run starts them, offscreen:
// client A runs the export dialogs, B is the witness whose own request for
// the same records gives the bytes A's file must hold.

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/config/config_entries.h"
#include "client/config/interchange/export_dlg.h"
#include "client/config/interchange/export_xml_dlg.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "common/adv_dynamic_array.h"
#include "common/files/nb_file.h"
#include "common/wire/download_response.h"
#include "messages/mail/mail_messages.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_interchange_export_test {

using Xml = CExportXMLDlg;
using Text = CExportDlg;

void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class InterchangeExportTest : public NBTwoClientWindowSuite {
protected:
    InterchangeExportTest() : NBTwoClientWindowSuite("xprt") {}
    void RegisterWindows() override {}
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        // The table as the program fills it, put back for the suites after.
        m_entries = NBGetDialogEntries();
        NBRegisterConfigDialogEntries();
        Doc().SetRequestWatcher([this](int32_t type) { m_sent.push_back(type); });
    }
    void TearDown() override {
        if (m_client != nullptr) {
            Doc().SetRequestWatcher({});
        }
        NBGetDialogEntries() = m_entries;
        NBTwoClientWindowSuite::TearDown();
    }

    // The file B gets from the server for the kinds; empty when none came.
    std::string ExportedByB(const std::vector<int32_t>& kinds, bool withHistory) {
        CNBRequestExportRecords request;
        auto tables = std::make_unique<CAdvDynamicArray>(4);
        for (const int32_t kind : kinds) {
            tables->AppendItem(static_cast<ListValue>(kind));
        }
        request.SetTables(std::move(tables));
        request.SetExportOption(withHistory ? 1 : 0);
        std::unique_ptr<CNBRequest> answer;
        EXPECT_EQ(m_b.Send(request, answer), 0);
        auto* download = dynamic_cast<CNBDownloadFileResponse*>(answer.get());
        if (download == nullptr || download->GetTransfer().GetFile() == nullptr) {
            return "";
        }
        return ReadWholeFile(download->GetTransfer().GetFile()->GetPathText());
    }

    CNBDialogEntries m_entries;
    std::vector<int32_t> m_sent;
    NBTempFolder m_files;
    CNBDesktopServicesRecorder m_desktop;
};

TEST_F(InterchangeExportTest, TheXmlExportSavesTheServersFileAsItCame) {
    ASSERT_NE(AddIssue("Exported with its history"), 0);
    const std::string path = m_files.Path("all.xml");
    m_desktop.QueueFileName(QString::fromStdString(path));
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        auto* kinds = qobject_cast<CNBDropdownDataListBox*>(NBFindControl(&dialog, Xml::kIdKinds));
        for (const int32_t row : {0, 3}) {
            kinds->selectionModel()->select(kinds->model()->index(row, 0),
                                            QItemSelectionModel::Select);
        }
        static_cast<Xml&>(dialog).UpdateHistoryOption();
        Click(&dialog, Xml::kIdHistory);
        Click(&dialog, kIdOk);
    });
    NBGetDialogEntries().m_exportXMLDlg(Doc());
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(m_sent, std::vector<int32_t>{122});
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
    const std::string saved = ReadWholeFile(path);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved, ExportedByB({kItemKindDefect, kItemKindSystem}, true));
    EXPECT_NE(saved.find("Exported with its history"), std::string::npos);
}

// Summary (2) and Product (3) of the two issues B added, then Type (4) not
// exported: tabs become blanks, the odd quote gets a partner, the CR is
// quoted, the product nobody set is empty, and the unexported last entry
// leaves a delimiter on every line.
TEST_F(InterchangeExportTest, TheTextExportOfTheSelectedIssuesIsTheFileWrittenByHand) {
    const int32_t first = AddIssue("Crane\tstalls \"hard");
    const int32_t second = AddIssue("Line one\rline two");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    CAdvDynamicArray selection(4);
    for (const int32_t id : {first, second}) {
        selection.AppendItem(static_cast<ListValue>(id));
    }
    const std::string path = m_files.Path("issues.txt");
    m_desktop.QueueFileName(QString::fromStdString(path));
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        auto& text = static_cast<Text&>(dialog);
        ASSERT_NE(text.GetTemplate(), nullptr);
        text.GetTemplate()->SetEntries(CNBTemplateEntries{{2, 1}, {3, 1}, {4, 0}});
        text.RefillFieldList();
        Click(&dialog, kIdOk);
    });
    NBGetDialogEntries().m_exportText(Doc(), kItemKindDefect, &selection);
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
    EXPECT_EQ(m_sent, std::vector<int32_t>{101});
    EXPECT_EQ(ReadWholeFile(path),
              "Summary\tProduct\t\r\n"
              "Crane stalls \"hard\"\t\t\r\n"
              "\"Line one\rline two\"\t\t\r\n");
}

TEST_F(InterchangeExportTest, NothingTickedAsksNothingAndAFailedWriteLeavesNoFile) {
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        Click(&dialog, Text::kIdSelectNone);
        Click(&dialog, kIdOk);
        Click(&dialog, Text::kIdSelectAll);
        Click(&dialog, kIdOk);
    });
    const std::string path = m_files.Path("missing/users.txt");
    m_desktop.QueueFileName(QString::fromStdString(path));
    NBGetDialogEntries().m_exportDlg(Doc(), kItemKindUser);
    EXPECT_EQ(m_client->m_boxes.Texts(),
              (std::vector<std::string>{Text::kNoFieldsSelected, Text::kWriteFailed}));
    // The first Export neither asked for a file nor sent anything.
    EXPECT_EQ(m_desktop.m_fileDialogs.size(), 1u);
    EXPECT_EQ(m_sent, std::vector<int32_t>{101});
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(runner.LeftOpen(), 0);
}

}  // namespace nb_interchange_export_test
