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
#include <QMenu>

#include <algorithm>
#include <functional>

#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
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
#include "model/links/link_definition.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_defect_list_window_test {

class ListTestApp : public CHVWinAppBase {
public:
    explicit ListTestApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
    void ForceLogoff() override { ++m_nLogoffs; }
    int m_nLogoffs = 0;
};

// An issue window that notes what it was opened with.
class CNavigationRecorder : public TWindow, public CNBItemWindow {
public:
    class CEmptyView : public TView {
    public:
        void AttachToFrame(TViewFrame*) override {}
    };
    static constexpr int32_t kTemplate = 9480;
    static inline std::vector<int32_t> s_ids;
    static inline int32_t s_position = 0;
    static inline int32_t s_mode = -1;

    CNavigationRecorder() { SetViewTemplateId(kTemplate); }
    TView* GetView() override { return &m_view; }
    void Setup(CHVDoc&, int32_t mode, const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
               CItemToZaziz*) override {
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

class DefectListWindowTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_registry.Ok());
        ShowFrame(1000, 800);
        NBGetWindowFactory().Clear();
        NBRegisterIssueListWindow();
    }
    void TearDown() override {
        m_document.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
        NBSetLogoffForced(false);
        CloseWindows();
    }

    void OpenDocument(const std::vector<int32_t>& denied = {}, bool greyClosed = true,
                      const std::function<void(CNBRequestLogonResp&)>& tune = {}) {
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
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        if (tune) {
            tune(logon);
        }
        ASSERT_TRUE(m_document->OpenDocument(1, logon, nullptr));
    }
    CDefectListWindow* Open(const std::vector<IssueRow>& rows) {
        nb_list_window_test::NBSetTestListData(
            *m_document, kItemKindDefect, [&rows](CNBRecordList& list) {
                list.SetRecordType(kItemKindDefect);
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
        CAdvDynamicArray array(4);
        for (const int32_t id : ids) {
            array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        window.m_view.m_list.SelectRecordIds(&array, false);
        QApplication::processEvents();
    }
    static bool Enabled(CDefectListWindow& window, int32_t command) {
        CNBCommandRule rule;
        EXPECT_TRUE(window.OnUpdateCommand(command, rule)) << command;
        return rule.bEnabled;
    }
    // Events of the given orders (ids 100 + order), every one allowed in
    // state 1 and leading into it; the event of order 2 informational.
    void InstallWorkflow(std::initializer_list<int32_t> orders) {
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
            // Into the open state 1.
            event->GetResultingStates().AppendItem(static_cast<ListValue>(1));
            transition->GetAllowedEvents().AppendItem(
                static_cast<ListValue>(static_cast<uint32_t>(100 + order)));
            workflow->GetEventList()->AddDefinition(std::move(event), false, true);
        }
        workflow->GetTransitionList()->AddTransition(std::move(transition));
        m_document->SetWorkflow(std::move(workflow));
    }

    NBTempFolder m_registry;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_registry.Root()};
    ListTestApp m_app{m_registry.Root()};
    std::unique_ptr<CDBDoc> m_document;
};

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
        CDefectListWindow* window = Open({{1, kIssueRowAssigned}, {2, kIssueRowAssigned}});
        ASSERT_NE(window, nullptr);
        if (c.select) {
            Select(*window, {1});
        }
        EXPECT_EQ(Enabled(*window, c.command), c.enabled) << c.command;
        m_document.reset();
    }
}

// Without 117 every selected issue must be assigned to the user, without 39
// none may be closed (bit 3 or bit 19); Assign Numbers also wants every row
// un-numbered.
TEST_F(DefectListWindowTest, EditingTheSelectionNeedsAssignmentOrClosedRights) {
    constexpr int32_t kA = kIssueRowAssigned;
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
    EXPECT_FALSE(NBCanEditIssueRows({}, true, true));
}

