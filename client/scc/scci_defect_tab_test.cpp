// The issue window's Source Code page without a server: an issue of the
// cache in its window, the document's controller over the scripted
// provider library, whose status words decide the rows and the buttons.
#include "client/scc/scci_defect_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_view_window.h"
#include "client/issues/issue_window_test_suite.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_entries.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scci_defect_tab_list.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/scc_controller_table.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/keyboard_modifiers.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/wire/message_factory.h"
#include "messages/items/item_messages.h"
#include "messages/message_registry.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/items/scc_file_record.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_scc_provider.h"

namespace scci_defect_tab_test {

// Status words as the provider answers them.
constexpr int32_t kControlled = 0x1;
// The words differ only in their bits: 0x5 is 0x1 plus 0x4, 0xD adds 0x8 to that, and 0x1003 is
// 0x1 with 0x1000 and 0x2. All of them keep the 0x1 of kControlled, so a file with any of these
// words is listed among the controlled rows, while status 0 is not.
constexpr int32_t kOutByMe = 0x1003;
constexpr int32_t kOutByOther = 0x5;
constexpr int32_t kOutExclusiveByOther = 0xD;

// One file of an issue as a test describes it. The name is a borrowed pointer that Cache reads
// during its call only, so it may point into a temporary string of the calling statement.
struct File {
    const char* name;
    // Zero is not the same as -1: Cache hands a zero to the provider as an answer, and for -1 it
    // tells the provider nothing. The row turns grey in both cases.
    int32_t status;  // -1: the provider does not know it
};

// Each test follows the same order: Open makes the document and its controller, Cache stores an
// issue in that document and scripts the provider's statuses, and OpenTab shows the issue and
// hands back its page. Much of what SetUp changes is process-wide, so TearDown has to put it back
// for the tests that follow.
class SCCIDefectTabTest : public NBIssueWindowSuite<> {
protected:
    void SetUp() override {
        NBIssueWindowSuite<>::SetUp();
        ASSERT_TRUE(m_machine.Ok());
        m_provider = std::make_unique<CNBTestSccProvider>(NB_TEST_SCC_PROVIDER);
        // The capability word belongs to the provider's script, so a test that calls Reset on the
        // provider has to set it again before it opens a document.
        m_provider->SetCapabilities(0x80);
        // Installing an empty factory returns the one in force before. It is kept until TearDown,
        // and it must be taken before the registration below, which runs with no factory left over
        // from an earlier test.
        m_previousFactory = NBSetSCCControllerFactory({});
        // As a fresh process has it until the program's start registers
        // source control.
        NBSetSCCProviderReachable(false);
        NBRegisterSourceControlEntries();
    }
    // The base class goes first, while the provider and the registrations are still in place, and
    // the provider is dropped last. In between, the process-wide hooks return to neutral values:
    // no modifiers query, the provider reachable, the earlier factory, no page creator and an
    // empty set of dialog entries.
    void TearDown() override {
        NBIssueWindowSuite<>::TearDown();
        NBSetKeyboardModifiersQuery({});
        NBSetSCCProviderReachable(true);
        NBSetSCCControllerFactory(m_previousFactory);
        NBSetDefectSourceCodePageCreator({});
        NBGetDialogEntries() = CNBDialogEntries();
        m_provider.reset();
    }
    // The suite's hook for letting go of the document; the fixture owns it, so a reset is enough.
    void CloseDocument() override { m_document.reset(); }

    // A project whose user has every right but those denied; kind -1: no
    // source control.
    void Open(int32_t kind, std::vector<int32_t> denied = {}, const char* database = "/db") {
        // Assigning here destroys the document of an earlier Open. Windows are built on a
        // reference to the document, so a test that opens several in a loop calls CloseWindows at
        // the end of each pass, before the next Open.
        m_document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBLookup& lookup = logon.m_lookup.Make();
        auto labels = CFieldDisplayNameList::CreateDefaults();
        labels->AddLabel(kLabelIdNotSet, "<not set>");
        // The lookup is given raw pointers, the labels through release() and the field definitions
        // straight from new, so nothing in this function deletes either list.
        lookup.SetLabels(labels.release(), true);
        auto* fields = new CNBFieldDefinitionList;
        AddFixedIssueFieldDefinitions(*fields);
        lookup.SetFieldDefinitions(fields, true);
        logon.m_options.Make();
        CUserDisplaySettings& settings = logon.m_displaySettings.Make();
        settings.SetSccUserName("alice");
        settings.SetSccProjectName("$/Proj");
        settings.SetSccDatabasePath(database);
        CAdvDynamicArray& deniedCommands = logon.m_deniedCommands.Make(4);
        for (const int32_t right : denied) {
            deniedCommands.AddUnique(right);
        }
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        logon.m_fieldSecurity.Make();
        // A fatal assertion can only be used in a function returning void, which is why Open hands
        // its result over in m_document instead of returning it.
        ASSERT_TRUE(m_document->OpenDocument(1, logon, nullptr));
        // With kind -1 the block is skipped and the document stays without a controller. Otherwise
        // the scripted library is registered under the name derived from the kind, below the
        // test's own machine root, and this has to happen before the controller is created, since
        // the controller looks for its provider there.
        if (kind >= 0) {
            const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kind);
            ASSERT_TRUE(CNBTestSccProvider::Register(m_machine.Root(), name.GetText(),
                                                     NB_TEST_SCC_PROVIDER));
            m_document->CreateSCCController(kind);
            ASSERT_NE(m_document->GetSCCController(), nullptr);
        }
    }

