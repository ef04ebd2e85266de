// The issue list window offscreen over a project document without a
// server: the title, the command table by rights and selection, what a
// selection decides (editing, link state, enterable events by order), the
// delete and merge questions, grey closed rows, reply quoting and the
// bug-reporter file check.

#include "client/issues/defect_list_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>
#include <functional>

#include "client/issues/defect_event_toolbar.h"
#include "client/issues/event_test_document.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/plain_document_test_support.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "common/files/nb_bitmap.h"
#include "common/registry/program_keys.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/items/change_notification.h"
#include "model/items/electronic_signature.h"
#include "model/items/reported_by.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "platform/registry/key_store.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_defect_list_window_test {

// The application object behind the fixture's documents. Its overrides give each document a real
// CNBWindowManager and turn two application-wide callbacks into plain data a test can read
// afterwards. The key store is built over the folder passed in, which for the fixture is its
// temporary one.
class ListTestApp : public CHVWinAppBase {
public:
    explicit ListTestApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    // Open() casts the document's manager to a CNBWindowManager reference with dynamic_cast, which
    // throws std::bad_cast for another type, so this override has to hand out exactly that class
    // or one derived from it.
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
    void ForceLogoff() override { ++m_nLogoffs; }
    // Each rebuild of the Activities menu and the events it was given.
    void RefreshActivitiesMenu(const CAdvDynamicArray* eventIds) override {
        std::vector<int32_t> ids;
        // The array counts from 1, so the last index is GetCount() itself. A null array skips the
        // loop and still records an empty entry, which keeps the number of entries equal to the
        // number of rebuilds.
        for (ArrayIndexT i = 1; eventIds != nullptr && i <= eventIds->GetCount(); ++i) {
            ids.push_back(eventIds->GetValue(i));
        }
        m_activities.push_back(ids);
    }
    int m_nLogoffs = 0;
    std::vector<std::vector<int32_t>> m_activities;
};

// An issue window that notes what it was opened with.
class CNavigationRecorder : public TWindow, public CNBItemWindow {
public:
    // Attaching to a frame does nothing here, so the recorder can be opened like an issue window
    // without building the controls of one.
    class CEmptyView : public TView {
    public:
        void AttachToFrame(TViewFrame*) override {}
    };
    static constexpr int32_t kTemplate = 9480;
    // Static, so a test can read the values without holding the window, which the factory creates
    // out of its sight. Each Setup overwrites them: check them after one open command and before
    // the next. A mode of -1 means no window has been set up yet.
    static inline std::vector<int32_t> s_ids;
    static inline int32_t s_position = 0;
    static inline int32_t s_mode = -1;

    // The template id set here has to be registered with NBRegisterTemplate by the test before a
    // list opens this window.
    CNavigationRecorder() { SetViewTemplateId(kTemplate); }
    TView* GetView() override { return &m_view; }
    void Setup(CHVDoc&, int32_t mode, const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
               CItemToZaziz*) override {
        // The ids are copied out before anything is freed. When ownsIds is true the array belongs
        // to this window and is deleted below, so neither the caller nor a later call may use it;
        // otherwise it stays the caller's.
        s_ids.clear();
        for (ArrayIndexT i = 1; ids != nullptr && i <= ids->GetCount(); ++i) {
            s_ids.push_back(ids->GetValue(i));
        }
        s_position = position;
        s_mode = mode;
        if (ownsIds) {
            delete ids;
        }
    }
    bool CanClose() override { return true; }
    void ClearModified() override {}
    void OnLookupsChanged(int32_t) override {}
    void OnRecordsChanged(const CChangeNotificationList&) override {}
    int32_t GetRecordKind() const override { return kItemKindDefect; }
    // The recorder names the defect kind but stands for no particular record: the id is -1 and
    // nothing counts as loaded, whatever ids Setup was given.
    int32_t GetRecordId() const override { return -1; }
    bool IsRecordLoaded() const override { return false; }
    int32_t GetMode() const override { return s_mode; }

private:
    CEmptyView m_view;
};

// A row of the list: id, flag word and state.
struct IssueRow {
    int32_t id;
    int32_t flags = 0;
    int32_t state = 0;
};

