/*
 * Shows the document's users as rows, and sends what the administrator changes to the server
 * through the document's comms. FillUserList fetches the list and builds the rows, and IndexUsers
 * maps folded login names to the users of that list. A row keeps no pointer to its user:
 * FindRowUser finds it again by the login in the row's username column, and rebuilds the map first
 * if the list's generation has moved on. After a change the slots refill the rows, restore a
 * selection or a current row by login name, and end with slotListSelectionChanged, which sets the
 * buttons and actions.
 */
#include "accountserver/admin/kh_user_view_dlg.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include "accountserver/admin/kh_actions.h"
#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_commands_denied.h"
#include "accountserver/admin/kh_edit_user_dlg.h"
#include "accountserver/admin/kh_list_items.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_popup_menu.h"
#include "accountserver/admin/kh_resync_ldap_user_results_dlg.h"
#include "accountserver/admin/kh_setup_ldap_user_dlg.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "accountserver/protocol/ldap_server.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "common/codepage.h"
#include "common/string_list.h"
#include "model/users/hv_user.h"

namespace kh_user_view_dlg {

constexpr int kUsersMenu = 4;
// These modes are passed on to CKHEditUserDlg; kViewMode is also tested in RunUserDialog, to leave
// out the refill.
constexpr int kViewMode = 0;
constexpr int kAddMode = 1;
constexpr int kEditMode = 2;
constexpr int kMeasuredRows = 100;

// The button's text doubles as its state: slotInactivateUser compares it with this one to learn
// which way to switch, so both places must use the same translated text.
constexpr char kInactivateText[] = "&Inactivate";
constexpr char kActivateText[] = "Ac&tivate";
// KHUserStatusText writes this into the status column and slotListSelectionChanged compares the
// column with it, so the two must stay the same.
constexpr char kInactiveStatus[] = "Inactive";

constexpr char kDeleteQuestion[] =
    "Product databases may reference this user. If you delete this user, product \n"
    "databases will lose the user's historical demographic information. \n\n"
    "Are you sure you want to delete the user?";

// The key under which a login name is found without case, as the user
// list's own search compares.
std::string FoldedLogin(const char* text, size_t length) {
    // The folding works byte for byte, so the key is as long as the name; "anna" and "Anna" both
    // give "ANNA".
    std::string folded(length, '\0');
    Cp1252ToUpperBytes(text, length, folded.data());
    return folded;
}

std::string FoldedLogin(const CNBString& login) {
    return FoldedLogin(login.GetText(), static_cast<size_t>(login.GetLength()));
}

// The selected rows, read from the selection's ranges: a few selected among
// many cost a few. (The model's selectedRows() tests every row in a range
// against every range.)
std::vector<QTreeWidgetItem*> SelectedRows(QTreeWidget* list) {
    const QItemSelection selection = list->selectionModel()->selection();
    const int count = list->topLevelItemCount();
    // A row is counted once even if two ranges held it.
    std::vector<bool> seen(selection.size() > 1 ? static_cast<size_t>(count) : 0);
    std::vector<QTreeWidgetItem*> rows;
    for (const QItemSelectionRange& range : selection) {
        // Every row is a top-level row.
        if (range.parent().isValid()) {
            continue;
        }
        // The bounds are clipped to the rows that exist, so topLevelItem is not asked for one
        // outside the tree.
        for (int i = std::max(range.top(), 0); i <= range.bottom() && i < count; ++i) {
            // With a single range seen is empty and the test is skipped. With the ranges 2 to 5
            // and 4 to 6, rows 4 and 5 are taken from the first and passed over in the second.
            if (!seen.empty()) {
                if (seen[static_cast<size_t>(i)]) {
                    continue;
                }
                seen[static_cast<size_t>(i)] = true;
            }
            rows.push_back(list->topLevelItem(i));
        }
    }
    // The rows come in the order of the ranges, which need not be their order on the screen.
    return rows;
}

}  // namespace kh_user_view_dlg

using namespace kh_user_view_dlg;

QString KHUserNameText(const CHVUser& user) {
    QString name = NBToQString(user.GetLastName());
    // "Smith" and "Ann" give "Smith, Ann"; if either name is empty the other stands alone, without
    // a comma.
    if (!user.GetLastName().IsEmpty() && !user.GetFirstName().IsEmpty()) {
        name += QStringLiteral(", ");
    }
    return name + NBToQString(user.GetFirstName());
}

