// The interchange writer's test-configuration, user and customer elements.

#include <cinttypes>

#include "common/crypto/scramble.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/items/reported_by.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/notify_rule.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"
#include "server/cache/xml/xml_config_elements.h"
#include "server/cache/xml/xml_output_file.h"

namespace {

const char* PhoneTypeXmlName(int32_t type) {
    switch (type) {
        case 2:
            return "fax";
        case 3:
            return "home";
        case 4:
            return "pager";
        case 5:
            return "mobile";
        default:
            return "work";
    }
}

const char* MailTypeXmlName(int32_t type) {
    switch (type) {
        case 2:
            return "mapi";
        case 3:
            return "other";
        default:
            return "internet";
    }
}

// The issue fields a test configuration's elements stand for.
constexpr int32_t kIssueFieldTestConfig = 13;
constexpr int32_t kIssueFieldOtherHardware = 64;

}  // namespace

bool CXMLOutputFile::WriteTestConfig(const CSystem& config, bool withWrapper) {
    if (config.IsDeleted() || !IsFieldIncluded(kItemKindDefect, kIssueFieldTestConfig)) {
        return false;
    }
    const int32_t kind = kItemKindSystem;
    if (withWrapper) {
        WriteStartTag("test-config");
        WriteTextElement("name", config.GetName(), kind, 1);
    }
    WriteStartTag("base-test-config");
    for (const SXmlConfigText& text : kXmlConfigTexts) {
        WriteTextElement(text.name, config.GetFieldText(text.field)->GetText(), kind, text.field);
    }
    WriteElement("has-multiple-monitors", nullptr, kind, 13, "value",
                 YesNo(config.HasMultipleMonitors()));
    for (const SXmlConfigDevice& device : kXmlConfigDevices) {
        WriteTextElement(device.name, config.GetDeviceModel(device.device), kind, device.field,
                         "present", YesNo(config.HasDevice(device.device)));
    }
    WriteHtmlTextElement("other-hardware-and-software", config.GetOtherHardware(), kItemKindDefect,
                         kIssueFieldOtherHardware);
    WriteEndTag("base-test-config");
    if (withWrapper) {
        WriteEndTag("test-config");
    }
    return true;
}

bool CXMLOutputFile::WriteUser(const CUser& user) {
    if (user.IsDeleted()) {
        return false;
    }
    const bool customer = user.IsCustomer();
    const int32_t kind = kItemKindUser;
    const char* container = customer ? "customer" : "user";
    WriteStartTag(container);
    WriteUserElement("full-name", user.GetRecordID(), kind, CUser::kFieldName);
    WriteTextElement("login-name", user.GetLoginName(), 0, 0, nullptr, nullptr, nullptr, nullptr,
                     "Login");
    // A reader who may not edit such records never gets their passwords.
    const bool passwords =
        !m_bReportDataMode && IsCommandGranted(customer ? kRightEditCustomers : kRightEditUsers);
    if (passwords && !user.GetPassword().IsEmpty()) {
        CNBString scrambled;
        if (ScrambleText(user.GetPassword(), scrambled, kPasswordLength, kPasswordStrength)) {
            WriteTextElement("password", scrambled, 0, 0, "encrypted", "yes");
        }
    }
    CNBString text;
    if (const auto* group =
            static_cast<const CUserGroup*>(m_userGroups.FindItemByRecordID(user.GetGroupId()))) {
        text = group->GetName();
    }
    WriteTextElement("user-group-name", text, kind, CUser::kFieldGroup);
    WritePhoneElement("primary-telephone-number", user, 0);
    WritePhoneElement("secondary-telephone-number", user, 1);
    user.GetEmailAddress(text);
    WriteTextElement(
        "email-address", text, kind, CUser::kFieldEmailAddress, "type",
        MailTypeXmlName(user.GetEmailType()), nullptr, nullptr,
        m_bReportDataMode ? CHVLookup::GetMailTransportName(user.GetEmailType()) : nullptr);
    WriteDisplaySettings(user.GetDisplaySettings(), passwords);
    auto& rules = const_cast<CUser&>(user).GetNotifyRules();
    if (rules.HasRuleLists()) {
        WriteNotifyRules(rules);
    }
    if (const CSystem* config = user.GetSystem()) {
        WriteTestConfig(*config, false);
    }
    WriteHtmlTextElement("notes", user.GetNotes(), 0, 0, "Notes");
    WriteElement("global-user", nullptr, 0, 0, "value", YesNo(user.IsGlobal()));
    if (customer) {
        WriteHtmlTextElement("company-name", user.GetCompany(), kItemKindCustomer,
                             CUser::kFieldCompany);
        WriteHtmlTextElement("company-address", user.GetAddress(), kItemKindCustomer,
                             CUser::kFieldAddress);
        WriteElement("beta-test-site", nullptr, kItemKindCustomer, CUser::kFieldBetaSite, "value",
                     YesNo(user.IsBetaSite()));
    }
    const CUserStats& stats = user.GetStats();
    FormatDateTime(stats.m_lastLogin, text);
    WriteTextElement("last-logged-in", text.IsEmpty() ? "Never" : text.GetText(), 0, 0, nullptr,
                     nullptr, nullptr, nullptr, "Last Logged In");
    WriteStatisticsElement("defects-reported", user, stats.m_nReported, "%DFUP_L% Reported");
    FormatDate(stats.m_lastReported, text);
    WriteTextElement("date-last-defect-reported", text.IsEmpty() ? "Never" : text.GetText(), 0, 0,
                     nullptr, nullptr, nullptr, nullptr, "Date Last %DFUS_L% Reported");
    if (customer) {
        WriteCustomerHistory(user);
    } else {
        WriteStatisticsElement("defects-currently-assigned", user, stats.m_nAssigned,
                               "%DFUP_L% Currently Assigned");
        WriteStatisticsElement("defects-fixed", user, stats.m_nFixed, "%DFUP_L% Fixed");
        WriteStatisticsElement("defects-verified", user, stats.m_nVerified, "%DFUP_L% Verified");
        WriteStatisticsElement("defects-closed", user, stats.m_nClosed, "%DFUP_L% Closed");
        WriteStatisticsElement("defects-reopened", user, stats.m_nReopened, "%DFUP_L% Re-opened");
        text.Format(kLineRoom, "%5.2f hrs", stats.m_dHoursFixing);
        WriteTextElement("time-spent-fixing-defects", text, 0, 0, nullptr, nullptr, nullptr,
                         nullptr, "Time Spent Fixing %DFUP_L%");
    }
    WriteEndTag(container);
    return true;
}

