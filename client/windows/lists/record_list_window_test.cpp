// The list window base over the plain record list control, offscreen, with a
// project document opened from a logon answer of the test's own and rows
// put in its cache: the title's counts, 100,000 rows, the buttons, Enter and
// double-click, the Delete button under a forced logoff, the default open
// action, the "&Edit" entries per kind, exports and deleted rows.

#include "client/windows/lists/record_list_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScrollBar>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "client/windows/lists/record_list_model.h"
#include "client/windows/lists/record_list_test_fixture.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "common/registry/program_keys.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/change_notification.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_record_list_window_test {

using nb_list_window_test::CTestListWindow;

// The one right number these tests work with: OpenDocument can put it on the denied list, and
// ShowDefaultOpenAction is asked about it, so both sides must use the same value.
constexpr int32_t kEditRight = 5;

// Spells a record kind as four characters, highest byte first, for readable failure messages and
// export strings. Shifts of 24, 16, 8 and 0 pick the bytes in turn, which gives "dfct" for the
// defect kind. Shifting the unsigned value keeps a sign bit out of the result.
std::string Letters(int32_t kind) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text.push_back(static_cast<char>((static_cast<uint32_t>(kind) >> shift) & 0xFF));
    }
    return text;
}

// The application object of the tests. Its settings live in a key store under the test's temp
// folder, so a run neither reads nor changes the settings of the person running it.
class TestApp : public CHVWinAppBase {
public:
    explicit TestApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    // The tests cast the document's manager to CNBWindowManager by reference, which throws
    // std::bad_cast for any other class, so this override has to return that type.
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
};

// Counts the rows a paint asks for.
class RowSpy : public QIdentityProxyModel {
public:
    // QAbstractItemModel::data is const, which is why the set of rows is mutable. An identity
    // proxy keeps row numbers, so the rows noted here are the list's own.
    QVariant data(const QModelIndex& index, int role) const override {
        // A view asks for several roles per cell; the display role alone is enough to tell that a
        // row was drawn. The set keeps a row once however many of its columns are asked for.
        if (role == Qt::DisplayRole) {
            m_rows.insert(index.row());
        }
        return QIdentityProxyModel::data(index, role);
    }
    mutable std::set<int> m_rows;
};

