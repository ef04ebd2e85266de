// The administration dialogs offscreen without a server: the e-mail
// templates over a list built here (unique names, where new and deleted
// templates go, the editor's checks and Cancel), the hyperlinks dialog over
// a scripted peer (one delete request, rows kept on a refusal), and the
// history dialog's buttons. The sessions against the real servers are in
// tests/client/admin_dialogs_test.cpp.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/config/admin/delete_defect_history_dlg.h"
#include "client/config/admin/edit_email_template.h"
#include "client/config/admin/edit_email_templates.h"
#include "client/config/admin/edit_hyperlink_list_dlg.h"
#include "client/config/config_dialog.h"
#include "client/config/config_entries.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/lists/hyperlink_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "common/wire/message_factory.h"
#include "messages/hyperlinks/hyperlink_messages.h"
#include "messages/message_registry.h"
#include "messages/session/logon_messages.h"
#include "model/items/defect_hyperlink.h"
#include "model/lookup/lookup_test_support.h"
#include "model/mail/email_template.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_admin_dlgs_test {

using Templates = CEditEmailTemplates;
using Editor = CEditEmailTemplate;
using History = CDeleteDefectHistoryDlg;
using Hyperlinks = CEditHyperlinkListDlg;

// The click runs the button's handler before it returns, so a dialog or box it opens is already
// over on the next line. Steps and answers must therefore be queued before the call. ASSERT_NE
// leaves this helper alone, not the test that called it. A disabled button ignores the click
// without a failure.
void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// The control must exist, as the lookup's result is used directly. A control inside a disabled
// parent also reads as disabled.
bool Enabled(QWidget* dialog, int32_t id) {
    return NBFindControl(dialog, id)->isEnabled();
}

// The cast gives null both for an unknown id and for a control of another class, so T must be the
// widget class the dialog really puts under that id.
template <class T>
T* Control(QWidget* dialog, int32_t id) {
    return qobject_cast<T*>(NBFindControl(dialog, id));
}

// The insert replaces the selected text, so the old name goes entirely. An empty name clears the
// field, which the Cancel test uses to reach the required-name check.
void TypeName(QWidget& editor, const char* name) {
    auto* box = Control<CNBEdit>(&editor, Editor::kIdName);
    box->selectAll();
    box->insert(QString::fromLatin1(name));
}

// Reads what the list box shows, not what the template list holds: templates marked deleted have
// no row here, while Order() reports them too. Rows count from 0.
std::vector<std::string> Rows(QWidget* dialog) {
    auto* list = Control<CNBDropdownDataListBox>(dialog, Templates::kIdList);
    std::vector<std::string> rows;
    for (int32_t row = 0; row < list->GetCount(); ++row) {
        rows.push_back(list->GetItemText(row).GetText());
    }
    return rows;
}

// Matches the exact row text. Without a match the selection stays as it was, and with equal names
// the last such row ends up current, since the loop runs on.
void SelectRow(QWidget* dialog, const char* name) {
    auto* list = Control<CNBDropdownDataListBox>(dialog, Templates::kIdList);
    for (int32_t row = 0; row < list->GetCount(); ++row) {
        if (list->GetItemText(row) == name) {
            list->setCurrentIndex(list->GetItemModel()->index(row, 0));
        }
    }
}

// "name" for a live template, "name (deleted)" for a marked one, in list order.
std::vector<std::string> Order(const CEmailTemplateList& list) {
    std::vector<std::string> names;
    // The template list counts from 1 and its last index is GetCount() itself, unlike the rows of
    // the list box. Deleted templates take up positions as well.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CEmailTemplate* t = list.GetFullTemplateAt(i);
        names.push_back(std::string(t->GetName().GetText()) + (t->IsDeleted() ? " (deleted)" : ""));
    }
    return names;
}

// The fixture's list has two live templates at positions 1 and 2 and a deleted one at 3. The
// expected orders in the tests build on that start. Message boxes are recorded and dialogs are run
// by queued steps, so nothing waits for a user.
class AdminDlgsTest : public ::testing::Test {
protected:
    AdminDlgsTest() {
        AddTemplate(1, "Notice", "Sent on every change", false);
        AddTemplate(2, "Weekly", "The week's summary", false);
        AddTemplate(3, "Old", "", true);
    }

