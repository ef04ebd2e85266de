#pragma once
// The user file's import handlers. The validation pass
// (CKeyholmValidationHandler) only checks the file against the account
// server's DTD; the import pass (CKeyholmBaseHandler) hands each user and
// customer to CUserHandler, which fills a record and gives it back to be
// checked (validate-only) or saved as a new global user.
//
//     SKHImportFile file{dtdPath, displayName, localPath};
//     CNBString message;
//     const bool parserFailed =
//         KHRunUserImportPasses(&cache, &session, validateOnly, message, file);
//
// The handlers hold no cache guard: the cache's operations take their own.

#include <cstdint>
#include <memory>

#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>

#include "common/nb_string.h"
#include "serverbase/app/xml_import_support.h"

class CEmail;
class CHVUser;
class CKHAdminSession;
class CKeyholmDbCache;
class CPhoneNumber;

// The DTD's name as user files give it in their DOCTYPE.
inline constexpr char kKeyholmDtdName[] = "KeyholmData.dtd";
// The bound on one element's text in a user file.
inline constexpr size_t kKHImportTextLimit = 65536;

// The upload and the DTD a pass reads.
struct SKHImportFile {
    CNBString dtdPath;
    CNBString displayName;
    CNBString path;
};

// The validation pass unless validateOnly, then the import pass; what ends
// them is the message's last line. True when a parser exception ended them.
// The session (may be null) gets the progress texts.
bool KHRunUserImportPasses(CKeyholmDbCache* cache, CKHAdminSession* session, bool validateOnly,
                           CNBString& message, const SKHImportFile& file);

class CKeyholmValidationHandler : public xercesc::HandlerBase {
public:
    CKeyholmValidationHandler(CNBString& message, const SKHImportFile& file);

    xercesc::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;
    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void warning(const xercesc::SAXParseException& problem) override;
    void error(const xercesc::SAXParseException& problem) override;
    void fatalError(const xercesc::SAXParseException& problem) override;

    void FormatParseError(const char* prefix, const xercesc::SAXParseException& problem);

private:
    CNBString& m_message;
    const SKHImportFile& m_file;
    bool m_bElementSeen = false;
};

class CKeyholmBaseHandler;

// One user or customer: the record, its pending phone and e-mail entries
// and the first reason it cannot be imported.
class CUserHandler : public CNBXmlElementHandler {
public:
    CUserHandler(xercesc::SAXParser* parser, CKeyholmBaseHandler& base, CStringHandler& text,
                 CUserNameHandler& names);
    ~CUserHandler() override;

    // A new record, handed the parser until its end tag.
    void StartRecord(bool customer);
    void RestartNumbering() { m_nNumber = 1; }

    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void endElement(const XMLCh* name) override;

private:
    void Refuse(const char* text);
    void FinishRecord();

    xercesc::SAXParser* m_pParser;
    CKeyholmBaseHandler& m_base;
    CStringHandler& m_text;
    CUserNameHandler& m_names;
    std::unique_ptr<CHVUser> m_pUser;
    std::unique_ptr<CPhoneNumber> m_pPrimaryPhone;
    std::unique_ptr<CPhoneNumber> m_pSecondaryPhone;
    std::unique_ptr<CEmail> m_pEmail;
    bool m_bPasswordEncrypted = false;
    bool m_bCustomer = false;
    uint32_t m_nNumber = 1;
    CNBString m_strRefusal;
};

class CKeyholmBaseHandler : public xercesc::HandlerBase {
public:
    CKeyholmBaseHandler(CKeyholmDbCache* cache, CKHAdminSession* session,
                        xercesc::SAXParser* parser, bool validateOnly, CNBString& message,
                        const SKHImportFile& file);
    ~CKeyholmBaseHandler() override;

    // Throws kXmlImportGeneral without a cache, kXmlImportMemory when the
    // validate-only name list cannot be made.
    void Prepare();
    // A finished record; refusal (may be empty) is why it cannot be imported.
    void ProcessUser(CHVUser& user, uint32_t number, const CNBString& refusal);
    void GetImportErrorText(int32_t code, CNBString& text);
    void SendProgress(const char* text);
    void FormatParseError(const char* prefix, const xercesc::SAXParseException& problem);
    // Counts a finished record: true once every ten.
    bool CountForProgress();

    xercesc::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;
    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void warning(const xercesc::SAXParseException& problem) override;
    void error(const xercesc::SAXParseException& problem) override;
    void fatalError(const xercesc::SAXParseException& problem) override;

private:
    void AppendRecordLine(const char* format, const CHVUser& user, uint32_t number,
                          const char* extra = nullptr);
    void CheckForValidateOnly(const CHVUser& user, uint32_t number);

    xercesc::SAXParser* m_pParser;
    CStringHandler m_text;
    CUserNameHandler m_names;
    CUserHandler m_user;
    bool m_bValidateOnly;
    std::unique_ptr<CUserNameAndLoginNameList> m_pNames;
    CKHAdminSession* m_pSession;
    int32_t m_nProgress = 0;
    CKeyholmDbCache* m_pCache;
    bool m_bNoCustomerYet = true;
    CNBString& m_message;
    const SKHImportFile& m_file;
    bool m_bElementSeen = false;
};