QString KHUserKindText(const CHVUser& user) {
    return user.IsCustomer() ? QStringLiteral("Customer") : QStringLiteral("User");
}

QString KHUserAccessText(const CHVUser& user) {
    const CNBString& denied = user.GetCommandsDenied();
    // The text is derived from the commands denied. Full access is tested first, and what passes
    // neither test is shown as None.
    if (IsFullAccess(denied)) {
        return QStringLiteral("Full Access");
    }
    return IsUserAdministrationAccess(denied) ? QStringLiteral("User Administration")
                                              : QStringLiteral("None");
}

QString KHUserStatusText(const CHVUser& user) {
    // Being disabled comes before an LDAP problem, so a disabled user shows "Inactive" whatever
    // the LDAP state holds.
    if (!user.IsEnabled()) {
        return QString::fromLatin1(kInactiveStatus);
    }
    // Bit 0 of the LDAP state: the last re-sync did not find the user.
    return (user.GetReserved() & 1) != 0 ? QStringLiteral("LDAP Issue") : QStringLiteral("Active");
}

CKHUserViewDlg::CKHUserViewDlg(CKHAdminDoc* doc, QWidget* parent)
    : KHUserView(parent, "Global Users", true,
                 Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pDoc(doc) {
    // The options must be there before InitDialog, which chooses the LDAP buttons by them. If the
    // query fails they are dropped, and the window behaves as it does without LDAP support.
    if (m_pDoc != nullptr) {
        int32_t value = 0;
        if (!m_pDoc->GetComms()->GetServerDbOptions(m_pDbOptions, value)) {
            m_pDbOptions.reset();
        }
    }
    // This order is needed: InitDialog creates the actions that slotListSelectionChanged enables
    // and disables, and the rows start out unselected, so the last call puts the buttons into the
    // state for no selection.
    InitDialog();
    FillUserList();
    slotListSelectionChanged();
}

CKHUserViewDlg::~CKHUserViewDlg() {
    // The menu was filled from the actions, so it goes before they are deleted.
    m_pPopupMenu.reset();
    delete m_pUserActions;
    m_pUserActions = nullptr;
}

void CKHUserViewDlg::InitDialog() {
    setWindowTitle(tr("Global Users"));
    m_pUserActions = new CKHUserActions(this);
    m_pUserActions->CreateActions(this);
    m_pPopupMenu = std::make_unique<CKHPopupMenu>();
    m_pPopupMenu->FillSelf(kUsersMenu, m_pUserActions);

    const AdminIcons& icons = GetAdminIcons();
    setWindowIcon(AdminIcon(icons.m_pUsers));
    m_buttonView->setIcon(AdminIcon(icons.m_pView));
    m_buttonAdd->setIcon(AdminIcon(icons.m_pAdd));
    m_buttonEdit->setIcon(AdminIcon(icons.m_pEdit));
    m_buttonDelete->setIcon(AdminIcon(icons.m_pDelete));
    m_buttonInactivate->setIcon(AdminIcon(icons.m_pInactivate));

    // The LDAP support option decides what Add does and whether users
    // come from LDAP at all.
    const int32_t ldapSupport =
        m_pDbOptions != nullptr ? m_pDbOptions->GetLDAPSupportMode() : kKHLDAPSupportNone;
    if (ldapSupport == kKHLDAPSupportNone) {
        m_pbuttonAddLDAPUser->hide();
        m_pbuttonResyncLDAPUsers->hide();
        connect(m_buttonAdd, &QPushButton::clicked, this, &CKHUserViewDlg::slotAddUser);
    } else if (ldapSupport == kKHLDAPSupportLDAPOnly) {
        // Add takes over the label and the slot of the hidden LDAP button, so in this mode the
        // window offers no way to add a user who is not from LDAP.
        m_pbuttonAddLDAPUser->hide();
        m_buttonAdd->setText(m_pbuttonAddLDAPUser->text());
        connect(m_buttonAdd, &QPushButton::clicked, this, &CKHUserViewDlg::slotAddLDAPUser);
        connect(m_pbuttonResyncLDAPUsers, &QPushButton::clicked, this,
                &CKHUserViewDlg::slotResyncLDAPUsers);
    } else {
        // Both kinds of user can be added here, so each button keeps its own label and slot.
        connect(m_buttonAdd, &QPushButton::clicked, this, &CKHUserViewDlg::slotAddUser);
        connect(m_pbuttonAddLDAPUser, &QPushButton::clicked, this,
                &CKHUserViewDlg::slotAddLDAPUser);
        connect(m_pbuttonResyncLDAPUsers, &QPushButton::clicked, this,
                &CKHUserViewDlg::slotResyncLDAPUsers);
    }

    connect(m_buttonView, &QPushButton::clicked, this, &CKHUserViewDlg::slotViewUser);
    connect(m_buttonEdit, &QPushButton::clicked, this, &CKHUserViewDlg::slotEditUser);
    connect(m_buttonDelete, &QPushButton::clicked, this, &CKHUserViewDlg::slotDeleteUser);
    connect(m_buttonInactivate, &QPushButton::clicked, this, &CKHUserViewDlg::slotInactivateUser);
    connect(m_listviewUsers, &QTreeWidget::itemSelectionChanged, this,
            &CKHUserViewDlg::slotListSelectionChanged);
    connect(m_listviewUsers, &QTreeWidget::itemDoubleClicked, this,
            &CKHUserViewDlg::slotDoubleClickSelectedUser);
    m_listviewUsers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_listviewUsers, &QWidget::customContextMenuRequested, this,
            &CKHUserViewDlg::slotPopupContextMenu);

    // Turning sorting on sorts at once by the column the header indicates, so the name column is
    // set first.
    m_listviewUsers->sortByColumn(kKHUserColumnName, Qt::AscendingOrder);
    m_listviewUsers->setSortingEnabled(true);
}