// A free function because the toolbar fixture below uses it as well. It selects by record id, not
// by row position, and then drains the Qt event queue, so that work the selection change has
// queued is done before the caller checks anything. The cast through uint32_t turns the id into an
// unsigned 32-bit value before it becomes a ListValue.
void DefectListWindowTest_Select(CDefectListWindow& window, std::initializer_list<int32_t> ids) {
    CAdvDynamicArray array(4);
    for (const int32_t id : ids) {
        array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
    window.m_view.m_list.SelectRecordIds(&array, false);
    QApplication::processEvents();
}

// The fixture for tests with a document but no running application frame of the real program. A
// test calls OpenDocument first, since InstallWorkflow and Open both dereference m_document, then
// InstallWorkflow if events matter, then Open for a window with the given rows, and Select to
// choose among them. The window is asked through Enabled and its own methods.
class DefectListWindowTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its temporary registry folder.
        ASSERT_TRUE(m_registry.Ok());
        ShowFrame(1000, 800);
        // The window factory is shared by the whole process. Clearing it before registering drops
        // creators that another test has installed, such as the navigation recorder further down,
        // and TearDown clears it again.
        NBGetWindowFactory().Clear();
        NBRegisterIssueListWindow();
    }
    void TearDown() override {
        // The document goes first, while the factory, the host and the frame still exist. The
        // calls after it put process-wide state back, the templates and the forced log-off flag
        // among them, so the next test does not inherit it.
        m_document.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
        NBSetLogoffForced(false);
        CloseWindows();
    }

    // Builds the logon reply a server would send and opens the document on it. The numbers in
    // denied become the denied commands, so an empty list leaves each command right granted. The
    // tune hook runs after the lookup, the options and the denied lists are made and before the
    // document opens; that is why hooks can call GetOwned() on the lookup and options but have to
    // call Make() for the field security.
    void OpenDocument(const std::vector<int32_t>& denied = {}, bool greyClosed = true,
                      const std::function<void(CNBRequestLogonResp&)>& tune = {}) {
        // The new document is constructed before the assignment destroys an old one. Tests that
        // loop over cases therefore reset m_document at the end of each round, so that two
        // documents do not exist side by side.
        m_document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 4;
        logon.m_lookup.Make().SetLabels(CFieldDisplayNameList::CreateDefaults().release(), true);
        logon.m_options.Make();
        CUserDisplaySettings& settings = logon.m_displaySettings.Make();
        settings.SetGreyClosed(greyClosed);
        nb_list_window_test::NBSetTestColumns(settings, kItemKindDefect, {1, 2});
        CAdvDynamicArray& deniedCommands = logon.m_deniedCommands.Make(4);
        for (const int32_t right : denied) {
            deniedCommands.AddUnique(right);
        }
        // Made but left empty: no event and no global right is denied unless the hook adds one.
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        if (tune) {
            tune(logon);
        }
        // ASSERT_TRUE returns from the enclosing function, which is why this helper and
        // InstallWorkflow return void and other helpers use EXPECT_TRUE.
        ASSERT_TRUE(m_document->OpenDocument(1, logon, nullptr));
    }
    // Puts the rows into the document first and creates the list window afterwards, so the window
    // finds them when it fills. The pointer is null when the manager has no issue list window,
    // which is why callers assert on it before use.
    CDefectListWindow* Open(const std::vector<IssueRow>& rows) {
        nb_list_window_test::NBSetTestListData(
            *m_document, kItemKindDefect, [&rows](CNBRecordList& list) {
                list.SetRecordType(kItemKindDefect);
                // One column and one cell per row, the cell holding the row's own id. A test that
                // needs more columns has to build its list itself, as the version sorting test
                // does.
                list.AddColumn(1, 0);
                for (const IssueRow& row : rows) {
                    auto cells = std::make_unique<CNBRecordListCells>();
                    cells->push_back(CNBRecordListCell::FromValue(row.id));
                    list.AddRow(row.id, row.flags, std::move(cells), true, 0, row.state);
                }
            });
        auto& manager = dynamic_cast<CNBWindowManager&>(*m_document->GetWindowManager());
        manager.CreateListWindow(kItemKindDefect);
        auto* window = dynamic_cast<CDefectListWindow*>(manager.GetListWindow(kItemKindDefect));
        if (window != nullptr) {
            window->resize(800, 600);
        }
        QApplication::processEvents();
        return window;
    }
    static void Select(CDefectListWindow& window, std::initializer_list<int32_t> ids) {
        DefectListWindowTest_Select(window, ids);
    }
    // The header's column menu with its dynamic entries numbered.
    static CDefectListView& PreparedColumnMenu(CDefectListWindow& window, QMenu& menu) {
        // Building creates the menu and preparing fills in the dynamic entries and their ids, so
        // the two run in this order and the key lists are read after both. The returned reference
        // points into the window and is good only as long as the window lives.
        CDefectListView& list = window.m_view.m_list;
        EXPECT_TRUE(list.BuildColumnMenu(menu));
        list.PrepareColumnMenu(menu);
        return list;
    }
    static bool Enabled(CDefectListWindow& window, int32_t command) {
        CNBCommandRule rule;
        // The window must claim the command as its own. Without this check a command it does not
        // know would leave the rule untouched, and a test expecting "disabled" or "enabled" could
        // pass on the rule's default.
        EXPECT_TRUE(window.OnUpdateCommand(command, rule)) << command;
        return rule.bEnabled;
    }
    // Events of the given orders (ids 100 + order), every one allowed in
    // state 1 and leading into it; the event of order 2 informational.
    void InstallWorkflow(std::initializer_list<int32_t> orders,
                         const std::function<void(CDefectEventDefinition&)>& tune = {}) {
        // Orders {1, 2, 5} give events 101, 102 and 105, all allowed by the one transition of
        // state 1. No other state gets a transition, so a row in state 7, for example, allows none
        // of them by its state.
        auto workflow = std::make_unique<CDefectWorkflow>();
        ASSERT_TRUE(workflow->CreateLists());
        auto state = std::make_unique<CDefectStateDefinition>();
        state->SetRecordID(1);
        state->SetName("Open");
        state->SetActive(true);
        workflow->GetStateList()->AddDefinition(std::move(state), true, false);
        auto transition = std::make_unique<CTransition>();
        transition->SetRecordID(1001);
        transition->SetStateId(1);
        for (const int32_t order : orders) {
            auto event = std::make_unique<CDefectEventDefinition>();
            event->SetRecordID(100 + order);
            event->SetName("Event");
            event->SetActive(true);
            event->SetOrder(order);
            event->SetInformational(order == 2);
            // The hook sees the event with its order already set, so it can decide by GetOrder(),
            // and before the event is handed to the list.
            if (tune) {
                tune(*event);
            }
            // Into the open state 1.
            event->GetResultingStates().AppendItem(static_cast<ListValue>(1));
            transition->GetAllowedEvents().AppendItem(
                static_cast<ListValue>(static_cast<uint32_t>(100 + order)));
            // The event list takes ownership here and the pointer is empty afterwards. Everything
            // done through it, the resulting state included, has to come before this line.
            workflow->GetEventList()->AddDefinition(std::move(event), false, true);
        }
        workflow->GetTransitionList()->AddTransition(std::move(transition));
        // The document takes the whole workflow over and replaces the one it had. This may also
        // happen while a list window is open, which one of the tests below relies on.
        m_document->SetWorkflow(std::move(workflow));
    }

    // Members are built in this order and destroyed in reverse. The folder must exist before the
    // environment variable names it and before the application opens its key store in it, and it
    // is removed last, after the document, the application and the variable's scope have ended.
    NBTempFolder m_registry;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_registry.Root()};
    ListTestApp m_app{m_registry.Root()};
    std::unique_ptr<CDBDoc> m_document;
};

// The word "Defects" comes from the default display names that OpenDocument puts into the lookup.
// Three rows with one of them selected give both counts in the title.
TEST_F(DefectListWindowTest, TitleCountsRowsUnderTheProjectsPluralLabel) {
    OpenDocument();
    CDefectListWindow* window = Open({{1}, {2}, {3}});
    ASSERT_NE(window, nullptr);
    Select(*window, {2});
    EXPECT_EQ(window->windowTitle().toStdString(), "Defects - (3 items, 1 selected)");
    EXPECT_EQ(window->GetWorkspaceValue(), 141);
}

// Rights and selection decide each command; Copy and Paste are never on.
TEST_F(DefectListWindowTest, CommandTableFollowsRightsAndSelection) {
    // Each row reads: rights denied, whether row 1 is selected, the command and the expected
    // state. 32789 goes off without a selection and also, with a row selected, when right 2 is
    // denied. The merge command 32788 is on with a single row, because the number of rows is
    // checked when it runs. Command 57607 is off without right 26, and also when 2 and 3 are both
    // denied.
    struct Case {
        std::vector<int32_t> denied;
        bool select;
        int32_t command;
        bool enabled;
    } const cases[] = {
        {{}, false, 32789, false},  {{}, true, 32789, true},    {{2}, true, 32789, false},
        {{}, false, 32790, false},  {{}, true, 32790, true},    {{3}, true, 32790, false},
        {{}, false, 32791, false},  {{}, true, 32791, true},    {{4}, true, 32791, false},
        {{}, true, 32787, true},    {{49}, true, 32787, false}, {{}, true, 32788, true},
        {{47}, true, 32788, false}, {{}, true, 57634, false},   {{}, true, 57637, false},
        {{}, true, 57607, true},    {{26}, true, 57607, false}, {{2, 3}, true, 57607, false},
        {{}, true, 513, false},     {{}, true, 514, false},
    };
    for (const Case& c : cases) {
        OpenDocument(c.denied);
        // Both rows carry the assigned flag, so a disabled command cannot be put down to a row
        // that belongs to someone else.
        CDefectListWindow* window = Open({{1, kIssueRowAssigned}, {2, kIssueRowAssigned}});
        ASSERT_NE(window, nullptr);
        if (c.select) {
            Select(*window, {1});
        }
        EXPECT_EQ(Enabled(*window, c.command), c.enabled) << c.command;
        m_document.reset();
    }
}