void CXMLOutputFile::WritePhoneElement(const char* name, const CUser& user, int32_t entry) {
    CNBString number;
    user.GetPhoneNumber(entry, number);
    const int32_t type = user.GetPhoneType(entry);
    WriteTextElement(name, number, 0, 0, "type", PhoneTypeXmlName(type), nullptr, nullptr,
                     m_bReportDataMode ? CHVLookup::GetPhoneTypeName(type, nullptr) : nullptr);
}

void CXMLOutputFile::WriteStatisticsElement(const char* name, const CUser& user, int32_t count,
                                            const char* label) {
    const int32_t total = user.GetStats().m_nTotal;
    const int64_t share = total < 1 ? 0 : static_cast<int64_t>(count) * 100 / total;
    CNBString text;
    text.Format(kLineRoom, "%d (%d%%)", count, static_cast<int32_t>(share));
    WriteTextElement(name, text, 0, 0, nullptr, nullptr, nullptr, nullptr, label);
}

void CXMLOutputFile::WriteDisplaySettings(const CUserDisplaySettings& settings, bool withPassword) {
    WriteFixedLine(2, "<display-settings");
    auto line = [this](const char* name, const char* value) {
        m_strValue.Empty();
        AppendFixedAttribute(m_strValue, name, value);
        WriteFixedLine(5, m_strValue);
    };
    line("when-assigned-play-sound", TrueFalse(settings.GetPlaySound()));
    line("when-assigned-display-dialog", TrueFalse(settings.GetShowDialog()));
    line("double-click-edits", TrueFalse(settings.GetDoubleClickEdits()));
    line("display-names-as", settings.GetNameOrder() == 1 ? "last-first" : "first-last");
    line("include-assignment-in-status", TrueFalse(settings.GetAssignmentInStatus()));
    line("grey-out-closed-defects", TrueFalse(settings.GetGreyClosed()));
    line("warn-of-change-due-to-fld-relation", TrueFalse(settings.GetWarnFieldRelation()));
    const int16_t afterAdd = settings.GetAfterAdd();
    line("action-after-add-defect",
         afterAdd == CUserDisplaySettings::kAfterAddDefaults ? "set-all-fields-to-defaults"
         : afterAdd == CUserDisplaySettings::kAfterAddClose  ? "close-window"
                                                             : "retain-popups");
    CNBString number;
    number.SetInt(settings.GetRecordsPerPage());
    line("records-per-page", number);
    if (!settings.GetSccUserName().IsEmpty()) {
        line("scc-username", settings.GetSccUserName());
    }
    if (withPassword && !settings.GetSccPassword().IsEmpty()) {
        CNBString scrambled;
        if (ScrambleText(settings.GetSccPassword(), scrambled, kSccPasswordLength,
                         kPasswordStrength)) {
            line("scc-password", scrambled);
            line("scc-password-encrypted", "yes");
        }
    }
    if (!settings.GetSccProjectName().IsEmpty()) {
        line("scc-project-name", settings.GetSccProjectName());
    }
    if (!settings.GetSccDatabasePath().IsEmpty()) {
        line("scc-db-path", settings.GetSccDatabasePath());
    }
    const int16_t zone = settings.GetWebTimeZoneOption();
    line("timezone-option", zone == CUserDisplaySettings::kWebTimeZoneServer ? "use-server-timezone"
                            : zone == CUserDisplaySettings::kWebTimeZoneGMT
                                ? "use-gmt-timezone"
                                : "use-timezone-offset");
    m_strValue.Empty();
    number.SetInt(settings.GetWebTimeZoneOffset());
    AppendFixedAttribute(m_strValue, "timezone-offset", number);
    m_strValue.Append("/>");
    WriteFixedLine(5, m_strValue);
}