    // Adds at the end, so the order of the calls in the constructor is the order of the list.
    void AddTemplate(int32_t id, const char* name, const char* description, bool deleted) {
        auto* t = new CEmailTemplate;
        t->SetRecordID(id);
        t->SetName(name);
        t->SetDescription(description);
        t->SetDeleted(deleted);
        m_list.AddItem(t);
    }

    // The list dialog over m_list, driven by the step; group 2 the default.
    int32_t RunTemplates(CNBScriptedModalRunner::Step step, bool usesMAPI = false) {
        // The step has to be queued first: EditTemplates comes back only when the dialog has
        // closed, and the step is what closes it. The changes are read from m_list afterwards.
        m_runner.Queue(std::move(step));
        Templates dialog;
        return dialog.EditTemplates(m_list, &m_project.lookup, 2, usesMAPI);
    }
    // The editor over the template, driven by the step.
    int32_t RunEditor(CEmailTemplate& t, bool editable, bool add, bool usesMAPI,
                      CNBScriptedModalRunner::Step step, int32_t defaultGroup = -1) {
        // Queued before DoModal for the same reason. The template, flags and default group are all
        // set before the dialog opens. The editor works on the caller's template, so a test reads
        // the outcome from its own object.
        m_runner.Queue(std::move(step));
        Editor editor;
        editor.SetTemplate(&t, &m_project.lookup);
        editor.SetFlags(editable, add, usesMAPI);
        editor.SetDefaultGroup(defaultGroup);
        return editor.DoModal();
    }

    // The order of these members matters: m_app is built from the folder's path, so the folder
    // comes first. Destruction runs the other way, and the folder outlives the client that uses
    // it.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    nb_lookup_test::NBTestProject m_project;
    CEmailTemplateList m_list;
};

// Steps nest here: the outer one drives the list dialog, and while it runs it queues the steps for
// the editors its clicks open. These run in the order queued, so one click on Add uses up two of
// them, the refused name and the second try.
TEST_F(AdminDlgsTest, NamesMustDifferBeyondCaseAndBlanksAndNewOnesGoBeforeTheDeleted) {
    std::vector<std::string> shown;
    std::string retyped;
    EXPECT_EQ(RunTemplates([&](QDialog& dialog) {
                  EXPECT_EQ(Rows(&dialog), (std::vector<std::string>{"Notice", "Weekly"}));
                  // A clash: the editor comes back with what was typed.
                  m_runner.Queue([](QDialog& editor) {
                      // " notice " differs from the stored "Notice" in case and outer blanks
                      // alone, which is not enough to make it a new name.
                      EXPECT_EQ(editor.windowTitle().toStdString(), Editor::kAddCaption);
                      TypeName(editor, " notice ");
                      Click(&editor, kIdOk);
                  });
                  m_runner.Queue([&](QDialog& editor) {
                      // Read before anything is typed, so it shows what the reopened editor was
                      // filled with: the refused text, blanks included.
                      retyped = Control<CNBEdit>(&editor, Editor::kIdName)->text().toStdString();
                      // The deleted template's name is free for a new one.
                      TypeName(editor, "Old");
                      // Takes the template off "all users", so that its group list counts. Nothing
                      // is checked by hand, which is why exactly the default group 2 is expected
                      // at the end.
                      Click(&editor, Editor::kIdGroupsOnly);
                      Click(&editor, kIdOk);
                  });
                  Click(&dialog, Templates::kIdAdd);
                  shown = Rows(&dialog);
                  // Renaming a stored template to a deleted one's name is refused.
                  SelectRow(&dialog, "Weekly");
                  m_runner.Queue([](QDialog& editor) {
                      // By now the list holds the new "Old" as well as the deleted one, and "OLD"
                      // differs from both in case alone.
                      TypeName(editor, "OLD");
                      Click(&editor, kIdOk);
                  });
                  // Closes the editor that came back after the refusal. The two recorded boxes are
                  // both name clashes, so this reject asks nothing about changes.
                  m_runner.Queue([](QDialog& editor) { editor.reject(); });
                  Click(&dialog, Templates::kIdEdit);
                  Click(&dialog, kIdOk);
              }),
              kIdOk);
    EXPECT_EQ(retyped, " notice ");
    EXPECT_EQ(shown, (std::vector<std::string>{"Notice", "Weekly", "Old"}));
    // One box for " notice " and one for "OLD". The name "Old" passed in between without a box.
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{Templates::kNameExistsText, Templates::kNameExistsText}));
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbIconMask, kMbIconStop);
    // The refused rename was put back; the new template sits before the deleted one.
    EXPECT_EQ(Order(m_list),
              (std::vector<std::string>{"Notice", "Weekly", "Old", "Old (deleted)"}));
    // Position 3 is the new template, counted from 1. It has not been stored yet, so it carries -1
    // in place of a record id.
    EXPECT_EQ(m_list.GetFullTemplateAt(3)->GetRecordID(), -1);
    EXPECT_TRUE(m_list.GetFullTemplateAt(3)->HasGroup(2)) << "the default group";
    EXPECT_EQ(m_list.GetFullTemplateAt(3)->GetGroups().GetCount(), 1u);
}

