/*
 * Moves the account server's settings between a CKHDbOptions object and numbered option rows. Each
 * setting has a CKHOptionRow with its number and description, and CKHDbOptionsColumns reads or
 * writes it through the typed accessors of the concrete table, which passes itself as the template
 * argument. Reading hands over a default for each row; InsertKHDbOptionDefaults writes the same
 * values into a new database, and nothing ties the two sets together, so a changed default must be
 * changed in both places. Saving and inserting go on after a failed row and answer whether all
 * rows succeeded.
 */
#pragma once
// The account server's option rows (SERVOPTN) over an option table's typed
// reads and writes, for both back ends: Table offers GetOptionShort,
// GetOptionLogical, GetOptionUnscrambled, GetOptionDateTime and the
// matching setters (SetOptionLong, SetOptionLogical, SetOptionScrambled,
// SetOptionDateTime). Numbers are kept in 16 bits.
//
//     class CCbDbTblKHDbOptions : public CCbDbTblOptionsGeneric,
//                                 public CKHDbOptionsColumns<CCbDbTblKHDbOptions> {...};

#include <cstdint>

#include "accountserver/database/kh_tables.h"
#include "accountserver/protocol/kh_db_options.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/options/password_options.h"

// The option rows: numbers and their stored descriptions.
struct CKHOptionRow {
    // The key of the row. Reads go by it alone, so a changed number would leave the stored value
    // behind and make the setting fall back to its default.
    int32_t number;
    // Handed over with each write and never used to find a row.
    const char* description;
};

namespace kh_option_rows {
inline constexpr CKHOptionRow kMessageLogLevel{1, "Log level written to ServerDB"};
inline constexpr CKHOptionRow kEventLogLevel{2, "Log level written to NT/Unix log"};
inline constexpr CKHOptionRow kWriteAllToStartupLog{3, "Write all info to startup log"};
inline constexpr CKHOptionRow kWarnIfNotService{4, "Warn if not start as NT service"};
inline constexpr CKHOptionRow kUseTransactionEncryption{5, "Use Transaction Encryption"};
inline constexpr CKHOptionRow kPort{6, "Port"};
// The one row that goes through the scrambled accessors.
inline constexpr CKHOptionRow kCommPassword{7, "Communication Password"};
inline constexpr CKHOptionRow kMinLength{8, "Minimum password length"};
inline constexpr CKHOptionRow kMinLetters{9, "Min alpha pswd chars"};
inline constexpr CKHOptionRow kMinDigits{10, "Min numeric pswd chars"};
inline constexpr CKHOptionRow kMinOther{11, "Min non-alphanumeric pswd chars"};
inline constexpr CKHOptionRow kNotUserName{12, "Pswd not username"};
inline constexpr CKHOptionRow kNotContainNames{13, "Pswd no have usr/first/last name"};
// The numbers jump from 13 to 18; no setting here uses 14 to 17.
inline constexpr CKHOptionRow kExpiryDays{18, "Pswd expires after XX days"};
inline constexpr CKHOptionRow kReuseRule{19, "Pswd reuse option"};
inline constexpr CKHOptionRow kReuseDays{20, "Pswd cannot be reused for XX days"};
inline constexpr CKHOptionRow kWarnNoAdminPassword{21, "Warn about no adminstrator password"};
inline constexpr CKHOptionRow kWarnNoCommPassword{22, "Warn about no communication password"};
inline constexpr CKHOptionRow kLDAPSupport{23, "LDAP support option"};
inline constexpr CKHOptionRow kLDAPSyncFrequency{24, "LDAP auto sync frequency"};
inline constexpr CKHOptionRow kLDAPSyncTime{25, "LDAP auto sync time"};
inline constexpr CKHOptionRow kUsernameRename{26, "Username rename enabled"};
}  // namespace kh_option_rows

// 1980-01-01 02:00:00: only its time of day counts.
inline CHVDateTime KHDefaultLDAPSyncTime() {
    CHVDateTime when;
    when.SetDateTime(1980, 1, 1, 2, 0, 0);
    return when;
}