int CKHUserViewDlg::exec() {
    // The column and direction are read from the header, so an order the administrator picked by a
    // click there is kept.
    m_listviewUsers->sortItems(m_listviewUsers->header()->sortIndicatorSection(),
                               m_listviewUsers->header()->sortIndicatorOrder());
    return NBRunModal(*this);
}

// Rebuilds the map from folded login name to user. It holds plain pointers taken from the
// document's list, so it has to be rebuilt after anything that may have replaced that list.
// Without a document or a list the map stays empty and lookups find nobody.
void CKHUserViewDlg::IndexUsers() {
    m_usersByLogin.clear();
    // The generation is noted even when there is no list, so that FindRowUser does not rebuild the
    // map again for each row.
    m_nIndexedGeneration = m_pDoc != nullptr ? m_pDoc->GetUserListGeneration() : 0;
    const CHVUserList* list = m_pDoc != nullptr ? m_pDoc->GetUserList() : nullptr;
    if (list == nullptr) {
        return;
    }
    m_usersByLogin.reserve(static_cast<size_t>(list->GetCount()));
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        CHVUser* user = list->GetUserAt(i);
        if (user != nullptr) {
            // The first of equal names wins, as in the list's own search.
            m_usersByLogin.emplace(FoldedLogin(user->GetLoginName()), user);
        }
    }
}

void CKHUserViewDlg::FillUserList() {
    CHVChangeCursor wait(Qt::WaitCursor);
    // This map points to the rows that clear() deletes, so it is emptied first and FindRow cannot
    // hand out a deleted row.
    m_rowsByLogin.clear();
    m_listviewUsers->clear();
    if (m_pDoc != nullptr) {
        // A failed refresh keeps the document's previous list.
        m_pDoc->RefreshUserList();
    }
    // The refresh may have replaced the users the old map points to, so the index is renewed
    // before a row is looked up.
    IndexUsers();
    const CHVUserList* list = m_pDoc != nullptr ? m_pDoc->GetUserList() : nullptr;
    if (list == nullptr) {
        return;
    }
    // Sorted once after the rows are in, not per row.
    const bool sorting = m_listviewUsers->isSortingEnabled();
    m_listviewUsers->setSortingEnabled(false);
    m_rowsByLogin.reserve(static_cast<qsizetype>(list->GetCount()));
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(list->GetCount()));
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        const CHVUser* user = list->GetUserAt(i);
        // Deleted users get no row, and sorting moves the rows as well, so a row's number says
        // nothing about a position in the list; the login name is the link between them.
        if (user == nullptr || user->IsDeleted()) {
            continue;
        }
        const QString login = NBToQString(user->GetLoginName());
        auto* row =
            new CHVListViewItem(nullptr, KHUserNameText(*user), login, KHUserKindText(*user),
                                KHUserAccessText(*user), KHUserStatusText(*user));
        row->SetGrayed(!user->IsEnabled());
        // The key is the login exactly as shown, so FindRow distinguishes upper and lower case,
        // while FindRowUser does not.
        m_rowsByLogin.insert(login, row);
        rows.append(row);
    }
    m_listviewUsers->addTopLevelItems(rows);
    m_listviewUsers->setSortingEnabled(sorting);
    // Columns widen to their texts and never narrow, so a refill keeps
    // what the administrator dragged wider. The texts measured are those
    // of the rows in view and a few around them, not of every row.
    QHeaderView* header = m_listviewUsers->header();
    header->setResizeContentsPrecision(kMeasuredRows);
    // sizeHintForColumn is public in QAbstractItemView but protected in QTreeView, hence the
    // pointer to the base class.
    QAbstractItemView* view = m_listviewUsers;
    for (int column = 0; column < header->count(); ++column) {
        // A column whose texts need 120 and whose header needs 80 wants 120: at a width of 100 it
        // grows to 120, at 150 it stays.
        const int wanted =
            std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
        if (wanted > header->sectionSize(column)) {
            header->resizeSection(column, wanted);
        }
    }
}