// Diagram Links wants rights 139 and 2 and exactly one selected row, a linked one.
TEST_F(DefectListWindowTest, DiagramLinksWantsOneLinkedRowAndBothRights) {
    // Rows 1 and 3 are linked and row 2 is not. Selecting {2} fails for want of a link, {1, 3}
    // fails on the count although both rows are linked, and the empty selection fails on the count
    // too. The two cases with a denied right use the otherwise good selection {1}.
    struct Case {
        std::vector<int32_t> denied;
        std::vector<int32_t> selected;
        bool enabled;
    } const cases[] = {
        {{}, {1}, true},     {{}, {2}, false},  {{}, {1, 3}, false},
        {{139}, {1}, false}, {{2}, {1}, false}, {{}, {}, false},
    };
    for (const Case& c : cases) {
        OpenDocument(c.denied);
        CDefectListWindow* window =
            Open({{1, kIssueRowHasLinks}, {2, kIssueRowAssigned}, {3, kIssueRowHasLinks}});
        ASSERT_NE(window, nullptr);
        // The Select helper takes an initializer_list, which cannot be made from the vector in the
        // case, so the same steps are repeated here.
        CAdvDynamicArray ids(4);
        for (const int32_t id : c.selected) {
            ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        window->m_view.m_list.SelectRecordIds(&ids, false);
        QApplication::processEvents();
        EXPECT_EQ(Enabled(*window, CDefectListWindow::kCmdDiagramLinks), c.enabled)
            << c.selected.size();
        m_document.reset();
    }
}

// Add Link wants right 138 and the link dialog in the program, whatever
// is selected.
TEST_F(DefectListWindowTest, AddLinkWantsItsRightAndTheLinkDialog) {
    struct Case {
        std::vector<int32_t> denied;
        bool dialog;
        bool select;
        bool enabled;
    } const cases[] = {
        {{}, true, true, true},
        {{}, true, false, true},
        {{138}, true, true, false},
        {{}, false, true, false},
    };
    for (const Case& c : cases) {
        // The dialog table is shared by the whole process. It is emptied at the start of each case
        // and once more after the loop, so that the stub neither carries over into the case
        // without a dialog nor into another test.
        NBGetDialogEntries().m_linkDlg = nullptr;
        if (c.dialog) {
            // What counts is that the entry is set. The test asks for the command's state and does
            // not run the command, so the stub's return value plays no part in the expectations.
            NBGetDialogEntries().m_linkDlg = [](CDBDoc&, int32_t, std::unique_ptr<CLink>,
                                                std::unique_ptr<CLinkedItemInfoList>,
                                                bool) { return false; };
        }
        OpenDocument(c.denied);
        CDefectListWindow* window = Open({{1, kIssueRowAssigned}, {2, kIssueRowAssigned}});
        ASSERT_NE(window, nullptr);
        if (c.select) {
            Select(*window, {1});
        }
        EXPECT_EQ(Enabled(*window, CDefectListWindow::kCmdAddLink), c.enabled)
            << c.denied.size() << c.dialog << c.select;
        m_document.reset();
    }
    NBGetDialogEntries().m_linkDlg = nullptr;
}

// Without 117 every selected issue must be assigned to the user, without 39
// none may be closed (bit 3 or bit 19); Assign Numbers also wants every row
// un-numbered.
TEST_F(DefectListWindowTest, EditingTheSelectionNeedsAssignmentOrClosedRights) {
    constexpr int32_t kA = kIssueRowAssigned;
    // Flag bit 1 marks an un-numbered row. Denying 117 fails {kA, 0} because row 2 is not
    // assigned, and denying 39 fails the pair with a closed row. Denying 62 leaves editing allowed
    // but turns off command 32957. In the last case each right is granted and the rows are 1 and
    // 0, so one row already has a number and 32957 is off again.
    struct Case {
        std::vector<int32_t> denied;
        std::vector<IssueRow> rows;
        bool canEdit;
        bool assignNumbers;
    } const cases[] = {
        {{}, {{1, 0}, {2, kIssueRowClosed}}, true, false},
        {{117}, {{1, kA}, {2, 0}}, false, false},
        {{117}, {{1, kA | 1}, {2, kA | 1}}, true, true},
        {{39}, {{1, kA}, {2, kIssueRowClosedToo}}, false, false},
        {{39}, {{1, kA | 1}, {2, 1}}, true, true},
        {{62}, {{1, 1}, {2, 1}}, true, false},
        {{}, {{1, 1}, {2, 0}}, true, false},
    };
    for (const Case& c : cases) {
        OpenDocument(c.denied);
        CDefectListWindow* window = Open(c.rows);
        ASSERT_NE(window, nullptr);
        Select(*window, {1, 2});
        EXPECT_EQ(window->CanEditSelection(), c.canEdit);
        EXPECT_EQ(Enabled(*window, 32957), c.assignNumbers);
        m_document.reset();
    }
    EXPECT_FALSE(NBCanEditIssueRows(0, -1, 0, true, true));
}

// Event commands are 33075 + order: with orders 1, 2 and 5 the third event
// is 33080; without 117 an unassigned row enters none.
TEST_F(DefectListWindowTest, EventCommandsGoByOrderAndTheSelection) {
    OpenDocument();
    InstallWorkflow({1, 2, 5});
    const int32_t both = kIssueRowAssigned | kIssueRowMayClose | kIssueRowMayOpen;
    // Rows 1 and 2 are in state 1, the one with a transition. Row 3 is in state 7, which the
    // workflow does not know, and row 4 has no state at all, written as -1.
    CDefectListWindow* window = Open({{1, both, 1}, {2, both, 1}, {3, 0, 7}, {4, both, -1}});
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Enabled(*window, 33080));
    Select(*window, {1, 2});
    // The array is reused throughout the test: GetEnterableEvents replaces its content, so the
    // count can fall from 3 to 1 between calls. Its values are read from index 1.
    CAdvDynamicArray ids(4);
    window->GetEnterableEvents(ids);
    ASSERT_EQ(ids.GetCount(), 3u);
    EXPECT_EQ(ids.GetValue(3), 105);
    EXPECT_TRUE(Enabled(*window, 33080));
    // 33078 is order 3, which this workflow lacks, so the command stays off although its
    // neighbours with orders 1, 2 and 5 exist.
    EXPECT_FALSE(Enabled(*window, 33078));
    // A row whose state allows nothing leaves only the informational event,
    // a row without a state too.
    for (const int32_t other : {3, 4}) {
        // The answer is what the selected rows have in common. Row 1 allows 101, 102 and 105, the
        // other row's state allows nothing, and only 102 is left because an informational event
        // does not depend on the state.
        Select(*window, {1, other});
        window->GetEnterableEvents(ids);
        ASSERT_EQ(ids.GetCount(), 1u) << other;
        EXPECT_EQ(ids.GetValue(1), 102);
    }
    Select(*window, {4});
    window->GetEnterableEvents(ids);
    EXPECT_EQ(ids.GetCount(), 1u);
    m_document.reset();
    // Now right 117 is missing. Row 2 has flags 0, so it is not assigned to the user and blocks
    // command 33076 (order 1) for the pair, although the state of both rows allows the event. Row
    // 1 alone enables it.
    OpenDocument({117});
    InstallWorkflow({1});
    window = Open({{1, kIssueRowAssigned, 1}, {2, 0, 1}});
    ASSERT_NE(window, nullptr);
    Select(*window, {1, 2});
    EXPECT_FALSE(Enabled(*window, 33076));
    Select(*window, {1});
    EXPECT_TRUE(Enabled(*window, 33076));
}

