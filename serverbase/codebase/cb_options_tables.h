#pragma once
// Native options tables: one row per option, keyed by its number in
// idRecord, with OptDesc (written when the row is made, then kept) and
// OptValue (the value as text). CCbDbTblOptionsGeneric reads and writes one
// option of a kind; a derived table gives a description with at least those
// three columns (a ProjectID column is filled in on new rows) and the
// record-id tag.
//
//     CCbDbTblServerOptions options("initial password");
//     options.Initialize(&connMgr);
//     options.OpenTable(false);
//     options.SetOptionLong(1, 20, "Web inactivity logout time");
//     int16_t minutes = options.GetOptionShort(1, 15);
//
// A missing row reads as the default without a log entry; a stored blank
// reads as its own conversion (empty, false, 0). A closed table or a failed
// seek reads as the default and logs an Error.

#include <cstdint>
#include <functional>
#include <memory>

#include "common/nb_string.h"
#include "serverbase/codebase/cb_db_tbl_generic.h"
#include "serverbase/tables/server_options_columns.h"
#include "serverbase/tables/server_options_tables.h"

class CAdvDynamicArray;
class CHVBaseDateTime;
class LArray;

class CCbDbTblOptionsGeneric : public CCbDbTblGeneric {
public:
    static constexpr int32_t kDescriptionWidth = 32;
    static constexpr int32_t kValueWidth = 255;

    // Binds every column and checks that OptDesc and OptValue are there.
    bool BindFields() override;

    // The write every setter ends in: an existing row gets the value only.
    bool SetOptionValue(int32_t number, const char* value, const char* description);
    bool SetOptionLogical(int32_t number, bool flag, const char* description);
    bool SetOptionLong(int32_t number, int32_t value, const char* description);
    // False, writing nothing, when the sealed form does not fit the column.
    bool SetOptionScrambled(int32_t number, const char* text, const char* description,
                            int32_t minimumLength, int32_t strength);
    bool SetOptionDateTime(int32_t number, const CHVBaseDateTime& value, const char* description);
    // Cut after the last whole id that fits the column.
    bool SetOptionIDList(int32_t number, const LArray* ids, const char* description);

    bool GetOptionLogical(int32_t number, bool defaultValue);
    // The low 16 bits of the stored number.
    int16_t GetOptionShort(int32_t number, int16_t defaultValue);
    int32_t GetOptionLong(int32_t number, int32_t defaultValue);
    const char* GetOptionString(int32_t number, const char* defaultValue, CNBString& target);
    // A stored form that does not open reads as empty (logged by the opener).
    const char* GetOptionUnscrambled(int32_t number, const char* defaultValue, CNBString& target,
                                     int32_t strength);
    void GetOptionDateTime(int32_t number, CHVBaseDateTime& target,
                           const CHVBaseDateTime& defaultValue);
    std::unique_ptr<CAdvDynamicArray> NewIDArrayFromOption(int32_t number,
                                                           const char* defaultValue);

protected:
    explicit CCbDbTblOptionsGeneric(const CTableDesc& desc);

    // Positions the table on the option's row. False, logged with the verb
    // ("get", "set"), when the table is closed or the seek fails; found
    // tells whether the row exists.
    bool SeekOption(int32_t number, const char* verb, bool& found);
    // Runs read on the option's row. False, leaving the caller's default,
    // when the row is missing or cannot be reached (logged).
    bool ReadOption(int32_t number, const std::function<void()>& read);
    CNBField4& ValueColumn() { return Column(m_nValueColumn); }

private:
    int32_t m_nIdColumn;
    int32_t m_nDescColumn;
    int32_t m_nValueColumn;
};

// SERVOPTN. The initial local administrator password is the installation's
// setting, handed in by the server database: the default of option 30,
// stored hashed.
class CCbDbTblServerOptions : public CCbDbTblOptionsGeneric,
                              public CServerOptionsColumns<CCbDbTblServerOptions> {
public:
    explicit CCbDbTblServerOptions(const char* initialAdminPassword = "");

    // Every option back to its default, the administrator password included.
    void InsertDefaultRecords() override { InsertServerOptionDefaults(); }

    bool ReadStoredOption(int32_t number, CNBString& value) override {
        return ReadOption(number, [&] { ValueColumn().GetString(value); });
    }

    static constexpr CTableDesc kDesc = MakeTableDesc<CServerOptionsDesc>();
};