// Event commands are 33075 + order: with orders 1, 2 and 5 the third event
// is 33080; without 117 an unassigned row enters none.
TEST_F(DefectListWindowTest, EventCommandsGoByOrderAndTheSelection) {
    OpenDocument();
    InstallWorkflow({1, 2, 5});
    const int32_t both = kIssueRowAssigned | kIssueRowMayClose | kIssueRowMayOpen;
    CDefectListWindow* window = Open({{1, both, 1}, {2, both, 1}, {3, 0, 7}});
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Enabled(*window, 33080));
    Select(*window, {1, 2});
    CAdvDynamicArray ids(4);
    window->GetEnterableEvents(ids);
    ASSERT_EQ(ids.GetCount(), 3u);
    EXPECT_EQ(ids.GetValue(3), 105);
    EXPECT_TRUE(Enabled(*window, 33080));
    EXPECT_FALSE(Enabled(*window, 33078));
    // A row whose state allows nothing leaves only the informational event.
    Select(*window, {1, 3});
    window->GetEnterableEvents(ids);
    ASSERT_EQ(ids.GetCount(), 1u);
    EXPECT_EQ(ids.GetValue(1), 102);
    m_document.reset();
    OpenDocument({117});
    InstallWorkflow({1});
    window = Open({{1, kIssueRowAssigned, 1}, {2, 0, 1}});
    ASSERT_NE(window, nullptr);
    Select(*window, {1, 2});
    EXPECT_FALSE(Enabled(*window, 33076));
    Select(*window, {1});
    EXPECT_TRUE(Enabled(*window, 33076));
}

// The link state comes from the bits every selected row shares; an
// informational event has none.
TEST_F(DefectListWindowTest, LinkStateOfTheSelectionFromItsCommonBits) {
    constexpr int32_t kO = kIssueRowMayOpen;
    constexpr int32_t kC = kIssueRowMayClose;
    struct Case {
        int32_t first;
        int32_t second;
        int32_t state;
    } const cases[] = {
        {kO | kC, kO | kC, 0}, {kC, kO | kC, 1}, {kO, kO | kC, 2}, {kO, kC, 3}, {0, kO | kC, 3},
    };
    OpenDocument();
    InstallWorkflow({1, 2});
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
        window->close();
        delete window;
        QApplication::processEvents();
    }
}

TEST_F(DefectListWindowTest, DeleteAsksTheBrokenLinkQuestionForAParentAndCancelKeepsAll) {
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
        boxes.QueueAnswer(kIdCancel);
        window->OnCommand(32791);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.question);
        EXPECT_EQ(boxes.Boxes()[0].style, kMbOkCancel | kMbIconExclamation | kMbDefButton2);
        // Nothing went, so the selection stays.
        EXPECT_EQ(window->GetSelectedCount(), 2);
        m_document.reset();
    }
}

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
    boxes.Clear();
    window->OnCommand(32788);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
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
        EXPECT_EQ(window->m_view.m_list.IsRowGreyed(1, c.selected), c.grey) << c.flags;
        m_document.reset();
    }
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
        for (const int32_t hidden : {107, 88, 2 | (2001 << 16), 302}) {
            security.SetAccessLevel(hidden, kFieldSecurityEdit, kFieldAccessHidden);
        }
    });
    CDefectListWindow* window = Open({{1}});
    ASSERT_NE(window, nullptr);
    CDefectListView& list = window->m_view.m_list;
    QMenu menu;
    ASSERT_TRUE(list.BuildColumnMenu(menu));
    list.PrepareColumnMenu(menu);
    EXPECT_EQ(list.GetLinkFieldKeys(),
              (std::vector<int32_t>{108, 109, 110, 1 | (2001 << 16), 3 | (2001 << 16)}));
    int32_t field = 0;
    ASSERT_TRUE(list.FindColumnField(50000, &field));
    EXPECT_EQ(field, 108);
    EXPECT_FALSE(list.FindColumnField(50005, &field));
    ASSERT_FALSE(list.GetCustomFieldKeys().empty());
    EXPECT_EQ(list.GetCustomFieldKeys().front(), 301);
    ASSERT_TRUE(list.FindColumnField(55536, &field));
    EXPECT_NE(field, 302);
    std::vector<std::string> titles;
    std::vector<int32_t> commands;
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

