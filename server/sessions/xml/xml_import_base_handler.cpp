// The import pass's base handler: the records under the root, the messages,
// progress, the read lock, and the checks and saves of test configurations
// and users.

#include <cstdarg>
#include <cstdio>

#include <xercesc/sax/SAXParseException.hpp>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "common/log_hook.h"
#include "model/fields/field_display_name.h"
#include "model/items/electronic_signature.h"
#include "model/items/security.h"
#include "model/users/display_settings.h"
#include "model/users/hv_user.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/xml/xml_import_handlers.h"
#include "serverbase/app/nb_session.h"

namespace nb_xml_import_base_handler {

constexpr char kUserLine[] =
    "%s #%u, \"%s, %s\", in the XML file could not be imported.  Error message is \"%s\"\r\n";

bool IsName(const std::string& name, const char* wanted) {
    return name == wanted;
}

// A global user's account-server request; the answer's status, or -1 when
// no answer came. A refusal is an answer too, though the send reports it
// as a failure.
int32_t AskKeyholm(CNBRequest& request, std::unique_ptr<CNBRequest>& answer) {
    request.Validate();
    CNBKeyholmConnection connection;
    connection.HandleSendRequest(&request, &answer, {}, false, false, nullptr);
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer.get());
    return response != nullptr ? response->GetStatus() : -1;
}

}  // namespace nb_xml_import_base_handler

using namespace nb_xml_import_base_handler;

CNimbraBaseHandler::CNimbraBaseHandler(const SXmlImportContext& context, xercesc::SAXParser* parser,
                                       bool importNumbers, bool addMissingItems, bool validateOnly,
                                       CNBString& message)
    : m_context(context),
      m_pParser(parser),
      m_bImportNumbers(importNumbers),
      m_bAddMissingItems(addMissingItems),
      m_bValidateOnly(validateOnly),
      m_message(message),
      m_lock(context.cache),
      m_text(parser, kNBImportTextLimit),
      m_names(parser, m_text),
      m_configs(parser, m_text, *this),
      m_users(parser, m_text, m_names, m_configs, *this),
      m_defects(parser, m_text, m_names, *this) {
    m_message.Empty();
}

CNimbraBaseHandler::~CNimbraBaseHandler() {
    ReleaseLock();
}

void CNimbraBaseHandler::SetElectronicSignature(const CElectronicSignature* signature) {
    m_pSignature = signature != nullptr ? signature->CreateCopy(false) : nullptr;
}

void CNimbraBaseHandler::AllocateValidationLists() {
    m_bListsAllocated = true;
    m_pendingItems.assign(kPopupKindCount, SPendingItems{});
}

bool CNimbraBaseHandler::SPendingItems::Add(const std::string& name) {
    if (!index.insert(name).second) {
        return false;
    }
    names.push_back(name);
    return true;
}

xercesc::InputSource* CNimbraBaseHandler::resolveEntity(const XMLCh*, const XMLCh* systemId) {
    return NBResolveImportEntity(systemId, kInterchangeDtdName, m_context.dtdPath.GetText());
}

void CNimbraBaseHandler::startElement(const XMLCh* name, xercesc::AttributeList&) {
    const std::string& element = m_text.TranscodeToBuffer(name);
    m_bElementSeen = true;
    if (IsName(element, "NimbraData")) {
        return;
    }
    if (IsName(element, "test-config")) {
        m_configs.StartTestConfig();
        return;
    }
    if (IsName(element, "user") || IsName(element, "customer")) {
        const bool customer = IsName(element, "customer");
        if (customer && m_bCustomerNumberingPending) {
            m_bCustomerNumberingPending = false;
            m_users.RestartNumbering();
        }
        m_users.StartUser(customer);
        return;
    }
    if (IsName(element, "defect")) {
        m_defects.StartDefect();
        return;
    }
    throw kXmlImportInvalidElement;
}

void CNimbraBaseHandler::endElement(const XMLCh*) {
    if (m_bValidateOnly) {
        AppendPendingReport();
    }
    if (m_context.labels != nullptr) {
        m_context.labels->ReplaceTokens(m_message);
    }
}

void CNimbraBaseHandler::warning(const xercesc::SAXParseException& problem) {
    AppendXmlParseProblem(m_message, "Warning in file ", problem, m_context);
}

void CNimbraBaseHandler::error(const xercesc::SAXParseException& problem) {
    if (m_bElementSeen) {
        AppendXmlParseProblem(m_message, "Error in file ", problem, m_context);
        return;
    }
    NBAppendInvalidDeclaration(m_message, m_context.displayName);
}

