#pragma once
// The project options (NBDBOPTN, db_options_tables.h) over an option table's
// typed reads and writes, for both back ends: Table is the table class and
// offers SetOptionValue, SetOptionLogical, SetOptionLong, SetOptionScrambled,
// SetOptionDateTime, SetOptionIDList, GetOptionLogical, GetOptionShort,
// GetOptionLong, GetOptionString, GetOptionUnscrambled, GetOptionDateTime and
// NewIDArrayFromOption.
//
//     class CCbDbTblNimbraDbOptions : public CCbDbTblOptionsGeneric,
//                                     public CNimbraDbOptionsColumns<CCbDbTblNimbraDbOptions>
//                                     {...};

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <variant>

#include "common/adv_dynamic_array.h"
#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/options/db_options.h"
#include "serverbase/tables/db_options_tables.h"

namespace nb_db_options {

inline const char* Description(int32_t number) {
    const CNBDbOptionInfo* info = FindDbOptionById(number);
    return info != nullptr ? info->pszDescription : "";
}

inline bool IsShort(const CNBDbOptionInfo& info) {
    return std::holds_alternative<int16_t CNBDbOptions::*>(info.pMember);
}

inline bool IsYes(const char* text) {
    return text[0] == 'Y';
}

inline const CAdvDynamicArray* IdListOf(const CNBDbOptions& options, int32_t number) {
    switch (number) {
        case kDbOptionHidePostrillFieldRel:
            return options.GetHidePostrillFieldReltnList();
        case kDbOptionActualHoursFields:
            return options.GetActualHoursFieldsList();
        default:
            return options.GetEstimatedHoursFieldsList();
    }
}

inline void SetIdList(CNBDbOptions& options, int32_t number, CAdvDynamicArray* ids) {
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

}  // namespace nb_db_options

template <class Table>
class CNimbraDbOptionsColumns : public CNimbraDbOptionsTblGeneric {
public:
    bool GetOptions(CNBDbOptions& options) override {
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
                        options.SetText(member, Self().GetOptionString(number, fallback, text));
                    }
                    break;
                case NBOptionStorage::kScrambledText:
                    options.SetText(member,
                                    Self().GetOptionUnscrambled(number, fallback, text,
                                                                GetDbOptionStrength(number)));
                    break;
                case NBOptionStorage::kLogical:
                    options.SetFlag(
                        member, Self().GetOptionLogical(number, nb_db_options::IsYes(fallback)));
                    break;
                case NBOptionStorage::kNumber:
                    if (nb_db_options::IsShort(info)) {
                        options.SetNumber(member,
                                          Self().GetOptionShort(
                                              number, static_cast<int16_t>(std::atoi(fallback))));
                    } else {
                        options.SetNumber(member, GetNumber(number));
                    }
                    break;
                case NBOptionStorage::kDateTime: {
                    CHVDateTime when;
                    Self().GetOptionDateTime(number, when, now);
                    options.SetDate(member, when);
                    break;
                }
                case NBOptionStorage::kIdList:
                    nb_db_options::SetIdList(options, number,
                                             Self().NewIDArrayFromOption(number, "").release());
                    break;
                case NBOptionStorage::kSpellSettings:
                    break;
            }
        }
        return true;
    }
    bool SaveOptions(CNBDbOptions& options) override {
        bool ok = true;
        for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
            const int32_t number = info.nOptionId;
            const auto member = static_cast<NBDbOptionMember>(info.nMember);
            switch (info.eStorage) {
                case NBOptionStorage::kText:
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
                    ok = SetNumber(number, nb_db_options::IsShort(info)
                                               ? static_cast<uint16_t>(value)
                                               : value) &&
                         ok;
                    break;
                }
                case NBOptionStorage::kDateTime:
                    ok = Self().SetOptionDateTime(number, options.GetDate(member),
                                                  info.pszDescription) &&
                         ok;
                    break;
                case NBOptionStorage::kIdList:
                    ok = Self().SetOptionIDList(number, nb_db_options::IdListOf(options, number),
                                                info.pszDescription) &&
                         ok;
                    break;
                case NBOptionStorage::kSpellSettings:
                    break;
            }
        }
        return ok;
    }
    bool SetCustomFieldsOnMainWindowCount(int16_t count) override {
        return SetNumber(kDbOptionCustomFieldsOnMain, static_cast<uint16_t>(count));
    }
    bool SetNextSequenceNumber(int32_t number) override {
        return SetNumber(kDbOptionNextSequenceNumber, number);
    }
    int32_t GetMailImportAckTemplateID() override {
        return GetNumber(kDbOptionMailImportAckTemplate);
    }
    int32_t GetPostrillAckTemplateID() override { return GetNumber(kDbOptionPostrillAckTemplate); }
    int32_t GetCloseNotificationTemplateID() override { return GetNumber(kDbOptionCloseTemplate); }
    int32_t GetChangeNotificationTemplateID() override {
        return GetNumber(kDbOptionChangeTemplate);
    }
    int32_t GetFenlarkAckTemplateID() override { return GetNumber(kDbOptionFenlarkAckTemplate); }
    int32_t GetFixEventID() override { return GetNumber(kDbOptionFixEventId); }
    bool SetMailImportAckTemplateID(int32_t id) override {
        return SetNumber(kDbOptionMailImportAckTemplate, id);
    }
    bool SetPostrillAckTemplateID(int32_t id) override {
        return SetNumber(kDbOptionPostrillAckTemplate, id);
    }
    bool SetCloseNotificationTemplateID(int32_t id) override {
        return SetNumber(kDbOptionCloseTemplate, id);
    }
    bool SetChangeNotificationTemplateID(int32_t id) override {
        return SetNumber(kDbOptionChangeTemplate, id);
    }
    bool SetFenlarkAckTemplateID(int32_t id) override {
        return SetNumber(kDbOptionFenlarkAckTemplate, id);
    }
    bool SetFixEventID(int32_t id) override { return SetNumber(kDbOptionFixEventId, id); }
    bool SetSccGetAllDirsAtOnce(bool flag) override {
        return SetFlag(kDbOptionSccGetAllDirs, flag);
    }
    bool SetSccCheckInCommentsTemplate(const char* text) override {
        return SetText(kDbOptionSccCommentsTemplate, text);
    }
    bool SetIncludeFixEventOption(bool flag) override {
        return SetFlag(kDbOptionIncludeFixEvent, flag);
    }
    bool SetActualHoursFields(const LArray* ids) override {
        return Self().SetOptionIDList(kDbOptionActualHoursFields, ids,
                                      nb_db_options::Description(kDbOptionActualHoursFields));
    }
    bool SetEstimatedHoursFields(const LArray* ids) override {
        return Self().SetOptionIDList(kDbOptionEstimatedHoursFields, ids,
                                      nb_db_options::Description(kDbOptionEstimatedHoursFields));
    }
    bool SetCreationDate(const CHVBaseDateTime& when) override {
        return Self().SetOptionDateTime(kDbOptionCreationDate, when,
                                        nb_db_options::Description(kDbOptionCreationDate));
    }
    bool SetMailImportEnabled(bool flag) override {
        return SetFlag(kDbOptionMailImportEnabled, flag);
    }
    bool SetMailImportAccountName(const char* text) override {
        return SetText(kDbOptionMailImportAccount, text);
    }
    bool SetMailImportPassword(const char* text) override {
        return SetScrambled(kDbOptionMailImportPassword, text);
    }
    bool SetFenlarkImportInterval(int16_t code) override {
        return SetNumber(kDbOptionFenlarkInterval, static_cast<uint16_t>(code));
    }
    bool SetFenlarkImportDirectory(const char* text) override {
        return SetText(kDbOptionFenlarkInDirectory, text);
    }
    bool SetFenlarkMoveDirectory(const char* text) override {
        return SetText(kDbOptionFenlarkMoveDirectory, text);
    }
    bool SetNextDefectNumber(int32_t number) override {
        return SetNumber(kDbOptionNextDefectNumber, number);
    }
    bool SetConvertAttachmentsOnRestart(bool flag) override {
        return SetFlag(kDbOptionConvertAttachments, flag);
    }

