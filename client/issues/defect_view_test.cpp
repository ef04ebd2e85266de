// The issue window without a server: its template, the modes with their
// titles, buttons, tips and help, the pages a user gets, change detection,
// the notify list, the commands' enabling and the reply text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTabBar>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "client/issues/defect_pages.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/issue_window_test_suite.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/registry/program_keys.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/items/defect_history_event.h"
#include "model/items/electronic_signature.h"
#include "model/items/tracked_item.h"
#include "model/lookup/lookup_test_support.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_defect_view_test {

// A project opened without a server: the test project's lookup (with or
// without its custom issue fields), rights denied and fields hidden to taste.
struct Project {
    // Rights taken from the user, by number. A right that is not listed here is left granted.
    std::set<int32_t> denied;
    // Field, setting kind, access level.
    std::vector<std::tuple<int32_t, int16_t, int16_t>> access;
    // False leaves only the fixed issue fields, so there is nothing to put on a Custom Fields
    // page.
    bool customFields = true;
    int32_t customFieldsOnMain = 0;

    // Replaces the earlier set, whereas Hide adds to its list, so a second Deny in a chain drops
    // the first. The chain returns a reference to the object it began with; when that is a
    // temporary, it must be copied or used within the same expression.
    Project& Deny(std::set<int32_t> rights) {
        denied = std::move(rights);
        return *this;
    }
    // The default kind covers edit windows. A field hidden with it is not thereby hidden in the
    // add modes, which need a call of their own with kFieldSecurityAdd.
    Project& Hide(int32_t field, int16_t kind = kFieldSecurityEdit) {
        access.emplace_back(field, kind, kFieldAccessHidden);
        return *this;
    }
    Project& WithoutCustomFields() {
        customFields = false;
        return *this;
    }
};

// Fills in a logon answer by hand and opens the document from it, so rights, field access and
// options reach the window by way of the logon answer with no server running.
std::unique_ptr<CDBDoc> OpenProject(const Project& project) {
    auto document = std::make_unique<CDBDoc>();
    CNBRequestLogonResp logon;
    logon.m_nUserId = 1;
    CNBLookup& lookup = logon.m_lookup.Make();
    // The lookup gets its own label list, with the text for "not set" added. The pointer is
    // released on handing it over, so this function no longer owns it.
    auto labels = CFieldDisplayNameList::CreateDefaults();
    labels->AddLabel(kLabelIdNotSet, "<not set>");
    lookup.SetLabels(labels.release(), true);
    if (project.customFields) {
        lookup.SetFieldDefinitions(nb_lookup_test::MakeTestProjectFields(), true);
    } else {
        auto* fields = new CNBFieldDefinitionList;
        AddFixedIssueFieldDefinitions(*fields);
        lookup.SetFieldDefinitions(fields, true);
    }
    // Decides how many custom fields move from their page to the main window; with 0 they all stay
    // on the page.
    logon.m_options.Make().SetNumber(kOptCustomFieldsOnMain, project.customFieldsOnMain);
    logon.m_displaySettings.Make();
    CAdvDynamicArray& denied = logon.m_deniedCommands.Make(4);
    for (const int32_t right : project.denied) {
        denied.AddUnique(right);
    }
    logon.m_deniedEvents.Make(4);
    logon.m_deniedGlobalRights.Make(4);
    CFieldSecurityList& security = logon.m_fieldSecurity.Make();
    for (const auto& [field, kind, level] : project.access) {
        security.SetAccessLevel(field, kind, level);
    }
    // EXPECT rather than ASSERT, because googletest's ASSERT macros can only be used in functions
    // that return void.
    EXPECT_TRUE(document->OpenDocument(1, logon, nullptr));
    return document;
}

// The frame host that remembers what went into the Edit menu.
class RecordingFrame : public CNBTestFrame {
public:
    // Keeps only the latest insertion, while removals pile up in m_removed. A test can therefore
    // compare one page's insertion on its own and the removals of a whole run together.
    void InsertEditMenuCommands(const std::vector<int32_t>& ids) override { m_inserted = ids; }
    void RemoveEditMenuCommand(int32_t id, bool) override { m_removed.push_back(id); }
    std::vector<int32_t> m_inserted;
    std::vector<int32_t> m_removed;
};