// The list goes from Notice, Weekly, Old (deleted) to one with Scratch in third place, then back
// to the start when Scratch is deleted. Deleting Notice marks it and moves it behind Old, giving
// Weekly, Old (deleted), Notice (deleted).
TEST_F(AdminDlgsTest, DeletingANewTemplateLeavesNoTraceAndAStoredOneMovesToTheEnd) {
    std::vector<std::string> afterNew;
    std::vector<std::string> afterStored;
    EXPECT_EQ(RunTemplates([&](QDialog& dialog) {
                  m_runner.Queue([](QDialog& editor) {
                      TypeName(editor, "Scratch");
                      Click(&editor, kIdOk);
                  });
                  Click(&dialog, Templates::kIdAdd);
                  SelectRow(&dialog, "Scratch");
                  // The answer must be waiting before the click, because the question is asked and
                  // answered inside it.
                  m_boxes.QueueAnswer(kIdYes);
                  Click(&dialog, Templates::kIdDelete);
                  afterNew = Rows(&dialog);
                  SelectRow(&dialog, "Notice");
                  // A No must leave the template alone. If it deleted Notice, the next selection
                  // would find no such row.
                  m_boxes.QueueAnswer(kIdNo);
                  Click(&dialog, Templates::kIdDelete);
                  SelectRow(&dialog, "Notice");
                  m_boxes.QueueAnswer(kIdYes);
                  Click(&dialog, Templates::kIdDelete);
                  afterStored = Rows(&dialog);
                  Click(&dialog, kIdOk);
              }),
              kIdOk);
    EXPECT_EQ(afterNew, (std::vector<std::string>{"Notice", "Weekly"}));
    EXPECT_EQ(afterStored, std::vector<std::string>{"Weekly"});
    EXPECT_EQ(Order(m_list),
              (std::vector<std::string>{"Weekly", "Old (deleted)", "Notice (deleted)"}));
    ASSERT_FALSE(m_boxes.Boxes().empty());
    EXPECT_EQ(m_boxes.Boxes()[0].text, Templates::kDeleteQuestion);
    // The question opens with its second button as the default, so pressing Enter at once does not
    // take the first.
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbDefButtonMask, kMbDefButton2);
}

