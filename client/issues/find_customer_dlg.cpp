/*
 * Lets the user search a document for customers, users or both by name and company, and pick one
 * person from the results. Init stores the settings and must run before the first show, because
 * that show fills the columns and options and hides what the settings exclude. Find turns the
 * controls into an SCriteria, asks the document for matching people and lists them with their
 * record ids as row data. OK or a double click copies the selected row's id to m_nRecordId and
 * accepts the dialog. The enabled state of the buttons is worked out again after searches,
 * selection changes and check box clicks.
 */
#include "client/issues/find_customer_dlg.h"

#include <memory>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "model/fields/hv_lookup.h"
#include "model/users/user.h"

// Builds the controls and their connections only. Whatever depends on Init's settings waits for
// OnInitDialog, since Init can run only after construction.
CFindCustomerDlg::CFindCustomerDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Find Customer"));
    // Positions and sizes are in dialog units, scaled by the dialog's font. The layout must fit
    // the 330 by 334 given here: the bottom buttons, for example, start at 313 and are 14 high, so
    // they end at 327.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(330), units.ToPixelsY(334));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        // An id of 0 means the control gets none, as for the First Name and Last Name captions.
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto label = [&](const char* text, int32_t id, int x, int y, int w) {
        auto* shown = new QLabel(QString::fromLatin1(text), this);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(shown, id, x, y, w, 13);
        return shown;
    };
    auto edit = [&](int32_t id, int y) {
        auto* box = new CNBEdit(this);
        place(box, id, 70, y, 246, 13);
        return box;
    };
    auto check = [&](const char* text, int32_t id, int x, int w) {
        auto* box = new CNBButton(this, CNBButton::Kind::kCheckBox);
        box->setText(QString::fromLatin1(text));
        place(box, id, x, 63, w, 10);
        return box;
    };
    auto button = [&](const char* text, int32_t id, int x, int y) {
        auto* pushButton = new QPushButton(QString::fromLatin1(text), this);
        place(pushButton, id, x, y, 50, 14);
        return pushButton;
    };

    label("First Name:", 0, 8, 11, 58);
    m_pFirstName = edit(kIdFirstName, 11);
    label("Last Name:", 0, 8, 28, 58);
    m_pLastName = edit(kIdLastName, 28);
    m_pCompanyLabel = label("Company:", kIdCompanyLabel, 8, 45, 58);
    m_pCompany = edit(kIdCompany, 45);
    m_pIncludeLabel = new QLabel(QStringLiteral("Include:"), this);
    place(m_pIncludeLabel, kIdIncludeLabel, 39, 64, 28, 8);
    m_pCustomers = check("Customers", kIdCustomers, 70, 52);
    m_pUsers = check("Users", kIdUsers, 122, 40);
    label("Search Options:", kIdOptionsLabel, 8, 77, 58);
    m_pOptions = new QComboBox(this);
    place(m_pOptions, kIdOptions, 70, 77, 146, 13);
    m_pFind = button("Find", kIdFind, 139, 95);
    m_pResults = new CCustomListCtrl(this);
    m_pResults->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pResults->setRootIsDecorated(false);
    place(m_pResults, kIdResults, 13, 115, 304, 193);
    m_pChoose = button("OK", kIdChoose, 211, 313);
    m_pChoose->setDefault(true);
    QPushButton* cancel = button("Cancel", kIdCancel, 266, 313);

    // Each call puts its second control right after its first, so the calls form one chain and
    // must stay in this order.
    setTabOrder(m_pFirstName, m_pLastName);
    setTabOrder(m_pLastName, m_pCompany);
    setTabOrder(m_pCompany, m_pCustomers);
    setTabOrder(m_pCustomers, m_pUsers);
    setTabOrder(m_pUsers, m_pOptions);
    setTabOrder(m_pOptions, m_pFind);
    setTabOrder(m_pFind, m_pResults);
    setTabOrder(m_pResults, m_pChoose);
    setTabOrder(m_pChoose, cancel);

    connect(m_pFind, &QPushButton::clicked, this, &CFindCustomerDlg::OnFind);
    connect(m_pChoose, &QPushButton::clicked, this, &CFindCustomerDlg::OnChoose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (CNBButton* box : {m_pCustomers, m_pUsers}) {
        connect(box, &QPushButton::clicked, this, &CFindCustomerDlg::UpdateButtons);
    }
    // The keyboard moves the selection too; only a click takes the focus away.
    connect(m_pResults->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CFindCustomerDlg::UpdateEnabling);
    connect(m_pResults, &QAbstractItemView::clicked, this, &CFindCustomerDlg::UpdateButtons);
    connect(m_pResults, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_pResults->GetItemCount() > 0) {
            OnChoose();
        }
    });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
}

