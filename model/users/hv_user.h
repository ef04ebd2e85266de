#pragma once
// CHVUser: the full global user of the account server (password, notes,
// address, phone numbers, e-mail addresses, password history, former login
// names, administrative dates). The issue server keeps a copy of the global
// users (CHVUserList) refreshed from the account server; each project user
// derives from CHVUser.
//
// Wire form, in its own order (it does not use the CUserBase form): record
// part; texts first, last, login name, password, notes; byte customer; date
// last logout; texts company, address; bytes enabled, global; text commands
// denied; date password changed; byte must change password; int32 LDAP
// server id, int32 reserved number; the phone, e-mail and old-password lists
// (int32 count, -1 for none, then the entries); the old user names (int32
// count, then the texts); date modified; byte can change password.
//
// The password is the account server's stored form and the old passwords
// are its history. Servers exchange them as they are; what goes to a client
// is written with WriteMembersForClient (the placeholder for a password,
// old passwords blank, the layout unchanged), and what comes back from a
// client is read with ReadMembersFromClient, which keeps the password on the
// placeholder and never takes password history from a client.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/users/user_base.h"

class CHVLookup;
class CHVUser_Oldv1;
class CNBPasswordOptions;

// A phone number or an e-mail address of a user: the two share one layout.
class CUserContactEntry : public CItemWithDBRecordId {
public:
    // Record part, user id, type, the text's count.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 4 + 4;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar, bool = false) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nUserId);
        ar.Long(m_nType);
        ar.Text(m_strText);
    }

    int32_t GetUserId() const { return m_nUserId; }
    void SetUserId(int32_t id) { m_nUserId = id; }
    int32_t GetType() const { return m_nType; }
    void SetType(int32_t type) { m_nType = type; }
    const CNBString& GetText() const { return m_strText; }
    void SetText(const char* text) { m_strText.Assign(text); }

protected:
    // The owning user's record id.
    int32_t m_nUserId = -1;
    int32_t m_nType = 1;
    CNBString m_strText;
};

// Types 1 work, 2 fax, 3 home, 4 pager, 5 mobile.
class CPhoneNumber : public CUserContactEntry {
public:
    // "Other" for a number outside 1-5.
    static const char* GetTypeName(int32_t type);
};

// Types 1 Internet (SMTP), 2 MAPI, others "other".
class CEmail : public CUserContactEntry {};

class COldPassword : public CItemWithDBRecordId {
public:
    // Record part, user id, the password's count, the date.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + 4 + 4 + CHVBaseDateTime::kWireBytes;

    NB_MEMBERS_IO
    // For a client the password goes blank.
    template <class Ar>
    void Members(Ar& ar, bool forClient = false) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nUserId);
        if constexpr (!Ar::kReading) {
            if (forClient) {
                CNBString blank;
                ar.Text(blank);
            } else {
                ar.Secret(m_strPassword);
            }
        } else {
            ar.Secret(m_strPassword);
        }
        NBDateMember(ar, m_lastUsed);
    }

    int32_t GetUserId() const { return m_nUserId; }
    void SetUserId(int32_t id) { m_nUserId = id; }
    const CNBString& GetPassword() const { return m_strPassword; }
    void SetPassword(const char* text) { m_strPassword.Assign(text); }
    const CHVDateTime& GetLastUsed() const { return m_lastUsed; }
    void SetLastUsed(const CHVDateTime& when) { m_lastUsed = when; }

private:
    int32_t m_nUserId = -1;
    // A former password in the stored form.
    CNBString m_strPassword;
    CHVDateTime m_lastUsed;
};

// Plain owning lists in insertion order.
template <class T>
class CUserDetailList : public CItemWithDBRecordIdList {
public:
    CItemWithDBRecordId* CreateItem() const override { return new T; }
    int32_t GetMinItemWireBytes() const override { return T::kMinWireBytes; }
    void EmptyListAndDeleteContents() { RemoveAll(); }
    T* GetEntry(ArrayIndexT index) const { return GetRecordAt<T>(index); }
};