// Many distinct states in one selection: the last one still counts.
TEST_F(DefectListWindowTest, EveryStateOfALargeSelectionCounts) {
    OpenDocument();
    auto workflow = std::make_unique<CDefectWorkflow>();
    ASSERT_TRUE(workflow->CreateLists());
    auto event = std::make_unique<CDefectEventDefinition>();
    event->SetRecordID(101);
    event->SetActive(true);
    event->SetOrder(1);
    workflow->GetEventList()->AddDefinition(std::move(event), false, true);
    // States 1 to 30 allow the event, but the last.
    std::vector<IssueRow> rows;
    for (int32_t state = 1; state <= 30; ++state) {
        auto definition = std::make_unique<CDefectStateDefinition>();
        definition->SetRecordID(state);
        definition->SetActive(true);
        workflow->GetStateList()->AddDefinition(std::move(definition), true, false);
        // State 30 is defined but gets no transition, so exactly one of the thirty states refuses
        // event 101. A check that stopped after the first few distinct states would miss it and
        // leave the command enabled.
        if (state < 30) {
            auto transition = std::make_unique<CTransition>();
            transition->SetRecordID(1000 + state);
            transition->SetStateId(state);
            transition->GetAllowedEvents().AppendItem(static_cast<ListValue>(101));
            workflow->GetTransitionList()->AddTransition(std::move(transition));
        }
        // The row id equals its state, so choosing ids 1 to 29 below picks exactly the rows whose
        // state allows the event. Odd rows are assigned and even ones are not, which makes no
        // difference to the result while right 117 is granted.
        rows.push_back({state, state % 2 != 0 ? kIssueRowAssigned : 0, state});
    }
    m_document->SetWorkflow(std::move(workflow));
    CDefectListWindow* window = Open(rows);
    ASSERT_NE(window, nullptr);
    window->m_view.m_list.SelectAll();
    QApplication::processEvents();
    EXPECT_FALSE(Enabled(*window, 33076));
    CAdvDynamicArray ids(4);
    // Stops before 30 and so leaves out just the row whose state refuses the event. The command
    // comes on, which shows that this row alone had turned it off when everything was selected.
    for (int32_t id = 1; id < 30; ++id) {
        ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
    window->m_view.m_list.SelectRecordIds(&ids, false);
    QApplication::processEvents();
    EXPECT_TRUE(Enabled(*window, 33076));
}

// The link state comes from the bits every selected row shares; an
// informational event has none.
TEST_F(DefectListWindowTest, LinkStateOfTheSelectionFromItsCommonBits) {
    constexpr int32_t kO = kIssueRowMayOpen;
    constexpr int32_t kC = kIssueRowMayClose;
    // The expected state follows from the two flag words combined with AND. Both bits in common
    // give 0, only kC gives 1, only kO gives 2 and none gives 3. For example {kO, kC} shares
    // nothing although each row has one bit, and {0, kO | kC} shares nothing either, so both give
    // 3.
    struct Case {
        int32_t first;
        int32_t second;
        int32_t state;
    } const cases[] = {
        {kO | kC, kO | kC, 0}, {kC, kO | kC, 1}, {kO, kO | kC, 2}, {kO, kC, 3}, {0, kO | kC, 3},
    };
    OpenDocument();
    InstallWorkflow({1, 2});
    // The two event pointers belong to the workflow's list. They stay good through the loop
    // because the document and its workflow are kept and only the window is replaced.
    const CEventDefinitionList* events = m_document->GetWorkflow()->GetEventList();
    const auto* plain = static_cast<const CEventDefinition*>(events->FindByOrder(1));
    const auto* informational = static_cast<const CEventDefinition*>(events->FindByOrder(2));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(informational, nullptr);
    for (const Case& c : cases) {
        CDefectListWindow* window = Open({{1, c.first}, {2, c.second}});
        ASSERT_NE(window, nullptr);
        Select(*window, {1, 2});
        EXPECT_EQ(window->GetLinkStateFor(*plain), c.state) << c.first << " " << c.second;
        EXPECT_EQ(window->GetLinkStateFor(*informational), 0);
        // All cases run on one document, so the old window has to go before Open puts in new rows
        // and creates the next one. The event queue is drained so that nothing posted for the old
        // window is left over.
        window->close();
        delete window;
        QApplication::processEvents();
    }
}

TEST_F(DefectListWindowTest, DeleteAsksTheBrokenLinkQuestionForAParentAndCancelKeepsAll) {
    // One row with the parent flag is enough for the broken link question, since the second row
    // has no flags in either case.
    struct Case {
        int32_t flags;
        const char* question;
    } const cases[] = {
        {kIssueRowLinkParent,
         "Deleting the selected item(s) will result in a broken link which has no parent.\n"
         "Do you want to continue with the delete?"},
        {0, "Are you sure you want to delete the selected item(s)? There is no undo available."},
    };
    for (const Case& c : cases) {
        OpenDocument();
        CDefectListWindow* window = Open({{1, c.flags}, {2, 0}});
        ASSERT_NE(window, nullptr);
        Select(*window, {1, 2});
        CNBMessageBoxRecorder boxes;
        // The answer has to be queued before the command runs, because OnCommand shows the
        // question and takes the answer within the same call.
        boxes.QueueAnswer(kIdCancel);
        window->OnCommand(32791);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.question);
        // With OK and Cancel as the buttons, the second one is Cancel, so pressing Enter without
        // reading deletes nothing.
        EXPECT_EQ(boxes.Boxes()[0].style, kMbOkCancel | kMbIconExclamation | kMbDefButton2);
        // Nothing went, so the selection stays.
        EXPECT_EQ(window->GetSelectedCount(), 2);
        m_document.reset();
    }
}

// The command table leaves merging enabled for a single row, so it is the command itself that
// counts the selection and replies with a message.
TEST_F(DefectListWindowTest, MergingOneIssueAsksForTwo) {
    OpenDocument();
    CDefectListWindow* window = Open({{1}, {2}});
    ASSERT_NE(window, nullptr);
    Select(*window, {1});
    CNBMessageBoxRecorder boxes;
    window->OnCommand(32788);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"You must select two or more defects to merge."});
    // Two: the merge warning, Cancel its default; Cancel stops.
    Select(*window, {1, 2});
    // Without clearing, the message about the single row would still be in the recorder and the
    // count of 1 below would not hold.
    boxes.Clear();
    window->OnCommand(32788);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The style also holds the buttons and the icon; the mask leaves only the bits for the default
    // button.
    EXPECT_EQ(boxes.Boxes()[0].style & kMbDefButtonMask, kMbDefButton2);
}

// Grey only for a closed row that is not selected, with the option on.
TEST_F(DefectListWindowTest, ClosedRowsGreyOnlyUnselectedWithTheOption) {
    struct Case {
        bool option;
        int32_t flags;
        bool selected;
        bool grey;
    } const cases[] = {
        {true, kIssueRowClosed, false, true},    {true, kIssueRowClosedToo, false, true},
        {true, kIssueRowClosed, true, false},    {false, kIssueRowClosed, false, false},
        {true, kIssueRowAssigned, false, false},
    };
    for (const Case& c : cases) {
        OpenDocument({}, c.option);
        CDefectListWindow* window = Open({{1, c.flags}});
        ASSERT_NE(window, nullptr);
        // Whether the row is selected is passed in as an argument, so the case needs no real
        // selection in the list.
        EXPECT_EQ(window->m_view.m_list.IsRowGreyed(1, c.selected), c.grey) << c.flags;
        m_document.reset();
    }
    // A second part on the row icons. The added flag gives row 1 its first icon, the changed flag
    // gives row 2 its second one, and row 3 with no flags has neither.
    OpenDocument();
    CDefectListWindow* window =
        Open({{1, kIssueRowIconAdded | kIssueRowClosed}, {2, kIssueRowIconChanged | 0x10}, {3}});
    ASSERT_NE(window, nullptr);
    CDefectListView& list = window->m_view.m_list;
    EXPECT_FALSE(list.GetFirstIcon(1).isNull());
    EXPECT_FALSE(list.GetSecondIcon(2).isNull());
    EXPECT_TRUE(list.GetFirstIcon(3).isNull());
    EXPECT_TRUE(list.GetSecondIcon(3).isNull());
}

