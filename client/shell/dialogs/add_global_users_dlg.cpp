#include "client/shell/dialogs/add_global_users_dlg.h"

#include <iterator>

#include <QKeySequence>
#include <QResizeEvent>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/global_user_choice.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/hv_user.h"

namespace {

struct AddGlobalUsersTexts {
    const char* title;
    const char* prompt;
    const char* showInactive;
};

const AddGlobalUsersTexts& AddGlobalUsersTextsOf(int32_t kind) {
    static const AddGlobalUsersTexts kUsers = {
        "Retrieve Global User", "Select the global users you want to add to the current project.",
        "Display inactive users"};
    static const AddGlobalUsersTexts kCustomers = {
        "Retrieve Global Customer",
        "Select the global customers you want to add to the current project.",
        "Display inactive customers"};
    return kind == kItemKindCustomer ? kCustomers : kUsers;
}

// Each edge keeps its distance to the named edge of the dialog.
const CDialogLayoutRow kAddGlobalUsersLayout[] = {
    {CAddGlobalUsersDlg::kIdPrompt, {1, 0, 1}, {1, 0, 2}, {1, 0, 1}, {1, 0, 2}},
    {CAddGlobalUsersDlg::kIdList, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}},
    {CAddGlobalUsersDlg::kIdShowInactive, {1, 0, 1}, {1, 0, 4}, {1, 0, 1}, {1, 0, 4}},
    {CAddGlobalUsersDlg::kIdAdd, {1, 0, 3}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},
    {CAddGlobalUsersDlg::kIdCancel, {1, 0, 3}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},
};

}  // namespace

CGlobalUserListCtrl::CGlobalUserListCtrl(QWidget* parent) : CCustomListCtrl(parent) {}

CGlobalUserListCtrl::~CGlobalUserListCtrl() {
    ClearUsers();
}

void CGlobalUserListCtrl::SetUserList(std::unique_ptr<CHVUserList> users) {
    if (users != nullptr) {
        users->SetOwnsItems(false);
    }
    m_pUsers = std::move(users);
    viewport()->update();
}

void CGlobalUserListCtrl::ClearUsers() {
    // The rows first: nothing may paint from a list about to go.
    DeleteAllItems();
    if (m_pUsers != nullptr) {
        m_pUsers->SetOwnsItems(false);
        m_pUsers->RemoveAll();
        m_pUsers.reset();
    }
}

EListRowLook CGlobalUserListCtrl::RowLook(int32_t row) const {
    const CHVUser* user = m_pUsers != nullptr && row >= 0 ? m_pUsers->GetUserAt(row + 1) : nullptr;
    if (user == nullptr) {
        return EListRowLook::kHidden;
    }
    return user->IsActive() ? EListRowLook::kNormal : EListRowLook::kDisabled;
}

