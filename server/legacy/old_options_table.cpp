/*
 * Reads the options of an old project into the current options object, driven by one table of
 * option numbers, kinds and defaults. The one-line builders make the table's entries, and
 * ReadAllOptions walks them in order, picks the typed getter for each kind and stores the result
 * in the matching current member. The table must therefore agree with both the switch in
 * ReadAllOptions and the kinds enum. Initialize and OpenTable come before reading if the rows are
 * to be seen; otherwise the defaults apply.
 */
#include "server/legacy/old_options_table.h"

#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "model/options/db_options.h"
#include "serverbase/tables/db_options_tables.h"

namespace nb_old_options_table {

using Kind = NBPre7OptionKind;

// Keeps the flag as 1 or 0 in nDefault, which ReadAllOptions turns back with a test against 0.
constexpr CPre7OptionInfo L(int32_t number, bool value) {
    return {number, Kind::kLogical, value ? 1 : 0, nullptr};
}
// The value must fit 16 bits, because ReadAllOptions narrows it to int16_t before use.
constexpr CPre7OptionInfo S(int32_t number, int32_t value) {
    return {number, Kind::kShort, value, nullptr};
}
constexpr CPre7OptionInfo I(int32_t number, int32_t value) {
    return {number, Kind::kLong, value, nullptr};
}
constexpr CPre7OptionInfo T(int32_t number, const char* value) {
    return {number, Kind::kText, 0, value};
}
// Carries no default of its own: ReadAllOptions supplies the current moment.
constexpr CPre7OptionInfo D(int32_t number) {
    return {number, Kind::kDateTime, 0, nullptr};
}
// Carries no default either: ReadAllOptions passes an empty text, which gives an empty list.
constexpr CPre7OptionInfo A(int32_t number) {
    return {number, Kind::kIdList, 0, nullptr};
}

}  // namespace nb_old_options_table

namespace {
using namespace nb_old_options_table;
}  // namespace

// The order is not numeric (38 comes before 32, and 25 to 27 follow 63), and the unit test
// compares it entry by entry, so an added, moved or changed entry needs the same edit there. The
// password entry is spelled out because it has no builder.
const CPre7OptionInfo kPre7Options[] = {
    T(1, ""),
    T(2, ""),
    D(3),
    T(4, "postrill.htm"),
    L(10, true),
    L(11, false),
    T(12, ""),
    T(13, ""),
    T(14, ""),
    S(15, 10),
    L(16, true),
    L(17, true),
    S(18, 9),
    S(20, 1),
    L(22, true),
    L(23, true),
    T(24, ""),
    L(28, true),
    L(29, true),
    L(30, true),
    L(31, true),
    L(38, true),
    I(32, 1),
    S(33, 128),
    I(34, 1),
    L(35, false),
    L(36, true),
    L(37, true),
    S(54, 0),
    L(55, true),
    L(56, false),
    S(57, 0),
    T(58, ""),
    L(59, false),
    T(60, ""),
    I(61, 0),
    I(62, 0),
    {63, Kind::kPassword, 0, ""},
    L(25, false),
    L(26, false),
    L(27, false),
    L(64, true),
    S(65, 0),
    T(66, "Nimbra"),
    L(67, false),
    L(68, false),
    A(69),
    L(70, false),
    S(71, 3),
    L(72, false),
    L(73, true),
    L(74, false),
    L(75, true),
    S(76, 2),
    S(77, 0),
    L(84, true),
    L(115, false),
    L(85, false),
    L(86, false),
    S(87, 1),
    S(88, 20),
    L(89, true),
    I(90, 3),
    I(91, 1),
    I(92, 1),
    I(93, 7),
    I(94, 3),
    A(95),
    A(96),
    L(97, false),
    I(98, 1),
    L(99, false),
    L(100, true),
    L(101, false),
    S(102, 3),
    L(103, false),
    I(104, 3),
    L(114, false),
    D(105),
    L(106, false),
    T(107, kPre7DefaultHyperlinkUrl),
    L(108, true),
    L(109, true),
    L(110, false),
    L(111, false),
    I(112, 1),
    I(113, 0),
    L(116, false),
};
// The header declares the array without a bound, so code elsewhere cannot take its size and needs
// this count.
const int32_t kPre7OptionCount = static_cast<int32_t>(std::size(kPre7Options));