// The fixture is the main frame as well: as a CNBTestFrame it receives the "&Edit" menu calls of
// the windows under test and notes them, so a test can compare them with what it expects.
class RecordListWindowTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_registry.Ok());
        ShowFrame(1000, 800);
        // The window factory is shared by the whole process. It is emptied before the test windows
        // are registered, so registrations left from elsewhere cannot answer for a kind.
        NBGetWindowFactory().Clear();
        nb_list_window_test::NBRegisterTestListWindows();
    }
    void TearDown() override {
        // The document goes first, while the factory, the templates and the host frame that its
        // windows were built with are still in place.
        m_document.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
        // The forced-logoff flag is process-wide and one test leaves it set; without this line the
        // tests after it would start with a logoff pending.
        NBSetLogoffForced(false);
        // The export test installs lambdas that refer to a local vector of its own. They must be
        // gone before anything else can run an export, because that vector ends with the test
        // body.
        NBGetDialogEntries().m_exportText = nullptr;
        NBGetDialogEntries().m_exportXML = nullptr;
        // The main window outlives the application: no window may be left.
        CloseWindows();
    }

    void RemoveEditMenuCommand(int32_t id, bool withSeparator) override {
        (void)withSeparator;
        // Removals add up one id at a time, while an insertion replaces the whole noted list. A
        // test that wants the effect of a single activation therefore clears both first.
        m_removed.push_back(id);
    }
    void InsertEditMenuCommands(const std::vector<int32_t>& ids) override { m_inserted = ids; }

    // Opens a project from a logon answer filled in by hand: user 4, default field labels, display
    // settings with columns for two kinds, and the rights in denied. Tests that need several
    // documents in a row reset m_document before calling again, since the assignment below would
    // build the new document while the old one still lives.
    void OpenDocument(const std::vector<int32_t>& denied = {}, bool doubleClickEdits = true) {
        m_document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 4;
        // release() gives up the unique_ptr's hold on the labels, so nothing in this function
        // frees them. The labels are what the buttons' tool tip macros expand to.
        logon.m_lookup.Make().SetLabels(CFieldDisplayNameList::CreateDefaults().release(), true);
        logon.m_options.Make();
        CUserDisplaySettings& settings = logon.m_displaySettings.Make();
        settings.SetDoubleClickEdits(doubleClickEdits);
        // Fields 1 and 2 are the number and the text column that the sorting test looks up; the
        // system kind is set up with the number alone.
        nb_list_window_test::NBSetTestColumns(settings, kItemKindDefect, {1, 2, 5});
        nb_list_window_test::NBSetTestColumns(settings, kItemKindSystem, {1});
        CAdvDynamicArray& deniedCommands = logon.m_deniedCommands.Make(4);
        // AddUnique keeps a right once even if a caller names it twice. With the default empty
        // list nothing is denied.
        for (const int32_t right : denied) {
            deniedCommands.AddUnique(right);
        }
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        ASSERT_TRUE(m_document->OpenDocument(1, logon, nullptr));
    }
    // The kind's window over rows 1..count.
    CTestListWindow* Open(int32_t kind, int32_t count) {
        // The rows are in the cache before the window is asked for, so a window created now finds
        // them. The lambda copies count and fills ids 1 to count; a count of 0 leaves the list
        // empty.
        nb_list_window_test::NBSetTestListData(*m_document, kind, [count](CNBRecordList& list) {
            nb_list_window_test::NBFillTestDefectRows(list, 1, count);
        });
        auto& manager = dynamic_cast<CNBWindowManager&>(*m_document->GetWindowManager());
        // The issue list opened with the project, before its rows were in.
        manager.CreateListWindow(kind);
        // The pointer cast yields null when no window of the kind is there or it has another
        // class. An ASSERT cannot be used in a function that returns a value, so callers check the
        // result themselves.
        auto* window = dynamic_cast<CTestListWindow*>(manager.GetListWindow(kind));
        if (window != nullptr) {
            window->resize(800, 600);
            window->FillList();
        }
        // Buttons and title follow a selection change once per event-loop turn. Letting the loop
        // run here settles what opening and filling left pending, before a test starts to look or
        // count.
        QApplication::processEvents();
        return window;
    }
    static std::string Title(TWindow& window) { return window.windowTitle().toStdString(); }
    static CRecordListView& List(CTestListWindow& window) { return window.m_view.m_list; }
    // The selected ids in the order the window reports them. A test that has sorted the list must
    // sort this result before comparing it.
    static std::vector<int32_t> Selected(CTestListWindow& window) {
        CAdvDynamicArray ids(4);
        window.GetSelectedIds(ids);
        std::vector<int32_t> out;
        // CAdvDynamicArray counts from 1, so the loop runs up to and including GetCount; an empty
        // selection skips it.
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            out.push_back(static_cast<int32_t>(ids.GetValue(i)));
        }
        return out;
    }
    static void Select(CTestListWindow& window, std::initializer_list<int32_t> ids) {
        CAdvDynamicArray array(4);
        for (const int32_t id : ids) {
            // Going through uint32_t keeps the id's 32 bits as they are instead of extending a
            // sign into a wider ListValue.
            array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        List(window).SelectRecordIds(&array, false);
        // Without a turn of the event loop the window would not yet have heard of the selection,
        // and title and buttons would still show the old one.
        QApplication::processEvents();
    }

    // The order of these members matters. The folder comes first because the environment override
    // and the application both take its path when they are constructed, and destruction runs the
    // other way: document, application, environment, folder.
    NBTempFolder m_registry;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_registry.Root()};
    TestApp m_app{m_registry.Root()};
    std::unique_ptr<CDBDoc> m_document;
    std::vector<int32_t> m_inserted;
    std::vector<int32_t> m_removed;
};

