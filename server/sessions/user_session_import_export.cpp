// Imports of a client: one issue (102) or one user or customer (105) from
// one line of a delimited text file, and the project's own imports run at
// once (104).

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "common/log_hook.h"
#include "messages/message_texts.h"
#include "messages/numbering/numbering_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/items/custom_value.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "common/delimited_line_splitter.h"

using namespace nb_user_session;
using namespace nb_import_export_texts;

namespace {

constexpr int32_t kImportRight = 71;
constexpr int32_t kAddUserRight = 5;
constexpr int32_t kAddCustomerRight = 56;
// The creation method of an issue read from a text file.
constexpr int16_t kTextImportMethod = 5;
// Version texts are kept as a pop-up list under this version format.
constexpr int32_t kVersionListFormat = 1;

// The import failures and their texts.
struct NBImportFailure {
    int32_t code;
};
constexpr int32_t kFailNewItem = 4;
constexpr int32_t kFailUser = 5;
constexpr int32_t kFailNumberInProject = 7;
constexpr int32_t kFailCustomField = 8;
constexpr int32_t kFailCustomType = 9;
constexpr int32_t kFailCustomValue = 10;
constexpr int32_t kFailEvent = 11;

const char* ImportFailureText(int32_t code) {
    switch (code) {
        case kFailNewItem:
            return kFailedNewItem;
        case kFailUser:
            return kInvalidUser;
        case kFailNumberInProject:
            return kNumberInProject;
        case kFailCustomField:
            return kCustomFieldNotFound;
        case kFailCustomType:
            return kInvalidCustomFieldType;
        case kFailCustomValue:
            return kFailedCustomValue;
        case kFailEvent:
            return kFailedEvent;
        default:
            return kGeneralServerError;
    }
}

// The table lock each issue column that may add pop-up values needs, in the
// order they are taken.
struct SImportTableLock {
    int32_t column;
    int32_t table;
};
constexpr int32_t kFieldDefinitionLock = NBKindCode("fdef");
constexpr int32_t kVersionLock = NBKindCode("vrsn");
constexpr std::array<SImportTableLock, 7> kImportTableLocks = {{
    {33, NBKindCode("sevr")},
    {24, NBKindCode("comp")},
    {11, NBKindCode("rpro")},
    {43, NBKindCode("usta")},
    {5, NBKindCode("prio")},
    {4, NBKindCode("type")},
    {3, NBKindCode("prod")},
}};

// The issue fields that are values of a pop-up list.
struct SPopupColumn {
    int32_t column;
    int32_t list;
    void (CDefect::*set)(int32_t);
};
constexpr std::array<SPopupColumn, 6> kPopupColumns = {{
    {3, NBKindCode("prod"), &CDefect::SetProductID},
    {4, NBKindCode("type"), &CDefect::SetTypeID},
    {5, NBKindCode("prio"), &CDefect::SetPriorityID},
    {24, NBKindCode("comp"), &CDefect::SetComponentID},
    {33, NBKindCode("sevr"), &CDefect::SetSeverityID},
    {43, NBKindCode("usta"), &CDefect::SetDispositionID},
}};

// Blanks at both ends, then the enclosing quotes: with pairOnly only a pair
// around the whole text, else a leading and a trailing one each.
void CleanImportField(CNBString& text, bool pairOnly) {
    text.Trim();
    const int32_t length = text.GetLength();
    const char* chars = text.GetText();
    const bool leading = length >= 1 && chars[0] == '"';
    const bool trailing = length >= (leading ? 2 : 1) && chars[length - 1] == '"';
    if (pairOnly && !(leading && trailing)) {
        return;
    }
    CNBString inner;
    text.CopyMid(inner, leading ? 1 : 0, length - (leading ? 1 : 0) - (trailing ? 1 : 0), false);
    text.AssignString(inner);
}

// A one-line text: CR LF to CR, then CR and tab to blanks, trimmed.
void FlattenLines(CNBString& text) {
    text.Replace("\r\n", "\r");
    text.Replace("\r", " ");
    text.Replace("\t", " ");
    text.Trim();
}

// "1", "Y", "y" on; "0", "N", "n" off; nothing else reads.
std::optional<bool> ReadImportFlag(const CNBString& text) {
    const char first = text.IsEmpty() ? '\0' : text.GetText()[0];
    if (first == '1' || first == 'Y' || first == 'y') {
        return true;
    }
    if (first == '0' || first == 'N' || first == 'n') {
        return false;
    }
    return std::nullopt;
}

// A phone text: a type word (a colon ends it), a blank and the number; a
// text without a blank is the number when it has more digits than letters,
// else a type alone. A word that names no phone type sets no type.
void ApplyPhoneText(CUser& user, int32_t entry, const CNBString& text) {
    const char* chars = text.GetText();
    int32_t blank = -1;
    int32_t digits = 0;
    int32_t letters = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(chars[i]);
        if (c == ' ' && blank < 0) {
            blank = i;
        }
        digits += std::isdigit(c) ? 1 : 0;
        letters += std::isalpha(c) ? 1 : 0;
    }
    CNBString word;
    if (blank >= 0) {
        text.CopyMid(word, 0, blank, false);
        CNBString number;
        text.CopyMid(number, blank + 1, 0, true);
        number.Trim();
        user.SetPhoneNumber(entry, number.GetText());
    } else if (digits > letters) {
        user.SetPhoneNumber(entry, text.GetText());
        return;
    } else {
        word.AssignString(text);
    }
    int32_t colon = 0;
    if (word.Find(":", colon, false)) {
        word.Truncate(colon);
    }
    for (int32_t type = 1; type <= 5; ++type) {
        if (word.CompareString(CNBString(CPhoneNumber::GetTypeName(type)), true) == 0) {
            user.SetPhoneType(entry, type);
            return;
        }
    }
}

