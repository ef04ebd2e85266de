/*
 * Drives the detach, check-out, check-in, comment and attach dialogs through their real controls
 * and checks what they return and store. A test queues a function on the scripted modal runner,
 * then calls DoModal; the function gets the shown dialog, checks and changes its controls and
 * presses a button. The registry hives lie in a temporary folder, and message boxes and the Shift
 * state are replaced too, so nothing waits for a person. Other tests call the helpers behind the
 * dialogs directly: the fix event, the comment template and the attach error texts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "client/scc/scc_attach_dialog.h"
#include "client/scc/scc_checkin_dialog.h"
#include "client/scc/scc_checkout_dialog.h"
#include "client/scc/scc_cmdline_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_detach_dialog.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scc_result.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/keyboard_modifiers.h"
#include "client/widgets/message_box_recorder.h"
#include "common/string_list.h"
#include "model/defects/defect.h"
#include "model/fields/record_form.h"
#include "model/items/scc_file_record.h"
#include "model/items/security.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/workflow/workflow_test_fixture.h"
#include "platform/registry/key_store.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_scc_provider.h"

namespace scc_operation_dialogs_test {

// Gives null when the control with this id has another class. The tests use the result without a
// check, so an id has to be paired with the class its dialog really creates.
template <class T>
T* Control(const QWidget& dialog, int32_t id) {
    return qobject_cast<T*>(NBFindControl(&dialog, id));
}

// Keeps the list's own order, so comparing with a vector checks the order as well as the texts.
std::vector<std::string> Entries(const QListWidget* list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list->count(); ++i) {
        entries.push_back(list->item(i)->text().toStdString());
    }
    return entries;
}

// A controller of the kind, its configuration set for it; the machine hive
// names a library for the kinds that need one.
std::unique_ptr<CSCCIControllerBase> ControllerOfKind(int32_t kind) {
    // Two linked values are written: under the installed providers, the provider's name leads to a
    // key, and that key names the library. They have to be there before the controller is made and
    // its kind set below.
    if (kind != kSCCProviderCVS && kind >= 0) {
        CNBKeyStore machine(NBRegHive::kMachine);
        const std::string key = "Software\\Provider" + std::to_string(kind);
        const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kind);
        machine.SetText(kSCCInstalledProvidersKeyPath, name.GetText(), key);
        machine.SetText(key, kSCCServerPathValue, "/usr/lib/provider.so");
    }
    std::unique_ptr<CSCCIControllerBase> controller = NBMakeSCCController(kind);
    // The factory's answer is passed on even when null, so a test that dereferences it needs a
    // kind the factory can make.
    if (controller != nullptr) {
        EXPECT_TRUE(controller->GetConfigurationController()->SetProviderKind(kind, true)) << kind;
    }
    return controller;
}

class SCCOperationDialogsTest : public ::testing::Test {
protected:
    // The query is global, so a Shift state set by one test would otherwise reach the next one.
    void TearDown() override { NBSetKeyboardModifiersQuery({}); }

    CNBKeyStore UserStore() { return CNBKeyStore(NBRegHive::kUser); }
    uint32_t StoredValue(const char* name) {
        // Starts at 99, which no dialog stores, so a value that could not be read does not pass
        // for 0 or 1.
        uint32_t value = 99;
        EXPECT_TRUE(UserStore().GetDword(kSCCClientKeyPath, name, value)) << name;
        return value;
    }

    // The folder comes first because the two environment variables below take their paths from it.
    // As members are destroyed in reverse order, it also goes away after them.
    NBTempFolder m_hive;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_hive.Path("user")};
    NBScopedEnv m_machine{kNBRegistryMachineEnv, m_hive.Path("machine")};
    // Queued functions are used up in order, one for each dialog run, so Queue has to come before
    // the DoModal it belongs to.
    CNBScriptedModalRunner m_runner;
    CNBMessageBoxRecorder m_boxes;
};

// ---- detach

TEST_F(SCCOperationDialogsTest, DetachConfirmationStoresItsCheckBoxOnYesAndOnNo) {
    // Without a stored value it shows for every operation; not shown, it
    // would not confirm.
    CSCCIDetachDialog first(nullptr);
    EXPECT_TRUE(first.ShouldShow());
    EXPECT_FALSE(first.IsConfirmed());
    // The box starts unchecked because nothing is stored yet. It is checked and then No is
    // pressed, to see that No stores the box as well.
    m_runner.Queue([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Detach File(s)");
        auto* box = Control<QCheckBox>(dialog, CSCCIDetachDialog::kIdShiftKeyOnly);
        EXPECT_FALSE(box->isChecked());
        box->setChecked(true);
        Control<QPushButton>(dialog, CSCCIDetachDialog::kIdNo)->click();
    });
    EXPECT_EQ(first.DoModal(), 2);
    EXPECT_FALSE(first.IsConfirmed());
    // The stored value is the inverse of the box: checked, only with Shift, is 0; unchecked is 1.
    EXPECT_EQ(StoredValue(CSCCIDetachDialog::kValueName), 0u);

    // Shown only with Shift now; skipping it confirms.
    NBSetKeyboardModifiersQuery([] { return Qt::NoModifier; });
    // The 0 stored by the first dialog is what makes this one skip, so these blocks depend on
    // their order.
    CSCCIDetachDialog skipped(nullptr);
    EXPECT_FALSE(skipped.ShouldShow());
    EXPECT_TRUE(skipped.IsConfirmed());

    // Shift is now held, so the same stored 0 shows the dialog with its box checked. Unchecking it
    // and pressing Yes has to store 1.
    NBSetKeyboardModifiersQuery([] { return Qt::ShiftModifier; });
    CSCCIDetachDialog shifted(nullptr);
    ASSERT_TRUE(shifted.ShouldShow());
    m_runner.Queue([](QDialog& dialog) {
        auto* box = Control<QCheckBox>(dialog, CSCCIDetachDialog::kIdShiftKeyOnly);
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
        Control<QPushButton>(dialog, CSCCIDetachDialog::kIdYes)->click();
    });
    EXPECT_EQ(shifted.DoModal(), 1);
    EXPECT_TRUE(shifted.IsConfirmed());
    EXPECT_EQ(StoredValue(CSCCIDetachDialog::kValueName), 1u);

    // Escape is No even where skipping would have confirmed: the box is
    // kept and nothing is detached.
    UserStore().SetDword(kSCCClientKeyPath, CSCCIDetachDialog::kValueName, 0);
    CSCCIDetachDialog escaped(nullptr);
    ASSERT_TRUE(escaped.ShouldShow());
    // The stored 0 makes the answer start as confirmed although Shift shows the dialog. Escape
    // therefore has to turn it to false, and not merely leave it alone.
    ASSERT_TRUE(escaped.IsConfirmed());
    m_runner.Queue([](QDialog& dialog) {
        // Unchecked before Escape, so the stored 0 has to become 1, which proves that closing this
        // way saves the box.
        Control<QCheckBox>(dialog, CSCCIDetachDialog::kIdShiftKeyOnly)->setChecked(false);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(escaped.DoModal(), 2);
    EXPECT_FALSE(escaped.IsConfirmed());
    EXPECT_EQ(StoredValue(CSCCIDetachDialog::kValueName), 1u);
}

// ---- check out

TEST_F(SCCOperationDialogsTest, CheckoutDialogFollowsTheProviderKind) {
    // One row for each provider. pathChosen covers the path field, the Browse button and the file
    // time together; replaceFixed means that the replace choice is disabled and stands at
    // "Replace".
    const struct {
        int32_t kind;
        const char* caption;
        std::vector<std::string> replaceChoices;
        bool pathChosen;
        bool replaceFixed;
    } cases[] = {
        {kSCCProviderSourceSafe, "Check out File(s)", {"Ask", "Replace", "Skip"}, true, false},
        {kSCCProviderSourceOffSite, "Check out File(s)", {"Ask", "Replace", "Skip"}, false, true},
        {kSCCProviderPerforce, "Open File(s) for Edit", {"Ask", "Replace", "Skip"}, false, false},
        {kSCCProviderCVS, "Check out File(s)", {"Ask", "Replace", "Skip"}, false, false},
        {kSCCProviderStarTeam, "Check out File(s) with Lock", {"Ask", "Skip"}, false, false},
        {kSCCProviderClearCase, "Check out File(s)", {"Ask", "Replace", "Skip"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(c.kind);
        // Captures the row by reference, which holds because the function runs inside DoModal
        // within the same pass of the loop. Visibility is checked in here because a control is
        // visible only while its dialog is shown.
        m_runner.Queue([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
            auto* replace = Control<QComboBox>(dialog, CSCCICheckoutDialog::kIdReplaceWritable);
            std::vector<std::string> choices;
            for (int i = 0; i < replace->count(); ++i) {
                choices.push_back(replace->itemText(i).toStdString());
            }
            EXPECT_EQ(choices, c.replaceChoices);
            EXPECT_EQ(replace->isEnabled(), !c.replaceFixed);
            EXPECT_EQ(replace->currentText().toStdString(), c.replaceFixed ? "Replace" : "Ask");
            auto* path = Control<QLineEdit>(dialog, CSCCICheckoutDialog::kIdPath);
            EXPECT_EQ(path->isReadOnly(), !c.pathChosen);
            // A read-only path still shows the folder it was given.
            EXPECT_EQ(path->text().toStdString(), "/preset");
            EXPECT_EQ(Control<QPushButton>(dialog, CSCCICheckoutDialog::kIdBrowse)->isEnabled(),
                      c.pathChosen);
            // Only the provider that takes a folder sets the file time.
            EXPECT_EQ(Control<QComboBox>(dialog, CSCCICheckoutDialog::kIdFileTime)->isVisible(),
                      c.pathChosen);
            // The flag passed to the constructor below is 0, which hides the Advanced button for
            // all six kinds.
            EXPECT_FALSE(
                Control<QPushButton>(dialog, CSCCICheckoutDialog::kIdAdvanced)->isVisible());
            Control<QPushButton>(dialog, CSCCICheckoutDialog::kIdOk)->click();
        });
        CSCCICheckoutDialog dialog(nullptr, controller.get(), 0, nullptr);
        dialog.SetCommentLength(63);
        dialog.SetPath("/preset");
        EXPECT_EQ(dialog.DoModal(), 1);
        // OK is pressed without touching the choice, so this is the start value: replace where it
        // is fixed, ask elsewhere.
        EXPECT_EQ(dialog.GetReplaceWritable(),
                  c.replaceFixed ? kSCCReplaceReplace : kSCCReplaceAsk);
    }
}

TEST_F(SCCOperationDialogsTest, CheckoutChoicesMapBackByTextSoStarTeamSkipIsTwo) {
    std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kSCCProviderStarTeam);
    m_runner.Queue([](QDialog& dialog) {
        // StarTeam offers only "Ask" and "Skip", so index 1 is "Skip". Taking the index as the
        // result would give replace, the second choice of the other providers.
        Control<QComboBox>(dialog, CSCCICheckoutDialog::kIdReplaceWritable)->setCurrentIndex(1);
        Control<QLineEdit>(dialog, CSCCICheckoutDialog::kIdComment)->setText(" for 1042 ");
        Control<QPushButton>(dialog, CSCCICheckoutDialog::kIdOk)->click();
    });
    CSCCICheckoutDialog dialog(nullptr, controller.get(), 0, nullptr);
    dialog.SetCommentLength(63);
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetReplaceWritable(), kSCCReplaceSkip);
    // The comment keeps its outer blanks, unlike the path further down.
    EXPECT_EQ(dialog.GetComment(), CNBString(" for 1042 "));
    // The Shift box was left unchecked, so OK stores 1.
    EXPECT_EQ(StoredValue(CSCCICheckoutDialog::kValueName), 1u);

    // The provider that takes a folder: path trimmed, file time chosen.
    std::unique_ptr<CSCCIControllerBase> safe = ControllerOfKind(kSCCProviderSourceSafe);
    m_runner.Queue([](QDialog& dialog) {
        Control<QComboBox>(dialog, CSCCICheckoutDialog::kIdFileTime)->setCurrentIndex(2);
        Control<QLineEdit>(dialog, CSCCICheckoutDialog::kIdPath)->setText("  /work/wc  ");
        // Checking the box must turn the 1 stored by the first dialog into 0.
        Control<QCheckBox>(dialog, CSCCICheckoutDialog::kIdShiftKeyOnly)->setChecked(true);
        Control<QPushButton>(dialog, CSCCICheckoutDialog::kIdOk)->click();
    });
    CSCCICheckoutDialog chosen(nullptr, safe.get(), 0, nullptr);
    // The file time at index 2 comes back as the modified time, and the blanks around "/work/wc"
    // are gone.
    ASSERT_EQ(chosen.DoModal(), 1);
    EXPECT_EQ(chosen.GetFileTime(), kSCCFileTimeModified);
    EXPECT_EQ(chosen.GetPath(), CNBString("/work/wc"));
    EXPECT_EQ(StoredValue(CSCCICheckoutDialog::kValueName), 0u);

    // Cancel stores nothing.
    m_runner.Queue([](QDialog& dialog) {
        Control<QCheckBox>(dialog, CSCCICheckoutDialog::kIdShiftKeyOnly)->setChecked(false);
        Control<QLineEdit>(dialog, CSCCICheckoutDialog::kIdPath)->setText("/other");
        Control<QPushButton>(dialog, CSCCICheckoutDialog::kIdCancel)->click();
    });
    CSCCICheckoutDialog cancelled(nullptr, safe.get(), 0, nullptr);
    cancelled.SetPath("/kept");
    EXPECT_EQ(cancelled.DoModal(), 2);
    EXPECT_EQ(cancelled.GetPath(), CNBString("/kept"));
    // The 0 is left from the dialog before. Had Cancel stored the unchecked box, it would now be
    // 1.
    EXPECT_EQ(StoredValue(CSCCICheckoutDialog::kValueName), 0u);
}

TEST_F(SCCOperationDialogsTest, CheckoutCommentFollowsTheProvidersLimit) {
    std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kSCCProviderCVS);
    // Below 1 the provider takes no comment and the field is disabled; from 1 on the limit becomes
    // the field's maximum length. 0 and -1 cover the first case, 5 the second.
    for (const int32_t limit : {0, -1, 5}) {
        SCOPED_TRACE(limit);
        m_runner.Queue([limit](QDialog& dialog) {
            auto* comment = Control<QLineEdit>(dialog, CSCCICheckoutDialog::kIdComment);
            EXPECT_EQ(comment->isEnabled(), limit >= 1);
            if (limit >= 1) {
                EXPECT_EQ(comment->maxLength(), limit);
            }
            Control<QPushButton>(dialog, CSCCICheckoutDialog::kIdOk)->click();
        });
        CSCCICheckoutDialog dialog(nullptr, controller.get(), 0, nullptr);
        dialog.SetCommentLength(limit);
        EXPECT_EQ(dialog.DoModal(), 1);
    }
}

// ---- check in

TEST_F(SCCOperationDialogsTest, CheckinDialogFollowsTheProviderKind) {
    // removeShown tells whether the box for removing the local file is visible. keepFixed means
    // that the box for keeping files checked out is checked and disabled, which is so for CVS
    // alone.
    const struct {
        int32_t kind;
        const char* caption;
        bool removeShown;
        bool keepFixed;
    } cases[] = {
        {kSCCProviderSourceSafe, "Check in File(s)", true, false},
        {kSCCProviderSourceOffSite, "Check in File(s)", false, false},
        {kSCCProviderPerforce, "Submit File(s)", true, false},
        {kSCCProviderCVS, "Commit File(s)", true, true},
        {kSCCProviderStarTeam, "Check in File(s)", true, false},
        {kSCCProviderClearCase, "Check in File(s)", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(c.kind);
        m_runner.Queue([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
            EXPECT_EQ(Control<QCheckBox>(dialog, CSCCICheckinDialog::kIdRemoveLocal)->isVisible(),
                      c.removeShown);
            auto* keep = Control<QCheckBox>(dialog, CSCCICheckinDialog::kIdKeepCheckedOut);
            EXPECT_EQ(!keep->isEnabled(), c.keepFixed);
            EXPECT_EQ(keep->isChecked(), c.keepFixed);
            // SourceSafe is the only kind here whose path can be edited.
            EXPECT_EQ(Control<QLineEdit>(dialog, CSCCICheckinDialog::kIdPath)->isReadOnly(),
                      c.kind != kSCCProviderSourceSafe);
            Control<QPushButton>(dialog, CSCCICheckinDialog::kIdCheckin)->click();
        });
        CSCCICheckinDialog dialog(false, "", "Fix", nullptr, controller.get(), 0, nullptr);
        EXPECT_EQ(dialog.DoModal(), CSCCICheckinDialog::kResultCheckin);
        // A fixed box reaches the result too: CVS returns true though nobody touched it, the
        // others return false.
        EXPECT_EQ(dialog.GetKeepCheckedOut(), c.keepFixed);
    }
}

TEST_F(SCCOperationDialogsTest, CheckinButtonsAnswerTheirCodesAndStoreTheEntries) {
    std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kSCCProviderSourceSafe);
    // The same edits are made before each of the three buttons, so a difference in the results can
    // only come from the button.
    const struct {
        const char* name;
        int32_t button;
        int32_t code;
    } cases[] = {
        {"checkin", CSCCICheckinDialog::kIdCheckin, CSCCICheckinDialog::kResultCheckin},
        {"fix", CSCCICheckinDialog::kIdCheckinFix, CSCCICheckinDialog::kResultCheckinFix},
        {"cancel", CSCCICheckinDialog::kIdCancel, CSCCICheckinDialog::kResultCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_runner.Queue([&](QDialog& dialog) {
            auto* fix = Control<QPushButton>(dialog, CSCCICheckinDialog::kIdCheckinFix);
            // The button carries the event name given to the constructor. In a Qt button text "&&"
            // shows one ampersand, where a single one would mark a shortcut key.
            EXPECT_EQ(fix->text().toStdString(), "Check in &&\nResolve");
            EXPECT_TRUE(fix->isEnabled());
            auto* comment = Control<QPlainTextEdit>(dialog, CSCCICheckinDialog::kIdComment);
            EXPECT_EQ(comment->toPlainText().toStdString(), "Issue 7: ");
            // The outer blank and the final newline are there to show that a comment is returned
            // exactly as typed, while the blanks around the path below are cut off.
            comment->setPlainText(" Issue 7: done\n");
            Control<QLineEdit>(dialog, CSCCICheckinDialog::kIdPath)->setText("  /work/wc ");
            Control<QCheckBox>(dialog, CSCCICheckinDialog::kIdRemoveLocal)->setChecked(true);
            Control<QCheckBox>(dialog, CSCCICheckinDialog::kIdApplyToAll)->setChecked(true);
            Control<QPushButton>(dialog, c.button)->click();
        });
        CSCCICheckinDialog dialog(true, "Issue 7: ", "Resolve", nullptr, controller.get(), 0,
                                  nullptr);
        dialog.SetPath("/preset");
        EXPECT_EQ(dialog.DoModal(), c.code);
        EXPECT_EQ(dialog.GetResultCode(), c.code);
        // Both check-in buttons store the entries. Cancel has to leave the path and comment given
        // at the start, and both flags false.
        const bool stored = c.code != CSCCICheckinDialog::kResultCancel;
        EXPECT_EQ(dialog.GetPath(), CNBString(stored ? "/work/wc" : "/preset"));
        EXPECT_EQ(dialog.GetComment(), CNBString(stored ? " Issue 7: done\n" : "Issue 7: "));
        EXPECT_EQ(dialog.GetRemoveLocalFile(), stored);
        EXPECT_EQ(dialog.GetApplyCommentToAll(), stored);
    }

    // Without the fix allowed its button cannot be pressed.
    m_runner.Queue([](QDialog& dialog) {
        EXPECT_FALSE(Control<QPushButton>(dialog, CSCCICheckinDialog::kIdCheckinFix)->isEnabled());
        // Closing by reject, without the Cancel button, has to give the cancel code as well.
        dialog.reject();
    });
    CSCCICheckinDialog refused(false, "", "Fix", nullptr, controller.get(), 0, nullptr);
    EXPECT_EQ(refused.DoModal(), CSCCICheckinDialog::kResultCancel);
}

TEST_F(SCCOperationDialogsTest, BrowsePutsTheChosenFolderAndTheFlagShowsAdvanced) {
    std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kSCCProviderSourceSafe);
    CNBDesktopServicesRecorder desktop;
    // The recorder answers folder choices in the order queued: the first goes to the check-in
    // dialog, the second to the check-out dialog.
    desktop.QueueFileName("/chosen/in");
    desktop.QueueFileName("/chosen/out");
    m_runner.Queue([](QDialog& dialog) {
        // The flag is 1 for both dialogs here, which shows the Advanced button that a flag of 0
        // hides.
        EXPECT_TRUE(Control<QPushButton>(dialog, CSCCICheckinDialog::kIdAdvanced)->isVisible());
        Control<QPushButton>(dialog, CSCCICheckinDialog::kIdBrowse)->click();
        Control<QPushButton>(dialog, CSCCICheckinDialog::kIdCheckin)->click();
    });
    CSCCICheckinDialog checkin(false, "", "Fix", nullptr, controller.get(), 1, nullptr);
    ASSERT_EQ(checkin.DoModal(), CSCCICheckinDialog::kResultCheckin);
    // The chosen folder passes from Browse into the path field, and from there into the result
    // when the button is pressed.
    EXPECT_EQ(checkin.GetPath(), CNBString("/chosen/in"));

    m_runner.Queue([](QDialog& dialog) {
        EXPECT_TRUE(Control<QPushButton>(dialog, CSCCICheckoutDialog::kIdAdvanced)->isVisible());
        Control<QPushButton>(dialog, CSCCICheckoutDialog::kIdBrowse)->click();
        Control<QPushButton>(dialog, CSCCICheckoutDialog::kIdOk)->click();
    });
    CSCCICheckoutDialog checkout(nullptr, controller.get(), 1, nullptr);
    ASSERT_EQ(checkout.DoModal(), 1);
    EXPECT_EQ(checkout.GetPath(), CNBString("/chosen/out"));
}

TEST_F(SCCOperationDialogsTest, CommentsCannotGrowPastTheLimitAndZeroMeansTheDefault) {
    std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kSCCProviderCVS);
    // Longer than either limit the loop expects, so the text has to be cut in both passes.
    const QString longText(1500, QLatin1Char('x'));
    for (const int32_t limit : {0, 10}) {
        SCOPED_TRACE(limit);
        // A limit of 0 stands for the default length here, whereas in the check-out dialog it
        // disables the field.
        const int expected = limit == 0 ? kSCCDefaultCommentLength : limit;
        m_runner.Queue([&](QDialog& dialog) {
            auto* comment = Control<QPlainTextEdit>(dialog, CSCCICheckinDialog::kIdComment);
            comment->setFocus();
            // Inserted at the cursor, as when pasting. The prompt below replaces its whole text
            // instead, so both ways of passing the limit are covered.
            comment->insertPlainText(longText);
            EXPECT_EQ(comment->toPlainText().size(), expected);
            Control<QPushButton>(dialog, CSCCICheckinDialog::kIdCheckin)->click();
        });
        CSCCICheckinDialog dialog(false, "", "Fix", nullptr, controller.get(), 0, nullptr);
        dialog.SetCommentLength(limit);
        ASSERT_EQ(dialog.DoModal(), CSCCICheckinDialog::kResultCheckin);
        // The result is checked as well as the field, since the cut text is what the caller gets.
        EXPECT_EQ(dialog.GetComment().GetLength(), expected);

        m_runner.Queue([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Check in Comment");
            EXPECT_EQ(Control<QLineEdit>(dialog, CSCCICheckinCommentPrompt::kIdFile)
                          ->text()
                          .toStdString(),
                      "/wc/a.c");
            auto* comment = Control<QPlainTextEdit>(dialog, CSCCICheckinCommentPrompt::kIdComment);
            // The prompt starts with the comment it was given, before the long text replaces it.
            EXPECT_EQ(comment->toPlainText().toStdString(), "given");
            comment->setPlainText(longText);
            EXPECT_EQ(comment->toPlainText().size(), expected);
            Control<QPushButton>(dialog, CSCCICheckinCommentPrompt::kIdOk)->click();
        });
        // The prompt takes its limit as a 16-bit number in the constructor; 0 and 10 both fit. The
        // check-in dialog has a setter for it.
        CSCCICheckinCommentPrompt prompt(static_cast<int16_t>(limit), "/wc/a.c", "given", nullptr);
        ASSERT_EQ(prompt.DoModal(), 1);
        EXPECT_EQ(prompt.GetComment().GetLength(), expected);
    }
    // Cancel keeps the comment it was given.
    m_runner.Queue([](QDialog& dialog) {
        Control<QPlainTextEdit>(dialog, CSCCICheckinCommentPrompt::kIdComment)->setPlainText("no");
        Control<QPushButton>(dialog, CSCCICheckinCommentPrompt::kIdCancel)->click();
    });
    CSCCICheckinCommentPrompt cancelled(0, "/wc/a.c", "given", nullptr);
    // The field held "no" when Cancel was pressed, so the next check shows that edits are dropped.
    EXPECT_EQ(cancelled.DoModal(), 2);
    EXPECT_EQ(cancelled.GetComment(), CNBString("given"));
}

TEST(SCCCheckinFixEvent, NamedByTheProjectAndAllowedByRightsAndState) {
    constexpr int32_t kOpen = 1;
    constexpr int32_t kResolve = 5;
    constexpr int32_t kNote = 6;
    CWorkflowBuilder builder;
    builder.State(kOpen, "Open");
    // Both events are defined for the open state, but the transition below lets only Resolve
    // follow from it. That makes Note an event that exists and is still not allowed.
    builder.Event(kResolve, "Resolve", {kOpen});
    builder.Event(kNote, "Note", {kOpen});
    builder.Transition(kOpen, {kResolve});
    const CWorkflow& workflow = builder.Workflow();
    CDefect issue;
    issue.SetCurrentState(kOpen);

    // Two kinds of refusal are told apart. With the option off, or an id of 0 or 99 that finds no
    // event, the answer is the plain "Fix" with id 0. An event that exists but is denied or out of
    // place keeps its own name and id, and only allowed is false.
    const struct {
        const char* name;
        bool include;
        int32_t eventId;
        bool denied;
        const char* expectedName;
        int32_t expectedId;
        bool allowed;
    } cases[] = {
        {"option off", false, kResolve, false, "Fix", 0, false},
        {"allowed", true, kResolve, false, "Resolve", kResolve, true},
        {"right denied", true, kResolve, true, "Resolve", kResolve, false},
        {"not in this state", true, kNote, false, "Note", kNote, false},
        {"no such event", true, 99, false, "Fix", 0, false},
        {"none named", true, 0, false, "Fix", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Options and rights are made anew for each row, so a denial in one row cannot affect the
        // next. The workflow and the issue are shared and stay as they are.
        CNBDbOptions options;
        options.SetFlag(kOptIncludeFixEvent, c.include);
        options.SetNumber(kOptFixEventId, c.eventId);
        CSecurity security;
        CAdvDynamicArray denied(4);
        if (c.denied) {
            AppendIds(denied, {c.eventId});
        }
        // Set even when empty, so the rows differ only in what the list holds.
        security.SetDeniedEvents(&denied);
        const SCCICheckinFixEvent fix =
            NBSCCCheckinFixEvent(&options, &workflow, &security, &issue, 1);
        EXPECT_EQ(fix.name, CNBString(c.expectedName));
        EXPECT_EQ(fix.eventId, c.expectedId);
        EXPECT_EQ(fix.allowed, c.allowed);
    }
}

// A record answering one field code, as an issue answers its summary.
class CSummaryRecord : public CItemToZaziz {
public:
    bool GetFieldValueAsStringByCode(CHVLookup*, const char* fieldCode, CNBString& text,
                                     const CRecordForm*) const override {
        // Any other code answers false, so only %SUMM% can be filled from this record.
        if (std::string(fieldCode) != "SUMM") {
            return false;
        }
        text = "Crash on save";
        return true;
    }
};

TEST(SCCCheckinTemplate, ExpandsAgainstTheIssueAndAnEmptyTemplateProposesNothing) {
    const CSummaryRecord issue;
    // The field code between percent signs gives way to the issue's text, and the doubled percent
    // sign becomes a single one: "(100%%)" ends as "(100%)".
    EXPECT_EQ(NBSCCExpandCheckinTemplate("Fixes: %SUMM% (100%%)", &issue, nullptr),
              CNBString("Fixes: Crash on save (100%)"));
    // An empty template stays empty, without falling back to a default text.
    EXPECT_TRUE(NBSCCExpandCheckinTemplate("", &issue, nullptr).IsEmpty());
}

// ---- attach

// A cvs controller over a real working copy, its configured path "sub/".
class SCCAttachDialogTest : public SCCOperationDialogsTest {
protected:
    // Makes the controller ready but leaves the path list empty; a test adds the paths it needs
    // with AddPath. A failed assertion in here ends the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(m_repo.Ok()) << m_repo.Error();
        m_wc = m_repo.CheckOut("wc1");
        ASSERT_FALSE(m_wc.empty()) << m_repo.Error();
        m_controller = std::make_unique<CSCCIMasterController_CmdLineApi>();
        CSCCIConfiguration* configuration = m_controller->GetConfigurationController();
        configuration->SetProviderKind(kSCCProviderCVS, true);
        configuration->SetProjectName(m_wc.c_str());
        configuration->SetUserSettings(&m_settings);
        // Given by address while still empty. The tests fill or empty the list afterwards, and the
        // dialog sees the change.
        configuration->SetProjectPaths(&m_paths);
        m_settings.SetSccDatabasePath(m_repo.Root().c_str());
    }
    void AddPath(const std::string& path) {
        auto record = std::make_unique<SCCIProjectPathRecord>();
        record->SetProjectPath(path.c_str());
        m_paths.AddRecord(std::move(record));
    }

    NBCvsRepository m_repo;
    std::string m_wc;
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
    // Declared after the settings and paths, so it is destroyed before the objects its
    // configuration was given.
    std::unique_ptr<CSCCIMasterController_CmdLineApi> m_controller;
};

TEST_F(SCCAttachDialogTest, ListsTheConfiguredTreeAndKeepsOneEntryPerFile) {
    AddPath(m_wc + "/sub/");
    CNBStringList files;
    // Already chosen, written with the other separator.
    files.AddText((m_wc + "\\sub\\b.c").c_str());
    CSCCIAttachDialog dialog(m_controller.get(), &files, nullptr);
    m_runner.Queue([&](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), "Attach File(s)");
        auto* tree = Control<QTreeWidget>(shown, CSCCIAttachDialog::kIdTree);
        auto* source = Control<QListWidget>(shown, CSCCIAttachDialog::kIdProjectFiles);
        auto* target = Control<QListWidget>(shown, CSCCIAttachDialog::kIdAttachFiles);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        // The tree shows the configured path without its final slash.
        EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), m_wc + "/sub");
        // A file already chosen keeps the spelling it came with, here with backslashes.
        EXPECT_EQ(Entries(target), std::vector<std::string>{m_wc + "\\sub\\b.c"});
        tree->setCurrentItem(tree->topLevelItem(0));
        // The left list shows bare names; the folder comes from the tree item and is joined on
        // when a file is added.
        ASSERT_EQ(Entries(source), std::vector<std::string>{"b.c"});
        source->item(0)->setSelected(true);
        // The joined path has slashes and the chosen one backslashes. Adding has to see them as
        // the same file.
        Control<QPushButton>(shown, CSCCIAttachDialog::kIdAdd)->click();
        // The same file once, and the source entry deselected.
        EXPECT_EQ(target->count(), 1);
        EXPECT_FALSE(source->item(0)->isSelected());
        // With the old entry removed, the file can be added again, and this time it gets the
        // dialog's own spelling.
        target->item(0)->setSelected(true);
        Control<QPushButton>(shown, CSCCIAttachDialog::kIdRemove)->click();
        EXPECT_EQ(target->count(), 0);
        source->item(0)->setSelected(true);
        Control<QPushButton>(shown, CSCCIAttachDialog::kIdAdd)->click();
        EXPECT_EQ(Entries(target), std::vector<std::string>{m_wc + "/sub/b.c"});
        Control<QPushButton>(shown, CSCCIAttachDialog::kIdOk)->click();
    });
    ASSERT_EQ(dialog.DoModal(), CSCCIAttachDialog::kIdOk);
    ASSERT_EQ(files.GetCount(), 1u);
    // GetAt counts from 1, so this is the first and only entry. The list passed to the constructor
    // now holds the slash form in place of the backslash one.
    EXPECT_EQ(std::string(files.GetAt(1)->GetText()), m_wc + "/sub/b.c");
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(SCCAttachDialogTest, RefreshRebuildsTheTreeKeepingItsStateOrCancelsWhenEmpty) {
    AddPath(m_wc + "/");
    AddPath(m_wc + "/sub/");
    CNBStringList files;
    CSCCIAttachDialog dialog(m_controller.get(), &files, nullptr);
    m_runner.Queue([&](QDialog& shown) {
        auto* tree = Control<QTreeWidget>(shown, CSCCIAttachDialog::kIdTree);
        auto* source = Control<QListWidget>(shown, CSCCIAttachDialog::kIdProjectFiles);
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        // The second folder is chosen because a rebuilt tree that lost its state could still end
        // up on the first.
        tree->setCurrentItem(tree->topLevelItem(1));
        ASSERT_EQ(source->count(), 1);
        Control<QPushButton>(shown, CSCCIAttachDialog::kIdRefresh)->click();
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        // Both sides are read after the rebuild, so this compares positions: the second folder is
        // current again.
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
        // A provider whose project list went away: told so, and cancelled.
        m_paths.EmptyListAndDeleteContents();
        // No button that closes the dialog is pressed in this function. The cancel result below
        // therefore comes from the refresh itself, which found no folders.
        Control<QPushButton>(shown, CSCCIAttachDialog::kIdRefresh)->click();
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        EXPECT_EQ(source->count(), 0);
    });
    EXPECT_EQ(dialog.DoModal(), CSCCIAttachDialog::kIdCancel);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so 0 means that the text
    // begins this way.
    EXPECT_EQ(m_boxes.Texts().front().rfind("Files cannot be attached because", 0), 0u);
    EXPECT_EQ(files.GetCount(), 0u);
}

TEST_F(SCCAttachDialogTest, WithoutProjectPathsItIsNotShownAndSaysWhy) {
    CNBStringList files;
    CSCCIAttachDialog dialog(m_controller.get(), &files, nullptr);
    // Nothing is queued on the runner: the dialog gives up before it would be run and answers -1,
    // which differs from both OK and Cancel.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{
                  "Files cannot be attached because the project path list cannot be read or the "
                  "provider database does not contain any projects.\nPlease check the SCC "
                  "Integration options."});
    EXPECT_EQ(m_boxes.Boxes().front().style, static_cast<uint32_t>(kMbOk));
    // CVS is not one of the kinds that announce the reading of their list.
    EXPECT_FALSE(dialog.ShowedBuildingWindow());
}

TEST_F(SCCAttachDialogTest, WithoutAControllerTheSetupIsBroken) {
    CSCCIAttachDialog dialog(nullptr, nullptr, nullptr);
    // A missing controller also ends in -1, but with a message of its own, so the two causes can
    // be told apart.
    EXPECT_EQ(dialog.DoModal(), -1);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts().front().rfind("The scci setup is not functioning properly.", 0), 0u);
}

TEST_F(SCCOperationDialogsTest, ProviderLibraryPathsAreJoinedWithBackslashes) {
    CNBTestSccProvider provider(NB_TEST_SCC_PROVIDER);
    provider.SetCapabilities(0x2000000);
    // The provider lists two files in one folder, written with backslashes as such libraries do.
    provider.AddListName("proj\\src\\a.c", 1);
    provider.AddListName("proj\\src\\b.c", 1);
    const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kSCCProviderStarTeam);
    // Registered in the test's own machine hive before the controller is made, since the
    // controller finds its library through that entry.
    ASSERT_TRUE(
        CNBTestSccProvider::Register(m_hive.Path("machine"), name.GetText(), NB_TEST_SCC_PROVIDER));
    std::unique_ptr<CSCCIControllerBase> controller = NBMakeSCCController(kSCCProviderStarTeam);
    ASSERT_NE(controller, nullptr);
    CUserDisplaySettings settings;
    settings.SetSccDatabasePath("/db");
    SCCIProjectPathRecordList paths;
    auto record = std::make_unique<SCCIProjectPathRecord>();
    record->SetProjectPath("proj\\src");
    paths.AddRecord(std::move(record));
    CSCCIConfiguration* configuration = controller->GetConfigurationController();
    ASSERT_TRUE(configuration->SetProviderKind(kSCCProviderStarTeam, true));
    configuration->SetUserSettings(&settings);
    configuration->SetProjectPaths(&paths);
    configuration->SetProjectName("$/Proj");
    CNBStringList files;
    // Chosen beforehand with slashes, while the provider writes the same file as "proj\src\b.c".
    files.AddText("proj/src/b.c");
    CSCCIAttachDialog dialog(controller.get(), &files, nullptr);
    m_runner.Queue([&](QDialog& shown) {
        auto* tree = Control<QTreeWidget>(shown, CSCCIAttachDialog::kIdTree);
        auto* source = Control<QListWidget>(shown, CSCCIAttachDialog::kIdProjectFiles);
        auto* target = Control<QListWidget>(shown, CSCCIAttachDialog::kIdAttachFiles);
        ASSERT_GT(tree->topLevelItemCount(), 0);
        QTreeWidgetItem* item = tree->topLevelItem(0);
        ASSERT_EQ(item->text(0).toStdString(), "proj\\src");
        tree->setCurrentItem(item);
        EXPECT_EQ(Entries(source), (std::vector<std::string>{"a.c", "b.c"}));
        // Both files are selected, so one Add has to treat a new file and a known one differently
        // in the same pass.
        source->selectAll();
        Control<QPushButton>(shown, CSCCIAttachDialog::kIdAdd)->click();
        // b.c was chosen already, written with "/".
        EXPECT_EQ(Entries(target), (std::vector<std::string>{"proj/src/b.c", "proj\\src\\a.c"}));
        Control<QPushButton>(shown, CSCCIAttachDialog::kIdOk)->click();
    });
    ASSERT_EQ(dialog.DoModal(), CSCCIAttachDialog::kIdOk);
    // One file from before and one new one; b.c was not counted twice.
    EXPECT_EQ(files.GetCount(), 2u);
}

TEST_F(SCCOperationDialogsTest, AttachErrorTextsNameTheProviderAndTheLocation) {
    NBTempFolder folder;
    // The same code can lead to different texts: 110 with no database says that the field is not
    // configured, 110 with an existing folder says that the login failed. Code 116 differs by
    // provider. The markers in angle brackets are filled in below.
    const struct {
        const char* name;
        int32_t kind;
        int32_t code;
        const char* database;
        const char* expectedStart;
    } cases[] = {
        {"no database", kSCCProviderPerforce, 110, "",
         "Could not open the project in the <provider> provider because the project database field "
         "has not yet been configured."},
        {"missing database", kSCCProviderPerforce, 103, "/no/such/place",
         "Could not open the /no/such/place project in the <provider> provider because the project "
         "database file does not exist."},
        {"login", kSCCProviderPerforce, 110, "<folder>",
         "Could not open the <folder> project in the <provider> provider with the specified SCC "
         "username and password."},
        {"parameters", kSCCProviderPerforce, 105, "<folder>",
         "Could not open the <folder> project in the <provider> provider because the connection "
         "parameters are invalid."},
        {"user", kSCCProviderStarTeam, 106, "",
         "Could not open the project in the <provider> provider because the login username is "
         "incorrect."},
        {"password", kSCCProviderStarTeam, 107, "",
         "Could not open the project in the <provider> provider because the login password is "
         "incorrect."},
        {"no paths, told where", kSCCProviderPerforce, 116, "",
         "You have not configured any project paths."},
        {"no paths, others", kSCCProviderStarTeam, 116, "",
         "Files cannot be attached because the project path list cannot be read"},
        {"other codes", kSCCProviderPerforce, 120, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(c.kind);
        CSCCIConfiguration* configuration = controller->GetConfigurationController();
        CUserDisplaySettings settings;
        // The folder marker becomes a folder that exists, so that row gets past the check for a
        // missing database.
        const std::string database =
            std::string(c.database) == "<folder>" ? folder.Root() : c.database;
        settings.SetSccDatabasePath(database.c_str());
        configuration->SetUserSettings(&settings);
        CSCCIResult result;
        result.SetCode(c.code);
        std::string expected = c.expectedStart;
        if (const size_t at = expected.find("<folder>"); at != std::string::npos) {
            // The configuration itself says how it writes the location, so the test does not
            // depend on the temporary path's form. The 8 is the length of the marker, as 10 is for
            // the next one.
            expected.replace(at, 8, configuration->GetLocationText().GetText());
        }
        if (const size_t at = expected.find("<provider>"); at != std::string::npos) {
            expected.replace(at, 10, configuration->GetProviderName().GetText());
        }
        const std::string text =
            CSCCIAttachDialog::AttachErrorText(result, configuration).GetText();
        // An empty expectation needs its own branch: every text starts with the empty string, so
        // the comparison below would pass whatever came back.
        if (expected.empty()) {
            EXPECT_TRUE(text.empty()) << text;
        } else {
            EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
        }
    }
}

// The slow providers' archive list is read while a window says so.
class CSlowArchiveController : public CSCCIMasterController_CmdLineApi {
public:
    // The answer is set by the test, to play a list that is still to be read or one already there.
    bool IsFileListPopulated() override { return m_bPopulated; }
    // Looks for the window at the very moment of the read, the only time it has to be on screen.
    // It reads nothing and reports success.
    bool PopulateSCCArchiveData(bool, CSCCIResult*) override {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "SCCBuildingList" && widget->isVisible()) {
                m_bWindowShownDuringRead = true;
            }
        }
        ++m_nReads;
        return true;
    }
    bool m_bPopulated = false;
    bool m_bWindowShownDuringRead = false;
    int m_nReads = 0;
};

// The rows show that two things have to come together for the window: a kind that counts as slow
// and a list not yet populated. Perforce appears with both answers, and StarTeam is unpopulated
// but gets no window.
TEST_F(SCCOperationDialogsTest, SlowProvidersShowTheBuildingWindowWhileTheListIsRead) {
    const struct {
        int32_t kind;
        bool populated;
        bool window;
    } cases[] = {
        {kSCCProviderPerforce, false, true},  {kSCCProviderPVCS, false, true},
        {kSCCProviderClearCase, false, true}, {kSCCProviderPerforce, true, false},
        {kSCCProviderStarTeam, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ControllerOfKind(c.kind);  // registers the provider's library
        CSlowArchiveController controller;
        // The controller class is the same for every row; only the kind in its configuration
        // changes, so the window must depend on that.
        ASSERT_TRUE(controller.GetConfigurationController()->SetProviderKind(c.kind, true));
        controller.m_bPopulated = c.populated;
        // The constructor alone does the reading, so the dialog is not run here.
        const CSCCIAttachDialog dialog(&controller, nullptr, nullptr);
        // The read is asked for once in every row, even when the list is already populated; only
        // the window is left out then.
        EXPECT_EQ(controller.m_nReads, 1);
        EXPECT_EQ(controller.m_bWindowShownDuringRead, c.window);
        EXPECT_EQ(dialog.ShowedBuildingWindow(), c.window);
        // No such window may remain after the constructor, hidden or visible, or the next row
        // would find it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            EXPECT_NE(widget->objectName().toStdString(), "SCCBuildingList");
        }
    }
}

}  // namespace scc_operation_dialogs_test