CHVListViewItem* CKHUserViewDlg::FindRow(const QString& login) const {
    // Gives null for a login without a row, for example that of a deleted user. The pointer holds
    // only until the next FillUserList.
    return m_rowsByLogin.value(login, nullptr);
}

CHVUser* CKHUserViewDlg::FindRowUser(const QTreeWidgetItem* row) {
    if (row == nullptr || m_pDoc == nullptr) {
        return nullptr;
    }
    // If the document has fetched its list since the last IndexUsers, the map may point to users
    // that are gone. In a loop over many rows the rebuild happens once, since it notes the new
    // generation.
    if (m_pDoc->GetUserListGeneration() != m_nIndexedGeneration) {
        IndexUsers();
    }
    const CNBString login = NBFromQString(row->text(kKHUserColumnUsername));
    const auto found = m_usersByLogin.find(FoldedLogin(login));
    return found != m_usersByLogin.end() ? found->second : nullptr;
}

QTreeWidgetItem* CKHUserViewDlg::FirstSelectedRow() const {
    // The search runs from the top, so of several selected rows the uppermost is given. View and
    // Edit are enabled for one selected row only, which makes the answer unique for them.
    for (int i = 0; i < m_listviewUsers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_listviewUsers->topLevelItem(i);
        if (row->isSelected()) {
            return row;
        }
    }
    return nullptr;
}

void CKHUserViewDlg::SelectAndShow(QTreeWidgetItem* row) {
    row->setSelected(true);
    // NoUpdate makes the row current without changing the selection, which was set on the line
    // before.
    m_listviewUsers->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    m_listviewUsers->scrollToItem(row);
}

