// The auto-assignment rule dialogs offscreen over a project built here (a
// state with an assigning event, two filters), without a server: what
// "Make it unassigned" does to the other choices, the refusal texts of the
// rule editor and of the default action, the list's rows and its buttons,
// and what OK and Cancel leave in the list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/options/mail_options_test_support.h"
#include "client/config/rules/auto_assign_action_controls.h"
#include "client/config/rules/config_auto_assign_rules_dlg.h"
#include "client/config/rules/edit_auto_assign_rule_dlg.h"
#include "client/config/rules/rule_list_ctrl.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "common/adv_dynamic_array.h"
#include "model/filters/filter.h"
#include "model/rules/auto_assign_rule.h"
#include "model/workflow/workflow_test_fixture.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_auto_assign_rules_dlg_test {

using List = ConfigAutoAssignRulesDlg;
using Editor = CEditAutoAssignRuleDlg;
using Controls = CAutoAssignActionControls;

// State and event ids of the workflow built in the fixture; rules, events and the rule list refer
// to states by these numbers, not by name.
constexpr int32_t kOpen = 1;
constexpr int32_t kClosed = 3;
constexpr int32_t kAssignEvent = 1;
constexpr int32_t kCloseEvent = 2;
constexpr int32_t kMyOpen = 1;
constexpr int32_t kAllClosed = 2;
// No filter in the fixture's lookup has this id, so a rule naming it shows "<not found>" and fails
// its check.
constexpr int32_t kGoneFilter = 9;
// The heading together with the separator before the first problem, so a test expecting a single
// problem only appends that problem's text.
constexpr char kRuleHeading[] =
    "The following problem(s) were found with this rule configuration:\r\n\r\n * ";
constexpr char kDefaultHeading[] =
    "The following problem(s) were found with the default rule configuration:\r\n\r\n * ";

// The targets of the live actions in list order. Positions start at 1, and an action flagged as
// deleted can still sit in the list, so it is skipped; otherwise a choice just switched off would
// still count.
std::vector<int32_t> Targets(const CFilterRule& rule) {
    std::vector<int32_t> targets;
    const CRuleActionList& actions = rule.GetActions();
    for (ArrayIndexT i = 1; i <= actions.GetCount(); ++i) {
        if (!actions.GetActionAt(i)->IsDeleted()) {
            targets.push_back(actions.GetActionAt(i)->GetTarget());
        }
    }
    return targets;
}

// Exactly the row: the list's own SelectItem adds to the selection.
void SelectRow(List& dialog, int32_t row) {
    dialog.GetList()->clearSelection();
    dialog.GetList()->SelectItem(row);
}

// Yields null when the dialog has no control with that id or when the control is not a button. The
// tests use the result without a check, so pass only ids of buttons the dialog creates.
QAbstractButton* Button(QWidget& dialog, int32_t id) {
    return qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
}