void CNimbraBaseHandler::fatalError(const xercesc::SAXParseException& problem) {
    AppendXmlParseProblem(m_message, "Fatal Error in file ", problem, m_context);
}

// ---- services

void CNimbraBaseHandler::ReadLock() {
    ReleaseLock();
    if (!m_lock.ReadLock()) {
        AppendLine("Unable to get a read lock from database cache.");
        throw kXmlImportReadLock;
    }
}

void CNimbraBaseHandler::ReleaseLock() {
    m_lock.ReleaseLock();
}

void CNimbraBaseHandler::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        std::string line(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(line.data(), line.size(), format, args);
        m_message.AppendText(line.data(), n);
    }
    va_end(args);
}

void CNimbraBaseHandler::SendProgress(const char* text) {
    m_nProgress = (m_nProgress + 1) % 5;
    if (m_nProgress != 0 || m_context.session == nullptr) {
        return;
    }
    CNBString progress(text);
    if (m_context.labels != nullptr) {
        m_context.labels->ReplaceTokens(progress);
    }
    m_context.session->SendStatusMessage(progress.GetText());
}

CNBString CNimbraBaseHandler::GetErrorText(int32_t code) const {
    switch (code) {
        case 5:
            return CNBString(
                "The specified username is already in use by another user or customer.");
        case 6:
            return CNBString("The specified name is already in use by another item.");
        case 7:
            return CNBString("The Name field is a required field.");
        case 11:
            return CNBString(
                "A user or customer already exists with the same first and last name.");
        case 13:
            return CNBString("Saving data to the keyholm failed.");
        case 14:
            return CNBString(
                "The specified username is already in use by another user or customer on the "
                "keyholm.\r\n");
        default:
            break;
    }
    CNBString text;
    if (m_context.session != nullptr) {
        m_context.session->GetRecordErrorText(code, text);
    }
    return text;
}

bool CNimbraBaseHandler::HasRight(int32_t right) const {
    return m_context.rights != nullptr && m_context.rights->IsCommandEnabled(right) != 0;
}

const CWorkflow& CNimbraBaseHandler::GetWorkflow() const {
    return m_context.cache->GetWorkflow();
}

// ---- test configurations

void CNimbraBaseHandler::ImportTestConfig(CSystem& config, uint32_t number,
                                          const CNBString& refusal) {
    const CNBString& name = config.GetName();
    if (name.IsEmpty()) {
        AppendFormat("Test Config #%u in the XML file has no name.\r\n", number);
        return;
    }
    const char* failure = refusal.IsEmpty() ? nullptr : refusal.GetText();
    if (failure == nullptr && !HasRight(kXmlImportTestConfigRight)) {
        failure = kXmlImportNoClearance;
    }
    if (failure != nullptr) {
        AppendFormat(
            "Test Config #%u with name \"%s\" could not be imported. Error message is "
            "\"%s\"\r\n",
            number, name.GetText(), failure);
        return;
    }
    if (m_bValidateOnly) {
        int32_t id = 0;
        if (!m_context.cache->FindTestConfigIdByName(name.GetText(), id)) {
            throw kXmlImportGeneral;
        }
        const bool inList = m_fileTestConfigs.count(name.GetText()) != 0;
        if (id > 0 && !inList) {
            AppendFormat(
                "Test Config #%u in the XML file has the same name, \"%s\", as another "
                "Test Config(s) in the project and will not be imported\r\n",
                number, name.GetText());
        } else if (id > 0) {
            AppendFormat(
                "Test Config #%u in the XML file has the same name, \"%s\", as another "
                "Test Config already in the project and within the XML file and will "
                "not be imported.\r\n",
                number, name.GetText());
        } else if (inList) {
            AppendFormat(
                "Test Config #%u in the XML file has the same name, \"%s\", as another "
                "Test Config(s) in the XML file and will not be imported\r\n",
                number, name.GetText());
        }
        m_fileTestConfigs.insert(name.GetText());
        return;
    }
    config.SetRecordID(-1);
    const int32_t result =
        m_context.cache->SaveTestConfigRecord(config, m_context.sessionId, nullptr);
    if (result != 0) {
        AppendFormat(
            "Test Config #%u with name \"%s\" could not be imported. Error message is "
            "\"%s\"\r\n",
            number, name.GetText(), GetErrorText(result).GetText());
    }
}

// ---- users and customers