CFindCustomerDlg::~CFindCustomerDlg() = default;

// Keeps the pointers without taking ownership, so both objects must outlive their use here. A null
// or empty chooseText leaves the OK button's caption as it was.
void CFindCustomerDlg::Init(CDBDoc* document, CHVLookup* lookup, const char* chooseText,
                            bool showCompany, bool customersOnly) {
    m_pDocument = document;
    m_pLookup = lookup;
    if (chooseText != nullptr && *chooseText != '\0') {
        m_strChooseText.Assign(chooseText);
    }
    m_bShowCompany = showCompany;
    m_bCustomersOnly = customersOnly;
}

void CFindCustomerDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once. The flag stops a later show from adding the columns
    // and search options again.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CFindCustomerDlg::OnInitDialog() {
    // The columns share the width inside the frame. The second takes the remainder, so no pixel is
    // lost on an odd width: 301 gives 150 and 151.
    const int32_t width = m_pResults->width() - 2 * m_pResults->frameWidth();
    m_pResults->InsertColumn(0, "Name", kListFormatLeft, width / 2);
    m_pResults->InsertColumn(1, "Company", kListFormatLeft, width - width / 2);
    if (m_bCustomersOnly) {
        m_nCustomers = 1;
        m_nUsers = 0;
        m_pIncludeLabel->hide();
        m_pCustomers->hide();
        m_pUsers->hide();
    }
    // The boxes must be set before UpdateButtons below, which reads them back into these same
    // members and would otherwise overwrite the starting values.
    m_pCustomers->SetCheck(m_nCustomers);
    m_pUsers->SetCheck(m_nUsers);
    m_pCompanyLabel->setVisible(m_bShowCompany);
    m_pCompany->setVisible(m_bShowCompany);
    m_pOptions->addItem(QStringLiteral("Name/Company begins with this text"), kOptionBeginsWith);
    m_pOptions->addItem(QStringLiteral("Name/Company contains this text"), kOptionContains);
    m_pOptions->setCurrentIndex(0);
    m_pChoose->setText(NBToQString(m_strChooseText));
    UpdateButtons();
}

void CFindCustomerDlg::ReadCheckBoxes() {
    m_nCustomers = m_pCustomers->GetCheck();
    m_nUsers = m_pUsers->GetCheck();
}

// Refreshes the members from the check boxes first, then derives the three states. Find needs at
// least one kind of person ticked, and Company is open only when customers are searched. With
// customersOnly the boxes are hidden and do not count.
void CFindCustomerDlg::UpdateEnabling() {
    ReadCheckBoxes();
    m_pChoose->setEnabled(m_pResults->GetItemCount() > 0 && m_pResults->GetSelectedIndex() >= 0);
    m_pFind->setEnabled(m_bCustomersOnly || m_nCustomers != 0 || m_nUsers != 0);
    m_pCompany->setEnabled(m_bCustomersOnly || m_nCustomers != 0);
}

void CFindCustomerDlg::UpdateButtons() {
    UpdateEnabling();
    m_pFind->setFocus(Qt::OtherFocusReason);
}