    // The issue's files with their statuses, in the issue's order.
    CDefect* Cache(int32_t id, const std::vector<File>& files) {
        // Builds the issue and gives it to the document. The returned pointer is only borrowed and
        // is good for as long as the document keeps the issue.
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(id);
        issue->SetDefectNum(id);
        issue->SetSummary("Crash on start");
        for (const File& file : files) {
            auto record = std::make_unique<SCCFileRecord>();
            record->SetFileName(file.name);
            // Every file starts with revision 1.1; the tests of the revision column and of
            // check-in count on this value.
            record->SetRevisionFixed("1.1");
            issue->AddSCCFile(std::move(record));
            if (file.status >= 0) {
                m_provider->SetStatus(file.name, file.status);
            }
        }
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        CDefect* raw = issue.get();
        m_document->StoreCachedItem(kItemKindDefect, std::move(issue));
        return raw;
    }

    // The issue's window in the mode, its Source Code page shown.
    CSCCIDefectTab* OpenTab(int32_t id, int32_t mode = kItemModeEdit) {
        // Expects the issue to be in the document's cache already, because Setup is given the
        // record found there. The function returns a pointer and so cannot use fatal assertions;
        // it reports a missing page with EXPECT_NE, and callers check the result with ASSERT_NE
        // before using it.
        auto* window = new CDefectViewWindow(*m_document);
        EXPECT_TRUE(window->Open());
        auto* list = new CAdvDynamicArray(4);
        list->AppendItem(static_cast<ListValue>(id));
        window->SetExtraData(nullptr);
        window->Setup(*m_document, mode, list, 1, true,
                      m_document->FindCachedItem(kItemKindDefect, id));
        m_document->GetWindowManager()->AddWindow(window);
        // The cast yields null both when the view has no such page and when the page is of another
        // type, so one check covers both.
        auto* tab = qobject_cast<CSCCIDefectTab*>(window->View().GetSourceCodePage());
        EXPECT_NE(tab, nullptr);
        if (tab != nullptr) {
            CCustomTabCtrl* tabs = window->View().GetTabCtrl();
            // The page's index is not fixed, so it is found by comparing the page pointers.
            for (int32_t page = 0; page < tabs->GetItemCount(); ++page) {
                if (tabs->GetPage(page) == tab) {
                    window->View().SelectTab(page);
                }
            }
            // Selecting the page may have filled it already. The check avoids a second fill, which
            // would ask the provider about the files again.
            if (!tab->IsFilled()) {
                tab->Fill();
            }
        }
        return tab;
    }

