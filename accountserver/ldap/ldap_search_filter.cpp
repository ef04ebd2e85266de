#include "accountserver/ldap/ldap_search_filter.h"

#include "accountserver/protocol/ldap_server.h"
#include "common/codepage.h"

std::string EscapeLDAPFilterValue(const std::string& value, bool wildcards) {
    static const char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) {
        const bool reserved =
            c == '(' || c == ')' || c == '\\' || c == '\0' || (c == '*' && !wildcards);
        if (reserved) {
            const auto byte = static_cast<unsigned char>(c);
            escaped += '\\';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

namespace nb_ldap_filter {

// "(attribute=value)" with the value escaped; false when longer than the bound.
bool Term(const char* attribute, const CNBString& value, bool wildcards, size_t bound,
          std::string& term) {
    const std::string utf8(Cp1252ToUtf8(std::string_view(value.GetText(), value.GetLength())));
    term = "(" + Cp1252ToUtf8(attribute) + "=" + EscapeLDAPFilterValue(utf8, wildcards) + ")";
    return term.size() <= bound;
}

}  // namespace nb_ldap_filter

bool CHVLDAPSearchFilter::Build(bool wildcards, std::string& filter) const {
    using nb_ldap_filter::Term;
    filter.clear();
    std::string objectClasses = "(|";
    for (const char* objectClass : {"person", "organizationalPerson", "inetOrgPerson"}) {
        std::string term;
        if (!Term("objectClass", objectClass, false, kMaxObjectClassTerm, term)) {
            return false;
        }
        objectClasses += term;
    }
    objectClasses += ")";

    std::string names;
    if (!m_strName.IsEmpty()) {
        names = "(|";
        for (const char* attribute : {"cn", "sn", "givenName"}) {
            std::string term;
            if (!Term(attribute, m_strName, wildcards, kMaxNameTerm, term)) {
                return false;
            }
            names += term;
        }
        names += ")";
    }
    std::string userName;
    if (!m_strUserName.IsEmpty()) {
        const char* attribute = m_pServer ? m_pServer->GetUserNameAttribute().GetText() : "";
        if (!Term(attribute, m_strUserName, wildcards, kMaxUserNameTerm, userName)) {
            return false;
        }
    }

    if (names.empty() && userName.empty()) {
        filter = objectClasses;
    } else {
        // A blank follows the operator and every component.
        filter = "(& " + objectClasses + " ";
        for (const std::string* part : {&names, &userName}) {
            if (!part->empty()) {
                filter += *part + " ";
            }
        }
        filter += ")";
    }
    return filter.size() <= kMaxFilter;
}
