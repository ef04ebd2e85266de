// The report list offscreen over a project document without a server: the
// command and button tables by rights, selection, the run bit and the
// printer; every refusal text with the report's kind words; the
// navigation list and report type handed to the report window; and the
// Create Report dialog's offerings, OK and Cancel.

#include "client/reports/report_list_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/reports/report_type_dlg.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "common/registry/program_keys.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/change_notification.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_report_list_window_test {

// The application object behind each test. It supplies the real window manager, so list and report
// windows are created the way the client creates them, and it turns help calls into a list the
// test can read.
class ListTestApp : public CHVWinAppBase {
public:
    // The user key store is rooted at the folder passed in. The fixture passes its own temporary
    // folder, so stored settings begin and end with one test.
    explicit ListTestApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    // The concrete type matters: the fixture's Open casts the document's manager to
    // CNBWindowManager by reference, and a reference cast throws std::bad_cast when another type
    // is returned here.
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
    void ForceLogoff() override {}
    void WinHelp(const char* topic) override { m_helpPages.emplace_back(topic); }

    std::vector<std::string> m_helpPages;
};

// A report window that notes what it was opened with.
class CReportWindowRecorder : public TWindow, public CNBItemWindow {
public:
    // Attaching does nothing, so the report window needs no controls from its template, which
    // SetUp registers with a builder that adds none.
    class CEmptyView : public TView {
    public:
        void AttachToFrame(TViewFrame*) override {}
    };
    // The constructor and the registration in SetUp both use this number, so the window's view
    // finds the template registered for it.
    static constexpr int32_t kTemplate = 9482;
    // These are static because the window is created inside the factory and the tests never hold a
    // pointer to it. The values also outlive the window, which is why tests call Reset before an
    // opening they want to judge afresh.
    static inline std::vector<int32_t> s_ids;
    static inline int32_t s_position = 0;
    // -1 stands for "no window was set up". The tests that expect a refusal or a cancel check for
    // exactly this value.
    static inline int32_t s_mode = -1;
    static inline int32_t s_type = -1;

    explicit CReportWindowRecorder(int32_t type) {
        // The type is noted at construction and everything else in Setup. A recorded type with
        // s_mode still -1 would therefore mean a window that was created but never set up.
        s_type = type;
        SetViewTemplateId(kTemplate);
    }
    TView* GetView() override { return &m_view; }
    void Setup(CHVDoc&, int32_t mode, const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
               CItemToZaziz*) override {
        s_ids.clear();
        // The array counts from 1, so the loop runs up to and including GetCount(). A null array,
        // like an empty one, leaves s_ids empty, which is what the add case checks.
        for (ArrayIndexT i = 1; ids != nullptr && i <= ids->GetCount(); ++i) {
            s_ids.push_back(ids->GetValue(i));
        }
        s_position = position;
        s_mode = mode;
        // With ownsIds set the window must free the array. That comes last, after the ids were
        // copied into s_ids; deleting a null pointer does nothing.
        if (ownsIds) {
            delete ids;
        }
    }
    static void Reset() {
        s_ids.clear();
        s_position = 0;
        s_mode = -1;
        s_type = -1;
    }
    // Closing is never refused, so a report window left open by one case does not hold up the
    // closing of windows before the next.
    bool CanClose() override { return true; }
    void ClearModified() override {}
    void OnLookupsChanged(int32_t) override {}
    void OnRecordsChanged(const CChangeNotificationList&) override {}
    int32_t GetRecordKind() const override { return kItemKindReport; }
    int32_t GetRecordId() const override { return -1; }
    bool IsRecordLoaded() const override { return false; }
    int32_t GetMode() const override { return s_mode; }

private:
    CEmptyView m_view;
};

// A listed report: its row bits and what it is.
struct Row {
    int32_t id;
    int32_t bits;
    // The default kind has no words of its own in a refusal, so tests that don't care about the
    // kind write just the id and bits. The contents value is read only for the detail and list
    // kinds.
    int16_t kind = kReportKindDistrib;
    int16_t contents = kReportShowDefects;
};

// All five row bits: 1 + 2 + 4 + 8 + 16 = 31. Tests take rights away by masking, for example 0x1F
// & ~(0x1 | 0x2) = 0x1C for a row that may be neither viewed nor edited. A new row bit has to be
// added here too.
constexpr int32_t kAll = 0x1F;

class ReportListWindowTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body but not TearDown, so TearDown must cope with a
        // document that was never made.
        ASSERT_TRUE(m_registry.Ok());
        ShowFrame(1000, 800);
        // Clearing comes before registering: the factory is shared by all tests in the process,
        // and clearing it later would drop the list creator just registered.
        NBGetWindowFactory().Clear();
        NBRegisterReportListWindow();
        NBRegisterTemplate(CReportWindowRecorder::kTemplate,
                           {"Report", QSize(100, 40), [](QWidget&) {}});
        // This puts the recorder in place of a real report window. The type reaching its
        // constructor is the report kind chosen when adding.
        NBGetWindowFactory().SetItemCreator(kItemKindReport, [](CHVDoc&, int32_t type) -> TWindow* {
            return new CReportWindowRecorder(type);
        });
        CReportWindowRecorder::Reset();
    }
    void TearDown() override {
        // The windows go first because they work on the document, then the document, and last the
        // creators and templates they were built from.
        CloseWindows();
        m_document.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }

    // Opens a report list on a fresh document and returns it, or null if no such window came up.
    // Each call closes the windows of the one before, so a pointer from an earlier call must not
    // be used afterwards. Tests loop over their cases this way to change rights or rows.
    CReportListWindow* Open(const std::vector<Row>& rows, const std::vector<int32_t>& denied = {},
                            bool doubleClickEdits = true) {
        CloseWindows();
        m_document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 4;
        CNBLookup& lookup = logon.m_lookup.Make();
        lookup.SetLabels(CFieldDisplayNameList::CreateDefaults().release(), true);
        logon.m_options.Make();
        CUserDisplaySettings& settings = logon.m_displaySettings.Make();
        settings.SetDoubleClickEdits(doubleClickEdits);
        nb_list_window_test::NBSetTestColumns(settings, kItemKindReport, {1, 2});
        // Rights are given as denials, so an empty list lets the user do everything. Most
        // permissions rest on two rights, either of which is enough: denying 88 alone still leaves
        // viewing through 23, and only {88, 23} turns it off.
        CAdvDynamicArray& deniedCommands = logon.m_deniedCommands.Make(4);
        for (const int32_t right : denied) {
            deniedCommands.AddUnique(right);
        }
        // The other two denial lists are made but stay empty, so differences between cases come
        // from the command rights alone.
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        // EXPECT and not ASSERT, since gtest's fatal checks return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(m_document->OpenDocument(1, logon, nullptr));
        // The filler holds rows by reference, which is good only while Open runs: several tests
        // pass a braced list that is gone after the call. The row's bits go in as the row value,
        // where the window looks up what the user may do.
        nb_list_window_test::NBSetTestListData(
            *m_document, kItemKindReport, [&rows](CNBRecordList& list) {
                list.SetRecordType(kItemKindReport);
                list.AddColumn(1, 0);
                for (const Row& r : rows) {
                    auto cells = std::make_unique<CNBRecordListCells>();
                    cells->push_back(CNBRecordListCell::FromValue(r.id));
                    list.AddRow(r.id, r.bits, std::move(cells), true, 0, 0);
                }
            });
        // Cached, so that the refusal names the kind without a server.
        for (const Row& r : rows) {
            m_document->StoreCachedItem(kItemKindReport, MakeReport(r));
        }
        // Set after the document is opened and filled, so only later requests are noted. The
        // callback keeps a pointer to the fixture; TearDown drops the document while m_requests
        // still exists.
        m_document->SetRequestWatcher([this](int32_t type) { m_requests.push_back(type); });
        auto& manager = dynamic_cast<CNBWindowManager&>(*m_document->GetWindowManager());
        manager.CreateListWindow(kItemKindReport);
        auto* window = dynamic_cast<CReportListWindow*>(manager.GetListWindow(kItemKindReport));
        if (window != nullptr) {
            window->resize(800, 600);
        }
        // Lets pending resize and layout events run, so that positions and button states are
        // settled when the test reads them.
        QApplication::processEvents();
        return window;
    }
    // Builds the object whose class matches the row's kind; any kind other than detail, list or
    // trend becomes a distribution report. The row's id is set on it so the cached report is found
    // for that row.
    static std::unique_ptr<CReport> MakeReport(const Row& r) {
        std::unique_ptr<CReport> report;
        switch (r.kind) {
            case kReportKindDetail: {
                auto detail = std::make_unique<CDetailReport>();
                // The contents are set before the move, because detail is empty once report has
                // taken over the object.
                detail->SetTypeToShow(r.contents);
                report = std::move(detail);
                break;
            }
            case kReportKindList: {
                auto list = std::make_unique<CListReport>();
                list->SetTypeToShow(r.contents);
                report = std::move(list);
                break;
            }
            case kReportKindTrend:
                report = std::make_unique<CTrendReport>();
                break;
            default:
                report = std::make_unique<CDistribReport>();
                break;
        }
        report->SetRecordID(r.id);
        return report;
    }
    static void Select(CReportListWindow& window, const std::vector<int32_t>& ids) {
        CAdvDynamicArray array(4);
        for (const int32_t id : ids) {
            // Going through uint32_t keeps a negative id from being sign-extended should ListValue
            // be wider than 32 bits: -1 would pass as 4294967295.
            array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        window.m_view.m_list.SelectRecordIds(&array, false);
        // Lets updates queued by the selection change run before the caller reads the title,
        // commands or buttons.
        QApplication::processEvents();
    }
    // Starts from a fresh rule for every question, so no state carries over from an earlier
    // command. A command the window does not handle fails the check and prints its id.
    static bool Enabled(CReportListWindow& window, int32_t command) {
        CNBCommandRule rule;
        EXPECT_TRUE(window.OnUpdateCommand(command, rule)) << command;
        return rule.bEnabled;
    }
    static bool ButtonEnabled(CReportListWindow& window, int32_t id) {
        QWidget* button = NBFindControl(&window.m_view, id);
        EXPECT_NE(button, nullptr) << id;
        // A missing button returns false without being dereferenced. A case that expects
        // "disabled" still fails then, through the check above.
        return button != nullptr && button->isEnabled();
    }
    // The last box shown: offline, a request's own "no connection" box
    // comes before it.
    std::string LastBox() const {
        return m_boxes.Boxes().empty() ? "" : m_boxes.Boxes().back().text;
    }

    // The order of these members matters. The folder is made first because m_user and m_app take
    // its path in their initializers, and it is destroyed last, after the application that keeps
    // its settings there.
    NBTempFolder m_registry;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_registry.Root()};
    ListTestApp m_app{m_registry.Root()};
    std::unique_ptr<CDBDoc> m_document;
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
    std::vector<int32_t> m_requests;
};