// One user column; the failure's text, or null.
const char* ApplyUserColumn(CUser& user, int32_t code, const CNBString& text) {
    const bool customer = user.IsCustomer();
    switch (code) {
        case CUser::kFieldName: {
            CNBString first;
            CNBString last;
            if (!SplitPersonName(text.GetText(), first, last)) {
                return kNoUserName;
            }
            user.SetFirstName(first.GetText());
            user.SetLastName(last.GetText());
            return nullptr;
        }
        case CUser::kFieldPhone1:
        case CUser::kFieldPhone2:
            if (!text.IsEmpty()) {
                ApplyPhoneText(user, code == CUser::kFieldPhone1 ? 0 : 1, text);
            }
            return nullptr;
        case CUser::kFieldCompany:
            if (!customer) {
                return kCompanyForUser;
            }
            user.SetCompany(text.GetText());
            return nullptr;
        case CUser::kFieldAddress:
            if (!customer) {
                return kAddressForUser;
            }
            user.SetAddress(text.GetText());
            return nullptr;
        case CUser::kFieldBetaSite: {
            if (!customer) {
                return kBetaSiteForUser;
            }
            const std::optional<bool> on = ReadImportFlag(text);
            if (!on) {
                return kBetaSiteUnknown;
            }
            user.SetBetaSite(*on);
            return nullptr;
        }
        case CUser::kFieldEmailType:
            for (int32_t transport = 1; transport <= 3; ++transport) {
                if (text.CompareString(CNBString(CHVLookup::GetMailTransportName(transport)),
                                       true) == 0) {
                    user.SetEmailType(transport);
                }
            }
            return nullptr;
        case CUser::kFieldEmailAddress:
            if (!text.IsEmpty()) {
                user.SetEmailAddress(text.GetText());
            }
            return nullptr;
        case CUser::kFieldStatus: {
            const std::optional<bool> on = ReadImportFlag(text);
            if (!on) {
                return kActiveUnknown;
            }
            user.SetActive(*on);
            return nullptr;
        }
        default:
            return nullptr;
    }
}

// What the import needs of one column's field definition, read under the
// cache's read lock and kept past it.
struct SImportColumn {
    int32_t code = 0;
    bool defined = false;
    int32_t owner = 0;  // the event definition's id, 0 for the issue's own fields
    int16_t fieldId = 0;
    // Where the value list keeps a custom value: an issue's under the
    // field's number, an event's under the definition's record id.
    int32_t valueKey = 0;
    int16_t type = 0;
    int32_t options = 0;
    int16_t maxSize = 0;
    bool todayByDefault = false;
    bool hasItems = false;
};

