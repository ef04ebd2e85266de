/*
 * Holds a directory entry as named attributes with values, carries it over the wire and turns it
 * into a user's fields. A record first gets its set of empty attributes, then SetAttributeValues
 * fills those it finds by name, and IsSameUser and CopyToUser read them back through the same
 * lookup. Attributes and records travel in counted lists that share one pair of read and write
 * templates. A list read either succeeds completely or leaves the list empty.
 */
#include "accountserver/protocol/ldap_data_record.h"

#include <utility>

#include "accountserver/protocol/ldap_server.h"
#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/users/hv_user.h"

// The getters in the header look attributes up by these names, so a name removed here makes its
// getter return null on a newly prepared record. The number of names must match
// kFixedAttributeCount: with fewer, the remaining entries would be null pointers.
const char* const CHVLDAPDataRecord::kFixedAttributes[kFixedAttributeCount] = {
    "cn",
    "sn",
    "l",
    "st",
    "street",
    "streetAddress",
    "description",
    "postalAddress",
    "postalCode",
    "postOfficeBox",
    "physicalDeliveryOfficeName",
    "telephoneNumber",
    "mobile",
    "pager",
    "facsimileTelephoneNumber",
    "givenName",
    "company",
    "o",
    "ou",
    "employeeType",
};

CNBString CHVLDAPAttribute::GetFirstValue() const {
    // Positions start at 1. Both an empty list and a null entry end as an empty string, so callers
    // need no check of their own.
    const CNBString* first = m_values.GetCount() > 0 ? m_values.GetAt(1) : nullptr;
    return first ? *first : CNBString();
}

void CHVLDAPAttribute::AddValues(const char* const* values) {
    for (; values && *values; ++values) {
        AddValue(*values);
    }
}

void CHVLDAPAttribute::AddValue(const char* value) {
    if (value) {
        m_values.AddText(value);
    }
}

// When two attributes share a name, the first one is used for filling and for reading alike. This
// matters when the server's user-name attribute is also a fixed one: with "cn", the list holds two
// such entries, and the values go into and come out of the first.
CHVLDAPAttribute* CHVLDAPAttributeList::FindAttribute(const char* name) const {
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        CHVLDAPAttribute* attribute = GetAt(i);
        if (attribute && CompareTextsNoCase(attribute->GetName(), name) == 0) {
            return attribute;
        }
    }
    return nullptr;
}

namespace nb_ldap_record {

// An owning list of records read by their member reader: emptied, then the
// count (refused when negative or more than the message holds), then each.
template <class List, class T>
bool ReadRecordList(List& list, CNBReqBuffer& buffer) {
    // Emptied before the count is read, so a refused count also leaves an empty list and not the
    // old contents.
    list.EmptyListAndDeleteContents();
    const int32_t count = buffer.ReadLong();
    // Bounds the loop by what the message can contain before anything is allocated. An attribute
    // takes at least 8 bytes, so a count of 10 needs at least 80 more.
    if (count < 0 || !buffer.CanHold(count, T::kMinWireBytes)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<T>();
        if (!item->ReadMembersFromReqBuffer(buffer)) {
            // Drops the items read so far, so a caller never sees part of a list.
            list.EmptyListAndDeleteContents();
            return false;
        }
        list.Append(std::move(item));
    }
    return true;
}

template <class List, class T>
bool WriteRecordList(const List& list, CNBReqBuffer& buffer) {
    list.WriteCountedEntries(
        buffer, [](const T& item, CNBReqBuffer& out) { item.WriteMembersToReqBuffer(out); });
    return true;
}

// Treats a missing attribute, one without values and one whose first value is empty alike. Later
// values are not considered.
bool IsSet(const CHVLDAPAttribute* attribute) {
    return attribute && !attribute->GetFirstValue().IsEmpty();
}

}  // namespace nb_ldap_record

bool CHVLDAPAttributeList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return nb_ldap_record::WriteRecordList<CHVLDAPAttributeList, CHVLDAPAttribute>(*this, buffer);
}

bool CHVLDAPAttributeList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    return nb_ldap_record::ReadRecordList<CHVLDAPAttributeList, CHVLDAPAttribute>(*this, buffer);
}

bool CHVLDAPDataRecordList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return nb_ldap_record::WriteRecordList<CHVLDAPDataRecordList, CHVLDAPDataRecord>(*this, buffer);
}

bool CHVLDAPDataRecordList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    return nb_ldap_record::ReadRecordList<CHVLDAPDataRecordList, CHVLDAPDataRecord>(*this, buffer);
}