class DefectViewTest : public NBIssueWindowSuite<CNBIssueWindowTestApp, RecordingFrame> {
protected:
    // The document is a member of this class, so the suite's base needs this override to have it
    // closed.
    void CloseDocument() override { m_document.reset(); }

    // The new document is built first, then the assignment destroys the old one together with its
    // cache. Call Cache again after each Open, and do not use a pointer returned by Cache from
    // before it.
    CDBDoc& Open(const Project& project = {}) {
        m_document = OpenProject(project);
        return *m_document;
    }

    // A stored issue in the cache, as a fetch leaves it.
    CDefect* Cache(int32_t id, int32_t number) {
        // The cache takes ownership, so the returned pointer is good only as long as the document
        // keeps the item. Tests use it to compare the cached issue with the window's record.
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(id);
        issue->SetDefectNum(number);
        issue->SetSummary("Crash on start");
        CDefect* raw = issue.get();
        m_document->StoreCachedItem(kItemKindDefect, std::move(issue));
        return raw;
    }

    // Opens a window by hand in the order it needs: Open creates it, Setup gives it mode and
    // record, and AddWindow makes it known to the window manager. With no ids, list and record
    // stay null, which is how the add modes are opened.
    CDefectViewWindow* OpenWindow(int32_t mode, std::vector<int32_t> ids = {}) {
        auto* window = new CDefectViewWindow(*m_document);
        EXPECT_TRUE(window->Open());
        CAdvDynamicArray* list = nullptr;
        CItemToZaziz* record = nullptr;
        if (!ids.empty()) {
            list = new CAdvDynamicArray(4);
            for (const int32_t id : ids) {
                list->AppendItem(static_cast<ListValue>(id));
            }
            // The first id supplies the record to show, so Cache must have stored that id
            // beforehand.
            record = m_document->FindCachedItem(kItemKindDefect, ids[0]);
        }
        window->SetExtraData(nullptr);
        window->Setup(*m_document, mode, list, 1, true, record);
        m_document->GetWindowManager()->AddWindow(window);
        return window;
    }

    // The boxes the window showed; the spell edit's note that the test
    // project has no lexicons folder is not the window's.
    std::vector<std::string> Shown() const { return m_boxes.WindowTexts(); }

    // Reads the labels from left to right, so comparing them checks both which pages exist and
    // their order.
    static std::vector<std::string> TabLabels(CDefectView& view) {
        std::vector<std::string> labels;
        QTabBar* bar = view.GetTabCtrl()->GetTabBar();
        for (int i = 0; i < bar->count(); ++i) {
            labels.push_back(bar->tabText(i).toStdString());
        }
        return labels;
    }

    std::unique_ptr<CDBDoc> m_document;
};

TEST(DefectViewTemplateTest, RegistrationMakesTheTemplateAndTheIssueCreator) {
    // The factory outlives a single test, so it is emptied first. The creator found below can then
    // only come from the registration on the next line.
    NBGetWindowFactory().Clear();
    NBRegisterIssueWindows();
    const CNBTemplate* tmpl = NBFindTemplate(kDefectViewTemplate);
    ASSERT_NE(tmpl, nullptr);
    // A bare widget is enough to build the template on, so this test needs neither a document nor
    // an issue window.
    QWidget view;
    ASSERT_TRUE(NBBuildTemplate(*tmpl, view));
    for (const int32_t id : std::initializer_list<int32_t>{
             kIdDefectSummary, kIdDefectStatus, kIdDefectType, kIdItemTabs, kIdItemPrevious,
             kIdItemNext, kIdItemLockedBy, kIdItemSave, kIdItemCancel}) {
        EXPECT_NE(NBFindControl(&view, id), nullptr) << id;
    }
    EXPECT_TRUE(NBGetWindowFactory().HasItemCreator(kItemKindDefect));
    // Factory and templates are cleared again so that later tests do not start with what was
    // registered here.
    NBGetWindowFactory().Clear();
    NBClearTemplates();
}

// ---------------------------------------------------------------- modes