// A custom field's value from its text, by the field's type; a pop-up
// value's id comes from findItem.
void SetCustomValueFromText(CCustomValueList& values, const SImportColumn& column, CNBString& text,
                            const std::function<int32_t(const CNBString&)>& findItem) {
    // A field without a maximum size (-1, as the default project's pop-ups
    // have) keeps the whole text.
    const auto cut = [&column](CNBString& cutText) {
        if (column.maxSize >= 0) {
            cutText.Truncate(column.maxSize);
        }
    };
    CNBString value;
    switch (column.type) {
        case 2:
        case 5:
            if (column.options != 0 && column.options != 1 && column.options != 2 &&
                column.options != 6) {
                throw NBImportFailure{kFailCustomType};
            }
            cut(text);
            value.AssignString(text);
            break;
        case 3:
            value.Assign(ReadImportFlag(text).value_or(false) ? "Y" : "N");
            break;
        case 4: {
            // A date field of subtype 3 keeps the time too.
            const bool withTime = column.options == 3;
            CHVDateTime when;
            if (!when.ParseText(withTime ? 0 : CHVBaseDateTime::kParseDateOnly, text.GetText()) &&
                column.todayByDefault) {
                when.SetNow();
                if (!withTime) {
                    CHVDate today;
                    today.AssignDateOf(when);
                    when = today;
                }
            }
            if (when.IsSet()) {
                when.GetStorageText(value);
            }
            break;
        }
        default: {
            if (!column.hasItems) {
                return;
            }
            cut(text);
            text.Trim();
            if (!values.SetValueFromInt(column.valueKey, findItem(text))) {
                throw NBImportFailure{kFailCustomValue};
            }
            return;
        }
    }
    if (!values.SetValue(column.valueKey, value.GetText())) {
        throw NBImportFailure{kFailCustomValue};
    }
}

}  // namespace