// Two issues: the first one's summary with ", etc.", both descriptions
// quoted in selection order; nobody who can receive mail.
TEST_F(DefectListWindowTest, ReplyToTwoIssuesQuotesBothUnderTheFirstSummary) {
    OpenDocument();
    CDefectListWindow* window = Open({{1}, {2}});
    ASSERT_NE(window, nullptr);
    const char* summaries[] = {"Crash on save", "Slow start"};
    const char* descriptions[] = {"It crashes\nevery time\n", "Takes a minute"};
    for (int32_t id = 1; id <= 2; ++id) {
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(id);
        issue->SetSummary(summaries[id - 1]);
        auto report = std::make_unique<CReportedByRecord>();
        report->SetFoundByID(77);
        report->SetDescription(descriptions[id - 1]);
        issue->AddReportedByRecord(std::move(report), true);
        m_document->StoreCachedItem(kItemKindDefect, std::move(issue));
    }
    Select(*window, {1, 2});
    const CDefectListWindow::ReplyDraft draft = window->BuildReplyDraft();
    EXPECT_EQ(draft.subject, "Re: Crash on save, etc.");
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
        changes.AddNotification(0, NBKindCode("dbop"), kChangeProjectOptions);
        changes.AddNotification(5, kItemKindDefect, kChangeAllOfKind);
        window->ApplyChangeList(changes);
        const CNBRecordList* rows = window->m_view.m_list.GetRecordList();
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->GetColumnType(2), advanced ? 33 : 2);
        EXPECT_EQ(rows->GetColumnType(3), 2);
        m_document.reset();
    }
}

// One selected row: every row in display order, at that row; several: just
// those, from the first. The double-click views without the edit right.
TEST_F(DefectListWindowTest, OpeningHandsTheNavigationListOver) {
    NBRegisterTemplate(CNavigationRecorder::kTemplate, {"Issue", QSize(100, 40), [](QWidget&) {}});
    NBGetWindowFactory().SetItemCreator(
        kItemKindDefect, [](CHVDoc&, int32_t) -> TWindow* { return new CNavigationRecorder; });
    OpenDocument({3});
    CDefectListWindow* window = Open({{5}, {3}, {9}, {1}});
    ASSERT_NE(window, nullptr);
    for (const int32_t id : {1, 3, 5, 9}) {
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(id);
        m_document->StoreCachedItem(kItemKindDefect, std::move(issue));
    }
    Select(*window, {5});
    window->OnViewCommand(CRecordToZazizBaseWindow::kCodeOpen, 0);
    EXPECT_EQ(CNavigationRecorder::s_mode, kItemModeView);
    EXPECT_EQ(CNavigationRecorder::s_ids, (std::vector<int32_t>{1, 3, 5, 9}));
    EXPECT_EQ(CNavigationRecorder::s_position, 3);
    Select(*window, {9, 3});
    window->OnCommand(CRecordToZazizBaseWindow::kCmdViewItem);
    EXPECT_EQ(CNavigationRecorder::s_ids, (std::vector<int32_t>{3, 9}));
    EXPECT_EQ(CNavigationRecorder::s_position, 1);
}

TEST(DefectListReply, QuotesEachLineButAfterALastLineFeed) {
    EXPECT_EQ(NBQuoteForReply("one\ntwo"), ">one\n>two\r\n\r\n");
    EXPECT_EQ(NBQuoteForReply("one\n"), ">one\n\r\n\r\n");
    EXPECT_EQ(NBQuoteForReply("a\n\nb"), ">a\n>\n>b\r\n\r\n");
}

TEST(DefectListDroppedFiles, OnlyVersionOneFilesOfEitherTypeCount) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    auto write = [&folder](const std::string& name, const QByteArray& bytes) {
        const QString path = QString::fromStdString(folder.Root() + "/" + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QString longName = QString(300, QLatin1Char('d'));
    QDir(QString::fromStdString(folder.Root())).mkpath(QStringLiteral("sub/") + longName.left(200));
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
    EXPECT_EQ(NBLastPathPart("C:\\bugs\\one.fnl"), "one.fnl");
    EXPECT_EQ(NBLastPathPart("/tmp/two.fnl"), "two.fnl");
}

TEST_F(DefectListWindowTest, DroppedFilesNeedTheAddRightAndNameTheOthers) {
    OpenDocument({1});
    CDefectListWindow* window = Open({{1}});
    ASSERT_NE(window, nullptr);
    CNBMessageBoxRecorder boxes;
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
    window->m_view.m_list.ImportDroppedFiles({QStringLiteral("/a"), QString()});
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{
                  "Some of the files you dropped on the defect list were not Fenlark files."});
}

}  // namespace nb_defect_list_window_test