const std::vector<Row> kThree = {{1, kAll}, {2, kAll}, {3, kAll}};

TEST_F(ReportListWindowTest, TitleWorkspaceAndTheFiveColumnsCommands) {
    CReportListWindow* window = Open(kThree);
    ASSERT_NE(window, nullptr);
    Select(*window, {2});
    EXPECT_EQ(window->windowTitle().toStdString(), "Reports - (3 items, 1 selected)");
    EXPECT_EQ(window->GetWorkspaceValue(), 145);
    CNBCommandRule rule;
    ASSERT_TRUE(window->OnUpdateCommand(CRecordToZazizBaseWindow::kCmdDuplicate, rule));
    EXPECT_EQ(rule.strText, "Duplicate Report");
    EXPECT_EQ(rule.strPrompt, "Duplicate Report(s)");
    std::unique_ptr<QMenu> menu = window->m_view.m_list.CreateContextMenu();
    EXPECT_EQ(menu->title().toStdString(), "Report Actions");
    std::vector<std::string> texts;
    // Separators would show up here as empty texts, so the comparison also pins that the menu
    // holds just these four entries in this order. The part after the tab is the shortcut shown at
    // the right.
    for (QAction* action : menu->actions()) {
        texts.push_back(action->text().toStdString());
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"&View Report...\tAlt+Enter", "&Edit Report...\tCtrl+E",
                                        "Delete Report\tAlt+Del", "Duplicate Report"}));
}