// Table must derive from this class and name itself as the argument, since Self() casts to it
// without a check. The accessors are looked up by name when the template is instantiated, so each
// back end can bring its own.
template <class Table>
class CKHDbOptionsColumns : public CKHDbOptionsTblGeneric {
public:
    // Fills the whole object row by row and answers true in every case, as the individual reads
    // report nothing that is collected here.
    bool ReadDbOptions(CKHDbOptions& o) override {
        using namespace kh_option_rows;
        o.SetMessageLogLevel(Short(kMessageLogLevel, 4));
        o.SetEventLogLevel(Short(kEventLogLevel, 1));
        o.SetWriteAllToStartupLog(Flag(kWriteAllToStartupLog, false));
        o.SetWarnIfNotService(Flag(kWarnIfNotService, true));
        o.SetUseTransactionEncryption(Flag(kUseTransactionEncryption, true));
        o.SetPort(Short(kPort, 9999));
        CNBString password;
        // The strength must be the one SetCommPassword scrambles with, otherwise the stored text
        // does not come back as it was.
        Self().GetOptionUnscrambled(kCommPassword.number, "", password,
                                    CKHDbOptionsDesc::kCommPasswordStrength);
        o.SetCommPassword(password.GetText());
        o.SetWarnNoAdminPassword(Flag(kWarnNoAdminPassword, true));
        o.SetWarnNoCommPassword(Flag(kWarnNoCommPassword, false));
        // A reference into the options object, so the assignments below change it directly and
        // need no setter at the end.
        CNBPasswordOptions& rules = o.GetPasswordOptions();
        rules.m_nMinLength = Short(kMinLength, 0);
        rules.m_nMinLetters = Short(kMinLetters, 0);
        rules.m_nMinDigits = Short(kMinDigits, 0);
        rules.m_nMinOther = Short(kMinOther, 0);
        // The rules keep this flag as 1 or 0 while the row is a logical value. Saving tests for
        // nonzero, so a 2 would be saved as true and read back as 1.
        rules.m_bNotUserName = Flag(kNotUserName, false) ? 1 : 0;
        rules.m_bNotContainNames = Flag(kNotContainNames, false) ? 1 : 0;
        rules.m_nExpiryDays = Short(kExpiryDays, 0);
        rules.m_nReuseRule = Short(kReuseRule, 0);
        rules.m_nReuseDays = Short(kReuseDays, 0);
        o.SetLDAPSupportMode(Short(kLDAPSupport, 0));
        o.SetLDAPSyncFrequency(Short(kLDAPSyncFrequency, 7));
        CHVDateTime syncTime;
        // The default counts only by its time of day, which gives 02:00 as the sync time.
        Self().GetOptionDateTime(kLDAPSyncTime.number, syncTime, KHDefaultLDAPSyncTime());
        o.SetLDAPSyncTime(syncTime);
        o.SetUsernameRenameEnabled(Flag(kUsernameRename, false));
        return true;
    }

    // Writes the same rows ReadDbOptions reads; a new setting needs a line in both, or it is lost
    // at the next load.
    bool SaveDbOptions(const CKHDbOptions& o) override {
        using namespace kh_option_rows;
        const CNBPasswordOptions& rules = o.GetPasswordOptions();
        // Every row is attempted, whatever failed before it.
        bool ok = SetShort(kMessageLogLevel, o.GetMessageLogLevel());
        // The call stands to the left of ok on purpose: && stops at a false left side, so with ok
        // first one failure would skip all later rows. If the port row fails, ok turns false, the
        // communication password is still written and the answer stays false.
        ok = SetShort(kEventLogLevel, o.GetEventLogLevel()) && ok;
        ok = SetFlag(kWriteAllToStartupLog, o.GetWriteAllToStartupLog()) && ok;
        ok = SetFlag(kWarnIfNotService, o.GetWarnIfNotService()) && ok;
        ok = SetFlag(kUseTransactionEncryption, o.GetUseTransactionEncryption()) && ok;
        ok = SetShort(kPort, o.GetPort()) && ok;
        ok = SetCommPassword(o.GetCommPassword().GetText()) && ok;
        ok = SetFlag(kWarnNoAdminPassword, o.GetWarnNoAdminPassword()) && ok;
        ok = SetFlag(kWarnNoCommPassword, o.GetWarnNoCommPassword()) && ok;
        ok = SetShort(kMinLength, rules.m_nMinLength) && ok;
        ok = SetShort(kMinLetters, rules.m_nMinLetters) && ok;
        ok = SetShort(kMinDigits, rules.m_nMinDigits) && ok;
        ok = SetShort(kMinOther, rules.m_nMinOther) && ok;
        ok = SetFlag(kNotUserName, rules.m_bNotUserName != 0) && ok;
        ok = SetFlag(kNotContainNames, rules.m_bNotContainNames != 0) && ok;
        ok = SetShort(kExpiryDays, rules.m_nExpiryDays) && ok;
        ok = SetShort(kReuseRule, rules.m_nReuseRule) && ok;
        ok = SetShort(kReuseDays, rules.m_nReuseDays) && ok;
        ok = SetShort(kLDAPSupport, o.GetLDAPSupportMode()) && ok;
        ok = SetShort(kLDAPSyncFrequency, o.GetLDAPSyncFrequency()) && ok;
        // Written through the table directly, being the one date-time row; the short and logical
        // helpers do not fit it.
        ok = Self().SetOptionDateTime(kLDAPSyncTime.number, o.GetLDAPSyncTime(),
                                      kLDAPSyncTime.description) &&
             ok;
        ok = SetFlag(kUsernameRename, o.GetUsernameRenameEnabled()) && ok;
        return ok;
    }