TEST_F(AdminDlgsTest, TheListShowsTheDescriptionAndCancelAsksOnlyAfterAChange) {
    std::string first;
    std::string second;
    EXPECT_EQ(RunTemplates([&](QDialog& dialog) {
                  EXPECT_EQ(dialog.windowTitle().toStdString(), Templates::kCaption);
                  // Read before any selection is made: the dialog opens with the first template's
                  // description already showing.
                  first = Control<QLabel>(&dialog, Templates::kIdDescription)->text().toStdString();
                  auto* list = Control<CNBDropdownDataListBox>(&dialog, Templates::kIdList);
                  list->setCurrentIndex(list->GetItemModel()->index(1, 0));
                  QApplication::processEvents();
                  // Selecting in code sends nothing; the handler shows it.
                  static_cast<Templates&>(dialog).ShowDescription();
                  second =
                      Control<QLabel>(&dialog, Templates::kIdDescription)->text().toStdString();
                  dialog.reject();
              }),
              kIdCancel);
    EXPECT_EQ(first, "Sent on every change");
    EXPECT_EQ(second, "The week's summary");
    // Checked before the second run, since the recorder keeps collecting boxes over the whole
    // test.
    EXPECT_TRUE(m_boxes.Texts().empty());

    // Changed, then No: closed as cancelled after the question.
    EXPECT_EQ(RunTemplates([&](QDialog& dialog) {
                  SelectRow(&dialog, "Weekly");
                  // Two answers are used in this run: Yes confirms the delete, which makes the
                  // list changed, and the No further down turns down the changes question that the
                  // reject then raises.
                  m_boxes.QueueAnswer(kIdYes);
                  Click(&dialog, Templates::kIdDelete);
                  m_boxes.QueueAnswer(kIdNo);
                  dialog.reject();
              }),
              kIdCancel);
    EXPECT_EQ(m_boxes.Texts().back(), kConfigChangesQuestion);
}

TEST_F(AdminDlgsTest, TheEditorRefusesAHyperlinkToSeveralRecipientsAndAppliesGroups) {
    CEmailTemplate t;
    t.SetRecordID(1);
    t.SetName("Notice");
    // This code in the body is what makes the template unfit for one message to several
    // recipients. The check comes at OK, not when the option is chosen.
    t.SetBody("Open %NURL%");
    bool groupsEnabled = true;
    bool stayed = false;
    std::vector<int32_t> checked;
    EXPECT_EQ(RunEditor(
                  t, true, false, false,
                  [&](QDialog& editor) {
                      EXPECT_EQ(editor.windowTitle().toStdString(), "Edit Email Template - Notice");
                      auto* groups =
                          Control<CNBMultiSelectDropdownDataMenu>(&editor, Editor::kIdGroups);
                      // Read before any click. The template starts out for all users, so the group
                      // menu is disabled though the default group is already checked in it.
                      groupsEnabled = groups->isEnabled();
                      // Without groups of its own the default one is checked.
                      LList ids;
                      groups->GetCheckedIds(ids);
                      for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
                          checked.push_back(static_cast<int32_t>(ids.ValueAt(i)));
                      }
                      Click(&editor, Editor::kIdMultipleRecipients);
                      Click(&editor, kIdOk);
                      // Still visible right after OK means the check refused it. The later OK,
                      // with a single recipient, goes through.
                      stayed = editor.isVisible();
                      Click(&editor, Editor::kIdSingleRecipient);
                      Click(&editor, Editor::kIdGroupsOnly);
                      EXPECT_TRUE(groups->isEnabled());
                      // Adds group 1 to the default group 3 that was checked at opening, so the
                      // template ends with exactly the groups 1 and 3.
                      groups->SetCheckById(1, true);
                      Click(&editor, kIdOk);
                  },
                  3),
              kIdOk);
    EXPECT_FALSE(groupsEnabled) << "all users: no groups to choose";
    EXPECT_EQ(checked, std::vector<int32_t>{3});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"Email notification hyperlinks cannot be included in "
                                       "emails that are sent to multiple recipients."});
    EXPECT_FALSE(t.IsOneMessageForAll());
    EXPECT_FALSE(t.IsForAllGroups());
    EXPECT_TRUE(t.HasGroup(1) && t.HasGroup(3));
    EXPECT_EQ(t.GetGroups().GetCount(), 2u);
}

