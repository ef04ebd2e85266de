// The list values editor and its name and replacement dialogs offscreen over
// a project document without a server: the button table, the opening
// messages, name checks, deleting with "<Leave as is>", the relationship
// group's forms, the sort and the Cancel question. The editor's session
// against the real servers is in tests/client/value_list_editor_test.cpp.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/fields/add_edit_name_dialog.h"
#include "client/config/fields/reassign_item_dialog.h"
#include "client/config/fields/setup_item_list_dialog.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/sort_dialog.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_value_list_dialogs_test {

using Ids = CSetupValuesTemplate;
using Form = CValueRelationshipGroup::EForm;

// The editor started on a list the test builds, as the session would hand it.
class ListEditor : public CSetupItemListDialog {
public:
    using CSetupItemListDialog::CSetupItemListDialog;
    // Hands the list over to the editor and runs it at once. SetDocument has to come first, as
    // both Run and the tests that call this directly do.
    int32_t RunOn(std::unique_ptr<CFieldItemNameEditObjList> list, bool mayDelete) {
        StartOnList(std::move(list), mayDelete);
        return RunStarted();
    }
};

// A run during which the editor's parent window goes, answering OK.
class CValueListParentClosingRunner : public CNBModalRunner {
public:
    // Takes the place of the current runner and puts it back on destruction, so nested runners
    // have to go in the reverse order of their making.
    CValueListParentClosingRunner() : m_pPrevious(NBSetModalRunner(this)) {}
    ~CValueListParentClosingRunner() override { NBSetModalRunner(m_pPrevious); }
    int32_t Run(QDialog& dialog) override {
        // A Qt parent deletes its children, so the dialog dies here too and may not be touched
        // afterwards. The OK returned next is an answer from a dialog that no longer exists.
        delete dialog.parentWidget();
        return kIdOk;
    }

private:
    CNBModalRunner* m_pPrevious;
};

// Reads exactly four characters without looking for an end, so the code must have at least four.
int32_t Kind(const char* code) {
    char letters[5] = {code[0], code[1], code[2], code[3], '\0'};
    return NBKindCode(letters);
}

// An id of -1 marks a value that was not stored yet, such as "Spare" in the button test. inUse
// says that records hold the value, which makes deleting it ask for a replacement.
struct Value {
    const char* name;
    int32_t id;
    bool inUse = false;
};

// Values get the orders 3, 6, 9 and so on in the sequence given, so the first one named is the
// first row once the editor opens.
std::unique_ptr<CFieldItemNameEditObjList> MakeList(const char* kind,
                                                    const std::vector<Value>& values) {
    auto list = std::make_unique<CFieldItemNameEditObjList>(Kind(kind), 0);
    int32_t order = 1;
    for (const Value& v : values) {
        auto* item = new CFieldItemNameEditObj;
        item->SetName(v.name);
        // Gaps, as a list edited over the years comes from the server.
        item->SetOrder(order * 3);
        ++order;
        item->SetRecordID(v.id);
        item->SetInUse(v.inUse);
        list->AddSorted(item);
    }
    return list;
}

bool Enabled(QWidget* dialog, int32_t id) {
    return NBFindControl(dialog, id)->isEnabled();
}

// isVisible would also be false whenever the dialog itself is not on screen. isHidden tells
// whether this control was hidden, which is what the group's forms decide.
bool Shown(QWidget* dialog, int32_t id) {
    return !NBFindControl(dialog, id)->isHidden();
}

// The assertion leaves this helper alone, not the calling test, so the steps after a failed Click
// still run. A disabled button ignores click(), so a wrongly disabled button shows up in the later
// expectations.
void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

CFieldValueListBox* List(QWidget* dialog) {
    return qobject_cast<CFieldValueListBox*>(NBFindControl(dialog, Ids::kIdList));
}

// Reads what the rows show, so values marked as deleted do not appear although the editor's list
// still holds them.
std::vector<std::string> Names(QWidget* dialog) {
    std::vector<std::string> names;
    for (int32_t row = 0; row < List(dialog)->GetItemCount(); ++row) {
        names.push_back(List(dialog)->GetItemText(row, 0).GetText());
    }
    return names;
}

