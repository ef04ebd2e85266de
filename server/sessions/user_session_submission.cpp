// The submission page's bug-report session: the page's lists (49) and a
// customer's report turned into a new issue (48), with the customer found
// or made, the attached file archived and, when configured, a summary mailed.

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "common/files/fs_helpers.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "messages/message_texts.h"
#include "messages/numbering/numbering_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/items/electronic_signature.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/mail/mail_message.h"
#include "model/options/db_options.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "server/cache/cache_server_road.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;
using namespace nb_submission_texts;

namespace {

// Issue creation method of the submission page.
constexpr int16_t kCreatedBySubmissionPage = 2;
constexpr int32_t kSummaryCutLength = 125;
constexpr size_t kMaxMailAddressLength = 254;

// The page's pop-up lists, in the answer's order.
constexpr int32_t kScreenFields[CNBRequestReportBugScreenResp::kFieldLists] = {4,  5,  3, 24,
                                                                               33, 11, 13};
// The issue fields the page offers; the other numbers are ignored.
constexpr int32_t kPageFields[] = {2, 3, 4, 5, 8, 11, 12, 13, 24, 25, 33, 43, 54, 55, 58, 64};
constexpr int32_t kFirstCustomField = 0x10000;

bool IsPageField(int32_t field) {
    for (const int32_t offered : kPageFields) {
        if (offered == field) {
            return true;
        }
    }
    return field >= kFirstCustomField;
}

int32_t Unswapped(int32_t wire) {
    auto value = static_cast<uint32_t>(wire);
    SwapBytes32(value);
    return static_cast<int32_t>(value);
}

// A text bound for a mail header: no line break or control byte.
std::string HeaderText(const CNBString& text) {
    std::string clean;
    for (const char* p = text.GetText(); *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != 0x7F) {
            clean.push_back(static_cast<char>(c));
        }
    }
    return clean;
}

// One "@", no blank, none of <>,;" and at most 254 characters.
bool IsPlainMailAddress(const std::string& address) {
    if (address.empty() || address.size() > kMaxMailAddressLength) {
        return false;
    }
    const size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string::npos) {
        return false;
    }
    return address.find_first_of(" \t<>,;\"") == std::string::npos;
}

// The reporter's data by key.
class NBReportValues {
public:
    explicit NBReportValues(const CNBDropdownData& contact) {
        for (int32_t i = 1; i <= contact.GetCount(); ++i) {
            int32_t wire = 0;
            CNBString text;
            contact.GetItem(i, &wire, &text);
            m_values[Unswapped(wire)] = text.GetText();
        }
    }
    // By its four letters, the first most significant.
    const std::string& Get(const char* code) const {
        static const std::string empty;
        auto found = m_values.find(CodeOf(code));
        return found != m_values.end() ? found->second : empty;
    }
    static int32_t CodeOf(const char* code) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<uint8_t>(code[i]);
        }
        return static_cast<int32_t>(value);
    }
    // The operating system under either key.
    const std::string& System() const { return !Get("OSTP").empty() ? Get("OSTP") : Get("OTYP"); }

private:
    std::map<int32_t, std::string> m_values;
};