int32_t CNimbraBaseHandler::FindSecurityGroup(const CNBString& text, const char* kind,
                                              uint32_t number) {
    CNBString name(text);
    name.Trim();
    name.Truncate(32);
    if (name.IsEmpty()) {
        AppendFormat(
            "%s #%u in the XML file has a Security Group name that was blank, default "
            "of <not set> will be used.\r\n",
            kind, number);
        return 0;
    }
    int32_t id = 0;
    if (!m_context.cache->FindUserGroupIdByName(name.GetText(), id)) {
        throw kXmlImportGeneral;
    }
    if (id <= 0) {
        AppendFormat(
            "The Security Group \"%s\" for %s #%u in the XML file was not found, "
            "default of <not set> will be used.\r\n",
            text.GetText(), kind, number);
        return 0;
    }
    return id;
}

int32_t CNimbraBaseHandler::FindRuleFilter(const CNBString& text, const CNBString& first,
                                           const CNBString& last, bool customer) {
    CNBString name(text);
    name.Trim();
    name.Truncate(32);
    if (name.IsEmpty()) {
        return -1;
    }
    int32_t id = 0;
    if (!m_context.cache->FindFilterIdByName(name.GetText(), first.GetText(), last.GetText(),
                                             customer, id)) {
        throw kXmlImportGeneral;
    }
    if (id <= 0) {
        AppendFormat("The Filter \"%s\" could not be found.\r\n", text.GetText());
        return -1;
    }
    return id;
}

int32_t CNimbraBaseHandler::FindEmailTemplate(const CNBString& name) {
    int32_t id = -1;
    if (!m_context.cache->FindEmailTemplateIDByName(name.GetText(), id) || id == -1) {
        AppendFormat("The email template \"%s\" could not be found.\r\n", name.GetText());
        return -1;
    }
    return id;
}

void CNimbraBaseHandler::ImportUser(CUser& user, const CUserDisplaySettings* settings,
                                    uint32_t number, const CNBString& refusal) {
    const char* kind = user.IsCustomer() ? "Customer" : "User";
    const char* failure = refusal.IsEmpty() ? nullptr : refusal.GetText();
    // Each record needs the right to add its kind; a global one either
    // global-user right, as the users' own road asks.
    const bool allowed =
        HasRight(user.IsCustomer() ? kXmlImportCustomerRight : kXmlImportUserRight) &&
        (!user.IsGlobal() ||
         (m_context.rights != nullptr && m_context.rights->HasAnyGlobalUserRight()));
    if (failure == nullptr && !allowed) {
        failure = kXmlImportNoClearance;
    }
    if (failure != nullptr) {
        AppendFormat(kUserLine, kind, number, user.GetLastName().GetText(),
                     user.GetFirstName().GetText(), failure);
        return;
    }
    if (m_bValidateOnly) {
        ImportValidatedUser(user, kind, number);
        return;
    }
    if (settings != nullptr) {
        settings->CopyTo(user.GetDisplaySettings());
    }
    SaveImportedUser(user, kind, number);
}

void CNimbraBaseHandler::ImportValidatedUser(CUser& user, const char* kind, uint32_t number) {
    if (user.IsGlobal()) {
        CKHRequestCheckUserName check;
        check.m_strText = user.GetLoginName();
        std::unique_ptr<CNBRequest> answer;
        const int32_t status = AskKeyholm(check, answer);
        if (status > 0) {
            AppendFormat(
                "%s #%u in the XML file has a conflicting username (\"%s\") with a user "
                "or customer already on the keyholm.\r\n",
                kind, number, user.GetLoginName().GetText());
            return;
        }
    }
    const CUserNameAndLoginNameList::SMatch match = m_fileUsers.Find(
        user.GetFirstName().GetText(), user.GetLastName().GetText(), user.GetLoginName().GetText());
    const char* other = match.customer ? "Customer" : "User";
    const int32_t code = m_context.cache->ValidateUserRecordForSave(user);
    const char* first = user.GetFirstName().GetText();
    const char* last = user.GetLastName().GetText();
    const char* login = user.GetLoginName().GetText();
    auto listLine = [&](bool already) {
        if (!match.found) {
            return;
        }
        if (match.byLogin) {
            AppendFormat(
                "%s #%u in the XML file has a conflicting username of \"%s\" with a %s "
                "already defined within the XML file.\r\n",
                kind, number, login, other);
        } else if (already) {
            AppendFormat(
                "%s #%u has a conflicting name \"%s, %s\" with a %s already already "
                "defined within the XML file.\r\n",
                kind, number, last, first, other);
        } else {
            AppendFormat(
                "%s #%u has a conflicting name \"%s, %s\" with a %s already defined "
                "within the XML file.\r\n",
                kind, number, last, first, other);
        }
    };
    auto enter = [&] {
        if (!match.found) {
            m_fileUsers.Add(first, last, login, user.IsCustomer());
        }
    };
    switch (code) {
        case 0:
            if (match.found) {
                AppendFormat(
                    "%s #%u, \"%s, %s\", in the XML file has already been defined "
                    "previously within the XML file and will not be imported.\r\n",
                    kind, number, last, first);
            }
            enter();
            break;
        case 5:
            AppendFormat(
                "%s #%u in the XML file has a conflicting username of \"%s\" with a user "
                "or customer already in the project.\r\n",
                kind, number, login);
            listLine(false);
            enter();
            break;
        case 11:
            AppendFormat(
                "%s #%u in the XML file has a conflicting name \"%s, %s\" with a user or "
                "customer already in the project.\r\n",
                kind, number, last, first);
            listLine(true);
            enter();
            break;
        case 7:
            AppendFormat(
                "%s #%u in the XML file will not be imported because the name is "
                "blank.\r\n",
                kind, number);
            break;
        default:
            break;
    }
}