CAddGlobalUsersDlg::CAddGlobalUsersDlg(QWidget* parent) : QDialog(parent), m_nKind(kItemKindUser) {
    setSizeGripEnabled(true);
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(kWidthUnits), units.ToPixelsY(kHeightUnits));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    m_pPrompt = new CNBStatic(this);
    place(m_pPrompt, kIdPrompt, 7, 7, 283, 9);
    m_pList = new CGlobalUserListCtrl(this);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    place(m_pList, kIdList, 7, 19, 283, 122);
    m_pShowInactive = new CNBButton(this, CNBButton::Kind::kCheckBox);
    place(m_pShowInactive, kIdShowInactive, 7, 149, 150, 10);
    m_pAdd = new CNBButton(this);
    m_pAdd->setText(QStringLiteral("Add"));
    m_pAdd->setDefault(true);
    m_pAdd->setEnabled(false);
    place(m_pAdd, kIdAdd, 186, 147, 50, 14);
    m_pCancel = new CNBButton(this);
    m_pCancel->setText(QStringLiteral("Cancel"));
    place(m_pCancel, kIdCancel, 240, 147, 50, 14);

    setTabOrder(m_pList, m_pShowInactive);
    setTabOrder(m_pShowInactive, m_pAdd);
    setTabOrder(m_pAdd, m_pCancel);

    connect(m_pList, &QAbstractItemView::clicked, this, [this] { UpdateAddButton(); });
    connect(m_pList, &QAbstractItemView::doubleClicked, this, [this] { UpdateAddButton(); });
    // The keyboard moves the selection too.
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateAddButton(); });
    connect(m_pShowInactive, &QPushButton::clicked, this, [this] { OnShowInactive(); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
}

CAddGlobalUsersDlg::~CAddGlobalUsersDlg() {
    m_pList->ClearUsers();
}

void CAddGlobalUsersDlg::SetTarget(CHVDoc* document, int32_t kind) {
    m_pDocument = document;
    m_pLookup = document != nullptr ? document->GetLookup() : nullptr;
    if (kind == kItemKindUser || kind == kItemKindCustomer) {
        m_nKind = kind;
    }
}

int32_t CAddGlobalUsersDlg::DoModal() {
    OnInitDialog();
    return NBRunModal(*this);
}

void CAddGlobalUsersDlg::OnInitDialog() {
    const AddGlobalUsersTexts& texts = AddGlobalUsersTextsOf(m_nKind);
    setWindowTitle(QString::fromLatin1(texts.title));
    m_pPrompt->setText(QString::fromLatin1(texts.prompt));
    m_pShowInactive->setText(QString::fromLatin1(texts.showInactive));
    m_pShowInactive->SetCheck(m_bShowInactive ? 1 : 0);

    // The client area without the frame: the list is still empty, so no
    // scroll bar takes its share.
    const int32_t width = m_pList->contentsRect().width();
    if (m_pList->GetColumnCount() == 0) {
        m_pList->InsertColumn(0, "Name", kListFormatLeft, width / 3);
        m_pList->InsertColumn(1, "Username", kListFormatLeft, width / 6);
        m_pList->InsertColumn(2, "Email Address", kListFormatLeft, width / 3);
        m_pList->SubclassHeader();
    }
    FillList();

    m_initialSize = size();
    setMinimumSize(m_initialSize);
    m_layout.Init(this, nullptr, kAddGlobalUsersLayout,
                  static_cast<int32_t>(std::size(kAddGlobalUsersLayout)));
    m_pList->setFocus(Qt::OtherFocusReason);
}

std::unique_ptr<CHVUserList> CAddGlobalUsersDlg::FetchGlobalUsers(CDBDoc& document) {
    return document.GetGlobalUserList();
}

void CAddGlobalUsersDlg::FillList() {
    auto* document = dynamic_cast<CDBDoc*>(m_pDocument);
    if (document == nullptr) {
        return;
    }
    // The shown users point into the fetched ones: they go first.
    m_pList->ClearUsers();
    m_pFetched.reset();
    m_pFetched = FetchGlobalUsers(*document);
    if (m_pLookup != nullptr && m_pFetched != nullptr) {
        NBSortGlobalUsers(*m_pFetched, m_pLookup);

        const CNBProjectLoginSet taken(m_pLookup);
        const int16_t order = m_pLookup->GetNameFormat();
        auto shown = std::make_unique<CHVUserList>();
        shown->SetOwnsItems(false);
        CNBString name;
        for (ArrayIndexT i = 1; i <= m_pFetched->GetCount(); ++i) {
            CHVUser* user = m_pFetched->GetUserAt(i);
            if (user == nullptr || !NBIsGlobalUserOffered(*user, m_nKind, taken) ||
                (!user->IsActive() && !m_bShowInactive)) {
                continue;
            }
            user->GetFullName(name, order);
            const CEmail* mail = user->GetEmails().GetEntry(1);
            const char* address =
                mail != nullptr && !mail->GetText().IsEmpty() ? mail->GetText().GetText() : " ";
            const int32_t row = m_pList->InsertItem(m_pList->GetItemCount(), name.GetText());
            m_pList->SetItemData(
                row, static_cast<ListValue>(static_cast<uint32_t>(user->GetRecordID())));
            m_pList->SetItemText(row, 1, user->GetLoginName().GetText());
            m_pList->SetItemText(row, 2, address);
            shown->AppendItem(reinterpret_cast<ListValue>(user));
        }
        m_pList->SetUserList(std::move(shown));
    }
    UpdateAddButton();
}

void CAddGlobalUsersDlg::UpdateAddButton() {
    LList selected;
    m_pAdd->setEnabled(m_pList->GetSelectedItemData(selected) > 0);
}

void CAddGlobalUsersDlg::OnShowInactive() {
    m_bShowInactive = m_pShowInactive->GetCheck() != 0;
    FillList();
}

void CAddGlobalUsersDlg::OnAdd() {
    LList selected;
    if (m_pList->GetSelectedItemData(selected) == 0) {
        return;
    }
    CAdvDynamicArray ids(4);
    for (ArrayIndexT i = 1; i <= selected.GetCount(); ++i) {
        ids.AppendItem(selected.ValueAt(i));
    }
    auto* document = dynamic_cast<CDBDoc*>(m_pDocument);
    CNBString text;
    if (document != nullptr && document->SaveAddGlobalUsers(ids, text)) {
        accept();
        return;
    }
    NBMessageBox(text, kMbOk | kMbIconStop);
}

void CAddGlobalUsersDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_layout.Apply();
}
