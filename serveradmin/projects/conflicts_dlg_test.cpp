// The user conflict dialogs without a server: what the list shows, when
// Continue is offered, and the order in which a resolution is checked.
#include "serveradmin/projects/conflicts_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/users/user_conflict.h"
#include "serveradmin/projects/conflict_resolution_dlg.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_conflicts_dlg_test {

// A null email leaves the user without an address entry, which is different from an entry with an
// empty text.
void SetUser(CHVUser& user, const char* login, const char* first, const char* last,
             const char* email) {
    user.SetLoginName(login);
    user.SetFirstName(first);
    user.SetLastName(last);
    if (email != nullptr) {
        auto* entry = new CEmail;
        entry->SetText(email);
        user.AddEmail(entry);
    }
}

// The kind is set by hand and not worked out from the two users. Whatever the kind, they share the
// login and the last name and differ in first name (John, Jonathan) and address; the checks on new
// names below rely on these values.
std::unique_ptr<CNBUserConflict> MakeConflict(int32_t kind, const char* project = "Legacy") {
    auto conflict = std::make_unique<CNBUserConflict>();
    conflict->SetKind(kind);
    conflict->SetProject(project);
    SetUser(conflict->GetProjectUser(), "jsmith", "John", "Smith", "john@example.com");
    SetUser(conflict->GetGlobalUser(), "jsmith", "Jonathan", "Smith", "jon@example.com");
    return conflict;
}

// The marker keeps a control that is absent or not a label apart from a label with empty text, so
// an expected "" cannot match by accident.
std::string LabelText(const QWidget& dialog, int32_t id) {
    const auto* label = qobject_cast<const QLabel*>(NBFindControl(&dialog, id));
    return label != nullptr ? label->text().toStdString() : "<missing>";
}

template <class T>
T* Control(const QWidget& dialog, int32_t id) {
    // Gives null when no control has the id or when it is of another class, so T must be the
    // control's own class or a base of it.
    return qobject_cast<T*>(NBFindControl(&dialog, id));
}

void Click(const QWidget& dialog, int32_t id) {
    // QAbstractButton covers both push and radio buttons. click() emits the signals of a real
    // click and does nothing on a disabled button.
    Control<QAbstractButton>(dialog, id)->click();
}

std::vector<std::string> Row(const CCustomListCtrl& list, int32_t row) {
    std::vector<std::string> texts;
    for (int32_t column = 0; column < list.GetColumnCount(); ++column) {
        texts.push_back(list.GetItemText(row, column).GetText());
    }
    return texts;
}

// Resolves the conflict through the dialog by merging with option 1.
void MergeStep(QDialog& shown) {
    Click(shown, CConflictResolutionDlg::kIdMerge);
    // Index 0 is the first entry; the resolution stores it as merge mode 1.
    Control<QComboBox>(shown, CConflictResolutionDlg::kIdMergeOption)->setCurrentIndex(0);
    Click(shown, CConflictResolutionDlg::kIdOkButton);
}

