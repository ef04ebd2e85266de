// The find, renumber and bulk change dialogs against the account server and
// the issue server as make run starts them: a find that matches nothing, a
// renumber into a number another issue holds, and a bulk change with one
// issue locked by a second client, whose error list is saved to a file.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/bulk_change_messages.h"
#include "client/issues/bulk_change_sheet.h"
#include "client/issues/find_defect_dlg.h"
#include "client/issues/renumber_dlg.h"
#include "client/shell/client_cache.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/widget_test_input.h"
#include "model/items/electronic_signature.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"
#include "tests/client/helper_document_suite.h"
#include "tests/server/session_suite.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_bulk_change_test {

using namespace nb_record_road_client;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;

using CBulkClient = CNBRecordingWindowsClient<CNBListWindowsRecorder>;

// Goes through key events instead of setting the text, so the edit field handles each character as
// it would from a person. The old text is selected and deleted first, as typing would otherwise
// add to it.
void TypeInto(QWidget* dialog, int32_t id, const char* text) {
    auto* edit = qobject_cast<CNBEdit*>(NBFindControl(dialog, id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    KeyClick(edit, Qt::Key_Delete);
    KeyClicks(edit, QString::fromLatin1(text));
}

class BulkChangeTest : public NBHelperDocumentSuite<CBulkClient> {
protected:
    BulkChangeTest() : NBHelperDocumentSuite("bulk helper") {}
    void SetUp() override {
        NBHelperDocumentSuite::SetUp();
        // A failed assertion in the base class ends only its own SetUp(). Without this check the
        // logon would go ahead on a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        NBRegisterBulkDialogEntries();
        LogOnAsAdministrator();
    }

    // Answers the file dialogs with queued names.
    CNBDesktopServicesRecorder m_files;
    // Holds the steps for the dialogs to come. Each queued function serves one dialog, in the
    // order of queueing, so the order must match that in which the dialogs open.
    CNBScriptedModalRunner m_runner;
};

TEST_F(BulkChangeTest, AFindThatMatchesNothingShowsAnEmptyFindResult) {
    std::vector<int32_t> ids;
    // One issue is added so that the empty result below comes from the search and not from a
    // project without issues.
    ASSERT_TRUE(AddIssues(*m_admin, {Unique("needle ")}, ids)) << m_admin->Failure();
    const std::string nothing = Unique("no issue holds this ");
    // Has to be queued before QuickFind(), which opens the dialog and waits in it.
    m_runner.Queue([&](QDialog& find) {
        TypeInto(&find, CFindDefectDlg::kIdSearchText, nothing.c_str());
        KeyClick(NBFindControl(&find, CFindDefectDlg::kIdSearchText), Qt::Key_Return);
    });
    Doc().QuickFind();
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{"Find Defects"});
    // The list shows the find results, and they are empty.
    EXPECT_EQ(m_client->m_pLists->m_created, std::vector<int32_t>{kItemKindDefect});
    EXPECT_EQ(Doc().GetUserDisplaySettings()->GetFilterID(kItemKindDefect), -2);
    EXPECT_TRUE(ListedIssues().empty());
    EXPECT_TRUE(Boxes().empty()) << Boxes().back();
}

TEST_F(BulkChangeTest, RenumberingIntoAUsedNumberChangesNoNumber) {
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*m_admin, {Unique("holds "), Unique("moves ")}, ids))
        << m_admin->Failure();
    int32_t start = Doc().LoadRenumber();
    ASSERT_GT(start, 0);
    // Kept because start is passed by reference and the dialog writes the chosen number into it.
    const int32_t taken = start;
    CElectronicSignature signature;
    // Return with nothing typed accepts the number on offer, so start must come back unchanged.
    m_runner.Queue([](QDialog& renumber) {
        KeyClick(NBFindControl(&renumber, CRenumberDefectsDlg::kIdNumber), Qt::Key_Return);
    });
    ASSERT_TRUE(NBRunRenumberDefectsDlg(Doc(), nullptr, start, signature));
    EXPECT_EQ(start, taken);
    EXPECT_EQ(signature.GetReservedB(), kSignedOperationRenumber);
    // From here on the first issue holds the number, which is what makes the second attempt
    // collide.
    ASSERT_TRUE(Doc().RenumberDefects(NBIdList({ids[0]}).get(), start, true, &signature));
    SIssue holder;
    SIssue mover;
    ASSERT_TRUE(m_admin->GetIssue(ids[1], mover)) << m_admin->Failure();
    const int32_t moverBefore = mover.number;

    // The second issue into the first one's number.
    start = 1;
    // The dialog now starts from 1 and the typed number replaces it. If LoadRenumber() had offered
    // 57, then 57 is typed and start becomes 57 again.
    m_runner.Queue([&](QDialog& renumber) {
        TypeInto(&renumber, CRenumberDefectsDlg::kIdNumber, std::to_string(taken).c_str());
        KeyClick(NBFindControl(&renumber, CRenumberDefectsDlg::kIdNumber), Qt::Key_Return);
    });
    ASSERT_TRUE(NBRunRenumberDefectsDlg(Doc(), nullptr, start, signature));
    // The refusal is judged by the message box and by the numbers read back, not by the return
    // value.
    Doc().RenumberDefects(NBIdList({ids[1]}).get(), start, true, &signature);
    // The server's status title, then its text.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Renumber values already in use."), std::string::npos) << Boxes()[0];
    // Both issues are fetched again over the other connection, so the comparison uses the server's
    // numbers and not the ones read earlier.
    ASSERT_TRUE(m_admin->GetIssue(ids[0], holder)) << m_admin->Failure();
    ASSERT_TRUE(m_admin->GetIssue(ids[1], mover)) << m_admin->Failure();
    EXPECT_EQ(holder.number, taken);
    EXPECT_EQ(mover.number, moverBefore);
}

