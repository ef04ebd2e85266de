/*
 * Asks whether a change of activation that touches global users applies to the current project or
 * to all of them, and keeps the answer as a number for the caller. The caller sets the rights
 * flag, then calls SetMode, which picks the question, then DoModal, and last reads the result. The
 * constructor builds the buttons for both cases, and OnInitDialog shows those that fit the right.
 * A button click stores its answer through EndWith, while every refusal ends in reject.
 */
#include "client/shell/dialogs/inactivate_user_dialog.h"

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"

namespace {

// By the right to administer global users, then by the direction.
const char* const kInactivateQuestions[2][2] = {
    {"At least one selected user is a global user. You do not have security to administer "
     "global users. Do you want to inactivate the selected global user(s) only for the current "
     "project? This change will be made for all selected users.",
     "At least one selected user is a global user. You do not have security to administer "
     "global users. Do you want to activate the selected global user(s) only for the current "
     "project? This change will be made for all selected users."},
    {"One or more users are global users. Do you want to inactivate the global users for the "
     "current project or all projects? This change will be made for all selected global users.",
     "One or more users are global users. Do you want to activate the global users for the "
     "current project or all projects? This change will be made for all selected global users."},
};

}  // namespace

CInactivateUserDialog::CInactivateUserDialog(QWidget* parent) : QDialog(parent) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(kWidthUnits), units.ToPixelsY(kHeightUnits));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto button = [&](const char* text, int32_t id, int x, int w) {
        auto* made = new CNBButton(this);
        made->setText(QString::fromLatin1(text));
        place(made, id, x, 79, w, 14);
        return made;
    };
    m_pQuestion = new CNBStatic(this);
    m_pQuestion->setWordWrap(true);
    m_pQuestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_pQuestion, kIdQuestion, 7, 7, 296, 42);
    // Gets a place and an id but no text here, and no pointer to it is kept; it can be reached by
    // its id.
    place(new CNBStatic(this), kIdSecondText, 7, 52, 296, 20);
    m_pCurrentProject = button("Current Project", kIdCurrentProject, 105, 64);
    m_pAllProjects = button("All Projects", kIdAllProjects, 173, 64);
    // OK lies on the same spot as All Projects, both at x 173 and 64 wide. That works because
    // OnInitDialog never shows the two together.
    m_pOk = button("OK", kIdOk, 173, 64);
    m_pCancel = button("Cancel", kIdCancel, 241, 62);

    setTabOrder(m_pCurrentProject, m_pAllProjects);
    setTabOrder(m_pAllProjects, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    // OK and Current Project give the same answer. The direction is read at the click, not when
    // connecting, so a SetMode call made after construction counts.
    connect(m_pOk, &QPushButton::clicked, this,
            [this] { EndWith(m_bActivate ? kActivateHere : kInactivateHere); });
    connect(m_pCurrentProject, &QPushButton::clicked, this,
            [this] { EndWith(m_bActivate ? kActivateHere : kInactivateHere); });
    connect(m_pAllProjects, &QPushButton::clicked, this,
            [this] { EndWith(m_bActivate ? kActivateAll : kInactivateAll); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs all the control pointers set above. The question is still empty at this point and the
    // right is off, so the dialog starts in its OK and Cancel form.
    OnInitDialog();
}

CInactivateUserDialog::~CInactivateUserDialog() = default;

void CInactivateUserDialog::SetMode(bool activate) {
    m_nResult = kInactivateHere;
    m_bActivate = activate;
    // The rights flag picks the row and the direction the column: with the right and activate
    // false this is [1][0], the question about inactivating for the current project or all
    // projects. Setting the flag after this call leaves the old question standing.
    m_strQuestion = kInactivateQuestions[m_bMayAdministerGlobalUsers ? 1 : 0][activate ? 1 : 0];
    OnInitDialog();
}

int32_t CInactivateUserDialog::DoModal() {
    OnInitDialog();
    return NBRunModal(*this);
}

// Can be run again at any time, as it derives everything from the flags and the question; the
// constructor, SetMode and DoModal all call it.
void CInactivateUserDialog::OnInitDialog() {
    setWindowTitle(m_bActivate ? QStringLiteral("Activation Warning")
                               : QStringLiteral("Inactivation Warning"));
    m_pQuestion->setText(NBToQString(m_strQuestion));
    const bool right = m_bMayAdministerGlobalUsers;
    m_pOk->setVisible(!right);
    m_pCurrentProject->setVisible(right);
    m_pAllProjects->setVisible(right);
    // Enter answers as OK would: the current project.
    CNBButton* defaultButton = right ? m_pCurrentProject : m_pOk;
    m_pOk->setDefault(!right);
    m_pCurrentProject->setDefault(right);
    defaultButton->setFocus(Qt::OtherFocusReason);
}

// The result is stored before accept, so it is already in place when the dialog closes and the
// caller reads it.
void CInactivateUserDialog::EndWith(int32_t result) {
    m_nResult = result;
    accept();
}

// Escape and closing the window arrive here as well as Cancel. Without this override they would
// leave the result at the "current project" value that SetMode put there.
void CInactivateUserDialog::reject() {
    m_nResult = kCancelled;
    QDialog::reject();
}