// Each command's own or shared right, with and without a selection.
TEST_F(ReportListWindowTest, CommandTableFollowsRightsAndSelection) {
    using W = CReportListWindow;
    struct Case {
        std::vector<int32_t> denied;
        bool selected;
        int32_t command;
        bool enabled;
    } const cases[] = {
        {{}, false, W::kCmdViewItem, false},
        {{}, true, W::kCmdViewItem, true},
        {{88}, true, W::kCmdViewItem, true},
        {{23}, true, W::kCmdViewItem, true},
        {{88, 23}, true, W::kCmdViewItem, false},
        {{}, false, W::kCmdEditItem, false},
        {{89}, true, W::kCmdEditItem, true},
        {{89, 24}, true, W::kCmdEditItem, false},
        {{}, false, W::kCmdDeleteItem, false},
        {{25}, true, W::kCmdDeleteItem, true},
        {{90, 25}, true, W::kCmdDeleteItem, false},
        {{}, false, W::kCmdDuplicate, false},
        {{92}, true, W::kCmdDuplicate, true},
        {{92, 54}, true, W::kCmdDuplicate, false},
        // List printing: a view or edit right and right 26.
        {{}, false, W::kCmdPrint, true},
        {{26}, false, W::kCmdPrint, false},
        {{88, 23, 89}, false, W::kCmdPrint, true},
        {{88, 23, 89, 24}, false, W::kCmdPrint, false},
    };
    // Every case gets its own document and window. In the print rows, {88, 23, 89} leaves editing
    // through 24 and so keeps printing on; denying 24 as well turns it off although right 26 is
    // still held.
    for (const Case& c : cases) {
        CReportListWindow* window = Open(kThree, c.denied);
        ASSERT_NE(window, nullptr);
        Select(*window, c.selected ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        EXPECT_EQ(Enabled(*window, c.command), c.enabled)
            << c.command << " selected " << c.selected << " denied " << c.denied.size();
    }
}

// Preview by the run rights; Print also needs a default printer.
TEST_F(ReportListWindowTest, ButtonsFollowRightsSelectionAndThePrinter) {
    using V = CReportListCtrlView;
    struct Case {
        std::vector<int32_t> denied;
        bool selected;
        bool printer;
        int32_t button;
        bool enabled;
    } const cases[] = {
        {{}, false, true, V::kIdAdd, true},       {{22}, false, true, V::kIdAdd, false},
        {{}, false, true, V::kIdView, false},     {{88, 23}, true, true, V::kIdView, false},
        {{88}, true, true, V::kIdView, true},     {{89, 24}, true, true, V::kIdEdit, false},
        {{24}, true, true, V::kIdEdit, true},     {{90, 25}, true, true, V::kIdDelete, false},
        {{90}, true, true, V::kIdDelete, true},   {{}, false, true, V::kIdPreview, false},
        {{}, true, true, V::kIdPreview, true},    {{91}, true, true, V::kIdPreview, true},
        {{26}, true, true, V::kIdPreview, true},  {{91, 26}, true, true, V::kIdPreview, false},
        {{}, true, true, V::kIdPrint, true},      {{}, true, false, V::kIdPrint, false},
        {{}, false, true, V::kIdPrint, false},    {{91, 26}, true, true, V::kIdPrint, false},
        {{91}, true, false, V::kIdPreview, true},
    };
    for (const Case& c : cases) {
        // An empty path stands for "no default printer". It is set before Open and Select, so any
        // button update they cause already sees this case's printer. The last row shows the
        // difference: with 91 denied and no printer, Preview stays enabled through 26.
        m_desktop.m_strPdfPath = c.printer ? QString::fromStdString(m_registry.Path("p.pdf")) : "";
        CReportListWindow* window = Open(kThree, c.denied);
        ASSERT_NE(window, nullptr);
        Select(*window, c.selected ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        EXPECT_EQ(ButtonEnabled(*window, c.button), c.enabled)
            << c.button << " selected " << c.selected << " printer " << c.printer << " denied "
            << c.denied.size();
    }
}

TEST_F(ReportListWindowTest, PrintAndPreviewKeepTheirDistanceToTheRightEdge) {
    CReportListWindow* window = Open(kThree);
    ASSERT_NE(window, nullptr);
    QWidget& view = window->m_view;
    QWidget* print = NBFindControl(&view, CReportListCtrlView::kIdPrint);
    QWidget* preview = NBFindControl(&view, CReportListCtrlView::kIdPreview);
    QWidget* add = NBFindControl(&view, CRecordToZazizBaseView::kIdAdd);
    ASSERT_TRUE(print != nullptr && preview != nullptr && add != nullptr);
    // The gap runs from the button's left edge to the view's right edge. If it stays the same
    // while the view changes width, the button has moved along with the edge.
    const int printGap = view.width() - print->x();
    const int previewGap = view.width() - preview->x();
    const int addX = add->x();
    // Both widths are worked out before the first resize. From a view 800 wide they would be 1040
    // and then 840, so the second step shrinks the window and checks that the buttons move back as
    // well.
    for (const int width : {view.width() + 240, view.width() + 40}) {
        // The window is resized by the difference the view needs, so borders around the view do
        // not matter.
        window->resize(window->width() + (width - view.width()), window->height());
        QApplication::processEvents();
        EXPECT_EQ(view.width() - print->x(), printGap);
        EXPECT_EQ(view.width() - preview->x(), previewGap);
        EXPECT_EQ(add->x(), addX);
    }
}

// The one-row refusal names the kind: "Detailed " or "List " and the
// record kind, else "report." directly.
TEST_F(ReportListWindowTest, OneRowRefusalsNameTheReportsKind) {
    struct Case {
        int16_t kind;
        int16_t contents;
        const char* words;
    } const cases[] = {
        {kReportKindDetail, kReportShowDefects, "Detailed Defects report."},
        {kReportKindDetail, kReportShowUsers, "Detailed Users report."},
        {kReportKindDetail, kReportShowUserGroups, "Detailed Security Groups report."},
        {kReportKindList, kReportShowTestConfigs, "List Test Configs report."},
        {kReportKindList, kReportShowCustomers, "List Customers report."},
        {kReportKindDistrib, 0, "report."},
        {kReportKindTrend, 0, "report."},
    };
    for (const Case& c : cases) {
        // Row 1 may be neither viewed nor edited.
        CReportListWindow* window =
            Open({{1, kAll & ~(kReportRowView | kReportRowEdit), c.kind, c.contents}, {2, kAll}});
        ASSERT_NE(window, nullptr);
        Select(*window, {1});
        // Steps 1 and 2 are the edit and view modes of OpenSelected. Each start text ends in a
        // space, so adding the words gives, for example, "You don't have permission to view the
        // selected Detailed Users report."
        for (const auto& [step, start] :
             {std::pair{1, kReportNoEditOne}, std::pair{2, kReportNoViewOne}}) {
            m_boxes.Clear();
            window->OpenSelected(step);
            EXPECT_EQ(LastBox(), std::string(start) + c.words);
        }
        // Nothing resets the recorder inside this loop, so the check covers both refusals of this
        // case and those of all earlier cases.
        EXPECT_EQ(CReportWindowRecorder::s_mode, -1);
    }
}

// Several selected: none or some kept by the bit; delete and duplicate.
TEST_F(ReportListWindowTest, SeveralRowRefusalsDeleteAndDuplicateTexts) {
    // Rows 1 and 3 may only be viewed, row 2 allows everything. For edit, delete and duplicate,
    // {1, 3} thus gives the "any" texts, {1, 2} the "some" texts and {1} alone the one-row texts.
    const std::vector<Row> rows = {{1, kReportRowView}, {2, kAll}, {3, kReportRowView}};
    struct Case {
        std::vector<int32_t> ids;
        int32_t step;  // 1 edit, 2 view, 3 delete, 4 duplicate
        const char* text;
    } const cases[] = {
        {{1, 3}, 1, kReportNoEditAny},     {{1, 2}, 1, kReportNoEditSome},
        {{1}, 3, kReportNoDeleteOne},      {{1, 3}, 3, kReportNoDeleteAny},
        {{1, 2}, 3, kReportDeleteSome},    {{2}, 3, kReportDeleteAll},
        {{1}, 4, kReportNoDuplicateOne},   {{1, 3}, 4, kReportNoDuplicateAny},
        {{1, 2}, 4, kReportDuplicateSome},
    };
    CReportListWindow* window = Open(rows);
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        Select(*window, c.ids);
        m_boxes.Clear();
        // Cancel answers the delete and duplicate questions, so they go no further and the same
        // rows are there for the next case; one window serves the whole table.
        m_boxes.QueueAnswer(kIdCancel);
        switch (c.step) {
            case 1:
                window->EditSelected();
                break;
            case 3:
                window->DeleteSelected();
                break;
            default:
                window->DuplicateSelected();
                break;
        }
        // Offline, an edit window's fetch fails after the text.
        std::vector<std::string> texts;
        for (const auto& box : m_boxes.Boxes()) {
            texts.push_back(box.text);
        }
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end()) << c.text;
        // This compares addresses, not characters. It works because the table points at the very
        // arrays named here; a case written with its own string literal would not match and would
        // skip the button check.
        if (c.step >= 3 && (c.text == kReportDeleteSome || c.text == kReportDuplicateSome)) {
            // When only some rows qualify, the second button must be the default, so that a plain
            // Enter does not pick the first one.
            EXPECT_EQ(m_boxes.Boxes().back().style & kMbDefButtonMask, kMbDefButton2);
        }
    }
    // None viewable of two: the view text.
    CReportListWindow* none = Open({{1, 0}, {2, 0}});
    ASSERT_NE(none, nullptr);
    Select(*none, {1, 2});
    m_boxes.Clear();
    none->ViewSelected();
    EXPECT_EQ(LastBox(), kReportNoViewAny);
}