// Covers the singular "1 item", the plural for zero, and a selection of several rows. In the last
// case ids 2, 5 and 9 among 12 rows give "12 items, 3 selected".
TEST_F(RecordListWindowTest, TitleCountsRowsAndSelectedRows) {
    struct Case {
        int32_t rows;
        std::vector<int32_t> selected;
        const char* title;
    } const cases[] = {
        {1, {}, "Issues - (1 item, 0 selected)"},
        {0, {}, "Issues - (0 items, 0 selected)"},
        {12, {2, 5, 9}, "Issues - (12 items, 3 selected)"},
    };
    for (const Case& c : cases) {
        OpenDocument();
        CTestListWindow* window = Open(kItemKindDefect, c.rows);
        ASSERT_NE(window, nullptr) << c.title;
        CAdvDynamicArray ids(4);
        for (const int32_t id : c.selected) {
            ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        List(*window).SelectRecordIds(&ids, false);
        QApplication::processEvents();
        EXPECT_EQ(Title(*window), c.title);
        // Ends this case's document before the next OpenDocument, so two projects are never open
        // together. The window pointer is not used past this point.
        m_document.reset();
    }
}

// No widget per row, a paint asks for the visible rows only, the end shows
// the last row; Select All tells the window once.
TEST_F(RecordListWindowTest, AHundredThousandRowsStayCheap) {
    OpenDocument();
    CTestListWindow* small = Open(kItemKindSystem, 10);
    ASSERT_NE(small, nullptr);
    // A window of the same class with 10 rows gives the baseline. If rows had widgets of their
    // own, the window with 100,000 rows would hold far more children than this one.
    const qsizetype smallChildren = small->findChildren<QWidget*>().size();
    CTestListWindow* window = Open(kItemKindDefect, 100000);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChildren<QWidget*>().size(), smallChildren);
    EXPECT_EQ(Title(*window), "Issues - (100000 items, 0 selected)");

    CRecordListView& list = List(*window);
    list.scrollToBottom();
    QApplication::processEvents();
    // A point 4 pixels in from the left and 4 up from the bottom of the viewport lies in the
    // lowest row shown. Model rows count from 0, so the last of 100,000 is 99999.
    const QModelIndex last = list.indexAt(QPoint(4, list.viewport()->height() - 4));
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(last.row(), 99999);

    // Zeroed right before the command so that the count covers Select All alone. One notice has to
    // stand for all 100,000 rows.
    window->m_nSelectionChanges = 0;
    ASSERT_TRUE(window->OnCommand(CRecordToZazizBaseWindow::kCmdSelectAll));
    QApplication::processEvents();
    EXPECT_EQ(window->m_nSelectionChanges, 1);
    EXPECT_EQ(Title(*window), "Issues - (100000 items, 100000 selected)");

    // The same rows through a spy: only what fits the viewport is asked.
    RowSpy spy;
    // The list's own model is kept so it can be put back at the end. The spy is a local and the
    // list outlives it, so the list must not be left pointing at it.
    QAbstractItemModel* own = list.model();
    spy.setSourceModel(own);
    list.setModel(&spy);
    // Halfway down, neither end of the list is in view, so rows can be cut off at the top and at
    // the bottom.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    // grab() paints at once into a pixmap, so the spy has its rows without waiting for a paint
    // event.
    list.viewport()->grab();
    // Whole rows that fit, plus two for the rows cut off at either edge. A viewport 500 pixels
    // high with rows of 20 would allow 25 + 2 = 27.
    const int visible = list.viewport()->height() / list.verticalHeader()->defaultSectionSize() + 2;
    // Guards the next check: a paint that asked for no row at all would also stay below the limit.
    EXPECT_GT(spy.m_rows.size(), 0u);
    EXPECT_LE(static_cast<int>(spy.m_rows.size()), visible);
    list.setModel(own);
}

TEST_F(RecordListWindowTest, AHeaderClickKeepsTheSelection) {
    OpenDocument();
    CTestListWindow* window = Open(kItemKindDefect, 300);
    ASSERT_NE(window, nullptr);
    Select(*window, {7, 150, 299});
    List(*window).SortByColumn(2, false);
    QApplication::processEvents();
    std::vector<int32_t> selected = Selected(*window);
    // After the header click the selected rows stand in another order. What has to survive is the
    // set of ids, not their sequence.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int32_t>{7, 150, 299}));
    EXPECT_EQ(Title(*window), "Issues - (300 items, 3 selected)");
}