// Builds the whole project in memory, anew for each test because gtest constructs the fixture
// every time. Tests add their rules first and open a dialog afterwards, then drive it through its
// methods and controls and read the results from the rule list and the recorded message boxes.
class AutoAssignRulesDlgTest : public ::testing::Test {
protected:
    AutoAssignRulesDlgTest() {
        m_workflow.State(kOpen, "Open");
        m_workflow.State(2, "Assigned");
        m_workflow.State(kClosed, "Closed", kStateAttributeClosed);
        m_workflow.Event(kAssignEvent, "Assign", {}, kAssignEffectAssigns);
        m_workflow.Event(kCloseEvent, "Close", {kClosed});
        // Both events are allowed in Open, but only Assign has the assigning effect; Close must
        // therefore not turn up among the assign events offered for a rule.
        m_workflow.Transition(kOpen, {kAssignEvent, kCloseEvent});
        m_document = nb_mail_options_test::MailProject({});
        CNBLookup& lookup = *m_document->GetLookup();
        // The address of the builder's own workflow goes in, so the builder has to live at least
        // as long as the document; the member order below sees to that.
        lookup.SetWorkflow(&m_workflow.Workflow());
        auto* filters = new CFilterBaseList;
        for (const auto& [id, name] : {std::pair{kMyOpen, "My Open"}, {kAllClosed, "All Closed"}}) {
            auto* filter = new CFilterBase;
            filter->SetRecordID(id);
            filter->SetName(name);
            filter->SetOwnerId(1);
            filter->SetAccessStat(3);
            filters->AddItem(filter);
        }
        lookup.SetList(NBKindCode("dflt"), filters, true);
        // For state-change rules the type option is the id of the state entered, here Open.
        auto list = std::make_unique<CAutoAssignRuleList>(kRuleTypeStateChange, kOpen);
        // Gives the list its default rule, which starts out as "Make it unassigned"; the test of
        // the default action depends on that start.
        list->InitDefaultRule();
        // The raw pointer is taken before the move. From the next line on the manager owns the
        // list, and the pointer is good for as long as the manager keeps it.
        m_pList = list.get();
        m_manager.AddRuleList(std::move(list));
    }

    // A rule of the list that passes its check unless changed.
    CAutoAssignRule* AddRule(const char* name, int32_t filter,
                             int32_t target = kRuleTargetEnteredBy) {
        auto rule = std::make_unique<CAutoAssignRule>();
        rule->SetName(name);
        rule->SetFilterId(filter);
        rule->SetTypeOption(kOpen);
        rule->GetOrAddAction(kAssignActionType, target, 0);
        // "Make it unassigned" goes without an event, hence 0. The other targets need an assigning
        // event, or the check refuses the rule.
        rule->SetEventId(target == kRuleTargetNobody ? 0 : kAssignEvent);
        // Numbered as the server's lists come.
        rule->SetOrder(m_pList->CountLiveItems() + 1);
        CAutoAssignRule* raw = rule.get();
        m_pList->AppendRule(std::move(rule));
        return raw;
    }
    // Init has to come before OnInitDialog, which works on what Init stored. The index is the
    // rule's position counted from 1; adding passes 0 because there is no rule yet. No modal loop
    // runs, so the test itself calls accept or reject.
    std::unique_ptr<Editor> OpenEditor(int32_t mode, int32_t index) {
        auto editor = std::make_unique<Editor>();
        editor->Init(mode, m_pList, index, m_document.get(), &m_manager);
        EXPECT_TRUE(editor->OnInitDialog());
        return editor;
    }
    // Outside view mode Init also takes the snapshot that later changes are measured against.
    // Rules added after this call would therefore count as changes made in the dialog.
    std::unique_ptr<List> OpenList(int32_t mode = kConfigModeEdit) {
        auto dialog = std::make_unique<List>();
        dialog->Init(m_pList, m_document.get(), mode, &m_manager);
        EXPECT_TRUE(dialog->OnInitDialog());
        return dialog;
    }
    // The cells in column order: rule name, filter name, action text.
    static std::vector<std::string> Row(List& dialog, int32_t row) {
        std::vector<std::string> texts;
        for (int32_t column = 0; column < 3; ++column) {
            texts.push_back(dialog.GetList()->GetItemText(row, column).GetText());
        }
        return texts;
    }
    // Live rule names in list order. Deleted rules may still occupy a position, so the count of
    // the list alone does not tell how many rules are left.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (ArrayIndexT i = 1; i <= m_pList->GetCount(); ++i) {
            if (!m_pList->GetRuleAt(i)->IsDeleted()) {
                names.push_back(m_pList->GetRuleAt(i)->GetName().GetText());
            }
        }
        return names;
    }

    // The order of these members matters. The folder must exist before the client that takes its
    // root, and since destruction runs backwards, the document goes before the workflow it points
    // to, and both go before the client.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    // Records each message box instead of showing it, and answers questions from a queue, so an
    // answer has to be queued before the call that asks.
    CNBMessageBoxRecorder m_boxes;
    // Hands a dialog that would run modally to the next queued step. The step must be queued
    // before the call that opens the dialog and has to end the dialog itself.
    CNBScriptedModalRunner m_runner;
    CWorkflowBuilder m_workflow;
    std::unique_ptr<CDBDoc> m_document;
    CAutoAssignRulesManager m_manager;
    // Not owned here; the manager holds the list.
    CAutoAssignRuleList* m_pList = nullptr;
};