// Positions 1 and 3 need no decision, so the rows must come from positions 2, 4 and 5. Each row is
// then resolved in turn, with Continue expected to stay disabled until the third is done.
TEST(ConflictsDlg, ListsOnlyTheKindsThatNeedADecisionAndWaitsForTheLastOne) {
    CNBUserConflictList conflicts;
    conflicts.AddConflict(MakeConflict(kUserConflictSameLoginAndNames));
    conflicts.AddConflict(MakeConflict(kUserConflictSameLogin, "Alpha"));
    conflicts.AddConflict(MakeConflict(kUserConflictNoMatch));
    conflicts.AddConflict(MakeConflict(kUserConflictSameNames, "Beta"));
    auto noAddress = MakeConflict(kUserConflictSameLastNameAndEmail, "Gamma");
    noAddress->GetProjectUser().GetEmails().RemoveAll();
    conflicts.AddConflict(std::move(noAddress));

    CConflictsDlg dialog(nullptr);
    dialog.SetConflicts(&conflicts);
    // Filled and updated by hand, as DoModal does, because the test looks at the dialog without
    // running it.
    dialog.FillConflictList();
    dialog.UpdateContinueButton();
    const CCustomListCtrl& list = dialog.GetList();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(Row(list, 0), (std::vector<std::string>{"Alpha", "jsmith", "John", "Smith",
                                                      "john@example.com", "Username", "<none>"}));
    EXPECT_EQ(Row(list, 1)[5], "First Name/Last Name");
    // No address is shown empty and none is added to the record sent back.
    EXPECT_EQ(Row(list, 2)[4], "");
    EXPECT_EQ(Row(list, 2)[5], "Email/Last Name");
    EXPECT_EQ(conflicts.GetAt(5)->GetProjectUser().GetEmails().GetCount(), 0U);
    // The row's data is the conflict's position in the whole list.
    EXPECT_EQ(list.GetItemData(0), 2U);
    EXPECT_EQ(list.GetItemData(2), 5U);

    auto* cont = Control<QPushButton>(dialog, CConflictsDlg::kIdContinue);
    CNBScriptedModalRunner runner;
    for (int32_t row = 0; row < 3; ++row) {
        // Checked before each step, while 3, 2 and then 1 conflicts are open.
        EXPECT_FALSE(cont->isEnabled()) << row;
        // Drops the row chosen in the previous pass, so that the selection OnResolve reads is the
        // new row alone.
        dialog.GetList().clearSelection();
        dialog.GetList().SelectItem(row);
        // Has to be queued before OnResolve, since the resolution dialog runs and ends within that
        // call.
        runner.Queue(MergeStep);
        dialog.OnResolve();
        EXPECT_EQ(dialog.GetList().GetItemText(row, 6).GetText(), std::string("Merge user"));
    }
    EXPECT_TRUE(cont->isEnabled());
    // One title per resolution dialog that ran, so none opened twice or was left out.
    EXPECT_EQ(runner.Titles().size(), 3U);
    for (int32_t position : {2, 4, 5}) {
        EXPECT_EQ(conflicts.GetAt(position)->GetResolution().GetKind(), kUserResolutionMerge);
        EXPECT_EQ(conflicts.GetAt(position)->GetResolution().GetMergeMode(), 1);
    }
    // A conflict that was not listed goes back without a resolution, though Continue is enabled.
    EXPECT_EQ(conflicts.GetAt(1)->GetResolution().GetKind(), kUserResolutionNone);
}

// Covers the two ways out of OnResolve that leave the count alone: no conflict for the selected
// row, and a dialog not closed with OK.
TEST(ConflictsDlg, ACancelledResolutionChangesNothingAndNoSelectionOpensNothing) {
    CNBUserConflictList conflicts;
    conflicts.AddConflict(MakeConflict(kUserConflictSameLogin));
    CConflictsDlg dialog(nullptr);
    dialog.SetConflicts(&conflicts);
    dialog.FillConflictList();
    dialog.UpdateContinueButton();
    CNBScriptedModalRunner runner;
    // Nothing is selected yet, and the empty title list shows that no dialog was run.
    dialog.OnResolve();
    EXPECT_TRUE(runner.Titles().empty());

    dialog.GetList().SelectItem(0);
    runner.Queue([](QDialog& shown) {
        Click(shown, CConflictResolutionDlg::kIdMerge);
        // A complete choice is made before Cancel, so the test would notice if it were stored
        // without OK.
        Control<QComboBox>(shown, CConflictResolutionDlg::kIdMergeOption)->setCurrentIndex(2);
        Click(shown, CConflictResolutionDlg::kIdCancelButton);
    });
    dialog.OnResolve();
    EXPECT_EQ(conflicts.GetAt(1)->GetResolution().GetKind(), kUserResolutionNone);
    EXPECT_EQ(dialog.GetUnresolvedCount(), 1);
    EXPECT_FALSE(Control<QPushButton>(dialog, CConflictsDlg::kIdContinue)->isEnabled());
}

// The conflicts exist but none is open, so the count is 0 and Continue is offered over an empty
// list.
TEST(ConflictsDlg, OnlyKindsOneAndFiveLeaveAnEmptyListWithContinue) {
    CNBUserConflictList conflicts;
    conflicts.AddConflict(MakeConflict(kUserConflictSameLoginAndNames));
    conflicts.AddConflict(MakeConflict(kUserConflictNoMatch));
    CConflictsDlg dialog(nullptr);
    dialog.SetConflicts(&conflicts);
    dialog.FillConflictList();
    dialog.UpdateContinueButton();
    EXPECT_EQ(dialog.GetList().GetItemCount(), 0);
    EXPECT_TRUE(Control<QPushButton>(dialog, CConflictsDlg::kIdContinue)->isEnabled());
}

