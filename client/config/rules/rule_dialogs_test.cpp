// The rule dialogs offscreen over a project built here, without a server:
// the trigger table by rules kind and the rule list each trigger opens, a
// list made for a trigger and cancelled, the notification rule list's rows,
// marks and buttons, the rule editor's checks and its kinds, view mode, and
// the main dialog's Cancel and sizes. The sessions against the real servers
// are in tests/client/rule_dialogs_test.cpp.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/config_entries.h"
#include "client/config/rules/config_auto_assign_rules_dlg.h"
#include "client/config/rules/config_notify_rules_dlg.h"
#include "client/config/rules/config_rules_main_dlg.h"
#include "client/config/rules/edit_notify_rule_dlg.h"
#include "client/config/rules/rule_config_sel_event_sub_dlg.h"
#include "client/config/rules/rule_dialog_support.h"
#include "client/config/rules/rule_dialogs_test_support.h"
#include "client/config/rules/rule_list_ctrl.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_rule_dialogs_test {

using Editor = CEditNotifyRuleDlg;
using ListDlg = CConfigNotifyRulesDlg;
using Selector = CRuleConfigSelEventSubDlg;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;

// Looks a control up by its id and casts it to the type wanted. An unknown id and a control of
// another type both give null and fail the test with the id printed; the failure does not stop the
// test by itself.
template <class T = QWidget>
T* Control(QWidget* dialog, int32_t id) {
    auto* found = qobject_cast<T*>(NBFindControl(dialog, id));
    EXPECT_NE(found, nullptr) << id;
    return found;
}

// QAbstractButton::click does nothing on a disabled button. It is also synchronous: a dialog
// opened by the button has been run and closed by its queued step before Click returns.
void Click(QWidget* dialog, int32_t id) {
    Control<QAbstractButton>(dialog, id)->click();
}

// Labels and buttons have no common base with a text() in Qt, so the label is tried first and
// anything else is read as a button.
std::string Text(QWidget* dialog, int32_t id) {
    QWidget* control = Control(dialog, id);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text().toStdString();
    }
    return qobject_cast<QAbstractButton*>(control)->text().toStdString();
}

// A new rule has no template and is refused without one, so a test that expects OK to succeed on
// an added rule calls this first.
void ChooseTemplate(QWidget* editor, int32_t id = kNotice) {
    Control<CNBDropdownDataMenu>(editor, CEditNotifyRuleDlg::kIdTemplate)->SelectId(id);
}

// Sends real key events instead of setting the text, so the edit's own length limit applies to
// what a test types. Select all and Delete come first, which also makes an empty text clear the
// field.
void Type(QWidget* dialog, int32_t id, const std::string& text) {
    auto* edit = Control<CNBEdit>(dialog, id);
    edit->setFocus();
    edit->selectAll();
    KeyClick(edit, Qt::Key_Delete);
    KeyClicks(edit, QString::fromStdString(text));
}

