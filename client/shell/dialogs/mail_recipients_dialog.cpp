/*
 * Offers the users and customers who can receive mail and appends the ids of the picked ones to a
 * list owned by the caller. SetTarget has to come before the dialog is shown, because the first
 * show fills the list from the document. Each click on a check box copies both boxes into the
 * flags and fills the list anew. Add writes the selected ids to the caller's list and accepts;
 * Cancel leaves that list untouched.
 */
#include "client/shell/dialogs/mail_recipients_dialog.h"

#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/hv_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user_base.h"

CGetMailRecipientsDlg::CGetMailRecipientsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Add Mail Recipients"));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(125), units.ToPixelsY(146));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        // An id of 0 means the control gets none, as for the "Include:" label.
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    m_pTitle = new QLabel(this);
    place(m_pTitle, kIdTitle, 7, 7, 111, 8);
    m_pList = new CNBDropdownDataListBox(this);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    place(m_pList, kIdCandidates, 7, 18, 111, 80);
    place(new QLabel(QStringLiteral("Include:"), this), 0, 7, 102, 40, 8);
    m_pUsers = new CNBButton(this, CNBButton::Kind::kCheckBox);
    m_pUsers->setText(QStringLiteral("Users"));
    place(m_pUsers, kIdUsers, 7, 112, 40, 10);
    m_pCustomers = new CNBButton(this, CNBButton::Kind::kCheckBox);
    m_pCustomers->setText(QStringLiteral("Customers"));
    place(m_pCustomers, kIdCustomers, 50, 112, 68, 10);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    place(add, kIdAdd, 7, 127, 50, 14);
    add->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, kIdCancel, 68, 127, 50, 14);
    // The boxes start from the member flags, and are set before their clicks are connected, so no
    // fill runs during construction.
    m_pUsers->SetCheck(m_bUsers ? 1 : 0);
    m_pCustomers->SetCheck(m_bCustomers ? 1 : 0);

    setTabOrder(m_pList, m_pUsers);
    setTabOrder(m_pUsers, m_pCustomers);
    setTabOrder(m_pCustomers, add);
    setTabOrder(add, cancel);
    m_pList->setFocus(Qt::OtherFocusReason);

    // Both flags are read again whichever box was clicked, since FillList looks at the flags and
    // not at the boxes.
    auto refill = [this] {
        m_bUsers = m_pUsers->GetCheck() != 0;
        m_bCustomers = m_pCustomers->GetCheck() != 0;
        FillList();
    };
    connect(m_pUsers, &QPushButton::clicked, this, refill);
    connect(m_pCustomers, &QPushButton::clicked, this, refill);
    connect(add, &QPushButton::clicked, this, &CGetMailRecipientsDlg::OnAdd);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
}

CGetMailRecipientsDlg::~CGetMailRecipientsDlg() = default;

void CGetMailRecipientsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Filling waits for the first show because the constructor does not know the document yet.
    // Showing the dialog again keeps the rows as they are.
    if (!m_bInitialised) {
        m_bInitialised = true;
        FillList();
    }
}

void CGetMailRecipientsDlg::FillList() {
    m_candidates.RemoveAll();
    // Without a document or a lookup the list simply stays empty; the title is still set from the
    // flags.
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (lookup != nullptr && (m_bUsers || m_bCustomers)) {
        // Customers come before users in this call, the reverse of the order used elsewhere in
        // this class.
        lookup->FillUserDropdown(m_candidates, m_bCustomers, m_bUsers, false, -1, false, false,
                                 true);
        // Positions count from 1 and are walked from the end, because a removal shifts the rows
        // after it. With five candidates, removing number 3 moves 4 and 5 down, and both have been
        // checked already.
        for (int32_t i = m_candidates.GetCount(); i >= 1; --i) {
            const int32_t id = m_candidates.GetItemId(i);
            // Rows with id 0 or -1 are not looked up. They count as having no user and are
            // removed, as are ids the lookup does not find.
            const CUserBase* user = id != 0 && id != -1 ? lookup->FindUser(id) : nullptr;
            if (user == nullptr || !user->CanReceiveEmail(false)) {
                m_candidates.RemoveItem(i);
            }
        }
    }
    // An empty carrier would leave the old rows standing.
    m_pList->GetItemModel()->Clear();
    m_pList->SetDropdownData(&m_candidates, m_pRecipients, m_bMode);

    // This text stays when neither box is checked, and tells the user why the list is empty.
    const char* title = "Click users and/or customers checkbox";
    if (m_bUsers && m_bCustomers) {
        title = "Available users and customers";
    } else if (m_bUsers) {
        title = "Available users";
    } else if (m_bCustomers) {
        title = "Available customers";
    }
    m_pTitle->setText(QString::fromLatin1(title));
}

// Accepts even when nothing is selected or no recipient list was given; the caller's list is then
// unchanged.
void CGetMailRecipientsDlg::OnAdd() {
    if (m_pRecipients != nullptr) {
        for (int32_t row = 0; row < m_pList->GetCount(); ++row) {
            // The selection test counts rows from 1 and GetItemId from 0: the first row is asked
            // for as 1 and read as 0.
            if (m_pList->IsItemSelected(row + 1)) {
                NBAppendId(*m_pRecipients, m_pList->GetItemId(row));
            }
        }
    }
    accept();
}
