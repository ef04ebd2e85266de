/*
 * Shows a project user beside the keyholm user it conflicts with and records how the administrator
 * wants the clash settled. The constructor lays out the controls without looking at a conflict;
 * DoModal calls ShowConflict to fill them from m_pConflict, including a resolution chosen earlier.
 * OnOK validates the chosen action and writes it back to the same conflict object just before it
 * accepts, so a refused entry or a cancel leaves the conflict as it was. The paint code reads the
 * kind of conflict and frames the rows that clash.
 */
#include "serveradmin/projects/conflict_resolution_dlg.h"

#include <QButtonGroup>
#include <QKeySequence>
#include <QPainter>
#include <QRadioButton>
#include <QShortcut>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/users/user_conflict.h"
#include "serveradmin/projects/conflict_texts.h"
#include "serveradmin/shell/admin_app.h"

namespace {

// The order is part of the stored value: the merge mode is the list index plus 1, so the entries
// stand for modes 1, 2 and 3.
constexpr const char* kMergeOptions[] = {
    "Keep keyholm user data",
    "Replace empty keyholm user data with Nimbra user data",
    "Replace all keyholm user data with Nimbra user data",
};

}  // namespace

// Builds an empty form. The arrays of labels filled here are used by row number in ShowConflict
// and ConflictRect.
CConflictResolutionDlg::CConflictResolutionDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(330), units.ToPixelsY(262));
    CNBTemplatePlacer t(*this);
    const auto value = [&](int32_t id, QRect rect) {
        QLabel* label = t.Label(id, "", rect);
        // These labels show user data. As plain text, a name that contains markup characters
        // appears literally and is not interpreted as rich text.
        label->setTextFormat(Qt::PlainText);
        return label;
    };

    t.Label(kIdIntro, "The following information conflicts:", QRect(7, 7, 200, 8));
    t.Label(kIdProjectHeading, "Project:", QRect(14, 22, 50, 8));
    m_pProject = value(kIdProject, QRect(66, 22, 96, 8));
    t.Label(kIdKeyholmHeading, "Keyholm:", QRect(170, 22, 50, 8));

    static constexpr const char* kRowLabels[] = {
        "Username:", "First Name:", "Last Name:", "Email Address:"};
    static constexpr int32_t kProjectLabelIds[] = {kIdProjectUserNameLabel,
                                                   kIdProjectFirstNameLabel,
                                                   kIdProjectLastNameLabel, kIdProjectEmailLabel};
    static constexpr int32_t kProjectValueIds[] = {kIdProjectUserName, kIdProjectFirstName,
                                                   kIdProjectLastName, kIdProjectEmail};
    static constexpr int32_t kGlobalLabelIds[] = {kIdGlobalUserNameLabel, kIdGlobalFirstNameLabel,
                                                  kIdGlobalLastNameLabel, kIdGlobalEmailLabel};
    static constexpr int32_t kGlobalValueIds[] = {kIdGlobalUserName, kIdGlobalFirstName,
                                                  kIdGlobalLastName, kIdGlobalEmail};
    // Row 0 is the username, 1 the first name, 2 the last name and 3 the email address, at y 36,
    // 48, 60 and 72. Changing this order means changing the row numbers in ShowConflict and
    // ConflictRect too.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t y = 36 + 12 * i;
        m_pProjectLabels[i] = t.Label(kProjectLabelIds[i], kRowLabels[i], QRect(14, y, 50, 8));
        m_pProjectValues[i] = value(kProjectValueIds[i], QRect(66, y, 96, 8));
        m_pGlobalLabels[i] = t.Label(kGlobalLabelIds[i], kRowLabels[i], QRect(170, y, 50, 8));
        m_pGlobalValues[i] = value(kGlobalValueIds[i], QRect(222, y, 100, 8));
    }

    t.Label(kIdActionLabel, "Select an action to resolve the conflict:", QRect(7, 92, 200, 8));
    m_pAddNew = t.Place(
        new QRadioButton(QString::fromLatin1("Add as a new global user to the keyholm:"), this),
        kIdAddNew, QRect(14, 105, 200, 10));
    t.Label(kIdNewUserNameLabel, "Username:", QRect(26, 121, 50, 8));
    m_pNewUserName = t.NBEdit(kIdNewUserName, QRect(80, 119, 120, 12));
    m_pReset = t.Button(kIdReset, "R&eset", QRect(208, 118, 50, 14));
    t.Label(kIdNewFirstNameLabel, "First Name:", QRect(26, 136, 50, 8));
    m_pNewFirstName = t.NBEdit(kIdNewFirstName, QRect(80, 134, 120, 12));
    t.Label(kIdNewLastNameLabel, "Last Name:", QRect(26, 151, 50, 8));
    m_pNewLastName = t.NBEdit(kIdNewLastName, QRect(80, 149, 120, 12));
    m_pMerge = t.Place(new QRadioButton(QString::fromLatin1("Merge user information:"), this),
                       kIdMerge, QRect(14, 168, 200, 10));
    m_pMergeOption = t.Place(new CNBComboBox(this), kIdMergeOption, QRect(26, 181, 232, 12));
    // Keeps the width from the template but takes the height the combo box asks for under the
    // current style and font.
    m_pMergeOption->resize(m_pMergeOption->width(), m_pMergeOption->sizeHint().height());
    for (const char* option : kMergeOptions) {
        m_pMergeOption->addItem(QString::fromLatin1(option));
    }
    // Adding the first item to an empty combo box selects it. Clearing the selection makes the
    // administrator choose, and OnOK treats -1 as no choice made.
    m_pMergeOption->setCurrentIndex(-1);
    m_pAcceptAsIs =
        t.Place(new QRadioButton(QString::fromLatin1("Accept user information as is"), this),
                kIdAcceptAsIs, QRect(14, 200, 200, 10));
    m_pNote = t.Place(new CNBWarnStatic(this), kIdNote, QRect(7, 216, 316, 18));
    m_pNote->setWordWrap(true);
    m_pOk = t.Button(kIdOkButton, "OK", QRect(219, 241, 50, 14));
    m_pCancel = t.Button(kIdCancelButton, "Cancel", QRect(273, 241, 50, 14));
    m_pOk->setDefault(true);

    // One choice at a time, and none until the administrator picks one.
    auto* choices = new QButtonGroup(this);
    choices->addButton(m_pAddNew);
    choices->addButton(m_pMerge);
    choices->addButton(m_pAcceptAsIs);

    // Each call places the second control directly after the first, so the pairs form one chain:
    // every pair starts where the one before it ended. A new control has to be linked in at its
    // place in this chain.
    setTabOrder(m_pAddNew, m_pNewUserName);
    setTabOrder(m_pNewUserName, m_pReset);
    setTabOrder(m_pReset, m_pNewFirstName);
    setTabOrder(m_pNewFirstName, m_pNewLastName);
    setTabOrder(m_pNewLastName, m_pMerge);
    setTabOrder(m_pMerge, m_pMergeOption);
    setTabOrder(m_pMergeOption, m_pAcceptAsIs);
    setTabOrder(m_pAcceptAsIs, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pReset, &QPushButton::clicked, this, &CConflictResolutionDlg::OnReset);
    connect(m_pOk, &QPushButton::clicked, this, &CConflictResolutionDlg::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // The shortcut works wherever the focus is within this window, including the edit fields.
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [] { NBAdminApp().WinHelp(kHelpPage); });
}

