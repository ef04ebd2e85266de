/*
 * Loads and saves the project options as numbered rows, driven by the option table in
 * CNBDbOptions. Each entry there gives a number, a member and a storage kind, and the kind picks
 * the conversion. InsertDefaultRecords writes the starting rows, GetOptions fills a CNBDbOptions
 * from the rows, and SaveOptions writes one back. Their three switches must agree, since a value
 * has to be read in the form it was written. The small setters and getters at the end touch one
 * row each, through the same helpers, without going through a CNBDbOptions object.
 */
#include "server/codebase/cb_db_options_table.h"

#include <cstdlib>
#include <memory>
#include <variant>

#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"

namespace {

const char* Description(int32_t number) {
    const CNBDbOptionInfo* info = FindDbOptionById(number);
    return info != nullptr ? info->pszDescription : "";
}

// kNumber covers both 16-bit and 32-bit members, so the width is taken from the type of the member
// pointer.
bool IsShort(const CNBDbOptionInfo& info) {
    return std::holds_alternative<int16_t CNBDbOptions::*>(info.pMember);
}

// Only the first character counts, and only as a capital: "Yes" is true, "yes" and "" are false.
// The text must not be null.
bool IsYes(const char* text) {
    return text[0] == 'Y';
}

// Numbers without a case of their own land on the estimated hours list, so a further ID list
// option needs a case here and in SetIdList.
const CAdvDynamicArray* IdListOf(const CNBDbOptions& options, int32_t number) {
    switch (number) {
        case kDbOptionHidePostrillFieldRel:
            return options.GetHidePostrillFieldReltnList();
        case kDbOptionActualHoursFields:
            return options.GetActualHoursFieldsList();
        default:
            return options.GetEstimatedHoursFieldsList();
    }
}

void SetIdList(CNBDbOptions& options, int32_t number, CAdvDynamicArray* ids) {
    switch (number) {
        case kDbOptionHidePostrillFieldRel:
            options.SetHidePostrillFieldReltnList(ids);
            break;
        case kDbOptionActualHoursFields:
            options.SetActualHoursFieldsList(ids);
            break;
        default:
            options.SetEstimatedHoursFieldsList(ids);
            break;
    }
}

}  // namespace

CCbDbTblNimbraDbOptions::CCbDbTblNimbraDbOptions() : CCbDbTblOptionsGeneric(kDesc) {}

// Null is stored as empty text.
bool CCbDbTblNimbraDbOptions::SetText(int32_t number, const char* text) {
    return SetOptionValue(number, text != nullptr ? text : "", Description(number));
}

bool CCbDbTblNimbraDbOptions::SetFlag(int32_t number, bool flag) {
    return SetOptionLogical(number, flag, Description(number));
}

bool CCbDbTblNimbraDbOptions::SetNumber(int32_t number, int32_t value) {
    return SetOptionLong(number, value, Description(number));
}

// The strength comes from the option number here and in GetOptions, so both sides work with the
// same one. Null text is passed on as it is, unlike in SetText.
bool CCbDbTblNimbraDbOptions::SetScrambled(int32_t number, const char* text) {
    return SetOptionScrambled(number, text, Description(number), kDbOptionScrambledMinimum,
                              GetDbOptionStrength(number));
}

// The default goes through atoi, so "25" becomes 25 and text without a leading number becomes 0.
int32_t CCbDbTblNimbraDbOptions::GetNumber(int32_t number) {
    return GetOptionLong(number, std::atoi(GetDbOptionDefaultText(number)));
}

void CCbDbTblNimbraDbOptions::InsertDefaultRecords() {
    // Read once, so that the date options written in one run share the same moment.
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
        const int32_t number = info.nOptionId;
        // Entries numbered 0 and entries without a new-project text get no row.
        const char* value = number != 0 ? GetDbOptionNewProjectText(number) : nullptr;
        if (value == nullptr) {
            continue;
        }
        switch (info.eStorage) {
            case NBOptionStorage::kText:
                SetText(number, value);
                break;
            case NBOptionStorage::kScrambledText:
                SetScrambled(number, value);
                break;
            case NBOptionStorage::kLogical:
                SetFlag(number, IsYes(value));
                break;
            case NBOptionStorage::kNumber:
                SetNumber(number, std::atoi(value));
                break;
            case NBOptionStorage::kDateTime:
                // For dates the new-project text only decides that a row is written; what is
                // stored is the current time.
                SetOptionDateTime(number, now, info.pszDescription);
                break;
            case NBOptionStorage::kIdList:
                // The list starts empty whatever the text says.
                SetText(number, "");
                break;
            // Not stored by this class: the kind is passed over here, in GetOptions and in
            // SaveOptions alike.
            case NBOptionStorage::kSpellSettings:
                break;
        }
    }
}