// Link fields from 50000 and custom fields from 55535; a hidden field takes
// no id, a link definition without a visible field no sub-menu, and the
// fixed entry of a hidden field goes.
TEST_F(DefectListWindowTest, ColumnMenuNumbersOnlyVisibleFields) {
    OpenDocument({}, true, [](CNBRequestLogonResp& logon) {
        CNBLookup& lookup = *logon.m_lookup.GetOwned();
        // The list starts with the test project's fields and gains three link fields that belong
        // to link definition 2001. Definition 2002 gets none, which is what keeps its name out of
        // the menu.
        auto* fields = nb_lookup_test::MakeTestProjectFields();
        for (const int16_t number : {1, 2, 3}) {
            auto* field = new CNBFieldDefinition;
            field->Set(NBKindCode("lfld"), 2001, number, "LF", 0, "Link field", "Link field", "",
                       kFieldControlEdit, kFieldValueText, false, false, false, 0, 0, number, true);
            field->SetRecordID(9100 + number);
            fields->AddDefinition(field);
        }
        lookup.SetFieldDefinitions(fields, true);
        auto* links = new CLinkDefinitionList;
        for (const int32_t id : {2001, 2002}) {
            auto* link = new CLinkDefinition;
            link->SetRecordID(id);
            link->SetName(CNBString(id == 2001 ? "Duplicates" : "Blocks"));
            links->AddItem(link);
        }
        lookup.SetLinkDefinitions(links, true);
        CFieldSecurityList& security = logon.m_fieldSecurity.Make();
        // A field that belongs to a link definition or an event is keyed by its number in the low
        // 16 bits and its owner above them. Field 2 of link definition 2001 is 2 + 2001 * 65536 =
        // 131137538. The other three hidden numbers are plain field ids.
        for (const int32_t hidden : {107, 88, 2 | (2001 << 16), 302}) {
            security.SetAccessLevel(hidden, kFieldSecurityEdit, kFieldAccessHidden);
        }
    });
    CDefectListWindow* window = Open({{1}});
    ASSERT_NE(window, nullptr);
    QMenu menu;
    CDefectListView& list = PreparedColumnMenu(*window, menu);
    // 107 is hidden and does not show up before 108, and of the three fields of definition 2001
    // the middle one is gone. Five keys are left.
    EXPECT_EQ(list.GetLinkFieldKeys(),
              (std::vector<int32_t>{108, 109, 110, 1 | (2001 << 16), 3 | (2001 << 16)}));
    int32_t field = 0;
    ASSERT_TRUE(list.FindColumnField(50000, &field));
    EXPECT_EQ(field, 108);
    // Five link fields take the ids 50000 to 50004, so 50005 is the first one without a field. The
    // hidden fields have not used up ids in between.
    EXPECT_FALSE(list.FindColumnField(50005, &field));
    ASSERT_FALSE(list.GetCustomFieldKeys().empty());
    EXPECT_EQ(list.GetCustomFieldKeys().front(), 301);
    // The second custom id. Field 301 holds 55535, and since the hidden 302 gets no id, the
    // visible field after it moves up to 55536.
    ASSERT_TRUE(list.FindColumnField(55536, &field));
    EXPECT_NE(field, 302);
    std::vector<std::string> titles;
    std::vector<int32_t> commands;
    // Held in a std::function captured by reference because the lambda calls itself for each
    // sub-menu. A sub-menu contributes its title and its entries; an action without a command
    // number, such as a separator, contributes nothing.
    std::function<void(QMenu&)> walk = [&](QMenu& at) {
        for (QAction* action : at.actions()) {
            if (action->menu() != nullptr) {
                titles.push_back(action->menu()->title().toStdString());
                walk(*action->menu());
            } else if (action->property(kNBCommandProperty).isValid()) {
                commands.push_back(action->property(kNBCommandProperty).toInt());
            }
        }
    };
    walk(menu);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Link Fields"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Duplicates"), titles.end());
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "Blocks"), titles.end());
    EXPECT_EQ(std::find(commands.begin(), commands.end(), 33068), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), 34187), commands.end());
    EXPECT_EQ(std::find(commands.begin(), commands.end(), 32853), commands.end());
}

// Field 4 (time spent) is an event's column only when the event tracks
// time; the ids after it do not shift.
TEST_F(DefectListWindowTest, ColumnMenuOffersTimeSpentOnlyForTimeTrackedEvents) {
    OpenDocument({}, true, [](CNBRequestLogonResp& logon) {
        CNBFieldDefinitionList* fields = nb_lookup_test::MakeTestProjectFields();
        // Owners 101 and 103 are the events that orders 1 and 3 will create, since InstallWorkflow
        // uses 100 + order as the id. Both get the same two fields, so the time tracking flag is
        // the difference that matters between them.
        for (const int32_t owner : {101, 103}) {
            nb_lookup_test::AddTestField(*fields, 9200 + owner, owner, 4, "TIME", "Time",
                                         "Time Spent", kFieldControlEdit, kFieldValueText, 1);
            nb_lookup_test::AddTestField(*fields, 9300 + owner, owner, 1, "EVBY", "By", "By",
                                         kFieldControlEdit, kFieldValueText, 2);
        }
        logon.m_lookup.GetOwned()->SetFieldDefinitions(fields, true);
    });
    // Order 1 tracks time, order 3 does not.
    InstallWorkflow({1, 3}, [](CDefectEventDefinition& event) {
        // The flag is set by comparing the order, so event 101 tracks time and event 103 has it
        // explicitly switched off.
        event.SetTimeTracking(event.GetOrder() == 1);
    });
    CDefectListWindow* window = Open({{1}});
    ASSERT_NE(window, nullptr);
    QMenu menu;
    CDefectListView& list = PreparedColumnMenu(*window, menu);
    const std::vector<int32_t>& keys = list.GetCustomFieldKeys();
    auto has = [&keys](int32_t key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    EXPECT_TRUE(has(4 | (101 << 16)));
    EXPECT_TRUE(has(1 | (101 << 16)));
    EXPECT_FALSE(has(4 | (103 << 16)));
    ASSERT_TRUE(has(1 | (103 << 16)));
    // The event field after the dropped one takes the next id.
    int32_t field = 0;
    // Ids run on without gaps, so the last key sits at the first id plus the number of keys minus
    // one. If the dropped field 4 of event 103 still used up an id, this lookup would land one
    // entry too early. The expected key is 1 + 103 * 65536 = 6750209.
    ASSERT_TRUE(list.FindColumnField(
        CDefectListView::kFirstCustomFieldCommand + static_cast<int32_t>(keys.size()) - 1, &field));
    EXPECT_EQ(field, 1 | (103 << 16));
}

// A new workflow ('dbop' 10, sent by the document itself) changes what the
// kept selection may enter, whether the list is the active window or not.
TEST_F(DefectListWindowTest, NewWorkflowRecomputesTheEnterableEventsWhenInactive) {
    OpenDocument();
    InstallWorkflow({1});
    CDefectListWindow* window = Open({{1, kIssueRowAssigned, 1}, {2, kIssueRowAssigned, 1}});
    ASSERT_NE(window, nullptr);
    Select(*window, {1, 2});
    CAdvDynamicArray ids(4);
    window->GetEnterableEvents(ids);
    EXPECT_EQ(ids.GetCount(), 1u);
    // Another window takes the activation, so the list can no longer rely on an activation or a
    // selection change to work out its events again.
    QMdiSubWindow* other = m_pArea->addSubWindow(new QWidget);
    other->show();
    m_pArea->setActiveSubWindow(other);
    QApplication::processEvents();
    ASSERT_FALSE(window->IsActive());
    // The selection is left alone from here on. The count going from 1 to 3 therefore comes from
    // the new workflow alone, which adds events 102 and 105.
    InstallWorkflow({1, 2, 5});
    window->GetEnterableEvents(ids);
    ASSERT_EQ(ids.GetCount(), 3u);
    EXPECT_EQ(ids.GetValue(3), 105);
    EXPECT_TRUE(Enabled(*window, 33080));
}

// A change list that takes a selected row away: what the rest of the
// selection may enter follows, and the Activities menu is rebuilt once.
TEST_F(DefectListWindowTest, ChangeListFollowsTheSelectionOnce) {
    OpenDocument({}, true, [](CNBRequestLogonResp& logon) {
        logon.m_options.GetOwned()->SetFlag(kOptEnabledEventsOnly, true);
    });
    InstallWorkflow({1, 2, 5});
    // Row 2 is in state 7, which has no transition, and holds the pair {1, 2} down to the
    // informational event 102. Row 3 is not selected at any time.
    CDefectListWindow* window = Open({{1, kIssueRowAssigned, 1}, {2, 0, 7}, {3, 0, 1}});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsActive());
    Select(*window, {1, 2});
    CAdvDynamicArray ids(4);
    window->GetEnterableEvents(ids);
    EXPECT_EQ(ids.GetCount(), 1u) << "state 7 allows only the informational event";
    // Selecting the rows may already have rebuilt the menu. Clearing here means the entries
    // counted below come from the change list alone.
    m_app.m_activities.clear();
    CChangeNotificationList changes;
    changes.AddNotification(2, kItemKindDefect, kChangeDeleted);
    window->ApplyChangeList(changes);
    EXPECT_EQ(window->GetSelectedCount(), 1);
    window->GetEnterableEvents(ids);
    EXPECT_EQ(ids.GetCount(), 3u);
    // One change list gives one rebuild, and the menu is handed the events of the reduced
    // selection. A rebuild made before the deleted row left the selection would show up here as a
    // second entry or as {102}.
    ASSERT_EQ(m_app.m_activities.size(), 1u);
    EXPECT_EQ(m_app.m_activities[0], (std::vector<int32_t>{101, 102, 105}));
}