CConflictResolutionDlg::~CConflictResolutionDlg() = default;

// Without a conflict there is nothing to ask, so it returns 3 and opens no window. Otherwise the
// controls are filled before the modal run starts.
int32_t CConflictResolutionDlg::DoModal() {
    if (m_pConflict == nullptr) {
        return 3;
    }
    ShowConflict();
    return NBRunModal(*this);
}

// Copies the conflict into the controls and changes nothing in the conflict itself.
void CConflictResolutionDlg::ShowConflict() {
    if (m_pConflict == nullptr) {
        return;
    }
    const CHVUser& project = m_pConflict->GetProjectUser();
    const CHVUser& global = m_pConflict->GetGlobalUser();
    m_pProject->setText(NBToQString(m_pConflict->GetProject()));
    // Writes one column; the indexes follow the row order set up in the constructor.
    const auto fill = [](QLabel* const* values, const CHVUser& user) {
        values[0]->setText(NBToQString(user.GetLoginName()));
        values[1]->setText(NBToQString(user.GetFirstName()));
        values[2]->setText(NBToQString(user.GetLastName()));
        values[3]->setText(NBFirstEmailText(user));
    };
    fill(m_pProjectValues, project);
    fill(m_pGlobalValues, global);
    m_pNote->setText(QString::fromLatin1(kNote));
    // Taking the user over unchanged is offered only when last name and email match. In the other
    // kinds the radio is hidden, and OnOK ignores it there even if it is checked.
    m_pAcceptAsIs->setVisible(m_pConflict->GetKind() == kUserConflictSameLastNameAndEmail);

    const CNBUserConflictResolution& resolution = m_pConflict->GetResolution();
    // Brings back an earlier decision so it can be reviewed or changed. Any other kind of
    // resolution selects nothing here.
    switch (resolution.GetKind()) {
        case kUserResolutionNewNames:
            m_pAddNew->setChecked(true);
            m_pNewUserName->SetText(resolution.GetLoginName());
            m_pNewFirstName->SetText(resolution.GetFirstName());
            m_pNewLastName->SetText(resolution.GetLastName());
            break;
        case kUserResolutionMerge: {
            const int32_t option = resolution.GetMergeMode();
            // Turns the stored mode back into a list index, so mode 2 selects entry 1. A mode
            // outside 1 to 3 leaves the list without a selection, and OnOK will then ask for one.
            m_pMergeOption->setCurrentIndex(option >= 1 && option <= 3 ? option - 1 : -1);
            m_pMerge->setChecked(true);
            break;
        }
        case kUserResolutionAdd:
            m_pAcceptAsIs->setChecked(true);
            break;
        default:
            break;
    }
    // The frame's position depends on the conflict's kind and is drawn in paintEvent, so the
    // dialog has to be repainted.
    update();
}

