/*
 * Lets a local user or customer be promoted either to a new global account with a username or to
 * an existing global one. The caller fills the kind, the name and the choices, then runs DoModal,
 * which loads them into the controls through OnInitDialog. Changing the choice switches the
 * username edit on or off. OK copies the username and the chosen id into members and closes only
 * if a new account has a username; the caller reads both members afterwards.
 */
#include "client/shell/dialogs/promote_user_dialog.h"

#include <QKeySequence>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "model/items/tracked_item.h"

namespace {

// The wording for one kind of person; the pointers refer to string literals, so nothing here has
// to be freed.
struct PromoteUserTexts {
    const char* title;
    const char* description;
    const char* label;
    const char* group;
    const char* missingUsername;
};

// Returns null for a kind that is neither user nor customer, so callers have to check. The tables
// are static, which keeps the returned pointer valid after the call.
const PromoteUserTexts* PromoteUserTextsOf(int32_t kind) {
    static const PromoteUserTexts kUsers = {
        "Promote to Global User",
        "You can promote a local user to a global user available to all databases. The user "
        "demographic information is also moved from the Nimbra Pro server to the keyholm. To "
        "promote the user as a new global user, you must enter a unique username. You can also "
        "select an existing global user to use the keyholm demographic information.",
        "User:", "User to Promote",
        "To promote the user as a new global user, you must enter a unique username. You can "
        "also select an existing global user to replace this local user with."};
    static const PromoteUserTexts kCustomers = {
        "Promote to Global Customer",
        "You can promote a local customer to a global customer available to all databases. The "
        "customer demographic information is also moved from the Nimbra Pro server to the "
        "keyholm. To promote the customer as a new global customer, you must enter a unique "
        "username. You can also select an existing global customer to use the keyholm "
        "demographic information.",
        "Customer:", "Customer to Promote",
        "To promote the customer as a new global customer, you must enter a unique username. "
        "You can also select an existing global customer to replace this local customer with."};
    if (kind == kItemKindUser) {
        return &kUsers;
    }
    return kind == kItemKindCustomer ? &kCustomers : nullptr;
}

}  // namespace

CPromoteUserDialog::CPromoteUserDialog(QWidget* parent) : QDialog(parent) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(kWidthUnits), units.ToPixelsY(kHeightUnits));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    m_pDescription = new CNBStatic(this);
    m_pDescription->setWordWrap(true);
    m_pDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_pDescription, kIdDescription, 7, 7, 210, 58);
    m_pGroup = new CNBGroupBox(this);
    place(m_pGroup, kIdGroup, 7, 67, 210, 26);
    m_pLabel = new CNBStatic(this);
    place(m_pLabel, kIdLabel, 14, 78, 42, 9);
    m_pName = new CNBStatic(this);
    place(m_pName, kIdName, 58, 78, 152, 9);
    auto* promoteAsLabel = new CNBStatic(this);
    promoteAsLabel->setText(QStringLiteral("Promote As:"));
    place(promoteAsLabel, kIdPromoteAsLabel, 7, 101, 48, 9);
    m_pPromoteAs = new CNBDropdownDataMenu(this);
    place(m_pPromoteAs, kIdPromoteAs, 58, 99, 159, 13);
    auto* usernameLabel = new CNBStatic(this);
    usernameLabel->setText(QStringLiteral("Username:"));
    place(usernameLabel, kIdUsernameLabel, 7, 119, 48, 9);
    m_pUsername = new CNBEdit(this);
    place(m_pUsername, kIdUsername, 58, 117, 159, 12);
    auto* ok = new CNBButton(this);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    place(ok, kIdOk, 113, 136, 50, 14);
    auto* cancel = new CNBButton(this);
    cancel->setText(QStringLiteral("Cancel"));
    place(cancel, kIdCancel, 167, 136, 50, 14);

    setTabOrder(m_pPromoteAs, m_pUsername);
    setTabOrder(m_pUsername, ok);
    setTabOrder(ok, cancel);

    // The lambda drops the new index that the signal carries; the handler asks the menu for the
    // selected id instead.
    connect(m_pPromoteAs, &QComboBox::currentIndexChanged, this,
            [this] { OnSelChangePromoteAs(); });
    // Goes through OnOK rather than straight to accept, so that a missing username can keep the
    // dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
}

CPromoteUserDialog::~CPromoteUserDialog() = default;

// Null for an unknown kind, in which case OnOK shows no box.
const char* CPromoteUserDialog::MissingUsernameText(int32_t kind) {
    const PromoteUserTexts* texts = PromoteUserTextsOf(kind);
    return texts != nullptr ? texts->missingUsername : nullptr;
}

// The controls are loaded here and not in the constructor, so fields set between construction and
// this call are taken up.
int32_t CPromoteUserDialog::DoModal() {
    OnInitDialog();
    return NBRunModal(*this);
}

void CPromoteUserDialog::OnInitDialog() {
    // An unknown kind leaves the title and the descriptive texts as they were, while the name and
    // the choices below are still loaded.
    if (const PromoteUserTexts* texts = PromoteUserTextsOf(m_nKind)) {
        setWindowTitle(QString::fromLatin1(texts->title));
        m_pDescription->setText(QString::fromLatin1(texts->description));
        m_pLabel->setText(QString::fromLatin1(texts->label));
        m_pGroup->setTitle(QString::fromLatin1(texts->group));
    }
    m_pName->setText(NBToQString(m_strName));
    {
        // The selection set below is the one that counts.
        const QSignalBlocker quiet(m_pPromoteAs);
        m_pPromoteAs->LoadDropdownData(&m_choices);
        const int32_t selection = m_choices.GetSelection();
        // The carrier counts its selection from 1 and the combo box from 0. With four rows a
        // selection of 4 becomes index 3, while 0 or 5 is out of range and falls back to index 0,
        // the new account.
        m_pPromoteAs->setCurrentIndex(
            selection >= 1 && selection <= m_pPromoteAs->count() ? selection - 1 : 0);
    }
    // Set by hand because the blocked signal did not run the handler.
    m_pUsername->setEnabled(IsNewAccountSelected());
    m_pPromoteAs->setFocus(Qt::OtherFocusReason);
}

// Goes by position, so the caller has to put the new account first in the choices. An empty menu
// has index -1 and gives false.
bool CPromoteUserDialog::IsNewAccountSelected() const {
    return m_pPromoteAs->currentIndex() == 0;
}

void CPromoteUserDialog::OnSelChangePromoteAs() {
    // Goes by the id -1 rather than by the row. The two tests agree as long as the first row, and
    // no other, carries that id.
    m_pUsername->setEnabled(m_pPromoteAs->GetSelectedId() == -1);
}

void CPromoteUserDialog::OnOK() {
    // Both members are written before the check, so they change even when OK is refused; they are
    // the user's answer only once the dialog was accepted. A username typed before switching to an
    // existing account is copied too, although its edit is disabled by then.
    m_strUsername = m_pUsername->GetText();
    m_nChosenId = m_pPromoteAs->GetSelectedId();
    // An existing account passes with an empty username, since only a new one needs it.
    if (IsNewAccountSelected() && m_strUsername.IsEmpty()) {
        if (const char* text = MissingUsernameText(m_nKind)) {
            NBMessageBox(text, kMbOk | kMbIconStop);
        }
        // The focus returns to the empty edit and the dialog stays open, also for an unknown kind
        // that has no text to show.
        m_pUsername->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}
