#include "accountserver/admin/kh_resync_ldap_user_results_dlg.h"

#include <algorithm>
#include <memory>

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_list_items.h"
#include "accountserver/admin/kh_setup_ldap_user_dlg.h"
#include "accountserver/protocol/ldap_server.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "common/string_list.h"
#include "model/users/hv_user.h"

namespace kh_resync_ldap_user_results_dlg {

enum : int { kColumnUser = 0, kColumnServer = 1, kColumnError = 2 };

constexpr char kNotFound[] = "LDAP Server configuration not found";

}  // namespace kh_resync_ldap_user_results_dlg

using namespace kh_resync_ldap_user_results_dlg;

CKHResyncLDAPUserResultsDlg::CKHResyncLDAPUserResultsDlg(QWidget* parent, CKHAdminDoc* doc,
                                                         const CNBStringList& logins,
                                                         const CNBStringList& errors)
    : KHResyncLDAPUserResults(parent, nullptr, true), m_pDoc(doc) {
    connect(m_pbuttonReassociate, &QPushButton::clicked, this,
            &CKHResyncLDAPUserResultsDlg::slotReassociate);
    FillResults(logins, errors);
}

void CKHResyncLDAPUserResultsDlg::FillResults(const CNBStringList& logins,
                                              const CNBStringList& errors) {
    setWindowTitle(tr("Re-sync LDAP Users"));
    m_plistviewResults->setSelectionMode(QAbstractItemView::SingleSelection);
    m_plistviewResults->header()->setSortIndicatorShown(true);
    m_plistviewResults->setAllColumnsShowFocus(true);

    if (m_pDoc != nullptr && m_pDoc->GetLDAPServerList() == nullptr) {
        // A list never fetched would show every configuration as missing.
        m_pDoc->RefreshLDAPServerList();
    }
    const CHVLDAPServerList* servers = m_pDoc != nullptr ? m_pDoc->GetLDAPServerList() : nullptr;
    const ArrayIndexT count = std::min(logins.GetCount(), errors.GetCount());
    for (ArrayIndexT i = 1; i <= count; ++i) {
        const CNBString* login = logins.GetAt(i);
        if (login == nullptr) {
            continue;
        }
        const CHVUser* user = m_pDoc != nullptr ? m_pDoc->FindLiveUser(login->GetText()) : nullptr;
        const CHVLDAPServer* server = user != nullptr && servers != nullptr
                                          ? servers->FindServerByRecordID(user->GetLdapServerId())
                                          : nullptr;
        const CNBString* error = errors.GetAt(i);
        new CHVListViewItem(m_plistviewResults, NBToQString(*login),
                            server != nullptr ? NBToQString(server->GetName()) : tr(kNotFound),
                            error != nullptr ? NBToQString(*error) : tr(kNotFound));
    }
}

CHVUser* CKHResyncLDAPUserResultsDlg::FindRowUser(const QTreeWidgetItem* row) const {
    if (row == nullptr || m_pDoc == nullptr) {
        return nullptr;
    }
    return m_pDoc->FindLiveUser(NBFromQString(row->text(kColumnUser)).GetText());
}

int CKHResyncLDAPUserResultsDlg::exec() {
    return NBRunModal(*this);
}

void CKHResyncLDAPUserResultsDlg::accept() {
    KHResyncLDAPUserResults::accept();
}

void CKHResyncLDAPUserResultsDlg::slotReassociate() {
    QTreeWidgetItem* row = m_plistviewResults->currentItem();
    const CHVUser* user = FindRowUser(row);
    if (user == nullptr) {
        return;
    }
    const std::unique_ptr<CHVUser> copy = user->CreateCopy();
    const CNBString message = NBFromQString(row->text(kColumnError));
    CKHSetupLDAPUserDlg search(this, m_pDoc, copy.get(), message.GetText());
    search.exec();
    if (search.m_bUsersChanged) {
        delete row;
    }
}