// Empties the edits only; the chosen action and the resolution stored in the conflict stay as they
// are.
void CConflictResolutionDlg::OnReset() {
    m_pNewUserName->clear();
    m_pNewFirstName->clear();
    m_pNewLastName->clear();
}

// Handles the one checked action. Each failed check shows a message and returns with the dialog
// open and the conflict untouched.
void CConflictResolutionDlg::OnOK() {
    if (m_pConflict == nullptr) {
        return;
    }
    const CHVUser& global = m_pConflict->GetGlobalUser();
    if (m_pAddNew->isChecked()) {
        const CNBString userName = m_pNewUserName->GetText();
        const CNBString firstName = m_pNewFirstName->GetText();
        const CNBString lastName = m_pNewLastName->GetText();
        // The empty checks come before the comparisons, so a missing entry gets its own message.
        if (userName.GetLength() == 0) {
            NBMessageBox(kNeedUserName);
            return;
        }
        if (firstName.GetLength() == 0) {
            NBMessageBox(kNeedFirstName);
            return;
        }
        // Exact: a name that differs only in letter case is another name.
        if (userName.CompareString(global.GetLoginName(), false) == 0) {
            NBMessageBox(kSameUserName);
            return;
        }
        // Refused only if both names equal those of the keyholm user. Against Ann Lee, the name
        // Ann Moore is accepted, while Ann Lee is not.
        if (firstName.CompareString(global.GetFirstName(), false) == 0 &&
            lastName.CompareString(global.GetLastName(), false) == 0) {
            NBMessageBox(kSameNames);
            return;
        }
        // The last argument is the merge mode, which has no meaning for new names and is passed as
        // 0.
        m_pConflict->SetResolution(kUserResolutionNewNames, userName.GetText(), firstName.GetText(),
                                   lastName.GetText(), 0);
        accept();
        return;
    }
    if (m_pMerge->isChecked()) {
        const int32_t selected = m_pMergeOption->currentIndex();
        if (selected < 0) {
            NBMessageBox(kNeedMergeOption);
            return;
        }
        // Stores the index as a mode from 1 to 3, the reverse of the step in ShowConflict; the
        // names are not used for a merge.
        m_pConflict->SetResolution(kUserResolutionMerge, nullptr, nullptr, nullptr, selected + 1);
        accept();
        return;
    }
    // isHidden() is true only for a control that was hidden itself, so this test does not depend
    // on whether the dialog is on screen.
    if (m_pAcceptAsIs->isChecked() && !m_pAcceptAsIs->isHidden()) {
        m_pConflict->SetResolution(kUserResolutionAdd, nullptr, nullptr, nullptr, 0);
        accept();
        return;
    }
    // Reached when no action is checked, or when the only checked one is the hidden radio.
    NBMessageBox(kNeedAction);
}