void CKHUserViewDlg::SelectUsers(const CNBStringList& logins) {
    // One selection of every row: row by row, each select would merge with
    // all the rows selected before it.
    QItemSelection selection;
    QTreeWidgetItem* last = nullptr;
    for (ArrayIndexT i = 1; i <= logins.GetCount(); ++i) {
        const CNBString* login = logins.GetAt(i);
        CHVListViewItem* row = login != nullptr ? FindRow(NBToQString(*login)) : nullptr;
        // Names that have no row any more are passed over.
        if (row != nullptr) {
            const QModelIndex index = m_listviewUsers->indexFromItem(row);
            selection.select(index, index);
            last = row;
        }
    }
    if (last == nullptr) {
        return;
    }
    // Select adds to what is already selected. The slots here call this right after FillUserList
    // has removed the old rows, so just the named ones end up selected. Rows widens the one cell
    // given for each row to its full width.
    m_listviewUsers->selectionModel()->select(
        selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_listviewUsers->setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
    m_listviewUsers->scrollToItem(last);
}

// The button and the menu's action are changed together, so both offer the same step.
void CKHUserViewDlg::SetInactivateLook(bool inactivate) {
    const AdminIcons& icons = GetAdminIcons();
    const QPixmap* picture = inactivate ? icons.m_pInactivate : icons.m_pActivate;
    m_buttonInactivate->setText(tr(inactivate ? kInactivateText : kActivateText));
    m_buttonInactivate->setIcon(AdminIcon(picture));
    QAction* action = m_pUserActions->m_pInactivate;
    const QString description = tr(inactivate ? "Inactivate User" : "Activate User");
    action->setIconText(description);
    action->setText(tr(inactivate ? kInactivateText : kActivateText));
    action->setToolTip(description);
    action->setIcon(AdminIcon(picture));
    action->setShortcut(QKeySequence());
}

void CKHUserViewDlg::slotListSelectionChanged() {
    int selected = 0;
    bool ownAccount = false;
    bool mayModify = true;
    bool allActive = true;
    CKHAdminComms* comms = m_pDoc != nullptr ? m_pDoc->GetComms() : nullptr;
    const bool userAdministrationOnly =
        comms != nullptr && comms->HasUserAdministrationAccessOnly();
    const QString ownLogin = comms != nullptr ? NBToQString(comms->GetUserName()) : QString();
    const QString inactive = QString::fromLatin1(kInactiveStatus);
    for (QTreeWidgetItem* row : SelectedRows(m_listviewUsers)) {
        ++selected;
        // Whether a user is inactive is read from the row's text, so this needs no lookup of the
        // user.
        const bool rowInactive = row->text(kKHUserColumnStatus) == inactive;
        if (auto* item = dynamic_cast<CHVListViewItem*>(row)) {
            item->SetGrayed(rowInactive);
        }
        allActive = allActive && !rowInactive;
        // Logins are compared without case, so "ADMIN" is recognized as the account signed in as
        // "admin".
        if (!ownAccount &&
            row->text(kKHUserColumnUsername).compare(ownLogin, Qt::CaseInsensitive) == 0) {
            ownAccount = true;
        }
        // An administrator with user administration alone may not change a user with full access.
        // One such row decides for the whole selection, so no further users are looked up after
        // it.
        if (userAdministrationOnly && mayModify) {
            const CHVUser* user = FindRowUser(row);
            if (user != nullptr && IsFullAccess(user->GetCommandsDenied())) {
                mayModify = false;
            }
        }
    }

    bool view = selected == 1;
    bool edit = selected == 1;
    bool remove = selected >= 1;
    bool inactivate = selected >= 1;
    // Nobody can delete or inactivate the account they are signed in with, even as one row among
    // several; viewing and editing it stay possible.
    if (ownAccount) {
        remove = inactivate = false;
    }
    // Only View can remain, and it does so when the user with full access is the single row
    // selected.
    if (!mayModify) {
        edit = remove = inactivate = false;
    }
    m_buttonView->setEnabled(view);
    m_buttonEdit->setEnabled(edit);
    m_buttonDelete->setEnabled(remove);
    m_buttonInactivate->setEnabled(inactivate);
    m_pUserActions->m_pView->setEnabled(view);
    m_pUserActions->m_pEdit->setEnabled(edit);
    m_pUserActions->m_pDelete->setEnabled(remove);
    m_pUserActions->m_pInactivate->setEnabled(inactivate);
    // Without a selection the button goes back to Inactivate. Otherwise it offers Inactivate only
    // if all selected users are active: one active and one inactive user give Activate. While it
    // is disabled for the rows selected, its look stays as it was.
    if (selected == 0) {
        SetInactivateLook(true);
    } else if (inactivate) {
        SetInactivateLook(allActive);
    }
}

void CKHUserViewDlg::RunUserDialog(const CNBString& login, int mode) {
    CKHEditUserDlg dialog(m_pDoc, login, mode, this);
    const bool saved = dialog.exec() == 1;
    // The dialog may have fetched the list again.
    IndexUsers();
    // After viewing or cancelling the rows stay as they are; only the index has been renewed.
    if (!saved || mode == kViewMode) {
        return;
    }
    FillUserList();
    // The name is taken from the dialog, since a new user had none when it opened and an edit may
    // have changed it.
    if (CHVListViewItem* row = FindRow(NBToQString(dialog.GetUserName()))) {
        m_listviewUsers->setCurrentItem(row);
        SelectAndShow(row);
    }
    // Also needed when no row was found: the refill has removed the selection, and the buttons
    // must follow.
    slotListSelectionChanged();
}

void CKHUserViewDlg::slotViewUser() {
    QTreeWidgetItem* row = FirstSelectedRow();
    if (m_pDoc == nullptr || row == nullptr) {
        return;
    }
    RunUserDialog(NBFromQString(row->text(kKHUserColumnUsername)), kViewMode);
}

void CKHUserViewDlg::slotAddUser() {
    RunUserDialog(CNBString(), kAddMode);
}

void CKHUserViewDlg::slotEditUser() {
    QTreeWidgetItem* row = FirstSelectedRow();
    if (row == nullptr) {
        return;
    }
    RunUserDialog(NBFromQString(row->text(kKHUserColumnUsername)), kEditMode);
}

void CKHUserViewDlg::slotDeleteUser() {
    const QString caption = tr("Delete a user");
    if (!AskYesNo(tr(kDeleteQuestion), this, true, caption)) {
        return;
    }
    // The cursor sits in an optional so that it can be taken away before a message box opens, and
    // still goes by itself on the other ways out.
    std::optional<CHVChangeCursor> wait(std::in_place, Qt::WaitCursor);
    QString following;
    const int count = m_listviewUsers->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* row = m_listviewUsers->topLevelItem(i);
        if (!row->isSelected()) {
            continue;
        }
        // The last selected row that has a successor decides. With rows 1 and 3 of six selected,
        // the login of row 4 is kept. If the last two rows are selected, the kept login is that of
        // a deleted user, and FindRow finds no row for it later.
        if (i + 1 < count) {
            following = m_listviewUsers->topLevelItem(i + 1)->text(kKHUserColumnUsername);
        }
        // A user found here means there is a document, since FindRowUser gives null without one.
        const CHVUser* user = FindRowUser(row);
        // The first refusal ends the loop with the server's reason; users deleted before it stay
        // deleted.
        if (user != nullptr && !m_pDoc->GetComms()->DeleteUser(user->GetKey())) {
            wait.reset();
            ShowMessageBox(NBToQString(m_pDoc->GetComms()->GetLastErrorText()), this,
                           QMessageBox::Critical, nullptr, caption);
            return;
        }
    }
    FillUserList();
    if (CHVListViewItem* row = following.isEmpty() ? nullptr : FindRow(following)) {
        // The following row becomes current but not selected, so Delete is disabled until the
        // administrator selects a row.
        m_listviewUsers->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        m_listviewUsers->scrollToItem(row);
    }
    slotListSelectionChanged();
}