    // The file names in display order, top row first, read from the text of column 0.
    static std::vector<std::string> Rows(CSCCIDefectTab& tab) {
        std::vector<std::string> rows;
        for (int32_t row = 0; row < tab.GetList()->GetItemCount(); ++row) {
            rows.push_back(tab.GetList()->GetItemText(row, 0).GetText());
        }
        return rows;
    }
    // Changes one row and leaves the rest of the selection alone, as no Clear flag is passed; a
    // multiple selection is built by calling it once for each row. The Rows flag extends the
    // change from the one cell to its whole row.
    static void Select(CSCCIDefectTab& tab, int32_t row, bool selected) {
        CSCCIDefectTabListCtrl* list = tab.GetList();
        list->selectionModel()->select(
            list->model()->index(row, 0),
            (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                QItemSelectionModel::Rows);
    }
    static bool Enabled(CSCCIDefectTab& tab, int32_t id) { return tab.GetButton(id)->isEnabled(); }
    // Replaces the keyboard state with a fixed answer that stays in force until the next Hold or
    // until TearDown removes the query. Real key events play no part.
    static void Hold(Qt::KeyboardModifiers held) {
        NBSetKeyboardModifiersQuery([held] { return held; });
    }

    // The folder must be declared before m_machineEnv, whose initializer reads its root: members
    // are built in the order of declaration and destroyed in reverse, so the environment variable
    // is also restored before the folder goes.
    NBTempFolder m_machine;
    NBScopedEnv m_machineEnv{kNBRegistryMachineEnv, m_machine.Root()};
    std::unique_ptr<CNBTestSccProvider> m_provider;
    std::unique_ptr<CDBDoc> m_document;
    CNBSCCControllerFactory m_previousFactory;
};

// ---------------------------------------------------------------- rows

TEST_F(SCCIDefectTabTest, ControlledFilesGoOnTopInReverseAndOthersFollowGreyInOrder) {
    // The controlled files each enter at the top: a.c, then b.c above it, then c.c above both. The
    // others are appended, u1.c before u2.c. Status 0x5 still counts as controlled although
    // somebody else has the file out, while 0 is treated like an unknown file.
    Open(kSCCProviderStarTeam);
    Cache(7, {{"/p/u1.c", -1},
              {"/p/a.c", kControlled},
              {"/p/b.c", kOutByOther},
              {"/p/u2.c", 0},
              {"/p/c.c", kControlled}});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(Rows(*tab),
              (std::vector<std::string>{"/p/c.c", "/p/b.c", "/p/a.c", "/p/u1.c", "/p/u2.c"}));
    CSCCIDefectTabListCtrl* list = tab->GetList();
    const bool unavailable[] = {false, false, false, true, true};
    for (int32_t row = 0; row < 5; ++row) {
        EXPECT_EQ(list->IsFileUnavailable(row), unavailable[row]) << row;
    }
    // Row 5 is one past the last row; an index outside the list has to answer false.
    EXPECT_FALSE(list->IsFileUnavailable(5));
    // The grey rows show no lock holder even when a text was stored.
    list->SetItemText(3, tab->GetLockedByColumn(), "bob");
    // The text was stored in the item a moment ago, so an empty answer proves that the delegate
    // hides it while painting. The revision in column 1 is not hidden.
    auto* delegate = qobject_cast<CSCCIDefectTabListDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_TRUE(delegate->CellText(3, 3).isEmpty());
    EXPECT_EQ(delegate->CellText(3, 1), QString("1.1"));
    // Detaching a grey row takes it out of the unavailable list too.
    const size_t before = list->GetUnavailableFileCount();
    tab->DetachRow(3);
    EXPECT_EQ(list->GetUnavailableFileCount(), before - 1);
    // Detaching removes the row but keeps the record in the issue, marked as deleted, so the
    // lookup by name still finds it.
    const SCCFileRecord* detached =
        tab->GetView()->GetDefect()->GetSCCFileList().FindFileByName("/p/u1.c");
    ASSERT_NE(detached, nullptr);
    EXPECT_TRUE(detached->IsDeleted());
}

TEST_F(SCCIDefectTabTest, ADetachedFileTravelsWithTheIssuesSaveMarkedDeleted) {
    Open(kSCCProviderStarTeam);
    CDefect* cached = Cache(7, {{"/p/a.c", kControlled}, {"/p/b.c", kControlled}});
    // GetSCCFile counts from 1, so 41 goes to a.c and 42 to b.c. A record id is what makes these
    // two saved files, in contrast to c.c, which is added later without one.
    cached->GetSCCFile(1)->SetRecordID(41);
    cached->GetSCCFile(2)->SetRecordID(42);
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    // One saved file and one attached since the issue was read.
    m_provider->SetStatus("/p/c.c", kControlled);
    tab->AddFile("/p/c.c");
    for (const char* name : {"/p/b.c", "/p/c.c"}) {
        tab->DetachRow(tab->GetList()->FindFileRow(name));
    }
    EXPECT_EQ(Rows(*tab), (std::vector<std::string>{"/p/a.c"}));
    // Emptying and refilling shows that the detached files stay away because Fill skips deleted
    // records, not merely because their rows were removed.
    tab->ClearList();
    tab->Fill();
    EXPECT_EQ(Rows(*tab), (std::vector<std::string>{"/p/a.c"}));

    // The issue's save as the server reads it.
    CNBRequestSaveItemToZaziz save;
    save.m_nRecordKind = kItemKindDefect;
    save.m_item.Lend(tab->GetView()->GetDefect());
    std::unique_ptr<CNBReqBuffer> written;
    ASSERT_EQ(save.GetReqBuffer(&written), 0);
    CNBReqBuffer bytes;
    // LoadReceived answers how many bytes it took; anything other than the full length would mean
    // that the message was not read whole.
    ASSERT_EQ(bytes.LoadReceived(written->GetData(), written->GetLength()), written->GetLength());
    CNBMessageFactory factory;
    // The factory can only build messages it has been told about, so the registration comes before
    // CreateServerMessage.
    RegisterServerMessages(factory);
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = factory.CreateServerMessage(bytes, &answer);
    auto* received = dynamic_cast<CNBRequestSaveItemToZaziz*>(read.get());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(answer, 0);
    const auto* issue = dynamic_cast<const CDefect*>(received->m_item.Get());
    ASSERT_NE(issue, nullptr);
    // Three records arrive although the page shows one row: a.c untouched, b.c and c.c marked as
    // deleted.
    ASSERT_EQ(issue->GetSCCFileCount(), 3);
    const SCCFileList& files = issue->GetSCCFileList();
    ASSERT_NE(files.FindFileByRecordID(41), nullptr);
    EXPECT_FALSE(files.FindFileByRecordID(41)->IsDeleted());
    ASSERT_NE(files.FindFileByRecordID(42), nullptr);
    EXPECT_TRUE(files.FindFileByRecordID(42)->IsDeleted());
    // This file has never been saved and has no record id to look for, so it is found by name. It
    // carries both marks at once, new and deleted.
    const SCCFileRecord* added = files.FindFileByName("/p/c.c");
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsNew() && added->IsDeleted());
}

TEST_F(SCCIDefectTabTest, APageOnViewFillsAgainAfterTheViewShowsARecord) {
    Open(kSCCProviderStarTeam);
    Cache(7, {{"/p/a.c", kControlled}});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    // The refill is expected only of a page on view, so visibility is a precondition of this test
    // and not one of its results.
    ASSERT_TRUE(tab->isVisible());
    tab->ClearList();
    // The list has to be seen empty before events are processed: the refill is not part of
    // ClearList but comes later, from the event loop.
    EXPECT_TRUE(Rows(*tab).empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(*tab), (std::vector<std::string>{"/p/a.c"}));
    EXPECT_TRUE(tab->IsFilled());
}

TEST_F(SCCIDefectTabTest, AddingANameAlreadyListedWithTheOtherSlashAddsNothing) {
    Open(kSCCProviderStarTeam);
    Cache(7, {{"/p/a.c", kControlled}});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    // Slashes and backslashes compare as equal, so this name matches the row that is already there
    // and neither a row nor a record is added.
    tab->AddFile("\\p\\a.c");
    // Case matters; a name the provider does not know goes to the bottom.
    tab->AddFile("/p/A.c");
    EXPECT_EQ(Rows(*tab), (std::vector<std::string>{"/p/a.c", "/p/A.c"}));
    // The issue's records are counted as well as the rows: /p/a.c and /p/A.c make two, and the
    // backslash spelling has left no hidden third.
    EXPECT_EQ(tab->GetView()->GetDefect()->GetSCCFileList().GetCount(), 2);
}