// Several rows: the kept ones from the first, the some-dropped text before
// the window opens; one row: every permitted row at its place. (Offline the
// hidden-field filter leaves the ids as they are.)
TEST_F(ReportListWindowTest, OpeningHandsThePermittedNavigationList) {
    CReportListWindow* window = Open({{1, kAll}, {2, kReportRowView}, {3, kAll}, {4, kAll}});
    ASSERT_NE(window, nullptr);
    // The ids are selected in reverse on purpose: the window must receive them in list order, {1,
    // 2, 3}, with the position at the first. Row 2 has only the view bit, which is enough to keep
    // it.
    Select(*window, {3, 2, 1});
    window->ViewSelected();
    EXPECT_EQ(CReportWindowRecorder::s_mode, kItemModeView);
    EXPECT_EQ(CReportWindowRecorder::s_ids, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(CReportWindowRecorder::s_position, 1);

    // One row: every viewable row, at its place.
    CReportWindowRecorder::Reset();
    Select(*window, {3});
    window->ViewSelected();
    EXPECT_EQ(CReportWindowRecorder::s_mode, kItemModeView);
    EXPECT_EQ(CReportWindowRecorder::s_ids, (std::vector<int32_t>{1, 2, 3, 4}));
    // Positions count from 1: id 3 is the third of {1, 2, 3, 4}. With a single row selected the
    // list also holds the rows that were not selected, so the user can move on to them.
    EXPECT_EQ(CReportWindowRecorder::s_position, 3);
}

TEST_F(ReportListWindowTest, DoubleClickOpensByRightsAndTheDisplaySetting) {
    struct Case {
        std::vector<int32_t> denied;
        bool doubleClickEdits;
        int32_t mode;  // -1: nothing opens
    } const cases[] = {
        {{}, true, kItemModeEdit},
        {{}, false, kItemModeView},
        {{89, 24}, true, kItemModeView},
        {{89, 24, 88, 23}, true, -1},
    };
    // The setting only states a preference. With 89 and 24 denied, editing is out and the
    // double-click views instead; with 88 and 23 denied as well, nothing opens and the Edit button
    // is not bold either.
    for (const Case& c : cases) {
        CReportListWindow* window = Open(kThree, c.denied, c.doubleClickEdits);
        ASSERT_NE(window, nullptr);
        CReportWindowRecorder::Reset();
        Select(*window, {2});
        window->OnViewCommand(CRecordToZazizBaseWindow::kCodeOpen, 0);
        // Offline an edit window cannot fetch its report: only the bold
        // Edit button shows that a double-click edits.
        if (c.mode != kItemModeEdit) {
            EXPECT_EQ(CReportWindowRecorder::s_mode, c.mode) << c.denied.size();
        }
        // The button a double-click stands for is the bold one.
        auto* edit = qobject_cast<QPushButton*>(
            NBFindControl(&window->m_view, CRecordToZazizBaseView::kIdEdit));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->font().bold(), c.mode == kItemModeEdit);
    }
}