TEST_F(DefectViewTest, EachModeGivesItsTitleButtonsTipsAndHelpPage) {
    // The texts expected in one mode. A null save means that the button must be hidden, and its
    // text and tip are then not checked.
    struct Case {
        int32_t mode;
        const char* title;
        const char* cancel;
        const char* cancelTip;
        const char* save;  // null: hidden
        const char* saveTip;
        const char* help;
    };
    const Case cases[] = {
        {kItemModeAdd, "Add Defect", "Close", "Close (no save)", "Add", "Add & Reset",
         "Add_defect.html"},
        {kItemModeEdit, "Edit Defect #42", "Cancel", "Cancel Edit", "OK", "Save & Close",
         "Edit_defect.html"},
        {kItemModeView, "View Defect #42", "OK", "Close", nullptr, "", "View_defect.html"},
        {kItemModeAddOnce, "Add Defect", "Cancel", "Cancel Add", "Add", "Add & Close",
         "Add_defect.html"},
    };
    Open();
    Cache(7, 42);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Both add modes get no id, so their record id must be -1. Edit and view open the cached
        // issue 7, whose number 42 is what the title shows: the record id and the issue number are
        // different things.
        const bool adding = c.mode == kItemModeAdd || c.mode == kItemModeAddOnce;
        CDefectViewWindow* window =
            OpenWindow(c.mode, adding ? std::vector<int32_t>{} : std::vector<int32_t>{7});
        CDefectView& view = window->View();
        EXPECT_EQ(window->windowTitle().toStdString(), c.title);
        auto* cancel = qobject_cast<CNBButton*>(NBFindControl(&view, kIdItemCancel));
        auto* save = qobject_cast<CNBButton*>(NBFindControl(&view, kIdItemSave));
        EXPECT_EQ(cancel->text().toStdString(), c.cancel);
        EXPECT_EQ(cancel->toolTip().toStdString(), c.cancelTip);
        // isHidden looks at the button's own flag. isVisible would also be false whenever a parent
        // is not on screen, and would confuse the two.
        EXPECT_EQ(!save->isHidden(), c.save != nullptr);
        if (c.save != nullptr) {
            EXPECT_EQ(save->text().toStdString(), c.save);
            EXPECT_EQ(save->toolTip().toStdString(), c.saveTip);
        }
        EXPECT_EQ(std::string(window->GetHelpTopic()), c.help);
        // View mode shares the edit setting: there are four modes but only two kinds of field
        // access.
        EXPECT_EQ(view.GetSettingKind(), adding ? kFieldSecurityAdd : kFieldSecurityEdit);
        EXPECT_TRUE(NBFindControl(&view, kIdItemLockedBy)->isHidden());
        EXPECT_EQ(view.GetRecordId(), adding ? -1 : 7);
        delete window;
    }
}

// Two different reasons for a title without a number. Field 1 hidden leaves the number out
// altogether, giving "Edit Defect"; a visible number of 0 is shown as "#---".
TEST_F(DefectViewTest, TitleLeavesOutTheNumberTheUserMayNotSee) {
    Open(Project().Hide(1));
    Cache(7, 42);
    EXPECT_EQ(OpenWindow(kItemModeEdit, {7})->windowTitle().toStdString(), "Edit Defect");
    Cache(8, 0);
    // Reopened without the hidden field, because otherwise the title would leave the number out
    // and "#---" could not be seen.
    Open();
    Cache(8, 0);
    EXPECT_EQ(OpenWindow(kItemModeView, {8})->windowTitle().toStdString(), "View Defect #---");
}

// An add window may be given an existing issue as its starting content. It takes over the summary
// but works on a record of its own with id -1, so the issue handed in must still have id 7
// afterwards.
TEST_F(DefectViewTest, PreparedIssueInAnAddWindowIsANewOne) {
    Open();
    CDefect* prepared = Cache(7, 42);
    auto* window = new CDefectViewWindow(*m_document);
    ASSERT_TRUE(window->Open());
    window->Setup(*m_document, kItemModeAddOnce, nullptr, 3, false, prepared);
    m_document->GetWindowManager()->AddWindow(window);
    EXPECT_EQ(window->View().GetRecordId(), -1);
    EXPECT_EQ(window->View().GetDefect()->GetRecordID(), -1);
    EXPECT_EQ(window->View().GetDefect()->GetSummary(), "Crash on start");
    // The cache's copy is untouched.
    EXPECT_EQ(prepared->GetRecordID(), 7);
}

