// The upgrade and conversion confirmation: its texts by flag, the conflict
// options and their messages, the attachment limit's range, and the shorter
// form without user data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "serveradmin/projects/confirm_upgrade_dlg.h"

namespace nb_confirm_upgrade_dlg_test {

using Dlg = CConfirmUpgradeDlg;

// The tests fill this by position, so the order matters: {false, true, true} is a conversion from
// a native source without user data.
struct Flags {
    bool userData;
    bool convert;
    bool nativeSource;
};

// Sets the inputs before showing, since the first show event runs the one-time initialisation;
// fields set later would not change texts or layout. Showing directly, without DoModal, returns at
// once and lets the test click and inspect.
std::unique_ptr<Dlg> Shown(Flags flags, int32_t count = 2) {
    auto dialog = std::make_unique<Dlg>(nullptr);
    dialog->m_nProjectCount = count;
    dialog->m_bUserData = flags.userData;
    dialog->m_bConvert = flags.convert;
    dialog->m_bNativeSource = flags.nativeSource;
    nb_widget_input::ShowNow(dialog.get());
    return dialog;
}

QWidget* Control(Dlg& dialog, int32_t id) {
    return NBFindControl(&dialog, id);
}

// click() runs the connected handler before it returns, so results and messages can be checked on
// the next line.
void Click(Dlg& dialog, int32_t id) {
    qobject_cast<QAbstractButton*>(Control(dialog, id))->click();
}

void SetLimit(Dlg& dialog, const char* text) {
    // The box has to be checked, or Yes would ignore the number and accept any text.
    qobject_cast<CNBButton*>(Control(dialog, Dlg::kIdStoreAttachments))->SetCheck(1);
    qobject_cast<QLineEdit*>(Control(dialog, Dlg::kIdAttachmentLimit))
        ->setText(QString::fromLatin1(text));
}

// Written out in full and not built from the dialog's format and bounds, so a change to either
// makes the range test fail.
constexpr char kRange[] = "The attachment file size limit must be between 1 and 25.";

}  // namespace nb_confirm_upgrade_dlg_test

using namespace nb_confirm_upgrade_dlg_test;

// Uses different counts for the two forms, 3 and 1, so the number in the text must come from the
// field. The count 1 also shows that the wording does not change for a single project.
TEST(ConfirmUpgradeDlgTest, CaptionSummaryAndQuestionFollowTheConvertFlag) {
    auto convert = Shown({false, true, true}, 3);
    EXPECT_EQ(convert->windowTitle().toStdString(), "Confirm Project Conversion");
    EXPECT_EQ(qobject_cast<QLabel*>(Control(*convert, Dlg::kIdSummary))->text().toStdString(),
              "3 Nimbra Pro project(s) are going to be converted.  The conversion process may "
              "take several minutes per project.  As each project is converted its status is "
              "updated in the projects list.");
    EXPECT_EQ(qobject_cast<QLabel*>(Control(*convert, Dlg::kIdQuestion))->text().toStdString(),
              "Begin the conversion?");
    auto upgrade = Shown({true, false, false}, 1);
    EXPECT_EQ(upgrade->windowTitle().toStdString(), "Confirm Project Upgrade");
    EXPECT_EQ(qobject_cast<QLabel*>(Control(*upgrade, Dlg::kIdSummary))->text().toStdString(),
              "1 Nimbra Pro project(s) are going to be upgraded.  The upgrade process may take "
              "several minutes per project.  As each project is upgraded its status is updated "
              "in the projects list.");
    EXPECT_EQ(qobject_cast<QLabel*>(Control(*upgrade, Dlg::kIdQuestion))->text().toStdString(),
              "Begin the upgrade?");
    // The attachment row belongs to a native source only.
    EXPECT_TRUE(Control(*convert, Dlg::kIdStoreAttachments)->isVisible());
    // Even with user data present, the row stays hidden when no source is native.
    EXPECT_FALSE(Control(*upgrade, Dlg::kIdStoreAttachments)->isVisible());
    EXPECT_EQ(qobject_cast<QLineEdit*>(Control(*convert, Dlg::kIdAttachmentLimit))->text(), "10");
}

// Covers the four combinations of conversion and user data; the native-source flag stays false
// throughout because the page does not depend on it.
TEST(ConfirmUpgradeDlgTest, HelpPageFollowsConversionAndUserData) {
    const struct {
        Flags flags;
        const char* page;
    } cases[] = {
        {{true, true, false}, "ConvertEarlyProject.html"},
        {{false, true, false}, "ConvertLateProject.html"},
        {{true, false, false}, "UpgradeEarlyProject.html"},
        {{false, false, false}, "UpgradeLateProject.html"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(Shown(c.flags)->GetHelpPage(), c.page);
    }
}

// Checks the preselected radios first and then picks other ones, so the outputs must come from the
// clicks and not from the defaults.
TEST(ConfirmUpgradeDlgTest, WithUserDataTheDefaultsAnswerAutomaticAndFillEmpty) {
    // Collects the texts of message boxes raised while it exists, so it is created before any
    // click that could raise one.
    CNBMessageBoxRecorder boxes;
    auto dialog = Shown({true, false, false});
    EXPECT_TRUE(
        qobject_cast<QRadioButton*>(Control(*dialog, Dlg::kIdResolveAutomatically))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(*dialog, Dlg::kIdFillEmpty))->isChecked());
    Click(*dialog, Dlg::kIdPrompt);
    Click(*dialog, Dlg::kIdAlwaysReplace);
    Click(*dialog, Dlg::kIdYesButton);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(dialog->result(), Dlg::kIdYesButton);
    EXPECT_EQ(dialog->m_nPromptChoice, 1);
    // The third policy radio: 1277 - 1275 + 1 = 3.
    EXPECT_EQ(dialog->m_nRecordPolicy, 3);
    EXPECT_FALSE(dialog->m_bStoreAttachments);
}