// Gives the area of the clashing rows in dialog coordinates, or an empty rectangle when there is
// no conflict or its kind has no rows to mark.
QRect CConflictResolutionDlg::ConflictRect() const {
    if (m_pConflict == nullptr) {
        return {};
    }
    switch (m_pConflict->GetKind()) {
        case kUserConflictSameLogin:
            // Joining the left label with the right value spans both columns of the row, including
            // the controls between them.
            return m_pProjectLabels[0]->geometry().united(m_pGlobalValues[0]->geometry());
        case kUserConflictSameNames:
            // The first two rectangles span the first-name row, and the last-name label stretches
            // the area down by one row: in template units from y 48 to 68.
            return m_pProjectLabels[1]
                ->geometry()
                .united(m_pGlobalValues[1]->geometry())
                .united(m_pProjectLabels[2]->geometry());
        case kUserConflictSameLastNameAndEmail:
            // The same construction one row lower, for last name and email: from y 60 to 80.
            return m_pProjectLabels[2]
                ->geometry()
                .united(m_pGlobalValues[2]->geometry())
                .united(m_pProjectLabels[3]->geometry());
        default:
            return {};
    }
}

void CConflictResolutionDlg::paintEvent(QPaintEvent* event) {
    // The base class paints first, so that the frame lies on top of what it draws.
    QDialog::paintEvent(event);
    PaintConflictFrame();
}

void CConflictResolutionDlg::PaintConflictFrame() {
    const QRect rows = ConflictRect();
    // Returns before a painter is created, so a conflict without marked rows costs no drawing.
    if (rows.isEmpty()) {
        return;
    }
    // Two pixels wide, one pixel clear of the rows it surrounds.
    QPainter painter(this);
    // Three pixels on each side: two for the line and one left clear. For rows from y 60 to 79 the
    // outer area runs from 57 to 82.
    const QRect outer = rows.adjusted(-3, -3, 3, 3);
    const QColor red(255, 0, 0);
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), 2), red);
    // QRect::bottom() is the last row inside the rectangle, so starting one above it makes the
    // strip end exactly there: 81 and 82 in the example, with 80 left clear. The right edge works
    // the same way.
    painter.fillRect(QRect(outer.left(), outer.bottom() - 1, outer.width(), 2), red);
    painter.fillRect(QRect(outer.left(), outer.top(), 2, outer.height()), red);
    painter.fillRect(QRect(outer.right() - 1, outer.top(), 2, outer.height()), red);
}
