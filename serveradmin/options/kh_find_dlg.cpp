/*
 * Shows the keyholms that the server reports and hands back the address and port of the chosen
 * one. DoModal asks the server first and then runs the dialog, so the list is filled before the
 * user sees it. Selection changes go through UpdateSelect, which keeps the Select button in step
 * with the list. The two result strings are written in accept alone, so they hold a new choice
 * only after the dialog ends with kIdOk.
 */
#include "serveradmin/options/kh_find_dlg.h"

#include <memory>

#include <QItemSelectionModel>
#include <QKeySequence>
#include <QShortcut>

#include "accountserver/protocol/responding_servers.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "messages/admin/server_options_messages.h"
#include "serveradmin/shell/admin_app.h"

CKHFindDlg::CKHFindDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Find Keyholms"));
    CNBTemplatePlacer t(*this);
    const CNBDialogUnits units(font());
    // Sizes are in dialog units and follow the font. The list and the Cancel button both end at
    // 193 of 200 units (7 + 186 and 143 + 50), which leaves the same margin of 7 as on the left.
    setFixedSize(units.ToPixelsX(200), units.ToPixelsY(138));
    QLabel* text = t.Label(0,
                           "The following keyholms were discovered on the network.  Please "
                           "select which one will be used for this server.",
                           QRect(7, 7, 186, 18));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pList = t.Place(new CCustomListCtrl(this), kIdList, QRect(7, 29, 186, 82));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->InsertColumn(0, "IP Address", kListFormatLeft, 200);
    m_pList->InsertColumn(1, "Port", kListFormatLeft, 50);
    m_pSelect = t.Button(kIdOk, "Select", QRect(89, 117, 50, 14));
    CNBButton* cancel = t.Button(kIdCancel, "Cancel", QRect(143, 117, 50, 14));
    m_pSelect->setDefault(true);
    m_pSelect->setEnabled(false);
    connect(m_pSelect, &QPushButton::clicked, this, &CKHFindDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CKHFindDlg::reject);
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CKHFindDlg::UpdateSelect);
    // A model reset clears the selection without a selectionChanged signal, so it needs its own
    // connection.
    connect(&m_pList->Model(), &QAbstractItemModel::modelReset, this, &CKHFindDlg::UpdateSelect);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { NBAdminApp().WinHelp(kHelpPage); });
}

int32_t CKHFindDlg::DoModal() {
    // The result is not used: after a failed search the dialog still opens, with an empty list and
    // Select disabled.
    FindKeyholms();
    return NBRunModal(*this);
}

bool CKHFindDlg::FindKeyholms() {
    CNBRequestAdminFindKeyholms find;
    std::unique_ptr<CNBRequest> answer;
    // A failed exchange and an answer of another type both end as null and share one failure path.
    // The found pointer borrows from answer, so the list is filled before this method returns.
    auto* found = NBAdminApp().Transact(&find, answer)
                      ? dynamic_cast<CNBRequestAdminFindKeyholmsResp*>(answer.get())
                      : nullptr;
    if (found == nullptr) {
        NBAdminApp().ShowRequestFailure(answer.get());
        return false;
    }
    FillList(found->m_servers);
    return true;
}

void CKHFindDlg::FillList(const CKHRespondingServerList& servers) {
    try {
        for (ArrayIndexT i = 1; i <= servers.GetCount(); ++i) {
            const CKHRespondingServer* server = servers.GetAt(i);
            if (server == nullptr) {
                break;
            }
            // Servers count from 1 and rows from 0: in an empty list, server 1 becomes row 0 and
            // server 2 row 1.
            const int32_t row =
                m_pList->InsertItem(m_pList->GetItemCount(), server->m_strAddress.GetText());
            if (row < 0) {
                break;
            }
            m_pList->SetItemText(
                row, 1, CNBString().SetUnsigned(NBPortFromWire(server->m_nPort)).GetText());
        }
    } catch (...) {
        // What was added stays; the rest is lost with the answer.
    }
    UpdateSelect();
}

void CKHFindDlg::UpdateSelect() {
    int32_t row = -1;
    m_pSelect->setEnabled(m_pList->GetFirstSelectedItem(row));
}

void CKHFindDlg::accept() {
    int32_t row = -1;
    // With no row selected the dialog stays open and the strings keep their values.
    if (!m_pList->GetFirstSelectedItem(row)) {
        return;
    }
    m_strAddress = m_pList->GetItemText(row, 0);
    m_strPort = m_pList->GetItemText(row, 1);
    done(kIdOk);
}