// The list's own prompts for its commands, labels expanded; the others
// keep the frame's.
TEST_F(DefectListWindowTest, StatusBarPromptsOfTheListsOwnCommands) {
    OpenDocument();
    CDefectListWindow* window = Open({{1}});
    ASSERT_NE(window, nullptr);
    const struct {
        int32_t command;
        const char* prompt;
    } cases[] = {
        {32787, "Duplicate Defect(s)"},
        {32788, "Merges two or more defects into one"},
        {400, "Performs a bulk change of selected defects"},
        {32957, "Assigns defect numbers to selected un-numbered defect(s)"},
        {32958, "Changes the defect numbers of selected defects"},
        {32946, "Sends a reply to the submitters of the selected defect"},
        {32789, ""},
    };
    for (const auto& c : cases) {
        CNBCommandRule rule;
        // The return value is not checked because this test is about the prompt. For 32789 the
        // prompt stays empty, which leaves the text to the frame.
        window->OnUpdateCommand(c.command, rule);
        EXPECT_EQ(rule.strPrompt, c.prompt) << c.command;
    }
    // The context menu has no parent: its prompts still reach the status bar.
    std::unique_ptr<QMenu> menu = window->m_view.m_list.CreateContextMenu();
    QAction* bulk = nullptr;
    for (QAction* action : menu->actions()) {
        // An action without the property gives an invalid QVariant, whose toInt() is 0, so
        // separators and sub-menus do not match.
        if (action->property(kNBCommandProperty).toInt() == CDefectListWindow::kCmdBulkChange) {
            bulk = action;
        }
    }
    ASSERT_NE(bulk, nullptr);
    QStatusBar* bar = m_main.statusBar();
    // Qt sends the status tip to the menu and normally passes it up through the parents to a main
    // window. This menu has no parent, so the text gets to the bar only if the list forwards it
    // itself.
    bulk->showStatusText(menu.get());
    EXPECT_EQ(bar->currentMessage().toStdString(), "Performs a bulk change of selected defects");
}

// The menu is the caller's alone: the view (and its window) may go while it
// runs, and a command chosen afterwards reaches nobody.
TEST_F(DefectListWindowTest, ContextMenuOutlivesItsWindow) {
    OpenDocument();
    CDefectListWindow* window = Open({{1}, {2}});
    ASSERT_NE(window, nullptr);
    Select(*window, {1});
    std::unique_ptr<QMenu> menu = window->m_view.m_list.CreateContextMenu();
    EXPECT_EQ(menu->parent(), nullptr);
    CNBMessageBoxRecorder boxes;
    // The menu is held by the test's own pointer, so deleting the window must not take the menu or
    // its actions along. The actions are triggered afterwards, when a handler bound to the window
    // or its view would run on freed memory.
    delete window;
    QApplication::processEvents();
    for (QAction* action : menu->actions()) {
        if (action->property(kNBCommandProperty).toInt() == CDefectListWindow::kCmdMerge ||
            action->property(kNBCommandProperty).toInt() ==
                CRecordToZazizBaseWindow::kCmdDeleteItem) {
            action->trigger();
        }
    }
    // Either command would have shown a box had it arrived: merging a single issue gives a message
    // and deleting asks its question. An empty recorder thus shows that neither was carried out.
    EXPECT_TRUE(boxes.Boxes().empty());
    menu.reset();
}