// The serialised manager, used to prove that a cancelled dialog left nothing behind. The length is
// passed on, so zero bytes inside the data take part in the comparison.
std::string Bytes(const CFilterRulesManager& manager) {
    CNBReqBuffer buffer;
    manager.WriteToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// The same for a single list, where the rest of the manager does not matter.
std::string Bytes(const CFilterRuleList& list) {
    CNBReqBuffer buffer;
    list.WriteToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Each test gets a project, two empty managers and the doubles for modal dialogs and message
// boxes. A test queues what is to happen inside a dialog first and then opens it; nested dialogs
// take the queued steps in the order they open.
class RuleDialogsTest : public ::testing::Test {
protected:
    // Expected texts go through the same label expansion as the dialogs, so the tests do not
    // depend on how the project words its labels.
    std::string Expanded(const char* text) {
        return NBConfigText(&m_project.Doc(), text).GetText();
    }
    CNotifyRuleList& NotifyList(int32_t type, int32_t option) {
        auto list = std::make_unique<CNotifyRuleList>(type, option);
        // Taken before the move, because the unique_ptr is empty afterwards. The manager owns the
        // list from then on, and the reference is good for as long as it stays there.
        CNotifyRuleList* raw = list.get();
        m_notify.AddRuleList(std::move(list));
        return *raw;
    }
    // Rows count from 0 here, while IsItemSelected counts from 1: the entry selected as row 10 is
    // checked as item 11.
    static void SelectTrigger(Selector& selector, int32_t row) {
        CNBDropdownDataListBox* list = selector.GetTriggerList();
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect);
    }
    // Read from the list widget and not from the selector's own data, so the ids are checked in
    // the order the user sees.
    static std::vector<int32_t> TriggerIds(const Selector& selector) {
        std::vector<int32_t> ids;
        for (int32_t row = 0; row < selector.GetTriggerList()->GetCount(); ++row) {
            ids.push_back(selector.GetTriggerList()->GetItemId(row));
        }
        return ids;
    }
    static std::vector<std::string> TriggerTexts(const Selector& selector) {
        std::vector<std::string> texts;
        for (int32_t row = 0; row < selector.GetTriggerList()->GetCount(); ++row) {
            texts.push_back(selector.GetTriggerList()->GetItemText(row).GetText());
        }
        return texts;
    }
    // A selector of the kind over a parent of its own.
    std::unique_ptr<QWidget> MakeSelector(int32_t kind, CFilterRulesManager& manager,
                                          Selector*& selector, int32_t mode = kConfigModeEdit) {
        auto parent = std::make_unique<QWidget>();
        parent->resize(500, 300);
        selector = new Selector(kind);
        selector->Init(&manager, &m_project.Doc(), mode);
        // Without a placeholder the selector fills the parent's whole rectangle, here 500 by 300.
        // From this call on the parent owns it.
        EXPECT_TRUE(selector->CreateOver(nullptr, parent.get()));
        selector->InitLayout();
        // The caller has to keep the returned parent, since the selector is destroyed with it.
        return parent;
    }
    // The editor run with the step over the list; its answer.
    int32_t RunEditor(int32_t kind, int32_t mode, CNotifyRuleList& list, int32_t index,
                      const std::function<void(QDialog&)>& step) {
        // Queued before DoModal, which does not return until the step has closed the dialog.
        m_runner.Queue(step);
        Editor editor(kind);
        // Kinds 3 and 4 are rules of a person, so they get an owner with record 2 in group 2; the
        // project's own rules go without.
        if (kind != kRulesSystemNotify) {
            editor.SetRulesOwner(2, 2, false);
        }
        editor.Init(mode, &list, index, &m_project.Doc(), &m_notify);
        return editor.DoModal();
    }

    // Declared before the client, which takes its root folder. Members are destroyed in reverse
    // order, so the folder outlives the client that uses it.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    // Records each message box with its text and style, and answers from the queue where a test
    // has filled it.
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    // 364 extra users are one more than the 363 that a rule may list, so both sides of that limit
    // can be tried.
    RulesProject m_project{364};
    CNotifyRulesManager m_notify;
    CAutoAssignRulesManager m_assign;
};

// Checks which triggers each rules kind offers, in which order and with which wording. The kind
// changes the "is assigned" text and the intro, and auto-assignment offers a different set of
// triggers altogether.
TEST_F(RuleDialogsTest, TriggersFollowTheKindWithTheActiveStatesLast) {
    struct Case {
        int32_t kind;
        std::vector<int32_t> ids;
        const char* first;
    };
    // The fixed events come first, then 100 for any state, then the active states as 101 plus
    // their record id: 102, 103 and 106 stand for states 1, 2 and 5. Auto-assignment triggers
    // below are the bare state ids, without that offset.
    const std::vector<int32_t> notify = {8, 2, 3, 4, 5, 6, 7, 100, 102, 103, 106};
    const Case cases[] = {
        {kRulesSystemNotify, notify, "%DFUS_L% is assigned"},
        {kRulesOwnNotify, notify, "%DFUS_L% is assigned to me"},
        {kRulesRecordNotify, notify, "%DFUS_L% is assigned to user"},
        // Only Open allows an event that assigns in place; Retired does too
        // but is inactive.
        {kRulesAutoAssign, {kOpen}, "%DFUS_L% enters Open state"},
    };
    for (const Case& c : cases) {
        Selector* selector = nullptr;
        // The two arms have different types, so one is cast to the common base and the other
        // converts to it.
        CFilterRulesManager& manager =
            c.kind == kRulesAutoAssign ? static_cast<CFilterRulesManager&>(m_assign) : m_notify;
        auto parent = MakeSelector(c.kind, manager, selector);
        EXPECT_EQ(TriggerIds(*selector), c.ids) << c.kind;
        ASSERT_FALSE(TriggerTexts(*selector).empty());
        EXPECT_EQ(TriggerTexts(*selector).front(), Expanded(c.first)) << c.kind;
        // Item 1 is row 0, which LoadEvents selects after filling the list.
        EXPECT_TRUE(selector->GetTriggerList()->IsItemSelected(1));
        if (c.kind == kRulesSystemNotify) {
            // The positions match the ids above: 1 is id 2, 7 is id 100, 8 is id 102 and 10 is id
            // 106.
            const std::vector<std::string> texts = TriggerTexts(*selector);
            EXPECT_EQ(texts[1], Expanded("%DFUS_L% is created"));
            EXPECT_EQ(texts[7], Expanded("%DFUS_L% is changing state"));
            EXPECT_EQ(texts[8], Expanded("%DFUS_L% enters Open state"));
            EXPECT_EQ(texts[10], Expanded("%DFUS_L% enters Closed state"));
        }
        const bool autoAssign = c.kind == kRulesAutoAssign;
        EXPECT_EQ(Text(selector, Selector::kIdIntro),
                  Expanded(autoAssign ? Selector::kAutoAssignIntro : Selector::kNotifyIntro));
    }
}

// Follows a trigger from its row to the type and option of the list it opens, then shows when a
// new list reaches the manager: not after Cancel, not after OK without a change, but after OK with
// a rule added.
TEST_F(RuleDialogsTest, EachTriggerOpensItsListAndACancelledNewListIsDeleted) {
    struct Case {
        int32_t row;
        int32_t type, option;
    };
    // 8 "is assigned", 2 "is created", 100 "is changing state", 106 Closed.
    const Case cases[] = {{0, 8, 0}, {1, 2, 0}, {7, 1, 0}, {10, 1, kClosed}};
    Selector* selector = nullptr;
    auto parent = MakeSelector(kRulesSystemNotify, m_notify, selector);
    for (const Case& c : cases) {
        int32_t type = -1, option = -1;
        std::string title;
        // The type, the option and the title are copied out while the dialog is up, because a list
        // made for the trigger is destroyed once the dialog is cancelled.
        m_runner.Queue([&](QDialog& shown) {
            auto& dialog = dynamic_cast<ListDlg&>(shown);
            type = dialog.GetRuleList()->GetRuleType();
            option = dialog.GetRuleList()->GetTypeOption();
            title = shown.windowTitle().toStdString();
            Click(&shown, kIdCancel);
        });
        SelectTrigger(*selector, c.row);
        Click(selector, Selector::kIdConfigure);
        EXPECT_EQ(type, c.type) << c.row;
        EXPECT_EQ(option, c.option) << c.row;
        EXPECT_EQ(title, "Configure System Notification Rules");
        // Checked after each row, so a list left behind is reported for the trigger that caused
        // it.
        EXPECT_EQ(m_notify.GetListCount(), 0) << "a list made and cancelled stays out";
    }
    // OK without a change is a Cancel too.
    m_runner.Queue([](QDialog& shown) { Click(&shown, kIdOk); });
    SelectTrigger(*selector, 1);
    Click(selector, Selector::kIdConfigure);
    EXPECT_EQ(m_notify.GetListCount(), 0);

    // A rule added: the list joins the manager and the trigger is listed
    // with its count, still selected.
    m_runner.Queue([](QDialog& shown) {
        Click(&shown, ListDlg::kIdAdd);
        Click(&shown, kIdOk);
    });
    // Runs inside the step above: the click on Add opens the editor, which takes this second step
    // and closes with OK. Only then does the first step go on to the OK of the list dialog.
    m_runner.Queue([](QDialog& editor) {
        Type(&editor, Editor::kIdName, "Tell the tester");
        Click(&editor, Editor::kIdEnteredBy);
        ChooseTemplate(&editor);
        Click(&editor, kIdOk);
    });
    SelectTrigger(*selector, 10);
    Click(selector, Selector::kIdConfigure);
    ASSERT_EQ(m_notify.GetListCount(), 1);
    CFilterRuleList* made = m_notify.FindRuleList(kRuleTypeStateChange, kClosed);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->CountRules(), 1);
    // Row 10 is the Closed state. Its text now ends in the rule counts, which shows that the
    // triggers were reloaded after OK.
    EXPECT_EQ(TriggerTexts(*selector)[10],
              Expanded("%DFUS_L% enters Closed state") + " [1 rules, 1 enabled]");
    // Item 11 is row 10. Reloading selects the first row, so this fails if the selector does not
    // put the old selection back.
    EXPECT_TRUE(selector->GetTriggerList()->IsItemSelected(11));
    EXPECT_TRUE(m_runner.AllStepsTaken());
}