// ------------------------------------------------------------ 102

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleImportDefect(CNBRequest& request) {
    auto& import = static_cast<CNBRequestImportDefect&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    // The table locks this request took itself: only these are given back,
    // so a lock the session held before stays held.
    std::vector<int32_t> taken;
    CNimbraDbCache* cache = nullptr;
    try {
        if (!HasSecurityRight(kImportRight) || !HasSecurityRight(kAddIssueRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (import.m_strLine.GetLength() > kMaxRecordLength) {
            Refuse(*response, 16, kRecordTooLong);
            return response;
        }
        cache = GetNimbraDbCache();
        if (cache == nullptr) {
            Refuse(*response, 16, kGeneralServerError);
            return response;
        }
        std::vector<int32_t> wanted;
        bool valid = true;
        const CAdvDynamicArray& columns = import.m_fieldIds;
        for (ArrayIndexT i = 1; i <= columns.GetCount(); ++i) {
            const auto code = static_cast<int32_t>(columns.GetValue(i));
            if (code <= 0) {
                continue;
            }
            for (const SImportTableLock& lock : kImportTableLocks) {
                if (lock.column == code) {
                    wanted.push_back(lock.table);
                }
            }
            const CNBFieldDefinition* field =
                cache->GetFieldDefinitions().FindFieldByKey(kItemKindDefect, code);
            if (field == nullptr) {
                Refuse(*response, 16, kCustomFieldMissing);
                valid = false;
            } else if (field->GetFieldType() == 1 && field->GetFieldID() > 300) {
                wanted.push_back(kFieldDefinitionLock);
            }
        }
        const bool keepsVersionList =
            cache->GetDbOptions().GetNumber(kOptVersionFormat) == kVersionListFormat;
        if (keepsVersionList && columns.FindValue(12) != 0) {
            wanted.push_back(kVersionLock);
        }
        // The cache's own saves take its write lock.
        cache = GetNimbraDbCacheWithoutLock();
        if (!valid) {
            return response;
        }
        if (cache != nullptr) {
            // In the order every importer takes them, so two never wait on each other.
            std::vector<int32_t> order;
            for (const SImportTableLock& lock : kImportTableLocks) {
                order.push_back(lock.table);
            }
            order.push_back(kFieldDefinitionLock);
            order.push_back(kVersionLock);
            for (const int32_t table : order) {
                if (std::find(wanted.begin(), wanted.end(), table) == wanted.end() ||
                    cache->IsRecordLockedBy(1, table, GetSessionID())) {
                    continue;
                }
                if (!cache->GetRecordLockForUserSession(1, table, GetUserRecordID(), GetSessionID(),
                                                        nullptr)) {
                    Refuse(*response, 16, kNoRecordLock);
                    break;
                }
                taken.push_back(table);
            }
        }
        if (response->GetStatus() == 0) {
            ImportDefectFromTextLine(columns, static_cast<char>(import.m_nDelimiter),
                                     import.m_bQuoting, import.m_strLine.GetText(),
                                     import.m_strLine.GetLength(), keepsVersionList, *response,
                                     import.m_signature.Get());
        }
    } catch (...) {
        LogHandlerException("HandleImportDefect");
        Refuse(*response, 16, kGeneralServerError);
    }
    if (cache != nullptr) {
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            cache->ReleaseRecordLock(1, *it, GetSessionID());
        }
    }
    return response;
}

void CNBUserSession::ImportDefectFromTextLine(const CAdvDynamicArray& columnCodes, char delimiter,
                                              bool quoted, const char* line, int32_t length,
                                              bool keepsVersionList, CNBRequestResponse& response,
                                              const CElectronicSignature* signature) {
    CFieldDisplayNameLookupList labels;
    m_lookup.BuildFieldLabelTokens(labels);
    auto fail = [&](const char* text) {
        CNBString message(text);
        labels.ReplaceTokens(message);
        Refuse(response, 16, message.GetText());
    };
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw NBImportFailure{0};
        }
        // The columns' definitions, read once under the read lock.
        std::vector<SImportColumn> columns;
        for (ArrayIndexT i = 1; i <= columnCodes.GetCount(); ++i) {
            SImportColumn column;
            column.code = static_cast<int32_t>(columnCodes.GetValue(i));
            if (const CNBFieldDefinition* field =
                    column.code > 0
                        ? cache->GetFieldDefinitions().FindFieldByKey(kItemKindDefect, column.code)
                        : nullptr) {
                column.defined = !IsLinkOwner(field->GetEntityRID());
                column.owner = field->GetEntityRID();
                column.fieldId = field->GetFieldID();
                column.valueKey = column.owner == 0 ? column.fieldId : field->GetRecordID();
                column.type = field->GetFieldType();
                column.options = field->GetFieldOpts();
                column.maxSize = field->GetMaxSize();
                column.todayByDefault = field->GetAllowDeflt() && field->GetDefaultVal() == 1;
                column.hasItems = field->GetItemList() != nullptr;
            }
            columns.push_back(column);
        }
        CDelimitedLineSplitter splitter;
        splitter.SetDelimiter(delimiter);
        splitter.SetText(line, length, quoted);
        std::vector<CNBString> fields;
        CNBString field;
        while (fields.size() < columns.size() && splitter.GetNextField(field)) {
            CleanImportField(field, false);
            fields.push_back(field);
        }
        UnlockDbCache();

        // First pass: a number that the project already has ends the line.
        for (size_t i = 0; i < fields.size(); ++i) {
            if (columns[i].code != 1) {
                continue;
            }
            CNBString digits;
            fields[i].CopyMid(digits, 0, 32, false);
            bool exists = false;
            if (!cache->DoesDefectNumberExist(digits.ToLong(), exists) || exists) {
                throw NBImportFailure{exists ? kFailNumberInProject : 0};
            }
        }

        auto issue = std::make_unique<CDefect>();
        issue->ApplyFieldDefaults(&m_lookup, GetUserRecordID(), false);
        auto record = std::make_unique<CReportedByRecord>();
        // The reporter's own computer, as the stored row reads back.
        record->SetConfigID(CReportedByRecord::kOwnConfigId);
        issue->SetEnteredByID(GetUserRecordID());
        issue->SetDateEntered(CHVDateTime(CHVBaseDateTime::kKindNow));
        issue->SetCreationMethod(kTextImportMethod);
        bool hasData = false;
        bool recordFilled = false;
        int32_t foundBy = -1;
        int32_t enteredBy = -1;
        // The issue's events by definition, from earlier columns of the line.
        std::vector<std::pair<int32_t, CDefectEvent*>> events;

        for (size_t i = 0; i < fields.size(); ++i) {
            const SImportColumn& column = columns[i];
            CNBString& text = fields[i];
            auto findCustom = [&](const CNBString& name) {
                return FindOrAddImportCustomItem(*cache, column.code, name);
            };
            if (text.IsEmpty() || column.code <= 0) {
                continue;
            }
            const SPopupColumn* popup = nullptr;
            for (const SPopupColumn& candidate : kPopupColumns) {
                popup = candidate.column == column.code ? &candidate : popup;
            }
            if (popup != nullptr) {
                ((*issue).*(popup->set))(FindOrAddImportItem(*cache, popup->list, text));
                continue;
            }
            switch (column.code) {
                case 1: {
                    CNBString digits;
                    text.CopyMid(digits, 0, 32, false);
                    issue->SetDefectNum(digits.ToLong());
                    hasData = true;
                    continue;
                }
                case 2:
                    FlattenLines(text);
                    if (!text.IsEmpty()) {
                        text.Truncate(255);
                        issue->SetSummary(text.GetText());
                        hasData = true;
                    }
                    continue;
                case 8: {
                    CHVDate date;
                    if (date.ParseText(text.GetText())) {
                        record->SetDateFound(date);
                    }
                    recordFilled = true;
                    continue;
                }
                case 9:
                    foundBy = FindOrAddImportUser(*cache, text);
                    continue;
                case 11:
                    record->SetReproducedID(FindOrAddImportItem(*cache, NBKindCode("rpro"), text));
                    recordFilled = true;
                    continue;
                case 12:
                    text.Trim();
                    text.Truncate(32);
                    if (!text.IsEmpty()) {
                        record->SetVersionFound(text.GetText());
                        if (keepsVersionList) {
                            FindOrAddImportItem(*cache, kVersionLock, text);
                        }
                        hasData = true;
                        recordFilled = true;
                    }
                    continue;
                case 25:
                    text.Truncate(255);
                    issue->SetReference(text.GetText());
                    hasData = true;
                    continue;
                case 27: {
                    CHVDate date;
                    if (date.ParseText(text.GetText())) {
                        issue->SetDateEntered(date);
                    }
                    continue;
                }
                case 28:
                    enteredBy = FindOrAddImportUser(*cache, text);
                    continue;
                case 51: {
                    const int32_t creator = FindOrAddImportUser(*cache, text);
                    if (creator > 0) {
                        issue->SetCreatedByID(creator);
                    }
                    continue;
                }
                case 54:
                    record->SetDescription(text.ToCRLF().GetText());
                    hasData = recordFilled = true;
                    continue;
                case 55:
                    issue->SetWorkaround(text.ToCRLF().GetText());
                    continue;
                case 58:
                    record->SetStepsToReproduce(text.ToCRLF().GetText());
                    hasData = recordFilled = true;
                    continue;
                case 64:
                    record->SetOtherHwSw(text.ToCRLF().GetText());
                    hasData = recordFilled = true;
                    continue;
                default:
                    break;
            }
            if (!column.defined) {
                continue;
            }
            if (!IsEventOwner(column.owner)) {
                if (column.fieldId > 300) {
                    SetCustomValueFromText(*issue->GetCustomValueList(), column, text, findCustom);
                }
                continue;
            }
            CDefectEvent* event = nullptr;
            for (const auto& [definition, held] : events) {
                event = definition == column.owner ? held : event;
            }
            if (event == nullptr) {
                CNimbraDbCache* locked = GetNimbraDbCache();
                const CEventDefinition* definition =
                    locked != nullptr ? locked->GetWorkflow().FindEventDefinition(column.owner)
                                      : nullptr;
                if (definition == nullptr) {
                    throw NBImportFailure{kFailEvent};
                }
                auto added = std::make_unique<CDefectEvent>();
                added->SetEventDefinition(*definition);
                added->ApplyFieldDefaults(&m_lookup, GetUserRecordID(), definition);
                event = added.get();
                issue->AddEvent(std::move(added), true, &locked->GetWorkflow());
                UnlockDbCache();
                events.emplace_back(column.owner, event);
            }
            switch (column.fieldId) {
                case 1:
                    event->SetUserID(FindOrAddImportUser(*cache, text));
                    break;
                case 2: {
                    CHVDate date;
                    if (date.ParseText(text.GetText())) {
                        event->SetDate(date);
                    }
                    break;
                }
                case 3:
                    event->SetNotes(text.ToCRLF().GetText());
                    break;
                case 4:
                    event->SetTimeSpent(std::atof(text.GetText()));
                    break;
                case 5: {
                    CNimbraDbCache* locked = GetNimbraDbCache();
                    if (const CStateDefinition* state =
                            locked != nullptr
                                ? locked->GetWorkflow().FindStateByName(text.GetText())
                                : nullptr) {
                        event->SetResultingState(state->GetRecordID());
                    }
                    UnlockDbCache();
                    break;
                }
                case 6: {
                    CNBStringList parts;
                    parts.AddTokens(text, ";");
                    for (ArrayIndexT p = 1; p <= parts.GetCount(); ++p) {
                        const int32_t user = FindOrAddImportUser(*cache, *parts.GetAt(p));
                        if (user > 0) {
                            event->AddAssignedUser(user);
                        }
                    }
                    break;
                }
                case 7:
                    event->SetReleaseVersion(text.ToCRLF().GetText());
                    break;
                default:
                    if (column.fieldId > 300) {
                        SetCustomValueFromText(event->GetCustomValueList(), column, text,
                                               findCustom);
                    }
                    break;
            }
        }
        if (!hasData) {
            return;
        }
        if (foundBy > 0) {
            record->SetFoundByID(foundBy);
        }
        if (enteredBy > 0) {
            issue->SetEnteredByID(enteredBy);
        }
        if (foundBy > 0 || recordFilled || issue->GetReportedByCount() == 0) {
            issue->AddReportedByRecord(std::move(record), true);
        }
        if (issue->GetSummary().IsEmpty() && issue->GetReportedByCount() > 0) {
            CNBString summary(issue->GetReportedByRecord(1)->GetDescription());
            FlattenLines(summary);
            summary.Truncate(125);
            issue->SetSummary(summary.GetText());
        }
        if (issue->GetSummary().IsEmpty()) {
            fail(kSummaryNotSet);
            return;
        }
        if (signature != nullptr) {
            uint8_t status = 0;
            std::unique_ptr<CElectronicSignature> accepted =
                ValidateElectronicSignature(signature, kInvalidSignatureLog, status);
            if (status != 0) {
                Refuse(response, status, kProcessingErrorText);
                return;
            }
            issue->SetElectronicSignature(std::move(accepted));
        }
        UnlockDbCache();
        if (cache->SaveDefectRecord(*issue, GetUserRecordID(), GetSessionID(), nullptr) != 0) {
            fail(kFailedSave);
        }
    } catch (const NBImportFailure& failure) {
        UnlockDbCache();
        fail(ImportFailureText(failure.code));
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("ImportDefectFromTextLine");
        fail(kGeneralServerError);
    }
}