class CPhoneNumberList : public CUserDetailList<CPhoneNumber> {};

class CEmailList : public CUserDetailList<CEmail> {
public:
    // An entry whose address equals the text, case counting.
    bool ContainsAddress(const char* text) const;
};

class COldPasswordList : public CUserDetailList<COldPassword> {};

// Both present: equal type and text (case counting); one missing: equal when
// the other's text is empty; both missing: equal.
bool AreContactEntriesEqual(const CUserContactEntry* a, const CUserContactEntry* b);

// A user's denied-commands text, compared exactly: "1,2" denies both
// commands, "2" only the second, an empty text none.
bool IsCommandsDeniedAll(const CNBString& denied);
bool IsCommandsDeniedSecondOnly(const CNBString& denied);
bool IsCommandsDeniedNone(const CNBString& denied);

class CHVUser : public CUserBase {
public:
    static constexpr int32_t kMaxNotesLength = 4000;
    // Seven texts, five bytes, three dates, two numbers, four counts.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 7 * 4 + 5 +
                                             3 * CHVBaseDateTime::kWireBytes + 2 * 4 + 4 * 4;

    // The password changed now (UTC).
    CHVUser();
    ~CHVUser() override = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // On a refused count (a list or the old names that the rest of the
    // message cannot hold) false, and the user is as new.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    [[nodiscard]] std::unique_ptr<CItemToZaziz> Clone() const override;
    // First and last name and a login name are needed.
    virtual bool Validate(CNBString& message, int32_t, int32_t, int32_t) const;

    // The same layout for a client: a stored password as PasswordPlaceholder
    // (an empty one stays empty), old passwords blank.
    bool WriteMembersForClient(CNBReqBuffer& buffer) const;
    // What a client sent back: the placeholder keeps this user's password,
    // and the password history stays this user's.
    bool ReadMembersFromClient(CNBReqBuffer& buffer);

    template <class Ar>
    void Members(Ar& ar, bool forClient = false) {
        CItemToZaziz::Members(ar);
        ar.Text(m_strFirstName);
        ar.Text(m_strLastName);
        ar.Text(m_strLoginName);
        if constexpr (!Ar::kReading) {
            if (forClient) {
                CNBString shown(m_strPassword.IsEmpty() ? CNBString() : PasswordPlaceholder);
                ar.Text(shown);
            } else {
                ar.Secret(m_strPassword);
            }
        } else {
            ar.Secret(m_strPassword);
        }
        ar.Text(m_strNotes);
        ar.Byte(m_bCustomer);
        NBDateMember(ar, m_lastLogout);
        ar.Text(m_strCompany);
        ar.Text(m_strAddress);
        ar.Byte(m_bEnabled);
        ar.Byte(m_bGlobal);
        ar.Text(m_strCommandsDenied);
        NBDateMember(ar, m_passwordChanged);
        ar.Byte(m_bMustChangePassword);
        ar.Long(m_nLdapServerId);
        ar.Long(m_nReserved);
        ListMembers(ar, m_phones, false);
        ListMembers(ar, m_emails, false);
        ListMembers(ar, m_oldPasswords, forClient);
        OldNameMembers(ar);
        NBDateMember(ar, m_modified);
        ar.Byte(m_bCanChangePassword);
    }

    [[nodiscard]] std::unique_ptr<CHVUser> CreateCopy() const;
    // This user made equal to the other through the wire form.
    void CopyFrom(const CHVUser& other);
    // First, last and login name, notes, customer flag, company, address,
    // phone entries 1 and 2 and e-mail entry 1 (texts case counting).
    bool HasSameData(const CHVUser& other) const;

