/*
 * Keeps what the admin windows share: the connection, the saved servers and the lists last
 * fetched. A refresh fetches into a local list and swaps it in only on success, so after a failure
 * the former list stays usable. A refusal of the user list with status 3 or 4 marks the
 * credentials invalid; clearing that mark is left to the callers.
 */
#include "accountserver/admin/kh_admin_doc.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_server_entry.h"
#include "accountserver/protocol/ldap_server.h"
#include "client/widgets/desktop_services.h"
#include "common/compare.h"
#include "model/users/hv_user.h"

namespace nb_kh_admin_doc {

// Statuses of a logon the account server no longer accepts.
constexpr uint8_t kStatusBadUserName = 3;
constexpr uint8_t kStatusBadPassword = 4;

}  // namespace nb_kh_admin_doc

CKHAdminDoc::CKHAdminDoc()
    : m_pComms(std::make_unique<CKHAdminComms>()),
      m_pServerList(std::make_unique<CKHServerEntryList>()) {
    ClearBrowserCache();
}

// Releases the connection first. Left to the members, which go in reverse order of declaration, it
// would be destroyed last, after the lists.
CKHAdminDoc::~CKHAdminDoc() {
    m_pComms.reset();
    m_pServerList.reset();
    m_pUserList.reset();
    m_pLDAPServerList.reset();
}

CKHAdminComms* CKHAdminDoc::GetComms() {
    return m_pComms.get();
}

CKHServerEntryList* CKHAdminDoc::GetServerList() {
    return m_pServerList.get();
}

void CKHAdminDoc::ClearBrowserCache() {
    m_strBrowserPath.Empty();
}

QString CKHAdminDoc::HelpTopicWithAnchor(const char* topic) {
    QString text = QString::fromUtf8(topic != nullptr ? topic : "");
    const qsizetype query = text.indexOf(QLatin1String("?tab="));
    // The marker "?tab=" is five characters long, hence query + 5. "Edit_user.html?tab=" becomes
    // "Edit_user.html#", with nothing after the sign.
    if (query >= 0) {
        text = text.left(query) + QLatin1Char('#') + text.mid(query + 5);
    }
    return text;
}

bool CKHAdminDoc::ShowHelp(const char* topic, QWidget* /*parent*/) {
    if (topic == nullptr || *topic == '\0') {
        return false;
    }
    // The desktop's own browser opens the page; finding none shows nothing.
    return NBDesktop().ShowHelpTopic(HelpTopicWithAnchor(topic));
}

bool CKHAdminDoc::GetHelpPaths(CNBString& browser, CNBString& helpDirectory) {
    QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    helpDirectory = folder.toLocal8Bit().constData();
    // The desktop's opener hands a page to the preferred browser.
    if (m_strBrowserPath.IsEmpty()) {
        // Searched once and kept. While nothing is found the text stays empty, so the next call
        // searches again.
        m_strBrowserPath =
            QStandardPaths::findExecutable(QStringLiteral("xdg-open")).toLocal8Bit().constData();
    }
    browser = m_strBrowserPath;
    return !m_strBrowserPath.IsEmpty();
}

bool CKHAdminDoc::RefreshUserList() {
    std::unique_ptr<CHVUserList> list;
    // Through GetComms, so that a document with a connection of its own
    // fills its list from it.
    if (!GetComms()->GetUserList(list)) {
        const uint8_t status = GetComms()->GetLastStatus();
        if (status == nb_kh_admin_doc::kStatusBadUserName ||
            status == nb_kh_admin_doc::kStatusBadPassword) {
            m_bCredentialsInvalid = true;
        }
        return false;
    }
    m_pUserList = std::move(list);
    // The assignment above freed the former list, so pointers into it are dead from here on. A
    // failed refresh returns earlier and leaves the number as it was.
    ++m_nUserListGeneration;
    return true;
}

CHVUser* CKHAdminDoc::FindLiveUser(const char* loginName) const {
    if (m_pUserList == nullptr) {
        return nullptr;
    }
    const char* wanted = loginName != nullptr ? loginName : "";
    // Positions in the list run from 1 to GetCount() inclusive.
    for (ArrayIndexT i = 1; i <= m_pUserList->GetCount(); ++i) {
        CHVUser* user = m_pUserList->GetUserAt(i);
        if (user != nullptr && !user->IsDeleted() &&
            CompareTextsNoCase(wanted, user->GetLoginName().GetText()) == 0) {
            return user;
        }
    }
    return nullptr;
}

bool CKHAdminDoc::RefreshLDAPServerList() {
    std::unique_ptr<CHVLDAPServerList> list;
    // Unlike the user list, a refusal here leaves the credentials mark as it is.
    if (!GetComms()->GetLDAPServerList(list)) {
        return false;
    }
    m_pLDAPServerList = std::move(list);
    return true;
}
