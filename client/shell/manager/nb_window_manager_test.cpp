// The client's window manager over a main window of the test's own: list
// windows by rights and remembered layout, item windows by mode, closing
// all (prompts, forced logoff, positions in one change) and the notices.
// The windows are test windows on the window bases, made by the factory.

#include "client/shell/manager/nb_window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>

#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window.h"
#include "client/shell/bases/window_position.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/widget_test_input.h"
#include "common/adv_dynamic_array.h"
#include "common/registry/program_keys.h"
#include "messages/items/item_messages.h"
#include "messages/session/logon_messages.h"
#include "model/items/change_notification.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_nb_window_manager_test {

constexpr int32_t kViewTemplate = 9301;
// These numbers must equal those in the manager's table, or a remembered layout would find no row
// for them.
constexpr int32_t kDefectListId = 141;
constexpr int32_t kUserListId = 142;
// Every right a list kind tests.
const std::vector<int32_t> kAllListRights = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14,
                                             15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 42, 43,
                                             44, 45, 56, 57, 58, 59, 83, 84, 85, 86, 88, 89, 90};

// What the test windows were asked, in order.
std::vector<std::string> g_events;

// The view's content for the shared template; the windows open only because a builder is
// registered under their template id.
void BuildView(QWidget& parent) {
    auto* label = new QLabel(QStringLiteral("Records"), &parent);
    label->setGeometry(4, 4, 100, 20);
}

class TestView : public TView {
public:
    void AttachToFrame(TViewFrame* frame) override { (void)frame; }
};

// A list window that writes each call into g_events, so that the tests can check both which calls
// came and in what order.
class TestListWindow : public TWindow, public CNBListWindow {
public:
    TestListWindow(std::string name, int32_t workspaceId)
        : m_strName(std::move(name)), m_nWorkspaceId(workspaceId) {}
    TView* GetView() override { return &m_view; }

    void InitListWindow(CHVDoc& document) override {
        (void)document;
        // The template id has to be set before Open. Without a known template the frame does not
        // open, and the manager then throws the new window away.
        SetViewTemplateId(kViewTemplate);
        // DefectList gives DefectListPos, the value name that the tests read with Stored and write
        // with Store.
        SetPositionValueName((m_strName + "Pos").c_str());
        Open();
        g_events.push_back("init " + m_strName);
    }
    void FillList() override { g_events.push_back("fill " + m_strName); }
    void RefreshDisplay(int32_t flags) override {
        g_events.push_back("refresh " + m_strName + " " + std::to_string(flags));
    }
    void ApplyChangeList(const CChangeNotificationList& changes) override {
        g_events.push_back("apply " + m_strName + " " + std::to_string(changes.GetEntryCount()));
    }
    // The number by which the saved layout names this window; it has to match the table row of the
    // kind it was made for.
    int32_t GetWorkspaceValue() const override { return m_nWorkspaceId; }
    void FillDropDowns() override { g_events.push_back("drop-downs " + m_strName); }
    void RebuildEditMenu() override { g_events.push_back("edit menu " + m_strName); }

private:
    TestView m_view;
    std::string m_strName;
    int32_t m_nWorkspaceId;
};

// An item window with public fields, so that a test can read what the manager passed on and steer
// how the window answers.
class TestItemWindow : public TWindow, public CNBItemWindow {
public:
    TestItemWindow(CHVDoc& document, int32_t kind, int32_t reportType)
        : m_document(document), m_nKind(kind), m_nReportType(reportType) {
        SetViewTemplateId(kViewTemplate);
    }
    // A window deleted from outside takes itself out of the manager's book here; the test that
    // deletes an item window directly relies on it. The manager can be null, hence the test.
    ~TestItemWindow() override {
        if (CWindowManager* manager = m_document.GetWindowManager()) {
            manager->RemoveWindow(this);
        }
    }
    TView* GetView() override { return &m_view; }