int32_t CNBUserSession::FindOrAddImportItem(CNimbraDbCache& cache, int32_t listCode,
                                            const CNBString& text) {
    CNBString name(text);
    name.Trim();
    name.Truncate(255);
    int32_t id = -1;
    if (GetNimbraDbCache() != nullptr) {
        id = cache.GetLookup().FindItemIdByName(listCode, name.GetText());
    }
    UnlockDbCache();
    if (id > 0) {
        return id;
    }
    if (cache.AddFieldItemName(name.GetText(), listCode, GetSessionID(), &id) != 0) {
        throw NBImportFailure{kFailNewItem};
    }
    return id;
}

int32_t CNBUserSession::FindOrAddImportUser(CNimbraDbCache& cache, const CNBString& text) {
    CNBString first;
    CNBString last;
    if (!SplitPersonName(text.GetText(), first, last)) {
        return -1;
    }
    UnlockDbCache();
    int32_t id = 0;
    if (cache.AttemptToFindUserIdByNameOrEmail(first.GetText(), last.GetText(), nullptr, id) &&
        id > 0) {
        return id;
    }
    CUser user;
    user.SetRecordID(-1);
    user.SetFirstName(first.GetText());
    user.SetLastName(last.GetText());
    if (cache.SaveUserRecord(user, GetSessionID(), &id, false) != 0) {
        throw NBImportFailure{kFailUser};
    }
    return id;
}

