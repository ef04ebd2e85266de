#pragma once
// Relational option tables: one row per option, keyed by its number in
// IDRECORD (within the project for NBDBOPTN), with OptDesc (cut to 63,
// rewritten by every write) and OptValue (the value as text, cut to 255).
// CQtDbTblOptionsGeneric reads and writes one option of a kind; a missing
// row reads as the default without a log entry, a failed seek reads as the
// default and logs an Error.
//
//     CQtDbTblNimbraDbOptions options;
//     options.Initialize(&connMgr);
//     options.OpenTable(false);
//     options.SetProjectID(projectId);
//     options.SetNextDefectNumber(1000);

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/tables/options_columns.h"

class CAdvDynamicArray;
class CHVBaseDateTime;
class LArray;

class CQtDbTblOptionsGeneric : public CQtDbTblGeneric {
public:
    static constexpr int32_t kDescriptionWidth = 63;
    static constexpr int32_t kValueWidth = 255;

    // The write every setter ends in: the row updated or inserted.
    bool SetStringOptionValue(int32_t number, const char* value, const char* description);
    bool SetBoolOptionValue(int32_t number, bool flag, const char* description);
    bool SetLongOptionValue(int32_t number, int32_t value, const char* description);
    // False, writing nothing, when the sealed form does not fit the column.
    bool SetScrambledOptionValue(int32_t number, const char* text, const char* description,
                                 int32_t minimumLength, int32_t strength);
    bool SetDateTimeOptionValue(int32_t number, const CHVBaseDateTime& value,
                                const char* description);
    // Cut after the last whole id that fits the column.
    bool SetIDListOptionValue(int32_t number, const LArray* ids, const char* description);

    // Only exactly "Y" is true.
    bool GetBoolOptionValue(int32_t number, bool defaultValue);
    // The low 16 bits of the stored number.
    int16_t GetShortOptionValue(int32_t number, int16_t defaultValue);
    int32_t GetLongOptionValue(int32_t number, int32_t defaultValue);
    const char* GetStringOptionValue(int32_t number, const char* defaultValue, CNBString& target);
    // A stored form that does not open reads as empty (logged by the opener).
    const char* GetUnscrambledOptionValue(int32_t number, const char* defaultValue,
                                          CNBString& target, int32_t strength);
    // After a failed seek target stays as it was.
    void GetDateTimeOptionValue(int32_t number, CHVBaseDateTime& target,
                                const CHVBaseDateTime& defaultValue);
    std::unique_ptr<CAdvDynamicArray> NewIDArrayFromOptionValue(int32_t number,
                                                                const char* defaultValue);

    // The names the shared option walks call.
    bool SetOptionValue(int32_t number, const char* value, const char* description) {
        return SetStringOptionValue(number, value, description);
    }
    bool SetOptionLogical(int32_t number, bool flag, const char* description) {
        return SetBoolOptionValue(number, flag, description);
    }
    bool SetOptionLong(int32_t number, int32_t value, const char* description) {
        return SetLongOptionValue(number, value, description);
    }
    bool SetOptionScrambled(int32_t number, const char* text, const char* description,
                            int32_t minimumLength, int32_t strength) {
        return SetScrambledOptionValue(number, text, description, minimumLength, strength);
    }
    bool SetOptionDateTime(int32_t number, const CHVBaseDateTime& value, const char* description) {
        return SetDateTimeOptionValue(number, value, description);
    }
    bool SetOptionIDList(int32_t number, const LArray* ids, const char* description) {
        return SetIDListOptionValue(number, ids, description);
    }
    bool GetOptionLogical(int32_t number, bool defaultValue) {
        return GetBoolOptionValue(number, defaultValue);
    }
    int16_t GetOptionShort(int32_t number, int16_t defaultValue) {
        return GetShortOptionValue(number, defaultValue);
    }
    int32_t GetOptionLong(int32_t number, int32_t defaultValue) {
        return GetLongOptionValue(number, defaultValue);
    }
    const char* GetOptionString(int32_t number, const char* defaultValue, CNBString& target) {
        return GetStringOptionValue(number, defaultValue, target);
    }
    const char* GetOptionUnscrambled(int32_t number, const char* defaultValue, CNBString& target,
                                     int32_t strength) {
        return GetUnscrambledOptionValue(number, defaultValue, target, strength);
    }
    void GetOptionDateTime(int32_t number, CHVBaseDateTime& target,
                           const CHVBaseDateTime& defaultValue) {
        GetDateTimeOptionValue(number, target, defaultValue);
    }
    std::unique_ptr<CAdvDynamicArray> NewIDArrayFromOption(int32_t number,
                                                           const char* defaultValue) {
        return NewIDArrayFromOptionValue(number, defaultValue);
    }

protected:
    using CQtDbTblGeneric::CQtDbTblGeneric;

    // The option's stored text. Missing answers false; a failed seek is
    // logged and answers false with seekFailed set.
    bool ReadOptionText(int32_t number, CNBString& value, bool* seekFailed = nullptr);
};

// NBDBOPTN. Its rows are written only through the option setters; the two
// list operations copy rows of every option number.
class CQtDbTblNimbraDbOptions : public CQtDbTblOptionsGeneric,
                                public CNimbraDbOptionsColumns<CQtDbTblNimbraDbOptions> {
public:
    static constexpr char kClassName[] = "CQtDbTblNimbraDbOptions";

    CQtDbTblNimbraDbOptions()
        : CQtDbTblOptionsGeneric(CNimbraDbOptionsDesc::kTableName, kTableKindProject) {}

    // A new project's values: every option but 87 and 88.
    void InsertDefaultRecords() override { InsertDbOptionDefaults(); }
    bool ReadStoredOption(int32_t number, CNBString& value) override {
        return ReadOptionText(number, value);
    }
    // Each CNBDbOptionRecord stored under its option number; stops at the
    // first failure.
    bool WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) override;
    bool ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList& list) override;
};