TEST_F(AutoAssignRulesDlgTest, MakeItUnassignedTurnsTheOtherChoicesOffAndBackOn) {
    CAutoAssignRule* rule = AddRule("Mine", kMyOpen);
    // A second action on the same rule, so that two boxes start out checked. Its option 2 comes
    // back as the "last" entry of the Found by box.
    rule->GetOrAddAction(kAssignActionType, kRuleTargetFoundBy, 2);
    auto editor = OpenEditor(kConfigModeEdit, 1);
    Controls& c = editor->GetAssignControls();
    EXPECT_TRUE(c.GetEnteredBy()->isChecked());
    EXPECT_TRUE(c.GetFoundByCheck()->isChecked());
    EXPECT_EQ(c.GetFoundBy()->currentText().toStdString(), "Assign to the last Found by user");
    EXPECT_EQ(c.GetAssignEvent()->GetSelectedId(), kAssignEvent);
    // "<not set>" and the one active assigning event allowed in the state.
    EXPECT_EQ(c.GetAssignEvent()->count(), 2);

    c.GetUnassigned()->click();
    QCheckBox* others[] = {c.GetEnteredBy(), c.GetFoundByCheck(), c.GetEventUsersCheck(),
                           c.GetListedCheck()};
    for (QCheckBox* box : others) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_FALSE(c.GetAssignEvent()->isEnabled());
    EXPECT_FALSE(c.GetListed()->isEnabled());
    // Writes straight into the rule, without the editor's OK. The two earlier actions must be gone
    // from the live ones and the event must fall back to 0.
    c.Write(*rule);
    EXPECT_EQ(Targets(*rule), std::vector<int32_t>{kRuleTargetNobody});
    EXPECT_EQ(rule->GetEventId(), 0);

    // The second click only enables the boxes again. What was checked before is not remembered, so
    // the user has to choose anew.
    c.GetUnassigned()->click();
    for (QCheckBox* box : others) {
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_TRUE(c.GetAssignEvent()->isEnabled());
    // Checked choices reach the rule only while enabled.
    c.GetEventUsersCheck()->setChecked(true);
    c.GetAssignEvent()->SelectId(kAssignEvent);
    c.Write(*rule);
    EXPECT_EQ(Targets(*rule), std::vector<int32_t>{kRuleTargetEventUsers});
    // This action carries an event id as its option, separate from the rule's own event id in the
    // next check; here both happen to be the Assign event.
    EXPECT_EQ(rule->GetActions().FindByType(kRuleTargetEventUsers)->GetOption(), kAssignEvent);
    EXPECT_EQ(rule->GetEventId(), kAssignEvent);
}

TEST_F(AutoAssignRulesDlgTest, TheEditorRefusesWhatTheRuleCheckRefuses) {
    // Takes both a name and a filter, so that the cases below can collide with either one.
    AddRule("Taken", kAllClosed);
    struct Case {
        const char* name;
        int32_t filter;
        bool enteredBy;
        int32_t assignEvent;
        const char* problem;
    };
    // Each case spoils one thing in an otherwise acceptable rule, so exactly one problem is
    // expected. In the first, filter id 0 stands for no choice; in the second, the filter is the
    // one "Taken" already uses.
    const Case cases[] = {
        {"New", 0, true, kAssignEvent, "A filter must be selected"},
        {"New", kAllClosed, true, kAssignEvent,
         "The selected filter is not unique within this rule set."},
        {"", kMyOpen, true, kAssignEvent, "Rule names must be between 1 and 100 characters."},
        {"Taken", kMyOpen, true, kAssignEvent,
         "The rule name you entered is not unique within this rule set.  Please enter a unique "
         "rule name."},
        {"New", kMyOpen, false, kAssignEvent,
         "At least one action must be specified for this rule."},
        {"New", kMyOpen, true, 0, "An assignment type event must be selected"},
    };
    for (const Case& c : cases) {
        m_boxes.Clear();
        // A fresh editor for each case, so nothing entered in a refused one carries over to the
        // next.
        auto editor = OpenEditor(kConfigModeAdd, 0);
        editor->GetName()->setText(QString::fromLatin1(c.name));
        editor->GetFilter()->SelectId(c.filter);
        editor->GetAssignControls().GetEnteredBy()->setChecked(c.enteredBy);
        editor->GetAssignControls().GetAssignEvent()->SelectId(c.assignEvent);
        editor->accept();
        // Stops the test when the count is wrong, because the following checks index the first
        // entry.
        ASSERT_EQ(m_boxes.Texts().size(), 1u) << c.problem;
        EXPECT_EQ(m_boxes.Texts()[0], std::string(kRuleHeading) + c.problem);
        // The style also holds the button flags, so the icon bits are masked out before comparing.
        EXPECT_EQ(m_boxes.Boxes()[0].style & kMbIconMask, kMbIconStop);
        // A refused rule must not reach the list, not even for a moment that a later case could
        // see.
        EXPECT_EQ(Names(), std::vector<std::string>{"Taken"}) << c.problem;
    }
    // Blanks around the name go; the new rule lands last.
    auto editor = OpenEditor(kConfigModeAdd, 0);
    editor->GetName()->setText(QStringLiteral("  Mine  "));
    editor->GetFilter()->SelectId(kMyOpen);
    editor->GetAssignControls().GetEnteredBy()->setChecked(true);
    editor->GetAssignControls().GetAssignEvent()->SelectId(kAssignEvent);
    m_boxes.Clear();
    editor->accept();
    // The streamed text is evaluated only when the check fails, that is when there is a message,
    // so front() is not reached on an empty list.
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Taken", "Mine"}));
    // "Taken" has order 1, so the rule added behind it gets 2.
    EXPECT_EQ(m_pList->GetRuleAt(2)->GetOrder(), 2);
}

TEST_F(AutoAssignRulesDlgTest, ListedUsersAreLimitedAndNamesTakeAHundredCharacters) {
    // The tree offers the project's people only.
    auto* users = new CUserList;
    // One user more than the limit of 363, with ids 1001 to 1364, so that both rounds below can
    // take their users from the same list.
    for (int32_t id = 1; id <= 364; ++id) {
        const std::string login = "user" + std::to_string(id);
        nb_lookup_test::AddTestUser(*users, 1000 + id, "User", login.c_str(), login.c_str(), 1,
                                    false);
    }
    m_document->GetLookup()->SetList(kItemKindUser, users, true);
    // The largest count that passes and the first that does not.
    for (const int32_t count : {363, 364}) {
        // Without this the second round would meet the first round's "Many" at position 1, and the
        // new rule would clash with its name and its filter.
        m_pList->DeleteAllItems();
        CAutoAssignRule* rule = AddRule("Many", kMyOpen, kRuleTargetListedUsers);
        CAdvDynamicArray ids(4);
        for (int32_t id = 1; id <= count; ++id) {
            ids.AppendItem(static_cast<ListValue>(1000 + id));
        }
        // AddRule already made an action for this target but without users; the same type and
        // target are given again, this time with the ids.
        rule->GetOrAddAction(kAssignActionType, kRuleTargetListedUsers, 0, &ids);
        m_boxes.Clear();
        auto editor = OpenEditor(kConfigModeEdit, 1);
        EXPECT_TRUE(editor->GetAssignControls().GetListedCheck()->isChecked());
        // Nothing is touched in the editor, so any refusal comes from the users read out of the
        // rule and written back.
        editor->accept();
        if (count == 363) {
            EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
        } else {
            EXPECT_EQ(m_boxes.Texts(),
                      std::vector<std::string>{
                          std::string(kRuleHeading) +
                          "The maximum number of users that may be specified to assign to is "
                          "363."});
        }
    }
    auto editor = OpenEditor(kConfigModeAdd, 0);
    editor->GetName()->clear();
    // Typed key by key as a user would. The field drops the 101st character, so typing cannot get
    // past the length that the rule check allows.
    QTest::keyClicks(editor->GetName(), QString(101, QLatin1Char('n')));
    EXPECT_EQ(editor->GetName()->text().size(), 100);
}

TEST_F(AutoAssignRulesDlgTest, TheDefaultActionNeedsNoFilterButAnAssignEvent) {
    auto dialog = OpenList();
    int32_t ends = 0;
    // QDialog emits finished from done(), even for a dialog that was never shown, so the counter
    // tells a close from a refusal.
    QObject::connect(dialog.get(), &QDialog::finished, [&] { ++ends; });
    Controls& c = dialog->GetDefaultControls();
    // A fresh list's default makes the issue unassigned.
    EXPECT_TRUE(c.GetUnassigned()->isChecked());
    EXPECT_FALSE(c.GetEnteredBy()->isEnabled());
    // Has to come first: while "Make it unassigned" is checked the other choices are disabled, and
    // disabled choices are not written to the rule.
    c.GetUnassigned()->click();
    c.GetEnteredBy()->setChecked(true);
    // Entered by is now chosen but no event is, which is enough for the default rule's check to
    // refuse.
    dialog->accept();
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{std::string(kDefaultHeading) +
                                       "An assignment type event must be selected"});
    EXPECT_EQ(ends, 0) << "the dialog stays";

    m_boxes.Clear();
    c.GetAssignEvent()->SelectId(kAssignEvent);
    dialog->accept();
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    // The default rule went from unassigned to Entered by, so it differs from the snapshot and the
    // dialog ends with OK rather than Cancel.
    EXPECT_EQ(dialog->result(), kIdOk);
    EXPECT_EQ(Targets(m_pList->GetDefaultRule()), std::vector<int32_t>{kRuleTargetEnteredBy});
    EXPECT_EQ(m_pList->GetDefaultRule().GetEventId(), kAssignEvent);
}

