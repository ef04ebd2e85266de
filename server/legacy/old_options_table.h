#pragma once
// NBDBOPTN of an old native project (2.0 to 6.1), read during an upgrade:
// one row per option (idRecord, OptDesc, OptValue), keyed by the option's
// number. Nothing is ever written. A missing row, a closed table or a failed
// seek gives the option's default, so an old project's options never fail
// the upgrade.
//
//     CCbDbPre7TblNimbraDbOptions options;
//     options.Initialize(&connMgr);
//     options.OpenTable(false);
//     CConversionNBDbOptions current;
//     options.ReadAllOptions(current);

#include <cstdint>

#include "serverbase/codebase/cb_options_tables.h"

class CNBDbOptions;

// The kinds of an old option's value.
enum class NBPre7OptionKind : uint8_t {
    kLogical,
    kShort,
    kLong,
    kText,
    kPassword,  // kept scrambled, read unscrambled
    kDateTime,  // default: the moment of reading (UTC)
    kIdList,    // default: empty
};

struct CPre7OptionInfo {
    int32_t nNumber;
    NBPre7OptionKind eKind;
    int32_t nDefault;        // logical, 16- and 32-bit options
    const char* pszDefault;  // text options
};

// Every option ReadAllOptions reads, in its order.
extern const CPre7OptionInfo kPre7Options[];
extern const int32_t kPre7OptionCount;
// The default of option 107: a placeholder gateway address.
inline constexpr char kPre7DefaultHyperlinkUrl[] = "http://xxx.xxx.xxx.xxx/scripts/nbcgi.exe";

// The generic options layout, without a ProjectID column.
struct CPre7DbOptionsDesc {
    static constexpr char kTableName[] = "NBDBOPTN";
    enum Column { idRecord, OptDesc, OptValue, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"OptDesc", 'C', 32, 0}, {"OptValue", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

class CCbDbPre7TblNimbraDbOptions : public CCbDbTblOptionsGeneric {
public:
    CCbDbPre7TblNimbraDbOptions();

    // The generic options Initialize under "NBDBOPTN".
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    // Always true: a missing or unreadable option takes its default.
    bool ReadAllOptions(CNBDbOptions& options);

    // The old auto-assignment defaults: options 6 (16-bit) and 7 (32-bit),
    // 40 to 53 alternately 16-bit (even) and 32-bit (odd), all default 0.
    int16_t GetAutoAssignKind(int32_t number) { return GetOptionShort(number, 0); }
    int32_t GetAutoAssignUser(int32_t number) { return GetOptionLong(number, 0); }
    bool GetOption25() { return GetOptionLogical(25, false); }
    // Read by the e-mail template conversion.
    bool GetOption64() { return GetOptionLogical(64, true); }

    static constexpr CTableDesc kDesc = MakeTableDesc<CPre7DbOptionsDesc>();
};