// A list made for an auto-assignment trigger must already have its default rule when the dialog
// opens. It goes away when the dialog is rejected and joins the manager when it is accepted.
TEST_F(RuleDialogsTest, AnAutoAssignmentTriggerOpensItsStatesListWithItsDefaultRule) {
    Selector* selector = nullptr;
    auto parent = MakeSelector(kRulesAutoAssign, m_assign, selector);
    CAutoAssignRuleList* opened = nullptr;
    bool prepared = false;
    m_runner.Queue([&](QDialog& shown) {
        opened = dynamic_cast<ConfigAutoAssignRulesDlg&>(shown).GetRuleList();
        // Worked out inside the step, since the rejected list no longer exists afterwards; after
        // that the pointer itself is only compared with null.
        prepared = opened != nullptr &&
                   opened->GetDefaultRule().GetActions().FindByType(kRuleTargetNobody) != nullptr;
        if (opened != nullptr) {
            EXPECT_TRUE(opened->HasKey(kRuleTypeStateChange, kOpen));
        }
        // Ends the dialog with the given result directly, without going through its buttons and
        // what they check.
        shown.done(QDialog::Rejected);
    });
    // No trigger is selected by the test: Open is the one entry, and filling the list has selected
    // it.
    Click(selector, Selector::kIdConfigure);
    EXPECT_NE(opened, nullptr);
    EXPECT_TRUE(prepared);
    EXPECT_EQ(m_assign.GetListCount(), 0);
    // The list dialog's own OK rules aside, its OK answer adds the list.
    m_runner.Queue([](QDialog& shown) { shown.done(QDialog::Accepted); });
    Click(selector, Selector::kIdConfigure);
    EXPECT_EQ(m_assign.GetListCount(), 1);
}

// View mode has to pass from the selector to the rule list and on to the rule editor. In both
// dialogs OK is disabled and Cancel is worded as "OK", and nothing may be changed or asked on the
// way.
TEST_F(RuleDialogsTest, AViewOnlySelectorOpensTheListToViewOnly) {
    CNotifyRuleList& list = NotifyList(kRuleTypeCreated, 0);
    AddNotifyRule(list, "Everyone", kMyOpen);
    const std::string before = Bytes(m_notify);
    Selector* selector = nullptr;
    auto parent = MakeSelector(kRulesOwnNotify, m_notify, selector, kConfigModeView);
    bool checked = false;
    m_runner.Queue([&](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), "View User Notification Rules");
        EXPECT_EQ(Text(&shown, ListDlg::kIdEdit), "View");
        EXPECT_EQ(Text(&shown, kIdCancel), "OK");
        EXPECT_FALSE(Control(&shown, kIdOk)->isEnabled());
        for (int32_t id : {ListDlg::kIdAdd, ListDlg::kIdActivate, ListDlg::kIdDelete}) {
            EXPECT_FALSE(Control(&shown, id)->isEnabled()) << id;
        }
        // The button reads "View" in this mode but keeps its id. It opens the editor, which takes
        // the next queued step.
        Click(&shown, ListDlg::kIdEdit);
        checked = true;
        Click(&shown, kIdCancel);
    });
    m_runner.Queue([](QDialog& editor) {
        EXPECT_EQ(editor.windowTitle().toStdString(), "View Notification Rule");
        EXPECT_FALSE(Control(&editor, Editor::kIdName)->isEnabled());
        EXPECT_FALSE(Control(&editor, Editor::kIdTemplate)->isEnabled());
        EXPECT_FALSE(Control(&editor, kIdOk)->isEnabled());
        EXPECT_EQ(Text(&editor, kIdCancel), "OK");
        Click(&editor, kIdCancel);
    });
    SelectTrigger(*selector, 1);
    Click(selector, Selector::kIdConfigure);
    // Expectations inside a step count for nothing if the step never runs, so it is shown here
    // that the step got past the nested editor.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(m_runner.AllStepsTaken());
    // The manager's bytes are compared as a whole, which also catches a change that none of the
    // checks above would look at.
    EXPECT_EQ(Bytes(m_notify), before);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// A double-click on a trigger opens its list and one on a rule opens its editor. The signals are