    // True without a login name or when the password keeps the rules (its
    // former passwords count); else false with the rule's message.
    bool CheckPasswordRules(CNBString& message, const CNBPasswordOptions& rules) const;
    // This user becomes the version-1 user's copy, without LDAP association,
    // status flags or former login names.
    void CopyFromOldv1(const CHVUser_Oldv1& old);
    // Whether saving the version-1 user would change this one: password,
    // names, customer flag, address, e-mail and phone entries.
    bool DiffersFromOldv1(const CHVUser_Oldv1& old) const;

    // Longer notes are cut to 4000 characters.
    void SetNotes(const char* text);
    const CNBString& GetNotes() const { return m_strNotes; }
    bool HasOldUsername(const char* text) const;
    // Appends a copy unless the name is there already (without case).
    void AddOldUsername(const char* text);
    bool RemoveOldUsername(const char* text, bool ignoreCase);
    // Ownership passes to the user; null is ignored.
    void AddEmail(CEmail* email);
    void AddPhone(CPhoneNumber* phone);

    const CNBString& GetPassword() const { return m_strPassword; }
    void SetPassword(const char* text) { m_strPassword.Assign(text); }
    const CNBString& GetAddress() const { return m_strAddress; }
    void SetAddress(const char* text) { m_strAddress.Assign(text); }
    const CNBString& GetCommandsDenied() const { return m_strCommandsDenied; }
    void SetCommandsDenied(const char* text) { m_strCommandsDenied.Assign(text); }
    bool MustChangePassword() const { return m_bMustChangePassword; }
    void SetMustChangePassword(bool on) { m_bMustChangePassword = on; }
    int32_t GetLdapServerId() const { return m_nLdapServerId; }
    void SetLdapServerId(int32_t id) { m_nLdapServerId = id; }
    // The LDAP state word; carried, copied and sent unchanged.
    int32_t GetReserved() const { return m_nReserved; }
    void SetReserved(int32_t value) { m_nReserved = value; }
    const CHVDateTime& GetLastLogout() const { return m_lastLogout; }
    void SetLastLogout(const CHVDateTime& when) { m_lastLogout = when; }
    const CHVDateTime& GetPasswordChanged() const { return m_passwordChanged; }
    void SetPasswordChanged(const CHVDateTime& when) { m_passwordChanged = when; }
    // The time of the last change in the account server.
    const CHVDateTime& GetModifiedDate() const { return m_modified; }
    void SetModifiedDate(const CHVDateTime& when) { m_modified = when; }
    CPhoneNumberList& GetPhones() { return m_phones; }
    const CPhoneNumberList& GetPhones() const { return m_phones; }
    CEmailList& GetEmails() { return m_emails; }
    const CEmailList& GetEmails() const { return m_emails; }
    COldPasswordList& GetOldPasswords() { return m_oldPasswords; }
    const COldPasswordList& GetOldPasswords() const { return m_oldPasswords; }
    CNBStringList& GetOldUserNames() { return m_oldUserNames; }
    const CNBStringList& GetOldUserNames() const { return m_oldUserNames; }

protected:
    // Every member back to its value at construction; the record part stays.
    void ResetHVUserMembers();

    CNBString m_strPassword;
    CNBString m_strNotes;
    CHVDateTime m_lastLogout;
    CNBString m_strAddress;
    // Entries 1 and 2 are the primary and secondary numbers.
    CPhoneNumberList m_phones;
    // Entry 1 is the user's address.
    CEmailList m_emails;
    // Ids of the global-user rights the user does not have.
    CNBString m_strCommandsDenied{"1,2"};
    CHVDateTime m_passwordChanged;
    bool m_bMustChangePassword = false;
    COldPasswordList m_oldPasswords;
    int32_t m_nLdapServerId = -1;
    int32_t m_nReserved = 0;
    CNBStringList m_oldUserNames;
    CHVDateTime m_modified;

public:
    // A reader empties the list and appends what it reads; a count of -1 is
    // an empty list, a count the message cannot hold refuses the record.
    // The version-1 user shares the form.
    template <class Ar, class List>
    static void ListMembers(Ar& ar, List& list, bool forClient) {
        using Entry = std::remove_pointer_t<decltype(list.GetEntry(1))>;
        int32_t count = static_cast<int32_t>(list.GetCount());
        if constexpr (Ar::kReading) {
            list.RemoveAll();
            if (!ar.Count(count, Entry::kMinWireBytes)) {
                return;
            }
            list.Reserve(static_cast<uint32_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                auto entry = std::make_unique<Entry>();
                entry->Members(ar, false);
                list.AddItem(entry.release());
            }
        } else {
            ar.Count(count, Entry::kMinWireBytes);
            for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
                list.GetEntry(i)->Members(ar, forClient);
            }
        }
    }