// Without the project document the commands that need it do nothing.
TEST_F(DefectListWindowTest, WithoutTheProjectDocumentDeleteAndDuplicateDoNothing) {
    // Not the project document: the list's commands must leave it alone.
    CNBPlainTestDocument document;
    nb_list_window_test::NBSetTestListData(document, kItemKindDefect, [](CNBRecordList& list) {
        list.SetRecordType(kItemKindDefect);
        list.AddColumn(1, 0);
        for (const int32_t id : {1, 2}) {
            auto cells = std::make_unique<CNBRecordListCells>();
            cells->push_back(CNBRecordListCell::FromValue(id));
            list.AddRow(id, kIssueRowLinkParent, std::move(cells), true, 0, 1);
        }
    });
    // Created directly and not by a window manager, so the test does the two steps itself, first
    // binding the window to the document and then filling it, and deletes the window at the end.
    auto* window = new CDefectListWindow;
    window->InitListWindow(document);
    window->FillList();
    QApplication::processEvents();
    Select(*window, {1, 2});
    ASSERT_EQ(window->GetSelectedCount(), 2);
    CNBMessageBoxRecorder boxes;
    // Deleting is tried by three ways in: the command, the method and the view code. Duplicating
    // is tried by two. Each has to notice for itself that the document is not the project's, and
    // do so before it asks a question.
    for (const int32_t command :
         {CRecordToZazizBaseWindow::kCmdDeleteItem, CRecordToZazizBaseWindow::kCmdDuplicate}) {
        window->OnCommand(command);
    }
    window->DeleteSelected();
    window->DuplicateSelected();
    window->OnViewCommand(CRecordToZazizBaseWindow::kCodeDelete, 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(window->GetSelectedCount(), 2);
    delete window;
}

// Two issues: the first one's summary with ", etc.", both descriptions
// quoted in selection order; nobody who can receive mail.
TEST_F(DefectListWindowTest, ReplyToTwoIssuesQuotesBothUnderTheFirstSummary) {
    OpenDocument();
    CDefectListWindow* window = Open({{1}, {2}});
    ASSERT_NE(window, nullptr);
    const char* summaries[] = {"Crash on save", "Slow start"};
    const char* descriptions[] = {"It crashes\nevery time\n", "Takes a minute"};
    // The issues are stored in the document's cache, where the window can find them while building
    // the draft without a server to load them from.
    for (int32_t id = 1; id <= 2; ++id) {
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(id);
        issue->SetSummary(summaries[id - 1]);
        auto report = std::make_unique<CReportedByRecord>();
        // Nothing in this test sets up someone with id 77, so the reporter leads to no mail
        // address and the recipients stay empty.
        report->SetFoundByID(77);
        report->SetDescription(descriptions[id - 1]);
        issue->AddReportedByRecord(std::move(report), true);
        m_document->StoreCachedItem(kItemKindDefect, std::move(issue));
    }
    Select(*window, {1, 2});
    const CDefectListWindow::ReplyDraft draft = window->BuildReplyDraft();
    EXPECT_EQ(draft.subject, "Re: Crash on save, etc.");
    // The first description ends with a line feed, so no quote mark follows it and the two closing
    // CR LF pairs come right after. The second has no line feed at its end and gets the same two
    // pairs, which also separate one quoted issue from the next.
    EXPECT_EQ(draft.body, ">It crashes\n>every time\n\r\n\r\n>Takes a minute\r\n\r\n");
    EXPECT_TRUE(draft.recipients.empty());
    Select(*window, {2});
    EXPECT_EQ(window->BuildReplyDraft().subject, "Re: Slow start");
}

// 'dbop' 9 gives version columns the advanced or the plain comparison by
// the project option; code 8 changes nothing, for any kind.
TEST_F(DefectListWindowTest, VersionSortingOptionSwitchesVersionColumns) {
    for (const bool advanced : {true, false}) {
        OpenDocument({}, true, [advanced](CNBRequestLogonResp& logon) {
            logon.m_lookup.GetOwned()->SetFieldDefinitions(nb_lookup_test::MakeTestProjectFields(),
                                                           true);
            logon.m_options.GetOwned()->SetFlag(kOptVersionSortAdvanced, advanced);
        });
        // The list is built here and not by Open because it needs two more columns and no rows.
        // Field 12 is the version column; field 2 has the same type 2 and serves as the
        // counterpart that must not change.
        nb_list_window_test::NBSetTestListData(*m_document, kItemKindDefect,
                                               [](CNBRecordList& list) {
                                                   list.SetRecordType(kItemKindDefect);
                                                   list.AddColumn(1, 0);
                                                   list.AddColumn(12, 2);
                                                   list.AddColumn(2, 2);
                                               });
        auto& manager = dynamic_cast<CNBWindowManager&>(*m_document->GetWindowManager());
        manager.CreateListWindow(kItemKindDefect);
        auto* window = dynamic_cast<CDefectListWindow*>(manager.GetListWindow(kItemKindDefect));
        ASSERT_NE(window, nullptr);
        CChangeNotificationList changes;
        // The notification carries no value, so the window has to look the option up in the
        // document. The second one, for record 5 of the defect kind, goes along in the same list
        // and must not undo or add anything.
        changes.AddNotification(0, NBKindCode("dbop"), kChangeProjectOptions);
        changes.AddNotification(5, kItemKindDefect, kChangeAllOfKind);
        window->ApplyChangeList(changes);
        const CNBRecordList* rows = window->m_view.m_list.GetRecordList();
        ASSERT_NE(rows, nullptr);
        // Columns are counted from 1, so position 2 is field 12. It becomes type 33 with the
        // option on and stays 2 with it off, while position 3 is 2 in both rounds.
        EXPECT_EQ(rows->GetColumnType(2), advanced ? 33 : 2);
        EXPECT_EQ(rows->GetColumnType(3), 2);
        m_document.reset();
    }
}

// One selected row: every row in display order, at that row; several: just
// those, from the first. The double-click views without the edit right.
TEST_F(DefectListWindowTest, OpeningHandsTheNavigationListOver) {
    // The template must be registered before a list creates the recorder, whose constructor refers
    // to it by id. The creator replaces the real issue window, so opening a row ends in the
    // recorder's Setup.
    NBRegisterTemplate(CNavigationRecorder::kTemplate, {"Issue", QSize(100, 40), [](QWidget&) {}});
    NBGetWindowFactory().SetItemCreator(
        kItemKindDefect, [](CHVDoc&, int32_t) -> TWindow* { return new CNavigationRecorder; });
    OpenDocument({3});
    CDefectListWindow* window = Open({{5}, {3}, {9}, {1}});
    ASSERT_NE(window, nullptr);
    // With the issues in the document's cache, opening one does not depend on a server that is not
    // there.
    for (const int32_t id : {1, 3, 5, 9}) {
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(id);
        m_document->StoreCachedItem(kItemKindDefect, std::move(issue));
    }
    Select(*window, {5});
    window->OnViewCommand(CRecordToZazizBaseWindow::kCodeOpen, 0);
    EXPECT_EQ(CNavigationRecorder::s_mode, kItemModeView);
    // The rows were added as 5, 3, 9, 1 and are shown sorted by id, so the list handed over is 1,
    // 3, 5, 9 and the selected issue 5 is third in it, counted from 1.
    EXPECT_EQ(CNavigationRecorder::s_ids, (std::vector<int32_t>{1, 3, 5, 9}));
    EXPECT_EQ(CNavigationRecorder::s_position, 3);
    Select(*window, {9, 3});
    window->OnCommand(CRecordToZazizBaseWindow::kCmdViewItem);
    // Selected as 9 and then 3, but handed over in display order, with the position on the first
    // of the two.
    EXPECT_EQ(CNavigationRecorder::s_ids, (std::vector<int32_t>{3, 9}));
    EXPECT_EQ(CNavigationRecorder::s_position, 1);
}

// A quote mark goes in front of the text and after each line feed that has something behind it,
// then two CR LF pairs close the quote. In "a\n\nb" the empty middle line gets its own mark; in
// "one\n" the line feed is the last character and gets none.
TEST(DefectListReply, QuotesEachLineButAfterALastLineFeed) {
    EXPECT_EQ(NBQuoteForReply("one\ntwo"), ">one\n>two\r\n\r\n");
    EXPECT_EQ(NBQuoteForReply("one\n"), ">one\n\r\n\r\n");
    EXPECT_EQ(NBQuoteForReply("a\n\nb"), ">a\n>\n>b\r\n\r\n");
}

TEST(DefectListDroppedFiles, OnlyVersionOneFilesOfEitherTypeCount) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // Writes a file and returns its full path. The QFile is closed when it goes out of scope, so
    // the bytes are on disk before the check under test opens the file.
    auto write = [&folder](const std::string& name, const QByteArray& bytes) {
        const QString path = QString::fromStdString(folder.Root() + "/" + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    // The folder name of 200 characters and the file name of 60 push the path past 260 characters,
    // the classic Windows limit. The folder has to be made first, since opening a QFile for
    // writing does not create missing folders.
    const QString longName = QString(300, QLatin1Char('d'));
    QDir(QString::fromStdString(folder.Root())).mkpath(QStringLiteral("sub/") + longName.left(200));
    // The lengths are spelled out because a zero byte sits inside the data and would end a plain C
    // string there. The four letters count in either case and the two bytes after them must be 0
    // and 1; the file with five bytes breaks off before the second. The last case has no .fnl
    // ending and still counts, so the content decides and not the name. A folder and a missing
    // path give false.
    struct Case {
        QString path;
        bool fenlark;
    } const cases[] = {
        {write("upper.fnl", QByteArray("FNLK\x00\x01rest", 10)), true},
        {write("lower.fnl", QByteArray("fnlk\x00\x01", 6)), true},
        {write("v2.fnl", QByteArray("FNLK\x00\x02", 6)), false},
        {write("short.fnl", QByteArray("FNLK\x00", 5)), false},
        {write("text.txt", QByteArray("hello there")), false},
        {QString::fromStdString(folder.Root()), false},
        {QString::fromStdString(folder.Root() + "/missing"), false},
        {write("sub/" + longName.left(200).toStdString() + "/" + std::string(60, 'f'),
               QByteArray("FNLK\x00\x01", 6)),
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NBIsFenlarkFile(c.path), c.fenlark) << c.path.toStdString();
    }
    // Both separators are recognised, whichever platform the test runs on.
    EXPECT_EQ(NBLastPathPart("C:\\bugs\\one.fnl"), "one.fnl");
    EXPECT_EQ(NBLastPathPart("/tmp/two.fnl"), "two.fnl");
}

TEST_F(DefectListWindowTest, DroppedFilesNeedTheAddRightAndNameTheOthers) {
    OpenDocument({1});
    CDefectListWindow* window = Open({{1}});
    ASSERT_NE(window, nullptr);
    CNBMessageBoxRecorder boxes;
    // The path does not exist, yet the message is about the right: permission is settled before
    // the files are looked at.
    window->m_view.m_list.ImportDroppedFiles({QStringLiteral("/nonexistent")});
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"You do not have permission to import Fenlark files."});
    m_document.reset();
    OpenDocument();
    window = Open({{1}});
    ASSERT_NE(window, nullptr);
    boxes.Clear();
    window->m_view.m_list.ImportDroppedFiles({QStringLiteral("/nonexistent")});
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{
                  "One of the files you dropped on the defect list was not a Fenlark file."});
    boxes.Clear();
    // The empty path counts as a file of the wrong kind as well. Together with "/a" that makes
    // two, which selects the plural wording.
    window->m_view.m_list.ImportDroppedFiles({QStringLiteral("/a"), QString()});
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{
                  "Some of the files you dropped on the defect list were not Fenlark files."});
}