// emitted directly with the index wanted, so no row has to be selected or hit with the mouse
// beforehand.
TEST_F(RuleDialogsTest, DoubleClicksOpenTheTriggersListAndTheRule) {
    CNotifyRuleList& list = NotifyList(kRuleTypeMerged, 0);
    AddNotifyRule(list, "Merged", kMyOpen);
    Selector* selector = nullptr;
    auto parent = MakeSelector(kRulesSystemNotify, m_notify, selector);
    std::string opened;
    m_runner.Queue([](QDialog& shown) {
        CRuleListCtrl* rules = dynamic_cast<ListDlg&>(shown).GetListCtrl();
        emit rules->doubleClicked(rules->Model().index(0, 0));
        Click(&shown, kIdCancel);
    });
    m_runner.Queue([&](QDialog& editor) {
        opened = Control<CNBEdit>(&editor, Editor::kIdName)->GetText().GetText();
        // Enter is OK: the rule passes unchanged.
        KeyClick(Control(&editor, Editor::kIdName), Qt::Key_Return);
        EXPECT_FALSE(editor.isVisible());
    });
    CNBDropdownDataListBox* triggers = selector->GetTriggerList();
    // Row 2 is the trigger with id 3. The rule named "Merged" turning up in the editor shows that
    // the row clicked was configured, and not the first row, which was selected until then.
    emit triggers->doubleClicked(triggers->model()->index(2, 0));
    EXPECT_EQ(opened, "Merged");
    // The titles are recorded in the order the dialogs opened, the rule list first and the editor
    // from within it.
    EXPECT_EQ(m_runner.Titles(), (std::vector<std::string>{"Configure System Notification Rules",
                                                           "Edit Notification Rule"}));
}