// A header click sorts its column by the column's kind: numbers as numbers
// (9 before 10), texts as texts ("Row 10" before "Row 9"), in the windows
// of both kinds.
TEST_F(RecordListWindowTest, EachKindsWindowSortsNumbersAsNumbersAndTextsAsTexts) {
    OpenDocument();
    // With 120 rows the numbers have one, two and three digits, so numeric order and text order
    // cannot coincide (as text, 100 comes before 2).
    for (const int32_t kind : {kItemKindDefect, kItemKindSystem}) {
        SCOPED_TRACE(Letters(kind));
        CTestListWindow* window = Open(kind, 120);
        ASSERT_NE(window, nullptr);
        CRecordListView& list = List(*window);
        const std::vector<int32_t> columns = list.GetColumnSet();
        // Turns a field id into its 0-based position among the columns. A field that is not shown
        // gives columns.size(): with columns 1, 2, 5, field 2 gives 1 and a field not among them
        // gives 3.
        const auto columnOf = [&](int32_t field) {
            return static_cast<int32_t>(std::find(columns.begin(), columns.end(), field) -
                                        columns.begin());
        };
        // Reads a whole column as shown, top to bottom. Rows are counted from 1 here, columns from
        // 0.
        const auto cells = [&](int32_t column) {
            std::vector<std::string> texts;
            for (int32_t row = 1; row <= 120; ++row) {
                texts.push_back(list.GetCellText(row, column));
            }
            return texts;
        };
        // Ascending or descending, as the click left it.
        const auto ordered = [](auto values) {
            // The reverse iterators make the second test one for descending order. The direction a
            // click ends in depends on the sorting before it, so either is accepted.
            return std::is_sorted(values.begin(), values.end()) ||
                   std::is_sorted(values.rbegin(), values.rend());
        };
        const int32_t number = columnOf(1);
        ASSERT_LT(number, static_cast<int32_t>(columns.size()));
        const auto numbers = [&] {
            std::vector<int> values;
            for (const std::string& text : cells(number)) {
                // std::stoi throws on text that does not start with a number, so a wrong column
                // fails the test instead of comparing nonsense.
                values.push_back(std::stoi(text));
            }
            return values;
        };
        // Two clicks in a row on the same column: the values have to be in numeric order after
        // both.
        for (int click = 0; click < 2; ++click) {
            list.SortByColumn(number, false);
            EXPECT_TRUE(ordered(numbers())) << ::testing::PrintToString(numbers());
        }
        const int32_t summary = columnOf(2);
        // columnOf gives columns.size() for a column that is not shown, and such a window is
        // spared the text check.
        if (summary < static_cast<int32_t>(columns.size())) {
            list.SortByColumn(summary, false);
            EXPECT_TRUE(ordered(cells(summary))) << ::testing::PrintToString(cells(summary));
            // Shows that the click really sorted by text: with "Row 10" ahead of "Row 9" the
            // numbers beside them can be neither ascending nor descending.
            EXPECT_FALSE(ordered(numbers()));
        }
    }
}