int32_t CNBUserSession::FindOrAddImportCustomItem(CNimbraDbCache& cache, int32_t fieldKey,
                                                  const CNBString& name) {
    int32_t id = -1;
    if (GetNimbraDbCache() != nullptr) {
        const CNBFieldDefinition* field =
            cache.GetFieldDefinitions().FindFieldByKey(kItemKindDefect, fieldKey);
        const CFieldItemNameList* items = field != nullptr ? field->GetItemList() : nullptr;
        for (ArrayIndexT i = 1; items != nullptr && i <= items->GetCount() && id < 0; ++i) {
            const CFieldItemName* item = items->GetItemNameAt(i);
            if (item != nullptr && !item->IsDeleted() && item->GetName().CompareString(name) == 0) {
                id = item->GetRecordID();
            }
        }
    }
    UnlockDbCache();
    if (id < 0 &&
        cache.AddCustomFieldItemName(name.GetText(), fieldKey, GetSessionID(), &id) != 0) {
        throw NBImportFailure{kFailCustomValue};
    }
    return id;
}

// ------------------------------------------------------------ 104

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandlePerformServerImport(CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        // The maintenance thread runs them after this answer has gone.
        cache->WakeImportSteps();
    } catch (...) {
        LogHandlerException("HandlePerformServerImport");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 105

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleImportUserOrCustomer(
    CNBRequest& request) {
    auto& import = static_cast<CNBRequestImportUserOrCustomer&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        const bool customer = import.m_bCustomer;
        if (!HasSecurityRight(kImportRight) ||
            !HasSecurityRight(customer ? kAddCustomerRight : kAddUserRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (import.m_strLine.IsEmpty()) {
            Refuse(*response, 16, kEmptyRecord);
            return response;
        }
        if (import.m_strLine.GetLength() > kMaxRecordLength) {
            Refuse(*response, 16, kRecordTooLong);
            return response;
        }
        CUser user;
        user.SetRecordID(-1);
        user.SetCustomer(customer);
        CDelimitedLineSplitter splitter;
        splitter.SetDelimiter(static_cast<char>(import.m_nDelimiter));
        splitter.SetText(import.m_strLine.GetText(), import.m_strLine.GetLength(),
                         import.m_bQuoting);
        CNBString field;
        for (ArrayIndexT i = 1; i <= import.m_fieldIds.GetCount() && splitter.GetNextField(field);
             ++i) {
            CleanImportField(field, true);
            if (const char* failure = ApplyUserColumn(
                    user, static_cast<int32_t>(import.m_fieldIds.GetValue(i)), field)) {
                Refuse(*response, 16, failure);
                return response;
            }
        }
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 16, kGeneralServerError);
            return response;
        }
        const int32_t result = cache->SaveUserRecord(user, GetSessionID(), nullptr, false);
        if (result == 6) {
            Refuse(*response, 16, customer ? kCustomerNotUnique : kUserNotUnique);
        } else if (result == 7) {
            Refuse(*response, 16, customer ? kCustomerBlank : kUserBlank);
        } else if (result != 0) {
            Refuse(*response, 16, kGeneralServerError);
        }
    } catch (...) {
        LogHandlerException("HandleImportUserOrCustomer");
        Refuse(*response, 16, kGeneralServerError);
    }
    return response;
}
