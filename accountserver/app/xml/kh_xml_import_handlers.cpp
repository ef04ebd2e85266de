#include "accountserver/app/xml/kh_xml_import_handlers.h"

#include <string>

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "accountserver/app/kh_admin_session.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "common/crypto/scramble.h"
#include "model/users/hv_user.h"

namespace kh_xml_import_handlers {

// The export's scrambling strength of passwords.
constexpr int32_t kScrambleStrength = 16;
constexpr int32_t kNameLimit = 32;
constexpr int32_t kLineRoom = 1024;

constexpr char kPasswordUnreadable[] = "The encrypted password cannot be read by this server.";
constexpr char kTextTooLong[] = "A value is longer than 65536 characters.";
constexpr char kPasswordTooLong[] = "Passwords cannot be longer than 32 characters.";

constexpr char kCouldNotImport[] =
    "%s #%u, \"%s, %s\", in the XML file could not be imported.  Error message is \"%s\"\r\n";
constexpr char kDefinedBefore[] =
    "%s #%u, \"%s, %s\", in the XML file has already been defined previously within the XML "
    "file and will not be imported.\r\n";
constexpr char kLoginInDatabase[] =
    "%s #%u in the XML file has a conflicting Login Name of \"%s\" with a User or Customer "
    "already in the database.\r\n";
constexpr char kNameInDatabase[] =
    "%s #%u in the XML file has a conflicting name \"%s, %s\" with a User or Customer already "
    "in the database.\r\n";
constexpr char kBlankName[] =
    "%s #%u in the XML file will not be imported because the name is blank.\r\n";
constexpr char kLoginInFile[] =
    "%s #%u in the XML file has a conflicting Login Name of \"%s\" with a %s already defined "
    "within the XML file.\r\n";
constexpr char kNameInFileAfterLogin[] =
    "%s #%u has a conflicting name \"%s, %s\" with a %s already defined within the XML file.\r\n";
constexpr char kNameInFileAfterName[] =
    "%s #%u has a conflicting name \"%s, %s\" with a %s already already defined within the XML "
    "file.\r\n";

const char* KindOf(bool customer) {
    return customer ? "Customer" : "User";
}

// The code of a type word, 0 for a word not in the list (case counts).
int32_t TypeCode(const std::string* word, std::initializer_list<const char*> words) {
    if (word == nullptr) {
        return 0;
    }
    int32_t code = 1;
    for (const char* candidate : words) {
        if (*word == candidate) {
            return code;
        }
        ++code;
    }
    return 0;
}

// The elements of a record; other names are collected and ignored.
enum class EField {
    kOther,
    kRecord,
    kFullName,
    kLogin,
    kPassword,
    kActive,
    kNotes,
    kCompany,
    kAddress,
    kPrimaryPhone,
    kSecondaryPhone,
    kEmail,
};

// Looked up as the parser gives the name: no element name is converted.
EField FieldOf(const XMLCh* element) {
    static const CNBXmlNameTable kFields = {
        {"full-name", static_cast<int32_t>(EField::kFullName)},
        {"login-name", static_cast<int32_t>(EField::kLogin)},
        {"password", static_cast<int32_t>(EField::kPassword)},
        {"active", static_cast<int32_t>(EField::kActive)},
        {"notes", static_cast<int32_t>(EField::kNotes)},
        {"company-name", static_cast<int32_t>(EField::kCompany)},
        {"company-address", static_cast<int32_t>(EField::kAddress)},
        {"primary-telephone-number", static_cast<int32_t>(EField::kPrimaryPhone)},
        {"secondary-telephone-number", static_cast<int32_t>(EField::kSecondaryPhone)},
        {"email-address", static_cast<int32_t>(EField::kEmail)},
        {"user", static_cast<int32_t>(EField::kRecord)},
        {"customer", static_cast<int32_t>(EField::kRecord)},
    };
    return static_cast<EField>(kFields.Find(element, static_cast<int32_t>(EField::kOther)));
}

}  // namespace kh_xml_import_handlers

using namespace kh_xml_import_handlers;

bool KHRunUserImportPasses(CKeyholmDbCache* cache, CKHAdminSession* session, bool validateOnly,
                           CNBString& message, const SKHImportFile& file) {
    return NBRunImportPasses(message, file.displayName, [&] {
        if (!validateOnly) {
            xercesc::SAXParser parser;
            xercesc::SecurityManager security;
            NBConfigureImportParser(parser, security);
            CKeyholmValidationHandler validation(message, file);
            NBRunImportPass(parser, validation, file.path);
            // Warnings of a pass that passed are not shown.
            message.Empty();
        }
        xercesc::SAXParser parser;
        xercesc::SecurityManager security;
        NBConfigureImportParser(parser, security);
        CKeyholmBaseHandler handler(cache, session, &parser, validateOnly, message, file);
        handler.Prepare();
        NBRunImportPass(parser, handler, file.path);
    });
}