// The reported-by record's hardware and software text.
void BuildHardwareText(CReportedByRecord& record, const NBReportValues& values,
                       const CNBLookup& lookup) {
    CNBString text;
    if (!record.GetOtherHwSw().IsEmpty()) {
        text.Format(static_cast<int32_t>(record.GetOtherHwSw().GetLength()) + 32,
                    kHardwareFirstLine, record.GetOtherHwSw().GetText());
        lookup.ReplaceLabelMacros(text);
    }
    struct Line {
        const char* label;
        const std::string& value;
    };
    const std::string& system = values.System();
    const Line lines[] = {
        {"Computer Model: ", values.Get("MODL")},
        {"Computer Brand: ", values.Get("BRND")},
        {"Operating System: ", system},
        {"OS Version: ", values.Get("OSVR")},
        {"CPU Type: ", values.Get("CPUT")},
        {"CPU Speed: ", values.Get("CPUS")},
        {"RAM: ", values.Get("RAMS")},
        {"ROM: ", values.Get("ROMS")},
        {"Video Controller: ", values.Get("VIDC")},
        {"Hard Disk Type: ", values.Get("HDTP")},
        {"Hard Disk Size: ", values.Get("HDSZ")},
        {"CD-ROM: ", values.Get("CDMD")},
        {"Modem: ", values.Get("MDMD")},
        {"Printer: ", values.Get("PRMD")},
        {"Scanner: ", values.Get("SCMD")},
    };
    for (const Line& line : lines) {
        if (!line.value.empty()) {
            text.Append(line.label);
            text.Append(line.value.c_str());
            text.AppendChar('\r');
        }
    }
    if (!values.Get("MMON").empty()) {
        text.Append("Has Multiple Monitors\r");
    }
    text.Append(values.Get("ADHW").c_str());
    record.SetOtherHwSw(text.ToCRLF().GetText());
}

// An empty summary from the description's first line.
void FillSummary(CDefect& issue, const CNBString& description) {
    if (!issue.GetSummary().IsEmpty()) {
        return;
    }
    if (description.IsEmpty()) {
        issue.SetSummary(kNoSummaryOrDescription);
        return;
    }
    const std::string text = description.GetText();
    const size_t cr = text.find('\r');
    std::string summary =
        cr != std::string::npos ? text.substr(0, cr) : text.substr(0, kSummaryCutLength);
    if (summary.size() < text.size()) {
        summary += "...";
    }
    issue.SetSummary(summary.c_str());
}

// A new customer of the reporter's data and computer.
std::unique_ptr<CUser> MakeCustomer(const NBReportValues& values) {
    auto customer = std::make_unique<CUser>();
    customer->SetRecordID(-1);
    customer->SetCustomer(true);
    const bool named = !values.Get("FNAM").empty() || !values.Get("LNAM").empty();
    customer->SetFirstName(named ? values.Get("FNAM").c_str() : values.Get("EMAL").c_str());
    customer->SetLastName(values.Get("LNAM").c_str());
    customer->SetPhoneNumber(1, values.Get("PHON").c_str());
    customer->SetPhoneType(1, 1);
    customer->SetEmailAddress(values.Get("EMAL").c_str());
    customer->SetEmailType(1);
    customer->SetCompany(values.Get("CMPY").c_str());
    if (CSystem* system = customer->GetSystem()) {
        // The keys are the configuration's own import codes.
        static constexpr const char* kCodes[] = {"MODL", "BRND", "OSVR", "CPUT", "CPUS",
                                                 "RAMS", "ROMS", "VIDC", "HDTP", "HDSZ"};
        for (const char* code : kCodes) {
            if (const std::string& value = values.Get(code); !value.empty()) {
                system->SetFieldFromImportCode(NBReportValues::CodeOf(code),
                                               CNBString(value.c_str()));
            }
        }
        if (!values.System().empty()) {
            system->SetFieldFromImportCode(NBKindCode("OSTP"), CNBString(values.System().c_str()));
        }
        // A device the reporter named a model of is present.
        struct Device {
            const char* code;
            CSystem::Device device;
        };
        static constexpr Device kDevices[] = {{"CDMD", CSystem::kCdRom},
                                              {"MDMD", CSystem::kModem},
                                              {"PRMD", CSystem::kPrinter},
                                              {"SCMD", CSystem::kScanner}};
        for (const Device& d : kDevices) {
            if (const std::string& value = values.Get(d.code); !value.empty()) {
                system->SetFieldFromImportCode(NBReportValues::CodeOf(d.code),
                                               CNBString(value.c_str()));
                system->SetHasDevice(d.device, true);
            }
        }
        system->SetOtherHardware(values.Get("ADHW").c_str());
        system->SetMultipleMonitors(!values.Get("MMON").empty());
    }
    return customer;
}

}  // namespace