CCbDbPre7TblNimbraDbOptions::CCbDbPre7TblNimbraDbOptions() : CCbDbTblOptionsGeneric(kDesc) {}

bool CCbDbPre7TblNimbraDbOptions::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblOptionsGeneric::Initialize(manager);
}

// A missing row still writes its default, so whatever the caller had in these members is replaced.
// For option 32, a row "1234" stores 1234 and no row stores 1.
bool CCbDbPre7TblNimbraDbOptions::ReadAllOptions(CNBDbOptions& options) {
    // Taken once before the loop, so both date options, 3 and 105, fall back to the same moment.
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    for (const CPre7OptionInfo& option : kPre7Options) {
        // Options the current project has no member for (25-27, 64, 73) are
        // read by their accessors only.
        const CNBDbOptionInfo* info = FindDbOptionById(option.nNumber);
        // kOptProjectName only fills the variable when there is no current member. Each use of
        // member below is guarded by info, so the project name is not overwritten by such an
        // option.
        const auto member =
            info != nullptr ? static_cast<NBDbOptionMember>(info->nMember) : kOptProjectName;
        CNBString text;
        switch (option.eKind) {
            case Kind::kLogical: {
                const bool flag = GetOptionLogical(option.nNumber, option.nDefault != 0);
                if (info != nullptr) {
                    options.SetFlag(member, flag);
                }
                break;
            }
            case Kind::kShort: {
                const int16_t value =
                    GetOptionShort(option.nNumber, static_cast<int16_t>(option.nDefault));
                if (info != nullptr) {
                    options.SetNumber(member, value);
                }
                break;
            }
            case Kind::kLong: {
                const int32_t value = GetOptionLong(option.nNumber, option.nDefault);
                if (info != nullptr) {
                    options.SetNumber(member, value);
                }
                break;
            }
            case Kind::kText:
                GetOptionString(option.nNumber, option.pszDefault, text);
                if (info != nullptr) {
                    options.SetText(member, text.GetText());
                }
                break;
            case Kind::kPassword:
                // The strength is looked up by option number and has to go along with the read for
                // the text to be unscrambled.
                GetOptionUnscrambled(option.nNumber, option.pszDefault, text,
                                     GetDbOptionStrength(option.nNumber));
                if (info != nullptr) {
                    options.SetText(member, text.GetText());
                }
                break;
            case Kind::kDateTime: {
                CHVDateTime when;
                GetOptionDateTime(option.nNumber, when, now);
                if (info != nullptr) {
                    options.SetDate(member, when);
                }
                break;
            }
            case Kind::kIdList: {
                // Lists do not go through info: the number alone picks the setter, and release()
                // hands the array over. A new id-list entry would fall into the last branch and
                // replace the estimated-hours list unless it gets a branch of its own.
                std::unique_ptr<CAdvDynamicArray> ids = NewIDArrayFromOption(option.nNumber, "");
                if (option.nNumber == kDbOptionHidePostrillFieldRel) {
                    options.SetHidePostrillFieldReltnList(ids.release());
                } else if (option.nNumber == kDbOptionActualHoursFields) {
                    options.SetActualHoursFieldsList(ids.release());
                } else {
                    options.SetEstimatedHoursFieldsList(ids.release());
                }
                break;
            }
        }
        // The two Fenlark folders are fixed, whatever the old rows hold.
        if (option.nNumber == 18) {
            options.SetText(kOptFenlarkInDirectory, kFenlarkInDirectory);
        } else if (option.nNumber == 20) {
            options.SetText(kOptFenlarkMoveDirectory, kFenlarkMoveDirectory);
        }
    }
    return true;
}
