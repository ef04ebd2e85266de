#pragma once
// CKHXMLOutputFile: the user file of the administration program's export.
// Every global user, then every customer, each as one record in the file's
// own CR LF and tab layout; texts escaped for XML (plain ASCII out), the
// passwords in the keyed scrambled form unless asked in clear.
//
//     CKHXMLOutputFile out(file, cache.GetUsers(), true);   // under a read guard
//     out.WriteHeader();
//     const uint32_t written = out.WriteAllUsers();
//     out.WriteFooter();
#include <cstdint>
#include <string>

#include "common/nb_string.h"

class CHVUser;
class CHVUserList;
class CNBFile;

class CKHXMLOutputFile {
public:
    CKHXMLOutputFile(CNBFile& file, const CHVUserList& users, bool encodePasswords);

    // False once a write to the file failed.
    bool WriteHeader();
    uint32_t WriteAllUsers();
    void WriteUser(const CHVUser* user);
    bool WriteFooter();

    void OpenElement(const char* name);
    // False when nothing was written: no text and no attribute. A null
    // value makes an empty element, an empty one an element with an empty
    // text.
    bool WriteElement(const char* name, const char* value, const char* attribute1 = nullptr,
                      const char* value1 = nullptr, const char* attribute2 = nullptr,
                      const char* value2 = nullptr);
    void CloseElement(const char* name);
    bool WriteStringElement(const char* name, const CNBString* text,
                            const char* attribute1 = nullptr, const char* value1 = nullptr);
    static void FormatFullName(const CHVUser& user, CNBString& result);
    static const char* GetPhoneTypeName(int32_t type);
    static const char* GetEmailTypeName(int32_t type);

    bool Failed() const { return m_bFailed; }

private:
    void Indent();
    // Writes what the line buffer holds.
    void Flush();

    CNBFile& m_file;
    const CHVUserList& m_users;
    bool m_bEncodePasswords;
    int16_t m_nIndent = 0;
    std::string m_line;
    bool m_bFailed = false;
};