// ------------------------------------------------------------ 49

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleReportBugScreenRequest(
    CNBRequest& request) {
    auto& screen = static_cast<CNBRequestReportBugScreen&>(request);
    auto response = StartResponse<CNBRequestReportBugScreenResp>(request);
    try {
        m_nDatabaseId = screen.GetProjectId();
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || cache->GetProjectAdminLockUserID() != 0) {
            Refuse(*response, 22, kProjectLockedByAdminText);
            return response;
        }
        if (GetCacheList(kItemKindUser) == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        m_lookup.ReleaseBorrowedLists();
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        const CNBDbOptions& options = cache->GetDbOptions();
        if (options.GetFlag(kOptPostrillEnabled)) {
            response->SetMessageText(options.GetPostrillPageText().GetText());
        } else {
            Refuse(*response, 12, kReportBugPageDisabledText);
        }
        // An empty new issue, so that related fields offer their allowed values.
        CDefect issue;
        for (int i = 0; i < CNBRequestReportBugScreenResp::kFieldLists; ++i) {
            m_lookup.FillRelationalFieldDropdown(response->m_fieldLists[i].Make(), kScreenFields[i],
                                                 issue, true, 1);
        }
        response->m_nVersionFormat = static_cast<int16_t>(options.GetNumber(kOptVersionFormat));
        m_lookup.FillRelationalFieldDropdown(response->m_versionsFound.Make(), 12, issue, true, 1);
        CNBDropdownData& relations = response->m_fieldRelations.Make();
        relations.InsertItem(-1, -1, options.GetFlag(kOptAddForceRelNotSet) ? "1" : "0");
        PopulateRelationalDataDropdown(relations, m_lookup, false, kFieldSecurityAdd,
                                       m_fieldSecurity, options.GetHidePostrillFieldReltnList(),
                                       kItemKindDefect, false);
        m_lookup.FillRelationalFieldDropdown(response->m_dispositions.Make(), 43, issue, true, 1);
        cache->GetFieldDefinitions().GetFieldsOfRecordType(response->m_fieldDefinitions.Make(),
                                                           kRecordKindDefect);
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_displayNames);
        response->m_bUseDefaultValues = options.GetFlag(kOptPostrillDefaultValues);
        // The definitions are the cache's: the answer is written under its lock.
        if (!FinishLentResponse(*response, "HandleReportBugScreenRequest")) {
            response->Init();
            Refuse(*response, 16, kProcessingErrorText);
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kSubmissionBusy);
        response->Init();
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleReportBugScreenRequest");
        response->Init();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 48

uint8_t CNBUserSession::SubmitReportedBug(CNBRequestReportBug& report, CNBString& message) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || GetCacheList(kItemKindUser) == nullptr) {
        return 12;
    }
    const CNBDbOptions& options = cache->GetDbOptions();
    if (!options.GetFlag(kOptPostrillEnabled)) {
        return 5;
    }
    if (!SetUpLookup()) {
        throw NBRaisedStatus{106};
    }
    auto issue = std::make_unique<CDefect>();
    issue->SetRecordID(-1);
    if (options.GetFlag(kOptAuditTrailEnabled)) {
        auto audit = std::make_unique<CElectronicSignature>();
        audit->SetRecordKind(15);
        audit->SetReservedB(9);
        CHVDateTime now;
        now.SetNow();
        audit->SetDateSigned(now);
        issue->SetElectronicSignature(std::move(audit));
    }
    issue->SetCreationMethod(kCreatedBySubmissionPage);
    auto firstRecord = std::make_unique<CReportedByRecord>();
    firstRecord->SetRecordID(-1);
    issue->AddReportedByRecord(std::move(firstRecord), true);
    issue->ApplyFieldDefaults(&m_lookup, 0, false);
    for (int32_t i = 1; i <= report.m_fieldValues.GetCount(); ++i) {
        int32_t wire = 0;
        CNBString text;
        report.m_fieldValues.GetItem(i, &wire, &text);
        const int32_t field = Unswapped(wire);
        if (IsPageField(field)) {
            issue->SetFieldFromText(field, text.GetText(), 1, 0, &m_lookup, true);
        }
    }
    const NBReportValues values(report.m_contact);
    CReportedByRecord& record = *issue->GetReportedByRecord(1);
    const bool enforce = options.GetFlag(kOptPostrillRequiredFields);
    const bool nothingSaid = issue->GetSummary().IsEmpty() && record.GetDescription().IsEmpty();
    if (nothingSaid && !enforce) {
        message = kDescriptionRequired;
        return 23;
    }
    int32_t reporter = 0;
    const std::string& email = values.Get("EMAL");
    if (!values.Get("FNAM").empty() || !values.Get("LNAM").empty() || !email.empty()) {
        if (!cache->AttemptToFindUserIdByNameOrEmail(
                values.Get("FNAM").c_str(), values.Get("LNAM").c_str(), email.c_str(), reporter)) {
            throw NBRaisedStatus{106};
        }
        // Nobody matched: a customer is made for the reporter.
        if (reporter == 0) {
            reporter = -1;
        }
    }
    record.SetFoundByID(reporter);
    record.SetContact(email.c_str());
    BuildHardwareText(record, values, m_lookup);
    FillSummary(*issue, record.GetDescription());
    if (!SetUpLookup()) {
        throw NBRaisedStatus{106};
    }
    issue->CheckNumericCustomValues(0, &m_lookup);
    if (options.GetFlag(kOptPostrillSeqInRef)) {
        // The counter takes the cache's write lock.
        UnlockDbCache();
        CNBString reference;
        reference.AppendUnsigned(
            static_cast<uint32_t>(GetNimbraDbCacheWithoutLock()->GetNextSequenceNumber()));
        issue->SetReference(reference.GetText());
        if (GetNimbraDbCache() == nullptr) {
            throw NBRaisedStatus{106};
        }
    }
    CNBFileTransferData& transfer = report.GetTransfer();
    if (ReceivedFile(transfer) != nullptr) {
        CNBRequestResponse refused(report);
        if (RefuseLargeUpload(transfer, refused)) {
            message = refused.GetMessageText();
            return refused.GetStatus();
        }
        std::unique_ptr<CFileAttachment> attachment = ArchiveAsAttachment(*this, transfer, refused);
        if (attachment == nullptr) {
            message = refused.GetMessageText();
            return refused.GetStatus();
        }
        record.AddFileAttachment(std::move(attachment));
    }
    if (!SetUpLookup()) {
        throw NBRaisedStatus{106};
    }
    if (enforce) {
        if (record.GetDescription().IsEmpty()) {
            record.SetDescription(kNoSummaryOrDescription);
        }
        // The page has no assignment: the check takes it as unset.
        CAdvDynamicArray assigned(4);
        assigned.CopyFrom(issue->GetAssignedUsers());
        issue->SetAssignedUsers(CAdvDynamicArray(4));
        CAdvDynamicArray missing(4);
        issue->ListMissingRequiredFields(&m_lookup, missing);
        issue->SetAssignedUsers(assigned);
        if (missing.GetCount() != 0 || nothingSaid) {
            BuildMissingFieldsText(*issue, missing, message);
            if (nothingSaid) {
                std::string text = message.GetText();
                text.insert(std::strlen(kRequiredFieldsHead), kRequiredDescriptionOrSummary);
                message = text.c_str();
            }
            return 23;
        }
    }
    // The saves take the cache's write lock.
    UnlockDbCache();
    cache = GetNimbraDbCacheWithoutLock();
    if (cache == nullptr) {
        return 106;
    }
    if (reporter == -1) {
        std::unique_ptr<CUser> customer = MakeCustomer(values);
        int32_t id = 0;
        if (const int32_t saved = cache->SaveUserRecord(*customer, GetSessionID(), &id, true)) {
            return GetRecordErrorText(saved, message);
        }
        reporter = id;
        record.SetFoundByID(reporter);
    }
    if (const int32_t saved = cache->SaveDefectRecord(*issue, reporter, GetSessionID(), nullptr)) {
        return GetRecordErrorText(saved, message);
    }
    // The mail's display texts come through the lookup, under the read lock again.
    if (!SetUpLookup()) {
        return 0;
    }
    QueueSubmissionMail(*issue, CNBString(values.Get("FNAM").c_str()),
                        CNBString(values.Get("LNAM").c_str()), CNBString(email.c_str()),
                        CNBString(values.Get("CMPY").c_str()),
                        CNBString(values.Get("PHON").c_str()));
    return 0;
}