// Each refused case breaks one rule of the editor and expects its message as the first problem
// under the heading, with the list left as it was. The last two cases are accepted and show where
// two of the limits end: 363 users pass, and a name has to be unique only within its own list.
TEST_F(RuleDialogsTest, TheEditorRefusesEachProblemUnderTheHeading) {
    CNotifyRuleList& list = NotifyList(kRuleTypeCreated, 0);
    AddNotifyRule(list, "Taken", kMyOpen);
    // The same name in another trigger's list is no clash.
    CNotifyRuleList& other = NotifyList(kRuleTypeMerged, 0);
    AddNotifyRule(other, "Elsewhere", kMyOpen);
    struct Case {
        const char* what;
        std::string name;
        bool enteredBy;
        int32_t users;  // listed users checked, 0 none
        bool withTemplate;
        const char* problem;  // null: accepted
    };
    // The accepted cases stand last because they add their rule to the shared list. That is also
    // why the rule count is taken afresh for each case.
    const Case cases[] = {
        {"no name", "", true, 0, true, "Rule names must be between 1 and 100 characters."},
        {"no recipient", "Silent", false, 0, true,
         "At least one action must be specified for this rule."},
        {"name taken", "Taken", true, 0, true,
         "The rule name you entered is not unique within this rule set.  Please enter a unique "
         "rule name."},
        {"no template", "Bare", true, 0, false,
         "This rule has an invalid email template specified."},
        {"364 users", "Crowd", false, 364, true,
         "The maximum number of users that may be specified to assign to is 363."},
        {"363 users", "Crowd", false, 363, true, nullptr},
        {"name of another list", "Elsewhere", true, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        const int32_t before = list.CountRules();
        // The number of boxes so far is also the index of the next one, so the first box this case
        // raises can be picked out below.
        const size_t shown = m_boxes.Boxes().size();
        int32_t result = RunEditor(kRulesSystemNotify, kConfigModeAdd, list, 0, [&](QDialog& e) {
            Type(&e, Editor::kIdName, c.name);
            if (c.enteredBy) {
                Click(&e, Editor::kIdEnteredBy);
            }
            if (c.users > 0) {
                Click(&e, Editor::kIdListedCheck);
                LList ids;
                for (int32_t i = 0; i < c.users; ++i) {
                    // The extra users have consecutive ids, so a count of 363 checks all but the
                    // last of the 364.
                    ids.AppendItem(static_cast<ListValue>(kFirstExtraUser + i));
                }
                Control<CMultiUserComboBox>(&e, Editor::kIdListed)->SetItemChecks(ids, true);
            }
            // A new rule starts without a template.
            if (c.withTemplate) {
                ChooseTemplate(&e);
            }
            Click(&e, kIdOk);
            // A refused rule leaves the editor open, and without this Cancel the modal run would
            // not end. An accepted one has closed it by now.
            if (e.isVisible()) {
                // Cancel, then No: the refused rule goes.
                m_boxes.QueueAnswer(kIdNo);
                Click(&e, kIdCancel);
            }
        });
        // An accepted rule raises no problem to compare, so the case ends once the result and the
        // longer list are checked.
        if (c.problem == nullptr) {
            EXPECT_EQ(result, kIdOk) << c.what;
            EXPECT_EQ(list.CountRules(), before + 1) << c.what;
            continue;
        }
        EXPECT_EQ(result, kIdCancel) << c.what;
        EXPECT_EQ(list.CountRules(), before) << c.what;
        ASSERT_GT(m_boxes.Boxes().size(), shown) << c.what;
        const std::string expected =
            std::string(Editor::kProblemsHeading) + "\r\n\r\n * " + c.problem;
        // Only the beginning is compared, which leaves room for further problems listed after the
        // expected one.
        EXPECT_EQ(m_boxes.Boxes()[shown].text.substr(0, expected.size()), expected) << c.what;
        EXPECT_EQ(m_boxes.Boxes()[shown].style & kMbIconMask, kMbIconStop) << c.what;
    }
}

// A stored rule may name a filter or a state that the project does not have, or the workflow may
// be missing when it is edited. OK must then refuse it with the matching message, and leaving the
// editor must keep the stored filter and event as they were.
TEST_F(RuleDialogsTest, AStoredRuleNamingWhatTheProjectLostIsRefusedWhenEdited) {
    struct Case {
        const char* what;
        int32_t filter;
        int32_t event;  // of a last-event-users action, 0 none
        bool workflow;
        const char* problem;
    };
    const Case cases[] = {
        {"filter gone", 99, 0, true, "This rule has an invalid filter specified."},
        {"event gone", kMyOpen, 77, true, "This rule's action is referencing an invalid state."},
        {"no workflow", kMyOpen, 0, false,
         "The workflow configuration was unable to be retrieved."},
    };
    for (const Case& c : cases) {
        // The sum serves only as a different option for each case, so that the three rules end up
        // in three lists and each is rule 1 of its own.
        CNotifyRuleList& list = NotifyList(kRuleTypeChanged, c.filter + c.event);
        CNotifyRule* rule = AddNotifyRule(list, c.what, c.filter);
        if (c.event != 0) {
            rule->GetOrAddAction(kNotifyActionType, kRuleTargetEventUsers, c.event);
        }
        // The workflow is taken out of the lookup for one case. The pointer is kept because it has
        // to be put back before the next one.
        CWorkflow* held = m_project.Lookup().GetWorkflow();
        if (!c.workflow) {
            m_project.Lookup().SetWorkflow(nullptr);
        }
        const size_t shown = m_boxes.Boxes().size();
        // Escape asks only where OK changed the rule (no event to select):
        // the problem box answers OK, then No puts the rule back.
        if (c.event != 0) {
            // The first answer closes the problem box and the second replies to the question about
            // changes. The other cases queue nothing, as Escape asks no question there.
            m_boxes.QueueAnswer(kIdOk);
            m_boxes.QueueAnswer(kIdNo);
        }
        const int32_t result =
            RunEditor(kRulesSystemNotify, kConfigModeEdit, list, 1, [](QDialog& e) {
                Click(&e, kIdOk);
                EXPECT_TRUE(e.isVisible());
                KeyClick(&e, Qt::Key_Escape);
            });
        // Put back before the assertions, since a failing ASSERT leaves the test at once.
        m_project.Lookup().SetWorkflow(held);
        EXPECT_EQ(result, kIdCancel) << c.what;
        ASSERT_GT(m_boxes.Boxes().size(), shown) << c.what;
        EXPECT_EQ(m_boxes.Boxes()[shown].text,
                  std::string(Editor::kProblemsHeading) + "\r\n\r\n * " + c.problem)
            << c.what;
        EXPECT_EQ(rule->GetFilterId(), c.filter) << c.what;
        const CRuleAction* event = rule->GetActions().FindByType(kRuleTargetEventUsers);
        // A case without an event expects no such action at all, and both sides are then 0.
        EXPECT_EQ(event != nullptr ? event->GetOption() : 0, c.event) << c.what;
        // One box for the problem, and a second where Escape had to ask. The exact count shows
        // that the other cases closed without a question.
        EXPECT_EQ(m_boxes.Boxes().size(), shown + (c.event != 0 ? 2 : 1)) << c.what;
    }
}

// The limit is kept by the edit itself while typing: of 101 characters the last is not taken, so
// OK then finds a name of exactly 100 and accepts it.
TEST_F(RuleDialogsTest, ANameStopsAtOneHundredBytes) {
    CNotifyRuleList& list = NotifyList(kRuleTypeCreated, 0);
    std::string typed;
    RunEditor(kRulesSystemNotify, kConfigModeAdd, list, 0, [&](QDialog& e) {
        Type(&e, Editor::kIdName, std::string(101, 'n'));
        typed = Control<CNBEdit>(&e, Editor::kIdName)->GetText().GetText();
        Click(&e, Editor::kIdEnteredBy);
        ChooseTemplate(&e);
        Click(&e, kIdOk);
    });
    EXPECT_EQ(typed, std::string(100, 'n'));
    ASSERT_EQ(list.CountRules(), 1);
    EXPECT_EQ(std::string(list.GetRuleAt(1)->GetName().GetText()), std::string(100, 'n'));
}

// The project's rules choose their recipients, while a person's rules hide those controls and mail
// their owner. The three kinds also word the two conditions differently, so one run of the editor
// for each kind checks both.
TEST_F(RuleDialogsTest, APersonsRulesHaveNoRecipientsAndMailTheirOwner) {
    struct Case {
        int32_t kind;
        const char* ownChange;
        const char* assignedOnly;
    };
    const Case cases[] = {
        {kRulesSystemNotify, "Don't send email if current user made the change",
         "Only send email if %DFLS_L% is assigned to current user"},
        {kRulesOwnNotify, "Don't send email if I made the change",
         "Only send email if %DFLS_L% is assigned to me"},
        {kRulesRecordNotify, "Don't send email if user made the change",
         "Only send email if %DFLS_L% is assigned to user"},
    };
    for (const Case& c : cases) {
        // Kept outside the manager and new for each kind, so the rule added is always the first
        // one.
        CNotifyRuleList list(kRuleTypeCreated, 0);
        int heightSystem = 0;
        const int32_t result = RunEditor(c.kind, kConfigModeAdd, list, 0, [&](QDialog& e) {
            const bool system = c.kind == kRulesSystemNotify;
            for (int32_t id : {Editor::kIdRecipientLabel, Editor::kIdEnteredBy, Editor::kIdAssigned,
                               Editor::kIdFoundByCheck, Editor::kIdFoundBy, Editor::kIdEventCheck,
                               Editor::kIdEvent, Editor::kIdListedCheck, Editor::kIdListed}) {
                // One comparison serves both ways: the recipient controls must show for the
                // project's rules and must be hidden for the other two kinds.
                EXPECT_EQ(Control(&e, id)->isVisible(), system) << c.kind << " " << id;
            }
            heightSystem = e.height();
            EXPECT_EQ(Text(&e, Editor::kIdOwnChange), Expanded(c.ownChange));
            EXPECT_EQ(Text(&e, Editor::kIdAssignedOnly), Expanded(c.assignedOnly));
            // Hidden controls keep their position, so the first recipient line can still be used
            // to see that the template has moved up.
            if (!system) {
                // The template list takes the first recipient's place.
                EXPECT_LT(Control(&e, Editor::kIdTemplate)->y(),
                          Control(&e, Editor::kIdFoundBy)->y());
            } else {
                // The project's rule is refused without a recipient. A person's rule needs no such
                // click, because its owner is added for it.
                Click(&e, Editor::kIdAssigned);
            }
            Type(&e, Editor::kIdName, "Mine");
            ChooseTemplate(&e);
            Click(&e, Editor::kIdOwnChange);
            Click(&e, kIdOk);
        });
        // Should OK be refused, the text of the last message box is printed with the failure to
        // say why.
        ASSERT_EQ(result, kIdOk) << c.kind << " "
                                 << (m_boxes.Texts().empty() ? "" : m_boxes.Texts().back());
        ASSERT_EQ(list.CountRules(), 1);
        const auto* rule = dynamic_cast<const CNotifyRule*>(list.GetRuleAt(1));
        // The check box says "Don't send", so ticking it turns the stored value off.
        EXPECT_FALSE(rule->GetOwnChanges());
        EXPECT_EQ(rule->GetEmailTemplateId(), kNotice);
        // Exactly one action: a person's rule holds its owner and nothing from the hidden
        // controls.
        EXPECT_EQ(rule->GetActions().CountLiveItems(), 1) << c.kind;
        const int32_t only =
            c.kind == kRulesSystemNotify ? kRuleTargetAssignedUsers : kRuleTargetRulesOwner;
        const CRuleAction* action = rule->GetActions().FindByType(only);
        ASSERT_NE(action, nullptr) << c.kind;
        EXPECT_EQ(action->GetActionType(), kNotifyActionType);
    }
}

// Changes a name and a recipient, cancels and answers No to the question. The list must then have
// the same bytes as before, so whatever the editor wrote into the rule on the way has been taken
// back.
TEST_F(RuleDialogsTest, EditingKeepsTheRuleUntilOkAndCancelNoPutsItBack) {
    CNotifyRuleList& list = NotifyList(kRuleTypeCreated, 0);
    CNotifyRule* rule = AddNotifyRule(list, "Before", kMyOpen);
    // Option 2 is what the editor shows as the last user, which is checked by the text of the
    // drop-down below.
    rule->GetOrAddAction(kNotifyActionType, kRuleTargetFoundBy, 2);
    const std::string before = Bytes(list);
    std::string foundBy;
    m_boxes.QueueAnswer(kIdNo);
    const int32_t result = RunEditor(kRulesSystemNotify, kConfigModeEdit, list, 1, [&](QDialog& e) {
        EXPECT_EQ(e.windowTitle().toStdString(), "Edit Notification Rule");
        EXPECT_TRUE(Control<QCheckBox>(&e, Editor::kIdFoundByCheck)->isChecked());
        foundBy = Control<CNBDropdownDataMenu>(&e, Editor::kIdFoundBy)->currentText().toStdString();
        EXPECT_EQ(Control<CNBDropdownDataMenu>(&e, Editor::kIdFilter)->GetSelectedId(), kMyOpen);
        Type(&e, Editor::kIdName, "After");
        Click(&e, Editor::kIdEnteredBy);
        Click(&e, kIdCancel);
    });
    EXPECT_EQ(result, kIdCancel);
    EXPECT_EQ(foundBy, Expanded("Send to the last %FNDB_L% user"));
    // Comparing the complete list of texts also shows that the question was asked once and that no
    // problem box came with it.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
    EXPECT_EQ(Bytes(list), before);
}

// One list holds a usable rule, one whose filter is not in the project and an inactive one, so the
// three row looks can be compared side by side. The test then activates the third, deletes the
// second and follows the buttons and the warning as they change.
TEST_F(RuleDialogsTest, TheListMarksRulesItCannotUseAndDeletesWithoutAsking) {
    CNotifyRuleList& list = NotifyList(kRuleTypeCreated, 0);
    AddNotifyRule(list, "Good", kMyOpen);
    AddNotifyRule(list, "Filter gone", 99);
    AddNotifyRule(list, "Resting", kAllClosed, kNotice, true);
    m_runner.Queue([&](QDialog& shown) {
        auto& dialog = dynamic_cast<ListDlg&>(shown);
        CRuleListCtrl* rules = dialog.GetListCtrl();
        ASSERT_EQ(rules->GetItemCount(), 3);
        EXPECT_EQ(rules->Model().Heading(0).toStdString(), "Rule Name");
        EXPECT_EQ(rules->Model().Heading(1).toStdString(), "Filter");
        EXPECT_EQ(rules->Model().Heading(2).toStdString(), "Recipients");
        // Row 1 names filter 99, which the project does not have, so the filter column shows the
        // marker instead of a name.
        EXPECT_EQ(rules->GetItemText(1, 1), CNBString("<not found>"));
        EXPECT_EQ(rules->GetItemText(0, 2), CNBString("Entered by user"));
        EXPECT_EQ(rules->RowLook(0), EListRowLook::kNormal);
        EXPECT_EQ(rules->RowLook(1), EListRowLook::kWarning);
        EXPECT_EQ(rules->RowLook(2), EListRowLook::kDisabled);
        EXPECT_TRUE(Control(&shown, ListDlg::kIdWarning)->isVisible());
        EXPECT_EQ(Text(&shown, ListDlg::kIdWarning), ListDlg::kProblemText);
        EXPECT_EQ(Text(&shown, ListDlg::kIdAction), "Action: " + Expanded("%DFUS_L% is created"));
        EXPECT_TRUE(rules->IsRowValid(0));
        // Row 0 selected at the start: all four buttons.
        EXPECT_EQ(Text(&shown, ListDlg::kIdActivate), "Inactivate");
        // Without a selection, the buttons that work on a rule are disabled and Add alone stays
        // usable.
        rules->clearSelection();
        for (int32_t id : {ListDlg::kIdEdit, ListDlg::kIdActivate, ListDlg::kIdDelete}) {
            EXPECT_FALSE(Control(&shown, id)->isEnabled()) << id;
        }
        EXPECT_TRUE(Control(&shown, ListDlg::kIdAdd)->isEnabled());
        rules->SelectItem(2);
        EXPECT_EQ(Text(&shown, ListDlg::kIdActivate), "Activate");
        Click(&shown, ListDlg::kIdActivate);
        EXPECT_EQ(rules->RowLook(2), EListRowLook::kNormal);
        // The button's text follows the state of the selected rule, so the same button now offers
        // the opposite.
        EXPECT_EQ(Text(&shown, ListDlg::kIdActivate), "Inactivate");
        rules->clearSelection();
        rules->SelectItem(1);
        Click(&shown, ListDlg::kIdDelete);
        EXPECT_EQ(rules->GetItemCount(), 2);
        // The deleted rule was the only one with a problem, so the warning goes with it.
        EXPECT_FALSE(Control(&shown, ListDlg::kIdWarning)->isVisible());
        EXPECT_TRUE(m_boxes.Boxes().empty()) << "deleting asks nothing";
        Click(&shown, kIdOk);
    });
    ListDlg dialog(kRulesSystemNotify);
    dialog.Init(&list, &m_project.Doc(), kConfigModeEdit, &m_notify);
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(list.CountRules(), 2);
    // GetRuleAt counts from 1, so this is the last rule of the list, the one activated above.
    EXPECT_FALSE(list.GetRuleAt(list.GetCount())->IsDisabled());
}

// A person's list has no recipients to show and so has two columns. Cancel after a deletion asks
// first: the answer Cancel keeps the dialog open, and No closes it and brings the deleted rule
// back.
TEST_F(RuleDialogsTest, ARecordsListHasNoRecipientsColumnAndCancelNoRestoresIt) {
    CNotifyRuleList& list = NotifyList(kRuleTypeAssigned, 0);
    AddNotifyRule(list, "First", kMyOpen);
    AddNotifyRule(list, "Second", kMyOpen);
    const std::string before = Bytes(list);
    // One answer for each of the two Cancel clicks in the step, in that order. They have to be
    // queued before the dialog runs.
    m_boxes.QueueAnswer(kIdCancel);
    m_boxes.QueueAnswer(kIdNo);
    m_runner.Queue([&](QDialog& shown) {
        auto& dialog = dynamic_cast<ListDlg&>(shown);
        EXPECT_EQ(shown.windowTitle().toStdString(), "Configure User Notification Rules");
        EXPECT_EQ(dialog.GetListCtrl()->GetColumnCount(), 2);
        EXPECT_EQ(Text(&shown, ListDlg::kIdAction),
                  "Action: " + Expanded("%DFUS_L% is assigned to user"));
        Click(&shown, ListDlg::kIdDelete);
        Click(&shown, kIdCancel);
        EXPECT_TRUE(shown.isVisible()) << "Cancel on the question stays";
        Click(&shown, kIdCancel);
    });
    ListDlg dialog(kRulesRecordNotify);
    dialog.SetRulesOwner(2, 2, false);
    dialog.Init(&list, &m_project.Doc(), kConfigModeEdit, &m_notify);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(Bytes(list), before);
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{kConfigChangesQuestion, kConfigChangesQuestion}));
}

