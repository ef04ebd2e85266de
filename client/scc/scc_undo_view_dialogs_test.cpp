/*
 * Drives the undo, view and local-path dialogs through their real controls and checks the answers
 * they return and the registry values they leave behind. A test queues a step on the scripted
 * modal runner, then calls DoModal, which hands the shown dialog to that step; the step inspects
 * it, edits it and ends it with a click, a key or reject. The fixture points both registry hives
 * into a temporary folder, so dialogs, controllers and checks share one private store. Steps must
 * be queued before the DoModal that uses them and in the same order as the dialogs run.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scc_result.h"
#include "client/scc/scc_undo_dialog.h"
#include "client/scc/scc_view_dialog.h"
#include "client/scc/scc_view_path_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/layout_check.h"
#include "client/widgets/message_box_recorder.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_scc_provider.h"

namespace scc_undo_view_dialogs_test {

// These names are spelled out here instead of taken from the dialog classes. Renaming a value in a
// dialog therefore fails these tests, just as it would orphan the settings users already have
// stored.
constexpr char kUndoValue[] = "DisplayUnCheckoutDialogOnShiftKeyUp";
constexpr char kViewValue[] = "DisplayViewConfirmationDialogOnShiftKeyUp";
constexpr char kViewOption[] = "DefaultViewOption";

// Looks a control up by its template id. The cast gives null if the widget is of another type, so
// T must be a base of, or the same as, the class the dialog really creates; QComboBox works for a
// CNBComboBox.
template <class T>
T* Control(const QWidget& dialog, int32_t id) {
    return qobject_cast<T*>(NBFindControl(&dialog, id));
}

// Gives each test an empty registry, a way to read it back and a modal runner that replaces user
// input.
class SCCUndoViewDialogsTest : public ::testing::Test {
protected:
    CNBKeyStore UserStore() { return CNBKeyStore(NBRegHive::kUser); }
    // Opens the store anew on each call, so it sees what a dialog has written since the last one.
    // The number is assigned even when the value is missing, so callers check the result first.
    bool Stored(const char* value, uint32_t* number = nullptr) {
        uint32_t read = 0;
        const bool found = UserStore().GetDword(kSCCClientKeyPath, value, read);
        if (number != nullptr) {
            *number = read;
        }
        return found;
    }

    // A controller of the kind; the machine hive names a library for the
    // kinds that need one.
    std::unique_ptr<CSCCIControllerBase> ControllerOfKind(int32_t kind) {
        // CVS works without a provider library. For the other kinds the test library is registered
        // in the machine hive under the provider's name, and this has to happen before the
        // controller is made.
        if (kind != kSCCProviderCVS) {
            const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kind);
            EXPECT_TRUE(CNBTestSccProvider::Register(m_hive.Path("machine"), name.GetText(),
                                                     NB_TEST_SCC_PROVIDER));
        }
        // The factory's result may be null, which is passed on for the caller to check.
        std::unique_ptr<CSCCIControllerBase> controller = NBMakeSCCController(kind);
        if (controller != nullptr) {
            EXPECT_TRUE(controller->GetConfigurationController()->SetProviderKind(kind, true));
        }
        return controller;
    }

    // The folder is declared first because the two environment members take their paths from it.
    // Members are destroyed in reverse order, so the environment overrides go away before the
    // folder does.
    NBTempFolder m_hive;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_hive.Path("user")};
    NBScopedEnv m_machine{kNBRegistryMachineEnv, m_hive.Path("machine")};
    CNBScriptedModalRunner m_runner;
};

// Keeps the order of the entries, so one comparison covers texts, count and order.
std::vector<std::string> ComboTexts(const QComboBox& combo) {
    std::vector<std::string> texts;
    for (int index = 0; index < combo.count(); ++index) {
        texts.push_back(combo.itemText(index).toStdString());
    }
    return texts;
}

// ---- undo check-out

TEST_F(SCCUndoViewDialogsTest, UndoDialogOffersTheLocalFileChoicesOfTheProvider) {
    using Texts = std::vector<std::string>;
    // Perforce has no "Delete" and ClearCase has just "Replace"; the other kinds in the table
    // offer this full list.
    const Texts all{"Replace", "Leave", "Delete"};
    const struct {
        int32_t kind;
        const char* caption;
        Texts options;
    } cases[] = {
        {kSCCProviderSourceSafe, "Undo Check out", all},
        {kSCCProviderPerforce, "Revert File(s)", {"Replace", "Leave"}},
        {kSCCProviderCVS, "Undo Check out", all},
        {kSCCProviderStarTeam, "Unlock File(s)", all},
        {kSCCProviderBrasswick, "Undo Check out", all},
        {kSCCProviderClearCase, "Undo Check out", {"Replace"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(c.kind);
        ASSERT_NE(controller, nullptr);
        // The step captures the case by reference, which holds because DoModal runs it within the
        // same loop pass.
        m_runner.Queue([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
            auto* combo = Control<QComboBox>(dialog, CSCCIUnCheckoutDialog::kIdLocalFile);
            // A failed ASSERT inside a step leaves the lambda only, not the test, so the code
            // after DoModal still runs.
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(ComboTexts(*combo), c.options);
            EXPECT_EQ(combo->currentIndex(), 0);
            EXPECT_FALSE(combo->isEditable());
            EXPECT_FALSE(
                Control<QPushButton>(dialog, CSCCIUnCheckoutDialog::kIdAdvanced)->isVisible());
            // Nothing stored yet: the dialog shows every time, the box is clear.
            EXPECT_FALSE(
                Control<QCheckBox>(dialog, CSCCIUnCheckoutDialog::kIdShiftKeyOnly)->isChecked());
            // Picks the last entry, which differs by provider and so shows that the text is mapped
            // correctly.
            combo->setCurrentIndex(combo->count() - 1);
            Control<QPushButton>(dialog, CSCCIUnCheckoutDialog::kIdOk)->click();
        });
        CSCCIUnCheckoutDialog dialog(nullptr, controller.get(), false, nullptr);
        ASSERT_EQ(dialog.DoModal(), 1);
        // The last position equals the option value: three entries give 2 (delete), Perforce's two
        // give 1 (leave) and ClearCase's one gives 0 (replace).
        EXPECT_EQ(dialog.GetUndoOption(), static_cast<int32_t>(c.options.size()) - 1);
    }
}

// Runs three dialogs against one store: a cancelled one, a confirmed one, and one that must pick
// up what the second stored.
TEST_F(SCCUndoViewDialogsTest, UndoDialogOkStoresItsCheckBoxAndCancelNothing) {
    std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kSCCProviderCVS);
    m_runner.Queue([](QDialog& dialog) {
        Control<QComboBox>(dialog, CSCCIUnCheckoutDialog::kIdLocalFile)->setCurrentIndex(1);
        Control<QCheckBox>(dialog, CSCCIUnCheckoutDialog::kIdShiftKeyOnly)->setChecked(true);
        Control<QPushButton>(dialog, CSCCIUnCheckoutDialog::kIdCancel)->click();
    });
    CSCCIUnCheckoutDialog cancelled(nullptr, controller.get(), false, nullptr);
    EXPECT_EQ(cancelled.DoModal(), 2);
    // Although "Leave" was selected, the option is assigned in OnOk alone, so Cancel leaves the
    // initial value.
    EXPECT_EQ(cancelled.GetUndoOption(), CSCCIUnCheckoutDialog::kUndoReplace);
    EXPECT_FALSE(Stored(kUndoValue));

    m_runner.Queue([](QDialog& dialog) {
        Control<QComboBox>(dialog, CSCCIUnCheckoutDialog::kIdLocalFile)->setCurrentIndex(1);
        Control<QCheckBox>(dialog, CSCCIUnCheckoutDialog::kIdShiftKeyOnly)->setChecked(true);
        Control<QPushButton>(dialog, CSCCIUnCheckoutDialog::kIdOk)->click();
    });
    CSCCIUnCheckoutDialog dialog(nullptr, controller.get(), false, nullptr);
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetUndoOption(), CSCCIUnCheckoutDialog::kUndoLeave);
    uint32_t value = 7;
    ASSERT_TRUE(Stored(kUndoValue, &value));
    // The ticked box is stored inverted: tick, display flag false, value 0.
    EXPECT_EQ(value, 0U);

    // The next dialog starts at "Replace" again, its box showing the stored flag.
    CSCCIUnCheckoutDialog next(nullptr, controller.get(), false, nullptr);
    // The flag is already readable after construction, before DoModal, which is what lets a caller
    // decide whether to show the dialog at all.
    EXPECT_FALSE(next.GetDisplayOnShiftKeyUp());
    EXPECT_EQ(next.GetUndoOption(), CSCCIUnCheckoutDialog::kUndoReplace);
    m_runner.Queue([](QDialog& dialog) {
        EXPECT_TRUE(
            Control<QCheckBox>(dialog, CSCCIUnCheckoutDialog::kIdShiftKeyOnly)->isChecked());
        EXPECT_EQ(Control<QComboBox>(dialog, CSCCIUnCheckoutDialog::kIdLocalFile)->currentIndex(),
                  0);
        // Clearing the box reverses the mapping, so OK stores 1.
        Control<QCheckBox>(dialog, CSCCIUnCheckoutDialog::kIdShiftKeyOnly)->setChecked(false);
        Control<QPushButton>(dialog, CSCCIUnCheckoutDialog::kIdOk)->click();
    });
    ASSERT_EQ(next.DoModal(), 1);
    ASSERT_TRUE(Stored(kUndoValue, &value));
    EXPECT_EQ(value, 1U);
}

// Counts the library's options calls to show that Advanced reaches the provider once per click, by
// either controller class, and not at all for CVS.
TEST_F(SCCUndoViewDialogsTest, UndoDialogAdvancedAsksTheProviderForItsUndoOptions) {
    NBTempFolder work;
    CNBTestSccProvider provider(NB_TEST_SCC_PROVIDER);
    CNBMessageBoxRecorder boxes;
    // Settings and paths are handed to each configuration by address, so they live outside the
    // loop and outlast the controllers made in it.
    CUserDisplaySettings settings;
    settings.SetSccUserName("alice");
    settings.SetSccDatabasePath(work.Path("db").c_str());
    SCCIProjectPathRecordList paths;
    auto path = std::make_unique<SCCIProjectPathRecord>();
    path->SetProjectPath("main::/src");
    // The list takes ownership of the record; path is null after the move.
    paths.Append(std::move(path));
    // The provider-library controller and the Brasswick one each reach the
    // library through their own options call.
    for (const int32_t kind : {kSCCProviderStarTeam, kSCCProviderBrasswick}) {
        SCOPED_TRACE(kind);
        provider.Reset();
        std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kind);
        CSCCIConfiguration* configuration = controller->GetConfigurationController();
        configuration->SetUserSettings(&settings);
        configuration->SetProjectPaths(&paths);
        // The two kinds take differently shaped project names; the Brasswick one ends in the same
        // main::/src as the path record above.
        configuration->SetProjectName(kind == kSCCProviderBrasswick ? "scm.test:7300::main::/src"
                                                                    : "$/Proj");
        CSCCIResult result;
        ASSERT_TRUE(controller->OpenProject(nullptr, &result)) << result.GetMessage().GetText();
        // The baseline is taken after OpenProject, so an options call made while opening would not
        // be counted as the click's.
        const int32_t before = provider.CallCount("SccGetCommandOptions");
        m_runner.Queue([](QDialog& dialog) {
            auto* advanced = Control<QPushButton>(dialog, CSCCIUnCheckoutDialog::kIdAdvanced);
            // The button shows because the dialog below is built with supportsCommandOptions set
            // to true.
            ASSERT_TRUE(advanced->isVisible());
            advanced->click();
            Control<QPushButton>(dialog, CSCCIUnCheckoutDialog::kIdCancel)->click();
        });
        CSCCIUnCheckoutDialog dialog(nullptr, controller.get(), true, nullptr);
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_EQ(provider.CallCount("SccGetCommandOptions"), before + 1);
        // The recorded command number 3 tells the undo command's options apart from those of
        // another command.
        EXPECT_NE(provider.LastCall("SccGetCommandOptions").find("command=3"), std::string::npos)
            << provider.LastCall("SccGetCommandOptions");
    }

    // Without a provider library behind the controller Advanced does nothing.
    provider.Reset();
    std::unique_ptr<CSCCIControllerBase> cvs = ControllerOfKind(kSCCProviderCVS);
    m_runner.Queue([](QDialog& shown) {
        Control<QPushButton>(shown, CSCCIUnCheckoutDialog::kIdAdvanced)->click();
        Control<QPushButton>(shown, CSCCIUnCheckoutDialog::kIdOk)->click();
    });
    // The flag is true here as well, so the button is offered, but the CVS controller fails the
    // cast in OnAdvanced. The dialog carries on and OK still returns 1.
    CSCCIUnCheckoutDialog plain(nullptr, cvs.get(), true, nullptr);
    EXPECT_EQ(plain.DoModal(), 1);
    EXPECT_EQ(provider.CallCount("SccGetCommandOptions"), 0);
    // An unused step would mean that a dialog never ran and its checks were skipped without a
    // failure.
    EXPECT_TRUE(m_runner.AllStepsTaken());
}

// Measures the three dialogs while they are shown, since the layout check works on the live
// widgets; each fault is reported on its own, so one run lists them all.
TEST_F(SCCUndoViewDialogsTest, EveryDialogHoldsItsTexts) {
    std::unique_ptr<CSCCIControllerBase> controller = ControllerOfKind(kSCCProviderPerforce);
    const auto check = [](QDialog& shown) {
        for (const NBLayoutFault& fault : NBCheckLayout(shown)) {
            ADD_FAILURE() << shown.windowTitle().toStdString() << ": "
                          << NBDescribeLayoutFault(fault).toStdString();
        }
        // Ends the modal run; without it DoModal would have nothing to close the dialog.
        shown.reject();
    };
    for (int i = 0; i < 3; ++i) {
        m_runner.Queue(check);
    }
    // Passing true makes Advanced visible, so its text is checked too.
    CSCCIUnCheckoutDialog(nullptr, controller.get(), true, nullptr).DoModal();
    CSCCIViewDialog(false, nullptr).DoModal();
    CSCCIViewPathPromptDialog(nullptr).DoModal();
    EXPECT_TRUE(m_runner.AllStepsTaken());
}

// Presses F1 once in each dialog and compares the recorded topics in order.
TEST_F(SCCUndoViewDialogsTest, F1OpensEachDialogsHelpTopic) {
    CNBDesktopServicesRecorder desktop;
    const auto pressF1 = [](QDialog& shown) {
        nb_widget_input::KeyClick(&shown, Qt::Key_F1);
        shown.reject();
    };
    m_runner.Queue(pressF1);
    m_runner.Queue(pressF1);
    m_runner.Queue(pressF1);
    // Built without a controller, so the provider-kind lookup in the constructor and in InitDialog
    // has to accept null.
    CSCCIUnCheckoutDialog undo(nullptr, nullptr, false, nullptr);
    undo.DoModal();
    CSCCIViewDialog view(false, nullptr);
    view.DoModal();
    // The path prompt has no topic.
    CSCCIViewPathPromptDialog prompt(nullptr);
    prompt.DoModal();
    std::vector<std::string> topics;
    for (const QString& topic : desktop.m_helpTopics) {
        topics.push_back(topic.toStdString());
    }
    // Three key presses but two topics: equality also proves that the path prompt opened none.
    EXPECT_EQ(topics, (std::vector<std::string>{"SCC_undo.html", "SCC_detach.html"}));
}

// ---- view

TEST_F(SCCUndoViewDialogsTest, ViewDialogStartsFromTheStoredChoiceExceptForABinaryFile) {
    // In the table, value is what gets seeded when stored is true, option is the answer expected
    // before the dialog runs, and viewerChecked is the radio expected once it is shown.
    const struct {
        const char* name;
        bool binary;
        bool stored;
        uint32_t value;
        int32_t option;
        bool viewerChecked;
    } cases[] = {
        {"text_nothing_stored", false, false, 0, 0, false},
        {"text_viewer", false, true, 1, 1, true},
        {"text_application", false, true, 2, 2, false},
        {"binary_nothing_stored", true, false, 0, 2, false},
        {"binary_viewer_stored", true, true, 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // OK in the previous pass left a value behind; without this the "nothing stored" cases
        // would start from it.
        UserStore().DeleteValue(kSCCClientKeyPath, kViewOption);
        if (c.stored) {
            ASSERT_TRUE(UserStore().SetDword(kSCCClientKeyPath, kViewOption, c.value));
        }
        // The answer the caller uses when the dialog is not shown.
        CSCCIViewDialog dialog(c.binary, nullptr);
        EXPECT_EQ(dialog.GetViewOption(), c.option);
        m_runner.Queue([&](QDialog& shown) {
            EXPECT_EQ(shown.windowTitle().toStdString(), "View File");
            auto* viewer = Control<QRadioButton>(shown, CSCCIViewDialog::kIdViewer);
            auto* application = Control<QRadioButton>(shown, CSCCIViewDialog::kIdRegisteredApp);
            // A binary file cannot be sent to the text viewer, so that radio is disabled whatever
            // is stored.
            EXPECT_EQ(viewer->isEnabled(), !c.binary);
            EXPECT_EQ(viewer->isChecked(), c.viewerChecked);
            EXPECT_EQ(application->isChecked(), !c.viewerChecked);
            Control<QPushButton>(shown, CSCCIViewDialog::kIdOk)->click();
        });
        ASSERT_EQ(dialog.DoModal(), 1);
        // OK stores what was selected, the application when nothing was stored.
        const int32_t chosen = c.viewerChecked ? 1 : 2;
        EXPECT_EQ(dialog.GetViewOption(), chosen);
        uint32_t value = 0;
        ASSERT_TRUE(Stored(kViewOption, &value));
        // For binary_viewer_stored the seeded 1 is ignored and OK overwrites it with 2; for
        // text_nothing_stored the option goes from 0 to 2.
        EXPECT_EQ(value, static_cast<uint32_t>(chosen));
    }
}

// Cancels, confirms, then escapes, checking the store after each to show that OK alone writes to
// it.
TEST_F(SCCUndoViewDialogsTest, ViewDialogOkStoresChoiceAndFlagAndCancelWritesNothing) {
    m_runner.Queue([](QDialog& shown) {
        Control<QRadioButton>(shown, CSCCIViewDialog::kIdViewer)->setChecked(true);
        Control<QCheckBox>(shown, CSCCIViewDialog::kIdShiftKeyOnly)->setChecked(true);
        Control<QPushButton>(shown, CSCCIViewDialog::kIdCancel)->click();
    });
    CSCCIViewDialog cancelled(false, nullptr);
    EXPECT_EQ(cancelled.DoModal(), 2);
    // Cancel replaces the answer with kViewNone, so the caller cannot mistake the selected viewer
    // for a choice.
    EXPECT_EQ(cancelled.GetViewOption(), CSCCIViewDialog::kViewNone);
    EXPECT_FALSE(Stored(kViewValue));
    EXPECT_FALSE(Stored(kViewOption));
    // Still shown every time: a cancelled tick does not hide the dialog.
    EXPECT_TRUE(CSCCIViewDialog(false, nullptr).GetDisplayOnShiftKeyUp());

    m_runner.Queue([](QDialog& shown) {
        Control<QRadioButton>(shown, CSCCIViewDialog::kIdViewer)->setChecked(true);
        Control<QCheckBox>(shown, CSCCIViewDialog::kIdShiftKeyOnly)->setChecked(true);
        Control<QPushButton>(shown, CSCCIViewDialog::kIdOk)->click();
    });
    CSCCIViewDialog dialog(false, nullptr);
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetViewOption(), CSCCIViewDialog::kViewViewer);
    uint32_t value = 7;
    ASSERT_TRUE(Stored(kViewValue, &value));
    EXPECT_EQ(value, 0U);
    ASSERT_TRUE(Stored(kViewOption, &value));
    EXPECT_EQ(value, 1U);

    // Escape is Cancel too, and leaves the stored choice as it was.
    CSCCIViewDialog escaped(false, nullptr);
    EXPECT_EQ(escaped.GetViewOption(), CSCCIViewDialog::kViewViewer);
    m_runner.Queue([](QDialog& shown) {
        // The tick comes from the 0 stored by the previous dialog.
        EXPECT_TRUE(Control<QCheckBox>(shown, CSCCIViewDialog::kIdShiftKeyOnly)->isChecked());
        Control<QRadioButton>(shown, CSCCIViewDialog::kIdRegisteredApp)->setChecked(true);
        nb_widget_input::KeyClick(&shown, Qt::Key_Escape);
    });
    EXPECT_EQ(escaped.DoModal(), 2);
    // The answer is cleared for this dialog alone; the stored 1 checked below is still there for
    // the next one.
    EXPECT_EQ(escaped.GetViewOption(), CSCCIViewDialog::kViewNone);
    ASSERT_TRUE(Stored(kViewOption, &value));
    EXPECT_EQ(value, 1U);
}

// ---- local path prompt

TEST_F(SCCUndoViewDialogsTest, PathPromptEnablesOkOnlyForAPathAndReturnsItTrimmed) {
    // Blanks and tabs alone count as no path, while blanks around or inside a real path leave OK
    // enabled.
    const struct {
        const char* typed;
        bool okEnabled;
    } cases[] = {{"", false}, {"   ", false}, {" \t ", false}, {"x", true}, {"  /w c  ", true}};
    m_runner.Queue([&](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), "Please provide local path");
        auto* edit = Control<QLineEdit>(shown, CSCCIViewPathPromptDialog::kIdPath);
        auto* ok = Control<QPushButton>(shown, CSCCIViewPathPromptDialog::kIdOk);
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_FALSE(ok->isEnabled());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            edit->setText(c.typed);
            EXPECT_EQ(ok->isEnabled(), c.okEnabled);
        }
        edit->setText("   ");
        // Enter does not get past a disabled OK.
        nb_widget_input::KeyClick(edit, Qt::Key_Return);
        // Still being visible shows that Return neither accepted nor closed the dialog.
        EXPECT_TRUE(shown.isVisible());
        edit->setText("  /home/ann/work/src  ");
        ok->click();
    });
    CSCCIViewPathPromptDialog dialog(nullptr);
    EXPECT_TRUE(dialog.GetLocalPath().IsEmpty());
    ASSERT_EQ(dialog.DoModal(), 1);
    // The blanks at both ends are gone from the returned path.
    EXPECT_EQ(dialog.GetLocalPath(), CNBString("/home/ann/work/src"));
}

TEST_F(SCCUndoViewDialogsTest, PathPromptBrowsesForAFolderAndCancelReturnsNothing) {
    CNBDesktopServicesRecorder desktop;
    // The queued names answer the two Browse clicks in order; the empty one plays a browser that
    // was cancelled.
    desktop.QueueFileName("");
    desktop.QueueFileName("/chosen/folder");
    m_runner.Queue([](QDialog& shown) {
        auto* edit = Control<QLineEdit>(shown, CSCCIViewPathPromptDialog::kIdPath);
        auto* browse = Control<QPushButton>(shown, CSCCIViewPathPromptDialog::kIdBrowse);
        edit->setText("typed");
        browse->click();  // the browser cancelled: the text stays
        EXPECT_EQ(edit->text().toStdString(), "typed");
        browse->click();
        EXPECT_EQ(edit->text().toStdString(), "/chosen/folder");
        // Text set by browsing enables OK just as typed text does.
        EXPECT_TRUE(Control<QPushButton>(shown, CSCCIViewPathPromptDialog::kIdOk)->isEnabled());
        Control<QPushButton>(shown, CSCCIViewPathPromptDialog::kIdCancel)->click();
    });
    CSCCIViewPathPromptDialog dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), 2);
    // The chosen folder was in the edit box, yet Cancel must not hand it to the caller.
    EXPECT_TRUE(dialog.GetLocalPath().IsEmpty());
    EXPECT_TRUE(m_runner.AllStepsTaken());
}

}  // namespace scc_undo_view_dialogs_test
