// List windows in the client's own main frame: the record commands in
// "&Edit" as windows take turns (older and newer list windows, a plain
// record window between), the exports' rights, and the fill's sort by the
// user's settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>

#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "client/windows/lists/record_list_test_fixture.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "tests/support/temp_folder.h"

namespace nb_list_window_frame_test {

using nb_list_window_test::CTestListWindow;
using nb_list_window_test::ListProject;
using nb_list_window_test::NBListTestDocument;

// SetUp registers a 120 by 60 template under this id and CPlainWindow names it in its constructor,
// so the registration has to come before OpenPlain.
constexpr int32_t kPlainTemplate = 9431;

// A record window that is no list: it puts nothing into "&Edit".
class CPlainView : public TView {
public:
    // Left empty on purpose of the tests: with this view active, "&Edit" must read exactly as
    // m_before.
    void AttachToFrame(TViewFrame*) override {}
};

class CPlainWindow : public TWindow {
public:
    CPlainWindow() { SetViewTemplateId(kPlainTemplate); }
    TView* GetView() override { return &m_view; }

    CPlainView m_view;
};

// What each kind's window puts below Select All.
const std::map<int32_t, std::vector<int32_t>>& KindEntries() {
    // A 0 stands for a separator, as in EditIds. The keys also decide which lists OpenDocument
    // fills and which windows the cycle test opens, so a kind added here needs a list creator in
    // the factory too. The map walks its keys in ascending order, not in the order written.
    static const std::map<int32_t, std::vector<int32_t>> entries = {
        {kItemKindDefect, {0, 32787, 32788, 0, 32789, 32790, 32791}},
        {kItemKindSystem, {0, 32787, 0, 32789, 32790, 32791}},
        {kItemKindUser, {0, 32787, 32788, 32976, 32979, 433, 467, 0, 32789, 32790, 32791}},
        {kItemKindCustomer, {0, 32787, 32788, 32976, 32979, 434, 468, 0, 32789, 32790, 32791}},
    };
    return entries;
}

class ListWindowFrameTest : public ::testing::Test {
protected:
    // The order matters: creators and templates are registered before a window can ask for them,
    // and the application exists before the frame that takes a reference to it. The menu is read
    // last, while no child window is open, so m_before holds none of a list's entries.
    void SetUp() override {
        NBGetWindowFactory().Clear();
        nb_list_window_test::NBRegisterTestListWindows();
        // The user and customer kinds get the same test window and the same template as the issue
        // list; just the kind and the name of the stored position differ. The lambda copies the
        // kind, since the loop variable is gone when the factory calls it.
        for (const int32_t kind : {kItemKindUser, kItemKindCustomer}) {
            NBGetWindowFactory().SetListCreator(kind, [kind](CHVDoc&) -> TWindow* {
                return new CTestListWindow(kind, "People",
                                           nb_list_window_test::kTestDefectListTemplate,
                                           kind == kItemKindUser ? "UserListPos" : "CustListPos");
            });
        }
        NBRegisterTemplate(kPlainTemplate, CNBTemplate{"Plain", QSize(120, 60), [](QWidget&) {}});
        m_pApp = std::make_unique<CNimbraApp>();
        m_pFrame = std::make_unique<CMainFrame>(*m_pApp);
        ASSERT_TRUE(m_pFrame->Create());
        m_pFrame->resize(1000, 800);
        nb_widget_input::ShowNow(m_pFrame.get());
        m_pEdit = m_pFrame->FindMainMenu("&Edit");
        ASSERT_NE(m_pEdit, nullptr);
        m_before = EditIds();
    }
    // Taken down in the reverse of the order of making: document, frame, application. The factory,
    // the templates and the dialog entries are global, so they are emptied here; export entries
    // left set would carry over into the next test.
    void TearDown() override {
        m_pDoc.reset();
        m_pFrame.reset();
        m_pApp.reset();
        NBGetWindowFactory().Clear();
        NBClearTemplates();
        NBGetDialogEntries().m_exportText = nullptr;
        NBGetDialogEntries().m_exportXML = nullptr;
    }