// State 42 is not in the project, so the dialog reports that in a box and returns Cancel. No step
// is queued because no window is to open, which the empty list of titles confirms.
TEST_F(RuleDialogsTest, AStatesListWhoseStateIsGoneShowsNothing) {
    CNotifyRuleList list(kRuleTypeStateChange, 42);
    ListDlg dialog(kRulesSystemNotify);
    dialog.Init(&list, &m_project.Doc(), kConfigModeEdit, &m_notify);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{ListDlg::kNoStateText});
    EXPECT_EQ(m_runner.Titles().size(), 0u);
}

// OK without a change counts as Cancel. A change made in a nested rule list and accepted there is
// still undone when the main dialog is cancelled with No, so the main dialog and not the list
// dialog has the last word.
TEST_F(RuleDialogsTest, MainDialogCancelNoLeavesTheManagerAsLoadedAndOkUnchangedCancels) {
    CNotifyRuleList& list = NotifyList(kRuleTypeCreated, 0);
    AddNotifyRule(list, "Kept", kMyOpen);
    const std::string loaded = Bytes(m_notify);
    {
        // The block ends this first dialog before the second part queues its own steps and answer.
        m_runner.Queue([](QDialog& shown) { Click(&shown, kIdOk); });
        CConfigRulesMainDlg dialog(kRulesSystemNotify);
        dialog.Init(&m_notify, &m_project.Doc(), kConfigModeEdit);
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        EXPECT_EQ(m_runner.Titles().back(), "Configure System Notification Rules");
        EXPECT_EQ(dialog.GetHelpTopic(), std::string("Define_wflow_notify.html"));
    }
    m_boxes.QueueAnswer(kIdNo);
    // Clicking "Configure Rules..." opens the rule list, which takes the step queued next. That
    // step deletes the rule and accepts, and only afterwards is the main dialog cancelled here.
    m_runner.Queue([&](QDialog& shown) {
        auto& dialog = dynamic_cast<CConfigRulesMainDlg&>(shown);
        SelectTrigger(*dialog.GetSelector(), 1);
        Click(dialog.GetSelector(), Selector::kIdConfigure);
        Click(&shown, kIdCancel);
    });
    m_runner.Queue([](QDialog& rules) {
        Click(&rules, ListDlg::kIdDelete);
        Click(&rules, kIdOk);
    });
    CConfigRulesMainDlg dialog(kRulesSystemNotify);
    dialog.Init(&m_notify, &m_project.Doc(), kConfigModeEdit);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
    // The rule deleted in the nested dialog is back, and the manager's bytes are those taken at
    // the start.
    EXPECT_EQ(Bytes(m_notify), loaded);
    EXPECT_TRUE(m_runner.AllStepsTaken());
}

