#pragma once
// A directory entry found for a user, as the account server passes it around
// and sends it to the administration program: the LDAP server it came from,
// the fixed attributes the server asks for with their values, and the names
// of the server's user-name and e-mail attributes. CopyToUser turns it into
// the fields of a global user.
//
// Wire forms: an attribute is its name (string) and its values (int32 count,
// then each string); an attribute list and a record list are an int32 count
// (-1 for a missing list) and then each element; a record is int32 server id,
// server name, attribute list, user-name attribute, e-mail attribute. A
// reader refuses a count of -1, a negative one and one the rest of the
// message cannot hold, before it allocates.

#include <cstdint>
#include <memory>

#include "common/archive.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "model/items/owning_list.h"

class CHVLDAPServer;
class CHVUser;
class CNBReqBuffer;

// The bit of a global user's reserved flags that marks a user whose entry
// the last re-sync did not find in the directory.
inline constexpr int32_t kLDAPMissingEntryBit = 0x1;

class CHVLDAPAttribute {
public:
    // The name's and the values' counts.
    static constexpr int32_t kMinWireBytes = 4 + 4;

    CHVLDAPAttribute() = default;
    explicit CHVLDAPAttribute(const char* name) : m_strName(name) {}
    virtual ~CHVLDAPAttribute() = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strName);
        int32_t count = static_cast<int32_t>(m_values.GetCount());
        if (!ar.Count(count, 4)) {
            if constexpr (Ar::kReading) {
                ar.Refuse();
            }
            return;
        }
        if constexpr (Ar::kReading) {
            m_values.DeleteAll();
            for (int32_t i = 0; i < count && ar.Ok(); ++i) {
                CNBString value;
                ar.Text(value);
                m_values.AddText(value);
            }
        } else {
            for (ArrayIndexT i = 1; i <= m_values.GetCount(); ++i) {
                CNBString* value = m_values.GetAt(i);
                CNBString none;
                ar.Text(value ? *value : none);
            }
        }
    }

    const CNBString& GetName() const { return m_strName; }
    const CNBStringList& GetValues() const { return m_values; }
    // Empty when there is no value.
    CNBString GetFirstValue() const;
    // A null-terminated array; null adds nothing.
    void AddValues(const char* const* values);
    // Null is ignored.
    void AddValue(const char* value);

private:
    CNBString m_strName;
    // In the order the directory gave them.
    CNBStringList m_values;
};

class CHVLDAPAttributeList : public NBOwningList<CHVLDAPAttribute> {
public:
    // The first attribute of that name, case ignored; null when none.
    CHVLDAPAttribute* FindAttribute(const char* name) const;
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Empties the list first; false for a refused count or attribute.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};

class CHVLDAPDataRecord {
public:
    // Server id, the name's count, the list's count, the two names' counts.
    static constexpr int32_t kMinWireBytes = 4 + 4 + 4 + 4 + 4;
    // The attributes a record asks for, before the server's two.
    static constexpr int32_t kFixedAttributeCount = 20;
    static const char* const kFixedAttributes[kFixedAttributeCount];

    CHVLDAPDataRecord() = default;
    // A record for the server with that record id and name, holding the
    // fixed attributes and the server's two, all without values.
    CHVLDAPDataRecord(int32_t serverId, const char* serverName, const char* userNameAttribute,
                      const char* emailAttribute);
    // The same for the server's record id, name and two attributes.
    explicit CHVLDAPDataRecord(const CHVLDAPServer& server);
    virtual ~CHVLDAPDataRecord() = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nServerId);
        ar.Text(m_strServerName);
        // A missing attribute list refuses the record.
        if constexpr (Ar::kReading) {
            if (ar.Buffer().IsAbsentListNext() || !ar.List(&m_attributes)) {
                ar.Refuse();
            }
        } else {
            ar.List(&m_attributes);
        }
        ar.Text(m_strUserNameAttribute);
        ar.Text(m_strEmailAttribute);
    }

    // Empties the attributes and creates the fixed ones and the server's two.
    void PrepareAttributes();
    // False when the record has no such attribute or there are no values.
    bool SetAttributeValues(const char* name, const char* const* values);
    // Unless any server is asked, false for a user of another server; then
    // true when the user-name attribute's first value is the login name
    // (case counts).
    bool IsSameUser(const CHVUser& user, bool anyServer) const;
    // Fills the user's fields from the entry; false with the error text when
    // the entry has no user name or neither name. Fields set before the
    // failure stay set.
    bool CopyToUser(CHVUser& user, bool newUser, CNBString& error) const;
    bool HasServerID(int32_t id) const { return m_nServerId == id; }

    int32_t GetServerId() const { return m_nServerId; }
    const CNBString& GetServerName() const { return m_strServerName; }
    const CNBString& GetUserNameAttribute() const { return m_strUserNameAttribute; }
    const CNBString& GetEmailAttribute() const { return m_strEmailAttribute; }
    const CHVLDAPAttributeList& GetAttributes() const { return m_attributes; }
    CHVLDAPAttributeList& GetAttributes() { return m_attributes; }

    CHVLDAPAttribute* GetCommonName() const { return m_attributes.FindAttribute("cn"); }
    CHVLDAPAttribute* GetSurname() const { return m_attributes.FindAttribute("sn"); }
    CHVLDAPAttribute* GetLocality() const { return m_attributes.FindAttribute("l"); }
    CHVLDAPAttribute* GetStateOrProvince() const { return m_attributes.FindAttribute("st"); }
    CHVLDAPAttribute* GetStreet() const { return m_attributes.FindAttribute("street"); }
    CHVLDAPAttribute* GetStreetAddress() const {
        return m_attributes.FindAttribute("streetAddress");
    }
    CHVLDAPAttribute* GetPostalAddress() const {
        return m_attributes.FindAttribute("postalAddress");
    }
    CHVLDAPAttribute* GetPostalCode() const { return m_attributes.FindAttribute("postalCode"); }
    CHVLDAPAttribute* GetPostOfficeBox() const {
        return m_attributes.FindAttribute("postOfficeBox");
    }
    CHVLDAPAttribute* GetTelephoneNumber() const {
        return m_attributes.FindAttribute("telephoneNumber");
    }
    CHVLDAPAttribute* GetMobile() const { return m_attributes.FindAttribute("mobile"); }
    CHVLDAPAttribute* GetPager() const { return m_attributes.FindAttribute("pager"); }
    CHVLDAPAttribute* GetFax() const {
        return m_attributes.FindAttribute("facsimileTelephoneNumber");
    }
    CHVLDAPAttribute* GetGivenName() const { return m_attributes.FindAttribute("givenName"); }
    CHVLDAPAttribute* GetCompany() const { return m_attributes.FindAttribute("company"); }
    CHVLDAPAttribute* GetOrganization() const { return m_attributes.FindAttribute("o"); }
    CHVLDAPAttribute* GetEmployeeType() const { return m_attributes.FindAttribute("employeeType"); }

private:
    int32_t m_nServerId = -1;
    CNBString m_strServerName;
    CHVLDAPAttributeList m_attributes;
    CNBString m_strUserNameAttribute;
    CNBString m_strEmailAttribute;
};

class CHVLDAPDataRecordList : public NBOwningList<CHVLDAPDataRecord> {
public:
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Empties the list first; false for a refused count or record.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};