    void Setup(CHVDoc& document, int32_t mode, const CAdvDynamicArray* ids, int32_t position,
               bool ownsIds, CItemToZaziz* record) override {
        (void)document, (void)ids, (void)ownsIds;
        m_nMode = mode;
        m_nPosition = position;
        m_pRecord = record;
        // The id is derived from the position, so position 2 with a record gives 102. Without a
        // record it is -1, which IsRecordLoaded reads as not loaded.
        m_nId = record != nullptr ? 100 + position : -1;
        // Each position has a value name of its own, so the tests can tell whose position was
        // saved: Item3Pos belongs to the third window.
        SetPositionValueName(("Item" + std::to_string(position) + "Pos").c_str());
        g_events.push_back("setup " + std::to_string(position) + " mode " + std::to_string(mode));
    }
    // Stands in for the question about unsaved changes. The log shows who was asked, and
    // m_bAllowClose set to false plays a user who refuses.
    bool CanClose() override {
        g_events.push_back("prompt " + std::to_string(m_nPosition));
        return m_bAllowClose;
    }
    void ClearModified() override {}
    void OnLookupsChanged(int32_t flags) override {
        g_events.push_back("item lookups " + std::to_string(flags));
    }
    void OnRecordsChanged(const CChangeNotificationList& changes) override {
        g_events.push_back("item records " + std::to_string(changes.GetEntryCount()));
    }
    int32_t GetRecordKind() const override { return m_nKind; }
    int32_t GetRecordId() const override { return m_nId; }
    bool IsRecordLoaded() const override { return m_nId != -1; }
    int32_t GetMode() const override { return m_nMode; }
    void RefreshSourceCodeTab() override {
        g_events.push_back("source tab " + std::to_string(m_nPosition));
    }

    CHVDoc& m_document;
    int32_t m_nKind;
    int32_t m_nReportType;
    // Stays -1 until Setup has run.
    int32_t m_nMode = -1;
    int32_t m_nPosition = 0;
    int32_t m_nId = -1;
    CItemToZaziz* m_pRecord = nullptr;
    bool m_bAllowClose = true;

private:
    TestView m_view;
};

// The client's application without a frame: it makes the client's window
// manager and keeps what the manager asked of it.
class TestApp : public CHVWinAppBase {
public:
    explicit TestApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    // The document gets the class under test through this hook; the fixture's Manager() casts back
    // to it.
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
    void SetStatusPaneText(int32_t pane, const char* text) override {
        // The pane number goes in front of the text, so a message in pane 0 is recorded as "0
        // Opening user list window...".
        m_statusTexts.push_back(std::to_string(pane) + " " + text);
    }
    void RefreshActivitiesMenu() override { ++m_nActivitiesRefreshes; }

    std::vector<std::string> m_statusTexts;
    int32_t m_nActivitiesRefreshes = 0;
};

// Writes the layout that OpenListWindowWithStatus reads: Layout(1, {142}) is 01 00 8E 00 00 00.
// The count is passed apart from the ids so that a test can make the two disagree.
std::string Layout(int16_t count, const std::vector<int32_t>& ids) {
    std::string bytes;
    bytes.push_back(static_cast<char>(count & 0xFF));
    bytes.push_back(static_cast<char>((count >> 8) & 0xFF));
    for (const int32_t id : ids) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((id >> shift) & 0xFF));
        }
    }
    return bytes;
}