// The opening size is also the smallest one. When the window grows, the trigger list takes up the
// whole difference, while OK and "Configure Rules..." keep their distance from the edges.
TEST_F(RuleDialogsTest, MainDialogKeepsItsFirstSizeAsTheLeastAndStretchesTheTriggers) {
    m_runner.Queue([](QDialog& shown) {
        auto& dialog = dynamic_cast<CConfigRulesMainDlg&>(shown);
        EXPECT_EQ(shown.windowTitle().toStdString(), "Configure Auto-Assignment Rules");
        const QSize first = dialog.GetInitialSize();
        EXPECT_EQ(shown.minimumSize(), first);
        QWidget* triggers = dialog.GetSelector()->GetTriggerList();
        QWidget* configure = Control(dialog.GetSelector(), Selector::kIdConfigure);
        QWidget* ok = Control(&shown, kIdOk);
        const QRect list = triggers->geometry();
        // Distances to the edges are noted instead of positions, since these are what has to stay
        // the same. QRect::right() is one less than x plus width, but that is so before and after
        // and does not disturb the comparison.
        const int okRight = first.width() - ok->geometry().right();
        const int belowConfigure = dialog.GetSelector()->height() - configure->y();
        shown.resize(first.width() + 80, first.height() + 60);
        // Lets pending resize and layout events run before the geometry is read.
        QApplication::processEvents();
        EXPECT_EQ(triggers->width(), list.width() + 80);
        EXPECT_EQ(triggers->height(), list.height() + 60);
        EXPECT_EQ(shown.width() - ok->geometry().right(), okRight);
        EXPECT_EQ(dialog.GetSelector()->height() - configure->y(), belowConfigure);
        // 50 less in both directions would fall below the minimum, so the window goes back to its
        // first size and no further.
        shown.resize(first.width() - 50, first.height() - 50);
        QApplication::processEvents();
        EXPECT_EQ(shown.size(), first);
        Click(&shown, kIdCancel);
    });
    CConfigRulesMainDlg dialog(kRulesAutoAssign);
    dialog.Init(&m_assign, &m_project.Doc(), kConfigModeEdit);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(dialog.GetHelpTopic(), std::string("Rule_except.html"));
}