// Empties the edit first, because a name dialog can open with text in it, and then sends key by
// key so that the edit's own limits apply as they do to a person typing.
void TypeName(QDialog& dialog, const char* text) {
    auto* edit = qobject_cast<CNBEdit*>(NBFindControl(&dialog, CAddEditNameDialog::kIdName));
    edit->setFocus();
    edit->selectAll();
    edit->del();
    nb_widget_input::KeyClicks(edit, QString::fromLatin1(text));
}

// A name dialog step: types the name and presses OK.
CNBScriptedModalRunner::Step Named(const char* text) {
    // The step keeps the pointer and not a copy of the text, so the text must live until the step
    // runs; string literals do.
    return [text](QDialog& dialog) {
        TypeName(dialog, text);
        Click(&dialog, kIdOk);
    };
}

class ValueListDialogsTest : public ::testing::Test {
protected:
    // Priority (5) is the parent of Component (24), which is the parent of
    // Severity (33).
    void AddRelationships(CDBDoc& document) {
        // Makes Priority a parent alone, Component both parent and child, and Severity a child
        // alone, which covers each combination of roles that FormFor tells apart.
        auto relations = std::make_unique<CRelationalFieldRecordList>();
        relations->Append(std::make_unique<CRelationalFieldRecord>(5, 24));
        relations->Append(std::make_unique<CRelationalFieldRecord>(24, 33));
        document.GetLookup()->SetRelationalFieldRecords(relations.release(), true);
    }

    // The step is queued before the run because RunOn does not return until the dialog has closed.
    // Without a document the fixture's own project is used. The kind given here should be the one
    // the list was made with.
    int32_t Run(ListEditor& editor, const char* kind,
                std::unique_ptr<CFieldItemNameEditObjList> list, bool mayDelete,
                CNBScriptedModalRunner::Step step, CDBDoc* document = nullptr) {
        m_runner.Queue(std::move(step));
        editor.SetDocument(document != nullptr ? document : m_document.get(), Kind(kind));
        return editor.RunOn(std::move(list), mayDelete);
    }

    // Members are built from top to bottom: the client needs the folder's path, so the folder
    // comes first. The document is made last and goes first, while the client is still there.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
};

// Runs a fresh editor for each row of the table and compares all the buttons after selecting that
// row.
TEST_F(ValueListDialogsTest, ButtonsFollowSelectionExclusivityAndWhetherTheValueWasStored) {
    struct Case {
        bool mayDelete;
        int32_t row;  // -1 none
        bool up, down, edit, remove, sort;
    };
    // Rows: stored "High", stored "Low", never stored "Spare".
    const Case cases[] = {
        {true, -1, false, false, false, false, false}, {true, 0, false, true, true, true, true},
        {true, 1, true, true, true, true, true},       {false, 1, true, true, true, false, true},
        {false, 2, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mayDelete) + "/" + std::to_string(c.row));
        ListEditor editor;
        // The id of -1 makes "Spare" a value that was not stored. In the last case it can be
        // deleted although mayDelete is false, while the stored "Low" in the case before cannot.
        Run(editor, "prio", MakeList("prio", {{"High", 1}, {"Low", 2}, {"Spare", -1}}), c.mayDelete,
            [&](QDialog& dialog) {
                // The editor opens with the first row selected and SelectRow(-1) changes nothing,
                // so the selection has to be cleared for the case without a row.
                List(&dialog)->clearSelection();
                List(&dialog)->SelectRow(c.row);
                EXPECT_EQ(Enabled(&dialog, Ids::kIdUp), c.up);
                EXPECT_EQ(Enabled(&dialog, Ids::kIdDown), c.down);
                EXPECT_EQ(Enabled(&dialog, Ids::kIdEdit), c.edit);
                EXPECT_EQ(Enabled(&dialog, Ids::kIdDelete), c.remove);
                EXPECT_EQ(Enabled(&dialog, Ids::kIdSort), c.sort);
                EXPECT_TRUE(Enabled(&dialog, Ids::kIdAdd));
                Click(&dialog, kIdCancel);
            });
    }
    // One value: nothing to sort, nowhere to move.
    ListEditor editor;
    Run(editor, "prio", MakeList("prio", {{"High", 1}}), true, [&](QDialog& dialog) {
        // The row is selected, so Sort is off here because of the count and not for want of a
        // selection.
        EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 0);
        EXPECT_FALSE(Enabled(&dialog, Ids::kIdSort));
        EXPECT_FALSE(Enabled(&dialog, Ids::kIdUp) || Enabled(&dialog, Ids::kIdDown));
        Click(&dialog, kIdCancel);
    });
}