CHVLDAPDataRecord::CHVLDAPDataRecord(int32_t serverId, const char* serverName,
                                     const char* userNameAttribute, const char* emailAttribute)
    : m_nServerId(serverId),
      m_strServerName(serverName),
      m_strUserNameAttribute(userNameAttribute),
      m_strEmailAttribute(emailAttribute) {
    // Must run after the initializers, since it reads the two attribute names they store.
    PrepareAttributes();
}

CHVLDAPDataRecord::CHVLDAPDataRecord(const CHVLDAPServer& server)
    : CHVLDAPDataRecord(server.GetRecordID(), server.GetName(), server.GetUserNameAttribute(),
                        server.GetEmailAttribute()) {}

// Discards any values along with the old attributes and leaves 22 empty ones. Call it again after
// changing the server's attribute names or to reuse the record for another entry.
void CHVLDAPDataRecord::PrepareAttributes() {
    m_attributes.EmptyListAndDeleteContents();
    for (const char* name : kFixedAttributes) {
        m_attributes.Append(std::make_unique<CHVLDAPAttribute>(name));
    }
    m_attributes.Append(std::make_unique<CHVLDAPAttribute>(m_strUserNameAttribute));
    m_attributes.Append(std::make_unique<CHVLDAPAttribute>(m_strEmailAttribute));
}

bool CHVLDAPDataRecord::SetAttributeValues(const char* name, const char* const* values) {
    CHVLDAPAttribute* attribute = m_attributes.FindAttribute(name);
    if (!attribute || !values || !*values) {
        return false;
    }
    // Values are added to those already there, so a second call for the same name extends the list
    // and the first value stays the one CopyToUser uses.
    attribute->AddValues(values);
    return true;
}

bool CHVLDAPDataRecord::IsSameUser(const CHVUser& user, bool anyServer) const {
    if (!anyServer && user.GetLdapServerId() != m_nServerId) {
        return false;
    }
    // The attribute's name is found without regard to case, unlike its value. A record without the
    // attribute matches no user.
    const CHVLDAPAttribute* name = m_attributes.FindAttribute(m_strUserNameAttribute);
    return name && name->GetFirstValue() == user.GetLoginName();
}

namespace nb_ldap_record {

// Each part only when its attribute holds a value.
CNBString BuildAddress(const CHVLDAPDataRecord& record) {
    // Box 12, street "1 Main St", locality "Springfield", state "IL" and code "62701" give "P.O.
    // Box 12", "1 Main St" and "Springfield, IL 62701" on three lines.
    CNBString address;
    auto part = [&address](const CHVLDAPAttribute* attribute, const char* before,
                           const char* after) {
        if (IsSet(attribute)) {
            address.Append(before).AppendString(attribute->GetFirstValue()).Append(after);
            return true;
        }
        return false;
    };
    part(record.GetPostOfficeBox(), "P.O. Box ", "\n");
    // The result of the lambda tells whether the part was written, so streetAddress is used only
    // when street is empty and the two never both appear.
    if (!part(record.GetStreet(), "", "\n")) {
        part(record.GetStreetAddress(), "", "\n");
    }
    part(record.GetLocality(), "", ", ");
    part(record.GetStateOrProvince(), "", " ");
    part(record.GetPostalCode(), "", "");
    return address;
}

struct PhoneSlot {
    CNBString m_strNumber;
    int32_t m_nType = 0;
};

// The first empty slot takes the value; a value without one is dropped.
void FillPhoneSlot(PhoneSlot (&slots)[2], const CHVLDAPAttribute* attribute, int32_t type) {
    if (!IsSet(attribute)) {
        return;
    }
    // The order of the calls sets the priority. With no telephone number but a mobile, pager and
    // fax, the mobile takes the first slot, the pager the second, and the fax is dropped.
    for (int32_t i = 0; i < 2; ++i) {
        if (slots[i].m_strNumber.IsEmpty()) {
            slots[i].m_strNumber = attribute->GetFirstValue();
            slots[i].m_nType = type;
            return;
        }
    }
}

}  // namespace nb_ldap_record

