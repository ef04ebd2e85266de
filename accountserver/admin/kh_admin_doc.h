#pragma once
// CKHAdminDoc: the one document of the account server's administration
// program. Every window is handed it: it owns the connection, the saved
// server list (loaded from the user's registry key as it is made), the
// global users and LDAP servers last fetched, and the flags the dialogs
// set and test; it opens a dialog's help page.
//
//     CKHAdminDoc doc;
//     doc.GetComms()->SetServerAddress("127.0.0.1");
//     ...
//     if (doc.RefreshUserList()) {
//         Fill(*doc.GetUserList());
//     } else if (doc.IsCredentialsInvalid()) {
//         ...                                  // the logon is no longer accepted
//     }
//     doc.ShowHelp("Global_users.html?tab=security", this);   // opens "#security"
#include <cstdint>
#include <memory>

#include <QString>

#include "common/nb_string.h"

class CHVLDAPServerList;
class CHVUser;
class CHVUserList;
class CKHAdminComms;
class CKHServerEntryList;
class QWidget;

class CKHAdminDoc {
public:
    CKHAdminDoc();
    virtual ~CKHAdminDoc();
    CKHAdminDoc(const CKHAdminDoc&) = delete;
    CKHAdminDoc& operator=(const CKHAdminDoc&) = delete;

    virtual CKHAdminComms* GetComms();
    virtual CKHServerEntryList* GetServerList();
    // The page of help/ beside the program in the desktop's browser; a
    // query "?tab=x" becomes the anchor "#x". False when no page is named
    // or it did not open; nothing is shown then.
    virtual bool ShowHelp(const char* topic, QWidget* parent);
    virtual void ClearBrowserCache();

    // 2065; the cached list is replaced on success. A refused logon (3 or 4)
    // marks the credentials invalid.
    bool RefreshUserList();
    // 2084; the cached list is replaced on success.
    bool RefreshLDAPServerList();
    // Null until a first list came.
    CHVUserList* GetUserList() const { return m_pUserList.get(); }
    // The cached user of the login name (without case) not marked deleted:
    // a deleted user keeps his login in the list beside a live one.
    CHVUser* FindLiveUser(const char* loginName) const;
    // Rises each time the cached user list is replaced, so holders of
    // pointers into it know to look again (an address can be reused).
    uint64_t GetUserListGeneration() const { return m_nUserListGeneration; }
    CHVLDAPServerList* GetLDAPServerList() const { return m_pLDAPServerList.get(); }

    // The help folder beside the program (ending in '/') and the desktop's
    // opener for pages; false when there is no opener.
    bool GetHelpPaths(CNBString& browser, CNBString& helpDirectory);

    bool IsCredentialsInvalid() const { return m_bCredentialsInvalid; }
    void SetCredentialsInvalid(bool on) { m_bCredentialsInvalid = on; }
    // The flags of 2105 at logon; 2 or 4: the database is missing or
    // unreadable.
    int32_t GetServerDbStatus() const { return m_nServerDbStatus; }
    void SetServerDbStatus(int32_t flags) { m_nServerDbStatus = flags; }
    // Set after a conversion whose database is to be used: the program ends.
    bool MustEnd() const { return m_bMustEnd; }
    void SetMustEnd(bool on) { m_bMustEnd = on; }

    // "Page.html?tab=x" as "Page.html#x"; other texts unchanged.
    static QString HelpTopicWithAnchor(const char* topic);

private:
    std::unique_ptr<CKHAdminComms> m_pComms;
    std::unique_ptr<CKHServerEntryList> m_pServerList;
    std::unique_ptr<CHVUserList> m_pUserList;
    uint64_t m_nUserListGeneration = 0;
    std::unique_ptr<CHVLDAPServerList> m_pLDAPServerList;
    CNBString m_strBrowserPath;
    bool m_bCredentialsInvalid = false;
    int32_t m_nServerDbStatus = 0;
    bool m_bMustEnd = false;
};