// The fixture is itself the frame host, so windows opened by the manager land in its own MDI area.
class WindowManagerTest : public ::testing::Test, public CNBFrameHost {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_registry.Ok());
        // The log is global and would otherwise still hold the events of the test before.
        g_events.clear();
        NBRegisterTemplate(kViewTemplate, {"Records", QSize(120, 60), BuildView});
        m_pArea = new QMdiArea;
        m_main.setCentralWidget(m_pArea);
        m_main.resize(1000, 800);
        // The main window has to be really shown, because in Qt a child counts as visible only
        // while its ancestors are.
        nb_widget_input::ShowNow(&m_main);
        // The former host is kept so that TearDown can put it back.
        m_pPreviousHost = NBSetFrameHost(this);
        CNBWindowFactory& factory = NBGetWindowFactory();
        factory.Clear();
        // Four of the eight list kinds get a creator, with the workspace numbers of the manager's
        // table.
        const std::pair<int32_t, std::pair<const char*, int32_t>> lists[] = {
            {kItemKindDefect, {"DefectList", kDefectListId}},
            {kItemKindUser, {"UserList", kUserListId}},
            {kItemKindReport, {"ReportList", 145}},
            {kItemKindCustomer, {"CustomerList", 261}},
        };
        for (const auto& [kind, list] : lists) {
            // Plain copies, because a C++17 lambda cannot capture a structured binding; the
            // creators also live on after this loop.
            const std::string name = list.first;
            const int32_t id = list.second;
            factory.SetListCreator(
                kind, [name, id](CHVDoc&) -> TWindow* { return new TestListWindow(name, id); });
        }
        // The task kind is left out on purpose: the case "no creator" in ItemWindowModes needs a
        // kind that the factory cannot make.
        for (const int32_t kind : {kItemKindDefect, kItemKindReport, kItemKindDefectFilter}) {
            factory.SetItemCreator(kind, [this, kind](CHVDoc& document, int32_t reportType) {
                auto* window = new TestItemWindow(document, kind, reportType);
                // Kept as a QPointer, so an entry reads null once its window is gone and the tests
                // can ask which ones survived.
                m_items.push_back(window);
                return window;
            });
        }
    }
    void TearDown() override {
        // The document goes first, while the frame host, the templates and the factory that its
        // windows came from are still in place.
        m_document.reset();
        NBGetWindowFactory().Clear();
        NBSetFrameHost(m_pPreviousHost);
        NBClearTemplates();
        // The flag is not part of the document, so left set it would let the next test's windows
        // close without their prompts.
        NBSetLogoffForced(false);
    }

    QMdiArea* GetMdiArea() override { return m_pArea; }
    void RemoveEditMenuCommand(int32_t id, bool withSeparator) override {
        (void)id, (void)withSeparator;
    }
    void InsertEditMenuCommands(const std::vector<int32_t>& ids) override { (void)ids; }
    bool TakeLastMaximized() override { return false; }

    // A project document opened from a logon answer of the test's own:
    // every right but the denied ones, the after-add option, no layout
    // unless one is remembered.
    void OpenDocument(const std::vector<int32_t>& denied = {},
                      int16_t afterAdd = CUserDisplaySettings::kAfterAddKeepPopups) {
        m_document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 4;
        logon.m_lookup.Make();
        logon.m_options.Make();
        logon.m_displaySettings.Make().SetAfterAdd(afterAdd);
        CAdvDynamicArray& deniedCommands = logon.m_deniedCommands.Make(4);
        for (const int32_t right : denied) {
            deniedCommands.AddUnique(right);
        }
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        // Opening the document already opens the remembered lists or the issue list; many tests
        // use the issue list right after this without creating it.
        ASSERT_TRUE(m_document->OpenDocument(1, logon, nullptr));
    }
    CNBWindowManager& Manager() {
        // The cast is to a reference, so a manager of another type would throw instead of giving
        // null.
        return dynamic_cast<CNBWindowManager&>(*m_document->GetWindowManager());
    }
    void Remember(const std::string& layout) {
        m_app.GetPrefs().SetWindowLayout(reinterpret_cast<const uint8_t*>(layout.data()),
                                         layout.size());
    }
    // Answers an empty string when the value does not exist, which is how the tests check that
    // nothing was written.
    std::string Stored(const char* name) {
        std::string bytes;
        CNBKeyStore(NBRegHive::kUser).GetBinary(GetProgramKeyPath(NBProgram::kClient), name, bytes);
        return bytes;
    }
    void Store(const char* name, const std::string& bytes) {
        ASSERT_TRUE(CNBKeyStore(NBRegHive::kUser)
                        .SetBinary(GetProgramKeyPath(NBProgram::kClient), name, bytes));
    }
    std::vector<std::string> Events(const char* prefix) const {
        std::vector<std::string> found;
        for (const std::string& event : g_events) {
            // Searching backwards from position 0 can only match at the very start, so "fill"
            // finds "fill UserList" but no event that has the word further in.
            if (event.rfind(prefix, 0) == 0) {
                found.push_back(event);
            }
        }
        return found;
    }
    // Opens item windows of issues at positions 1..count, last on top.
    void OpenItems(int32_t count) {
        for (int32_t position = 1; position <= count; ++position) {
            Manager().OpenItemWindow(kItemKindDefect, kItemModeView, m_pRecord.get(), nullptr,
                                     position, false, nullptr);
        }
    }
    int32_t OpenCount() const { return static_cast<int32_t>(m_pArea->subWindowList().size()); }

    // Declared before the application and the document, and so removed after them.
    NBTempFolder m_registry;
    // Directs the key stores that Stored and Store build without a folder to the temporary one.
    // The application is given the same folder directly, so both sides see the same values.
    NBScopedEnv m_user{kNBRegistryUserEnv, m_registry.Root()};
    TestApp m_app{m_registry.Root()};
    QMainWindow m_main;
    QMdiArea* m_pArea = nullptr;
    CNBFrameHost* m_pPreviousHost = nullptr;
    std::unique_ptr<CDBDoc> m_document;
    std::vector<QPointer<TestItemWindow>> m_items;
    // Owned by the fixture and handed to the windows as a plain pointer. TearDown drops the
    // document, and with it the windows, before this goes.
    std::unique_ptr<CItemToZaziz> m_pRecord = NBMakeItemOfKind(kItemKindDefect, 0);
};