// Compares the title, the introduction and the message boxes for three kinds. Priorities get the
// shared warning text, versions a warning that names them, and a list whose values may be deleted
// gets none.
TEST_F(ValueListDialogsTest, OpeningTitlesTheListAndWarnsWhenValuesCannotBeDeleted) {
    struct Case {
        const char* kind;
        bool mayDelete;
        const char* title;
        const char* intro;
        std::vector<std::string> boxes;
    };
    const std::string plain = CSetupItemListDialogBase::kNotExclusiveText;
    const Case cases[] = {
        {"prio",
         false,
         "Setup Priority Names",
         "Use this dialog to add, edit, delete, or re-order the priority names.",
         {plain}},
        {"vrsn",
         false,
         "Setup Version Names",
         "Use this dialog to add, edit, delete, or re-order the version names.",
         {"Someone else is currently using the project.\r\nYou will not be able to delete any "
          "version names."}},
        {"fres",
         true,
         "Setup Fixed Resolutions",
         "Use this dialog to add, edit, delete, or re-order the fixed resolution names.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The recorder belongs to the fixture and would otherwise still hold the boxes of the case
        // before.
        m_boxes.Clear();
        ListEditor editor;
        Run(editor, c.kind, MakeList(c.kind, {{"One", 1}, {"Two", 2}}), c.mayDelete,
            [&](QDialog& dialog) {
                EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
                EXPECT_EQ(qobject_cast<QLabel*>(NBFindControl(&dialog, Ids::kIdIntro))
                              ->text()
                              .toStdString(),
                          c.intro);
                EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 0);
                Click(&dialog, kIdCancel);
            });
        EXPECT_EQ(m_boxes.Texts(), c.boxes);
        // The gaps the list came with were closed before the snapshot.
        EXPECT_FALSE(editor.IsModified());
        // MakeList gave the second value order 6; opening made it 2 without counting as a change
        // by the user.
        EXPECT_EQ(editor.GetList()->GetItemNameAt(2)->GetOrder(), 2);
    }
    ListEditor other;
    // An editor for a kind it does not take refuses to open. DoModal returns at once, so no step
    // is queued for it.
    other.SetDocument(m_document.get(), NBKindCode("scfg"));
    EXPECT_FALSE(other.CanOpen());
    EXPECT_EQ(other.DoModal(), kConfigNotShown);
}