// ---- CKeyholmValidationHandler

CKeyholmValidationHandler::CKeyholmValidationHandler(CNBString& message, const SKHImportFile& file)
    : m_message(message), m_file(file) {}

xercesc::InputSource* CKeyholmValidationHandler::resolveEntity(const XMLCh*,
                                                               const XMLCh* systemId) {
    return NBResolveImportEntity(systemId, kKeyholmDtdName, m_file.dtdPath.GetText());
}

void CKeyholmValidationHandler::startElement(const XMLCh*, xercesc::AttributeList&) {
    m_bElementSeen = true;
}

void CKeyholmValidationHandler::FormatParseError(const char* prefix,
                                                 const xercesc::SAXParseException& problem) {
    NBAppendXmlParseProblem(m_message,
                            prefix != nullptr ? prefix : "Unknown type of error in file ", problem,
                            m_file.displayName, m_file.path);
}

void CKeyholmValidationHandler::warning(const xercesc::SAXParseException& problem) {
    FormatParseError("Warning in file ", problem);
}

void CKeyholmValidationHandler::error(const xercesc::SAXParseException& problem) {
    if (m_bElementSeen) {
        FormatParseError("Error in file ", problem);
    } else {
        NBAppendInvalidDeclaration(m_message, m_file.displayName);
    }
    throw kXmlImportParseProblem;
}

void CKeyholmValidationHandler::fatalError(const xercesc::SAXParseException& problem) {
    FormatParseError("Fatal Error in file ", problem);
    throw kXmlImportParseProblem;
}

// ---- CUserHandler

CUserHandler::CUserHandler(xercesc::SAXParser* parser, CKeyholmBaseHandler& base,
                           CStringHandler& text, CUserNameHandler& names)
    : m_pParser(parser), m_base(base), m_text(text), m_names(names) {}

CUserHandler::~CUserHandler() = default;

void CUserHandler::StartRecord(bool customer) {
    m_pUser = std::make_unique<CHVUser>();
    m_pUser->SetCustomer(customer);
    m_bCustomer = customer;
    m_bPasswordEncrypted = false;
    m_pPrimaryPhone.reset();
    m_pSecondaryPhone.reset();
    m_pEmail.reset();
    m_strRefusal.Empty();
    m_pParser->setDocumentHandler(this);
}

void CUserHandler::Refuse(const char* text) {
    if (m_strRefusal.IsEmpty()) {
        m_strRefusal = text;
    }
}

void CUserHandler::startElement(const XMLCh* name, xercesc::AttributeList& attributes) {
    const EField field = FieldOf(name);
    switch (field) {
        case EField::kFullName:
            m_names.Begin(this);
            return;
        case EField::kPassword: {
            const std::string* encrypted = m_text.Attribute(attributes, "encrypted");
            m_bPasswordEncrypted = encrypted != nullptr && *encrypted == "yes";
            break;
        }
        case EField::kActive:
            if (const std::string* value = m_text.Attribute(attributes, "value")) {
                m_pUser->SetEnabled(*value != "no");
            }
            break;
        case EField::kPrimaryPhone:
        case EField::kSecondaryPhone: {
            const int32_t type = TypeCode(m_text.Attribute(attributes, "type"),
                                          {"work", "fax", "home", "pager", "mobile"});
            auto& pending = field == EField::kPrimaryPhone ? m_pPrimaryPhone : m_pSecondaryPhone;
            pending.reset();
            if (type != 0) {
                pending = std::make_unique<CPhoneNumber>();
                pending->SetType(type);
            }
            break;
        }
        case EField::kEmail: {
            const int32_t type =
                TypeCode(m_text.Attribute(attributes, "type"), {"internet", "mapi", "other"});
            m_pEmail.reset();
            if (type != 0) {
                m_pEmail = std::make_unique<CEmail>();
                m_pEmail->SetType(type);
            }
            break;
        }
        default:
            break;
    }
    m_text.Begin(this);
}

void CUserHandler::FinishRecord() {
    CHVUser& user = *m_pUser;
    m_base.ProcessUser(user, m_nNumber, m_strRefusal);
    if (m_base.CountForProgress()) {
        CNBString progress;
        progress.Format(64, "Processed %s #%u", KindOf(m_bCustomer), m_nNumber);
        m_base.SendProgress(progress.GetText());
    }
    m_pUser.reset();
    ++m_nNumber;
    m_pParser->setDocumentHandler(&m_base);
}