TEST_F(AdminDlgsTest, TheEditorsCancelPutsTheTemplateBackAndMAPIAsksBeforeHTML) {
    CEmailTemplate t;
    t.SetRecordID(1);
    t.SetName("Notice");
    // The name, subject, single group and groups-only setting are the values that Cancel has to
    // bring back. The step below changes the first two and the last.
    t.SetSubject("Changed");
    t.AddGroup(2);
    t.SetForAllGroups(false);
    bool htmlKept = true;
    EXPECT_EQ(RunEditor(t, true, false, true,
                        [&](QDialog& editor) {
                            // No to the question must leave the HTML box unchecked, although the
                            // click itself would have checked it.
                            m_boxes.QueueAnswer(kIdNo);
                            Click(&editor, Editor::kIdHtml);
                            htmlKept = Control<QCheckBox>(&editor, Editor::kIdHtml)->isChecked();
                            TypeName(editor, "Renamed");
                            Control<CNBSpellEdit>(&editor, Editor::kIdSubject)->SetText("Other");
                            Click(&editor, Editor::kIdAllUsers);
                            // Yes runs OK with its checks: an empty name stays.
                            TypeName(editor, "");
                            // Yes to the changes question takes the same way as OK, so the empty
                            // name brings up the required-field message and the editor stays open.
                            m_boxes.QueueAnswer(kIdYes);
                            editor.reject();
                            EXPECT_TRUE(editor.isVisible());
                            TypeName(editor, "Renamed");
                            // Queued only after the required-field box has been shown, so this
                            // answer belongs to the second changes question. No drops the edits
                            // and closes the editor.
                            m_boxes.QueueAnswer(kIdNo);
                            editor.reject();
                        }),
              kIdCancel);
    EXPECT_FALSE(htmlKept);
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{Editor::kMAPIQuestion, kConfigChangesQuestion,
                                        "The email template name is a required field.",
                                        kConfigChangesQuestion}));
    EXPECT_EQ(std::string(t.GetName().GetText()), "Notice");
    EXPECT_EQ(std::string(t.GetSubject().GetText()), "Changed");
    EXPECT_FALSE(t.IsForAllGroups());
    EXPECT_EQ(t.GetGroups().GetCount(), 1u);
}

TEST_F(AdminDlgsTest, TheViewerChangesNothing) {
    CEmailTemplate t;
    t.SetName("Notice");
    bool anyEnabled = false;
    std::string cancelText;
    EXPECT_EQ(RunEditor(t, false, false, false,
                        [&](QDialog& editor) {
                            EXPECT_EQ(editor.windowTitle().toStdString(),
                                      "View Email Template - Notice");
                            // The loop relies on the editor's ids from the name to the HTML box
                            // being consecutive, each with a control behind it. The field codes
                            // button is left out of the check.
                            for (int32_t id = Editor::kIdName; id <= Editor::kIdHtml; ++id) {
                                if (id != Editor::kIdFieldCodes) {
                                    anyEnabled = anyEnabled || Enabled(&editor, id);
                                }
                            }
                            EXPECT_FALSE(NBFindControl(&editor, kIdOk)->isVisible());
                            // With OK hidden, the Cancel button is the one way out left and is
                            // labelled "OK". The result is still kIdCancel, and no changes
                            // question comes up.
                            cancelText =
                                Control<QAbstractButton>(&editor, kIdCancel)->text().toStdString();
                            Click(&editor, kIdCancel);
                        }),
              kIdCancel);
    EXPECT_FALSE(anyEnabled);
    EXPECT_EQ(cancelText, "OK");
    EXPECT_TRUE(m_boxes.Texts().empty());
    // An editor given no template reports that it was not shown. No step is queued for it, as no
    // dialog opens.
    Editor missing;
    EXPECT_EQ(missing.DoModal(), kConfigNotShown);
}

// ---------------------------------------------------------------- history

class HistoryDlgTest : public ::testing::Test {
protected:
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    // Declared last, so the document is destroyed first, while the client it was made under still
    // exists. It has no server connection, and the test gets no further than the confirmation,
    // answered No.
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
};

