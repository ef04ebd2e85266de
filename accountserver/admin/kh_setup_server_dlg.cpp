/*
 * Mirrors the document's server list as rows of text and turns buttons, context menu and double
 * click into changes of that list. Rows count from 0 and list entries from 1, so row r stands for
 * entry r + 1 and the slots convert between the two. A slot that changes the list reads the
 * selected row, makes the change itself or through another dialog, refills or swaps the rows,
 * selects one and then calls slotChangeSelection to set what is enabled. exec() refills the rows
 * before each run, while the actions, the menu and the connections are made once.
 */
#include "accountserver/admin/kh_setup_server_dlg.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>

#include "accountserver/admin/kh_actions.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_available_servers_dlg.h"
#include "accountserver/admin/kh_edit_server_dlg.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_popup_menu.h"
#include "accountserver/admin/kh_server_entry.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"

namespace kh_setup_server_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace kh_setup_server_dlg

CKHSetupServerDlg::CKHSetupServerDlg(CKHAdminDoc* doc, QWidget* parent)
    : KHSetupServer(parent, "Setup Server List", true, kh_setup_server_dlg::kFlags), m_pDoc(doc) {}

CKHSetupServerDlg::~CKHSetupServerDlg() {
    // The menu is created without a parent, so Qt does not delete it along with the dialog as it
    // does a child.
    delete m_pContextMenu;
}

int CKHSetupServerDlg::exec() {
    InitDialog();
    const int32_t result = NBRunModal(*this);
    // A run that ends with 2 is neither Accepted (1) nor Rejected (0), so it is turned into
    // Rejected; 0 and 1 pass through unchanged.
    return result == 2 ? QDialog::Rejected : result;
}

void CKHSetupServerDlg::InitDialog() {
    setWindowTitle(QStringLiteral("Setup Server List"));
    // A second run of the same dialog keeps its actions and connections.
    const bool first = m_pActions == nullptr;
    if (first) {
        m_pActions = new CKHSetupServerActions(this);
        m_pActions->CreateActions(this);
        m_pContextMenu = new CKHPopupMenu();
        m_pContextMenu->FillSelf(CKHPopupMenu::kServerListContextMenu, m_pActions);
    }
    const AdminIcons& icons = GetAdminIcons();
    m_buttonAdd->setIcon(AdminIcon(icons.m_pAdd));
    m_buttonEdit->setIcon(AdminIcon(icons.m_pEdit));
    m_buttonDelete->setIcon(AdminIcon(icons.m_pDelete));

    QCoreApplication::processEvents();
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    layout()->activate();

    FillServerList();
    // On an empty list there is no row 0, so this clears the selection and the next call disables
    // Edit, Delete, Up and Down.
    SelectRow(0);
    slotChangeSelection();

    // Connecting again on a second run would give each signal two connections, and one click on
    // Add would then open the edit dialog twice.
    if (!first) {
        return;
    }
    connect(m_buttonAdd, &QPushButton::clicked, this, &CKHSetupServerDlg::slotAddServer);
    connect(m_buttonEdit, &QPushButton::clicked, this, &CKHSetupServerDlg::slotEditServer);
    connect(m_buttonDelete, &QPushButton::clicked, this, &CKHSetupServerDlg::slotDeleteServer);
    connect(m_buttonUp, &QPushButton::clicked, this, &CKHSetupServerDlg::slotMoveUpServer);
    connect(m_buttonDown, &QPushButton::clicked, this, &CKHSetupServerDlg::slotMoveDownServer);
    connect(m_buttonFind, &QPushButton::clicked, this, &CKHSetupServerDlg::slotFindServers);
    connect(m_buttonClose, &QPushButton::clicked, this, &CKHSetupServerDlg::slotClose);
    connect(m_listServers, &QListWidget::itemSelectionChanged, this,
            &CKHSetupServerDlg::slotChangeSelection);
    connect(m_listServers, &QListWidget::itemDoubleClicked, this,
            &CKHSetupServerDlg::slotEditServer);
    m_listServers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_listServers, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The position comes in the viewport's coordinates, so the viewport, not the list or the
        // dialog, must map it to the screen.
        slotPopupContextMenu(m_listServers->itemAt(at), m_listServers->viewport()->mapToGlobal(at));
    });
}

void CKHSetupServerDlg::FillServerList() {
    // No itemSelectionChanged goes out while the rows are replaced, so whoever calls this must
    // select a row and call slotChangeSelection afterwards.
    const QSignalBlocker quiet(m_listServers);
    m_listServers->clear();
    const CKHServerEntryList* servers = m_pDoc != nullptr ? m_pDoc->GetServerList() : nullptr;
    if (servers == nullptr) {
        return;
    }
    for (ArrayIndexT i = 1; i <= servers->GetCount(); ++i) {
        m_listServers->addItem(NBToQString(servers->GetAt(i)->GetName()));
    }
}

int CKHSetupServerDlg::SelectedRow() const {
    // The selected items are asked, not the current one, because a row can be current without
    // being selected.
    const QList<QListWidgetItem*> selected = m_listServers->selectedItems();
    return selected.isEmpty() ? -1 : m_listServers->row(selected.first());
}

void CKHSetupServerDlg::SelectRow(int row) {
    if (row >= 0 && row < m_listServers->count()) {
        m_listServers->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    } else {
        m_listServers->clearSelection();
    }
}