// Covers three adds in one run of the editor, then an edit dialog of its own on the list that
// resulted.
TEST_F(ValueListDialogsTest, NamesAreTrimmedUniqueByCaseAndNeverBlank) {
    ListEditor editor;
    // Steps are taken in the order in which dialogs run. Each click on Add opens a nested dialog
    // that uses up the next queued step before the click returns, so the editor's step comes first
    // and the name steps follow.
    m_runner.Queue([&](QDialog& dialog) {
        Click(&dialog, Ids::kIdAdd);
        Click(&dialog, Ids::kIdAdd);
        Click(&dialog, Ids::kIdAdd);
        Click(&dialog, kIdOk);
    });
    // First add: "Alpha" beside "alpha" is taken.
    m_runner.Queue(Named("  Alpha "));
    // Second add: blanks, then a taken name, each refused with the text kept.
    m_runner.Queue(Named("   "));
    // A refused name runs the dialog again, which takes a step of its own. This step answers the
    // run after the blank name and checks that the text came back untouched.
    m_runner.Queue([](QDialog& dialog) {
        auto* edit = qobject_cast<CNBEdit*>(NBFindControl(&dialog, CAddEditNameDialog::kIdName));
        EXPECT_EQ(edit->text().toStdString(), "   ");
        TypeName(dialog, "alpha");
        Click(&dialog, kIdOk);
    });
    // The run after the taken name is given up, so the second click on Add leaves nothing in the
    // list.
    m_runner.Queue([](QDialog& dialog) { Click(&dialog, kIdCancel); });
    // Third add: a version name takes 32 characters at most.
    m_runner.Queue(Named("v1234567890123456789012345678901234567890"));
    editor.SetDocument(m_document.get(), NBKindCode("vrsn"));
    editor.RunOn(MakeList("vrsn", {{"alpha", 1}}), true);
    // One run of the editor, one for "Alpha", three for the refused and cancelled add and one for
    // the long name make six.
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"Setup Version Names", "Add Version", "Add Version",
                                        "Add Version", "Add Version", "Add Version"}));
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{CAddEditNameDialog::kBlankText,
                                                         CAddEditNameDialog::kNotUniqueText}));
    const CFieldItemNameEditObjList& list = *editor.GetList();
    // The value at the start and the two accepted adds.
    ASSERT_EQ(list.GetCount(), 3u);
    // The blanks around the typed name are gone, and "alpha" did not count as the same name
    // because case matters.
    EXPECT_EQ(std::string(list.GetItemNameAt(2)->GetName().GetText()), "Alpha");
    EXPECT_EQ(list.GetItemNameAt(2)->GetOrder(), 2);
    // Of the 41 characters typed, the first 32 remain.
    EXPECT_EQ(std::string(list.GetItemNameAt(3)->GetName().GetText()),
              "v1234567890123456789012345678901");
    EXPECT_TRUE(list.GetItemNameAt(3)->IsNew());

    // Editing keeps the value's own name without a clash.
    CAddEditNameDialog edit;
    // m_pItem tells the dialog which value is being edited, so that its own name in the list is
    // not taken for a duplicate.
    edit.m_pList = &list;
    edit.m_pItem = list.GetEditObjAt(1);
    edit.m_strName = "alpha";
    m_runner.Queue([](QDialog& dialog) { Click(&dialog, kIdOk); });
    EXPECT_EQ(edit.DoModal(), kIdOk);
    // Still the two messages from the adds, so keeping the name raised no new one.
    EXPECT_EQ(m_boxes.Texts().size(), 2u);
}

// Deletes a value in use with a replacement and then an unused value above it, so that the
// replacement's order changes after it was picked. In the table, pick is the entry chosen and
// reassign is what it stands for at that moment.
TEST_F(ValueListDialogsTest, DeletingOffersLeaveAsIsOnlyForVersionsAndNeverRenumbersIt) {
    struct Case {
        const char* kind;
        std::vector<std::string> entries;
        int32_t pick;
        int32_t reassign;
    };
    // "3.0" starts at order 3 and moves to 2 when "2.0" is deleted, hence the 2 in the cases that
    // pick it. The other picks are not orders, and renumbering has to leave them alone.
    const Case cases[] = {
        {"vrsn", {"<not set>", "<Leave as is>", "1.0", "3.0"}, 1, kReassignLeaveAsIs},
        {"vrsn", {"<not set>", "<Leave as is>", "1.0", "3.0"}, 3, 2},
        {"prod", {"<not set>", "1.0", "3.0"}, 0, 0},
        {"prod", {"<not set>", "1.0", "3.0"}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + std::to_string(c.pick));
        ListEditor editor;
        m_runner.Queue([](QDialog& dialog) {
            // Row 1 is "2.0", which is in use, so the Delete below opens the replacement dialog
            // and takes the next queued step.
            List(&dialog)->SelectRow(1);
            Click(&dialog, Ids::kIdDelete);
            // Then one no record uses: no question, no replacement.
            List(&dialog)->SelectRow(0);
            Click(&dialog, Ids::kIdDelete);
            // Both deleted values have left the rows, and the selection lands on the one that
            // remains.
            EXPECT_EQ(Names(&dialog), std::vector<std::string>{"3.0"});
            EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 0);
            Click(&dialog, kIdOk);
        });
        m_runner.Queue([&](QDialog& reassign) {
            auto* entries =
                qobject_cast<QComboBox*>(NBFindControl(&reassign, CReassignItemDialog::kIdNewItem));
            std::vector<std::string> texts;
            for (int i = 0; i < entries->count(); ++i) {
                texts.push_back(entries->itemText(i).toStdString());
            }
            // The value being deleted is not offered as its own replacement.
            EXPECT_EQ(texts, c.entries);
            EXPECT_EQ(entries->currentIndex(), 0);
            entries->setCurrentIndex(c.pick);
            Click(&reassign, kIdOk);
        });
        editor.SetDocument(m_document.get(), Kind(c.kind));
        editor.RunOn(MakeList(c.kind, {{"1.0", 1}, {"2.0", 2, true}, {"3.0", 3}}), true);
        // The replacement dialog was the last to run, so deleting the unused "1.0" opened none
        // after it.
        EXPECT_EQ(m_runner.Titles().back(), CReassignItemDialog::kCaption);
        // Deleting marks the value and keeps it in the list, where it can still be found by its
        // record id together with its replacement.
        const auto* deleted =
            static_cast<const CFieldItemNameEditObj*>(editor.GetList()->FindItemByRecordID(2));
        ASSERT_NE(deleted, nullptr);
        EXPECT_TRUE(deleted->IsDeleted());
        // "3.0" moved from order 2 to 1 when "1.0" went.
        EXPECT_EQ(deleted->GetReassignTo(), c.reassign == 2 ? 1 : c.reassign);
        const auto* kept =
            static_cast<const CFieldItemNameEditObj*>(editor.GetList()->FindItemByRecordID(3));
        EXPECT_EQ(kept->GetOrder(), 1);
        // Records that used "2.0" pass to "3.0" when it is picked, so "3.0" becomes a value in
        // use. With any other pick it stays unused.
        EXPECT_EQ(kept->IsInUse(), c.reassign == 2);
    }
    // Products and versions have no relationships in this project, so no question about rules came
    // up in any case.
    EXPECT_TRUE(m_boxes.Texts().empty());

    CReassignItemDialog missing;
    // Nothing was set on this dialog, so it declines to show and no step is needed.
    EXPECT_EQ(missing.DoModal(), kConfigNotShown);
}