// The remembered layout opens its lists (a count above the ids present
// stops at the last one); with nothing visible the issue list opens.
TEST_F(WindowManagerTest, RemembersListWindowsAndFallsBackToTheIssueList) {
    struct Case {
        const char* name;
        std::optional<std::string> layout;
        std::vector<std::string> opened;
    } cases[] = {
        {"missing", std::nullopt, {"init DefectList"}},
        {"empty", Layout(0, {}), {"init DefectList"}},
        {"unknown id", Layout(1, {999}), {"init DefectList"}},
        {"count above the ids",
         Layout(5, {kUserListId, 145}),
         {"init UserList", "init ReportList"}},
        {"short id", Layout(2, {kUserListId}) + "\x8d", {"init UserList"}},
    };
    // In the case "short id" the count says 2, but only one byte follows the first id. The read of
    // four bytes fails there, so the user list opens alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_events.clear();
        m_app.m_statusTexts.clear();
        // Saving the workspace at the end of a round stores a layout again, so each round sets its
        // own before it opens the document.
        Remember(c.layout.value_or(""));
        OpenDocument();
        EXPECT_EQ(Events("init"), c.opened);
        // Something is visible in every case, so this call finds it and has nothing to open.
        EXPECT_EQ(Manager().AnyListWindowVisible(), 1);
        ASSERT_TRUE(m_document->SaveWorkspace());
        m_document.reset();
    }
    // The status names each list as it opens, the issue text's labels
    // expanded.
    EXPECT_NE(std::find(m_app.m_statusTexts.begin(), m_app.m_statusTexts.end(),
                        "0 Opening user list window..."),
              m_app.m_statusTexts.end());
}

TEST_F(WindowManagerTest, ListSavedHiddenStaysHiddenAndTheIssueListOpens) {
    CNBWindowPosition hidden;
    // Only the rectangle is filled in; the visible mark keeps its default, which the manager takes
    // as hidden.
    hidden.rect = QRect(10, 20, 500, 300);
    Store("UserListPos", hidden.Encode());
    Remember(Layout(1, {kUserListId}));
    // The layout names the user list alone. It comes back hidden, so nothing is visible and the
    // issue list is opened as well.
    OpenDocument();
    ASSERT_NE(Manager().GetListWindow(kItemKindUser), nullptr);
    EXPECT_FALSE(Manager().GetListWindow(kItemKindUser)->isVisible());
    // Being hidden does not keep the window from getting its saved rectangle.
    EXPECT_EQ(Manager().GetListWindow(kItemKindUser)->geometry(), hidden.rect);
    ASSERT_NE(Manager().GetListWindow(kItemKindDefect), nullptr);
    EXPECT_TRUE(Manager().GetListWindow(kItemKindDefect)->isVisible());
    // Without a stored position: the default size within the large client.
    EXPECT_EQ(Manager().GetListWindow(kItemKindDefect)->size(), QSize(620, 430));
    EXPECT_EQ(Manager().GetListWindow(kItemKindDefect)->minimumSize(), QSize(400, 200));
    // The hidden list is filled too, and before the fallback opens.
    EXPECT_EQ(Events("fill"), (std::vector<std::string>{"fill UserList", "fill DefectList"}));
}