TEST_F(SCCIDefectTabTest, ACheckInAppendsTheRevisionToTheRowAndTheIssuesRecord) {
    Open(kSCCProviderStarTeam);
    Cache(7, {{"/p/a.c", kOutByMe}});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    CHVDateTime when;
    when.SetDateTime(2026, 12, 31, 10, 20, 30);
    // The new revision is joined to the 1.1 from Cache with a comma and a space, giving "1.1, 1.2"
    // both in the row and in the record. The second call names a file that is not listed, and it
    // must not disturb the row of a.c.
    tab->RecordCheckIn("/p/a.c", "1.2", when);
    tab->RecordCheckIn("/p/none.c", "9.9", when);
    EXPECT_EQ(tab->GetList()->GetItemText(0, tab->GetRevisionColumn()), CNBString("1.1, 1.2"));
    const SCCFileRecord* record =
        tab->GetView()->GetDefect()->GetSCCFileList().FindFileByName("/p/a.c");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetRevisionFixed(), CNBString("1.1, 1.2"));
    EXPECT_EQ(record->GetDateFixed().Compare(when, true), 0);
    EXPECT_FALSE(tab->GetList()->GetItemText(0, tab->GetTimestampColumn()).IsEmpty());
}

TEST_F(SCCIDefectTabTest, ACvsFileOutsideTheWorkingCopyIsGreyAndCannotBeGotViewedOrCommitted) {
    NBCvsRepository repository;
    ASSERT_TRUE(repository.Ok()) << repository.Error();
    const std::string wc = repository.CheckOut("wc");
    ASSERT_FALSE(wc.empty());
    // The repository's root takes the place of the default database path, so the controller is
    // created against a real repository.
    Open(kSCCProviderCVS, {}, repository.Root().c_str());
    // The working copy is the provider project, as the sheet would store it.
    m_document->GetSCCController()->GetConfigurationController()->SetProjectName(wc.c_str());
    // No file gets a scripted status, so the split comes from the paths alone: the two files under
    // the working copy go on top in reverse order and x.c ends up in row 2. The temporary strings
    // live until this statement ends, which covers the whole call.
    Cache(7,
          {{"/elsewhere/x.c", -1}, {(wc + "/a.c").c_str(), -1}, {(wc + "/sub/b.c").c_str(), -1}});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(Rows(*tab),
              (std::vector<std::string>{wc + "/sub/b.c", wc + "/a.c", "/elsewhere/x.c"}));
    EXPECT_EQ(tab->GetList()->GetItemText(0, tab->GetLockedByColumn()), CNBString(""));
    // Row 2 is the file outside the working copy. Detach needs nothing from the provider and stays
    // available, while the operations on the file itself are off.
    Select(*tab, 2, true);
    EXPECT_TRUE(Enabled(*tab, kSCCTabIdDetach));
    for (int32_t button : {kSCCTabIdGet, kSCCTabIdCheckIn, kSCCTabIdView, kSCCTabIdHistory}) {
        EXPECT_FALSE(Enabled(*tab, button)) << button;
    }
    // The grey row has to leave the selection first, or the buttons would be judged for two rows.
    Select(*tab, 2, false);
    Select(*tab, 0, true);
    // For cvs, Commit follows Get.
    for (int32_t button : {kSCCTabIdGet, kSCCTabIdCheckIn, kSCCTabIdView, kSCCTabIdHistory}) {
        EXPECT_TRUE(Enabled(*tab, button)) << button;
    }
    // Greying a file is silent: neither filling the list nor selecting rows may have raised a
    // message box.
    EXPECT_TRUE(m_boxes.WindowTexts().empty()) << testing::PrintToString(m_boxes.WindowTexts());
}

TEST_F(SCCIDefectTabTest,
       TheProposedFolderComparesProviderFoldersWithoutCaseAndCheckOutFoldersExactly) {
    struct Case {
        const char* first;
        const char* second;
        const char* folder;          // Get and check out
        const char* checkOutFolder;  // check in
    };
    const Case cases[] = {
        {"\\p\\Src\\a.c", "\\p\\Src\\b.c", "\\p\\Src", "\\p\\Src"},
        // The second file is the top row, so its folder is proposed.
        {"\\p\\Src\\a.c", "\\p\\src\\b.c", "\\p\\src", ""},
        {"\\p\\one\\a.c", "\\p\\two\\b.c", "", ""},
    };
    int32_t id = 20;
    for (const Case& c : cases) {
        // Take the second case. Both files are controlled, so b.c is row 0 and its folder \p\src
        // is the candidate. Against \p\Src it matches without case, which gives \p\src for Get and
        // check out; the exact comparison for check in fails and gives an empty string. In the
        // third case the folders differ in any comparison, so both answers are empty.
        SCOPED_TRACE(c.second);
        Open(kSCCProviderStarTeam);
        Cache(++id, {{c.first, kOutByMe}, {c.second, kOutByMe}});
        CSCCIDefectTab* tab = OpenTab(id);
        ASSERT_NE(tab, nullptr);
        // With no row selected there is no folder to propose, and the answer is an empty string.
        EXPECT_EQ(tab->GetDefaultLocalFolder(false), CNBString(""));
        Select(*tab, 0, true);
        Select(*tab, 1, true);
        EXPECT_EQ(tab->GetDefaultLocalFolder(false), CNBString(c.folder));
        EXPECT_EQ(tab->GetDefaultLocalFolder(true), CNBString(c.checkOutFolder));
        CloseWindows();
    }
}

// ---------------------------------------------------------------- captions and layout