// ---------------------------------------------------------------- pages

TEST_F(DefectViewTest, PagesFollowRightsCustomFieldsAndHiddenFields) {
    // Denying all four leaves Detail, Workaround and, if the project has any, Custom Fields.
    // Denying 142 alone takes away just Links, as the "all but links" case shows.
    const std::set<int32_t> noPageRights = {80, 79, 142, 101};
    struct Case {
        const char* name;
        Project project;
        std::vector<std::string> tabs;
    };
    // A page can depend on more than its right. In the case with one link right, 142 and 139 are
    // left granted, and that is enough for Links. With 138 to 141 all denied the page is gone
    // although 142 is granted. History likewise disappears when its five fields are hidden, right
    // or no right.
    const Case cases[] = {
        {"no page rights",
         Project().Deny(noPageRights).WithoutCustomFields(),
         {"Detail", "Workaround"}},
        {"no page rights, workaround hidden",
         Project().Deny(noPageRights).Hide(55).WithoutCustomFields(),
         {"Detail"}},
        {"custom fields", Project().Deny(noPageRights), {"Detail", "Custom Fields", "Workaround"}},
        {"all but links",
         Project().Deny({142}).WithoutCustomFields(),
         {"Detail", "Workflow", "Workaround", "Notify", "History"}},
        {"history fields hidden",
         Project().Deny({142}).Hide(51).Hide(50).Hide(53).Hide(37).Hide(52).WithoutCustomFields(),
         {"Detail", "Workflow", "Workaround", "Notify"}},
        {"every page",
         Project().WithoutCustomFields(),
         {"Detail", "Workflow", "Workaround", "Notify", "Links", "History"}},
        // The page right alone is not enough: one of the four link rights is.
        {"links without a link right",
         Project().Deny({138, 139, 140, 141}).WithoutCustomFields(),
         {"Detail", "Workflow", "Workaround", "Notify", "History"}},
        {"links with one link right",
         Project().Deny({80, 79, 101, 138, 140, 141}).WithoutCustomFields(),
         {"Detail", "Workaround", "Links"}},
        // Hidden in the add modes only: an edit window keeps the page.
        {"workaround hidden when adding",
         Project().Deny(noPageRights).Hide(55, kFieldSecurityAdd).WithoutCustomFields(),
         {"Detail", "Workaround"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights and field access come in with the logon, so each case opens a new document, and
        // the issue has to be cached again for it.
        Open(c.project);
        Cache(7, 42);
        CDefectViewWindow* window = OpenWindow(kItemModeEdit, {7});
        EXPECT_EQ(TabLabels(window->View()), c.tabs);
        // Whichever pages are left out, the window must start on Detail.
        EXPECT_EQ(window->View().GetCurrentPageCode(), kDefectPageDetail);
        delete window;
    }
}

// A source-files page as the source-control library makes one.
class CountingSourceCodePage : public QWidget, public CDefectSourceCodePage {
public:
    // The only override that records anything. The test needs to know just that the refresh
    // arrived, and how often.
    void RefreshStatus() override { ++m_nRefreshes; }
    void ClearList() override {}
    void SetEditable(bool) override {}
    void ResizeControls(int32_t, int32_t) override {}
    int m_nRefreshes = 0;
};

TEST_F(DefectViewTest, TheDocumentsRefreshReachesTheSourceCodePage) {
    CountingSourceCodePage* page = nullptr;
    // Has to be set before the window is opened, since the page is made while the window is being
    // set up. The lambda writes to the local variable, which is how the test gets hold of the
    // page.
    NBSetDefectSourceCodePageCreator([&page](CDefectView&) {
        page = new CountingSourceCodePage;
        return page;
    });
    Open(Project().WithoutCustomFields());
    Cache(7, 42);
    CDefectViewWindow* window = OpenWindow(kItemModeEdit, {7});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window->View().GetSourceCodePage(), page);
    m_document->RefreshSourceCodeTabs();
    EXPECT_EQ(page->m_nRefreshes, 1);
    delete window;
    // Takes the creator away again. It refers to a local variable of this test, which a window
    // opened by a later test must not write to.
    NBSetDefectSourceCodePageCreator({});
}

TEST_F(DefectViewTest, CustomFieldsPageGoesWhenEveryFieldOnItIsHidden) {
    Project hidden = Project().Deny({80, 79, 142, 101});
    // Hides fields 301 to 305 one by one, by key. The page must go only when none of its fields is
    // left to show, so one missing key would keep it.
    for (int32_t field = 301; field <= 305; ++field) {
        hidden.Hide(MakeFieldKey(0, field));
    }
    Open(hidden);
    Cache(7, 42);
    CDefectViewWindow* window = OpenWindow(kItemModeEdit, {7});
    EXPECT_EQ(TabLabels(window->View()), (std::vector<std::string>{"Detail", "Workaround"}));
    EXPECT_EQ(window->View().GetCustomFieldsPage(), nullptr);
    // One field left to show keeps the page.
    hidden.access.pop_back();
    // The entry just dropped was that of field 305, the last one added. Four of the five fields
    // are still hidden, and the remaining one must be enough for the page.
    Open(hidden);
    Cache(7, 42);
    EXPECT_NE(OpenWindow(kItemModeEdit, {7})->View().GetCustomFieldsPage(), nullptr);
}

TEST_F(DefectViewTest, PageCodesFollowTheCurrentTabAndItemCommandsComeWithTheWorkflowPage) {
    Open(Project().Deny({142}).WithoutCustomFields());
    Cache(7, 42);
    CDefectView& view = OpenWindow(kItemModeEdit, {7})->View();
    // Listed in tab order, so the index in this list is also the tab's index. Denying 142 leaves
    // Links out, which is why History comes right after Notify.
    const std::vector<int32_t> codes = {kDefectPageDetail, kDefectPageWorkflow,
                                        kDefectPageWorkaround, kDefectPageNotify,
                                        kDefectPageHistory};
    for (int32_t tab = 0; tab < static_cast<int32_t>(codes.size()); ++tab) {
        // Emptied before each switch, so an empty list afterwards means that this page inserted
        // nothing. m_removed is left to fill up over the whole loop and is checked once at the
        // end.
        m_inserted.clear();
        view.GetTabCtrl()->GetTabBar()->setCurrentIndex(tab);
        EXPECT_EQ(view.GetCurrentPageCode(), codes[tab]);
        // Only the Workflow page brings commands. The insertion starts with a 0 that is not among
        // the ids removed later, so the two lists differ by that entry.
        const std::vector<int32_t> expected = codes[tab] == kDefectPageWorkflow
                                                  ? std::vector<int32_t>{0, 32789, 32790, 32791}
                                                  : std::vector<int32_t>{};
        EXPECT_EQ(m_inserted, expected);
    }
    // Leaving the Workflow page took them out again.
    EXPECT_EQ(m_removed, (std::vector<int32_t>{32789, 32790, 32791}));
}

// Main-window custom fields take a row from the pages, not from the
// buttons: a maximized window still shows OK along its bottom.
TEST_F(DefectViewTest, MainWindowCustomFieldsPushThePagesDownInsideTheWindow) {
    Project project;
    project.customFieldsOnMain = 2;
    Open(project);
    Cache(7, 42);
    CDefectViewWindow* window = OpenWindow(kItemModeEdit, {7});
    window->showMaximized();
    // Lets Qt deliver the pending resize and layout events; the positions read below could
    // otherwise still be those from before maximizing.
    QCoreApplication::processEvents();
    CDefectView& view = window->View();
    QWidget* editor = view.GetMainCustomEditor(0);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    QWidget* tabs = view.GetTabCtrl();
    // QRect::bottom() is y + height - 1. An editor at y 100 with height 20 has its bottom at 119,
    // so pages that start right below it at 120 pass.
    EXPECT_GE(tabs->y(), editor->geometry().bottom());
    for (const int32_t id : {kIdItemSave, kIdItemCancel}) {
        QWidget* button = NBFindControl(&view, id);
        ASSERT_NE(button, nullptr);
        EXPECT_GT(button->y(), tabs->geometry().bottom()) << id;
        // The button's position is relative to the view, so its lower edge is converted to window
        // coordinates before it is compared with the window's height.
        EXPECT_LE(button->mapTo(window, QPoint(0, button->height())).y(), window->height()) << id;
    }
}

TEST_F(DefectViewTest, LinksPageHasItsOwnCode) {
    Open(Project().Deny({80, 79, 101}).WithoutCustomFields());
    Cache(7, 42);
    CDefectView& view = OpenWindow(kItemModeEdit, {7})->View();
    // The switch below goes by index, so the labels are checked first to make sure that index 2
    // really is Links.
    ASSERT_EQ(TabLabels(view), (std::vector<std::string>{"Detail", "Workaround", "Links"}));
    view.GetTabCtrl()->GetTabBar()->setCurrentIndex(2);
    EXPECT_EQ(view.GetCurrentPageCode(), kDefectPageLinks);
}

// ---------------------------------------------------------------- change detection

TEST_F(DefectViewTest, HistoryAndSignatureAreNoChangeTheSummaryIs) {
    Open();
    Cache(7, 42);
    CDefectView& view = OpenWindow(kItemModeEdit, {7})->View();
    // Sets the state that IsRecordChanged compares with. Taken after opening, it keeps anything
    // the window's setup did to the record from counting as a change.
    view.TakeDefectSnapshot();
    EXPECT_FALSE(view.IsRecordChanged());
    CDefect& issue = *view.GetDefect();
    // Sets both flags, adds a history entry and attaches a signature, none of which may count as
    // an edit. Each is a real difference from the snapshot, so the comparison has to leave them
    // out on purpose.
    issue.SetSendHistory(true);
    issue.SetWriteSignature(true);
    auto entry = std::make_unique<CDefectHistoryEvent>();
    entry->SetText("Priority changed");
    issue.AddHistoryEvent(std::move(entry));
    issue.SetElectronicSignature(std::make_unique<CElectronicSignature>());
    EXPECT_FALSE(view.IsRecordChanged());
    // The flags are put back after the comparison.
    EXPECT_TRUE(issue.GetSendHistory());
    EXPECT_TRUE(issue.GetWriteSignature());
    // The counter-check: an ordinary field must still be noticed, so a comparison that ignores too
    // much fails here.
    issue.SetSummary("Crash on exit");
    EXPECT_TRUE(view.IsRecordChanged());
}

// ---------------------------------------------------------------- notify list

TEST_F(DefectViewTest, NotifyListAddsUpTo363AndRemovesTheSelectedRecipientById) {
    Open();
    CDefect* cached = Cache(7, 42);
    (void)cached;
    CDefectView& view = OpenWindow(kItemModeEdit, {7})->View();
    CDefect& issue = *view.GetDefect();
    // Fills the list exactly to the limit. At that size the add command must answer with a
    // message, and with one recipient fewer it must open its dialog.
    auto full = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t i = 0; i < kDefectMaxNotifyEntries; ++i) {
        full->AppendItem(static_cast<ListValue>(1000 + i));
    }
    issue.SetNotifyList(std::move(full));
    // In place before the first command, although nothing is queued for it yet, so that a dialog
    // opened by mistake would leave its title here.
    CNBScriptedModalRunner runner;
    view.OnPageNotify(kDefectNotifyAddRecipients, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{kDefectNotifyFull});
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{});
    // One fewer: the dialog opens.
    issue.GetNotifyList()->RemoveItems(1, 1);
    // The dialog is modal, so the answer has to be queued before the command that opens it.
    // Rejecting it leaves the list as it was.
    runner.Queue([](QDialog& dialog) { dialog.reject(); });
    view.OnPageNotify(kDefectNotifyAddRecipients, nullptr);
    EXPECT_EQ(runner.Titles().size(), 1U);
    // Still the one message from the full list: the second attempt must not add another.
    EXPECT_EQ(Shown().size(), 1U);

    // Two recipients of one name: the selected row's own id goes.
    auto two = std::make_unique<CAdvDynamicArray>(4);
    two->AppendItem(static_cast<ListValue>(21));
    two->AppendItem(static_cast<ListValue>(22));
    issue.SetNotifyList(std::move(two));
    auto* list = qobject_cast<CNBDropdownDataListBox*>(
        NBFindControl(view.GetNotifyPage(), kIdDefectNotifyList));
    ASSERT_NE(list, nullptr);
    // The recipients were changed directly on the issue, so the list box must be filled again
    // before a row can be selected.
    view.ShowNotifyList();
    ASSERT_EQ(list->GetCount(), 2);
    // Model rows count from 0, so row 1 is the second recipient, 22. ValueAt below counts from 1,
    // so ValueAt(1) is the first one left, 21. Removing by name could have taken the wrong one of
    // the two.
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    view.OnPageNotify(kDefectNotifyRemoveRecipients, nullptr);
    ASSERT_EQ(issue.GetNotifyList()->GetCount(), 1U);
    EXPECT_EQ(static_cast<int32_t>(issue.GetNotifyList()->ValueAt(1)), 21);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItemId(0), 21);
}