TEST(ConflictsDlg, AnUnknownKindIsNotListedButStillNeedsADecision) {
    CNBUserConflictList conflicts;
    // 99 is none of the kinds the dialog has a name for.
    conflicts.AddConflict(MakeConflict(99));
    CConflictsDlg dialog(nullptr);
    dialog.SetConflicts(&conflicts);
    dialog.FillConflictList();
    dialog.UpdateContinueButton();
    EXPECT_EQ(dialog.GetList().GetItemCount(), 0);
    // The open count is 1 while there are 0 rows, which shows that it is kept apart from the row
    // count.
    EXPECT_EQ(dialog.GetUnresolvedCount(), 1);
    EXPECT_FALSE(Control<QPushButton>(dialog, CConflictsDlg::kIdContinue)->isEnabled());
    EXPECT_STREQ(CConflictsDlg::GetConflictKindName(99), "Unknown");
}

// The runner stands ready to record any dialog that is run, so its empty title list proves that
// both calls returned before showing anything.
TEST(ConflictsDlg, WithoutAListEndsWithThreeUnshown) {
    CNBScriptedModalRunner runner;
    CConflictsDlg conflicts(nullptr);
    EXPECT_EQ(conflicts.DoModal(), 3);
    CConflictResolutionDlg resolution(nullptr);
    EXPECT_EQ(resolution.DoModal(), 3);
    EXPECT_TRUE(runner.Titles().empty());
}

// One attempt at OK: what is put into the controls, the message expected, and the resolution kind
// the conflict must hold afterwards.
struct SOkCase {
    const char* name;
    int32_t choice;  // radio id, 0 none
    const char* login;
    const char* first;
    const char* last;
    // Combo box index, with -1 for no entry selected; an accepted merge stores this value plus
    // one.
    int32_t mergeIndex;
    const char* message;  // null: accepted
    // Stays kUserResolutionNone in each case that expects a message, as a refused choice must not
    // reach the conflict.
    int32_t resolution;
};

