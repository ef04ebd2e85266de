#include "accountserver/app/xml/kh_xml_output_file.h"

#include "accountserver/app/kh_session.h"
#include "common/crypto/scramble.h"
#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "model/users/hv_user.h"

namespace kh_xml_output_file {

// Scrambled passwords: at least this long, at this strength.
constexpr int32_t kScrambleMinimum = 32;
constexpr int32_t kScrambleStrength = 16;
// The buffer is written out once it holds this much.
constexpr size_t kFlushBytes = 64 * 1024;

}  // namespace kh_xml_output_file

CKHXMLOutputFile::CKHXMLOutputFile(CNBFile& file, const CHVUserList& users, bool encodePasswords)
    : m_file(file), m_users(users), m_bEncodePasswords(encodePasswords) {
    m_line.reserve(kh_xml_output_file::kFlushBytes + 4096);
}

void CKHXMLOutputFile::Flush() {
    if (m_line.empty()) {
        return;
    }
    const auto size = static_cast<int32_t>(m_line.size());
    if (m_file.Write(m_line.data(), size) != size) {
        m_bFailed = true;
    }
    m_line.clear();
}

void CKHXMLOutputFile::Indent() {
    m_line += "\r\n";
    m_line.append(static_cast<size_t>(m_nIndent), '\t');
}

bool CKHXMLOutputFile::WriteHeader() {
    m_line +=
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
        "<!DOCTYPE KeyholmData SYSTEM \"KeyholmData.dtd\">\r\n"
        "<KeyholmData>\r\n";
    Flush();
    return !m_bFailed;
}

bool CKHXMLOutputFile::WriteFooter() {
    m_line += "</KeyholmData>";
    Flush();
    return !m_bFailed;
}

uint32_t CKHXMLOutputFile::WriteAllUsers() {
    uint32_t written = 0;
    for (const bool customers : {false, true}) {
        for (ArrayIndexT i = 1; i <= m_users.GetCount(); ++i) {
            const CHVUser* user = m_users.GetUserAt(i);
            if (user != nullptr && user->IsCustomer() == customers) {
                WriteUser(user);
                ++written;
                if (m_line.size() >= kh_xml_output_file::kFlushBytes) {
                    Flush();
                }
            }
        }
    }
    Flush();
    return written;
}

void CKHXMLOutputFile::OpenElement(const char* name) {
    Indent();
    m_line += '<';
    m_line += name;
    m_line += '>';
    ++m_nIndent;
}

void CKHXMLOutputFile::CloseElement(const char* name) {
    --m_nIndent;
    m_line += "</";
    m_line += name;
    m_line += '>';
}

bool CKHXMLOutputFile::WriteElement(const char* name, const char* value, const char* attribute1,
                                    const char* value1, const char* attribute2,
                                    const char* value2) {
    const bool hasText = value != nullptr && *value != '\0';
    if (!hasText && attribute1 == nullptr && attribute2 == nullptr) {
        return false;
    }
    Indent();
    m_line += '<';
    m_line += name;
    for (const auto& [attribute, text] : {std::pair{attribute1, value1}, {attribute2, value2}}) {
        if (attribute != nullptr) {
            m_line += ' ';
            m_line += attribute;
            m_line += "=\"";
            m_line += text != nullptr ? text : "";
            m_line += '"';
        }
    }
    if (value == nullptr) {
        m_line += "/>\r\n";
        return true;
    }
    m_line += '>';
    m_line += value;
    m_line += "</";
    m_line += name;
    m_line += '>';
    return true;
}

bool CKHXMLOutputFile::WriteStringElement(const char* name, const CNBString* text,
                                          const char* attribute1, const char* value1) {
    CNBString escaped(text != nullptr ? *text : CNBString());
    escaped.EscapeXml();
    return WriteElement(name, escaped.GetText() != nullptr ? escaped.GetText() : "", attribute1,
                        value1);
}

void CKHXMLOutputFile::FormatFullName(const CHVUser& user, CNBString& result) {
    CNBString last(user.GetLastName());
    CNBString first(user.GetFirstName());
    last.EscapeXml();
    first.EscapeXml();
    result.Format(512, "<last-name>%s</last-name><first-name>%s</first-name>",
                  last.GetText() != nullptr ? last.GetText() : "",
                  first.GetText() != nullptr ? first.GetText() : "");
}

const char* CKHXMLOutputFile::GetPhoneTypeName(int32_t type) {
    static const char* const kNames[] = {"work", "fax", "home", "pager", "mobile"};
    return type >= 1 && type <= 5 ? kNames[type - 1] : "work";
}

const char* CKHXMLOutputFile::GetEmailTypeName(int32_t type) {
    static const char* const kNames[] = {"internet", "mapi", "other"};
    return type >= 1 && type <= 3 ? kNames[type - 1] : "internet";
}

void CKHXMLOutputFile::WriteUser(const CHVUser* user) {
    if (user == nullptr) {
        return;
    }
    try {
        const char* kind = user->IsCustomer() ? "customer" : "user";
        OpenElement(kind);
        CNBString text;
        FormatFullName(*user, text);
        WriteElement("full-name", text.GetText());
        WriteStringElement("login-name", &user->GetLoginName());
        if (m_bEncodePasswords) {
            CNBString scrambled;
            ScrambleText(user->GetPassword().GetText(), scrambled,
                         kh_xml_output_file::kScrambleMinimum,
                         kh_xml_output_file::kScrambleStrength);
            WriteStringElement("password", &scrambled, "encrypted", "yes");
        } else {
            WriteStringElement("password", &user->GetPassword(), "encrypted", "no");
        }
        WriteElement("active", nullptr, "value", CKHSession::IsActiveUser(*user) ? "yes" : "no");
        WriteStringElement("notes", &user->GetNotes());
        WriteStringElement("company-name", &user->GetCompany());
        WriteStringElement("company-address", &user->GetAddress());
        const CPhoneNumberList& phones = user->GetPhones();
        const char* const kPhoneNames[] = {"primary-telephone-number",
                                           "secondary-telephone-number"};
        for (ArrayIndexT i = 1; i <= 2 && i <= phones.GetCount(); ++i) {
            if (const CPhoneNumber* phone = phones.GetEntry(i)) {
                WriteStringElement(kPhoneNames[i - 1], &phone->GetText(), "type",
                                   GetPhoneTypeName(phone->GetType()));
            }
        }
        if (user->GetEmails().GetCount() >= 1) {
            if (const CEmail* email = user->GetEmails().GetEntry(1)) {
                WriteStringElement("email-address", &email->GetText(), "type",
                                   GetEmailTypeName(email->GetType()));
            }
        }
        CloseElement(kind);
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CKHXMLOutputFile::WriteUser");
    }
}
