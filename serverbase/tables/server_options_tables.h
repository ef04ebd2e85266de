#pragma once
// SERVOPTN, the server database's options: one row per option, keyed by the
// option's number, with its description and its value as text. The option
// list below is the one place that says which options exist, how each is
// stored, its default and the member of CServerDbOptions it fills; both back
// ends walk it.
//
//     CServerOptionsTblMgr options;          // given its table by the database
//     CServerDbOptions record;
//     options.GetOptions(record);
//     CNBString stored;
//     VerifyLoginPassword(typed, options.GetLocalAdminPassword(stored));

#include <cstdint>
#include <span>
#include <variant>

#include "common/nb_string.h"
#include "model/serverdb/server_db_options.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

struct CServerOptionsDesc {
    static constexpr char kTableName[] = "SERVOPTN";
    enum Column { idRecord, OptDesc, OptValue, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"OptDesc", 'C', 32, 0}, {"OptValue", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// How an option's value is kept in its text.
enum class CServerOptionKind : uint8_t {
    kShort,    // decimal text, read as 16 bits
    kLogical,  // "Y" / "N"
    kText,
    kSealed,  // a password the server hands on: the sealed form
    kHashed,  // the local administrator password: its salted hash
};

// The server options that have operations of their own, or none.
inline constexpr int32_t kServerOptionWarnNoAdminPassword = 19;
inline constexpr int32_t kServerOptionProcessRequestOrder = 21;
inline constexpr int32_t kServerOptionLocalAdminPassword = 30;
inline constexpr int32_t kServerOptionWarnNoLocalAdminPassword = 31;

// Sealed options pad to this length, so the stored form does not tell the
// length of a short password.
inline constexpr int32_t kServerOptionSealedMinimum = 90;

using CServerOptionMember = std::variant<std::monostate, int16_t CServerDbOptions::*,
                                         bool CServerDbOptions::*, CNBString CServerDbOptions::*>;

struct CServerOptionInfo {
    int32_t number;
    const char* description;  // as stored: at most 32 characters
    CServerOptionKind kind;
    int32_t defaultNumber;       // kShort and kLogical (0 or 1)
    const char* defaultText;     // kText and kSealed; kHashed takes the initial password
    int32_t strength;            // kSealed: the option's own rotation amount
    CServerOptionMember member;  // none: outside GetOptions and SaveOptions
};

// Every option in the order the defaults are written.
std::span<const CServerOptionInfo> GetServerOptionTable();

class CServerOptionsTblGeneric {
public:
    virtual ~CServerOptionsTblGeneric() = default;
    // Every option with a member, each with its default when its row is
    // missing; option 30 gives the stored hash.
    virtual bool GetOptions(CServerDbOptions& options) = 0;
    // Every write is tried; true only when all succeeded. Option 30 is
    // written back unchanged while it holds a stored form, else hashed.
    virtual bool SaveOptions(CServerDbOptions& options) = 0;
    // Option 30's stored form: a hash of the initial password when the row
    // is missing.
    virtual const char* GetLocalAdminPassword(CNBString& target) = 0;
    virtual bool GetWarnAboutNoAdminPassword() = 0;
    virtual bool SetWarnAboutNoAdminPassword(bool flag) = 0;
    virtual bool GetWarnAboutNoLocalAdminPassword() = 0;
    virtual bool SetWarnAboutNoLocalAdminPassword(bool flag) = 0;
    // An option's text as its row holds it, a sealed value unopened; false
    // without the row.
    virtual bool ReadStoredOption(int32_t number, CNBString& value) = 0;
};

// Without a table every operation answers false, and the password empty.
class CServerOptionsTblMgr : public CTypedTblMgr<CServerOptionsTblGeneric> {
public:
    bool GetOptions(CServerDbOptions& options) {
        return ForwardTyped("CServerOptionsTblMgr::GetOptions", false,
                            &CServerOptionsTblGeneric::GetOptions, options);
    }
    bool SaveOptions(CServerDbOptions& options) {
        return ForwardTyped("CServerOptionsTblMgr::SaveOptions", false,
                            &CServerOptionsTblGeneric::SaveOptions, options);
    }
    const char* GetLocalAdminPassword(CNBString& target) {
        target.Empty();
        return ForwardTyped("CServerOptionsTblMgr::GetLocalAdminPassword", target.GetText(),
                            &CServerOptionsTblGeneric::GetLocalAdminPassword, target);
    }
    bool GetWarnAboutNoAdminPassword() {
        return ForwardTyped("CServerOptionsTblMgr::GetWarnAboutNoAdminPassword", false,
                            &CServerOptionsTblGeneric::GetWarnAboutNoAdminPassword);
    }
    bool SetWarnAboutNoAdminPassword(bool flag) {
        return ForwardTyped("CServerOptionsTblMgr::SetWarnAboutNoAdminPassword", false,
                            &CServerOptionsTblGeneric::SetWarnAboutNoAdminPassword, flag);
    }
    bool ReadStoredOption(int32_t number, CNBString& value) {
        return ForwardTyped("CServerOptionsTblMgr::ReadStoredOption", false,
                            &CServerOptionsTblGeneric::ReadStoredOption, number, value);
    }
    bool GetWarnAboutNoLocalAdminPassword() {
        return ForwardTyped("CServerOptionsTblMgr::GetWarnAboutNoLocalAdminPassword", false,
                            &CServerOptionsTblGeneric::GetWarnAboutNoLocalAdminPassword);
    }
    bool SetWarnAboutNoLocalAdminPassword(bool flag) {
        return ForwardTyped("CServerOptionsTblMgr::SetWarnAboutNoLocalAdminPassword", false,
                            &CServerOptionsTblGeneric::SetWarnAboutNoLocalAdminPassword, flag);
    }
};