void CNBUserSession::QueueSubmissionMail(const CDefect& issue, const CNBString& first,
                                         const CNBString& last, const CNBString& email,
                                         const CNBString& company, const CNBString& phone) {
    CNBRegistry settings(NBProgram::kIssueServer);
    CNBString recipient;
    if (settings.Load() == 0 || !settings.GetValue(kSpecialMailSetting, recipient, 0) ||
        recipient.IsEmpty()) {
        return;
    }
    const CReportedByRecord* record = issue.GetReportedByRecord(1);
    const std::string firstName = HeaderText(first);
    const std::string lastName = HeaderText(last);
    const std::string address = HeaderText(email);
    std::string sender =
        firstName.empty() || lastName.empty() ? firstName + lastName : firstName + " " + lastName;
    if (sender.empty()) {
        sender = address;
    }
    auto message = std::make_unique<CNBMailMessage>();
    // A sender address that is not plain is not used: the page's own name
    // and the server's sender go out instead.
    if (IsPlainMailAddress(address)) {
        message->SetSenderName(sender.empty() ? kSubmissionSender : sender.c_str());
        message->SetSenderAddr(address.c_str());
    } else if (CNimbraDbCache* cache = GetNimbraDbCache()) {
        message->SetSenderName(kSubmissionSender);
        message->SetSenderAddr(cache->GetDbOptions().GetText(kOptReturnEmailAddress).GetText());
    }
    message->AddRecipient(kSubmissionRecipient, HeaderText(recipient).c_str(), kMailAddressInternet,
                          1);
    message->SetSubject(HeaderText(issue.GetSummary()).c_str());
    CNBString product;
    CNBString type;
    CNBString reproduce;
    issue.GetFieldValueAsString(3, product, &m_lookup);
    issue.GetFieldValueAsString(4, type, &m_lookup);
    issue.GetFieldValueAsString(11, reproduce, &m_lookup);
    std::string body = kSubmissionMailHead;
    body += first.GetText();
    body += "\nLast Name: ";
    body += last.GetText();
    body += "\nEmail Address: ";
    body += email.GetText();
    body += "\nCompany: ";
    body += company.GetText();
    body += "\nPhone Number: ";
    body += phone.GetText();
    body += "\n\nProduct: ";
    body += product.GetText();
    body += "\nVersion: ";
    body += record != nullptr ? record->GetVersionFound().GetText() : "";
    body += "\nType: ";
    body += type.GetText();
    body += "\nReproduce: ";
    body += reproduce.GetText();
    body += "\n\nDescription of problem:\n";
    body += record != nullptr ? record->GetDescription().GetText() : "";
    if (record != nullptr && record->GetFileAttachmentCount() != 0) {
        body += kSubmissionMailAttached;
    }
    if (record != nullptr && !record->GetOtherHwSw().IsEmpty()) {
        body += "\n\nComputer Configuration:\n";
        body += record->GetOtherHwSw().GetText();
    }
    message->SetBody(body.c_str());
    if (CNBCacheServerRoad* road = GetCacheServerRoad()) {
        road->QueueMailMessage(std::move(message));
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleReportBugRequest(CNBRequest& request) {
    auto& report = static_cast<CNBRequestReportBug&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    // Every refusal deletes the received file; an archived one has left it.
    NBReceivedFileGuard guard(report.GetTransfer());
    try {
        m_nDatabaseId = report.m_nProjectId;
        CNBString message;
        if (const uint8_t status = SubmitReportedBug(report, message)) {
            Refuse(*response, status, message.GetText());
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(kSubmissionBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleReportBugRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