// Returns false when there is nothing to search for: all texts empty, or neither kind of person
// chosen. The criteria may then be partly filled and must not be used.
bool CFindCustomerDlg::ReadCriteria(SCriteria& criteria) const {
    criteria.first = m_pFirstName->GetText();
    criteria.last = m_pLastName->GetText();
    // isHidden reports an explicit hide, whereas isVisible would also be false while the dialog
    // itself is not shown. A hidden Company box counts as empty.
    criteria.company = !m_pCompany->isHidden() ? m_pCompany->GetText() : CNBString();
    if (criteria.first.IsEmpty() && criteria.last.IsEmpty() && criteria.company.IsEmpty()) {
        return false;
    }
    criteria.customers = m_bCustomersOnly || m_pCustomers->GetCheck() != 0;
    criteria.users = !m_bCustomersOnly && m_pUsers->GetCheck() != 0;
    if (!criteria.customers && !criteria.users) {
        return false;
    }
    // Begins-with is the fallback: only kOptionContains turns it off.
    criteria.beginsWith = m_pOptions->currentData().toInt() != kOptionContains;
    return true;
}

void CFindCustomerDlg::OnFind() {
    SCriteria criteria;
    if (m_pDocument == nullptr || !ReadCriteria(criteria)) {
        return;
    }
    std::unique_ptr<CUserList> found;
    // A failed or refused search leaves the results as they were.
    if (m_pDocument->FindCustomer(criteria.first.GetText(), criteria.last.GetText(),
                                  criteria.company.GetText(), criteria.customers, criteria.users,
                                  criteria.beginsWith, &found) &&
        found != nullptr) {
        if (found->GetCount() == 0) {
            m_pResults->DeleteAllItems();
            NBMessageBox(kNoResultsText, kMbOk | kMbIconInformation);
        } else {
            ShowResults(*found);
        }
    }
    // Runs after a failed search too. After an empty result it disables OK, as no row is left to
    // choose.
    UpdateButtons();
}

// Replaces the old rows. The people list is released when OnFind returns, so the rows keep texts
// and a record id, never a pointer to a person.
void CFindCustomerDlg::ShowResults(const CUserList& people) {
    m_pResults->DeleteAllItems();
    // Without a lookup, names are shown first name first.
    const int16_t order = m_pLookup != nullptr ? m_pLookup->GetNameFormat() : kNameOrderFirstLast;
    CNBString name;
    // The list counts from 1 and may hold null entries, which are skipped. Rows therefore need not
    // match i - 1: with entry 2 of 3 null, the third person is appended at row 1. Use the row
    // InsertItem returns.
    for (ArrayIndexT i = 1; i <= people.GetCount(); ++i) {
        const CUser* person = people.GetUserAt(i);
        if (person == nullptr) {
            continue;
        }
        person->GetFullName(name, order);
        const int32_t row = m_pResults->InsertItem(m_pResults->GetItemCount(), name.GetText());
        m_pResults->SetItemText(row, 1, person->GetCompany().GetText());
        m_pResults->SetItemData(row, static_cast<ListValue>(person->GetRecordID()));
    }
    if (m_pResults->GetItemCount() > 0) {
        m_pResults->SelectItem(0);
        // The first Down arrow then moves on from the chosen row.
        m_pResults->selectionModel()->setCurrentIndex(m_pResults->Model().index(0, 0),
                                                      QItemSelectionModel::NoUpdate);
    }
    UpdateEnabling();
}

void CFindCustomerDlg::OnChoose() {
    const int32_t row = m_pResults->GetSelectedIndex();
    // A double click gets here without going through the OK button's enabled state, so the
    // selection is checked again.
    if (row < 0) {
        return;
    }
    // The id is stored before accept, so it is ready for whoever is told that the dialog was
    // accepted. Cancel leaves it untouched.
    m_nRecordId = static_cast<int32_t>(m_pResults->GetItemData(row));
    accept();
}
