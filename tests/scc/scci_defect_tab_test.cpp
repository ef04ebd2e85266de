// The issue window's Source Code tab against both servers as make run
// starts them, offscreen, with CVS configured as a person configures it over
// a real cvs repository (local root): files attached through the attach
// dialog, a file outside the working copy that a second client saved, a
// commit with its fix event, a detach, the save, and what the second client
// then reads; and an unreachable repository told once until the sheet saves.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/issues/defect_view_window.h"
#include "client/issues/event_dlg.h"
#include "client/scc/configure_scci_options_page.h"
#include "client/scc/configure_scci_sheet.h"
#include "client/scc/scc_attach_dialog.h"
#include "client/scc/scc_checkin_dialog.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_detach_dialog.h"
#include "client/scc/scc_entries.h"
#include "client/scc/scci_defect_tab.h"
#include "client/scc/scci_defect_tab_list.h"
#include "client/scc/tools/cvs_api.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/scc_controller_table.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/keyboard_modifiers.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/scc_file_record.h"
#include "model/workflow/workflow.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/scc_setup.h"
#include "tests/support/temp_folder.h"

namespace scci_defect_tab_server_test {

// Drives the Source Code tab in client A's window while client B prepares the issues and reads
// back what was stored. SetUp lays out the registry hives, a CVS repository with a working copy
// and the stored login before A logs on, because the controller is made from them after the logon.
// Modal dialogs are answered by steps queued on m_runner before the call that opens them, and
// AllStepsTaken then confirms that they ran. The derived fixture changes just the repository named
// in the login, to one that is missing.
void Click(QDialog& dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class SccDefectTabServerTest : public NBTwoClientWindowSuite {
protected:
    SccDefectTabServerTest() : NBTwoClientWindowSuite("scctab") {}
    void RegisterWindows() override {
        NBRegisterIssueWindows();
        // The page creator and the controller factory, as the client program installs them.
        m_previousFactory = NBSetSCCControllerFactory({});
        // Runs after the former factory was taken out above, since it installs its own and
        // TearDown has to put the former one back.
        NBRegisterSourceControlEntries();
    }

    void SetUp() override {
        ASSERT_TRUE(m_userHive.Ok() && m_machineHive.Ok());
        ASSERT_TRUE(m_repo.Ok()) << m_repo.Error();
        m_wc = m_repo.CheckOut("wc");
        ASSERT_FALSE(m_wc.empty()) << m_repo.Error();
        // The login marker and the reachable flag belong to the process, not to a test, so a state
        // left by an earlier one is cleared before A connects.
        CNBCvsApi::ResetLoginInProgress();
        NBSetSCCProviderReachable(true);
        // The hive has to name the provider before the logon; without a local provider the
        // document gets no controller.
        ASSERT_TRUE(NBNameLocalSCCProvider("CVS", m_wc));
        // The Administrator's own login names the repository before A logs on.
        {
            nb_record_road_client::CClient admin;
            ASSERT_TRUE(
                admin.ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
                << admin.Failure();
            // The helper answers with an error text, so an empty string means success. Database()
            // is virtual and is called from SetUp rather than the constructor, so the derived
            // fixture's repository is the one stored.
            ASSERT_EQ(NBStoreSCCLogin(admin, {"", "", m_wc, Database()}), "");
            ASSERT_TRUE(admin.LogOff()) << admin.Failure();
        }
        // Set just before the base SetUp. If an assertion above fails, TearDown skips the base
        // part that never began; if the base SetUp fails halfway, its teardown still runs.
        m_bWindowSuiteSetUp = true;
        NBTwoClientWindowSuite::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is asked for
        // here before the document is used.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NE(Doc().GetSCCController(), nullptr);
        const CWorkflow* workflow = Doc().GetWorkflow();
        ASSERT_NE(workflow, nullptr);
        // The event is found by name and kept by record id, since the project part and the final
        // check on the stored event both refer to the id.
        const CEventDefinition* comment = workflow->GetEventList()->FindByName("Comment");
        ASSERT_NE(comment, nullptr);
        m_nFixEvent = comment->GetRecordID();
        // The two paths carry a trailing slash here, while the attach dialog's tree shows them
        // without it: the second appears as Wc("sub").
        ASSERT_TRUE(NBSaveSCCProjectPart(Doc(), kSCCProviderCVS, m_wc, {m_wc + "/", m_wc + "/sub/"},
                                         m_nFixEvent));
        // Boxes shown during the setup are dropped, so Shown() reports just what the test itself
        // causes.
        m_client->m_boxes.Clear();
    }
    void TearDown() override {
        if (m_bWindowSuiteSetUp) {
            NBTwoClientWindowSuite::TearDown();
        }
        // The page creator, dialog entries, factory, modifiers query and reachable flag are
        // global, so they are reset even when SetUp stopped early.
        NBSetDefectSourceCodePageCreator({});
        NBGetDialogEntries() = CNBDialogEntries();
        NBSetSCCControllerFactory(m_previousFactory);
        NBSetKeyboardModifiersQuery({});
        NBSetSCCProviderReachable(true);
    }

    // The root the stored login names.
    virtual std::string Database() const { return m_repo.Root(); }

    // Gives the full path, which is also the form in which the tab lists a file and the issue
    // stores its name.
    std::string Wc(const std::string& name) const { return m_wc + "/" + name; }

    // B saves the issue with these source files added (name, fixed revision).
    void SaveFilesAsB(int32_t id, const std::vector<std::pair<std::string, std::string>>& files) {
        // Locked before the fetch, so the copy edited below starts from a state that no other
        // client can change in the meantime.
        ASSERT_TRUE(m_b.LockRecord(kItemKindDefect, id)) << m_b.Failure();
        std::unique_ptr<CNBRequest> answer;
        // The fetched issue belongs to answer and is const, so the files are added to a copy, and
        // answer has to live until that copy is made.
        const auto* fetched =
            dynamic_cast<const CDefect*>(m_b.GetRecord(kItemKindDefect, id, answer));
        ASSERT_NE(fetched, nullptr) << m_b.Failure();
        std::unique_ptr<CDefect> issue = fetched->CreateCopy();
        for (const auto& [name, revision] : files) {
            auto record = std::make_unique<SCCFileRecord>();
            record->SetFileName(name.c_str());
            record->SetRevisionFixed(revision.c_str());
            issue->AddSCCFile(std::move(record));
        }
        ASSERT_TRUE(m_b.SaveRecord(kItemKindDefect, std::move(issue))) << m_b.Failure();
        // Given back so that B's lock does not stand in the way when A opens the issue for
        // editing.
        ASSERT_TRUE(m_b.UnlockRecord(kItemKindDefect, id)) << m_b.Failure();
    }

    // A's window on the issue with its Source Code page shown.
    CSCCIDefectTab* OpenTab(int32_t id, int16_t mode, CDefectViewWindow** opened = nullptr) {
        auto* window = dynamic_cast<CDefectViewWindow*>(OpenIssue(mode, {id}));
        if (window == nullptr) {
            return nullptr;
        }
        if (opened != nullptr) {
            *opened = window;
        }
        auto* tab = qobject_cast<CSCCIDefectTab*>(window->View().GetSourceCodePage());
        if (tab == nullptr) {
            return nullptr;
        }
        CCustomTabCtrl* tabs = window->View().GetTabCtrl();
        // The page's position is looked up rather than assumed, so the helper does not depend on
        // which other tabs the window has.
        for (int32_t page = 0; page < tabs->GetItemCount(); ++page) {
            if (tabs->GetPage(page) == tab) {
                window->View().SelectTab(page);
            }
        }
        // Lets the work posted by the page change run before a caller reads the rows.
        QApplication::processEvents();
        return tab;
    }

    // Collects the names in column 0 from top to bottom, so comparing the result with a vector
    // checks the order as well as the contents.
    static std::vector<std::string> Rows(CSCCIDefectTab& tab) {
        std::vector<std::string> rows;
        for (int32_t row = 0; row < tab.GetList()->GetItemCount(); ++row) {
            rows.push_back(tab.GetList()->GetItemText(row, 0).GetText());
        }
        return rows;
    }
    // Gives the first row with exactly this name, or -1 if there is none; the detach check relies
    // on the -1.
    static int32_t RowOf(CSCCIDefectTab& tab, const std::string& name) {
        const std::vector<std::string> rows = Rows(tab);
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row] == name) {
                return static_cast<int32_t>(row);
            }
        }
        return -1;
    }
    // Exactly the row of the name selected, as a click does.
    static void SelectOnly(CSCCIDefectTab& tab, const std::string& name) {
        const int32_t row = RowOf(tab, name);
        ASSERT_GE(row, 0) << name;
        CSCCIDefectTabListCtrl* list = tab.GetList();
        // ClearAndSelect drops the former selection, and Rows widens the single index to its whole
        // row.
        list->selectionModel()->select(
            list->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
    }
    static bool Enabled(CSCCIDefectTab& tab, int32_t id) { return tab.GetButton(id)->isEnabled(); }
    std::vector<std::string> Shown() const { return m_client->m_boxes.WindowTexts(); }

    // The hive folders must stay ahead of the two scoped variables: members are initialised in the
    // order of declaration, and the variables read the folders' roots.
    NBTempFolder m_userHive;
    NBTempFolder m_machineHive;
    NBScopedEnv m_userEnv{kNBRegistryUserEnv, m_userHive.Root()};
    NBScopedEnv m_machineEnv{kNBRegistryMachineEnv, m_machineHive.Root()};
    NBCvsRepository m_repo;
    std::string m_wc;
    int32_t m_nFixEvent = 0;
    CNBScriptedModalRunner m_runner;

private:
    CNBSCCControllerFactory m_previousFactory;
    bool m_bWindowSuiteSetUp = false;
};

TEST_F(SccDefectTabServerTest, AttachCommitWithFixDetachAndSaveReachTheSecondClient) {
    // The file has to be under CVS control before the attach dialog opens, or the dialog would not
    // offer it.
    ASSERT_TRUE(m_repo.AddFile(m_wc, "c.c", "int c;\n")) << m_repo.Error();
    const std::string outside = m_repo.Path("elsewhere/x.c");
    const int32_t id = AddIssue("Parser crash");
    ASSERT_NE(id, 0) << m_b.Failure();
    // An earlier fix of a.c, and a file outside the working copy.
    ASSERT_NO_FATAL_FAILURE(SaveFilesAsB(id, {{outside, ""}, {Wc("a.c"), "1.1.1.1"}}));

    CDefectViewWindow* window = nullptr;
    CSCCIDefectTab* tab = OpenTab(id, kItemModeEdit, &window);
    ASSERT_NE(tab, nullptr);
    // B added the outside file first, yet a.c leads: files the provider controls are listed above
    // the others.
    EXPECT_EQ(Rows(*tab), (std::vector<std::string>{Wc("a.c"), outside}));

    // c.c from the working copy's folder, b.c from sub, through the attach dialog.
    std::vector<std::string> chosen;
    std::vector<std::string> folders;
    std::vector<std::string> offered;
    // Queued ahead of OnAttach, which runs the dialog modally and returns after it has closed. The
    // vectors are captured by reference, so they can be checked once the dialog is gone.
    m_runner.Queue([&](QDialog& dialog) {
        auto* tree = qobject_cast<QTreeWidget*>(NBFindControl(&dialog, CSCCIAttachDialog::kIdTree));
        auto* files =
            qobject_cast<QListWidget*>(NBFindControl(&dialog, CSCCIAttachDialog::kIdProjectFiles));
        ASSERT_TRUE(tree != nullptr && files != nullptr);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            folders.push_back(tree->topLevelItem(i)->text(0).toStdString());
        }
        for (const auto& [folder, file] : {std::pair<std::string, std::string>{m_wc, "c.c"},
                                           std::pair<std::string, std::string>{Wc("sub"), "b.c"}}) {
            const QList<QTreeWidgetItem*> found =
                tree->findItems(QString::fromStdString(folder), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << folder;
            // Choosing the folder refills the file list, so the files are read after this.
            tree->setCurrentItem(found.front());
            // The offer is recorded in the first round, before anything is added. It includes a.c
            // although the issue already has that file.
            if (file == "c.c") {
                for (int i = 0; i < files->count(); ++i) {
                    offered.push_back(files->item(i)->text().toStdString());
                }
            }
            const QList<QListWidgetItem*> listed =
                files->findItems(QString::fromStdString(file), Qt::MatchExactly);
            ASSERT_EQ(listed.size(), 1) << file;
            // Clears any selection first, so Add takes over this one file.
            files->clearSelection();
            listed.front()->setSelected(true);
            Click(dialog, CSCCIAttachDialog::kIdAdd);
        }
        auto* attach =
            qobject_cast<QListWidget*>(NBFindControl(&dialog, CSCCIAttachDialog::kIdAttachFiles));
        ASSERT_NE(attach, nullptr);
        for (int i = 0; i < attach->count(); ++i) {
            chosen.push_back(attach->item(i)->text().toStdString());
        }
        Click(dialog, CSCCIAttachDialog::kIdOk);
    });
    tab->OnAttach();
    // If the dialog had not opened, its step would still be waiting and the vectors would be
    // empty.
    ASSERT_TRUE(m_runner.AllStepsTaken());
    // The configured paths' tree, and the working copy's files for its folder.
    EXPECT_EQ(folders, (std::vector<std::string>{m_wc, Wc("sub")}));
    EXPECT_EQ(offered, (std::vector<std::string>{"a.c", "c.c"}));
    EXPECT_EQ(chosen, (std::vector<std::string>{Wc("c.c"), Wc("sub/b.c")}));
    // Controlled files go on top, the last attached first; the outside file stays last.
    EXPECT_EQ(Rows(*tab), (std::vector<std::string>{Wc("sub/b.c"), Wc("c.c"), Wc("a.c"), outside}));
    for (const std::string& name : {Wc("sub/b.c"), Wc("c.c")}) {
        const int32_t row = RowOf(*tab, name);
        EXPECT_STREQ(tab->GetList()->GetItemText(row, tab->GetLockedByColumn()).GetText(), "")
            << name;
        EXPECT_FALSE(tab->GetList()->IsFileUnavailable(row)) << name;
    }

    // The outside file is grey: nothing that touches the file is offered for it.
    EXPECT_TRUE(tab->GetList()->IsFileUnavailable(RowOf(*tab, outside)));
    ASSERT_NO_FATAL_FAILURE(SelectOnly(*tab, outside));
    for (const int32_t button : {kSCCTabIdGet, kSCCTabIdView, kSCCTabIdCheckIn}) {
        EXPECT_FALSE(Enabled(*tab, button)) << button;
    }
    EXPECT_TRUE(Enabled(*tab, kSCCTabIdDetach));
    // The same buttons on a controlled file. Their being enabled here shows that the outside file
    // itself disabled them, not a missing connection.
    ASSERT_NO_FATAL_FAILURE(SelectOnly(*tab, Wc("a.c")));
    for (const int32_t button : {kSCCTabIdGet, kSCCTabIdView, kSCCTabIdCheckIn}) {
        EXPECT_TRUE(Enabled(*tab, button)) << button;
    }

    // a.c edited and committed with "Check in && Fix": the fix event opens with the comment.
    WriteWholeFile(Wc("a.c"), "int a = 2;\n");
    const std::string comment = "Parser no longer crashes on empty input";
    std::string eventNotes;
    // One OnCheckIn opens two dialogs, the check-in first and the fix event after it, so the two
    // steps are queued in that order.
    m_runner.Queue([&](QDialog& dialog) {
        auto* edit =
            qobject_cast<QPlainTextEdit*>(NBFindControl(&dialog, CSCCICheckinDialog::kIdComment));
        ASSERT_NE(edit, nullptr);
        edit->setPlainText(QString::fromStdString(comment));
        Click(dialog, CSCCICheckinDialog::kIdCheckinFix);
    });
    m_runner.Queue([&](QDialog& dialog) {
        auto* notes = qobject_cast<CNBSpellEdit*>(NBFindControl(&dialog, kIdEventNotes));
        ASSERT_NE(notes, nullptr);
        // The notes are read before OK closes the dialog; they should already hold the check-in
        // comment without anybody typing it again.
        eventNotes = notes->toPlainText().toStdString();
        Click(dialog, kIdEventOk);
    });
    tab->OnCheckIn();
    ASSERT_TRUE(m_runner.AllStepsTaken());
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());
    EXPECT_EQ(eventNotes, comment);
    const int32_t fixedRow = RowOf(*tab, Wc("a.c"));
    EXPECT_STREQ(tab->GetList()->GetItemText(fixedRow, tab->GetRevisionColumn()).GetText(),
                 "1.1.1.1, 1.2");
    EXPECT_STRNE(tab->GetList()->GetItemText(fixedRow, tab->GetTimestampColumn()).GetText(), "");
    // This is the window's own issue, not yet saved, so the checks here cover what the commit
    // changed on the client.
    CDefect* shown = window->View().GetDefect();
    ASSERT_NE(shown, nullptr);
    const SCCFileRecord* fixed = shown->GetSCCFileList().FindFileByName(Wc("a.c").c_str());
    ASSERT_NE(fixed, nullptr);
    EXPECT_STREQ(fixed->GetRevisionFixed().GetText(), "1.1.1.1, 1.2");
    ASSERT_TRUE(fixed->GetDateFixed().IsSet());
    // Kept for comparison with the stored issue: the server must hand back the time A recorded,
    // not one of its own.
    const time_t fixedAt = fixed->GetDateFixed().ToTimeT();