void CNimbraBaseHandler::SaveImportedUser(CUser& user, const char* kind, uint32_t number) {
    user.SetRecordID(-1);
    int32_t result = 0;
    bool accepted = true;
    if (user.IsGlobal()) {
        // The project checks first, so no account is made for a user the
        // project then refuses.
        const int32_t check = m_context.cache->ValidateUserRecordForSave(user);
        if (check == 5 || check == 7 || check == 11) {
            AppendFormat(kUserLine, kind, number, user.GetLastName().GetText(),
                         user.GetFirstName().GetText(), GetErrorText(check).GetText());
            return;
        }
        CKHRequestSaveUser request;
        auto global = std::make_unique<CHVUser>();
        global->CopyFrom(user);
        request.m_user.Own(std::move(global));
        request.m_bNewUser = true;
        std::unique_ptr<CNBRequest> answer;
        const int32_t status = AskKeyholm(request, answer);
        accepted = status == 0;
        if (accepted) {
            if (const auto* saved = dynamic_cast<const CKHRequestSaveUserResp*>(answer.get());
                saved != nullptr && saved->m_user) {
                user.TakeGlobalUserData(saved->m_user.Get(), false);
            }
        } else {
            result = status == 'V' ? 14 : 13;
        }
    } else {
        user.SetLoginName("");
        user.SetPassword("");
    }
    if (accepted) {
        result = m_context.cache->SaveUserRecord(user, m_context.sessionId, nullptr, true);
        if (result != 0 && user.IsGlobal()) {
            CNBString text;
            text.Format(256 + user.GetLoginName().GetLength(),
                        "The global user \"%s\" was saved on the keyholm but could not be saved "
                        "in the project.",
                        user.GetLoginName().GetText());
            LogServerMessage(kLogError, text.GetText());
        }
    }
    if (result != 0) {
        AppendFormat(kUserLine, kind, number, user.GetLastName().GetText(),
                     user.GetFirstName().GetText(), GetErrorText(result).GetText());
    }
}

// ---- the end of the document

void CNimbraBaseHandler::AppendPendingList(const char* heading, const SPendingItems& items) {
    m_message.Append(heading);
    for (size_t i = 0; i < items.names.size(); ++i) {
        m_message.Append(i == 0 ? " " : ", ");
        m_message.AppendText(items.names[i].data(), static_cast<int32_t>(items.names[i].size()));
    }
    m_message.Append("\r\n");
}

void CNimbraBaseHandler::AppendPendingReport() {
    static constexpr const char* kHeadings[kPopupKindCount] = {
        "The following %TYPE_LL% name(s) will be added:",
        "The following close resolution name(s) will be added:",
        "The following fix resolution name(s) will be added:",
        "The following %PRIO_LL% name(s) will be added:",
        "The following %SEVR_LL% name(s) will be added:",
        "The following %PROD_LL% name(s) will be added:",
        "The following %COMP_LL% name(s) will be added:",
        "The following %REPR_LL% name(s) will be added:",
        "The following %DISP_LL% name(s) will be added:",
        "The following popup item(s) will be added:",
    };
    for (size_t kind = 0; kind < m_pendingItems.size(); ++kind) {
        if (!m_pendingItems[kind].names.empty()) {
            AppendPendingList(kHeadings[kind], m_pendingItems[kind]);
        }
    }
    for (const SPendingCustomField& field : m_pendingCustomFields) {
        if (field.items.names.empty()) {
            continue;
        }
        CNBString heading("The following popup item(s) will be added:");
        heading.AppendText(field.name.data(), static_cast<int32_t>(field.name.size()));
        heading.Append(" custom field definition:");
        AppendPendingList(heading.GetText(), field.items);
    }
}