TEST_F(HistoryDlgTest, TheButtonsFollowTheDateModeAndThePickersDate) {
    // One snapshot of the three delete buttons and the date picker. The test takes four: at
    // opening, with "prior to" chosen, with the date emptied, and back at "regardless".
    struct Seen {
        bool all;
        bool closed;
        bool selected;
        bool picker;
    };
    std::vector<Seen> seen;
    std::string title;
    std::string allText;
    m_runner.Queue([&](QDialog& dialog) {
        title = dialog.windowTitle().toStdString();
        allText = Control<QAbstractButton>(&dialog, History::kIdDeleteAll)->text().toStdString();
        auto note = [&] {
            seen.push_back({Enabled(&dialog, History::kIdDeleteAll),
                            Enabled(&dialog, History::kIdDeleteClosed),
                            Enabled(&dialog, History::kIdDeleteSelected),
                            Enabled(&dialog, History::kIdDate)});
        };
        note();
        Click(&dialog, History::kIdPriorTo);
        note();
        // The picker emptied: nothing to delete up to.
        auto* picker = Control<CHVDateTimeCtrl>(&dialog, History::kIdDate);
        // Unticks the picker's box, which takes its date away. Both delete buttons must then go
        // disabled, as seen[2] shows.
        picker->GetCheckBox()->click();
        note();
        // The date is still empty here, yet the buttons come back, because this mode does not look
        // at it.
        Click(&dialog, History::kIdRegardless);
        note();
        // Asked and answered No: nothing more.
        m_boxes.QueueAnswer(kIdNo);
        Click(&dialog, History::kIdDeleteAll);
        EXPECT_TRUE(dialog.isVisible());
        Click(&dialog, kIdCancel);
    });
    History dialog;
    dialog.SetDocument(m_document.get());
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(title, "Delete Historical Defect Info");
    EXPECT_EQ(allText, "Delete For All Defects");
    // No issue list window: never the selected issues.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].all && seen[0].closed && !seen[0].selected && !seen[0].picker);
    EXPECT_TRUE(seen[1].all && seen[1].closed && !seen[1].selected && seen[1].picker);
    EXPECT_TRUE(!seen[2].all && !seen[2].closed && !seen[2].selected);
    EXPECT_TRUE(seen[3].all && seen[3].closed && !seen[3].selected && !seen[3].picker);
    // Exactly one box in the whole run: the confirmation. The final Cancel asks nothing.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{History::kConfirmText});
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbDefButtonMask, kMbDefButton2);
    History missing;
    EXPECT_EQ(missing.DoModal(), kConfigNotShown);
}

// ------------------------------------------------------------- hyperlinks

class HyperlinkDlgTest : public AdminDlgsTest {};