    // c.c detached, confirmed in the detach dialog.
    ASSERT_NO_FATAL_FAILURE(SelectOnly(*tab, Wc("c.c")));
    m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCIDetachDialog::kIdYes); });
    tab->OnDetach();
    ASSERT_TRUE(m_runner.AllStepsTaken());
    EXPECT_EQ(RowOf(*tab, Wc("c.c")), -1);

    // Saving closes the window, and the tab goes with it. The QPointer turns null at that point,
    // while the plain window and tab pointers must not be used any more.
    QPointer<CDefectViewWindow> alive(window);
    window->View().OnDefectSaveButton();
    // A window closed with deleteLater waits for its DeferredDelete event, which an ordinary
    // processEvents call at this level may leave in the queue, so that kind is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << testing::PrintToString(Shown());
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());

    // B's fetch (62): the files with their revisions and time, the fix event, c.c gone.
    std::unique_ptr<CDefect> stored = Stored(id);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    std::set<std::string> names;
    SCCFileList& files = stored->GetSCCFileList();
    for (ArrayIndexT i = 1; i <= files.GetCount(); ++i) {
        // The stored list can hold records marked as deleted, and those do not count as files of
        // the issue.
        if (!files.GetAt(i)->IsDeleted()) {
            names.insert(files.GetAt(i)->GetFileName().GetText());
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{Wc("a.c"), Wc("sub/b.c"), outside}));
    const SCCFileRecord* storedFix = files.FindFileByName(Wc("a.c").c_str());
    ASSERT_NE(storedFix, nullptr);
    EXPECT_STREQ(storedFix->GetRevisionFixed().GetText(), "1.1.1.1, 1.2");
    EXPECT_EQ(storedFix->GetDateFixed().ToTimeT(), fixedAt);
    const SCCFileRecord* attached = files.FindFileByName(Wc("sub/b.c").c_str());
    ASSERT_NE(attached, nullptr);
    // Attaching alone records no fix, so the revision stays empty.
    EXPECT_STREQ(attached->GetRevisionFixed().GetText(), "");
    // B created the issue without events, so the single one comes from the check-in; attaching and
    // detaching added none. Events count from 1.
    ASSERT_EQ(stored->GetEventCount(), 1);
    EXPECT_EQ(stored->GetEvent(1)->GetEventDefinitionID(), m_nFixEvent);
    EXPECT_EQ(std::string(stored->GetEvent(1)->GetNotes().GetText()), comment);
}