// Goes through the registered dialog entry instead of building the selector here. Record 1 gets
// the wording in the first person and record 2 the wording for another person, and both must sit
// on the placeholder, follow its size and open their own help.
TEST_F(RuleDialogsTest, TheNotifyPageEntryWordsOwnRulesInTheFirstPersonAndFollowsItsPlaceholder) {
    NBRegisterConfigDialogEntries();
    const auto& creator = NBGetDialogEntries().m_ruleEventSelector;
    ASSERT_TRUE(creator);
    QWidget page;
    page.resize(600, 400);
    auto* placeholder = new QWidget(&page);
    placeholder->setGeometry(10, 10, 400, 250);
    // Shown before anything is resized, because Qt holds back the resize events of a hidden widget
    // until it appears.
    nb_widget_input::ShowNow(&page);
    struct Case {
        int32_t record;
        int32_t kind;
        const char* first;
    };
    for (const Case& c : {Case{1, kRulesOwnNotify, "%DFUS_L% is assigned to me"},
                          Case{2, kRulesRecordNotify, "%DFUS_L% is assigned to user"}}) {
        // The selector is a child of the page but is deleted here at the end of each round. Qt
        // takes a deleted child out of its parent, so the page does not delete it again.
        std::unique_ptr<QWidget> made(
            creator(m_project.Doc(), placeholder, m_notify, c.record, 2, kConfigModeEdit));
        auto* selector = dynamic_cast<Selector*>(made.get());
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->GetRulesKind(), c.kind);
        EXPECT_EQ(selector->parentWidget(), &page);
        EXPECT_EQ(selector->geometry(), placeholder->geometry());
        EXPECT_EQ(TriggerTexts(*selector).front(), Expanded(c.first));
        // 60 wider and 50 higher than the recorded size. The selector follows through its event
        // filter alone, without a call from the test.
        placeholder->resize(460, 300);
        EXPECT_EQ(selector->size(), QSize(460, 300));
        // The next selector starts from the same 400 by 250, so its comparisons hold as well.
        placeholder->resize(400, 250);
    }
    std::unique_ptr<QWidget> viewing(
        creator(m_project.Doc(), placeholder, m_notify, 2, 2, kConfigModeView));
    auto* selector = dynamic_cast<Selector*>(viewing.get());
    EXPECT_EQ(selector->GetMode(), kConfigModeView);
    // F1 in the selector opens its own topic, though the page's window has
    // an F1 of its own.
    NBBindConfigHelp(page, "page.html");
    // Focus needs an active window, and F1 has to arrive at the trigger list for the selector's
    // filter to see it.
    QApplication::setActiveWindow(&page);
    selector->GetTriggerList()->setFocus();
    // Through the shortcut map, as a key from the window system goes.
    QTest::keyClick(selector->GetTriggerList(), Qt::Key_F1);
    // A single entry shows that the key opened one page only and that the page's own topic stayed
    // closed.
    EXPECT_EQ(m_app.m_helpPages, std::vector<std::string>{"Configure_user_notify.html"});
}

}  // namespace nb_rule_dialogs_test