    void OpenDocument(const ListProject& project = {}) {
        // The old document goes before the new one is made. The assignment below alone would build
        // the new one first, and two documents would exist for a moment.
        m_pDoc.reset();
        m_pDoc = std::make_unique<NBListTestDocument>(project);
        for (const auto& [kind, entries] : KindEntries()) {
            (void)entries;
            // The first texts are deliberately not in id order: sorted they give ids 2, 3, 1
            // (Alpha, Beta, Gamma), while the second texts sort to 1, 2, 3. A list in the wrong
            // order can therefore be told from a sorted one.
            m_pDoc->PutList(kind, {{1, {"Gamma", "a"}}, {2, {"Alpha", "b"}}, {3, {"Beta", "c"}}});
        }
    }
    // Returns null when the manager has no window of this kind or it is not a test window, so
    // callers assert on it. A manager of another class throws instead, because that cast is to a
    // reference. Pending events run before the return, so the menu can be read at once.
    CTestListWindow* OpenList(int32_t kind) {
        auto& manager = dynamic_cast<CNBWindowManager&>(*m_pDoc->Doc().GetWindowManager());
        manager.CreateListWindow(kind);
        auto* window = dynamic_cast<CTestListWindow*>(manager.GetListWindow(kind));
        QApplication::processEvents();
        return window;
    }
    CPlainWindow* OpenPlain() {
        auto* window = new CPlainWindow;
        // A window that fails to open is deleted here and the caller gets null.
        if (!window->Open()) {
            delete window;
            return nullptr;
        }
        window->PlaceWindow();
        QApplication::processEvents();
        return window;
    }
    void Activate(QMdiSubWindow* window) {
        // Activation may post events; they are handled before the caller compares the menu.
        m_pFrame->GetMdiArea()->setActiveSubWindow(window);
        QApplication::processEvents();
    }
    // The menu's items: command ids, 0 for a separator.
    std::vector<int32_t> EditIds() const {
        std::vector<int32_t> ids;
        for (QAction* action : m_pEdit->actions()) {
            // An action without the command property also reads as 0, because an empty variant
            // converts to 0.
            ids.push_back(action->isSeparator() ? 0 : action->property(kNBCommandProperty).toInt());
        }
        return ids;
    }
    // The menu as it was, with the entries directly below Select All.
    std::vector<int32_t> WithEntries(const std::vector<int32_t>& entries) const {
        // With the system kind's entries, a menu of Select All and X becomes Select All, 0, 32787,
        // 0, 32789, 32790, 32791, X. The result is built from m_before and not from the menu now
        // shown, so leftovers of an earlier window show up as a difference.
        std::vector<int32_t> ids;
        for (const int32_t id : m_before) {
            ids.push_back(id);
            if (id == kCmdEditSelectAll) {
                ids.insert(ids.end(), entries.begin(), entries.end());
            }
        }
        return ids;
    }

    // Declared first: the two settings below take their paths from it as they are initialized. All
    // three are in place before SetUp makes the application.
    NBTempFolder m_folder;
    NBScopedEnv m_home{"NIMBRA_HOME", m_folder.Path("home")};
    NBScopedEnv m_registry{"NIMBRA_REGISTRY_USER", m_folder.Path("registry")};
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNimbraApp> m_pApp;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<NBListTestDocument> m_pDoc;
    // Found in the frame and not owned here; it is of no use once TearDown has reset the frame.
    QMenu* m_pEdit = nullptr;
    std::vector<int32_t> m_before;
};

// Every window hears an activation change, in the order they opened: an
// older list window coming back must not lose its entries to the one left.
TEST_F(ListWindowFrameTest, TheActiveListsEntriesStandOnceInOrderWhicheverWindowOpenedFirst) {
    OpenDocument();
    CTestListWindow* issues = OpenList(kItemKindDefect);
    CTestListWindow* systems = OpenList(kItemKindSystem);
    CPlainWindow* plain = OpenPlain();
    CTestListWindow* users = OpenList(kItemKindUser);
    ASSERT_TRUE(issues != nullptr && systems != nullptr && plain != nullptr && users != nullptr);
    // The steps go from a newer list to an older one, from an older to a newer, and through the
    // plain window in between, since the outcome must not depend on which window hears of the
    // change first.
    const struct {
        QMdiSubWindow* window;
        int32_t kind;  // 0: no entries
    } steps[] = {
        {issues, kItemKindDefect},  {systems, kItemKindSystem},
        {issues, kItemKindDefect},  {users, kItemKindUser},
        {systems, kItemKindSystem}, {plain, 0},
        {issues, kItemKindDefect},  {plain, 0},
        {users, kItemKindUser},
    };
    // The second round starts from the menu the first one left, so an entry that was doubled or
    // lost in passing is caught.
    for (int round = 0; round < 2; ++round) {
        for (size_t at = 0; at < std::size(steps); ++at) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", step " << at);
            Activate(steps[at].window);
            EXPECT_EQ(EditIds(), steps[at].kind == 0
                                     ? m_before
                                     : WithEntries(KindEntries().at(steps[at].kind)));
        }
    }
}

