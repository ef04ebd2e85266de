// The record handlers of test configurations, users and customers and their
// notification rules.

#include <cstdlib>
#include <functional>

#include "common/crypto/scramble.h"
#include "model/rules/notify_rule.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/workflow/workflow.h"
#include "server/cache/xml/xml_config_elements.h"
#include "server/cache/xml/xml_output_file.h"
#include "server/sessions/xml/xml_import_handlers.h"

namespace nb_xml_import_record_handlers {

constexpr int32_t kPasswordLimit = 32;
constexpr char kPasswordTooLong[] = "Passwords cannot be longer than 32 characters.";
constexpr char kPasswordUnreadable[] = "The encrypted password cannot be read by this server.";
constexpr char kTextTooLong[] = "A value is longer than 16777216 characters.";

// Set unless the value is "no"; a missing attribute changes nothing.
void ReadYesFlag(CStringHandler& text, xercesc::AttributeList& attributes, const char* name,
                 const std::function<void(bool)>& set) {
    if (const std::string* value = text.Attribute(attributes, name)) {
        set(*value != "no");
    }
}

CNBString Whole(const std::string& text) {
    return CNBString(text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace nb_xml_import_record_handlers

using namespace nb_xml_import_record_handlers;

// ---- CTestConfigHandler

CTestConfigHandler::CTestConfigHandler(xercesc::SAXParser* parser, CStringHandler& text,
                                       CNimbraBaseHandler& base)
    : m_pParser(parser), m_text(text), m_base(base) {}

CTestConfigHandler::~CTestConfigHandler() = default;

void CTestConfigHandler::StartTestConfig() {
    m_pOwned = std::make_unique<CSystem>();
    m_pConfig = m_pOwned.get();
    m_bEmbedded = false;
    m_pParent = &m_base;
    m_strRefusal.Empty();
    m_pParser->setDocumentHandler(this);
}

void CTestConfigHandler::StartEmbedded(CSystem* config, xercesc::DocumentHandler* parent) {
    m_pConfig = config;
    m_bEmbedded = true;
    m_pParent = parent;
    m_pParser->setDocumentHandler(this);
}

void CTestConfigHandler::startElement(const XMLCh* name, xercesc::AttributeList& attributes) {
    const std::string element = m_text.TranscodeToBuffer(name);
    if (m_pConfig == nullptr) {
        return;
    }
    if (element == "has-multiple-monitors") {
        ReadYesFlag(m_text, attributes, "value",
                    [this](bool on) { m_pConfig->SetMultipleMonitors(on); });
        return;
    }
    for (const SXmlConfigDevice& device : kXmlConfigDevices) {
        if (element == device.name) {
            ReadYesFlag(m_text, attributes, "present",
                        [&](bool on) { m_pConfig->SetHasDevice(device.device, on); });
        }
    }
    m_text.Begin(this);
}

void CTestConfigHandler::endElement(const XMLCh* name) {
    const CNBString text = Whole(m_text.GetText());
    const bool tooLong = m_text.TakeTooLong();
    const std::string element = m_text.TranscodeToBuffer(name);
    if (tooLong && m_strRefusal.IsEmpty()) {
        m_strRefusal = kTextTooLong;
    }
    if (element == "test-config") {
        if (!m_bEmbedded && m_pOwned) {
            m_base.ImportTestConfig(*m_pOwned, m_nNumber, m_strRefusal);
            CNBString progress;
            progress.Format(64, "Processed Test Configuration #%u", m_nNumber);
            m_base.SendProgress(progress.GetText());
            m_pOwned.reset();
            m_pConfig = nullptr;
            ++m_nNumber;
        }
        m_pParser->setDocumentHandler(m_pParent);
        return;
    }
    if (element == "base-test-config") {
        if (m_bEmbedded) {
            m_pConfig = nullptr;
            m_pParser->setDocumentHandler(m_pParent);
        }
        return;
    }
    if (m_pConfig == nullptr) {
        return;
    }
    if (element == "name") {
        if (!m_bEmbedded) {
            CNBString trimmed(text);
            trimmed.Trim();
            trimmed.Truncate(32);
            m_pConfig->SetName(trimmed.GetText());
        }
        return;
    }
    for (const SXmlConfigText& field : kXmlConfigTexts) {
        if (element == field.name) {
            if (CNBString* target = m_pConfig->GetFieldText(field.field)) {
                *target = text;
            }
            return;
        }
    }
    for (const SXmlConfigDevice& device : kXmlConfigDevices) {
        if (element == device.name) {
            m_pConfig->SetDeviceModel(device.device, text.GetText());
            return;
        }
    }
    if (element == "other-hardware-and-software") {
        CNBString lines(text);
        m_pConfig->SetOtherHardware(lines.ToCRLF().GetText());
    }
}

// ---- CUserHandler

CUserHandler::CUserHandler(xercesc::SAXParser* parser, CStringHandler& text,
                           CUserNameHandler& names, CTestConfigHandler& configs,
                           CNimbraBaseHandler& base)
    : m_pParser(parser),
      m_text(text),
      m_names(names),
      m_configs(configs),
      m_base(base),
      m_rules(parser, text, base) {}

CUserHandler::~CUserHandler() = default;

void CUserHandler::StartUser(bool customer) {
    m_pUser = std::make_unique<CUser>();
    m_pUser->SetCustomer(customer);
    m_pSettings.reset();
    m_bCustomer = customer;
    m_bScrambled = false;
    m_strRefusal.Empty();
    m_pParser->setDocumentHandler(this);
}

void CUserHandler::Refuse(const char* text) {
    if (m_strRefusal.IsEmpty()) {
        m_strRefusal = text;
    }
}

void CUserHandler::startElement(const XMLCh* name, xercesc::AttributeList& attributes) {
    const std::string element = m_text.TranscodeToBuffer(name);
    if (!m_pUser) {
        return;
    }
    if (element == "full-name") {
        m_names.Begin(this);
        return;
    }
    if (element == "password") {
        const std::string* encrypted = m_text.Attribute(attributes, "encrypted");
        m_bScrambled = encrypted != nullptr && *encrypted == "yes";
    } else if (element == "primary-telephone-number" || element == "secondary-telephone-number") {
        m_nPhoneEntry = element == "primary-telephone-number" ? 0 : 1;
        if (const std::string* type = m_text.Attribute(attributes, "type")) {
            static constexpr const char* kTypes[] = {"work", "fax", "home", "pager", "mobile"};
            for (int32_t i = 0; i < 5; ++i) {
                if (*type == kTypes[i]) {
                    m_pUser->SetPhoneType(m_nPhoneEntry, i + 1);
                }
            }
        }
    } else if (element == "email-address") {
        if (const std::string* type = m_text.Attribute(attributes, "type")) {
            static constexpr const char* kTypes[] = {"internet", "mapi", "other"};
            for (int32_t i = 0; i < 3; ++i) {
                if (*type == kTypes[i]) {
                    m_pUser->SetEmailType(i + 1);
                }
            }
        }
    } else if (element == "notifyrulesmgr") {
        m_rules.Start(&m_pUser->GetNotifyRules(), this);
        return;
    } else if (element == "display-settings") {
        ReadDisplaySettings(attributes);
        return;
    } else if (element == "beta-test-site") {
        ReadYesFlag(m_text, attributes, "value", [this](bool on) { m_pUser->SetBetaSite(on); });
        return;
    } else if (element == "global-user") {
        ReadYesFlag(m_text, attributes, "value", [this](bool on) { m_pUser->SetGlobal(on); });
        return;
    } else if (element == "base-test-config") {
        m_configs.StartEmbedded(m_pUser->GetSystem(), this);
        return;
    }
    m_text.Begin(this);
}

void CUserHandler::ReadDisplaySettings(xercesc::AttributeList& attributes) {
    m_pSettings = std::make_unique<CUserDisplaySettings>();
    CUserDisplaySettings& settings = *m_pSettings;
    auto value = [&](const char* name) { return m_text.Attribute(attributes, name); };
    auto flag = [&](const char* name, void (CUserDisplaySettings::*set)(bool)) {
        if (const std::string* text = value(name)) {
            (settings.*set)(*text == "true");
        }
    };
    flag("when-assigned-play-sound", &CUserDisplaySettings::SetPlaySound);
    flag("when-assigned-display-dialog", &CUserDisplaySettings::SetShowDialog);
    if (const std::string* text = value("double-click-edits")) {
        settings.SetDoubleClickEdits(*text == "true");
    }
    if (const std::string* text = value("display-names-as")) {
        settings.SetNameOrder(*text == "first-last" ? 0 : 1);
    }
    flag("include-assignment-in-status", &CUserDisplaySettings::SetAssignmentInStatus);
    flag("grey-out-closed-defects", &CUserDisplaySettings::SetGreyClosed);
    flag("warn-of-change-due-to-fld-relation", &CUserDisplaySettings::SetWarnFieldRelation);
    if (const std::string* text = value("action-after-add-defect")) {
        settings.SetAfterAdd(*text == "set-all-fields-to-defaults"
                                 ? CUserDisplaySettings::kAfterAddDefaults
                             : *text == "close-window" ? CUserDisplaySettings::kAfterAddClose
                                                       : CUserDisplaySettings::kAfterAddKeepPopups);
    }
    if (const std::string* text = value("records-per-page")) {
        const long count = std::strtol(text->c_str(), nullptr, 10);
        if (count > 0 && count <= INT16_MAX) {
            settings.SetRecordsPerPage(static_cast<int16_t>(count));
        }
    }
    if (const std::string* text = value("scc-username")) {
        settings.SetSccUserName(text->c_str());
    }
    if (const std::string* text = value("scc-password"); text != nullptr && !text->empty()) {
        const std::string password = *text;
        const std::string* encrypted = value("scc-password-encrypted");
        if (encrypted != nullptr && *encrypted == "yes") {
            CNBString opened;
            if (UnscrambleText(password.c_str(), opened, CXMLOutputFile::kPasswordStrength)) {
                settings.SetSccPassword(opened.GetText());
            } else {
                m_base.AppendFormat(
                    "The source control password for %s #%u in the XML file "
                    "cannot be read by this server and was not imported.\r\n",
                    Kind(), m_nNumber);
            }
        } else {
            settings.SetSccPassword(password.c_str());
        }
    }
    if (const std::string* text = value("scc-project-name")) {
        settings.SetSccProjectName(text->c_str());
    }
    if (const std::string* text = value("scc-db-path")) {
        settings.SetSccDatabasePath(text->c_str());
    }
    if (const std::string* text = value("timezone-option")) {
        settings.SetWebTimeZoneOption(
            *text == "use-gmt-timezone"      ? CUserDisplaySettings::kWebTimeZoneGMT
            : *text == "use-timezone-offset" ? CUserDisplaySettings::kWebTimeZoneOffset
                                             : CUserDisplaySettings::kWebTimeZoneServer);
    }
    if (const std::string* text = value("timezone-offset")) {
        settings.SetWebTimeZoneOffset(
            static_cast<int32_t>(std::strtol(text->c_str(), nullptr, 10)));
    }
}

void CUserHandler::endElement(const XMLCh* name) {
    const CNBString text = Whole(m_text.GetText());
    if (m_text.TakeTooLong()) {
        Refuse(kTextTooLong);
    }
    const std::string element = m_text.TranscodeToBuffer(name);
    if (!m_pUser) {
        m_pParser->setDocumentHandler(&m_base);
        return;
    }
    CUser& user = *m_pUser;
    if (element == "user" || element == "customer") {
        m_base.ImportUser(user, m_pSettings.get(), m_nNumber, m_strRefusal);
        CNBString progress;
        progress.Format(64, "Processed %s #%u", element == "customer" ? "Customer" : "User",
                        m_nNumber);
        m_base.SendProgress(progress.GetText());
        m_pUser.reset();
        m_pSettings.reset();
        ++m_nNumber;
        m_pParser->setDocumentHandler(&m_base);
        return;
    }
    if (element == "full-name") {
        user.SetFirstName(m_names.GetFirstName().GetText());
        user.SetLastName(m_names.GetLastName().GetText());
    } else if (element == "login-name") {
        CNBString login(text);
        login.Trim();
        login.Truncate(32);
        user.SetLoginName(login.GetText());
    } else if (element == "password") {
        // A password is never cut: one that does not fit refuses the record.
        CNBString password(text);
        if (m_bScrambled) {
            CNBString opened;
            if (!UnscrambleText(text.GetText(), opened, CXMLOutputFile::kPasswordStrength)) {
                Refuse(kPasswordUnreadable);
                return;
            }
            password = opened;
        }
        if (password.GetLength() > kPasswordLimit) {
            Refuse(kPasswordTooLong);
            return;
        }
        user.SetPassword(password.GetText());
    } else if (element == "user-group-name") {
        user.SetGroupId(m_base.FindSecurityGroup(text, Kind(), m_nNumber));
    } else if (element == "primary-telephone-number" || element == "secondary-telephone-number") {
        user.SetPhoneNumber(element == "primary-telephone-number" ? 0 : 1, text.GetText());
    } else if (element == "email-address") {
        user.SetEmailAddress(text.GetText());
    } else if (element == "company-name") {
        user.SetCompany(text.GetText());
    } else if (element == "company-address") {
        CNBString lines(text);
        user.SetAddress(lines.ToCRLF().GetText());
    } else if (element == "notes") {
        CNBString lines(text);
        user.SetNotes(lines.ToCRLF().GetText());
    }
}

// ---- CUserNotifyRulesMgrHandler

CUserNotifyRulesMgrHandler::CUserNotifyRulesMgrHandler(xercesc::SAXParser* parser,
                                                       CStringHandler& text,
                                                       CNimbraBaseHandler& base)
    : m_pParser(parser), m_text(text), m_base(base) {}

CUserNotifyRulesMgrHandler::~CUserNotifyRulesMgrHandler() = default;

void CUserNotifyRulesMgrHandler::Start(CNotifyRulesManager* rules, CUserHandler* parent) {
    m_pRule.reset();
    m_nTriggerKind = 0;
    m_nOption = 0;
    m_bListUsable = false;
    m_pRules = rules;
    m_pParent = parent;
    m_pParser->setDocumentHandler(this);
}

void CUserNotifyRulesMgrHandler::startElement(const XMLCh* name,
                                              xercesc::AttributeList& attributes) {
    const std::string element = m_text.TranscodeToBuffer(name);
    if (element == "notifyrulelist") {
        m_bListUsable = true;
        m_nOption = 0;
        CNBString kind;
        if (const std::string* value = m_text.Attribute(attributes, "notifyrulelisttype")) {
            kind = Whole(*value);
        }
        kind.Trim();
        m_nTriggerKind = kind.ToLong();
        if (kind.IsEmpty() || m_nTriggerKind == 0) {
            m_bListUsable = false;
            return;
        }
        if (m_nTriggerKind != 1) {
            return;
        }
        CNBString state;
        if (const std::string* value = m_text.Attribute(attributes, "notifyrulelisttypeoption")) {
            state = Whole(*value);
        }
        state.Trim();
        if (state.IsEmpty()) {
            return;
        }
        m_base.ReadLock();
        const CStateDefinition* found = m_base.GetWorkflow().FindStateByName(state.GetText());
        m_nOption = found != nullptr ? found->GetRecordID() : 0;
        m_base.ReleaseLock();
        if (found == nullptr) {
            m_bListUsable = false;
            m_base.AppendLine("The state \"");
            m_base.AppendLine(state.GetText());
            m_base.AppendLine(
                "\" could not be found.  Rules associated with this state will not "
                "be imported.\r\n");
        }
        return;
    }
    if (element == "notifyrule") {
        m_pRule.reset();
        if (m_bListUsable) {
            m_pRule = std::make_unique<CNotifyRule>();
            m_pRule->SetRuleType(m_nTriggerKind);
            m_pRule->SetTypeOption(m_nOption);
            m_pRule->GetOrAddAction(6, 2, 0);
        }
        return;
    }
    if (element == "onlynotifyifassigned" || element == "notifyofownchanges") {
        const std::string* value = m_text.Attribute(attributes, "value");
        const bool on = value != nullptr && *value == "true";
        if (m_pRule) {
            if (element == "onlynotifyifassigned") {
                m_pRule->SetOnlyIfAssigned(on);
            } else {
                m_pRule->SetOwnChanges(on);
            }
        }
        return;
    }
    if (element == "notifyrulefilter" && m_pRule) {
        const std::string* value = m_text.Attribute(attributes, "notifyrulenotfiltered");
        // A filtered rule is marked until its name is read at the end.
        m_pRule->SetFilterId(value != nullptr && *value == "true" ? kRuleFilterEveryIssue
                                                                  : kRuleFilterNoIssue);
    }
    m_text.Begin(this);
}

void CUserNotifyRulesMgrHandler::endElement(const XMLCh* name) {
    const CNBString text = m_text.GetTrimmed();
    const std::string element = m_text.TranscodeToBuffer(name);
    if (element == "notifyrulesmgr") {
        m_pParser->setDocumentHandler(m_pParent);
        return;
    }
    if (element == "notifyrulelist") {
        m_nTriggerKind = 0;
        m_nOption = 0;
        m_bListUsable = false;
        return;
    }
    if (!m_pRule) {
        return;
    }
    if (element == "notifyrule") {
        m_pRules->AddRule(std::move(m_pRule));
    } else if (element == "notifyrulename") {
        CNBString ruleName(text);
        ruleName.Truncate(100);
        m_pRule->SetName(ruleName.GetText());
    } else if (element == "notifyrulefilter") {
        CUser* user = m_pParent->GetUser();
        if (m_pRule->GetFilterId() != kRuleFilterEveryIssue && user != nullptr) {
            m_pRule->SetFilterId(m_base.FindRuleFilter(
                text, user->GetFirstName(), user->GetLastName(), m_pParent->IsCustomerElement()));
        }
    } else if (element == "emailtemplate") {
        m_pRule->SetEmailTemplateId(m_base.FindEmailTemplate(text));
    }
}