void CXMLOutputFile::WriteNotifyRules(CNotifyRulesManager& rules) {
    // A name in the three-line form: start tag, the escaped text, end tag.
    auto threeLines = [this](const char* startTag, const char* endTag, const char* text) {
        WriteFixedLine(4, startTag);
        CNBString escaped(text);
        escaped.EscapeXml();
        WriteFixedLine(5, escaped);
        WriteFixedLine(4, endTag);
    };
    CEmailTemplateBaseList* templates = m_lookup.GetEmailTemplates();
    WriteFixedLine(1, "<notifyrulesmgr>");
    for (int32_t i = 1; i <= rules.GetListCount(); ++i) {
        const CFilterRuleList* list = rules.GetListAt(i);
        if (!list || list->GetCount() == 0) {
            continue;
        }
        CNBString option("0");
        if (list->GetRuleType() == 1) {
            option.Empty();
            if (list->GetTypeOption() != 0) {
                const CStateDefinition* state =
                    m_pWorkflow ? m_pWorkflow->FindStateDefinition(list->GetTypeOption()) : nullptr;
                if (!state) {
                    continue;
                }
                option = state->GetName();
            }
        }
        CNBString type;
        type.SetInt(list->GetRuleType());
        m_strValue = "<notifyrulelist ";
        AppendFixedAttribute(m_strValue, "notifyrulelisttype", type);
        m_strValue.AppendChar(' ');
        AppendFixedAttribute(m_strValue, "notifyrulelisttypeoption", option);
        m_strValue.AppendChar('>');
        WriteFixedLine(2, m_strValue);
        for (ArrayIndexT r = 1; r <= list->GetCount(); ++r) {
            const auto* rule = static_cast<const CNotifyRule*>(list->GetRuleAt(r));
            if (!rule) {
                continue;
            }
            WriteFixedLine(3, "<notifyrule>");
            threeLines("<notifyrulename>", "</notifyrulename>", rule->GetName());
            const int32_t filterId = rule->GetFilterId();
            const CDefectFilter* filter =
                filterId != 0 ? m_filters.FindDefectFilter(filterId) : nullptr;
            if (filterId == 0 || filter) {
                threeLines(filter ? "<notifyrulefilter notifyrulenotfiltered=\"false\">"
                                  : "<notifyrulefilter notifyrulenotfiltered=\"true\">",
                           "</notifyrulefilter>", filter ? filter->GetName().GetText() : "");
            }
            if (const CEmailTemplateBase* mail =
                    templates ? templates->FindTemplate(rule->GetEmailTemplateId()) : nullptr) {
                threeLines("<emailtemplate>", "</emailtemplate>", mail->GetName());
            }
            m_strValue = "<onlynotifyifassigned ";
            AppendFixedAttribute(m_strValue, "value", TrueFalse(rule->GetOnlyIfAssigned()));
            m_strValue.Append("/>");
            WriteFixedLine(4, m_strValue);
            m_strValue = "<notifyofownchanges ";
            AppendFixedAttribute(m_strValue, "value", TrueFalse(rule->GetOwnChanges()));
            m_strValue.Append("/>");
            WriteFixedLine(4, m_strValue);
            WriteFixedLine(3, "</notifyrule>");
        }
        WriteFixedLine(2, "</notifyrulelist>");
    }
    WriteFixedLine(1, "</notifyrulesmgr>");
}

void CXMLOutputFile::WriteCustomerHistory(const CUser& customer) {
    const int32_t customerId = customer.GetRecordID();
    CNBString text;
    for (ArrayIndexT i = 1; i <= m_defects.GetCount(); ++i) {
        const CDefect* issue = m_defects.GetDefectAt(i);
        if (!issue || issue->IsDeleted()) {
            continue;
        }
        bool found = false;
        for (int32_t r = 1; r <= issue->GetReportedByCount() && !found; ++r) {
            const CReportedByRecord* record = issue->GetReportedByRecord(r);
            found = record && !record->IsDeleted() && record->GetFoundByID() == customerId;
        }
        if (!found) {
            continue;
        }
        m_strValue = "<history ";
        text.SetInt(issue->GetDefectNum());
        AppendFixedAttribute(m_strValue, "defect-number", text);
        auto optional = [&](const char* name, int32_t field, bool breaks) {
            issue->GetFieldValueAsStringForProject(field, text, &m_lookup);
            if (text.IsEmpty()) {
                return;
            }
            if (breaks) {
                text.Replace("\r\n", "<br/>");
            }
            m_strValue.AppendChar(' ');
            AppendFixedAttribute(m_strValue, name, text);
        };
        optional("date", 8, false);
        optional("summary", 2, m_bReportDataMode);
        optional("reference", 25, false);
        issue->GetFieldValueAsStringForProject(6, text, &m_lookup);
        m_strValue.AppendChar(' ');
        AppendFixedAttribute(m_strValue, "status", text);
        m_strValue.Append("/>");
        WriteFixedLine(2, m_strValue);
    }
}