TEST_F(WindowManagerTest, SecondOpenBringsTheListForwardRestored) {
    OpenDocument();
    TWindow* issues = Manager().GetListWindow(kItemKindDefect);
    ASSERT_NE(issues, nullptr);
    ASSERT_EQ(Manager().CreateListWindow(kItemKindUser), 1);
    // The issue list is now minimised, disabled and behind the user list; the next call has to
    // undo all three.
    issues->showMinimized();
    issues->setEnabled(false);
    EXPECT_EQ(Manager().CreateListWindow(kItemKindDefect), 1);
    // The same window as before, not a second one of its kind.
    EXPECT_EQ(Manager().GetListWindow(kItemKindDefect), issues);
    EXPECT_FALSE(issues->isMinimized());
    EXPECT_TRUE(issues->isEnabled());
    EXPECT_EQ(m_pArea->subWindowList(QMdiArea::StackingOrder).last(), issues);
    // One from opening the document and one for the user list; the second call for the issue list
    // added none.
    EXPECT_EQ(Events("init").size(), 2u);
}

// Any one of the kind's rights opens its list; none opens nothing.
TEST_F(WindowManagerTest, ListRightsOpenTheList) {
    struct Case {
        int32_t kind;
        std::vector<int32_t> granted;
        bool opens;
    } cases[] = {
        {kItemKindReport, {25}, true},   {kItemKindReport, {88}, true},
        {kItemKindReport, {}, false},    {kItemKindDefect, {4}, true},
        {kItemKindCustomer, {59}, true}, {kItemKindCustomer, {2, 1, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<int32_t> denied;
        // Everything outside the granted set is denied. With {25} a single report right remains,
        // the last in its row, so the whole row has to be walked to find it.
        for (const int32_t right : kAllListRights) {
            if (std::find(c.granted.begin(), c.granted.end(), right) == c.granted.end()) {
                denied.push_back(right);
            }
        }
        OpenDocument(denied);
        // A layout saved by an earlier case may have opened the list along with the document
        // already. It passed the same rights test on that way, and this call then only shows it.
        EXPECT_EQ(Manager().CreateListWindow(c.kind), c.opens ? 1 : 0);
        EXPECT_EQ(Manager().GetListWindow(c.kind) != nullptr, c.opens);
        ASSERT_TRUE(m_document->SaveWorkspace());
        m_document.reset();
    }
    // A kind without a list window.
    OpenDocument();
    // The kind has no slot, so the answer is 0 before any right or creator is looked at.
    EXPECT_EQ(Manager().CreateListWindow(NBKindCode("zzzz")), 0);
}

// Mode 0 becomes 3 under "close the add window"; a report add window needs
// a report type of 1 to 4; a kind without a creator opens nothing.
TEST_F(WindowManagerTest, TheDocumentRefreshesTheSourceTabOfEveryItemWindow) {
    OpenDocument();
    // One window in edit and one in view mode, to show that the refresh does not depend on the
    // mode.
    Manager().OpenItemWindow(kItemKindDefect, kItemModeEdit, m_pRecord.get(), nullptr, 1, false,
                             nullptr);
    Manager().OpenItemWindow(kItemKindDefect, kItemModeView, m_pRecord.get(), nullptr, 2, false,
                             nullptr);
    ASSERT_EQ(m_items.size(), 2u);
    // Drops the events of opening, so that only those of the refresh are left to compare.
    g_events.clear();
    m_document->RefreshSourceCodeTabs();
    EXPECT_EQ(g_events, (std::vector<std::string>{"source tab 1", "source tab 2"}));
}

TEST_F(WindowManagerTest, ItemWindowModes) {
    // The types 0 and 5 lie just outside the range of 1 to 4 that a report add accepts, and 4 is
    // its upper end. A report opened for viewing skips that test, so type 0 opens there.
    struct Case {
        const char* name;
        int32_t kind;
        int32_t mode;
        int16_t afterAdd;
        int32_t reportType;
        int32_t openedMode;  // -1: nothing opens
    } cases[] = {
        {"add, close after", kItemKindDefect, kItemModeAdd, CUserDisplaySettings::kAfterAddClose, 0,
         kItemModeAddOnce},
        {"add, defaults", kItemKindDefect, kItemModeAdd, CUserDisplaySettings::kAfterAddDefaults, 0,
         kItemModeAdd},
        {"edit, close after", kItemKindDefect, kItemModeEdit, CUserDisplaySettings::kAfterAddClose,
         0, kItemModeEdit},
        {"report add, type 0", kItemKindReport, kItemModeAdd, 0, 0, -1},
        {"report add, type 5", kItemKindReport, kItemModeAdd, 0, 5, -1},
        {"report add, type 4", kItemKindReport, kItemModeAdd, 0, 4, kItemModeAdd},
        {"report view, type 0", kItemKindReport, kItemModeView, 0, 0, kItemModeView},
        {"no creator", kItemKindTask, kItemModeAdd, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the windows of the round before, so that front() is the one opened here.
        m_items.clear();
        OpenDocument({}, c.afterAdd);
        // The issue list is already open, so "nothing opened" means an unchanged count and not
        // zero.
        const int32_t before = OpenCount();
        CNBRetrieveExtra extra;
        extra.m_nReportType = c.reportType;
        Manager().OpenItemWindow(c.kind, c.mode, m_pRecord.get(), nullptr, 7, false, &extra);
        if (c.openedMode == -1) {
            EXPECT_EQ(OpenCount(), before);
        } else {
            ASSERT_EQ(m_items.size(), 1u);
            TestItemWindow* window = m_items.front();
            EXPECT_EQ(window->m_nMode, c.openedMode);
            EXPECT_EQ(window->m_pRecord, m_pRecord.get());
            EXPECT_EQ(window->m_nPosition, 7);
            // The type passed in the extra data has travelled through the factory to the window's
            // creator.
            EXPECT_EQ(window->m_nReportType, c.reportType);
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(m_pArea->currentSubWindow(), window);
            EXPECT_EQ(Manager().CountItemWindows(c.kind), 1);
        }
        ASSERT_TRUE(m_document->SaveWorkspace());
        m_document.reset();
    }
}

TEST_F(WindowManagerTest, FindsItemWindowsByRecordAndMode) {
    OpenDocument();
    OpenItems(2);
    // Position 2 again, so this window has the same id 102 as the second view window; only the
    // mode tells them apart.
    Manager().OpenItemWindow(kItemKindDefect, kItemModeEdit, m_pRecord.get(), nullptr, 2, false,
                             nullptr);
    Manager().OpenItemWindow(kItemKindDefect, kItemModeAdd, nullptr, nullptr, 3, false, nullptr);
    ASSERT_EQ(m_items.size(), 4u);
    // Two windows show record 102, and the one opened first is returned.
    EXPECT_EQ(Manager().FindItemWindow(kItemKindDefect, 102), m_items[1]);
    EXPECT_EQ(Manager().FindItemWindow(kItemKindDefect, -1), nullptr);  // not loaded
    EXPECT_EQ(Manager().FindItemWindow(kItemKindReport, 102), nullptr);
    EXPECT_EQ(Manager().CountItemWindows(kItemKindDefect), 4);
    // The view window on the same record does not count.
    EXPECT_EQ(Manager().CountEditWindows(kItemKindDefect, 102), 1);
    {
        // A modal edit window on the record counts as well.
        TestItemWindow modal(*m_document, kItemKindDefect, 0);
        modal.Setup(*m_document, kItemModeEdit, nullptr, 2, false, m_pRecord.get());
        // The manager is given the address of a local object, so it has to be taken out again
        // before the block ends.
        Manager().AddModalWindow(&modal);
        EXPECT_EQ(Manager().CountEditWindows(kItemKindDefect, 102), 2);
        Manager().RemoveModalWindow(&modal);
        EXPECT_EQ(Manager().CountEditWindows(kItemKindDefect, 102), 1);
    }
    // All the windows here are of the issue kind, while the search looks for a filter window in
    // ad-hoc find mode.
    EXPECT_EQ(Manager().FindSearchFilterWindow(), nullptr);
    // A window that goes leaves the book.
    delete m_items[1].data();
    // With the view window gone, the edit window is the first one left for record 102.
    EXPECT_EQ(Manager().FindItemWindow(kItemKindDefect, 102), m_items[2]);
    EXPECT_EQ(Manager().CountItemWindows(kItemKindDefect), 3);
}

TEST_F(WindowManagerTest, CloseListWindowNeedsAnActiveWindow) {
    OpenDocument();
    TWindow* issues = Manager().GetListWindow(kItemKindDefect);
    ASSERT_NE(issues, nullptr);
    // A rectangle unlike the default size, so that the stored position can be recognised below.
    issues->setGeometry(30, 40, 600, 400);
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    Manager().CloseListWindow(kItemKindDefect);
    // Without an active window the call leaves the window in its slot and writes no position.
    EXPECT_EQ(Manager().GetListWindow(kItemKindDefect), issues);
    EXPECT_EQ(Stored("DefectListPos"), "");

    QApplication::setActiveWindow(&m_main);
    ASSERT_NE(QApplication::activeWindow(), nullptr);
    Manager().CloseListWindow(kItemKindDefect);
    EXPECT_EQ(Manager().GetListWindow(kItemKindDefect), nullptr);
    EXPECT_EQ(OpenCount(), 0);
    CNBWindowPosition stored;
    ASSERT_TRUE(CNBWindowPosition::Decode(Stored("DefectListPos"), stored));
    EXPECT_EQ(stored.rect, QRect(30, 40, 600, 400));
}

// Top of the stacking order first: the second prompt refused keeps it and
// the one below; the maximised state is written all the same.
TEST_F(WindowManagerTest, RefusedPromptKeepsThatWindowAndThoseBelow) {
    OpenDocument();
    // Removes the issue list, so that the three item windows are the only ones in the area.
    Manager().CloseAllListWindows();
    OpenItems(3);
    ASSERT_EQ(m_items.size(), 3u);
    // The middle window refuses, which leaves one window above it to close and one below it that
    // must not be asked.
    m_items[1]->m_bAllowClose = false;
    m_items[2]->showMaximized();
    g_events.clear();
    EXPECT_FALSE(Manager().CloseAllWindows());
    EXPECT_EQ(Events("prompt"), (std::vector<std::string>{"prompt 3", "prompt 2"}));
    EXPECT_TRUE(m_items[2].isNull());
    EXPECT_FALSE(m_items[0].isNull());
    EXPECT_FALSE(m_items[1].isNull());
    // Three were open and only the top one has closed.
    EXPECT_EQ(Manager().CountItemWindows(kItemKindDefect), 2);
    EXPECT_EQ(m_pArea->currentSubWindow(), m_items[1]);
    EXPECT_EQ(Stored("LastMaximizedState"), std::string(1, '\1'));
    EXPECT_EQ(Stored("Item3Pos").size(), CNBWindowPosition::kBytes);
    // The window that refused stays open, so its position is not written.
    EXPECT_EQ(Stored("Item2Pos"), "");
    m_items[1]->m_bAllowClose = true;
    EXPECT_TRUE(Manager().CloseAllWindows());
    EXPECT_EQ(OpenCount(), 0);
    // The maximised window closed in the first run, so the second run writes the state back to
    // zero.
    EXPECT_EQ(Stored("LastMaximizedState"), std::string(1, '\0'));
}

// Hidden list windows alone are still closed, their positions kept; with
// nothing open nothing is written.
TEST_F(WindowManagerTest, CloseAllWithHiddenListsOrNothing) {
    OpenDocument();
    // With keep set the call does nothing, as the next check shows; only the second call hides the
    // list.
    Manager().HideListWindow(kItemKindDefect, true);
    EXPECT_TRUE(Manager().GetListWindow(kItemKindDefect)->isVisible());
    Manager().HideListWindow(kItemKindDefect, false);
    ASSERT_FALSE(Manager().GetListWindow(kItemKindDefect)->isVisible());
    EXPECT_TRUE(Manager().CloseAllWindows());
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_EQ(Manager().GetListWindow(kItemKindDefect), nullptr);
    CNBWindowPosition stored;
    ASSERT_TRUE(CNBWindowPosition::Decode(Stored("DefectListPos"), stored));
    // The stored mark of 0 is what makes the list come back hidden next time.
    EXPECT_EQ(stored.nVisible, 0);

    // The value is removed first, so that anything written by the next run would show.
    ASSERT_TRUE(CNBKeyStore(NBRegHive::kUser)
                    .DeleteValue(GetProgramKeyPath(NBProgram::kClient), "LastMaximizedState"));
    EXPECT_TRUE(Manager().CloseAllWindows());
    EXPECT_EQ(Stored("LastMaximizedState"), "");
}

// A forced logoff closes item windows without their prompt (nothing can be
// saved), positions kept.
TEST_F(WindowManagerTest, ForcedLogoffClosesWithoutPrompts) {
    // Either sign of a forced logoff has to be enough by itself, so each gets its own round.
    for (const bool byFlag : {true, false}) {
        SCOPED_TRACE(byFlag ? "forced-logoff flag" : "document logging off");
        m_items.clear();
        OpenDocument();
        OpenItems(2);
        // A prompt would be refused here and keep the window open, so closing everything proves
        // that none was asked.
        m_items[0]->m_bAllowClose = false;
        if (byFlag) {
            NBSetLogoffForced(true);
        } else {
            m_document->MarkLoggingOff();
        }
        g_events.clear();
        EXPECT_TRUE(m_document->SaveWorkspace());
        EXPECT_EQ(Events("prompt"), std::vector<std::string>{});
        EXPECT_EQ(OpenCount(), 0);
        EXPECT_EQ(Stored("Item1Pos").size(), CNBWindowPosition::kBytes);
        EXPECT_EQ(Stored("DefectListPos").size(), CNBWindowPosition::kBytes);
        // Cleared so that the second round depends on the document's mark alone.
        NBSetLogoffForced(false);
        m_document.reset();
    }
}

// The layout the document stores names the list windows bottom first,
// hidden ones too, and brings them back in that order.
TEST_F(WindowManagerTest, StoredLayoutReopensTheLists) {
    OpenDocument();
    ASSERT_EQ(Manager().CreateListWindow(kItemKindReport), 1);
    ASSERT_EQ(Manager().CreateListWindow(kItemKindUser), 1);
    // An item window lies above the lists and must not turn up in the layout.
    OpenItems(1);
    Manager().HideListWindow(kItemKindReport, false);
    // The order is that of the stack and not of the manager's table, where 142 stands before 145.
    // The hidden report list is named as well.
    EXPECT_EQ(Manager().GetOpenListWindowIds(),
              (std::vector<int32_t>{kDefectListId, 145, kUserListId}));
    ASSERT_TRUE(m_document->SaveWorkspace());
    m_document.reset();
    g_events.clear();
    OpenDocument();
    EXPECT_EQ(Events("init"),
              (std::vector<std::string>{"init DefectList", "init ReportList", "init UserList"}));
    // The report list is back in its slot but hidden, as its saved position says.
    EXPECT_FALSE(Manager().GetListWindow(kItemKindReport)->isVisible());
}

TEST_F(WindowManagerTest, NoticesReachEveryWindow) {
    OpenDocument();
    EXPECT_EQ(m_app.m_nActivitiesRefreshes, 1);  // the workflow's own notice
    ASSERT_EQ(Manager().CreateListWindow(kItemKindUser), 1);
    OpenItems(1);
    g_events.clear();

    CChangeNotificationList none;
    // An empty batch reaches no window at all.
    Manager().OnChangeNotifications(none);
    EXPECT_EQ(g_events, std::vector<std::string>{});

    CChangeNotificationList changes;
    // An ordinary issue change; the activities menu must not follow it.
    changes.AddNotification(17, kItemKindDefect, kChangeChanged);
    Manager().OnChangeNotifications(changes);
    EXPECT_EQ(m_app.m_nActivitiesRefreshes, 1);
    // Added as the second entry of the same list, so the manager has to look past the first one to
    // find it.
    changes.AddNotification(CChangeNotification::kAllRecords, NBKindCode("dbop"),
                            kChangeProjectOptionsToo);
    Manager().OnChangeNotifications(changes);
    EXPECT_EQ(m_app.m_nActivitiesRefreshes, 2);
    // The lists do not come in table order: the user list, opened after the issue list, is told
    // first.
    EXPECT_EQ(g_events, (std::vector<std::string>{"item records 1", "apply UserList 1",
                                                  "apply DefectList 1", "item records 2",
                                                  "apply UserList 2", "apply DefectList 2"}));

    // The issue list rebuilds its drop-downs; only the current list window
    // its "&Edit" menu.
    m_pArea->setActiveSubWindow(Manager().GetListWindow(kItemKindDefect));
    g_events.clear();
    // The flag 0x80000 is 524288 in decimal, the number seen in the events below.
    Manager().OnLookupsChanged(CNBWindowManager::kLookupFlagEditMenu);
    // The issue list is current now and so comes first. The user list is refreshed too, but gets
    // no call for drop-downs or for the menu.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"drop-downs DefectList", "refresh DefectList 524288",
                                        "edit menu DefectList", "item lookups 524288",
                                        "refresh UserList 524288"}));
}

}  // namespace nb_nb_window_manager_test