void CKHUserViewDlg::slotInactivateUser() {
    // The direction is fixed once, before the loop, so a mixed selection ends up in one state
    // instead of each user being toggled.
    const bool inactivate = m_buttonInactivate->text() == tr(kInactivateText);
    const QString caption = inactivate ? tr("Inactivate user") : tr("Activate user");
    std::optional<CHVChangeCursor> wait(std::in_place, Qt::WaitCursor);
    CNBStringList names;
    for (int i = 0; i < m_listviewUsers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_listviewUsers->topLevelItem(i);
        if (!row->isSelected()) {
            continue;
        }
        // The name is noted before the user is looked up, so a row whose user is not found is
        // selected again as well.
        names.AddText(NBFromQString(row->text(kKHUserColumnUsername)));
        CHVUser* user = FindRowUser(row);
        if (user == nullptr) {
            continue;
        }
        user->SetEnabled(!inactivate);
        int32_t recordId = user->GetKey();
        if (!m_pDoc->GetComms()->AddEditUser(*user, recordId, nullptr)) {
            wait.reset();
            ShowMessageBox(NBToQString(m_pDoc->GetComms()->GetLastErrorText()), this,
                           QMessageBox::Critical, nullptr, caption);
            return;
        }
    }
    FillUserList();
    // The same users are selected again, and as their status has changed the button now offers the
    // opposite step.
    SelectUsers(names);
    slotListSelectionChanged();
}

void CKHUserViewDlg::slotAddLDAPUser() {
    CKHSetupLDAPUserDlg search(this, m_pDoc, nullptr, nullptr);
    search.exec();
    // The dialog may have fetched the list again.
    IndexUsers();
    // The dialog's own flag decides, not the value exec() returns; without a change the rows and
    // the selection stay.
    if (!search.m_bUsersChanged) {
        return;
    }
    FillUserList();
    if (CHVListViewItem* row = FindRow(NBToQString(search.m_strLastLoginName))) {
        m_listviewUsers->setCurrentItem(row);
        SelectAndShow(row);
    }
    slotListSelectionChanged();
}