bool CCbDbTblNimbraDbOptions::GetOptions(CNBDbOptions& options) {
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
        const int32_t number = info.nOptionId;
        const auto member = static_cast<NBDbOptionMember>(info.nMember);
        const char* fallback = GetDbOptionDefaultText(number);
        CNBString text;
        switch (info.eStorage) {
            case NBOptionStorage::kText:
                // The two folders are fixed, whatever their rows hold.
                if (number == kDbOptionFenlarkInDirectory) {
                    options.SetText(member, kFenlarkInDirectory);
                } else if (number == kDbOptionFenlarkMoveDirectory) {
                    options.SetText(member, kFenlarkMoveDirectory);
                } else {
                    options.SetText(member, GetOptionString(number, fallback, text));
                }
                break;
            case NBOptionStorage::kScrambledText:
                options.SetText(member, GetOptionUnscrambled(number, fallback, text,
                                                             GetDbOptionStrength(number)));
                break;
            case NBOptionStorage::kLogical:
                options.SetFlag(member, GetOptionLogical(number, IsYes(fallback)));
                break;
            case NBOptionStorage::kNumber:
                if (IsShort(info)) {
                    options.SetNumber(
                        member, GetOptionShort(number, static_cast<int16_t>(std::atoi(fallback))));
                } else {
                    options.SetNumber(member, GetNumber(number));
                }
                break;
            case NBOptionStorage::kDateTime: {
                CHVDateTime when;
                // The current time stands in the place where the other reads take their default,
                // since a date has no use for the fallback text.
                GetOptionDateTime(number, when, now);
                options.SetDate(member, when);
                break;
            }
            case NBOptionStorage::kIdList:
                // SetIdList gets a released raw pointer, so the array's ownership leaves this
                // function with the call.
                SetIdList(options, number, NewIDArrayFromOption(number, "").release());
                break;
            case NBOptionStorage::kSpellSettings:
                break;
        }
    }
    return true;
}

bool CCbDbTblNimbraDbOptions::SaveOptions(CNBDbOptions& options) {
    bool ok = true;
    for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
        const int32_t number = info.nOptionId;
        const auto member = static_cast<NBDbOptionMember>(info.nMember);
        switch (info.eStorage) {
            case NBOptionStorage::kText:
                // The write comes first in the expression because && stops at a false left side.
                // With ok in front, one failed row would keep all later rows from being written.
                ok = SetText(number, options.GetText(member).GetText()) && ok;
                break;
            case NBOptionStorage::kScrambledText:
                ok = SetScrambled(number, options.GetText(member).GetText()) && ok;
                break;
            case NBOptionStorage::kLogical:
                ok = SetFlag(number, options.GetFlag(member)) && ok;
                break;
            case NBOptionStorage::kNumber: {
                // 16-bit members as 0 to 65535: the 16-bit read gives the same bits back.
                const int32_t value = options.GetNumber(member);
                // A 16-bit -1 goes out as 65535 and -32768 as 32768, while a 32-bit -1 stays -1.
                ok = SetNumber(number, IsShort(info) ? static_cast<uint16_t>(value) : value) && ok;
                break;
            }
            case NBOptionStorage::kDateTime:
                ok = SetOptionDateTime(number, options.GetDate(member), info.pszDescription) && ok;
                break;
            case NBOptionStorage::kIdList:
                ok = SetOptionIDList(number, IdListOf(options, number), info.pszDescription) && ok;
                break;
            case NBOptionStorage::kSpellSettings:
                break;
        }
    }
    return ok;
}

// Widened without sign, as SaveOptions does for 16-bit members, so -1 is stored as 65535.
bool CCbDbTblNimbraDbOptions::SetCustomFieldsOnMainWindowCount(int16_t count) {
    return SetNumber(kDbOptionCustomFieldsOnMain, static_cast<uint16_t>(count));
}

// Changes the row only. A CNBDbOptions loaded earlier keeps its old number, and saving that object
// afterwards would write the old number back.
bool CCbDbTblNimbraDbOptions::SetNextSequenceNumber(int32_t number) {
    return SetNumber(kDbOptionNextSequenceNumber, number);
}

// Reads the row directly, so a value changed in a CNBDbOptions shows up here only after it is
// saved. This and the getters below use the option's default text through GetNumber.
int32_t CCbDbTblNimbraDbOptions::GetMailImportAckTemplateID() {
    return GetNumber(kDbOptionMailImportAckTemplate);
}

int32_t CCbDbTblNimbraDbOptions::GetPostrillAckTemplateID() {
    return GetNumber(kDbOptionPostrillAckTemplate);
}