protected:
    // A new project's values: every option but 87 and 88, set back on a
    // filled table.
    void InsertDbOptionDefaults() {
        const CHVDateTime now(CHVBaseDateTime::kKindNow);
        for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
            const int32_t number = info.nOptionId;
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
                    SetFlag(number, nb_db_options::IsYes(value));
                    break;
                case NBOptionStorage::kNumber:
                    SetNumber(number, std::atoi(value));
                    break;
                case NBOptionStorage::kDateTime:
                    Self().SetOptionDateTime(number, now, info.pszDescription);
                    break;
                case NBOptionStorage::kIdList:
                    SetText(number, "");
                    break;
                case NBOptionStorage::kSpellSettings:
                    break;
            }
        }
    }

private:
    Table& Self() { return static_cast<Table&>(*this); }
    bool SetText(int32_t number, const char* text) {
        return Self().SetOptionValue(number, text != nullptr ? text : "",
                                     nb_db_options::Description(number));
    }
    bool SetFlag(int32_t number, bool flag) {
        return Self().SetOptionLogical(number, flag, nb_db_options::Description(number));
    }
    bool SetNumber(int32_t number, int32_t value) {
        return Self().SetOptionLong(number, value, nb_db_options::Description(number));
    }
    bool SetScrambled(int32_t number, const char* text) {
        return Self().SetOptionScrambled(number, text, nb_db_options::Description(number),
                                         kDbOptionScrambledMinimum, GetDbOptionStrength(number));
    }
    int32_t GetNumber(int32_t number) {
        return Self().GetOptionLong(number, std::atoi(GetDbOptionDefaultText(number)));
    }
};

// One option row as a table copy carries it: its record id is the option
// number.
class CNBDbOptionRecord : public CItemWithDBRecordId {
public:
    ~CNBDbOptionRecord() override = default;

    CNBString m_strOptDesc;
    CNBString m_strOptValue;
};