CNBString CKHUserViewDlg::NotValidatedText(const CHVUser& user) const {
    // The server list is fetched if the document has none yet. slotResyncLDAPUsers, which calls
    // this, has already returned if there is no document.
    if (m_pDoc->GetLDAPServerList() == nullptr) {
        m_pDoc->RefreshLDAPServerList();
    }
    const CHVLDAPServerList* servers = m_pDoc->GetLDAPServerList();
    const CHVLDAPServer* server =
        servers != nullptr ? servers->FindServerByRecordID(user.GetLdapServerId()) : nullptr;
    // If the user's server is not in the list there is no name to put into the text, and the user
    // is listed with an empty one.
    if (server == nullptr) {
        return CNBString();
    }
    CNBString text;
    text.Format(300,
                "Unable to validate this user against the associated LDAP Server configuration "
                "'%s'.",
                server->GetName().GetText());
    return text;
}

// Works in three steps: collect the logins, ask the server for their directory records in one
// query, then save the users one by one. The logins, records and messages are matched by position,
// counted from 1, so entry i of each belongs to the same user. Whoever is not saved with fresh
// data is gathered with a reason for the result dialog.
void CKHUserViewDlg::slotResyncLDAPUsers() {
    if (m_pDoc == nullptr) {
        return;
    }
    CKHAdminComms* comms = m_pDoc->GetComms();
    std::optional<CHVChangeCursor> wait(std::in_place, Qt::WaitCursor);
    CNBStringList reselect;
    CNBStringList resync;
    const int count = m_listviewUsers->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* row = m_listviewUsers->topLevelItem(i);
        if (!row->isSelected()) {
            continue;
        }
        // All selected rows are noted for the later selection, but only users with an LDAP server,
        // whose id is not -1, are sent in the query.
        reselect.AddText(NBFromQString(row->text(kKHUserColumnUsername)).GetText());
        const CHVUser* user = FindRowUser(row);
        if (user != nullptr && user->GetLdapServerId() != -1) {
            resync.AddText(user->GetLoginName().GetText());
        }
    }
    if (resync.GetCount() == 0) {
        // Nothing selected that has an LDAP server: every LDAP user shown.
        for (int i = 0; i < count; ++i) {
            const CHVUser* user = FindRowUser(m_listviewUsers->topLevelItem(i));
            if (user != nullptr && user->GetLdapServerId() != -1) {
                resync.AddText(user->GetLoginName().GetText());
            }
        }
    }

    std::unique_ptr<CHVLDAPDataRecordList> records;
    std::unique_ptr<CNBStringList> messages;
    CNBString errorText;
    const bool answered = comms->QueryExistingLDAPUsers(&resync, records, messages, errorText);
    wait.reset();

    const QString caption = windowTitle();
    // The names and texts of the users still not brought up to date, in
    // the order asked.
    CNBStringList failedNames;
    CNBStringList failedTexts;
    bool failures = false;
    if (!answered || records == nullptr || messages == nullptr) {
        const QString text =
            errorText.IsEmpty()
                ? tr("Unknown error occurred while trying to re-sync selected LDAP user records")
                : NBToQString(errorText);
        ShowMessageBox(text, this, QMessageBox::Warning, nullptr, caption);
        // If no record came back, the box above has said everything and no result dialog follows;
        // otherwise the names and texts gathered below are shown in it.
        failures = records != nullptr && records->GetCount() > 0;
        failedNames.AddAll(resync);
        if (messages != nullptr) {
            failedTexts.AddAll(*messages);
        }
        // Without the server's texts every row says what the box said.
        for (ArrayIndexT i = failedTexts.GetCount() + 1; i <= failedNames.GetCount(); ++i) {
            // With five names and two messages, texts 3 to 5 are added here, so that each name has
            // one.
            failedTexts.AddText(NBFromQString(text).GetText());
        }
    } else {
        const ArrayIndexT asked = resync.GetCount();
        // A user is only looked up where all three lists have an entry. With four names, three
        // records and four messages this is 3, and the fourth name goes straight to the failed
        // list with its message.
        const ArrayIndexT paired = std::min({asked, records->GetCount(), messages->GetCount()});
        ArrayIndexT done = 0;
        for (ArrayIndexT i = 1; i <= std::max(asked, messages->GetCount()); ++i) {
            const CNBString* name = resync.GetAt(i);
            const CNBString* message = messages->GetAt(i);
            CNBString text = message != nullptr ? *message : CNBString();
            const CHVUser* user =
                i <= paired && name != nullptr ? m_pDoc->FindLiveUser(name->GetText()) : nullptr;
            if (user != nullptr) {
                // The cached user changes only with the list the window
                // fetches afterwards, so a refused save leaves it as it was.
                const std::unique_ptr<CHVUser> copy = user->CreateCopy();
                const CHVLDAPDataRecord* record = records->GetAt(i);
                int32_t recordId = copy->GetKey();
                // No record, or one with the server id -1, means that the directory did not give
                // the user, and the other branch marks them.
                if (record != nullptr && !record->HasServerID(-1)) {
                    CNBString copyError;
                    // If the record cannot be copied, nothing is saved and the copy's error
                    // becomes the reason shown.
                    if (!record->CopyToUser(*copy, false, copyError)) {
                        text = copyError;
                    } else {
                        // The user was found this time, so the mark left by an earlier re-sync is
                        // taken away.
                        copy->SetReserved(copy->GetReserved() & ~kLDAPMissingEntryBit);
                        // Only a user the server took counts as re-synced; a
                        // refused save stays listed with the server's reason.
                        if (comms->AddEditUser(*copy, recordId, nullptr)) {
                            ++done;
                            // Skips the failed list below, which everyone else with a name
                            // reaches.
                            continue;
                        }
                        text = comms->GetLastErrorText();
                    }
                } else {
                    // The mark is saved with the user, but the user still counts as failed: saving
                    // it was no re-sync.
                    copy->SetReserved(copy->GetReserved() | kLDAPMissingEntryBit);
                    if (!comms->AddEditUser(*copy, recordId, nullptr)) {
                        // The reason for the refused save replaces the message that came with the
                        // query.
                        text = comms->GetLastErrorText();
                    } else if (text.IsEmpty()) {
                        // The server names no reason when the directory
                        // simply has no such entry.
                        text = NotValidatedText(*copy);
                    }
                }
            }
            // Name and text are added together, so the two lists stay matched by position.
            if (name != nullptr) {
                failedNames.AddText(name->GetText());
                failedTexts.AddText(text.GetText());
            }
        }
        // The second test catches records that led to no save: with three names, four records and
        // three saves no name is listed, yet 4 > 3 still reports errors.
        failures = failedNames.GetCount() > 0 || records->GetCount() > done;
    }

    if (failures) {
        ShowMessageBox(tr("There were errors encountered while re-syncing LDAP users."), this,
                       QMessageBox::Warning, nullptr, caption);
        CKHResyncLDAPUserResultsDlg results(this, m_pDoc, failedNames, failedTexts);
        results.exec();
    } else if (answered && records != nullptr && messages != nullptr) {
        ShowMessageBox(tr("All LDAP Users have been successfully re-synced."), this,
                       QMessageBox::Information, nullptr, caption);
    }
    records.reset();
    messages.reset();
    // The rows are refilled after failures too, since some users may have been saved or marked
    // before another was refused.
    FillUserList();
    SelectUsers(reselect);
    slotListSelectionChanged();
}