void CKHSetupServerDlg::slotChangeSelection() {
    const int row = SelectedRow();
    const int count = m_listServers->count();
    const bool selected = row >= 0;
    // Of three rows, row 0 can only go down, row 1 both ways and row 2 only up; a single row can
    // do neither.
    const bool up = selected && row > 0;
    const bool down = selected && row < count - 1;
    m_buttonUp->setEnabled(up);
    m_buttonDown->setEnabled(down);
    m_buttonEdit->setEnabled(selected);
    m_buttonDelete->setEnabled(selected);
    if (m_pActions != nullptr && m_pActions->m_pMoveUp != nullptr) {
        m_pActions->m_pMoveUp->setEnabled(up);
        m_pActions->m_pMoveDown->setEnabled(down);
        m_pActions->m_pEdit->setEnabled(selected);
        m_pActions->m_pDelete->setEnabled(selected);
    }
}

// Only the texts change places, the widget items stay, so the selection does not move along and
// the callers move it. For upper = 0 the texts of rows 0 and 1 and the list entries 1 and 2 are
// exchanged. Everything is checked before the first change, so the rows and the list cannot drift
// apart here.
void CKHSetupServerDlg::SwapRows(int upper) {
    QListWidgetItem* first = m_listServers->item(upper);
    QListWidgetItem* second = m_listServers->item(upper + 1);
    CKHServerEntryList* servers = m_pDoc != nullptr ? m_pDoc->GetServerList() : nullptr;
    if (first == nullptr || second == nullptr || servers == nullptr) {
        return;
    }
    const QString text = first->text();
    first->setText(second->text());
    second->setText(text);
    servers->Swap(static_cast<ArrayIndexT>(upper + 1), static_cast<ArrayIndexT>(upper + 2));
}

void CKHSetupServerDlg::slotMoveUpServer() {
    const int row = SelectedRow();
    // This covers both the first row, which has nothing above it, and -1 for no selection.
    if (row <= 0) {
        return;
    }
    SwapRows(row - 1);
    SelectRow(row - 1);
    slotChangeSelection();
}

void CKHSetupServerDlg::slotMoveDownServer() {
    const int row = SelectedRow();
    // Of three rows, row 2 stops here, while row 1 changes places with row 2 and the selection
    // follows it there.
    if (row < 0 || row >= m_listServers->count() - 1) {
        return;
    }
    SwapRows(row);
    SelectRow(row + 1);
    slotChangeSelection();
}

void CKHSetupServerDlg::slotAddServer() {
    // Entries count from 1, so 0 is the number of none of them; slotEditServer passes row + 1 in
    // the same place.
    CKHEditServerDlg edit(m_pDoc, 0, this, nullptr, nullptr);
    if (edit.exec() != QDialog::Accepted) {
        return;
    }
    FillServerList();
    // If the list were empty, count() - 1 would be -1 and the selection would be cleared.
    SelectRow(m_listServers->count() - 1);
    slotChangeSelection();
}

void CKHSetupServerDlg::slotEditServer() {
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    CKHEditServerDlg edit(m_pDoc, row + 1, this, nullptr, nullptr);
    if (edit.exec() != QDialog::Accepted) {
        return;
    }
    FillServerList();
    SelectRow(row);
    slotChangeSelection();
}

void CKHSetupServerDlg::slotDeleteServer() {
    const int row = SelectedRow();
    // The selection is tested first, so the question is not asked when there is nothing to delete.
    if (row < 0 ||
        !AskYesNo(QStringLiteral("Are you sure you want to delete the server connection? \n"
                                 "There is no undo available."),
                  this, true, QStringLiteral("Delete Keyholm"))) {
        return;
    }
    CKHServerEntryList* servers = m_pDoc != nullptr ? m_pDoc->GetServerList() : nullptr;
    if (servers == nullptr) {
        return;
    }
    servers->DeleteAt(static_cast<ArrayIndexT>(row + 1));
    FillServerList();
    // The same row number now holds the server that followed: after deleting row 1 of three, the
    // former row 2 is selected. After deleting the last row the number lies outside the list, and
    // nothing is selected.
    SelectRow(row);
    // Needed even though selecting sends a signal: when the last server is gone, clearing an
    // already empty selection changes nothing and sends none, and the buttons would stay enabled.
    slotChangeSelection();
}

void CKHSetupServerDlg::slotFindServers() {
    const int row = SelectedRow();
    {
        // The dialog's result is not asked for; the rows are refilled in either case and the
        // earlier row, if there was one, is selected again.
        CKHAvailableServersDlg find(m_pDoc, this);
        find.exec();
    }
    FillServerList();
    SelectRow(row);
    slotChangeSelection();
}

void CKHSetupServerDlg::slotClose() {
    // The answer depends on the rows left, not on whether something was changed during this run.
    done(m_listServers->count() > 0 ? QDialog::Accepted : QDialog::Rejected);
}

void CKHSetupServerDlg::slotPopupContextMenu(QListWidgetItem*, const QPoint& globalPos) {
    if (m_pContextMenu != nullptr) {
        m_pContextMenu->popup(globalPos);
    }
}

void CKHSetupServerDlg::keyPressEvent(QKeyEvent* event) {
    // F1 is used up here even without a document; other keys, Escape among them, go on to the base
    // class.
    if (event->key() == Qt::Key_F1) {
        if (m_pDoc != nullptr) {
            m_pDoc->ShowHelp(kHelpPage, this);
        }
        return;
    }
    KHSetupServer::keyPressEvent(event);
}
