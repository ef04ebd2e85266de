/*
 * Drives the get and history dialogs without a person at the screen. A test queues a function on
 * the scripted modal runner and then calls DoModal; the function receives the running dialog,
 * finds its controls by id, checks or changes them and ends the dialog with a button or reject.
 * Registry access goes to temporary hives and the Shift state comes from an injected query, so
 * both can be set per case. What the dialog returns, keeps and stores is checked after DoModal
 * comes back. The script has to be queued before DoModal, since that call runs it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

#include <memory>
#include <string>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_dialog_base.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scc_get_dialog.h"
#include "client/scc/scc_history_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/keyboard_modifiers.h"
#include "client/widgets/widget_test_input.h"
#include "platform/registry/key_store.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace scc_dialogs_test {

// Must match the value name the get dialog gives its option, because the tests write and read the
// store directly under this name.
constexpr char kGetValue[] = "DisplayGetDialogOnShiftKeyUp";

// The cast gives null when the control has another class, so T has to fit the id; most callers use
// the result without a test.
template <class T>
T* Control(const QWidget& dialog, int32_t id) {
    return qobject_cast<T*>(NBFindControl(&dialog, id));
}

// A controller of the kind, its configuration set for it; the machine hive
// names a library for the kinds that need one.
std::unique_ptr<CSCCIControllerBase> ControllerOfKind(int32_t kind) {
    // CVS and negative kinds skip the registration, as no provider library is set up for them.
    if (kind != kSCCProviderCVS && kind >= 0) {
        CNBKeyStore machine(NBRegHive::kMachine);
        // The lookup has two steps: the installed-providers key maps the provider's name to a
        // second key, and that key holds the library path. Kind 7, for example, gets
        // Software\Provider7. The path is only text for the configuration to find.
        const std::string key = "Software\\Provider" + std::to_string(kind);
        const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kind);
        machine.SetText(kSCCInstalledProvidersKeyPath, name.GetText(), key);
        machine.SetText(key, kSCCServerPathValue, "/usr/lib/provider.so");
    }
    std::unique_ptr<CSCCIControllerBase> controller = NBMakeSCCController(kind);
    if (controller != nullptr) {
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns the controller.
        EXPECT_TRUE(controller->GetConfigurationController()->SetProviderKind(kind, true)) << kind;
    }
    return controller;
}

// Gives each test fresh hives, a Shift state it can choose and a runner for its modal dialogs.
class SCCDialogsTest : public ::testing::Test {
protected:
    // Takes off the query HoldShift installed, which would otherwise go on answering in later
    // tests of the same process.
    void TearDown() override { NBSetKeyboardModifiersQuery({}); }

    CNBKeyStore UserStore() { return CNBKeyStore(NBRegHive::kUser); }
    void HoldShift(bool held) {
        // The state is captured by value, so the answer stays the same until the next HoldShift
        // call.
        NBSetKeyboardModifiersQuery([held] { return held ? Qt::ShiftModifier : Qt::NoModifier; });
    }

    // Declared first because the two variables below take their paths from it; members are
    // destroyed in reverse order, so the folder also outlasts them.
    NBTempFolder m_hive;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_hive.Path("user")};
    NBScopedEnv m_machine{kNBRegistryMachineEnv, m_hive.Path("machine")};
    CNBScriptedModalRunner m_runner;
};

// The cases cover both halves of ShouldShow: the stored number alone, where a missing value counts
// as 1 and 2 counts as 0, and Shift held over a stored 0.
TEST_F(SCCDialogsTest, TheShiftKeyOptionDecidesWhetherTheDialogShows) {
    const struct {
        const char* name;
        bool stored;
        uint32_t value;
        bool shift;
        bool shows;
    } cases[] = {
        {"missing", false, 0, false, true},  {"one", true, 1, false, true},
        {"two", true, 2, false, false},      {"zero", true, 0, false, false},
        {"zero_shift", true, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNBKeyStore store = UserStore();
        // All cases share one hive, so the value of the case before has to go or "missing" would
        // depend on the order of the table.
        store.DeleteValue(kSCCClientKeyPath, kGetValue);
        if (c.stored) {
            ASSERT_TRUE(store.SetDword(kSCCClientKeyPath, kGetValue, c.value));
        }
        HoldShift(c.shift);
        // Constructed after the store is prepared, because the option reads its value in the
        // constructor and ShouldShow does not read it again.
        const CSCCIGetDialog dialog(nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(dialog.ShouldShow(), c.shows);
    }
    // A value of another type reads as missing.
    UserStore().SetText(kSCCClientKeyPath, kGetValue, "0");
    HoldShift(false);
    // Asks for the option alone, without the Shift state. The stored text is "0", so a conversion
    // to a number would give false; true shows that the default was kept.
    EXPECT_TRUE(CSCCIGetDialog(nullptr, nullptr, 0, nullptr).GetDisplayOnShiftKeyUp());
}

// Without an option object the setter has nothing to write to, and the getter goes on answering
// true even after being told false.
TEST_F(SCCDialogsTest, WithoutARegistryPlaceTheDialogAlwaysShowsAndWritesNothing) {
    CSCCIDialogWithShiftKeySupport dialog("", "DisplayGetDialogOnShiftKeyUp", 0, nullptr, nullptr,
                                          nullptr, 0, nullptr);
    EXPECT_EQ(dialog.GetShiftKeyOption(), nullptr);
    dialog.SetDisplayOnShiftKeyUp(false);
    EXPECT_TRUE(dialog.GetDisplayOnShiftKeyUp());
    // The user hive is new for this test, so a key found here could only come from the setter call
    // above.
    EXPECT_FALSE(UserStore().KeyExists(kSCCClientKeyPath));
}

// Runs the dialog twice against the same store: OK first, then Cancel with different input, so the
// second half can show that the first result survives.
TEST_F(SCCDialogsTest, GetDialogOkWritesTheCheckBoxPathAndWritableAndCancelNothing) {
    std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kSCCProviderBrasswick);
    m_runner.Queue([](QDialog& dialog) {
        // The check box is the inverse of the stored flag: checked means only with Shift, which is
        // written as 0.
        Control<QCheckBox>(dialog, CSCCIGetDialog::kIdShiftKeyOnly)->setChecked(true);
        // The spaces around the path are there to be trimmed; GetPath is expected to give
        // /work/wc.
        Control<QLineEdit>(dialog, CSCCIGetDialog::kIdPath)->setText("  /work/wc  ");
        Control<QCheckBox>(dialog, CSCCIGetDialog::kIdMakeWritable)->setChecked(true);
        Control<QPushButton>(dialog, CSCCIGetDialog::kIdOk)->click();
    });
    CSCCIGetDialog dialog(nullptr, controller.get(), 0, nullptr);
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetPath(), CNBString("/work/wc"));
    EXPECT_TRUE(dialog.GetMakeWritable());
    // Starts at 7, a number the dialog does not write, so the 0 checked below must have come from
    // the store.
    uint32_t value = 7;
    ASSERT_TRUE(UserStore().GetDword(kSCCClientKeyPath, kGetValue, value));
    EXPECT_EQ(value, 0U);
    // The next operation without Shift runs with the dialog's defaults.
    HoldShift(false);
    EXPECT_FALSE(CSCCIGetDialog(nullptr, controller.get(), 0, nullptr).ShouldShow());

    m_runner.Queue([](QDialog& dialog) {
        // Clearing the box would store 1 if it were accepted, so the 0 read at the end proves that
        // Cancel wrote nothing.
        Control<QCheckBox>(dialog, CSCCIGetDialog::kIdShiftKeyOnly)->setChecked(false);
        Control<QPushButton>(dialog, CSCCIGetDialog::kIdCancel)->click();
    });
    CSCCIGetDialog cancelled(nullptr, controller.get(), 0, nullptr);
    cancelled.SetPath("/kept");
    EXPECT_EQ(cancelled.DoModal(), 2);
    EXPECT_EQ(cancelled.GetPath(), CNBString("/kept"));
    ASSERT_TRUE(UserStore().GetDword(kSCCClientKeyPath, kGetValue, value));
    EXPECT_EQ(value, 0U);
}

// Each row gives what the dialog offers for one kind: its caption, whether the folder can be
// changed, and whether the writable box is shown and whether it is locked. CVS is the one row with
// a locked box, which must then also be checked.
TEST_F(SCCDialogsTest, GetDialogFollowsTheProviderKind) {
    const struct {
        int32_t kind;
        const char* caption;
        bool pathChosen;
        bool writableShown;
        bool writableFixed;
    } cases[] = {
        {kSCCProviderSourceSafe, "Get File(s)", true, true, false},
        {kSCCProviderSourceOffSite, "Get File(s)", false, false, false},
        {kSCCProviderPerforce, "Sync File(s) to Head Revision", false, true, false},
        {kSCCProviderCVS, "Check out File(s)", false, true, true},
        {kSCCProviderStarTeam, "Check out File(s)", false, true, false},
        {kSCCProviderBrasswick, "Get File(s)", true, true, false},
        {kSCCProviderClearCase, "Update File(s)", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(c.kind);
        // Checked after DoModal, because the expectations inside the script would pass unnoticed
        // if the script never ran.
        bool ran = false;
        m_runner.Queue([&](QDialog& dialog) {
            ran = true;
            EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
            auto* path = Control<QLineEdit>(dialog, CSCCIGetDialog::kIdPath);
            // A fixed folder is read-only but still displayed, so the preset text is expected for
            // every kind.
            EXPECT_EQ(path->isReadOnly(), !c.pathChosen);
            EXPECT_EQ(path->text().toStdString(), "/preset");
            EXPECT_EQ(Control<QPushButton>(dialog, CSCCIGetDialog::kIdBrowse)->isEnabled(),
                      c.pathChosen);
            auto* writable = Control<QCheckBox>(dialog, CSCCIGetDialog::kIdMakeWritable);
            // Visibility has to be checked inside the script: isVisible is true only while the
            // dialog itself is on screen.
            EXPECT_EQ(writable->isVisible(), c.writableShown);
            EXPECT_EQ(!writable->isEnabled(), c.writableFixed);
            if (c.writableFixed) {
                EXPECT_TRUE(writable->isChecked());
            }
            // The creator's flag says no get options: no Advanced.
            EXPECT_FALSE(Control<QPushButton>(dialog, CSCCIGetDialog::kIdAdvanced)->isVisible());
            Control<QPushButton>(dialog, CSCCIGetDialog::kIdOk)->click();
        });
        CSCCIGetDialog dialog(nullptr, controller.get(), 0, nullptr);
        dialog.SetPath("/preset");
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_TRUE(ran);
        // The script never touches the box, so the result is true just where the kind forces it;
        // the other kinds keep it unchecked.
        EXPECT_EQ(dialog.GetMakeWritable(), c.writableFixed);
    }
}

// Follows two requests out of the dialog to the desktop services, where the recorder stands in:
// Browse gets the queued folder as its answer, and F1 leaves a help topic to be read afterwards.
TEST_F(SCCDialogsTest, GetDialogBrowsesThroughTheDesktopAndF1OpensItsHelpTopic) {
    std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kSCCProviderSourceSafe);
    CNBDesktopServicesRecorder desktop;
    desktop.QueueFileName("/chosen/folder");
    m_runner.Queue([](QDialog& dialog) {
        // The creator's flag: the provider has get options.
        EXPECT_TRUE(Control<QPushButton>(dialog, CSCCIGetDialog::kIdAdvanced)->isVisible());
        Control<QPushButton>(dialog, CSCCIGetDialog::kIdBrowse)->click();
        // The key goes to the dialog itself, which is where keyPressEvent handles F1 and asks for
        // the topic.
        nb_widget_input::KeyClick(&dialog, Qt::Key_F1);
        Control<QPushButton>(dialog, CSCCIGetDialog::kIdOk)->click();
    });
    // The third argument is 1 here, in contrast to the other get dialog tests, and that makes the
    // Advanced button visible.
    CSCCIGetDialog dialog(nullptr, controller.get(), 1, nullptr);
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetPath(), CNBString("/chosen/folder"));
    // ASSERT stops the test on an empty list, as front() below needs an element.
    ASSERT_EQ(desktop.m_helpTopics.size(), 1u);
    EXPECT_EQ(desktop.m_helpTopics.front().toStdString(), "SCC_get.html");
}

// Runs the same two rows under three kinds, since the kind decides the columns: Perforce adds the
// action as a fourth, while the other two show version, user and date.
TEST_F(SCCDialogsTest, HistoryDialogListsTheRowsAndShowsTheSelectedComment) {
    for (const int32_t kind : {kSCCProviderCVS, kSCCProviderSourceOffSite, kSCCProviderPerforce}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kind);
        CSCCIHistoryDialog dialog("src/a.c", controller.get(), nullptr);
        // The comment spans two lines so that the text box is seen to keep the line break.
        dialog.AddRow("1.2", "ann", "2026-05-02 10:00:00 +0000", "Checked in", "second\nline");
        dialog.AddRow("1.1", "bob", "2026-05-01 09:00:00 +0000", "Added", "first");
        m_runner.Queue([&](QDialog& shown) {
            EXPECT_EQ(shown.windowTitle().toStdString(), "File History: src/a.c");
            auto* list = Control<CHistoryListCtrl>(shown, CSCCIHistoryDialog::kIdRevisionList);
            auto* comments = Control<QPlainTextEdit>(shown, CSCCIHistoryDialog::kIdComments);
            ASSERT_NE(list, nullptr);
            ASSERT_NE(comments, nullptr);
            const bool threeColumns = kind != kSCCProviderPerforce;
            EXPECT_EQ(list->GetColumnCount(), threeColumns ? 3 : 4);
            ASSERT_EQ(list->GetItemCount(), 2);
            EXPECT_EQ(list->GetItemText(0, 0), CNBString("1.2"));
            EXPECT_EQ(list->GetItemText(1, 1), CNBString("bob"));
            EXPECT_EQ(list->GetItemText(1, 2), CNBString("2026-05-01 09:00:00 +0000"));
            if (!threeColumns) {
                EXPECT_EQ(list->GetItemText(0, 3), CNBString("Checked in"));
            }
            // No row is selected when the dialog opens, so there is no comment to show yet.
            EXPECT_TRUE(comments->toPlainText().isEmpty());
            list->setCurrentIndex(list->model()->index(0, 0));
            EXPECT_EQ(comments->toPlainText().toStdString(), "second\nline");
            list->setCurrentIndex(list->model()->index(1, 0));
            EXPECT_EQ(comments->toPlainText().toStdString(), "first");
            // In Qt this leaves the current index where it is, so the emptied box shows that the
            // comment follows the selection and not the current row.
            list->clearSelection();
            EXPECT_TRUE(comments->toPlainText().isEmpty());
            Control<QPushButton>(shown, CSCCIHistoryDialog::kIdClose)->click();
        });
        EXPECT_EQ(dialog.DoModal(), 2);
    }
}

// Resizes far beyond both limits and compares positions with those at the start. The dialog has no
// controller and no rows here, so the layout must not depend on either.
TEST_F(SCCDialogsTest, HistoryDialogStaysWithinItsSizesAndItsControlsFollowTheEdges) {
    CSCCIHistoryDialog dialog("a.c", nullptr, nullptr);
    m_runner.Queue([](QDialog& shown) {
        auto* list = Control<QWidget>(shown, CSCCIHistoryDialog::kIdRevisionList);
        auto* comments = Control<QWidget>(shown, CSCCIHistoryDialog::kIdComments);
        auto* close = Control<QWidget>(shown, CSCCIHistoryDialog::kIdClose);
        EXPECT_EQ(
            Control<CHistoryListCtrl>(shown, CSCCIHistoryDialog::kIdRevisionList)->GetItemCount(),
            0);
        // The start positions are taken before the first resize; the expected offsets count from
        // the minimum size, so the dialog has to open at that size.
        const QRect listBefore = list->geometry();
        const QRect commentsBefore = comments->geometry();
        const int closeRight = shown.width() - close->geometry().right();
        const int closeBottom = shown.height() - close->geometry().bottom();
        shown.resize(2000, 2000);
        EXPECT_EQ(shown.size(),
                  QSize(CSCCIHistoryDialog::kMaxWidth, CSCCIHistoryDialog::kMaxHeight));
        const int dx = CSCCIHistoryDialog::kMaxWidth - CSCCIHistoryDialog::kMinWidth;
        const int dy = CSCCIHistoryDialog::kMaxHeight - CSCCIHistoryDialog::kMinHeight;
        // The list keeps its top left corner and takes all the extra width and height.
        EXPECT_EQ(list->geometry(), listBefore.adjusted(0, 0, dx, dy));
        // The top and the bottom both move by dy, so the comment box slides down at its old height
        // and only grows wider.
        EXPECT_EQ(comments->geometry(), commentsBefore.adjusted(0, dy, dx, dy));
        EXPECT_EQ(shown.width() - close->geometry().right(), closeRight);
        EXPECT_EQ(shown.height() - close->geometry().bottom(), closeBottom);
        shown.resize(10, 10);
        EXPECT_EQ(shown.size(),
                  QSize(CSCCIHistoryDialog::kMinWidth, CSCCIHistoryDialog::kMinHeight));
        // Ends the dialog without a button; the result is 2, the same as for Close.
        shown.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
}

}  // namespace scc_dialogs_test
