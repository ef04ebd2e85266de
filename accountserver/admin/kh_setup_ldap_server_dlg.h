#pragma once
// "Add LDAP Server" / "Edit LDAP Server": one LDAP directory of the account
// server's options. Nothing is sent on OK: the fields go into the record,
// which the options dialog saves with its whole list. Test binds through
// the account server to the primary and then the backup server.
//
//     CKHSetupLDAPServerDlg add(this, doc, nullptr);
//     if (add.exec() == 1) { list.AddItem(add.m_pLDAPServer); }   // the caller's now
//     CKHSetupLDAPServerDlg edit(this, doc, server);             // changed in place

#include <cstdint>

#include "accountserver/admin/forms/kh_setup_ldap_server.h"
#include "common/nb_string.h"

class CHVLDAPServer;
class CKHAdminDoc;
class QKeyEvent;

class CKHSetupLDAPServerDlg : public KHSetupLDAPServer {
    Q_OBJECT

public:
    static constexpr char kHelpPage[] = "LDAPAdd.html";
    // The account database's columns.
    static constexpr int kNameLimit = 64;
    static constexpr int kBaseLimit = 255;
    static constexpr int kHostLimit = 128;
    static constexpr int kUserDNLimit = 255;
    static constexpr int kAttributeLimit = 64;
    // The attribute defaults of a new server, without and with Active
    // Directory.
    static constexpr char kUserNameAttribute[] = "uid";
    static constexpr char kEmailAttribute[] = "mail";
    static constexpr char kADUserNameAttribute[] = "User-Principle-Name";
    static constexpr char kADEmailAttribute[] = "E-mail-Addresses";

    // The record to edit, or null to add one.
    CKHSetupLDAPServerDlg(QWidget* parent, CKHAdminDoc* doc, CHVLDAPServer* server);
    ~CKHSetupLDAPServerDlg() override = default;

    CHVLDAPServer* GetLDAPServer() const { return m_pLDAPServer; }
    // A port as OK stores it: the leading digits of the text, 0 without
    // any, held within 0..65535 and kept in the record's 16 bits.
    static int16_t PortFromText(const CNBString& text);
    // A stored port as the field shows it: unsigned.
    static QString PortText(int16_t port);

    // The caption and the widgets from the record, or a new entry's
    // defaults; exec() does it first.
    void Initialize();

    // The record edited; after an accepted add the new one, which the
    // caller owns. The dialog never deletes it.
    CHVLDAPServer* m_pLDAPServer;

public slots:
    // Fills the widgets, then runs the dialog: 1 once the record was
    // written, 0 otherwise.
    virtual int exec() override;

protected slots:
    // The checks, then the fields into the record (a new one when adding).
    void accept() override;
    // Asks before discarding changed entries.
    void reject() override;
    void slotAnonymousBind();
    void slotIsAD();
    void slotTestConnection();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void WriteFields(CHVLDAPServer& server) const;
    bool HasChanges() const;
    // One server's bind through 2087; false with the box said.
    bool TestServer(const QString& host, const QString& port, bool backup);
    void Critical(const QString& text);

    CKHAdminDoc* m_pDoc;  // not owned
    bool m_bAdding;
};