TEST_F(AutoAssignRulesDlgTest, OkWithoutAChangeAnswersCancelAndNoPutsTheListBack) {
    AddRule("First", kMyOpen);
    {
        auto dialog = OpenList();
        // OK writes the default controls back even when untouched; this must leave the list's
        // written form as it was, or the dialog would report a change.
        dialog->accept();
        EXPECT_EQ(dialog->result(), kIdCancel) << "unchanged: not marked changed";
    }
    // Holds the list as it is before the second dialog, including the default rule, to compare
    // with after the restore.
    CNBReqBuffer before;
    m_pList->WriteToReqBuffer(before);
    auto dialog = OpenList();
    int32_t ends = 0;
    QObject::connect(dialog.get(), &QDialog::finished, [&] { ++ends; });
    // Row 0 is selected on opening, so this makes "First" inactive. Together with the changed
    // default action, the restore has two separate things to undo.
    dialog->OnActivate();
    dialog->GetDefaultControls().GetUnassigned()->click();
    dialog->GetDefaultControls().GetEnteredBy()->setChecked(true);
    // Cancel asks; its own Cancel keeps the dialog, No restores and closes.
    m_boxes.QueueAnswer(kIdCancel);
    // Answers are used up in order: the first reject gets Cancel, the second gets No.
    m_boxes.QueueAnswer(kIdNo);
    dialog->reject();
    EXPECT_EQ(ends, 0);
    dialog->reject();
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{kConfigChangesQuestion, kConfigChangesQuestion}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    CNBReqBuffer after;
    m_pList->WriteToReqBuffer(after);
    // Equal buffers show that the rule's active flag and the default action both came back.
    EXPECT_TRUE(after.IsEqual(before));
}