TEST_F(SCCIDefectTabTest, CaptionsFollowTheProviderOnButtonsAndMenu) {
    struct Case {
        int32_t kind;
        std::vector<std::string> buttons;  // Get, Check in, Check out, Undo
        std::vector<std::string> menu;
    };
    // The empty string in each menu is the separator, whose action has no text. View and History
    // have no provider-specific caption, so they are checked in the menu only.
    const Case cases[] = {
        {kSCCProviderPerforce,
         {"Sync", "Submit", "Open for Edit", "Revert"},
         {"Attach", "Detach", "", "Sync", "Submit", "Open for Edit", "Revert", "View", "History"}},
        {kSCCProviderStarTeam,
         {"Check out", "Check in", "Chk out w/Lock", "Unlock"},
         {"Attach", "Detach", "", "Check out", "Check in", "Chk out w/Lock", "Unlock", "View",
          "History"}},
        {kSCCProviderClearCase,
         {"Update", "Check in", "Check out", "Undo Check out"},
         {"Attach", "Detach", "", "Update", "Check in", "Check out", "Undo Check out", "View",
          "History"}},
        {kSCCProviderPVCS,
         {"Get", "Check in", "Check out", "Undo Check out"},
         {"Attach", "Detach", "", "Get", "Check in", "Check out", "Undo Check out", "View",
          "History"}},
    };
    int32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Open(c.kind);
        // An issue without files is enough, since the captions depend on the provider kind and not
        // on the rows.
        Cache(++id, {});
        CSCCIDefectTab* tab = OpenTab(id);
        ASSERT_NE(tab, nullptr);
        std::vector<std::string> buttons;
        for (int32_t button :
             {kSCCTabIdGet, kSCCTabIdCheckIn, kSCCTabIdCheckOut, kSCCTabIdUndoCheckOut}) {
            buttons.push_back(tab->GetButton(button)->text().toStdString());
        }
        EXPECT_EQ(buttons, c.buttons);
        std::vector<std::string> menu;
        const std::unique_ptr<QMenu> built = tab->BuildContextMenu();
        for (QAction* action : built->actions()) {
            menu.push_back(action->text().toStdString());
        }
        EXPECT_EQ(menu, c.menu);
        CloseWindows();
    }
}

TEST_F(SCCIDefectTabTest, WithoutAControllerOnlyAttachAndDetachShowAndTheMenuHasNoOperations) {
    Open(-1);
    Cache(7, {{"/p/a.c", kControlled}});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    // isVisibleTo asks whether the button would show if the page did, so the answer does not
    // depend on the state of the window around it.
    EXPECT_TRUE(tab->GetButton(kSCCTabIdAttach)->isVisibleTo(tab));
    EXPECT_TRUE(tab->GetButton(kSCCTabIdDetach)->isVisibleTo(tab));
    for (int32_t id : {kSCCTabIdGet, kSCCTabIdCheckIn, kSCCTabIdCheckOut, kSCCTabIdUndoCheckOut,
                       kSCCTabIdView, kSCCTabIdHistory}) {
        EXPECT_FALSE(tab->GetButton(id)->isVisibleTo(tab)) << id;
    }
    // Attach is visible but cannot be used, because there is no provider to choose a file from.
    EXPECT_FALSE(Enabled(*tab, kSCCTabIdAttach));
    // Attach and Detach only: with no operations to follow, the separator is left out too.
    EXPECT_EQ(tab->BuildContextMenu()->actions().size(), 2);
    // Without a provider the file is not known to be controlled.
    EXPECT_TRUE(tab->GetList()->IsFileUnavailable(0));
}

// ---------------------------------------------------------------- the button rules

TEST_F(SCCIDefectTabTest, OneSelectedRowsButtonsFollowItsStatusWord) {
    struct Case {
        int32_t kind;
        int32_t status;
        bool get, checkIn, checkOut, undo, view;
    };
    const Case cases[] = {
        {kSCCProviderPerforce, kControlled, true, false, true, false, true},
        {kSCCProviderPerforce, kOutByMe, true, true, false, true, true},
        {kSCCProviderPerforce, kOutByOther, true, false, true, false, true},
        {kSCCProviderPerforce, kOutExclusiveByOther, true, false, false, false, true},
        {kSCCProviderPerforce, -1, false, false, false, false, false},
        // StarTeam checks in what nobody holds exclusively, undoes only its own.
        {kSCCProviderStarTeam, kControlled, true, true, true, false, true},
        {kSCCProviderStarTeam, kOutByOther, true, true, true, false, true},
        {kSCCProviderStarTeam, kOutExclusiveByOther, true, false, false, false, true},
        {kSCCProviderStarTeam, kOutByMe, true, true, false, true, true},
        {kSCCProviderClearCase, kOutByMe, true, true, false, true, true},
    };
    int32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " status " << c.status);
        // Every pass uses the same file name, so the statuses of earlier passes have to go. The
        // case with -1 depends on it, as Cache sets no status there and the word of the pass
        // before would otherwise still be answered.
        m_provider->Reset();
        m_provider->SetCapabilities(0x80);
        Open(c.kind);
        Cache(++id, {{"a.c", c.status}});
        CSCCIDefectTab* tab = OpenTab(id);
        ASSERT_NE(tab, nullptr);
        // Attaching needs no selection, but detaching does: the button is off until a row is
        // selected.
        EXPECT_FALSE(Enabled(*tab, kSCCTabIdDetach));
        Select(*tab, 0, true);
        EXPECT_TRUE(Enabled(*tab, kSCCTabIdDetach));
        EXPECT_EQ(Enabled(*tab, kSCCTabIdGet), c.get);
        EXPECT_EQ(Enabled(*tab, kSCCTabIdCheckIn), c.checkIn);
        EXPECT_EQ(Enabled(*tab, kSCCTabIdCheckOut), c.checkOut);
        EXPECT_EQ(Enabled(*tab, kSCCTabIdUndoCheckOut), c.undo);
        EXPECT_EQ(Enabled(*tab, kSCCTabIdView), c.view);
        // History has no column of its own in the cases because it follows View for a single row.
        EXPECT_EQ(Enabled(*tab, kSCCTabIdHistory), c.view);
        // Each menu item follows its button.
        const int32_t buttonOfCommand[] = {
            kSCCTabIdAttach,   kSCCTabIdDetach,       kSCCTabIdGet,  kSCCTabIdCheckIn,
            kSCCTabIdCheckOut, kSCCTabIdUndoCheckOut, kSCCTabIdView, kSCCTabIdHistory};
        const std::unique_ptr<QMenu> menu = tab->BuildContextMenu();
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                // A command becomes a position in the table above by subtracting the Attach
                // command: Attach gives 0, Detach 1, Get 2. The commands therefore have to stay
                // consecutive and in the order of the table.
                const int32_t command = action->data().toInt();
                EXPECT_EQ(action->isEnabled(),
                          Enabled(*tab, buttonOfCommand[command - kSCCTabCommandAttach]))
                    << action->text().toStdString();
            }
        }
        // The whole-selection rules agree for one row.
        tab->RefreshStatus();
        EXPECT_EQ(Enabled(*tab, kSCCTabIdGet), c.get);
        EXPECT_EQ(Enabled(*tab, kSCCTabIdCheckIn), c.checkIn);
        EXPECT_EQ(Enabled(*tab, kSCCTabIdCheckOut), c.checkOut);
        EXPECT_EQ(Enabled(*tab, kSCCTabIdUndoCheckOut), c.undo);
        Select(*tab, 0, false);
        for (int32_t button : {kSCCTabIdGet, kSCCTabIdCheckIn, kSCCTabIdCheckOut,
                               kSCCTabIdUndoCheckOut, kSCCTabIdView, kSCCTabIdHistory}) {
            EXPECT_FALSE(Enabled(*tab, button)) << button;
        }
        CloseWindows();
    }
}