// Only the first selected row counts, whatever the others allow.
TEST_F(ReportListWindowTest, PreviewAndPrintRefuseWhenTheFirstSelectedLacksTheRunBit) {
    // Row 1 has every bit but run (0x0F) and row 2 has them all, so a check of any selected row
    // instead of the first would let the command through and fail the test.
    CReportListWindow* window = Open({{1, kAll & ~kReportRowRun}, {2, kAll}});
    ASSERT_NE(window, nullptr);
    Select(*window, {1, 2});
    // std::pair turns both text arrays into plain pointers, so the two pairs have the same type
    // and fit one braced list although the texts differ in length.
    for (const auto& [code, text] : {std::pair{CReportListWindow::kCodePreview, kReportNoPreview},
                                     std::pair{CReportListWindow::kCodePrint, kReportNoPrint}}) {
        m_boxes.Clear();
        // Cleared so that only requests made by the command itself count. An empty list afterwards
        // shows that the refusal comes before anything is asked of the server.
        m_requests.clear();
        window->OnViewCommand(code, 0);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].text, text);
        EXPECT_TRUE(m_requests.empty());
    }
}

// The kinds offered, the first selected; OK opens the add window of the
// kind, Cancel nothing.
TEST_F(ReportListWindowTest, CreateReportOffersKindsByViewRightsAndCancelOpensNothing) {
    // Denying 2, 6, 10 and 15 alone still leaves all four kinds. Only with 57 denied too do Detail
    // and List drop out, while Distribution and Trend stay.
    struct Case {
        std::vector<int32_t> denied;
        std::vector<std::string> kinds;
    } const cases[] = {
        {{}, {"Detail", "Distribution", "List", "Trend"}},
        {{2, 6, 10, 15}, {"Detail", "Distribution", "List", "Trend"}},
        {{2, 6, 10, 15, 57}, {"Distribution", "Trend"}},
    };
    for (const Case& c : cases) {
        CReportListWindow* window = Open(kThree, c.denied);
        ASSERT_NE(window, nullptr);
        CReportWindowRecorder::Reset();
        CNBScriptedModalRunner runner;
        std::vector<std::string> offered;
        int32_t picked = -1;
        // The script runs while the modal dialog is up, in place of a user. A failed ASSERT inside
        // it leaves only this lambda, not the test.
        runner.Queue([&](QDialog& dialog) {
            auto* kinds = qobject_cast<CNBDropdownDataMenu*>(
                NBFindControl(&dialog, CReportTypeDlg::kIdKinds));
            ASSERT_NE(kinds, nullptr);
            for (int i = 0; i < kinds->count(); ++i) {
                offered.push_back(kinds->itemText(i).toStdString());
            }
            EXPECT_EQ(kinds->currentIndex(), 0);
            // The last entry is Trend in every case, at index 3 of four or 1 of two. It is never
            // the preselected entry, so the checks below prove that the choice is carried through
            // to the window.
            kinds->setCurrentIndex(kinds->count() - 1);
            picked = kinds->GetSelectedId();
            qobject_cast<QPushButton*>(NBFindControl(&dialog, CReportTypeDlg::kIdOk))->click();
        });
        window->OnViewCommand(CRecordToZazizBaseWindow::kCodeAdd, 0);
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Create Report"});
        EXPECT_EQ(offered, c.kinds);
        EXPECT_EQ(picked, kReportKindTrend);
        EXPECT_EQ(CReportWindowRecorder::s_type, kReportKindTrend);
        EXPECT_EQ(CReportWindowRecorder::s_mode, kItemModeAdd);
        EXPECT_TRUE(CReportWindowRecorder::s_ids.empty());

        CReportWindowRecorder::Reset();
        runner.Queue([](QDialog& dialog) {
            qobject_cast<QPushButton*>(NBFindControl(&dialog, CReportTypeDlg::kIdCancel))->click();
        });
        window->OpenSelected(kItemModeAdd);
        // A type of -1 shows that after Cancel the report window was not even constructed, let
        // alone set up.
        EXPECT_EQ(CReportWindowRecorder::s_type, -1);
        EXPECT_EQ(CReportWindowRecorder::s_mode, -1);
    }
    // Cancel leaves no kind; F1 opens the page.
    CReportTypeDlg dialog(m_document.get());
    EXPECT_EQ(dialog.GetReportKind(), -1);
    QShortcut* help = dialog.findChild<QShortcut*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->key(), QKeySequence(Qt::Key_F1));
    // Raising the signal directly stands for the key press, which would otherwise need the dialog
    // to be shown and have the focus.
    emit help->activated();
    EXPECT_EQ(m_app.m_helpPages, std::vector<std::string>{"Aboutreports.html"});
    dialog.reject();
    EXPECT_EQ(dialog.GetReportKind(), -1);
}

}  // namespace nb_report_list_window_test