TEST_F(DefectViewTest, NotifyListShowsNoRowForTheIdMinusOne) {
    Open();
    Cache(7, 42);
    CDefectView& view = OpenWindow(kItemModeEdit, {7})->View();
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    // The -1 comes first, so the recipient 1 has to move up to row 0. A blank row left in its
    // place would show in the count as well as in the id.
    ids->AppendItem(static_cast<ListValue>(-1));
    ids->AppendItem(static_cast<ListValue>(1));
    view.GetDefect()->SetNotifyList(std::move(ids));
    view.ShowNotifyList();
    auto* list = qobject_cast<CNBDropdownDataListBox*>(
        NBFindControl(view.GetNotifyPage(), kIdDefectNotifyList));
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItemId(0), 1);
}

// ---------------------------------------------------------------- commands

TEST_F(DefectViewTest, PrintIsEnabledInViewModeOnlyAndItemCommandsStayOff) {
    Open();
    Cache(7, 42);
    for (const int32_t mode : {kItemModeAdd, kItemModeEdit, kItemModeView, kItemModeAddOnce}) {
        SCOPED_TRACE(mode);
        const bool adding = mode == kItemModeAdd || mode == kItemModeAddOnce;
        CDefectViewWindow* window =
            OpenWindow(mode, adding ? std::vector<int32_t>{} : std::vector<int32_t>{7});
        CNBCommandRule print;
        // The return value says that the window handles the command; whether it may be used is in
        // the rule. Both are checked, because a disabled command must still be answered with true.
        EXPECT_TRUE(window->View().OnUpdateCommand(kIdItemPrint, print));
        EXPECT_EQ(print.bEnabled, mode == kItemModeView);
        CNBCommandRule reply;
        EXPECT_TRUE(window->View().OnUpdateCommand(kIdDefectReplyToSubmitter, reply));
        EXPECT_TRUE(reply.bEnabled);
        // The text after the tab is the shortcut shown beside the menu entry. These texts must be
        // filled in even though the commands are disabled in all four modes.
        const std::pair<int32_t, const char*> items[] = {
            {kIdDefectViewItem, "View Defect\tAlt+Enter"},
            {kIdDefectEditItem, "Edit Defect\tCtrl+E"},
            {kIdDefectDeleteItem, "Delete Defect\tAlt+Del"}};
        for (const auto& [id, text] : items) {
            CNBCommandRule rule;
            EXPECT_TRUE(window->View().OnUpdateCommand(id, rule));
            EXPECT_EQ(rule.strText, text);
            EXPECT_FALSE(rule.bEnabled);
        }
        delete window;
    }
}

TEST(DefectViewReplyTest, DescriptionIsQuotedLineByLine) {
    // Each line gets ">" in front and keeps its own line ending, then two CRLF pairs follow.
    // "a\nb" becomes ">a\n>b" plus the two pairs, while "first\r\nsecond\r\n" ends in three
    // because its own last one stays. Empty text gives empty text, without the closing pairs.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"one", ">one\r\n\r\n"},
        // The final line feed opens no line of its own.
        {"first\r\nsecond\r\n", ">first\r\n>second\r\n\r\n\r\n"},
        {"a\nb", ">a\n>b\r\n\r\n"},
        {"\n", ">\n\r\n\r\n"},
    };
    for (const auto& [text, quoted] : cases) {
        EXPECT_EQ(std::string(CDefectView::QuoteDescription(text).GetText()), quoted) << text;
    }
}

}  // namespace nb_defect_view_test