TEST_F(SCCIDefectTabTest, DeselectingRecomputesTheSelectionOnlyWhileShiftOrCtrlIsHeld) {
    Open(kSCCProviderPerforce);
    Cache(7, {{"a.c", kOutByMe}, {"b.c", kOutByOther}});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    // The rows are looked up by name because controlled files are listed in reverse, which puts
    // b.c above a.c.
    const int32_t mine = tab->GetList()->FindFileRow("a.c");
    const int32_t other = tab->GetList()->FindFileRow("b.c");
    Select(*tab, mine, true);
    EXPECT_TRUE(Enabled(*tab, kSCCTabIdCheckIn));
    // Two selected rows turn View off, as it works on one file. Check in goes off because b.c,
    // with 0x5, is not out by this user.
    Select(*tab, other, true);
    EXPECT_FALSE(Enabled(*tab, kSCCTabIdCheckIn));
    EXPECT_FALSE(Enabled(*tab, kSCCTabIdView));
    // With no key held, the deselection brings View back for the one remaining row, but Check in
    // keeps the answer it had for both rows, although a.c alone would allow it.
    Select(*tab, other, false);
    EXPECT_FALSE(Enabled(*tab, kSCCTabIdCheckIn));
    EXPECT_TRUE(Enabled(*tab, kSCCTabIdView));
    for (Qt::KeyboardModifiers held :
         {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        Select(*tab, other, true);
        // The modifiers are read while the selection changes, so the key must be held before the
        // deselection. It is released right after, so that the next pass selects its row without a
        // key.
        Hold(held);
        Select(*tab, other, false);
        Hold(Qt::NoModifier);
        // Now only a.c counts, with 0x1003, so both Check in and Undo are allowed again.
        EXPECT_TRUE(Enabled(*tab, kSCCTabIdCheckIn));
        EXPECT_TRUE(Enabled(*tab, kSCCTabIdUndoCheckOut));
    }
}

TEST_F(SCCIDefectTabTest, AGreyRowInTheSelectionDisablesEveryFileOperation) {
    Open(kSCCProviderPerforce);
    Cache(7, {{"a.c", kControlled}, {"u.c", -1}});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    // Row 0 is the controlled file and row 1 the grey one. On its own, a.c would allow Get, Check
    // out, View and History; the grey row takes these away for the selection as a whole.
    Select(*tab, 0, true);
    Select(*tab, 1, true);
    tab->RefreshStatus();
    EXPECT_TRUE(Enabled(*tab, kSCCTabIdDetach));
    for (int32_t button : {kSCCTabIdGet, kSCCTabIdCheckIn, kSCCTabIdCheckOut, kSCCTabIdUndoCheckOut,
                           kSCCTabIdView, kSCCTabIdHistory}) {
        EXPECT_FALSE(Enabled(*tab, button)) << button;
    }
}

TEST_F(SCCIDefectTabTest, AReadOnlyIssueOrAUserWithoutTheRightGetsNoOperation) {
    for (bool viewMode : {true, false}) {
        SCOPED_TRACE(viewMode);
        // The first pass has every right but opens the issue in view mode; the second opens it for
        // editing with right 104 denied. Either condition alone has to disable all eight buttons,
        // even for a file that is out by the user.
        Open(kSCCProviderPerforce, viewMode ? std::vector<int32_t>{} : std::vector<int32_t>{104});
        Cache(7, {{"a.c", kOutByMe}});
        CSCCIDefectTab* tab = OpenTab(7, viewMode ? kItemModeView : kItemModeEdit);
        ASSERT_NE(tab, nullptr);
        Select(*tab, 0, true);
        tab->RefreshStatus();
        for (int32_t button :
             {kSCCTabIdAttach, kSCCTabIdDetach, kSCCTabIdGet, kSCCTabIdCheckIn, kSCCTabIdCheckOut,
              kSCCTabIdUndoCheckOut, kSCCTabIdView, kSCCTabIdHistory}) {
            EXPECT_FALSE(Enabled(*tab, button)) << button;
        }
        // The list still shows the files.
        EXPECT_EQ(Rows(*tab), (std::vector<std::string>{"a.c"}));
        CloseWindows();
    }
}

TEST_F(SCCIDefectTabTest, TurningReadOnlyLeavesViewAsItWasUntilTheStatusIsRefreshed) {
    Open(kSCCProviderPerforce);
    Cache(7, {{"a.c", kOutByMe}});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    Select(*tab, 0, true);
    ASSERT_TRUE(Enabled(*tab, kSCCTabIdView));
    ASSERT_TRUE(Enabled(*tab, kSCCTabIdAttach));
    // SetEditable switches off every button but View, so View goes on showing the state computed
    // for the selection until RefreshStatus works it out again.
    tab->SetEditable(false);
    EXPECT_TRUE(Enabled(*tab, kSCCTabIdView));
    for (int32_t button : {kSCCTabIdAttach, kSCCTabIdDetach, kSCCTabIdGet, kSCCTabIdCheckIn,
                           kSCCTabIdCheckOut, kSCCTabIdUndoCheckOut, kSCCTabIdHistory}) {
        EXPECT_FALSE(Enabled(*tab, button)) << button;
    }
    // View refuses a read-only issue.
    CNBScriptedModalRunner runner;
    // The count is taken before the call because the button is still enabled at this point: OnView
    // has to check the issue itself, and it must open neither a dialog nor a message box.
    const size_t boxes = m_boxes.WindowTexts().size();
    tab->OnView();
    EXPECT_TRUE(runner.Titles().empty());
    EXPECT_EQ(m_boxes.WindowTexts().size(), boxes);
    tab->RefreshStatus();
    EXPECT_FALSE(Enabled(*tab, kSCCTabIdView));
}

// ---------------------------------------------------------------- widths and the provider

TEST_F(SCCIDefectTabTest, TheFirstResizeSizesTheFirstColumnOnceAndNeverBelow351) {
    Open(kSCCProviderPerforce);
    Cache(7, {});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    CSCCIDefectTabListCtrl* list = tab->GetList();
    // The window laid the page out once already; fresh pages show the rule.
    auto page = std::make_unique<CSCCIDefectTab>(tab->GetView());
    page->AttachAnchors();
    page->Initialize(m_document.get());
    const int32_t start = page->GetList()->width();
    // This is a precondition for the check below: the list has to start narrow enough for the
    // first resize, with no change in width, to end at the minimum of 351.
    EXPECT_LT(start, 657);
    page->ResizeControls(0, 0);
    EXPECT_EQ(page->GetList()->GetColumnWidth(0), 351);
    // The first call has used up the one sizing of column 0. This call widens the list by the full
    // 700, and the column still stays at 351.
    page->ResizeControls(700, 0);
    EXPECT_EQ(page->GetList()->GetColumnWidth(0), 351);
    EXPECT_EQ(page->GetList()->width(), start + 700);
    EXPECT_GE(list->GetColumnWidth(0), 351);
    // A wide first resize: column 0 takes what the others leave, and the
    // last column ends inside the list even with the timestamp column
    // widened for the font.
    auto wide = std::make_unique<CSCCIDefectTab>(tab->GetView());
    wide->AttachAnchors();
    wide->Initialize(m_document.get());
    // Here the wide change comes first, so the single sizing happens with room to spare and column
    // 0 gets more than the minimum.
    wide->ResizeControls(700, 0);
    CSCCIDefectTabListCtrl* wideList = wide->GetList();
    int32_t columns = 0;
    for (int32_t column = 0; column < 4; ++column) {
        columns += wideList->GetColumnWidth(column);
    }
    EXPECT_GT(wideList->GetColumnWidth(0), 351);
    // The four columns together stop 4 pixels short of the list's width.
    EXPECT_EQ(columns, wideList->width() - 4);
    // In a larger font every heading still fits its column.
    auto large = std::make_unique<CSCCIDefectTab>(tab->GetView());
    QFont font = large->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    // The font has to be in place before Initialize, where the columns get widths that suit their
    // headings.
    large->setFont(font);
    large->AttachAnchors();
    large->Initialize(m_document.get());
    CSCCIDefectTabListCtrl* largeList = large->GetList();
    // Column 0 is left out, because its width comes from the first resize and this page is never
    // resized.
    for (int32_t column = 1; column < 4; ++column) {
        const QString heading =
            largeList->header()->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(largeList->GetColumnWidth(column), largeList->GetStringWidth(heading) + 12)
            << heading.toStdString();
    }
}

TEST_F(SCCIDefectTabTest, ADoubleClickOnAHeaderDividerFitsTheWidestTextPlus12) {
    Open(kSCCProviderPerforce);
    Cache(7, {{"a.c", kControlled}, {"src/a/much/longer/name/of/a/file.c", kControlled}});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    CSCCIDefectTabListCtrl* list = tab->GetList();
    QHeaderView* header = list->header();
    for (int32_t column : {0, 1}) {
        SCOPED_TRACE(column);
        // The heading counts as a text of the column, so it sets the starting value and a row
        // replaces it only if it is wider. In column 0 the long path competes with the heading; in
        // column 1 the rows hold just "1.1".
        int32_t widest =
            list->GetStringWidth(header->model()->headerData(column, Qt::Horizontal).toString());
        for (int32_t row = 0; row < list->GetItemCount(); ++row) {
            widest =
                std::max(widest, list->GetStringWidth(NBToQString(list->GetItemText(row, column))));
        }
        // One pixel inside the right edge of the section is where the header takes the mouse for
        // its resize handle. The point is worked out again in each pass, since fitting column 0
        // moves column 1.
        const QPoint divider(
            header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
            header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
        EXPECT_EQ(list->GetColumnWidth(column), widest + 12);
    }
}

TEST_F(SCCIDefectTabTest, CvsPutsViewAndHistoryInTheCheckOutPlacesAfterEveryResize) {
    Open(kSCCProviderCVS);
    Cache(7, {});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    for (int32_t dx : {0, 120}) {
        // A resize moves every button by its anchors, which would pull View and History back to
        // their own places, so the move has to be repeated each time. The hidden Check out and
        // Undo buttons still travel with the page and serve as the reference here.
        tab->ResizeControls(dx, 40);
        EXPECT_EQ(tab->GetButton(kSCCTabIdView)->geometry(),
                  tab->GetButton(kSCCTabIdCheckOut)->geometry());
        EXPECT_EQ(tab->GetButton(kSCCTabIdHistory)->geometry(),
                  tab->GetButton(kSCCTabIdUndoCheckOut)->geometry());
        EXPECT_FALSE(tab->GetButton(kSCCTabIdCheckOut)->isVisibleTo(tab));
        EXPECT_FALSE(tab->GetButton(kSCCTabIdUndoCheckOut)->isVisibleTo(tab));
        EXPECT_TRUE(tab->GetButton(kSCCTabIdView)->isVisibleTo(tab));
    }
    EXPECT_EQ(tab->GetButton(kSCCTabIdGet)->text(), QString("Check out"));
    EXPECT_EQ(tab->GetButton(kSCCTabIdCheckIn)->text(), QString("Commit"));
    std::vector<std::string> menu;
    const std::unique_ptr<QMenu> built = tab->BuildContextMenu();
    for (QAction* action : built->actions()) {
        menu.push_back(action->text().toStdString());
    }
    // The menu leaves out the two operations whose buttons are hidden.
    EXPECT_EQ(menu, (std::vector<std::string>{"Attach", "Detach", "", "Check out", "Commit", "View",
                                              "History"}));
}

TEST_F(SCCIDefectTabTest, ARefreshAfterTheProviderKindChangedFollowsTheNewKindsLayoutAndCaptions) {
    Open(kSCCProviderPerforce);
    Cache(7, {});
    CSCCIDefectTab* tab = OpenTab(7);
    ASSERT_NE(tab, nullptr);
    // The position under Perforce is kept before anything changes, as the last step has to bring
    // the button back to exactly this place.
    const QRect view = tab->GetButton(kSCCTabIdView)->geometry();
    struct Step {
        int32_t kind;
        bool cvsPlaces;
        const char* get;
        const char* checkIn;
    };
    // As the configuration sheet's save recreates the controller and
    // refreshes the open tabs.
    for (const Step& step : {Step{kSCCProviderCVS, true, "Check out", "Commit"},
                             Step{kSCCProviderPerforce, false, "Sync", "Submit"}}) {
        SCOPED_TRACE(step.kind);
        // The page stays open while the document's controller is replaced underneath it.
        // RefreshStatus has to take up the new kind in both directions, to the cvs places and back
        // again.
        m_document->CreateSCCController(step.kind);
        tab->RefreshStatus();
        EXPECT_EQ(tab->GetButton(kSCCTabIdView)->geometry(),
                  step.cvsPlaces ? tab->GetButton(kSCCTabIdCheckOut)->geometry() : view);
        EXPECT_EQ(tab->GetButton(kSCCTabIdCheckOut)->isVisibleTo(tab), !step.cvsPlaces);
        EXPECT_EQ(tab->GetButton(kSCCTabIdGet)->text(), QString(step.get));
        EXPECT_EQ(tab->GetButton(kSCCTabIdCheckIn)->text(), QString(step.checkIn));
    }
}

TEST_F(SCCIDefectTabTest, AnUnreachableProviderIsReportedOnceUntilTheConfigurationIsSaved) {
    Open(kSCCProviderStarTeam);
    // The failure is scripted before any page opens, so the first page to need the project is the
    // one that meets it.
    m_provider->SetAnswer("SccOpenProject", -21);
    Cache(7, {{"a.c", kControlled}});
    Cache(8, {{"b.c", kControlled}});
    CSCCIDefectTab* first = OpenTab(7);
    ASSERT_NE(first, nullptr);
    const std::vector<std::string> once = m_boxes.WindowTexts();
    ASSERT_EQ(once.size(), 1u) << testing::PrintToString(once);
    // rfind with position 0 tests only how the text begins; whatever follows the line break is
    // left open.
    EXPECT_EQ(once[0].rfind("Nimbra is unable to connect to the configured SCC provider, so the "
                            "Source Code tab will not be updated.\n",
                            0),
              0u);
    // The files are still listed from the issue itself, but nothing can be attached.
    EXPECT_EQ(Rows(*first), (std::vector<std::string>{"a.c"}));
    EXPECT_FALSE(Enabled(*first, kSCCTabIdAttach));
    CSCCIDefectTab* second = OpenTab(8);
    ASSERT_NE(second, nullptr);
    // The failure is remembered for the whole process and not for each page, so the second issue
    // opens without another box.
    EXPECT_EQ(m_boxes.WindowTexts().size(), 1u);
    // The sheet's save makes the next issue try again.
    NBSetSCCProviderReachable(true);
    Cache(9, {{"c.c", kControlled}});
    // The provider still answers -21, so the new attempt fails as well and is reported once more,
    // which makes two boxes in all.
    ASSERT_NE(OpenTab(9), nullptr);
    EXPECT_EQ(m_boxes.WindowTexts().size(), 2u);
}

}  // namespace scci_defect_tab_test