// Empties one group per round. In the second round the conflict group keeps its default, so OnOK
// passes the first check and reaches the demographic one.
TEST(ConfirmUpgradeDlgTest, WithoutARadioChoiceYesNamesTheGroupAndStays) {
    for (const bool firstGroup : {true, false}) {
        CNBMessageBoxRecorder boxes;
        auto dialog = Shown({true, false, false});
        // Radios cannot be cleared by a click; empty the group as the
        // dialog would find it without defaults.
        auto* radio = qobject_cast<QRadioButton*>(
            Control(*dialog, firstGroup ? Dlg::kIdResolveAutomatically : Dlg::kIdFillEmpty));
        QButtonGroup* buttons = nullptr;
        // The groups have no control ids, so the right one is found through the radio it contains.
        for (QButtonGroup* candidate : dialog->findChildren<QButtonGroup*>()) {
            if (candidate->buttons().contains(radio)) {
                buttons = candidate;
            }
        }
        ASSERT_NE(buttons, nullptr);
        // An exclusive group refuses to uncheck its checked radio. Exclusivity is lifted for that
        // one step and then restored, which leaves the group with nothing checked.
        buttons->setExclusive(false);
        radio->setChecked(false);
        buttons->setExclusive(true);
        Click(*dialog, Dlg::kIdYesButton);
        // Comparing the whole list also proves that exactly one message appeared.
        EXPECT_EQ(boxes.Texts(),
                  std::vector<std::string>{firstGroup ? Dlg::kSelectConflictOption
                                                      : Dlg::kSelectDemographicOption});
        EXPECT_TRUE(dialog->isVisible());
    }
}

// Tries both bounds and the values just outside them. Empty text reads as 0, and 4294967297 is
// 2^32 + 1, which would turn into an accepted 1 if it were narrowed to 32 bits before the check.
TEST(ConfirmUpgradeDlgTest, TheAttachmentLimitLiesBetweenOneAndTwentyFive) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"0", false},  {"1", true}, {"25", true},
                 {"26", false}, {"", false}, {"4294967297", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CNBMessageBoxRecorder boxes;
        // Without user data no radio check can refuse, so the limit alone decides whether Yes
        // closes the dialog.
        auto dialog = Shown({false, true, true});
        SetLimit(*dialog, c.text);
        Click(*dialog, Dlg::kIdYesButton);
        if (c.accepted) {
            EXPECT_TRUE(boxes.Texts().empty());
            EXPECT_EQ(dialog->result(), Dlg::kIdYesButton);
            EXPECT_TRUE(dialog->m_bStoreAttachments);
            EXPECT_EQ(dialog->m_nAttachmentLimit, std::atoi(c.text));
        } else {
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kRange});
            EXPECT_TRUE(dialog->isVisible());
            // A refused number must leave the output flag unset, since the dialog is still open.
            EXPECT_FALSE(dialog->m_bStoreAttachments);
        }
    }
}

// Compares two dialogs that differ only in user data: the full one supplies the original positions
// for the shortened one. Both sources are tried because the first control that stays, and with it
// the distance, depends on the native flag.
TEST(ConfirmUpgradeDlgTest, WithoutUserDataTheConflictOptionsGoAndTheRestMovesUp) {
    for (const bool native : {true, false}) {
        SCOPED_TRACE(native);
        auto full = Shown({true, true, native});
        auto brief = Shown({false, true, native});
        for (const int32_t id :
             {Dlg::kIdConflictText, Dlg::kIdOtherConflictText, Dlg::kIdResolveAutomatically,
              Dlg::kIdPrompt, Dlg::kIdDoNotChange, Dlg::kIdFillEmpty, Dlg::kIdAlwaysReplace}) {
            EXPECT_TRUE(Control(*full, id)->isVisible()) << id;
            EXPECT_FALSE(Control(*brief, id)->isVisible()) << id;
        }
        // The first kept control takes the place of the first hidden text.
        const int32_t firstKept = native ? Dlg::kIdStoreAttachments : Dlg::kIdQuestion;
        EXPECT_EQ(Control(*brief, firstKept)->y(), Control(*full, Dlg::kIdConflictText)->y());
        // Taken from the full dialog, so the expected shift does not rely on the shortened
        // dialog's own arithmetic.
        const int32_t distance =
            Control(*full, firstKept)->y() - Control(*full, Dlg::kIdConflictText)->y();
        // With a distance of zero the comparisons below would pass although nothing had moved.
        EXPECT_GT(distance, 0);
        for (const int32_t id :
             {Dlg::kIdQuestion, Dlg::kIdYesButton, Dlg::kIdNoButton, Dlg::kIdHelp}) {
            EXPECT_EQ(Control(*brief, id)->y(), Control(*full, id)->y() - distance) << id;
        }
        // The height shrinks by the same distance, so the margin below the buttons stays as it
        // was.
        EXPECT_EQ(brief->height(), full->height() - distance);
        // Nothing of the conflicts is asked; Yes closes.
        CNBMessageBoxRecorder boxes;
        // No radio is checked in this form, so Yes closes only because OnOK skips both groups
        // without user data.
        Click(*brief, Dlg::kIdYesButton);
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(brief->result(), Dlg::kIdYesButton);
    }
}