private:
    // The string list's own form: int32 count, then the texts.
    template <class Ar>
    void OldNameMembers(Ar& ar) {
        int32_t count = static_cast<int32_t>(m_oldUserNames.GetCount());
        if constexpr (Ar::kReading) {
            m_oldUserNames.DeleteAll();
            if (!ar.Count(count, 4)) {
                return;
            }
            for (int32_t i = 0; i < count; ++i) {
                auto name = std::make_unique<CNBString>();
                ar.Text(*name);
                m_oldUserNames.Add(name.release());
            }
        } else {
            ar.Count(count, 4);
            for (ArrayIndexT i = 1; i <= m_oldUserNames.GetCount(); ++i) {
                ar.Text(*m_oldUserNames.GetAt(i));
            }
        }
    }
};

// The global users ('khus'). Its wire form has no list header: int32 count
// (-1 for a missing list), then each user's member form.
class CHVUserList : public CNBItemToZazizList {
public:
    CHVUserList(int32_t ownerValue = 0);

    // The primary field only, reversed for descending.
    int32_t CompareValues(ListValue a, ListValue b) const override;
    // Users are read by the list itself: none is made here.
    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    // 1 first name, 2 last name, 3 login name, 4 company (without case);
    // any other field the full name in the lookup's name order.
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    int32_t GetMinItemWireBytes() const override { return CHVUser::kMinWireBytes; }
    // Reserves count x 1000 bytes and grows by count x 500 while writing.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // Appends the users in the order read. False for -1, for a count the
    // message cannot hold and for a user refused; nothing is added then.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    static bool WriteToReqBuffer(const CHVUserList* list, CNBReqBuffer& buffer);
    // The same form with every user written for a client.
    bool WriteForClient(CNBReqBuffer& buffer) const;

    CHVUser* GetUserAt(ArrayIndexT index) const { return GetRecordAt<CHVUser>(index); }
    // Binary search when sorted ascending by login name, else linear.
    CHVUser* FindUserByLoginName(const char* text) const;
    CHVUser* FindUserByLoginNameAndIndex(const char* text, ArrayIndexT& index) const;
    CHVUser* FindUserByRecordID(int32_t id, ArrayIndexT& index) const;
    // The first user whose old user names hold the text (without case).
    CHVUser* FindUserByOldUsername(const char* text, ArrayIndexT& index) const;

    [[nodiscard]] std::unique_ptr<CHVUserList> CreateCopy() const;
    // A non-owning list of the same users in the given order; it must not
    // outlive this list.
    [[nodiscard]] std::unique_ptr<CHVUserList> CreateSortedView(int32_t sortField,
                                                                int16_t direction,
                                                                CHVLookup* lookup) const;
    // Takes the source's users into this owning list by record id: changed
    // ones are copied in place (and move when their login name changed in a
    // list sorted by login name), new ones are added in sort order. A given
    // stamp becomes the modified date of every user taken.
    void UpdateUsersFrom(const CHVUserList& source, const CHVDateTime* stamp);
    void SetAllModifyDates(const CHVDateTime& stamp);
    // Deletes the users when the list owns them, and empties it.
    void EmptyListAndDeleteContents() { RemoveAll(); }

private:
    bool WriteUsers(CNBReqBuffer& buffer, bool forClient) const;
};