void CUserHandler::endElement(const XMLCh* name) {
    if (m_text.TakeTooLong()) {
        Refuse(kTextTooLong);
    }
    const EField field = FieldOf(name);
    if (field == EField::kRecord) {
        FinishRecord();
        return;
    }
    CHVUser& user = *m_pUser;
    const char* text = m_text.GetText().c_str();
    switch (field) {
        case EField::kFullName:
            if (m_names.TakeTooLong()) {
                Refuse(kTextTooLong);
            }
            user.SetLastName(m_names.GetLastName().GetText());
            user.SetFirstName(m_names.GetFirstName().GetText());
            break;
        case EField::kLogin:
            user.SetLoginName(m_text.GetTrimmed(kNameLimit).GetText());
            break;
        case EField::kPassword:
            // Never cut: a password too long is refused by the check or the save.
            if (m_bPasswordEncrypted && *text != '\0') {
                CNBString opened;
                if (!UnscrambleText(text, opened, kScrambleStrength)) {
                    Refuse(kPasswordUnreadable);
                    return;
                }
                user.SetPassword(opened.GetText());
            } else {
                user.SetPassword(text);
            }
            break;
        case EField::kNotes: {
            CNBString lines(text);
            user.SetNotes(lines.ToCRLF().GetText());
            break;
        }
        case EField::kCompany:
            user.SetCompany(text);
            break;
        case EField::kAddress: {
            CNBString lines(text);
            user.SetAddress(lines.ToCRLF().GetText());
            break;
        }
        case EField::kPrimaryPhone:
        case EField::kSecondaryPhone: {
            auto& pending = field == EField::kPrimaryPhone ? m_pPrimaryPhone : m_pSecondaryPhone;
            if (pending) {
                pending->SetText(text);
                user.AddPhone(pending.release());
            }
            break;
        }
        case EField::kEmail:
            if (m_pEmail) {
                m_pEmail->SetText(text);
                user.AddEmail(m_pEmail.release());
            }
            break;
        default:
            break;
    }
}

// ---- CKeyholmBaseHandler

CKeyholmBaseHandler::CKeyholmBaseHandler(CKeyholmDbCache* cache, CKHAdminSession* session,
                                         xercesc::SAXParser* parser, bool validateOnly,
                                         CNBString& message, const SKHImportFile& file)
    : m_pParser(parser),
      m_text(parser, kKHImportTextLimit),
      m_names(parser, m_text),
      m_user(parser, *this, m_text, m_names),
      m_bValidateOnly(validateOnly),
      m_pSession(session),
      m_pCache(cache),
      m_message(message),
      m_file(file) {
    m_message.Empty();
}

CKeyholmBaseHandler::~CKeyholmBaseHandler() = default;

void CKeyholmBaseHandler::Prepare() {
    if (m_pCache == nullptr) {
        throw kXmlImportGeneral;
    }
    if (m_bValidateOnly) {
        m_pNames.reset(new (std::nothrow) CUserNameAndLoginNameList);
        if (!m_pNames) {
            throw kXmlImportMemory;
        }
    }
}

xercesc::InputSource* CKeyholmBaseHandler::resolveEntity(const XMLCh*, const XMLCh* systemId) {
    return NBResolveImportEntity(systemId, kKeyholmDtdName, m_file.dtdPath.GetText());
}

void CKeyholmBaseHandler::startElement(const XMLCh* name, xercesc::AttributeList&) {
    const std::string& element = m_text.TranscodeToBuffer(name);
    m_bElementSeen = true;
    if (element == "KeyholmData") {
        return;
    }
    if (element == "user" || element == "customer") {
        const bool customer = element == "customer";
        if (customer && m_bNoCustomerYet) {
            m_bNoCustomerYet = false;
            m_user.RestartNumbering();
        }
        m_user.StartRecord(customer);
        return;
    }
    throw kXmlImportInvalidElement;
}

void CKeyholmBaseHandler::FormatParseError(const char* prefix,
                                           const xercesc::SAXParseException& problem) {
    NBAppendXmlParseProblem(m_message,
                            prefix != nullptr ? prefix : "Unknown type of error in file ", problem,
                            m_file.displayName, m_file.path);
}

void CKeyholmBaseHandler::warning(const xercesc::SAXParseException& problem) {
    FormatParseError("Warning in file ", problem);
}