// The application's frame with its events toolbar: the list updates the
// toolbar itself on a selection change and on activation, while the
// frame's own idle updates are held back by a stopped clock.
class DefectListToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        NBGetWindowFactory().Clear();
        NBRegisterIssueListWindow();
        NBRegisterDefectEventToolbar();
        m_pApp = std::make_unique<CNimbraApp>();
        // The logon is cancelled: the frame without a project.
        ASSERT_TRUE(m_pApp->InitInstance());
        QApplication::processEvents();
        ASSERT_NE(Frame(), nullptr);
        ASSERT_NE(Toolbar(), nullptr);
        m_pProject = std::make_unique<nb_issue_event_test::EventDocument>();
        ASSERT_TRUE(m_pProject->Opened());
        // The application gets a plain pointer to a document that the test's own project object
        // owns, so TearDown has to take it away again before that object is destroyed.
        m_pApp->SetDocument(&m_pProject->Doc());
        // Assign (order 3) and Close (order 5) get buttons.
        CNBBitmap icon;
        icon.SetName("icon.bmp");
        const unsigned char bmp[] = {
            'B', 'M',  70,   0,    0, 0, 0,    0,    0,    0, 54,   0, 0, 0,    40, 0, 0,  0,
            2,   0,    0,    0,    2, 0, 0,    0,    1,    0, 24,   0, 0, 0,    0,  0, 16, 0,
            0,   0,    0x13, 0x0b, 0, 0, 0x13, 0x0b, 0,    0, 0,    0, 0, 0,    0,  0, 0,  0,
            0,   0xff, 0,    0xff, 0, 0, 0,    0,    0xff, 0, 0xff, 0, 0, 0xff, 0,  0,
        };
        icon.Append(bmp, static_cast<int32_t>(sizeof(bmp)));
        // The icons have to be in the definitions before RebuildButtons reads the workflow. Two
        // events get one, and the test later expects exactly two actions on the toolbar.
        for (const int32_t event : {nb_issue_event_test::kAssign, nb_issue_event_test::kClose}) {
            m_pProject->Definition(event)->GetIcon().CopyFrom(icon);
        }
        Toolbar()->RebuildButtons(&m_pProject->Workflow());
        // The idle update runs once now, then never again on this clock.
        Toolbar()->SetClock([] { return CDefectEventToolbar::Clock::time_point{}; });
        Toolbar()->OnIdleUpdateCmdUI();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, hence the check. The document is detached
        // first, then the application shuts down, and the project and the application object are
        // destroyed after that, so neither is left pointing at a dead one.
        if (m_pApp != nullptr) {
            m_pApp->SetDocument(nullptr);
            m_pApp->ExitInstance();
        }
        m_pProject.reset();
        m_pApp.reset();
        NBGetWindowFactory().Clear();
        NBClearTemplates();
    }
    CMainFrame* Frame() { return m_pApp->GetMainFrame(); }
    // Null when the frame has no toolbar of this class. Frame() is dereferenced here, so SetUp
    // checks the frame before it calls this.
    CDefectEventToolbar* Toolbar() {
        return dynamic_cast<CDefectEventToolbar*>(Frame()->GetEventToolbar());
    }
    std::vector<bool> ButtonsEnabled() {
        std::vector<bool> on;
        for (QAction* action : Toolbar()->actions()) {
            on.push_back(action->isEnabled());
        }
        return on;
    }

    // The order matters as in the other fixture. The folder and both environment variables are in
    // place before SetUp creates the application, and the message box recorder and the modal
    // runner exist before InitInstance can show a dialog. The application and the project come
    // last and so are destroyed before all of these.
    NBTempFolder m_folder;
    NBScopedEnv m_home{"NIMBRA_HOME", m_folder.Path("home")};
    NBScopedEnv m_registry{"NIMBRA_REGISTRY_USER", m_folder.Path("registry")};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CNimbraApp> m_pApp;
    std::unique_ptr<nb_issue_event_test::EventDocument> m_pProject;
};

TEST_F(DefectListToolbarTest, SelectionAndActivationUpdateTheToolbarAtOnce) {
    using namespace nb_issue_event_test;
    nb_list_window_test::NBSetTestListData(
        m_pProject->Doc(), kItemKindDefect, [](CNBRecordList& list) {
            list.SetRecordType(kItemKindDefect);
            list.AddColumn(1, 0);
            // Two assigned issues that differ in their state alone, so a change in the buttons
            // between them can only come from the workflow.
            for (const auto& [id, state] : {std::pair{1, kOpen}, std::pair{2, kClosed}}) {
                auto cells = std::make_unique<CNBRecordListCells>();
                cells->push_back(CNBRecordListCell::FromValue(id));
                list.AddRow(id, kIssueRowAssigned, std::move(cells), true, 0, state);
            }
        });
    auto& manager = dynamic_cast<CNBWindowManager&>(*m_pProject->Doc().GetWindowManager());
    manager.CreateListWindow(kItemKindDefect);
    auto* window = dynamic_cast<CDefectListWindow*>(manager.GetListWindow(kItemKindDefect));
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(window->IsActive());
    ASSERT_EQ(Toolbar()->actions().size(), 2);
    EXPECT_EQ(ButtonsEnabled(), (std::vector<bool>{false, false}));
    DefectListWindowTest_Select(*window, {1});
    EXPECT_EQ(ButtonsEnabled(), (std::vector<bool>{true, true})) << "the open issue takes both";
    DefectListWindowTest_Select(*window, {2});
    EXPECT_EQ(ButtonsEnabled(), (std::vector<bool>{false, false})) << "the closed one neither";
    // Away and back: the toolbar follows the list again as it comes back.
    DefectListWindowTest_Select(*window, {1});
    QMdiSubWindow* other = Frame()->GetMdiArea()->addSubWindow(new QWidget);
    other->show();
    Frame()->GetMdiArea()->setActiveSubWindow(other);
    QApplication::processEvents();
    // Stands in for a window that supports no event and switches both buttons off by hand. Without
    // this step they could simply have stayed on, and the last check would not show that
    // activation refreshes them.
    Toolbar()->UpdateButtons(other, [](int32_t) { return false; });
    EXPECT_EQ(ButtonsEnabled(), (std::vector<bool>{false, false}));
    Frame()->GetMdiArea()->setActiveSubWindow(window);
    QApplication::processEvents();
    ASSERT_TRUE(window->IsActive());
    // The selection has not changed since issue 1 was chosen and the idle update is held back, so
    // the buttons came on again because the list updated them when it became active.
    EXPECT_EQ(ButtonsEnabled(), (std::vector<bool>{true, true}));
}

}  // namespace nb_defect_list_window_test
