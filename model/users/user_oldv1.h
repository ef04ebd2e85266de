#pragma once
// The user records of protocol version 1, which older product servers still
// send and receive, and CHVOldUsername, one former login name of a user as
// the account database stores it.
//
// CHVOldUsername wire form: record part; int32 user id; text user name.
//
// CHVUser_Oldv1 wire form: record part; texts first name, last name, login
// name, password, notes; byte customer; date last logout; texts company,
// address; bytes LDAP user, enabled, global; text commands denied; date
// password changed; byte must change password; the phone and e-mail lists;
// a list of texts nothing uses (written empty, read and dropped); the former
// passwords. Each list is an int32 count (-1 for none), then the entries.
// CHVUserList_Oldv1: int32 count (-1 for none), then each user.

#include <cstdint>
#include <memory>

#include "common/archive.h"
#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/items/tracked_item.h"
#include "model/users/hv_user.h"
#include "model/users/user_base.h"

class CNBPasswordOptions;

class CHVOldUsername : public CItemWithDBRecordId {
public:
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 4;

    CHVOldUsername() = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nUserId);
        ar.Text(m_strUserName);
    }

    int32_t GetUserId() const { return m_nUserId; }
    void SetUserId(int32_t id) { m_nUserId = id; }
    const CNBString& GetUserName() const { return m_strUserName; }
    void SetUserName(const char* text) { m_strUserName.Assign(text); }

private:
    int32_t m_nUserId = -1;
    CNBString m_strUserName;
};

class CHVUser_Oldv1 : public CUserBase {
public:
    // Seven texts, six bytes, two dates, four counts.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + 7 * 4 + 6 + 2 * CHVBaseDateTime::kWireBytes + 4 * 4;

    CHVUser_Oldv1() = default;
    explicit CHVUser_Oldv1(const CHVUser& user) { CopyFromUser(user); }
    ~CHVUser_Oldv1() override = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override {
        return NBReadMembers(*this, buffer);
    }

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Text(m_strFirstName);
        ar.Text(m_strLastName);
        ar.Text(m_strLoginName);
        ar.Secret(m_strPassword);
        ar.Text(m_strNotes);
        ar.Byte(m_bCustomer);
        NBDateMember(ar, m_lastLogout);
        ar.Text(m_strCompany);
        ar.Text(m_strAddress);
        ar.Byte(m_bLdapUser);
        ar.Byte(m_bEnabled);
        ar.Byte(m_bGlobal);
        ar.Text(m_strCommandsDenied);
        NBDateMember(ar, m_passwordChanged);
        ar.Byte(m_bMustChangePassword);
        CHVUser::ListMembers(ar, m_phones, false);
        CHVUser::ListMembers(ar, m_emails, false);
        UnusedListMembers(ar);
        CHVUser::ListMembers(ar, m_oldPasswords, false);
    }

    // The user's members in the version-1 form; the LDAP user flag is set
    // for a user linked to an LDAP server. The active flag stays.
    void CopyFromUser(const CHVUser& user);
    // As CHVUser::CheckPasswordRules, on this record's members.
    bool CheckPasswordRules(CNBString& message, const CNBPasswordOptions& rules) const;

    const CNBString& GetPassword() const { return m_strPassword; }
    void SetPassword(const char* text) { m_strPassword.Assign(text); }
    const CNBString& GetNotes() const { return m_strNotes; }
    void SetNotes(const char* text) { m_strNotes.Assign(text); }
    const CHVDateTime& GetLastLogout() const { return m_lastLogout; }
    const CNBString& GetAddress() const { return m_strAddress; }
    void SetAddress(const char* text) { m_strAddress.Assign(text); }
    bool IsLdapUser() const { return m_bLdapUser; }
    void SetLdapUser(bool on) { m_bLdapUser = on; }
    const CNBString& GetCommandsDenied() const { return m_strCommandsDenied; }
    void SetCommandsDenied(const char* text) { m_strCommandsDenied.Assign(text); }
    const CHVDateTime& GetPasswordChanged() const { return m_passwordChanged; }
    bool MustChangePassword() const { return m_bMustChangePassword; }
    CPhoneNumberList& GetPhones() { return m_phones; }
    const CPhoneNumberList& GetPhones() const { return m_phones; }
    CEmailList& GetEmails() { return m_emails; }
    const CEmailList& GetEmails() const { return m_emails; }
    COldPasswordList& GetOldPasswords() { return m_oldPasswords; }
    const COldPasswordList& GetOldPasswords() const { return m_oldPasswords; }

private:
    // Written as an empty list; a peer's entries are read as texts and
    // dropped so that the former passwords after them are reached.
    template <class Ar>
    static void UnusedListMembers(Ar& ar) {
        int32_t count = 0;
        if constexpr (Ar::kReading) {
            if (!ar.Count(count, 4)) {
                return;
            }
            for (int32_t i = 0; i < count; ++i) {
                CNBString dropped;
                ar.Text(dropped);
            }
        } else {
            ar.Count(count, 4);
        }
    }

    CNBString m_strPassword;
    CNBString m_strNotes;
    CHVDateTime m_lastLogout;
    CNBString m_strAddress;
    bool m_bLdapUser = false;
    CNBString m_strCommandsDenied{"1,2"};
    CHVDateTime m_passwordChanged;
    bool m_bMustChangePassword = false;
    CPhoneNumberList m_phones;
    CEmailList m_emails;
    COldPasswordList m_oldPasswords;

    friend class CHVUser;
};

// The version-1 users ('khus'), owning them.
class CHVUserList_Oldv1 : public CItemToZazizList {
public:
    CHVUserList_Oldv1();
    ~CHVUserList_Oldv1() override;

    CItemToZaziz* CreateItem() const override;
    int32_t GetMinItemWireBytes() const override { return CHVUser_Oldv1::kMinWireBytes; }
    using CItemToZazizList::WriteToReqBuffer;
    // The count, then each user; no list header.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // Appends the users read. False for -1, for a count the message cannot
    // hold and for a refused user; nothing is added then.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    CHVUser_Oldv1* GetUserAt(ArrayIndexT index) const { return GetRecordAt<CHVUser_Oldv1>(index); }
    // Appends; the list takes the user.
    void AppendUser(CHVUser_Oldv1* user);
    void EmptyListAndDeleteContents();
};