TEST_F(BulkChangeTest, ALockedIssueOpensTheErrorListWhoseSaveAsKeepsTheText) {
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*m_admin, {Unique("bulk free "), Unique("bulk held ")}, ids))
        << m_admin->Failure();
    const std::string holderLogin = Unique("holder");
    ASSERT_TRUE(m_admin->AddUserLikeMe(holderLogin, "pass-" + holderLogin)) << m_admin->Failure();
    // A separate account, because the lock has to belong to somebody other than the user who makes
    // the bulk change.
    std::unique_ptr<CClient> holder = LogOn(holderLogin, "pass-" + holderLogin);
    std::unique_ptr<CNBRequest> held;
    // Fetching with true takes the lock. The holder stays logged on until the last line of the
    // test, so the issue is still held while the bulk change runs.
    ASSERT_NE(holder->FetchIssue(ids[1], true, held), nullptr) << holder->Failure();

    const std::string path = m_prefs.Path("errors.txt");
    m_files.QueueFileName(QString::fromStdString(path));
    int32_t priority = 0;
    m_runner.Queue([&](QDialog& sheet) {
        auto* priorities = qobject_cast<CNBDropdownDataMenu*>(
            NBFindControl(&sheet, BulkChangeGeneralPage::kIdPriority));
        // Index 2 is used next, so there must be at least three entries, two of which stand for no
        // real priority.
        ASSERT_GT(priorities->count(), 2);
        // Past "<Do not change>" and "<not set>".
        priorities->setCurrentIndex(2);
        // Read from the menu, so the test does not depend on the ids the project gives its
        // priorities.
        priority = priorities->GetSelectedId();
        qobject_cast<QPushButton*>(NBFindControl(&sheet, BulkChangeSheet::kIdOk))->click();
    });
    std::string shown;
    // Second in the queue, for the message list that follows the sheet. The cast is unchecked and
    // relies on that order.
    m_runner.Queue([&](QDialog& messages) {
        shown = static_cast<CBulkChangeMessages&>(messages).GetText().GetText();
        qobject_cast<QPushButton*>(NBFindControl(&messages, CBulkChangeMessages::kIdSaveAs))
            ->click();
        // Ends the dialog once the text has been saved, so that NBRunBulkChange() can return.
        messages.accept();
    });
    // The answer to the confirmation box, queued ahead because the box comes up within the call
    // below.
    m_client->m_boxes.QueueAnswer(kIdOk);
    ASSERT_TRUE(NBRunBulkChange(Doc(), *NBIdList({ids[0], ids[1]}), nullptr));

    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"Bulk Field Changes", "Bulk Change Warnings and Errors"}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{BulkChangeSheet::kConfirmText});
    EXPECT_NE(shown.find("locked by another user"), std::string::npos) << shown;
    // Binary mode keeps line ends as written, so the comparison with the shown text is byte for
    // byte.
    std::ifstream saved(path, std::ios::binary);
    // The extra parentheses around the first argument are needed; without them this line would
    // declare a function.
    const std::string bytes((std::istreambuf_iterator<char>(saved)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, shown);
    // The free issue changed, the held one did not.
    std::unique_ptr<CNBRequest> freeAnswer;
    // Fetched with false, so this reading does not ask for a lock of its own.
    const auto* freeIssue = m_admin->FetchIssue(ids[0], false, freeAnswer);
    ASSERT_NE(freeIssue, nullptr) << m_admin->Failure();
    EXPECT_EQ(static_cast<const CDefect&>(*freeIssue->m_item.Get()).GetPriorityID(), priority);
    EXPECT_TRUE(holder->LogOff()) << holder->Failure();
}

}  // namespace nb_bulk_change_test
