#include "serverbase/codebase/cb_options_tables.h"

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "serverbase/tables/secret_columns.h"

namespace {

void LogOptionError(const char* text) {
    LogServerMessage(kLogError, text);
}

}  // namespace

// CCbDbTblOptionsGeneric

CCbDbTblOptionsGeneric::CCbDbTblOptionsGeneric(const CTableDesc& desc)
    : CCbDbTblGeneric(desc),
      m_nIdColumn(desc.FindColumn(kRecordIdColumn)),
      m_nDescColumn(desc.FindColumn("OptDesc")),
      m_nValueColumn(desc.FindColumn("OptValue")) {}

bool CCbDbTblOptionsGeneric::BindFields() {
    try {
        return CCbDbTblGeneric::BindFields() && Column(m_nDescColumn).IsBound() &&
               Column(m_nValueColumn).IsBound();
    } catch (...) {
        return false;
    }
}

bool CCbDbTblOptionsGeneric::SeekOption(int32_t number, const char* verb, bool& found) {
    found = false;
    CNBString text;
    if (!IsOpen()) {
        LogOptionError(
            text.Format(96, "Could not %s option value because table was not open.", verb)
                .GetText());
        return false;
    }
    if (!SeekByRecordID(number, found)) {
        LogOptionError(
            text.Format(96, "Could not %s option value because seek failed.", verb).GetText());
        return false;
    }
    return true;
}

bool CCbDbTblOptionsGeneric::SetOptionValue(int32_t number, const char* value,
                                            const char* description) {
    try {
        bool found = false;
        if (!SeekOption(number, "set", found)) {
            return false;
        }
        if (found) {
            return ValueColumn().AssignString(value);
        }
        MarkRecordModified();
        if (nbcb::d4appendStart(GetDataFile(), 0) != nbcb::kOk) {
            LogOptionError("Could not set option value because AppendStart failed.");
            return false;
        }
        MarkRecordModified();
        nbcb::d4blank(GetDataFile());
        Column(m_nIdColumn).AssignLong(number);
        if (IsProjectTable()) {
            SetRecordProjectID(GetProjectID());
        }
        ValueColumn().AssignString(value);
        Column(m_nDescColumn).AssignString(description);
        if (nbcb::d4append(GetDataFile()) != nbcb::kOk) {
            LogOptionError("Could not set option value because Append failed.");
            return false;
        }
        return true;
    } catch (...) {
        SetLastError("An unknown error occurred in CCbDbTblOptionsGeneric::SetOptionValue");
        return false;
    }
}

bool CCbDbTblOptionsGeneric::SetOptionLogical(int32_t number, bool flag, const char* description) {
    return SetOptionValue(number, flag ? "Y" : "N", description);
}

bool CCbDbTblOptionsGeneric::SetOptionLong(int32_t number, int32_t value, const char* description) {
    CNBString text;
    text.Format(16, "%d", value);
    return SetOptionValue(number, text.GetText(), description);
}

bool CCbDbTblOptionsGeneric::SetOptionScrambled(int32_t number, const char* text,
                                                const char* description, int32_t minimumLength,
                                                int32_t strength) {
    CNBString stored;
    if (!SealSecretColumn(text, minimumLength, strength, kValueWidth, stored)) {
        return false;
    }
    return SetOptionValue(number, stored.GetText(), description);
}

bool CCbDbTblOptionsGeneric::SetOptionDateTime(int32_t number, const CHVBaseDateTime& value,
                                               const char* description) {
    CNBString text;
    value.GetStorageText(text);  // 16 blanks when unset
    return SetOptionValue(number, text.GetText(), description);
}

bool CCbDbTblOptionsGeneric::SetOptionIDList(int32_t number, const LArray* ids,
                                             const char* description) {
    CNBString text;
    IDListToText(ids, text, kValueWidth, ' ');
    return SetOptionValue(number, text.GetText(), description);
}

bool CCbDbTblOptionsGeneric::ReadOption(int32_t number, const std::function<void()>& read) {
    try {
        bool found = false;
        if (!SeekOption(number, "get", found)) {
            return false;
        }
        // A missing row is the default's case, not a fault.
        if (!found) {
            return false;
        }
        read();
        return true;
    } catch (...) {
        return false;
    }
}

bool CCbDbTblOptionsGeneric::GetOptionLogical(int32_t number, bool defaultValue) {
    bool result = defaultValue;
    ReadOption(number, [&] { result = ValueColumn().GetLogical(); });
    return result;
}

int16_t CCbDbTblOptionsGeneric::GetOptionShort(int32_t number, int16_t defaultValue) {
    int16_t result = defaultValue;
    ReadOption(number, [&] { result = static_cast<int16_t>(ValueColumn().GetLong()); });
    return result;
}

int32_t CCbDbTblOptionsGeneric::GetOptionLong(int32_t number, int32_t defaultValue) {
    int32_t result = defaultValue;
    ReadOption(number, [&] { result = ValueColumn().GetLong(); });
    return result;
}

const char* CCbDbTblOptionsGeneric::GetOptionString(int32_t number, const char* defaultValue,
                                                    CNBString& target) {
    target.Assign(defaultValue != nullptr ? defaultValue : "");
    ReadOption(number, [&] { ValueColumn().GetString(target); });
    return target.GetText();
}

const char* CCbDbTblOptionsGeneric::GetOptionUnscrambled(int32_t number, const char* defaultValue,
                                                         CNBString& target, int32_t strength) {
    target.Assign(defaultValue != nullptr ? defaultValue : "");
    CNBString stored;
    if (ReadOption(number, [&] { ValueColumn().GetString(stored); })) {
        OpenSealedColumn(stored.GetText(), strength, GetTableName().GetText(), "OptValue", target);
    }
    return target.GetText();
}

void CCbDbTblOptionsGeneric::GetOptionDateTime(int32_t number, CHVBaseDateTime& target,
                                               const CHVBaseDateTime& defaultValue) {
    CNBString defaultText;
    defaultValue.GetStorageText(defaultText);
    CNBString text;
    GetOptionString(number, defaultText.GetText(), text);
    target.SetFromStorageText(text.GetText(), true);
}

std::unique_ptr<CAdvDynamicArray> CCbDbTblOptionsGeneric::NewIDArrayFromOption(
    int32_t number, const char* defaultValue) {
    CNBString text;
    GetOptionString(number, defaultValue, text);
    return NewIDArrayFromText(text.GetText());
}

// CCbDbTblServerOptions

CCbDbTblServerOptions::CCbDbTblServerOptions(const char* initialAdminPassword)
    : CCbDbTblOptionsGeneric(kDesc) {
    SetInitialAdminPassword(initialAdminPassword);
}