TEST_F(AutoAssignRulesDlgTest, TheRowsTheirLooksAndTheMoveButtons) {
    // The three rules cover the three row looks: inactive, normal, and failing its check because
    // of the missing filter.
    AddRule("Mine", kMyOpen)->SetDisabled(true);
    AddRule("Closed ones", kAllClosed, kRuleTargetNobody);
    AddRule("Gone", kGoneFilter);
    auto dialog = OpenList();
    EXPECT_EQ(dialog->windowTitle(), List::kCaption);
    EXPECT_EQ(qobject_cast<QLabel*>(NBFindControl(dialog.get(), List::kIdAction))->text(),
              "Action: Defect enters Open state");
    EXPECT_EQ(Row(*dialog, 0),
              (std::vector<std::string>{"Mine", "My Open", "Assign to Entered by user"}));
    // The action text starts with the event's name, as in "Assign to Entered by user". Event id 0
    // names no event, so this row begins with "Unknown Event".
    EXPECT_EQ(Row(*dialog, 1), (std::vector<std::string>{"Closed ones", "All Closed",
                                                         "Unknown Event to Make it unassigned"}));
    EXPECT_EQ(Row(*dialog, 2),
              (std::vector<std::string>{"Gone", "<not found>", "Assign to Entered by user"}));
    EXPECT_EQ(dialog->GetList()->RowLook(0), EListRowLook::kDisabled);
    EXPECT_EQ(dialog->GetList()->RowLook(1), EListRowLook::kNormal);
    EXPECT_EQ(dialog->GetList()->RowLook(2), EListRowLook::kWarning);
    auto* warning = qobject_cast<CNBWarnStatic*>(NBFindControl(dialog.get(), List::kIdWarning));
    // isHidden tells whether the label itself was hidden. isVisible would be false either way,
    // since the dialog is never shown.
    EXPECT_FALSE(warning->isHidden());
    EXPECT_EQ(warning->text(), List::kProblemText);

    // Per selected row: Activate's caption, Move Up, Move Down.
    struct Case {
        int32_t row;
        const char* activate;
        bool up;
        bool down;
    };
    // Row 0 holds the inactive rule, so its button offers "Activate", and as the first row it
    // cannot go up; row 2 is the last and cannot go down.
    for (const Case& c : {Case{0, "Activate", false, true}, Case{1, "Inactivate", true, true},
                          Case{2, "Inactivate", true, false}}) {
        SelectRow(*dialog, c.row);
        dialog->UpdateButtons();
        EXPECT_EQ(Button(*dialog, List::kIdActivate)->text().toStdString(), c.activate) << c.row;
        EXPECT_EQ(Button(*dialog, List::kIdMoveUp)->isEnabled(), c.up) << c.row;
        EXPECT_EQ(Button(*dialog, List::kIdMoveDown)->isEnabled(), c.down) << c.row;
    }
    SelectRow(*dialog, 0);
    // "Mine" goes from row 0 to row 1, and the selection has to follow the rule rather than stay
    // on the row.
    dialog->OnMoveDown();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Closed ones", "Mine", "Gone"}));
    EXPECT_EQ(dialog->GetList()->GetSelectedIndex(), 1);
    EXPECT_EQ(Row(*dialog, 1)[0], "Mine");
    // The first call takes the rule from row 1 to row 0; the second finds it at the top and must
    // change nothing.
    dialog->OnMoveUp();
    dialog->OnMoveUp();
    EXPECT_EQ(dialog->GetList()->GetSelectedIndex(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mine", "Closed ones", "Gone"}));

    // Delete asks nothing; the warning goes with the failing rule.
    SelectRow(*dialog, 2);
    dialog->OnDelete();
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mine", "Closed ones"}));
    EXPECT_TRUE(warning->isHidden());
    // Row 2 was deleted and two rows are left, so the selection falls back to the last one, row 1.
    EXPECT_EQ(dialog->GetList()->GetSelectedIndex(), 1);

    // A single rule moves nowhere.
    dialog->OnDelete();
    SelectRow(*dialog, 0);
    dialog->UpdateButtons();
    EXPECT_FALSE(Button(*dialog, List::kIdMoveUp)->isEnabled());
    EXPECT_FALSE(Button(*dialog, List::kIdMoveDown)->isEnabled());
}

TEST_F(AutoAssignRulesDlgTest, ViewModeChangesNothing) {
    AddRule("Mine", kMyOpen);
    auto dialog = OpenList(kConfigModeView);
    // Editing stays reachable in view mode, under another caption, because the same button opens a
    // rule for reading.
    EXPECT_EQ(Button(*dialog, List::kIdEdit)->text(), "View");
    EXPECT_FALSE(Button(*dialog, kIdOk)->isEnabled());
    EXPECT_EQ(Button(*dialog, kIdCancel)->text(), "OK");
    for (const int32_t id : {List::kIdAdd, List::kIdDelete, List::kIdActivate, List::kIdMoveDown}) {
        EXPECT_FALSE(Button(*dialog, id)->isEnabled()) << id;
    }
    EXPECT_FALSE(dialog->GetDefaultControls().GetUnassigned()->isEnabled());
    // Lives outside the step because the editor is gone by the time OnEdit returns.
    std::string title;
    // Runs inside OnEdit, when the editor would go modal. The list passes its own mode on, so the
    // editor must come up for viewing too.
    m_runner.Queue([&](QDialog& editor) {
        title = editor.windowTitle().toStdString();
        EXPECT_FALSE(Button(editor, kIdOk)->isEnabled());
        EXPECT_FALSE(NBFindControl(&editor, Editor::kIdName)->isEnabled());
        editor.reject();
    });
    dialog->OnEdit();
    EXPECT_EQ(title, "View Auto-Assignment Rule");
    // Neither opening the rule nor closing it in view mode may raise the question about changes.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(AutoAssignRulesDlgTest, CancelNoPutsAnEditedRuleBackAndDropsANewOne) {
    AddRule("Mine", kMyOpen);
    // The list before both editors. The single comparison at the end covers the edited rule and
    // the dropped new one alike.
    CNBReqBuffer before;
    m_pList->WriteToReqBuffer(before);
    {
        auto editor = OpenEditor(kConfigModeEdit, 1);
        EXPECT_EQ(editor->windowTitle(), "Edit Auto-Assignment Rule");
        EXPECT_STREQ(editor->GetHelpTopic(), "Edit_rule.html");
        editor->GetName()->setText(QStringLiteral("Renamed"));
        editor->GetAssignControls().GetUnassigned()->click();
        // Queued ahead because reject asks during the call.
        m_boxes.QueueAnswer(kIdNo);
        editor->reject();
        EXPECT_EQ(editor->result(), QDialog::Rejected);
    }
    {
        auto editor = OpenEditor(kConfigModeAdd, 0);
        EXPECT_EQ(editor->windowTitle(), "Add Auto-Assignment Rule");
        EXPECT_STREQ(editor->GetHelpTopic(), "Add_rule.html");
        // With only a name this rule would fail its check, yet No must close the editor without
        // checking it.
        editor->GetName()->setText(QStringLiteral("New"));
        m_boxes.QueueAnswer(kIdNo);
        editor->reject();
    }
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{kConfigChangesQuestion, kConfigChangesQuestion}));
    CNBReqBuffer after;
    m_pList->WriteToReqBuffer(after);
    EXPECT_TRUE(after.IsEqual(before));
    // An editor opened and left untouched asks nothing.
    m_boxes.Clear();
    auto editor = OpenEditor(kConfigModeEdit, 1);
    editor->reject();
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(AutoAssignRulesDlgTest, AddAndEditGoThroughTheEditorAndRefillTheList) {
    AddRule("Mine", kMyOpen);
    auto dialog = OpenList();
    // Queued before OnAdd, which does not return until the editor has ended.
    m_runner.Queue([](QDialog& editor) {
        // The step receives a plain QDialog; the cast holds because OnAdd opens no other dialog
        // than the rule editor.
        auto& e = static_cast<Editor&>(editor);
        e.GetName()->setText(QStringLiteral("Closed ones"));
        e.GetFilter()->SelectId(kAllClosed);
        e.GetAssignControls().GetUnassigned()->setChecked(true);
        // Goes through the real button, so the editor's own checks run and the rule is added only
        // if they pass.
        Button(editor, kIdOk)->click();
    });
    dialog->OnAdd();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mine", "Closed ones"}));
    // After an add the last row is selected, which is the new rule's.
    EXPECT_EQ(dialog->GetList()->GetSelectedIndex(), 1);
    EXPECT_EQ(Row(*dialog, 1)[2], "Unknown Event to Make it unassigned");

    // Cancelled: nothing is added.
    m_runner.Queue([](QDialog& editor) { editor.reject(); });
    dialog->OnAdd();
    EXPECT_EQ(Names().size(), 2u);

    SelectRow(*dialog, 0);
    m_runner.Queue([](QDialog& editor) {
        static_cast<Editor&>(editor).GetName()->setText(QStringLiteral("Mine too"));
        Button(editor, kIdOk)->click();
    });
    dialog->OnEdit();
    EXPECT_EQ(Row(*dialog, 0)[0], "Mine too");
    EXPECT_EQ(dialog->GetList()->GetSelectedIndex(), 0);
    // Makes sure that each of the three queued steps met an editor; a call that opened none would
    // otherwise go unnoticed.
    EXPECT_TRUE(m_runner.AllStepsTaken());
    dialog->accept();
    EXPECT_EQ(dialog->result(), kIdOk);
}

TEST_F(AutoAssignRulesDlgTest, EnterIsOkAndEscapeIsCancel) {
    AddRule("Mine", kMyOpen);
    auto editor = OpenEditor(kConfigModeEdit, 1);
    // The default property belongs to QPushButton, hence the second cast. It is what makes Return
    // in the name field press OK.
    EXPECT_TRUE(qobject_cast<QPushButton*>(Button(*editor, kIdOk))->isDefault());
    int32_t ends = 0;
    QObject::connect(editor.get(), &QDialog::finished, [&] { ++ends; });
    // Enter runs OK's checks: a cleared name is refused and the dialog stays.
    editor->show();
    editor->GetName()->clear();
    QTest::keyClick(editor->GetName(), Qt::Key_Return);
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{std::string(kRuleHeading) +
                                       "Rule names must be between 1 and 100 characters."});
    EXPECT_EQ(ends, 0);
    // Escape after the change asks; No closes.
    m_boxes.QueueAnswer(kIdNo);
    // QDialog turns Escape into reject, so the key takes the same path as the Cancel button, with
    // the same question.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_EQ(m_boxes.Texts().back(), kConfigChangesQuestion);
    EXPECT_EQ(ends, 1);
    // The cleared name was refused by OK and then dropped by No, so the rule keeps its old one.
    EXPECT_EQ(std::string(m_pList->GetRuleAt(1)->GetName().GetText()), "Mine");
}

}  // namespace nb_auto_assign_rules_dlg_test
