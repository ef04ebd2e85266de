#include "serverbase/rdbms/qt_options_tables.h"

#include <cstring>

#include "common/adv_dynamic_array.h"
#include "common/db_record_parent_list.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "serverbase/rdbms/qt_sql_cursor.h"
#include "serverbase/tables/secret_columns.h"

// File-local, named so that no other source of a unity batch meets these.
namespace qt_options {

constexpr char kOptDesc[] = "OptDesc";
constexpr char kOptValue[] = "OptValue";

}  // namespace qt_options

// CQtDbTblOptionsGeneric

bool CQtDbTblOptionsGeneric::SetStringOptionValue(int32_t number, const char* value,
                                                  const char* description) {
    using namespace qt_options;
    try {
        CNBString desc(description != nullptr ? description : "");
        desc.Truncate(kDescriptionWidth);
        CNBString text(value != nullptr ? value : "");
        text.Truncate(kValueWidth);
        bool found = false;
        if (!SeekByRecordID(number, found)) {
            LogServerMessage(kLogError, "Could not set option value because seek failed.");
            LogDatabaseMessage();
            return false;
        }
        QSqlRecord* buffer = found ? GetCursor()->PrimeUpdate() : GetCursor()->PrimeInsert();
        if (buffer == nullptr) {
            LogDatabaseMessage();
            return false;
        }
        if (!found) {
            if (GetTableKind() == kTableKindProject) {
                SetFieldValue(buffer, "PROJECTID", QtDbLongValue(m_nProjectId));
            }
            SetFieldValue(buffer, "IDRECORD", QtDbLongValue(number));
        }
        SetFieldValue(buffer, kOptDesc, QtDbText(desc.GetText()));
        SetFieldValue(buffer, kOptValue, QtDbText(text.GetText()));
        const int written = found ? GetCursor()->Update(true) : GetCursor()->Insert(true);
        if (written != 1) {
            LogDatabaseMessage();
            return false;
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbTblOptionsGeneric::SetStringOptionValue");
        return false;
    }
}

bool CQtDbTblOptionsGeneric::SetBoolOptionValue(int32_t number, bool flag,
                                                const char* description) {
    return SetStringOptionValue(number, flag ? "Y" : "N", description);
}

bool CQtDbTblOptionsGeneric::SetLongOptionValue(int32_t number, int32_t value,
                                                const char* description) {
    CNBString text;
    text.Format(16, "%d", value);
    return SetStringOptionValue(number, text.GetText(), description);
}

bool CQtDbTblOptionsGeneric::SetScrambledOptionValue(int32_t number, const char* text,
                                                     const char* description, int32_t minimumLength,
                                                     int32_t strength) {
    CNBString stored;
    if (!SealSecretColumn(text, minimumLength, strength, kValueWidth, stored)) {
        return false;
    }
    return SetStringOptionValue(number, stored.GetText(), description);
}

bool CQtDbTblOptionsGeneric::SetDateTimeOptionValue(int32_t number, const CHVBaseDateTime& value,
                                                    const char* description) {
    CNBString text;
    value.GetStorageText(text);  // 16 blanks when unset
    return SetStringOptionValue(number, text.GetText(), description);
}

bool CQtDbTblOptionsGeneric::SetIDListOptionValue(int32_t number, const LArray* ids,
                                                  const char* description) {
    CNBString text;
    IDListToText(ids, text, kValueWidth, ' ');
    return SetStringOptionValue(number, text.GetText(), description);
}

bool CQtDbTblOptionsGeneric::ReadOptionText(int32_t number, CNBString& value, bool* seekFailed) {
    try {
        bool found = false;
        if (!SeekByRecordID(number, found)) {
            LogServerMessage(kLogError, "Could not get option value because seek failed.");
            if (seekFailed != nullptr) {
                *seekFailed = true;
            }
            return false;
        }
        QVariant stored;
        if (!found || !GetCurrentValue(qt_options::kOptValue, stored)) {
            return false;
        }
        QtDbTextFromValue(stored, value);
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbTblOptionsGeneric::ReadOptionText");
        return false;
    }
}

bool CQtDbTblOptionsGeneric::GetBoolOptionValue(int32_t number, bool defaultValue) {
    CNBString text;
    return ReadOptionText(number, text) ? std::strcmp(text.GetText(), "Y") == 0 : defaultValue;
}

int16_t CQtDbTblOptionsGeneric::GetShortOptionValue(int32_t number, int16_t defaultValue) {
    return static_cast<int16_t>(GetLongOptionValue(number, defaultValue));
}

int32_t CQtDbTblOptionsGeneric::GetLongOptionValue(int32_t number, int32_t defaultValue) {
    CNBString text;
    if (!ReadOptionText(number, text)) {
        return defaultValue;
    }
    return QVariant(QtDbText(text.GetText()).trimmed()).toInt();
}

const char* CQtDbTblOptionsGeneric::GetStringOptionValue(int32_t number, const char* defaultValue,
                                                         CNBString& target) {
    target.Assign(defaultValue != nullptr ? defaultValue : "");
    if (ReadOptionText(number, target)) {
        target.TrimRight();
    }
    return target.GetText();
}

const char* CQtDbTblOptionsGeneric::GetUnscrambledOptionValue(int32_t number,
                                                              const char* defaultValue,
                                                              CNBString& target, int32_t strength) {
    target.Assign(defaultValue != nullptr ? defaultValue : "");
    CNBString stored;
    if (ReadOptionText(number, stored)) {
        OpenSealedColumn(stored.GetText(), strength, GetTableName().GetText(),
                         qt_options::kOptValue, target);
    }
    return target.GetText();
}

void CQtDbTblOptionsGeneric::GetDateTimeOptionValue(int32_t number, CHVBaseDateTime& target,
                                                    const CHVBaseDateTime& defaultValue) {
    CNBString text;
    bool seekFailed = false;
    if (!ReadOptionText(number, text, &seekFailed)) {
        if (seekFailed) {
            return;
        }
        defaultValue.GetStorageText(text);
    }
    target.SetFromStorageText(text.GetText(), true);
}

std::unique_ptr<CAdvDynamicArray> CQtDbTblOptionsGeneric::NewIDArrayFromOptionValue(
    int32_t number, const char* defaultValue) {
    CNBString text;
    GetStringOptionValue(number, defaultValue, text);
    return NewIDArrayFromText(text.GetText());
}

// CQtDbTblNimbraDbOptions

bool CQtDbTblNimbraDbOptions::WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) {
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        CItemWithDBRecordId* item = nullptr;
        auto* row = list.GetItemAt(i, &item) ? dynamic_cast<CNBDbOptionRecord*>(item) : nullptr;
        if (row == nullptr ||
            !SetStringOptionValue(row->GetRecordID(), row->m_strOptValue.GetText(),
                                  row->m_strOptDesc.GetText())) {
            return false;
        }
    }
    return true;
}

bool CQtDbTblNimbraDbOptions::ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList& list) {
    return GuardOperation(kClassName, "ReadAllRecordsIntoList", false, [&] {
        ClearLastError();
        if (!Top()) {
            // An empty table reads nothing; a failed selection left its text.
            return GetLastErrorText().GetLength() == 0;
        }
        while (!Eof()) {
            auto row = std::make_unique<CNBDbOptionRecord>();
            QVariant desc;
            QVariant value;
            const int32_t number = GetRecordID();
            if (number == -1 || !GetCurrentValue(qt_options::kOptDesc, desc) ||
                !GetCurrentValue(qt_options::kOptValue, value)) {
                return false;
            }
            row->SetRecordID(number);
            QtDbTextFromValue(desc, row->m_strOptDesc);
            QtDbTextFromValue(value, row->m_strOptValue);
            if (!list.AddItem(std::move(row))) {
                return false;
            }
            Skip(1);
        }
        return true;
    });
}