// The question concerns parents, whose values other fields' rules depend on. Component is asked
// about, and Severity goes straight to the replacement dialog.
TEST_F(ValueListDialogsTest, DeletingAParentsValueInUseWarnsOfTheRulesFirst) {
    AddRelationships(*m_document);
    const std::string question =
        "This action may result in defects that do not follow the field relationship rules. Do "
        "you wish to continue?";
    struct Case {
        const char* kind;
        int32_t answer;
        bool asked, reassigned;
    };
    // Component is a parent, Severity only a child.
    const Case cases[] = {
        {"comp", kIdNo, true, false},
        {"comp", kIdYes, true, true},
        {"sevr", kIdYes, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + std::to_string(c.answer));
        m_boxes.Clear();
        // An answer is queued for Severity as well, though no question comes to use it.
        m_boxes.QueueAnswer(c.answer);
        ListEditor editor;
        // A runner for each case, because answering No leaves the replacement step unused. A
        // shared runner would carry that step into the next case, and its titles would add up.
        CNBScriptedModalRunner runner;
        runner.Queue([](QDialog& dialog) {
            // The editor opens on the first row, "Parser", which is the value in use.
            Click(&dialog, Ids::kIdDelete);
            Click(&dialog, kIdOk);
        });
        // Accepts the entry the dialog opens with; which replacement is chosen does not matter
        // here.
        runner.Queue([](QDialog& reassign) { Click(&reassign, kIdOk); });
        editor.SetDocument(m_document.get(), Kind(c.kind));
        editor.RunOn(MakeList(c.kind, {{"Parser", 1, true}, {"Docs", 2}}), true);
        EXPECT_EQ(m_boxes.Texts(),
                  c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
        // The editor alone makes one run; the replacement dialog makes the second.
        EXPECT_EQ(runner.Titles().size(), c.reassigned ? 2u : 1u);
        // Looks at both positions so that the check does not depend on where a deleted value ends
        // up in the list.
        EXPECT_EQ(editor.GetList()->GetEditObjAt(1)->IsDeleted() ||
                      editor.GetList()->GetEditObjAt(2)->IsDeleted(),
                  c.reassigned);
    }
}

// Drives the real editor through every form and checks which controls show, that the choice is
// stored, and how the dialog heights compare.
TEST_F(ValueListDialogsTest, TheRelationshipGroupTakesItsFormAndTheDialogItsHeight) {
    struct Case {
        const char* kind;
        bool mayConfigure;
        Form form;
        bool childNote, parentNote, radios;
    };
    const Case cases[] = {
        {"prio", true, Form::kParentOnly, false, true, false},
        {"prio", false, Form::kHidden, false, false, false},
        {"sevr", false, Form::kChildOnly, true, false, true},
        {"comp", true, Form::kParentAndChild, true, false, true},
        {"type", true, Form::kHidden, false, false, false},
    };
    std::vector<int> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + std::to_string(c.mayConfigure));
        // The set names the rights withheld from the user, so an empty set means that
        // relationships may be configured.
        std::unique_ptr<CDBDoc> document = nb_defect_links_test::LinkProject(
            c.mayConfigure ? std::set<int32_t>{}
                           : std::set<int32_t>{CSetupItemListDialogBase::kRightFieldRelationships});
        AddRelationships(*document);
        ListEditor editor;
        auto list = MakeList(c.kind, {{"One", 1}});
        // Starts from "None of the parent menu items", so that a stored 1 can come from nothing
        // but the click on the other button.
        list->SetOption(0);
        Run(
            editor, c.kind, std::move(list), true,
            [&](QDialog& dialog) {
                EXPECT_EQ(Shown(&dialog, Ids::kIdGroup), c.form != Form::kHidden);
                EXPECT_EQ(Shown(&dialog, Ids::kIdChildNote), c.childNote);
                EXPECT_EQ(Shown(&dialog, Ids::kIdParentNote), c.parentNote);
                EXPECT_EQ(Shown(&dialog, Ids::kIdAllParents), c.radios);
                EXPECT_EQ(Shown(&dialog, Ids::kIdNoParents), c.radios);
                if (c.childNote) {
                    EXPECT_EQ(qobject_cast<QLabel*>(NBFindControl(&dialog, Ids::kIdChildNote))
                                  ->text()
                                  .startsWith(c.form == Form::kParentAndChild
                                                  ? "This is both a parent & child field"
                                                  : "This is a child field"),
                              true);
                }
                // The flag was clear: "None of the parent menu items".
                EXPECT_TRUE(qobject_cast<QRadioButton*>(NBFindControl(&dialog, Ids::kIdNoParents))
                                ->isChecked());
                // OK stays below the group, inside the dialog.
                QWidget* ok = NBFindControl(&dialog, kIdOk);
                QWidget* group = NBFindControl(&dialog, Ids::kIdGroup);
                // The hidden form is left out because the group keeps its geometry while OK moves
                // up over it: OK goes to 157 dialog units, and the group starts at 154.
                if (c.form != Form::kHidden) {
                    EXPECT_GT(ok->y(), group->geometry().bottom());
                }
                EXPECT_LE(ok->geometry().bottom(), dialog.height());
                heights.push_back(dialog.height());
                if (c.radios) {
                    // The list's option counts the other way round from the group's choice: "All
                    // of the parent menu items" is option 1 but kChoiceAllParents is 0. Forms
                    // without radio buttons keep the 0 set above.
                    Click(&dialog, Ids::kIdAllParents);
                }
                Click(&dialog, kIdOk);
            },
            document.get());
        // OK stored the choice.
        EXPECT_EQ(editor.GetList()->GetOption(), c.radios ? 1 : 0);
    }
    // Parent only is shorter than child, both is taller, hidden the shortest.
    ASSERT_EQ(heights.size(), 5u);
    // The heights follow the order of the cases. In dialog units they are 220 for parent only, 178
    // for hidden, 236 for child only and 245 for both.
    EXPECT_LT(heights[1], heights[0]);
    EXPECT_LT(heights[0], heights[2]);
    EXPECT_LT(heights[2], heights[3]);
    // A field without any relationship gets the same hidden form as a parent whose user lacks the
    // right, so the heights have to be equal.
    EXPECT_EQ(heights[4], heights[1]);
}