    // A new database's rows; 18 and 20 get theirs at the first save.
    bool InsertKHDbOptionDefaults() {
        using namespace kh_option_rows;
        bool ok = SetShort(kMessageLogLevel, 4);
        ok = SetShort(kEventLogLevel, 1) && ok;
        ok = SetFlag(kWriteAllToStartupLog, false) && ok;
        ok = SetFlag(kWarnIfNotService, true) && ok;
        ok = SetFlag(kUseTransactionEncryption, true) && ok;
        ok = SetShort(kPort, 9999) && ok;
        // The list holds copies of the four rows, whose description pointers still refer to the
        // same literals. Each minimum starts at 0, which asks for nothing.
        for (const CKHOptionRow& row : {kMinLength, kMinLetters, kMinDigits, kMinOther}) {
            ok = SetShort(row, 0) && ok;
        }
        ok = SetFlag(kNotUserName, false) && ok;
        ok = SetFlag(kNotContainNames, false) && ok;
        // Its neighbours kExpiryDays and kReuseDays are not written here; until the first save
        // ReadDbOptions gets 0 for both from its own defaults.
        ok = SetShort(kReuseRule, 0) && ok;
        ok = SetCommPassword("") && ok;
        ok = SetFlag(kWarnNoAdminPassword, true) && ok;
        ok = SetFlag(kWarnNoCommPassword, false) && ok;
        ok = SetShort(kLDAPSupport, 0) && ok;
        ok = SetShort(kLDAPSyncFrequency, 7) && ok;
        ok = Self().SetOptionDateTime(kLDAPSyncTime.number, KHDefaultLDAPSyncTime(),
                                      kLDAPSyncTime.description) &&
             ok;
        // The same order as above: the last row is written even when ok is already false.
        return SetFlag(kUsernameRename, false) && ok;
    }

private:
    // Valid only because the object really is a Table. It is not const, so the helpers that read
    // are not const either.
    Table& Self() { return static_cast<Table&>(*this); }
    int16_t Short(const CKHOptionRow& row, int16_t defaultValue) {
        return Self().GetOptionShort(row.number, defaultValue);
    }
    bool Flag(const CKHOptionRow& row, bool defaultValue) {
        return Self().GetOptionLogical(row.number, defaultValue);
    }
    // Narrows to 16 bits before the write, to match the 16 bits Short reads back. Values from
    // -32768 to 32767 are kept as they are; 40000 would become -25536.
    bool SetShort(const CKHOptionRow& row, int32_t value) {
        return Self().SetOptionLong(row.number, static_cast<int16_t>(value), row.description);
    }
    bool SetFlag(const CKHOptionRow& row, bool value) {
        return Self().SetOptionLogical(row.number, value, row.description);
    }
    // Used by both the save and the default rows, so minimum length and strength are the same
    // whichever wrote the password.
    bool SetCommPassword(const char* text) {
        return Self().SetOptionScrambled(
            kh_option_rows::kCommPassword.number, text, kh_option_rows::kCommPassword.description,
            CKHDbOptionsDesc::kCommPasswordMinimumLength, CKHDbOptionsDesc::kCommPasswordStrength);
    }
};