TEST_F(RecordListWindowTest, ButtonsFollowTheSelectionAndSendTheirViewCodes) {
    OpenDocument();
    CTestListWindow* window = Open(kItemKindDefect, 5);
    ASSERT_NE(window, nullptr);
    CRecordToZazizBaseView& view = window->m_view;
    // Control id, view code and icon of the four buttons. The click loop below runs in this order,
    // so the expected list of codes follows it too.
    struct Button {
        int32_t id;
        int32_t code;
        int32_t icon;
    } const buttons[] = {
        {1028, 30003, 162}, {1029, 1300, 161}, {1030, 30001, 163}, {1031, 30002, 165}};
    for (const Button& b : buttons) {
        CNBButton* button = view.GetButton(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_TRUE(button->HasIcon()) << b.id;
        // Nothing is selected yet, so Add (1029) is the one button that may be enabled.
        EXPECT_EQ(button->isEnabled(), b.id == 1029) << b.id;
        // The tip's label macro is expanded; no markup of it is read.
        EXPECT_FALSE(button->toolTip().contains(QLatin1Char('%'))) << b.id;
        EXPECT_TRUE(button->toolTip().contains(QStringLiteral("Defect"))) << b.id;
    }
    // Has to come before the clicks: click() does nothing on a disabled button, and View, Edit and
    // Delete need a selected row.
    Select(*window, {3});
    for (const Button& b : buttons) {
        EXPECT_TRUE(view.GetButton(b.id)->isEnabled()) << b.id;
    }
    // Drops the codes noted so far, so that the comparison sees those of the four clicks alone.
    window->m_codes.clear();
    for (const Button& b : buttons) {
        view.GetButton(b.id)->click();
    }
    EXPECT_EQ(window->m_codes, (std::vector<int32_t>{30003, 1300, 30001, 30002}));
    ASSERT_NE(NBFindControl(&view, 1035), nullptr);
    // The control id must lead to the very list object the window holds, not to a second list
    // built for the template.
    EXPECT_EQ(NBFindControl(&view, 1035), &List(*window));
}

TEST_F(RecordListWindowTest, EnterReturnAndDoubleClickOpenTheSelectedRecord) {
    OpenDocument();
    CTestListWindow* window = Open(kItemKindDefect, 5);
    ASSERT_NE(window, nullptr);
    Select(*window, {2});
    CRecordListView& list = List(*window);
    window->m_codes.clear();
    // Qt has two key codes here, Key_Return for the main key and Key_Enter for the keypad; both
    // have to open the record.
    nb_widget_input::KeyClick(&list, Qt::Key_Return);
    nb_widget_input::KeyClick(&list, Qt::Key_Enter);
    // Model indexes count from 0, so this is the second row and second column. The double-click
    // goes to the viewport, which is the widget that receives a table's mouse input.
    const QRect cell = list.visualRect(list.model()->index(1, 1));
    nb_widget_input::DoubleClick(list.viewport(), cell.center());
    // Calls the handler directly with 13, the carriage return character, which is a different
    // value from Qt::Key_Return.
    window->m_view.OnListKey(13, 1, Qt::NoModifier);
    // Four inputs, four codes: the list is compared whole, so an input that opened the record
    // twice would fail as well.
    EXPECT_EQ(window->m_codes, (std::vector<int32_t>{9002, 9002, 9002, 9002}));
}

TEST_F(RecordListWindowTest, DeleteSkipsTheSelectionUpdateWhileAForcedLogoffIsPending) {
    OpenDocument();
    CTestListWindow* window = Open(kItemKindDefect, 5);
    ASSERT_NE(window, nullptr);
    window->m_nSelectionChanges = 0;
    // The ordinary case first: with no logoff pending, the delete is followed by one selection
    // update, made before the call returns.
    window->OnDeleteButton();
    EXPECT_EQ(window->m_nSelectionChanges, 1);
    // The flag goes up during the delete itself, as when a request ends in a forced logoff. The
    // count then stays at 1 because OnDeleteButton looks at the flag after the delete, not before.
    window->m_onDelete = [] { NBSetLogoffForced(true); };
    window->OnDeleteButton();
    EXPECT_EQ(window->m_nSelectionChanges, 1);
}

TEST_F(RecordListWindowTest, TheDefaultOpenActionIsBold) {
    // Edit is bold when the right is held and double-clicking edits. If either is missing, View
    // takes its place, as the second and third cases show.
    struct Case {
        const char* name;
        std::vector<int32_t> denied;
        bool doubleClickEdits;
        int32_t right;
        bool viewBold;
    } const cases[] = {
        {"edit right, opens edit", {}, true, kEditRight, false},
        {"edit right, opens view", {}, false, kEditRight, true},
        {"no edit right, opens edit", {kEditRight}, true, kEditRight, true},
    };
    for (const Case& c : cases) {
        OpenDocument(c.denied, c.doubleClickEdits);
        CTestListWindow* window = Open(kItemKindDefect, 3);
        ASSERT_NE(window, nullptr) << c.name;
        window->ShowDefaultOpenAction(c.right);
        EXPECT_EQ(window->m_view.GetButton(1028)->font().bold(), c.viewBold) << c.name;
        // The negation makes sure the two buttons are never bold together and never both plain.
        EXPECT_EQ(window->m_view.GetButton(1030)->font().bold(), !c.viewBold) << c.name;
        m_document.reset();
    }
}

// Right -1 leaves the buttons; a change of the display settings (1600)
// shows the action again.
TEST_F(RecordListWindowTest, DisplaySettingsChangeShowsTheDefaultActionAgain) {
    OpenDocument({}, true);
    CTestListWindow* window = Open(kItemKindDefect, 3);
    ASSERT_NE(window, nullptr);
    CNBButton* view = window->m_view.GetButton(1028);
    const bool before = view->font().bold();
    window->ShowDefaultOpenAction(-1);
    EXPECT_EQ(view->font().bold(), before);
    window->ShowDefaultOpenAction(kEditRight);
    EXPECT_FALSE(view->font().bold());
    // Starts from a copy of the settings in force and changes one of them, so that the
    // double-click setting is the only difference the window can react to.
    CUserDisplaySettings settings;
    m_document->GetUserDisplaySettings()->CopyTo(settings);
    settings.SetDoubleClickEdits(false);
    m_document->ApplyUserDisplaySettings(settings);
    EXPECT_EQ(window->m_codes.back(), kViewCodeDisplaySettingsChanged);
    // ShowDefaultOpenAction was not called again by the test: the window remembered the right it
    // was last given and moved the bold face from Edit to View itself.
    EXPECT_TRUE(view->font().bold());
}

// In the expected lists 0 stands for a separator. Issues have one extra command, 32788, after
// Duplicate and before the second separator; the three record commands follow in both kinds.
TEST_F(RecordListWindowTest, TheEditMenuGetsTheKindsCommandsBelowSelectAll) {
    struct Case {
        int32_t kind;
        std::vector<int32_t> ids;
    } const cases[] = {
        {kItemKindSystem, {0, 32787, 0, 32789, 32790, 32791}},
        {kItemKindDefect, {0, 32787, 32788, 0, 32789, 32790, 32791}},
    };
    OpenDocument();
    CTestListWindow* issues = Open(kItemKindDefect, 3);
    CTestListWindow* systems = Open(kItemKindSystem, 3);
    ASSERT_NE(issues, nullptr);
    ASSERT_NE(systems, nullptr);
    for (const Case& c : cases) {
        CTestListWindow* window = c.kind == kItemKindDefect ? issues : systems;
        // Makes the other window active first. Activating a window that is already active changes
        // nothing, so the insertion under test would not take place.
        m_pArea->setActiveSubWindow(window == issues ? systems : issues);
        QApplication::processEvents();
        // Cleared after the other window's activation, so what is noted next comes from the switch
        // to this window alone.
        m_inserted.clear();
        m_removed.clear();
        m_pArea->setActiveSubWindow(window);
        QApplication::processEvents();
        EXPECT_EQ(m_inserted, c.ids) << Letters(c.kind);
        EXPECT_FALSE(m_removed.empty()) << "the other window took its commands out";
    }
}

TEST_F(RecordListWindowTest, ExportsGoToTheirEntriesWithTheSelectedIdsOrNone) {
    OpenDocument();
    CTestListWindow* window = Open(kItemKindDefect, 5);
    ASSERT_NE(window, nullptr);
    // TearDown leaves both export entries null. The commands are still known to the window, so
    // OnUpdateCommand returns true, but they stay disabled.
    CNBCommandRule rule;
    ASSERT_TRUE(window->OnUpdateCommand(CRecordToZazizBaseWindow::kCmdTextExport, rule));
    EXPECT_FALSE(rule.bEnabled);
    ASSERT_TRUE(window->OnUpdateCommand(CRecordToZazizBaseWindow::kCmdXmlExport, rule));
    EXPECT_FALSE(rule.bEnabled);

    std::vector<std::string> calls;
    // The text export gets a plain pointer to the ids and the XML export a unique_ptr that it
    // owns. For both, null means that no row is selected and all records are to be exported.
    NBGetDialogEntries().m_exportText = [&](CDBDoc&, int32_t kind, const CAdvDynamicArray* ids) {
        calls.push_back("text " + Letters(kind) + " " +
                        (ids == nullptr ? "all" : std::to_string(ids->GetCount())));
    };
    NBGetDialogEntries().m_exportXML = [&](CDBDoc&, int32_t kind,
                                           std::unique_ptr<CAdvDynamicArray> ids) {
        calls.push_back("xml " + Letters(kind) + " " +
                        (ids == nullptr ? "all" : std::to_string(ids->GetCount())));
    };
    // The same rule object is used again after it was set to disabled, so the window has to set it
    // to enabled explicitly.
    ASSERT_TRUE(window->OnUpdateCommand(CRecordToZazizBaseWindow::kCmdTextExport, rule));
    EXPECT_TRUE(rule.bEnabled);
    window->OnCommand(CRecordToZazizBaseWindow::kCmdTextExport);
    window->OnCommand(CRecordToZazizBaseWindow::kCmdXmlExport);
    Select(*window, {1, 4});
    window->OnCommand(CRecordToZazizBaseWindow::kCmdTextExport);
    window->OnCommand(CRecordToZazizBaseWindow::kCmdXmlExport);
    // The trailing 2 is the number of ids handed over, for records 1 and 4, and not an id.
    EXPECT_EQ(calls, (std::vector<std::string>{"text dfct all", "xml dfct all", "text dfct 2",
                                               "xml dfct 2"}));
}

// Code 3 removes rows without a fetch and keeps the selection; another
// kind's notices and unknown codes change nothing.
TEST_F(RecordListWindowTest, DeletedRowsGoAndTheSelectionStays) {
    OpenDocument();
    CTestListWindow* window = Open(kItemKindDefect, 6);
    ASSERT_NE(window, nullptr);
    Select(*window, {2, 5});
    // Of the four entries two take effect: 5 and 3 are deleted issues. The third is of another
    // kind although an issue 4 exists, and the last has a code the list does not know. So 6 - 2 =
    // 4 rows remain, and of the selected 2 and 5 only 2 is left.
    CChangeNotificationList changes;
    changes.Append(std::make_unique<CChangeNotification>(5, kItemKindDefect, kChangeDeleted));
    changes.Append(std::make_unique<CChangeNotification>(3, kItemKindDefect, kChangeDeleted));
    changes.Append(std::make_unique<CChangeNotification>(4, kItemKindSystem, kChangeDeleted));
    changes.Append(std::make_unique<CChangeNotification>(1, kItemKindDefect, 9));
    window->ApplyChangeList(changes);
    QApplication::processEvents();
    EXPECT_EQ(Title(*window), "Issues - (4 items, 1 selected)");
    EXPECT_EQ(Selected(*window), (std::vector<int32_t>{2}));
}

// Without a connection the fetch fails: the rows stay, sorted and counted,
// and the person is told once.
TEST_F(RecordListWindowTest, ARefreshWhoseFetchFailsKeepsTheRows) {
    OpenDocument();
    CTestListWindow* window = Open(kItemKindDefect, 7);
    ASSERT_NE(window, nullptr);
    // Kept to compare pointers: replacing the kind's list data would put another object into the
    // cache, so the same address after the refresh shows that the old data is still in use.
    const CNBRecordListData* data = m_document->GetCache()->GetListData(kItemKindDefect);
    CNBMessageBoxRecorder boxes;
    ASSERT_TRUE(window->OnCommand(CRecordToZazizBaseWindow::kCmdRefresh));
    EXPECT_EQ(m_document->GetCache()->GetListData(kItemKindDefect), data);
    EXPECT_EQ(List(*window).GetRowCount(), 7);
    EXPECT_EQ(Title(*window), "Issues - (7 items, 0 selected)");
    EXPECT_LE(boxes.Texts().size(), 1u);
}

// Opened at the manager's default size before it shows: the view and its
// anchored list take the whole client.
TEST_F(RecordListWindowTest, TheListFillsAWindowSizedBeforeItShows) {
    OpenDocument();
    // Goes to the manager and not through Open, because Open resizes the window to 800 x 600 and
    // fills it, which would hide a wrong layout at the default size.
    auto& manager = dynamic_cast<CNBWindowManager&>(*m_document->GetWindowManager());
    auto* window = dynamic_cast<CTestListWindow*>(manager.GetListWindow(kItemKindDefect));
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    const QSize client = window->widget()->size();
    EXPECT_EQ(window->m_view.size(), client);
    const QRect list = List(*window).geometry();
    // Within the pixel the dialog units round to.
    EXPECT_NEAR(list.right(), client.width() - 1, 1);
    // QRect::right() and bottom() are the last pixel inside, one less than left + width and top +
    // height. A list filling a client 600 high therefore ends at 599.
    EXPECT_NEAR(list.bottom(), client.height() - 1, 1);
}

TEST_F(RecordListWindowTest, TheWorkspaceSaveFindsListWindows) {
    OpenDocument();
    ASSERT_NE(Open(kItemKindDefect, 2), nullptr);
    ASSERT_NE(Open(kItemKindSystem, 2), nullptr);
    // The issue window already opened with the project, and asking for it again must not count it
    // twice: two kinds, two ids.
    EXPECT_EQ(m_document->GetWindowManager()->GetOpenListWindowIds().size(), 2u);
}

// A fill is one model reset. The reset drops the selection without a
// signal: the window hears once, so its buttons and title follow; without
// a selection it hears nothing.
TEST_F(RecordListWindowTest, AFillIsOneResetAndTellsTheWindowTheSelectionWent) {
    OpenDocument();
    CTestListWindow* window = Open(kItemKindDefect, 20);
    ASSERT_NE(window, nullptr);
    CRecordListView& list = List(*window);
    int resets = 0;
    // Connected after Open, so the fill done there is not counted. A direct connection runs the
    // lambda during the reset itself.
    QObject::connect(list.GetModel(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    Select(*window, {2, 5});
    ASSERT_EQ(Title(*window), "Issues - (20 items, 2 selected)");
    ASSERT_TRUE(window->m_view.GetButton(1030)->isEnabled());
    struct Case {
        const char* name;
        // The cases depend on their order: the first fill drops the selection of 2 and 5, and the
        // second then runs on the list as the first left it, with nothing selected.
        int32_t notices;
    } const cases[] = {{"with a selection", 1}, {"without one", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resets = 0;
        window->m_nSelectionChanges = 0;
        window->FillList();
        QApplication::processEvents();
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(window->m_nSelectionChanges, c.notices);
        EXPECT_EQ(Title(*window), "Issues - (20 items, 0 selected)");
        EXPECT_FALSE(window->m_view.GetButton(1030)->isEnabled());
    }
}

// The reload of a column change whose fetch fails: the rows, the scroll
// position and the selection stay; the window hears once.
TEST_F(RecordListWindowTest, AReloadWhoseFetchFailsKeepsRowsScrollAndSelection) {
    OpenDocument();
    CTestListWindow* window = Open(kItemKindDefect, 300);
    ASSERT_NE(window, nullptr);
    CRecordListView& list = List(*window);
    Select(*window, {7, 150});
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    const int scroll = list.verticalScrollBar()->value();
    // Makes the later comparison mean something: in a list too short to scroll the position would
    // be 0 before and after in any case.
    ASSERT_GT(scroll, 0);
    CNBMessageBoxRecorder boxes;
    // Reset after Select, so that the one notice expected below belongs to the reload.
    window->m_nSelectionChanges = 0;
    list.ReloadAndReselect();
    QApplication::processEvents();
    EXPECT_EQ(list.GetRowCount(), 300);
    EXPECT_EQ(list.verticalScrollBar()->value(), scroll);
    EXPECT_EQ(Selected(*window), (std::vector<int32_t>{7, 150}));
    EXPECT_EQ(window->m_nSelectionChanges, 1);
    EXPECT_EQ(Title(*window), "Issues - (300 items, 2 selected)");
}

// The view and its control go after the window's own part: the control
// forgets the window then, and its own end tells nobody.
TEST_F(RecordListWindowTest, AControlNeverCallsAWindowThatWent) {
    OpenDocument();
    nb_list_window_test::NBSetTestListData(*m_document, kItemKindSystem, [](CNBRecordList& rows) {
        nb_list_window_test::NBFillTestDefectRows(rows, 1, 4);
    });
    // Prepares a bare control without a list window's help. Kind, document and list data come
    // first, since the display settings and the columns are taken for that kind and document.
    const auto attach = [this](CRecordListView& control) {
        control.SetRecordKind(kItemKindSystem);
        control.SetDocument(m_document.get());
        control.SetListData(m_document->GetCache()->GetListData(kItemKindSystem));
        control.TakeDisplaySettings();
        control.BuildColumns();
    };
    // Declared outside the inner block, so it outlives the window it is given to there.
    CRecordListView list;
    attach(list);
    {
        auto gone = std::make_unique<nb_list_window_test::NBCountingListWindow>();
        list.SetOwningWindow(gone.get());
        // Confirms the link in the window's direction first; otherwise the null owner checked
        // after the block would prove nothing.
        ASSERT_EQ(gone->GetListControl(), &list);
    }
    EXPECT_EQ(list.GetOwningWindow(), nullptr);
    // Told nobody: a call into the window that went is what ASan stops.
    list.SelectAll();

    nb_list_window_test::NBCountingListWindow window;
    // Now the other way round: the control goes first and the window stays. The counter lives
    // outside the block because the signal could still fire while the control is being destroyed.
    int heard = 0;
    {
        CRecordListView going;
        attach(going);
        going.SetOwningWindow(&window);
        // Gives the control a selection to lose, as a destructor that cleared an empty one would
        // have nothing to report. The counter is zeroed and the signal connected afterwards, so
        // both cover the destruction alone.
        going.SelectAll();
        window.m_nSelectionNotices = 0;
        QObject::connect(&going, &CRecordListView::selectionChangedOnce, [&heard] { ++heard; });
    }
    EXPECT_EQ(window.m_nSelectionNotices, 0);
    EXPECT_EQ(heard, 0);
    // The window holds its attached control in a QPointer, which turns null when the control is
    // destroyed, and it has no hosted view to fall back on.
    EXPECT_EQ(window.GetListControl(), nullptr);
}

}  // namespace nb_record_list_window_test
