#pragma once
// CHVLDAPServer: one LDAP directory the account server takes users from, and
// CHVLDAPServerList, the configured directories in the administrator's order.
//
// Wire form of a server: record part; int32 order; byte disabled; texts name,
// search base, host; int16 port; text backup host; int16 backup port; bytes
// secure connection (ldaps), anonymous login; texts user name, user DN,
// password; byte Active Directory; texts user-name attribute, e-mail
// attribute. A list is an int32 count (-1 for none), then each server.

#include <array>
#include <cstdint>
#include <memory>

#include "common/archive.h"
#include "common/nb_string.h"
#include "model/items/tracked_item.h"
#include "model/serverdb/secret_form.h"

class CHVLDAPServer : public CItemToZaziz {
public:
    static constexpr int16_t kDefaultPort = 389;
    // Record part, order, disabled, three texts, port, backup host, backup
    // port, two flags, three texts, a flag, two texts.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + 4 + 1 + 3 * 4 + 2 + 4 + 2 + 1 + 1 + 3 * 4 + 1 + 2 * 4;

    CHVLDAPServer() = default;

    NB_MEMBERS_IO
    // The administration program's form: the bind password as
    // PasswordPlaceholder (an empty one stays empty).
    bool WriteMembersForClient(CNBReqBuffer& buffer) const {
        return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kPlaceholder);
    }
    std::array<CNBString*, 1> Secrets() { return {&m_strPassword}; }

    template <class Ar>
    void Members(Ar& ar, NBSecretForm form = NBSecretForm::kServer) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nOrder);
        ar.Byte(m_bDisabled);
        ar.Text(m_strName);
        ar.Text(m_strBase);
        ar.Text(m_strHost);
        ar.Short(m_nPort);
        ar.Text(m_strBackupHost);
        ar.Short(m_nBackupPort);
        ar.Byte(m_bSecure);
        ar.Byte(m_bAnonymousLogin);
        ar.Text(m_strUserName);
        ar.Text(m_strUserDN);
        NBSecretMember(ar, m_strPassword, form);
        ar.Byte(m_bActiveDirectory);
        ar.Text(m_strUserNameAttribute);
        ar.Text(m_strEmailAttribute);
    }

    // A new server read from this one's wire form; null when it cannot be
    // made.
    [[nodiscard]] std::unique_ptr<CHVLDAPServer> CreateCopy() const;
    [[nodiscard]] std::unique_ptr<CItemToZaziz> Clone() const override;
    // Every field but the record part: order, the flags, both ports and the
    // nine texts, compared case-sensitively.
    [[nodiscard]] bool IsSameAs(const CHVLDAPServer& other) const;

    int32_t GetOrder() const { return m_nOrder; }
    void SetOrder(int32_t order) { m_nOrder = order; }
    bool IsDisabled() const { return m_bDisabled; }
    void SetDisabled(bool disabled) { m_bDisabled = disabled; }
    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* text) { m_strName.Assign(text); }
    const CNBString& GetBase() const { return m_strBase; }
    void SetBase(const char* text) { m_strBase.Assign(text); }
    const CNBString& GetHost() const { return m_strHost; }
    void SetHost(const char* text) { m_strHost.Assign(text); }
    int16_t GetPort() const { return m_nPort; }
    void SetPort(int16_t port) { m_nPort = port; }
    const CNBString& GetBackupHost() const { return m_strBackupHost; }
    void SetBackupHost(const char* text) { m_strBackupHost.Assign(text); }
    int16_t GetBackupPort() const { return m_nBackupPort; }
    void SetBackupPort(int16_t port) { m_nBackupPort = port; }
    // "ldaps://" instead of "ldap://".
    bool IsSecure() const { return m_bSecure; }
    void SetSecure(bool secure) { m_bSecure = secure; }
    bool IsAnonymousLogin() const { return m_bAnonymousLogin; }
    void SetAnonymousLogin(bool anonymous) { m_bAnonymousLogin = anonymous; }
    // The account the server binds with for its own searches.
    const CNBString& GetUserName() const { return m_strUserName; }
    void SetUserName(const char* text) { m_strUserName.Assign(text); }
    const CNBString& GetUserDN() const { return m_strUserDN; }
    void SetUserDN(const char* text) { m_strUserDN.Assign(text); }
    const CNBString& GetPassword() const { return m_strPassword; }
    void SetPassword(const char* text) { m_strPassword.Assign(text); }
    bool IsActiveDirectory() const { return m_bActiveDirectory; }
    void SetActiveDirectory(bool activeDirectory) { m_bActiveDirectory = activeDirectory; }
    // The attribute that holds a user's login name.
    const CNBString& GetUserNameAttribute() const { return m_strUserNameAttribute; }
    void SetUserNameAttribute(const char* text) { m_strUserNameAttribute.Assign(text); }
    const CNBString& GetEmailAttribute() const { return m_strEmailAttribute; }
    void SetEmailAttribute(const char* text) { m_strEmailAttribute.Assign(text); }

private:
    int32_t m_nOrder = 0;
    bool m_bDisabled = false;
    CNBString m_strName;
    CNBString m_strBase;
    CNBString m_strHost;
    int16_t m_nPort = kDefaultPort;
    CNBString m_strBackupHost;
    int16_t m_nBackupPort = kDefaultPort;
    bool m_bSecure = false;
    bool m_bAnonymousLogin = true;
    CNBString m_strUserName;
    CNBString m_strUserDN;
    CNBString m_strPassword;
    bool m_bActiveDirectory = false;
    CNBString m_strUserNameAttribute;
    CNBString m_strEmailAttribute;
};

// Owns its servers and keeps them in the order they were added.
class CHVLDAPServerList : public CItemToZazizList {
public:
    // CompareItemsByField's fields.
    static constexpr int32_t kFieldName = 1;
    static constexpr int32_t kFieldOrder = 2;

    CHVLDAPServerList();
    ~CHVLDAPServerList() override;

    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t GetMinItemWireBytes() const override { return CHVLDAPServer::kMinWireBytes; }
    // Appends; the list takes the server.
    ArrayIndexT AddItem(CItemToZaziz* item) override;
    // 1 name (text order), 2 order, 23456 record id; 0 otherwise and when a
    // server is missing.
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    using CItemToZazizList::WriteToReqBuffer;
    // The count, then each server; no list header.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // The same form with every server's bind password as the placeholder.
    bool WriteForClient(CNBReqBuffer& buffer) const;
    // Appends the servers read. False for -1, for a count the message cannot
    // hold and for a refused server; nothing is added then.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;

    CHVLDAPServer* GetServerAt(ArrayIndexT index) const {
        return GetRecordAt<CHVLDAPServer>(index);
    }
    // The first server with the record id, and its 1-based index when asked.
    CHVLDAPServer* FindServerByRecordID(int32_t id, ArrayIndexT* index = nullptr) const;
    // An index outside the list changes nothing; true either way.
    bool RemoveServerAt(ArrayIndexT index, bool deleteServer);
    // False when either index is outside the list.
    bool SwapServers(ArrayIndexT a, ArrayIndexT b);
    // Ascending by order; servers of equal order keep their positions.
    void SortByOrder();
    // Empties this list, then copies the other's servers through the wire.
    void AssignFrom(const CHVLDAPServerList& other);
    // Deletes the servers when the list owns them, and empties it.
    void EmptyListAndDeleteContents();
};