// The entries' separators are the frame's; cycles of every kind leave the
// menu as it was, its own separators included.
TEST_F(ListWindowFrameTest, ActivationCyclesLeaveTheEditMenuAsItWas) {
    OpenDocument();
    CPlainWindow* plain = OpenPlain();
    ASSERT_NE(plain, nullptr);
    std::vector<CTestListWindow*> lists;
    for (const auto& [kind, entries] : KindEntries()) {
        (void)entries;
        lists.push_back(OpenList(kind));
        ASSERT_NE(lists.back(), nullptr);
    }
    for (int round = 0; round < 3; ++round) {
        for (CTestListWindow* list : lists) {
            Activate(list);
            EXPECT_EQ(EditIds(), WithEntries(KindEntries().at(list->GetRecordKind())));
            // Rebuilding while the list is already active has to replace its entries; adding them
            // again would double the block.
            list->RebuildEditMenu();
            EXPECT_EQ(EditIds(), WithEntries(KindEntries().at(list->GetRecordKind())));
            // Going back to the plain window after each list checks the removal by itself, with no
            // other list's entries taking their place.
            Activate(plain);
            EXPECT_EQ(EditIds(), m_before) << list->GetRecordKind();
        }
    }
}

// The exports need their dialogs' entries and the person's export rights,
// as the main menu's commands do.
TEST_F(ListWindowFrameTest, ExportsAskTheirRightsAsWellAsTheirEntries) {
    // Empty handlers are enough: both entries exist for the whole test, so a disabled command can
    // come just from the denied right.
    NBGetDialogEntries().m_exportText = [](CDBDoc&, int32_t, const CAdvDynamicArray*) {};
    NBGetDialogEntries().m_exportXML = [](CDBDoc&, int32_t, std::unique_ptr<CAdvDynamicArray>) {};
    // Right 72 goes with the text export and 107 with the XML export. Denying 72 alone, for
    // example, must disable text and leave XML enabled.
    const struct {
        std::set<int32_t> denied;
        bool text;
        bool xml;
    } cases[] = {
        {{}, true, true},
        {{72}, false, true},
        {{107}, true, false},
        {{72, 107}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "denied " << c.denied.size());
        // The denied rights come in with the project, so each case opens a document of its own.
        OpenDocument(ListProject().Deny(c.denied));
        CTestListWindow* window = OpenList(kItemKindDefect);
        ASSERT_NE(window, nullptr);
        CNBCommandRule rule;
        // The call returns true for a denied command as well: it says that the window knows the
        // command, while bEnabled says whether it may run.
        ASSERT_TRUE(window->OnUpdateCommand(CRecordToZazizBaseWindow::kCmdTextExport, rule));
        EXPECT_EQ(rule.bEnabled, c.text);
        ASSERT_TRUE(window->OnUpdateCommand(CRecordToZazizBaseWindow::kCmdXmlExport, rule));
        EXPECT_EQ(rule.bEnabled, c.xml);
    }
}

// The fill sorts as a header click does: by the user's settings, whatever
// sort the list came with.
TEST_F(ListWindowFrameTest, FillSortsByTheUsersSettingsNotTheListsOwnFields) {
    // Field 3 ascending; the list itself says field 2.
    OpenDocument(ListProject().Primary(3).Order(1));
    CNBRecordList* rows = m_pDoc->Doc().GetCache()->GetListData(kItemKindDefect)->GetRecordList();
    // The cached list gets a sort that disagrees with the user's settings, so the order found
    // below shows which of the two the fill followed.
    rows->SetPrimarySortField(2);
    rows->SetSecondarySortField(-1);
    CTestListWindow* window = OpenList(kItemKindDefect);
    ASSERT_NE(window, nullptr);
    window->FillList();
    CAdvDynamicArray ids(4);
    window->m_view.m_list.GetAllIds(ids, 0, nullptr);
    std::vector<int32_t> order;
    // The array counts from 1, so the last index is GetCount() itself.
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        order.push_back(static_cast<int32_t>(ids.GetValue(i)));
    }
    EXPECT_EQ(order, (std::vector<int32_t>{2, 3, 1})) << "Alpha, Beta, Gamma";
    // The fill also writes the user's sort into the cached list: the 2 set above now reads 3.
    EXPECT_EQ(rows->GetPrimarySortField(), 3);
}

}  // namespace nb_list_window_frame_test