// Sorts the same three names in each case, so a difference in the result comes from the kind, the
// option or the direction.
TEST_F(ValueListDialogsTest, SortUsesNaturalOrderOnlyForVersionsWithTheOption) {
    struct Case {
        const char* kind;
        bool natural;
        bool ascending;
        std::vector<std::string> names;
    };
    // Natural order compares the digits as numbers, so 1 < 9 < 10. Plain order goes by character:
    // "b1.2" precedes "b10" because '.' sorts before '0', and "b10" precedes "b9" because '1'
    // sorts before '9'. Products keep the plain order even with the option set.
    const Case cases[] = {
        {"vrsn", true, true, {"b1.2", "b9", "b10"}},
        {"vrsn", false, true, {"b1.2", "b10", "b9"}},
        {"prod", true, true, {"b1.2", "b10", "b9"}},
        {"vrsn", true, false, {"b10", "b9", "b1.2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + std::to_string(c.natural));
        // The document is shared by all the cases, so the option is set each time and not just
        // when it is on.
        m_document->GetLookup()->SetNaturalVersionOrder(c.natural);
        ListEditor editor;
        m_runner.Queue([](QDialog& dialog) {
            // Starts from the last row, so that the selection of row 0 checked after sorting must
            // come from the sort.
            List(&dialog)->SelectRow(2);
            Click(&dialog, Ids::kIdSort);
            EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 0);
            Click(&dialog, kIdOk);
        });
        // Answers the sort dialog, which opens inside the step above while its click on Sort is
        // still going on.
        m_runner.Queue([&](QDialog& confirm) {
            Click(&confirm, c.ascending ? CSortDialog::kAscendingId : CSortDialog::kDescendingId);
            Click(&confirm, kIdOk);
        });
        editor.SetDocument(m_document.get(), Kind(c.kind));
        editor.RunOn(MakeList(c.kind, {{"b10", 1}, {"b9", 2}, {"b1.2", 3}}), true);
        std::vector<std::string> names;
        for (int32_t order = 1; order <= 3; ++order) {
            // Looks values up by order and not by position. Each order from 1 to 3 must exist, so
            // this also shows that sorting numbered them without gaps.
            names.emplace_back(editor.GetList()->FindByOrder(order)->GetName().GetText());
        }
        EXPECT_EQ(names, c.names);
    }
}

// Follows Cancel through its outcomes: without a change it closes unasked, No drops the changes,
// Cancel goes back to the editor, and Yes ends the run as OK does.
TEST_F(ValueListDialogsTest, CancelAsksOnlyAfterAChangeAndItsCancelStays) {
    struct Case {
        bool change;
        std::vector<int32_t> answers;
        int32_t result;
        size_t questions;
    };
    const Case cases[] = {
        {false, {}, kIdCancel, 0},
        {true, {kIdNo}, kIdCancel, 1},
        {true, {kIdCancel, kIdYes}, kIdOk, 2},
    };
    for (const Case& c : cases) {
        m_boxes.Clear();
        for (const int32_t answer : c.answers) {
            // Answers are used in the order queued: in the last case the first question gets
            // Cancel and the second gets Yes.
            m_boxes.QueueAnswer(answer);
        }
        ListEditor editor;
        const int32_t result =
            Run(editor, "prio", MakeList("prio", {{"High", 1}, {"Low", 2}}), true,
                [&](QDialog& dialog) {
                    if (c.change) {
                        // The first row is selected on opening, so Down moves "High" below "Low",
                        // and the selection goes with it to row 1.
                        Click(&dialog, Ids::kIdDown);
                        EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Low", "High"}));
                        EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 1);
                    }
                    // Presses Cancel once for each queued answer, and once when there are none.
                    // The last case needs two presses, as its first answer leaves the dialog open.
                    for (size_t i = 0; i < c.answers.size() || i == 0; ++i) {
                        // Once an answer has closed the dialog, Cancel is not pressed again.
                        if (dialog.isVisible()) {
                            Click(&dialog, kIdCancel);
                        }
                    }
                });
        EXPECT_EQ(result, c.result);
        // The same question is expected as many times as the case says, and no other box.
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>(c.questions, kConfigChangesQuestion));
    }
}

// The parent is deleted in the middle of the run and takes the editor with it. The run still has
// to return, without touching the editor's members.
TEST_F(ValueListDialogsTest, AnEditorDestroyedWhileItRunsAnswersCancel) {
    // Made after the fixture's runner, so it answers this run, and no step is queued.
    CValueListParentClosingRunner closing;
    // Neither object is deleted by the test: the runner deletes the parent, and the parent its
    // child. Both pointers are dead once RunOn returns.
    auto* parent = new QWidget;
    auto* editor = new ListEditor(parent);
    editor->SetDocument(m_document.get(), Kind("prio"));
    // The runner answered kIdOk, so getting kIdCancel shows that the editor noticed its own end
    // and did not pass on the runner's answer.
    EXPECT_EQ(editor->RunOn(MakeList("prio", {{"High", 1}}), true), kIdCancel);
}

}  // namespace nb_value_list_dialogs_test
