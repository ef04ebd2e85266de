// Screenshots of the date pickers.

#include <QDateTimeEdit>
#include <QTime>

#include "client/gallery/shot_registry.h"
#include "client/widgets/dates/date_time_ctrl.h"

namespace nb_dates_shots {

enum class Value { kDate, kDateTime, kNotSet, kDisabled };

NBShotWidget Picker(Value value) {
    // The mode goes first because SetDate keeps the present format, and an unset date then
    // switches the display to "<not set>".
    auto* picker = new CHVDateTimeCtrl;
    const bool withTime = value == Value::kDateTime;
    picker->SetFormatMode(withTime ? CHVDateTimeCtrl::kModeDateTime : CHVDateTimeCtrl::kModeDate);
    if (value == Value::kNotSet) {
        picker->SetDate(CHVDate());
    } else {
        picker->SetDate(CHVDate(2024, 3, 14));
    }
    if (withTime) {
        // As if the person had picked the time.
        picker->GetDateTimeEdit()->setTime(QTime(14, 30, 0));
    }
    picker->setEnabled(value != Value::kDisabled);
    return NBShotPanel(picker, QSize(withTime ? 260 : 200, 44));
}

// A custom field's picker holding a date, not set by its flag.
NBShotWidget CustomNotSet() {
    auto* picker = new CHVCustDateTimeCtrl;
    picker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
    picker->SetCustomDate(CHVDate(2024, 3, 14));
    // Raising the flag is a plain field write and redraws nothing. The repeated SetFormatMode
    // below makes the picker show "<not set>" although it was given a date.
    picker->m_bNotSet = true;
    picker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
    return NBShotPanel(picker, QSize(200, 44));
}

// The registrars are built during static initialisation, so they take functions and no widget is
// made at that point.
const NBShotRegistrar kDate("widgets", "CHVDateTimeCtrl", "date",
                            [] { return Picker(Value::kDate); });
const NBShotRegistrar kDateTime("widgets", "CHVDateTimeCtrl", "date-time",
                                [] { return Picker(Value::kDateTime); });
const NBShotRegistrar kNotSet("widgets", "CHVDateTimeCtrl", "not-set",
                              [] { return Picker(Value::kNotSet); });
const NBShotRegistrar kDisabled("widgets", "CHVDateTimeCtrl", "disabled",
                                [] { return Picker(Value::kDisabled); });
const NBShotRegistrar kCustomNotSet("widgets", "CHVCustDateTimeCtrl", "not-set", CustomNotSet);

}  // namespace nb_dates_shots