int32_t CCbDbTblNimbraDbOptions::GetCloseNotificationTemplateID() {
    return GetNumber(kDbOptionCloseTemplate);
}

int32_t CCbDbTblNimbraDbOptions::GetChangeNotificationTemplateID() {
    return GetNumber(kDbOptionChangeTemplate);
}

int32_t CCbDbTblNimbraDbOptions::GetFenlarkAckTemplateID() {
    return GetNumber(kDbOptionFenlarkAckTemplate);
}

int32_t CCbDbTblNimbraDbOptions::GetFixEventID() {
    return GetNumber(kDbOptionFixEventId);
}

bool CCbDbTblNimbraDbOptions::SetMailImportAckTemplateID(int32_t id) {
    return SetNumber(kDbOptionMailImportAckTemplate, id);
}

bool CCbDbTblNimbraDbOptions::SetPostrillAckTemplateID(int32_t id) {
    return SetNumber(kDbOptionPostrillAckTemplate, id);
}

bool CCbDbTblNimbraDbOptions::SetCloseNotificationTemplateID(int32_t id) {
    return SetNumber(kDbOptionCloseTemplate, id);
}

bool CCbDbTblNimbraDbOptions::SetChangeNotificationTemplateID(int32_t id) {
    return SetNumber(kDbOptionChangeTemplate, id);
}

bool CCbDbTblNimbraDbOptions::SetFenlarkAckTemplateID(int32_t id) {
    return SetNumber(kDbOptionFenlarkAckTemplate, id);
}

bool CCbDbTblNimbraDbOptions::SetFixEventID(int32_t id) {
    return SetNumber(kDbOptionFixEventId, id);
}

bool CCbDbTblNimbraDbOptions::SetSccGetAllDirsAtOnce(bool flag) {
    return SetFlag(kDbOptionSccGetAllDirs, flag);
}

bool CCbDbTblNimbraDbOptions::SetSccCheckInCommentsTemplate(const char* text) {
    return SetText(kDbOptionSccCommentsTemplate, text);
}

bool CCbDbTblNimbraDbOptions::SetIncludeFixEventOption(bool flag) {
    return SetFlag(kDbOptionIncludeFixEvent, flag);
}

// Writes through the same call as the kIdList case of SaveOptions, so GetOptions can read the list
// back with NewIDArrayFromOption.
bool CCbDbTblNimbraDbOptions::SetActualHoursFields(const LArray* ids) {
    return SetOptionIDList(kDbOptionActualHoursFields, ids,
                           Description(kDbOptionActualHoursFields));
}

bool CCbDbTblNimbraDbOptions::SetEstimatedHoursFields(const LArray* ids) {
    return SetOptionIDList(kDbOptionEstimatedHoursFields, ids,
                           Description(kDbOptionEstimatedHoursFields));
}

bool CCbDbTblNimbraDbOptions::SetCreationDate(const CHVBaseDateTime& when) {
    return SetOptionDateTime(kDbOptionCreationDate, when, Description(kDbOptionCreationDate));
}

bool CCbDbTblNimbraDbOptions::SetMailImportEnabled(bool flag) {
    return SetFlag(kDbOptionMailImportEnabled, flag);
}

bool CCbDbTblNimbraDbOptions::SetMailImportAccountName(const char* text) {
    return SetText(kDbOptionMailImportAccount, text);
}

// Has to take the scrambled route, because GetOptions unscrambles rows of that kind when it reads
// them.
bool CCbDbTblNimbraDbOptions::SetMailImportPassword(const char* text) {
    return SetScrambled(kDbOptionMailImportPassword, text);
}

// A negative code is kept in its unsigned 16-bit form, for example -2 as 65534.
bool CCbDbTblNimbraDbOptions::SetFenlarkImportInterval(int16_t code) {
    return SetNumber(kDbOptionFenlarkInterval, static_cast<uint16_t>(code));
}

// The row is written, but GetOptions fills the member from kFenlarkInDirectory, so this text does
// not reach a loaded CNBDbOptions. The same goes for the move directory below.
bool CCbDbTblNimbraDbOptions::SetFenlarkImportDirectory(const char* text) {
    return SetText(kDbOptionFenlarkInDirectory, text);
}

bool CCbDbTblNimbraDbOptions::SetFenlarkMoveDirectory(const char* text) {
    return SetText(kDbOptionFenlarkMoveDirectory, text);
}

bool CCbDbTblNimbraDbOptions::SetNextDefectNumber(int32_t number) {
    return SetNumber(kDbOptionNextDefectNumber, number);
}

bool CCbDbTblNimbraDbOptions::SetConvertAttachmentsOnRestart(bool flag) {
    return SetFlag(kDbOptionConvertAttachments, flag);
}