void CKHUserViewDlg::slotDoubleClickSelectedUser(QTreeWidgetItem* row, int) {
    const CHVUser* user = FindRowUser(row);
    if (user == nullptr) {
        return;
    }
    // This is the rule slotListSelectionChanged applies to the Edit button; without it here, a
    // double click would get round the disabled button.
    if (m_pDoc->GetComms()->HasUserAdministrationAccessOnly() &&
        IsFullAccess(user->GetCommandsDenied())) {
        slotViewUser();
    } else {
        slotEditUser();
    }
}

void CKHUserViewDlg::slotPopupContextMenu(const QPoint& position) {
    // The menu was filled from the actions that slotListSelectionChanged enables and disables, so
    // its entries already fit the selection.
    m_pPopupMenu->popup(m_listviewUsers->viewport()->mapToGlobal(position));
}

void CKHUserViewDlg::keyPressEvent(QKeyEvent* event) {
    // Only the plain key refreshes; Ctrl+F5 goes to the base class. The refill drops the
    // selection, so the buttons are set again afterwards.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        FillUserList();
        slotListSelectionChanged();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        if (m_pDoc != nullptr) {
            m_pDoc->ShowHelp("Global_users.html", this);
        }
        return;
    }
    KHUserView::keyPressEvent(event);
}