// Works for new users and for refreshing existing ones. The names are settled first, because both
// failures depend on them; everything after those checks ends in success.
bool CHVLDAPDataRecord::CopyToUser(CHVUser& user, bool newUser, CNBString& error) const {
    using nb_ldap_record::IsSet;
    const CHVLDAPAttribute* login = m_attributes.FindAttribute(m_strUserNameAttribute);
    if (!login) {
        error.Assign("LDAP username is not available");
        return false;
    }
    user.SetLoginName(login->GetFirstValue());
    // Tests only that the attribute exists, not that it has a value. An empty given name therefore
    // clears the user's old first name, which lets the common name below supply a new one.
    if (const CHVLDAPAttribute* given = GetGivenName()) {
        user.SetFirstName(given->GetFirstValue());
    }
    if (const CHVLDAPAttribute* surname = GetSurname()) {
        user.SetLastName(surname->GetFirstValue());
    }
    // Derives the first name from the common name by taking out the last name: "Ann Lee" with last
    // name "Lee" leaves "Ann ", trimmed to "Ann". Without a last name the whole common name is
    // used.
    if (user.GetFirstName().IsEmpty() && IsSet(GetCommonName())) {
        CNBString first = GetCommonName()->GetFirstValue();
        if (!user.GetLastName().IsEmpty()) {
            first.Replace(user.GetLastName(), "");
        }
        user.SetFirstName(first.Trim());
    }
    // Catches an attribute that exists but has no value, which the null check at the top lets
    // through.
    if (user.GetLoginName().IsEmpty()) {
        error.Assign("LDAP username is not available");
        return false;
    }
    if (user.GetFirstName().IsEmpty() && user.GetLastName().IsEmpty()) {
        error.Assign("Both first name and last name are blank");
        return false;
    }
    // Set for new users only, so refreshing an existing user does not enable an account that was
    // disabled.
    if (newUser) {
        user.SetEnabled(true);
        user.SetGlobal(true);
    }
    // An LDAP user authenticates against the directory, never with a stored password.
    user.SetLdapServerId(m_nServerId);
    user.SetPassword("");
    user.SetMustChangePassword(false);
    user.SetCanChangePassword(false);
    const CHVLDAPAttribute* type = GetEmployeeType();
    // Written in both directions: a missing or different employee type clears the customer flag.
    user.SetCustomer(type && CompareTextsNoCase(type->GetFirstValue(), "customer") == 0);
    // The "o" attribute wins over "company". When neither has a value the user's company is left
    // alone, whereas the address below is always replaced, possibly by an empty text.
    if (IsSet(GetOrganization())) {
        user.SetCompany(GetOrganization()->GetFirstValue());
    } else if (IsSet(GetCompany())) {
        user.SetCompany(GetCompany()->GetFirstValue());
    }
    if (IsSet(GetPostalAddress())) {
        user.SetAddress(GetPostalAddress()->GetFirstValue());
    } else {
        user.SetAddress(nb_ldap_record::BuildAddress(*this));
    }

    nb_ldap_record::PhoneSlot slots[2];
    nb_ldap_record::FillPhoneSlot(slots, GetTelephoneNumber(), 1);
    nb_ldap_record::FillPhoneSlot(slots, GetMobile(), 5);
    nb_ldap_record::FillPhoneSlot(slots, GetPager(), 4);
    nb_ldap_record::FillPhoneSlot(slots, GetFax(), 2);
    CPhoneNumberList& phones = user.GetPhones();
    // Both entries are written even when a slot is empty, so a number no longer in the directory
    // is blanked. Entries after the second are not touched.
    for (ArrayIndexT i = 1; i <= 2; ++i) {
        if (phones.GetCount() < i) {
            auto entry = std::make_unique<CPhoneNumber>();
            if (phones.AddItem(entry.get())) {
                // Ownership is given up only once the list has accepted the entry; if it refuses,
                // the unique_ptr still deletes it.
                entry.release();
            }
        }
        CPhoneNumber* phone = phones.GetEntry(i);
        if (!phone) {
            break;
        }
        phone->SetText(slots[i - 1].m_strNumber);
        phone->SetType(slots[i - 1].m_nType);
        phone->SetUserId(user.GetRecordID());
    }

    if (const CHVLDAPAttribute* mail = m_attributes.FindAttribute(m_strEmailAttribute)) {
        CEmailList& emails = user.GetEmails();
        if (emails.GetCount() < 1) {
            auto entry = std::make_unique<CEmail>();
            if (emails.AddItem(entry.get())) {
                entry.release();
            }
        }
        CEmail* email = emails.GetEntry(1);
        // Without an entry to write to, the user is still complete apart from the e-mail address,
        // so this is not reported as a failure.
        if (!email) {
            return true;
        }
        // Only the first address is replaced; any others the user has stay as they are.
        email->SetText(mail->GetFirstValue());
        email->SetType(1);
        email->SetUserId(user.GetRecordID());
    }
    return true;
}