TEST(ConflictResolutionDlg, OkChecksInOrderAndComparesExactly) {
    using D = CConflictResolutionDlg;
    // Some cases break two rules at once to fix the order of the checks. "no user name" also lacks
    // a first name, and "same user name" also repeats the global user's Jonathan Smith, yet both
    // expect the message about the user name. "case only differs" shows that JSmith and jsmith
    // count as different. "empty last name" shows that a last name is not required and that the
    // names are refused only when first and last both match.
    const SOkCase cases[] = {
        {"nothing chosen", 0, "", "", "", -1, D::kNeedAction, kUserResolutionNone},
        {"no user name", D::kIdAddNew, "", "", "", -1, D::kNeedUserName, kUserResolutionNone},
        {"no first name", D::kIdAddNew, "jsmith2", "", "Smith", -1, D::kNeedFirstName,
         kUserResolutionNone},
        {"same user name", D::kIdAddNew, "jsmith", "Jonathan", "Smith", -1, D::kSameUserName,
         kUserResolutionNone},
        {"same names", D::kIdAddNew, "jsmith2", "Jonathan", "Smith", -1, D::kSameNames,
         kUserResolutionNone},
        {"case only differs", D::kIdAddNew, "JSmith", "jonathan", "Smith", -1, nullptr,
         kUserResolutionNewNames},
        {"empty last name", D::kIdAddNew, "jsmith2", "Jonathan", "", -1, nullptr,
         kUserResolutionNewNames},
        {"merge without option", D::kIdMerge, "", "", "", -1, D::kNeedMergeOption,
         kUserResolutionNone},
        {"merge option 3", D::kIdMerge, "", "", "", 2, nullptr, kUserResolutionMerge},
        {"accept as is", D::kIdAcceptAsIs, "", "", "", -1, nullptr, kUserResolutionAdd},
    };
    for (const SOkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This kind is the one that offers "accept as is", which the last case needs.
        auto conflict = MakeConflict(kUserConflictSameLastNameAndEmail);
        CNBMessageBoxRecorder boxes;
        // A new dialog and conflict for each case, so no choice, result or stored resolution
        // carries over from the one before.
        D dialog(nullptr);
        dialog.SetConflict(conflict.get());
        dialog.ShowConflict();
        if (c.choice != 0) {
            Click(dialog, c.choice);
        }
        // The fields are filled after the radio button is clicked and for every choice, including
        // those for which the names are not needed.
        Control<QLineEdit>(dialog, D::kIdNewUserName)->setText(c.login);
        Control<QLineEdit>(dialog, D::kIdNewFirstName)->setText(c.first);
        Control<QLineEdit>(dialog, D::kIdNewLastName)->setText(c.last);
        Control<QComboBox>(dialog, D::kIdMergeOption)->setCurrentIndex(c.mergeIndex);
        dialog.OnOK();
        if (c.message != nullptr) {
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
            // A QDialog's result starts at 0 and accept() sets it to 1, so 0 here means that OnOK
            // did not accept.
            EXPECT_EQ(dialog.result(), 0);
        } else {
            EXPECT_TRUE(boxes.Texts().empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        const CNBUserConflictResolution& resolution = conflict->GetResolution();
        EXPECT_EQ(resolution.GetKind(), c.resolution);
        if (c.resolution == kUserResolutionNewNames) {
            EXPECT_STREQ(resolution.GetLoginName().GetText(), c.login);
            EXPECT_STREQ(resolution.GetFirstName().GetText(), c.first);
            EXPECT_STREQ(resolution.GetLastName().GetText(), c.last);
        }
        if (c.resolution == kUserResolutionMerge) {
            // The last accepted merge case uses index 2 and so expects mode 3.
            EXPECT_EQ(resolution.GetMergeMode(), c.mergeIndex + 1);
        }
    }
}

TEST(ConflictResolutionDlg, ShowsBothUsersAndOffersAcceptOnlyForEmailConflicts) {
    using D = CConflictResolutionDlg;
    for (int32_t kind :
         {kUserConflictSameLogin, kUserConflictSameNames, kUserConflictSameLastNameAndEmail}) {
        SCOPED_TRACE(kind);
        auto conflict = MakeConflict(kind);
        // Without a global address the label must be empty, and the count checked further down
        // shows that displaying the user added no entry.
        conflict->GetGlobalUser().GetEmails().RemoveAll();
        D dialog(nullptr);
        dialog.SetConflict(conflict.get());
        dialog.ShowConflict();
        // isVisible() is false for any child of a hidden window, so the dialog must be shown
        // before the radio button is asked.
        nb_widget_input::ShowNow(&dialog);
        EXPECT_EQ(Control<QRadioButton>(dialog, D::kIdAcceptAsIs)->isVisible(),
                  kind == kUserConflictSameLastNameAndEmail);
        EXPECT_EQ(LabelText(dialog, D::kIdProject), "Legacy");
        EXPECT_EQ(LabelText(dialog, D::kIdProjectUserName), "jsmith");
        EXPECT_EQ(LabelText(dialog, D::kIdProjectEmail), "john@example.com");
        EXPECT_EQ(LabelText(dialog, D::kIdGlobalFirstName), "Jonathan");
        EXPECT_EQ(LabelText(dialog, D::kIdGlobalEmail), "");
        EXPECT_EQ(conflict->GetGlobalUser().GetEmails().GetCount(), 0U);
        EXPECT_EQ(LabelText(dialog, D::kIdNote), D::kNote);
        // Accept as is cannot be had where it is not offered.
        if (kind != kUserConflictSameLastNameAndEmail) {
            CNBMessageBoxRecorder boxes;
            // setChecked works on a hidden button too. It sets up a state that clicking could not
            // reach, to show that OnOK does not rely on the checked button alone.
            Control<QRadioButton>(dialog, D::kIdAcceptAsIs)->setChecked(true);
            dialog.OnOK();
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{D::kNeedAction});
        }
    }
}

// Checks the way back from a stored resolution into the controls, first for new names and then for
// a merge.
TEST(ConflictResolutionDlg, AResolvedConflictShowsItsChoiceAgainAndResetEmptiesTheNames) {
    using D = CConflictResolutionDlg;
    auto conflict = MakeConflict(kUserConflictSameLogin);
    // Stored directly in the conflict, so what the dialog shows can only have come from
    // ShowConflict reading it.
    conflict->SetResolution(kUserResolutionNewNames, "jsmith2", "Johnny", "Smith", 0);
    {
        D dialog(nullptr);
        dialog.SetConflict(conflict.get());
        dialog.ShowConflict();
        EXPECT_TRUE(Control<QRadioButton>(dialog, D::kIdAddNew)->isChecked());
        EXPECT_EQ(Control<QLineEdit>(dialog, D::kIdNewUserName)->text(), "jsmith2");
        EXPECT_EQ(Control<QLineEdit>(dialog, D::kIdNewFirstName)->text(), "Johnny");
        EXPECT_EQ(Control<QLineEdit>(dialog, D::kIdNewLastName)->text(), "Smith");
        // The fields held the stored names a moment ago, so finding them empty is the work of
        // Reset and not their starting state.
        Click(dialog, D::kIdReset);
        for (int32_t id : {D::kIdNewUserName, D::kIdNewFirstName, D::kIdNewLastName}) {
            EXPECT_TRUE(Control<QLineEdit>(dialog, id)->text().isEmpty()) << id;
        }
    }
    // Replaces the first resolution on the same conflict. Mode 2 belongs to combo box index 1,
    // whose text is expected below.
    conflict->SetResolution(kUserResolutionMerge, nullptr, nullptr, nullptr, 2);
    // A second dialog, so that the merge choice is not shown on top of controls changed by the
    // first part.
    D dialog(nullptr);
    dialog.SetConflict(conflict.get());
    dialog.ShowConflict();
    EXPECT_TRUE(Control<QRadioButton>(dialog, D::kIdMerge)->isChecked());
    EXPECT_EQ(Control<QComboBox>(dialog, D::kIdMergeOption)->currentText(),
              "Replace empty keyholm user data with Nimbra user data");
}

TEST(ConflictResolutionDlg, PaintsARedFrameRoundTheConflictingRows) {
    using D = CConflictResolutionDlg;
    // Names the controls that bound the frame: the top label gives the left and top edges, the
    // global value the right edge, and the bottom label the lower edge.
    struct SFrame {
        int32_t kind;
        int32_t topLabel;
        int32_t rightValue;
        int32_t bottomLabel;
    };
    // A login conflict spans a single row, so its top and bottom label are the same; the other two
    // kinds span two rows each.
    const SFrame frames[] = {
        {kUserConflictSameLogin, D::kIdProjectUserNameLabel, D::kIdGlobalUserName,
         D::kIdProjectUserNameLabel},
        {kUserConflictSameNames, D::kIdProjectFirstNameLabel, D::kIdGlobalFirstName,
         D::kIdProjectLastNameLabel},
        {kUserConflictSameLastNameAndEmail, D::kIdProjectLastNameLabel, D::kIdGlobalLastName,
         D::kIdProjectEmailLabel},
    };
    const QColor red(255, 0, 0);
    for (const SFrame& f : frames) {
        SCOPED_TRACE(f.kind);
        auto conflict = MakeConflict(f.kind);
        D dialog(nullptr);
        dialog.SetConflict(conflict.get());
        dialog.ShowConflict();
        nb_widget_input::ShowNow(&dialog);
        const QRect top = NBFindControl(&dialog, f.topLabel)->geometry();
        const QRect right = NBFindControl(&dialog, f.rightValue)->geometry();
        const QRect bottom = NBFindControl(&dialog, f.bottomLabel)->geometry();
        // grab() paints the dialog into a pixmap through its paint events. Positions taken from
        // geometry() match the image's pixels as long as the device pixel ratio is 1.
        const QImage image = dialog.grab().toImage();
        // Halfway down the framed rows, so the probes to the left and right meet the vertical
        // sides and not a corner.
        const int32_t middleY = (top.top() + bottom.bottom()) / 2;
        // Two red pixels, one pixel clear of the rows, on every side.
        for (int32_t d : {2, 3}) {
            // With a label starting at x = 20, pixels 18 and 17 must be red, while 19 and 16,
            // checked after the loop, must not. QRect's right() and bottom() are the last pixels
            // inside, so the same distances hold on those sides.
            EXPECT_EQ(image.pixelColor(top.left() - d, middleY), red) << d;
            EXPECT_EQ(image.pixelColor(right.right() + d, middleY), red) << d;
            EXPECT_EQ(image.pixelColor(top.left() + 10, top.top() - d), red) << d;
            EXPECT_EQ(image.pixelColor(top.left() + 10, bottom.bottom() + d), red) << d;
        }
        EXPECT_NE(image.pixelColor(top.left() - 1, middleY), red);
        EXPECT_NE(image.pixelColor(top.left() - 4, middleY), red);
        // The rectangle fits the controls exactly; the gap and the red lines lie outside it.
        EXPECT_EQ(dialog.ConflictRect(), top.united(right).united(bottom));
    }
    auto unknown = MakeConflict(99);
    D dialog(nullptr);
    dialog.SetConflict(unknown.get());
    // ShowConflict is not called here, as the rectangle is asked for right after SetConflict; a
    // kind without a frame gives an empty one.
    EXPECT_TRUE(dialog.ConflictRect().isEmpty());
}

}  // namespace nb_conflicts_dlg_test