// The peer serves four links, 41 to 44. Of the four clicks on Delete two reach it: the first sends
// 41, 42 and 43 together and succeeds, the second sends 44 and is refused, so its row must stay.
TEST_F(HyperlinkDlgTest, SelectedRowsGoInOneRequestAndStayWhenItIsRefused) {
    CNBScriptedPeer peer;
    // The handler answers the list and delete requests. For any other type it hands back an empty
    // reply.
    ASSERT_TRUE(peer.Start([](CNBRequest& request, const CNBScriptedPeer::Note& note) {
        CNBScriptedPeer::Reply reply;
        if (request.GetType() == kMsgTypeGetDefectHyperlinkList) {
            auto answer = std::make_unique<CNBReqGetDefectHyperlinkListResp>(request);
            answer->CopyHeaderFrom(request);
            auto list = std::make_unique<CDefectHyperlinkList>();
            for (int32_t id = 41; id <= 44; ++id) {
                auto* link = new CDefectHyperlink;
                link->SetRecordID(id);
                link->SetUserId(1);
                // Gives the links the defects 11 to 14, so each row stands for a different one.
                link->SetDefectId(id - 30);
                list->AddItem(link);
            }
            answer->SetList(std::move(list));
            reply.m_messages.push_back(std::move(answer));
        } else if (request.GetType() == kMsgTypeDeleteDefectHyperlink) {
            auto& remove = static_cast<CNBReqDeleteDefectHyperlink&>(request);
            std::string ids;
            for (ArrayIndexT i = 1; i <= remove.m_recordIds.GetCount(); ++i) {
                ids += (i > 1 ? " " : "") + std::to_string(remove.m_recordIds.GetValue(i));
            }
            // Puts the ids among the lines that Received() returns, where they appear behind "> ".
            // That lets the test check which ids travelled in one request.
            note(ids);
            auto answer = std::make_unique<CNBReqDeleteDefectHyperlinkResp>(request);
            answer->CopyHeaderFrom(request);
            // The first delete goes through, the second is refused.
            static int32_t s_nDeletes = 0;
            if (++s_nDeletes > 1) {
                answer->SetStatus(106);
                // The same text must turn up in the fifth box, which proves that the server's
                // reason reaches the user.
                answer->SetMessageText("The hyperlinks could not be deleted.");
            }
            reply.m_messages.push_back(std::move(answer));
        }
        return reply;
    }));
    CNBBackendServer backend(&GetClientMessageFactory());
    ASSERT_TRUE(backend.Init(true));
    ASSERT_TRUE(backend.Connect("127.0.0.1", peer.GetPort()));
    CNBRequestLogon logon;
    std::unique_ptr<CNBRequest> response;
    // The logon has to succeed before the document is made, since the document sends its requests
    // over this connection.
    ASSERT_TRUE(backend.TransactDefault(&logon, response));
    std::unique_ptr<CDBDoc> document = nb_defect_links_test::LinkProject({}, true, &backend);
    ASSERT_NE(document, nullptr);

    // The dialog table is shared by the whole process. This copy is put back after the dialog has
    // run, so later tests find the table as it was before.
    const CNBDialogEntries entries = NBGetDialogEntries();
    // EditHyperlinks reaches the dialog through the table, so the entries must be registered
    // before it is called.
    NBRegisterConfigDialogEntries();
    std::vector<int32_t> rows;
    m_runner.Queue([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), Hyperlinks::kCaption);
        auto* list = Control<CHyperlinkListCtrl>(&dialog, Hyperlinks::kIdList);
        rows.push_back(list->GetItemCount());
        // Nothing selected: asked, nothing sent.
        list->clearSelection();
        m_boxes.QueueAnswer(kIdOk);
        Click(&dialog, Hyperlinks::kIdDelete);
        // Cancelled: nothing sent.
        list->SelectItem(0);
        m_boxes.QueueAnswer(kIdCancel);
        Click(&dialog, Hyperlinks::kIdDelete);
        rows.push_back(list->GetItemCount());
        for (int32_t row : {1, 2}) {
            list->SelectItem(row);
        }
        m_boxes.QueueAnswer(kIdOk);
        Click(&dialog, Hyperlinks::kIdDelete);
        rows.push_back(list->GetItemCount());
        // One row is left after the first delete, the link 44, and it is now row 0.
        list->SelectItem(0);
        m_boxes.QueueAnswer(kIdOk);
        Click(&dialog, Hyperlinks::kIdDelete);
        rows.push_back(list->GetItemCount());
        Click(&dialog, kIdCancel);
    });
    // Opens the dialog and runs the queued step to its end, so rows and the recorded boxes are
    // complete when it returns.
    document->EditHyperlinks();
    NBGetDialogEntries() = entries;
    const std::vector<std::string> received = peer.Received();
    // The document holds a pointer to the backend, so it goes before the connection is closed. The
    // peer stops last, after its log has been copied.
    document.reset();
    backend.Disconnect();
    EXPECT_TRUE(peer.Stop());

    // Four rows at opening, four after the two clicks that sent nothing, one after the accepted
    // delete, and still one after the refusal.
    EXPECT_EQ(rows, (std::vector<int32_t>{4, 4, 1, 1}));
    // Four questions, one for each click on Delete, even with nothing selected, and then the
    // refusal as the fifth.
    ASSERT_EQ(m_boxes.Boxes().size(), 5u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, Hyperlinks::kDeleteQuestion);
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbDefButtonMask, kMbDefButton2);
    // The refusal is shown by the request road.
    EXPECT_NE(m_boxes.Boxes()[4].text.find("The hyperlinks could not be deleted."),
              std::string::npos);
    std::vector<std::string> deletes;
    for (const std::string& line : received) {
        // True for lines that start with the type number of the delete request. The noted id lines
        // start with "> " and are not counted.
        if (line.rfind(std::to_string(kMsgTypeDeleteDefectHyperlink), 0) == 0) {
            deletes.push_back(line);
        }
    }
    EXPECT_EQ(deletes.size(), 2u);
    EXPECT_NE(std::find(received.begin(), received.end(), "> 41 42 43"), received.end())
        << testing::PrintToString(received);
}

}  // namespace nb_admin_dlgs_test