// The stored login names a repository that is not there.
class SccUnreachableTabServerTest : public SccDefectTabServerTest {
protected:
    // SetUp still checks out a working copy from the real root, and just the stored login points
    // elsewhere. Files therefore look controlled locally while the provider cannot reach its
    // repository.
    std::string Database() const override { return m_repo.Path("missing"); }
};

TEST_F(SccUnreachableTabServerTest, TheProviderIsReportedUnreachableOnceUntilTheSheetSaves) {
    // This is the start of the message. The checks compare it as a prefix, so whatever text
    // follows is left open.
    const std::string unreachable =
        "Nimbra is unable to connect to the configured SCC provider, so the Source Code tab "
        "will not be updated.\n";
    // Three issues for three stages: the first is reported, the second stays silent, and the third
    // is reported again after the sheet has saved.
    std::vector<int32_t> ids;
    for (const char* summary : {"First", "Second", "Third"}) {
        const int32_t id = AddIssue(summary);
        ASSERT_NE(id, 0) << m_b.Failure();
        ASSERT_NO_FATAL_FAILURE(SaveFilesAsB(id, {{Wc("a.c"), "1.1"}}));
        ids.push_back(id);
    }
    CSCCIDefectTab* first = OpenTab(ids[0], kItemModeView);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(Shown().size(), 1u) << testing::PrintToString(Shown());
    // rfind starting at position 0 can match nowhere but at the very beginning, so a result of 0
    // means that the box starts with this text.
    EXPECT_EQ(Shown()[0].rfind(unreachable, 0), 0u) << Shown()[0];
    // The issue's files still show.
    EXPECT_EQ(Rows(*first), std::vector<std::string>{Wc("a.c")});

    CSCCIDefectTab* second = OpenTab(ids[1], kItemModeView);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Rows(*second), std::vector<std::string>{Wc("a.c")});
    // The boxes were not cleared in between, so the count stays 1 if the second issue added none.
    EXPECT_EQ(Shown().size(), 1u) << testing::PrintToString(Shown());

    // The sheet saves a changed template; the next issue tries again.
    m_runner.Queue([](QDialog& dialog) {
        // The cast is unchecked: the step relies on the configuration sheet being the next modal
        // dialog to open.
        auto& sheet = static_cast<CConfigureSCCISheet&>(dialog);
        // The template page is found by comparing pointers and made active before its text is
        // edited.
        for (int32_t i = 0; i < sheet.GetPageCount(); ++i) {
            if (sheet.GetPage(i) == sheet.GetTemplatePage()) {
                sheet.SetActivePage(i);
            }
        }
        sheet.GetTemplatePage()->GetTemplateEdit()->SetText(CNBString("Fixes %DNUM%"));
        sheet.GetOkButton()->click();
    });
    NBGetDialogEntries().m_configureSCCISheet(Doc());
    ASSERT_TRUE(m_runner.AllStepsTaken());
    // Cleared so that the one box expected below can come from the third issue alone.
    m_client->m_boxes.Clear();
    CSCCIDefectTab* third = OpenTab(ids[2], kItemModeView);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(Shown().size(), 1u) << testing::PrintToString(Shown());
    EXPECT_EQ(Shown()[0].rfind(unreachable, 0), 0u) << Shown()[0];
}

}  // namespace scci_defect_tab_server_test