void CKeyholmBaseHandler::error(const xercesc::SAXParseException& problem) {
    if (m_bElementSeen) {
        FormatParseError("Error in file ", problem);
    } else {
        NBAppendInvalidDeclaration(m_message, m_file.displayName);
    }
}

void CKeyholmBaseHandler::fatalError(const xercesc::SAXParseException& problem) {
    FormatParseError("Fatal Error in file ", problem);
}

bool CKeyholmBaseHandler::CountForProgress() {
    m_nProgress = (m_nProgress + 1) % 10;
    return m_nProgress == 0;
}

void CKeyholmBaseHandler::SendProgress(const char* text) {
    if (m_pSession != nullptr) {
        m_pSession->SendStatusMessage(text);
    }
}

void CKeyholmBaseHandler::AppendRecordLine(const char* format, const CHVUser& user, uint32_t number,
                                           const char* extra) {
    CNBString line;
    line.Format(kLineRoom, format, KindOf(user.IsCustomer()), number, user.GetLastName().GetText(),
                user.GetFirstName().GetText(), extra != nullptr ? extra : "");
    m_message.AppendString(line);
}

void CKeyholmBaseHandler::GetImportErrorText(int32_t code, CNBString& text) {
    switch (code) {
        case CKeyholmDbCache::kLoginNameTaken:
            text = "The specified login name is already in use by another user or customer.";
            return;
        case 6:
            text = "The specified name is already in use by another item.";
            return;
        case CKeyholmDbCache::kNameMissing:
            text = "The Name field is a required field.";
            return;
        case CKeyholmDbCache::kFirstAndLastNameTaken:
            text = "A user or customer already exists with the same first and last name.";
            return;
        default:
            if (m_pSession != nullptr) {
                m_pSession->GetSaveErrorResult(code, text);
            }
            return;
    }
}

void CKeyholmBaseHandler::CheckForValidateOnly(const CHVUser& user, uint32_t number) {
    const char* kind = KindOf(user.IsCustomer());
    const char* first = user.GetFirstName().GetText();
    const char* last = user.GetLastName().GetText();
    const char* login = user.GetLoginName().GetText();
    const CUserNameAndLoginNameList::SMatch earlier = m_pNames->Find(first, last, login);
    const char* earlierKind = KindOf(earlier.customer);
    CNBString line;
    const int32_t code = m_pCache->CheckUserForImport(user);
    switch (code) {
        case CKeyholmDbCache::kSaveOk:
            if (earlier.found) {
                AppendRecordLine(kDefinedBefore, user, number);
                return;
            }
            break;
        case CKeyholmDbCache::kLoginNameTaken:
        case CKeyholmDbCache::kFirstAndLastNameTaken:
            if (code == CKeyholmDbCache::kLoginNameTaken) {
                line.Format(kLineRoom, kLoginInDatabase, kind, number, login);
            } else {
                line.Format(kLineRoom, kNameInDatabase, kind, number, last, first);
            }
            m_message.AppendString(line);
            if (!earlier.found) {
                break;
            }
            if (earlier.byLogin) {
                line.Format(kLineRoom, kLoginInFile, kind, number, login, earlierKind);
            } else {
                line.Format(kLineRoom,
                            code == CKeyholmDbCache::kLoginNameTaken ? kNameInFileAfterLogin
                                                                     : kNameInFileAfterName,
                            kind, number, last, first, earlierKind);
            }
            m_message.AppendString(line);
            return;
        case CKeyholmDbCache::kNameMissing:
            line.Format(kLineRoom, kBlankName, kind, number);
            m_message.AppendString(line);
            return;
        case CKeyholmDbCache::kPasswordTooLong:
            AppendRecordLine(kCouldNotImport, user, number, kPasswordTooLong);
            return;
        default:
            return;
    }
    m_pNames->Add(first, last, login, user.IsCustomer());
}

void CKeyholmBaseHandler::ProcessUser(CHVUser& user, uint32_t number, const CNBString& refusal) {
    if (!refusal.IsEmpty()) {
        AppendRecordLine(kCouldNotImport, user, number, refusal.GetText());
        return;
    }
    if (m_bValidateOnly) {
        CheckForValidateOnly(user, number);
        return;
    }
    user.SetRecordID(-1);
    const int32_t code = m_pCache->SaveUser(&user, nullptr);
    if (code != CKeyholmDbCache::kSaveOk) {
        CNBString text;
        GetImportErrorText(code, text);
        AppendRecordLine(kCouldNotImport, user, number, text.GetText());
    }
}
