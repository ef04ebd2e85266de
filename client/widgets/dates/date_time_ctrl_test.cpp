/*
 * Exercises the date pickers as their owner and user do: a mode and a value go in through the
 * public setters, clicks or a key press stand in for the user, and the shown text, the check box
 * and the values read back are compared. Pattern tests come first, then the base picker, then the
 * custom-field one with its own not-set flag. Tests build real widgets, so they need a running
 * QApplication, which is not created here. Expected formats come from the system locale at run
 * time, while the UTC tests fix the time zone for their own scope.
 */
#include "client/widgets/dates/date_time_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include "common/time/time_zone_test_support.h"

namespace nb_date_time_ctrl_test {

// Compared with what GetDisplayText returns, so it must match the control's own text letter for
// letter.
const QString kNotSet = QStringLiteral("<not set>");

CHVDateTime Utc(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
                int16_t second) {
    CHVDateTime value;
    value.SetDateTime(year, month, day, hour, minute, second);
    return value;
}

// Takes the base type so that dates and date-times go through one comparison. The set flag is
// compared too, so a set and an unset value differ even if their stored numbers agree.
bool Same(const CHVBaseDateTime& a, const CHVBaseDateTime& b) {
    return a.IsSet() == b.IsSet() && a.GetValue() == b.GetValue();
}

// Counts the user-change signal.
struct ChangeCount {
    // The lambda keeps this object's address, so a counter must stay where it was built for as
    // long as the picker may emit.
    explicit ChangeCount(CHVDateTimeCtrl& picker) {
        QObject::connect(&picker, &CHVDateTimeCtrl::dateTimeChanged, [this] { ++m_nCount; });
    }
    int m_nCount = 0;
};

TEST(PickerPatterns, LocalePatternsBecomePickerPatterns) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // Each row isolates one rewrite: long names cut to three letters, a two-digit year widened at
    // either end of the pattern, and a four-digit year left as it is rather than widened again.
    const Case dates[] = {
        {"dddd, MMMM d, yyyy", "ddd, MMM d, yyyy"},
        {"M/d/yy", "M/d/yyyy"},
        {"yy. M. d.", "yyyy. M. d."},
        {"yyyy-MM-dd", "yyyy-MM-dd"},
        // Quoted text is text.
        {"d 'MMMM yy' MMMM yy", "d 'MMMM yy' MMM yyyy"},
    };
    for (const Case& c : dates) {
        EXPECT_EQ(NBPickerDatePattern(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
            << c.pattern;
    }
    // The zone letters go together with the blank or brackets around them, so "H:mm:ss (t)" ends
    // as "H:mm:ss" with no empty pair left over. The t inside the quoted 'at' is text and must
    // survive.
    const Case times[] = {
        {"h:mm:ss AP t", "h:mm:ss AP"}, {"t HH:mm:ss", "HH:mm:ss"},   {"H:mm:ss (t)", "H:mm:ss"},
        {"HH:mm:ss tttt", "HH:mm:ss"},  {"HH 'at' mm", "HH 'at' mm"}, {"HH:mm", "HH:mm"},
    };
    for (const Case& c : times) {
        EXPECT_EQ(NBPickerTimePattern(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
            << c.pattern;
    }
    // These go through the locale itself, so they rest on Qt's locale data as well as on the
    // rewriting.
    const CNBPickerPatterns american = NBPickerPatterns(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(american.strDate, QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(american.strTime, QStringLiteral("h:mm:ss AP"));
    const CNBPickerPatterns german = NBPickerPatterns(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(german.strDate, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(german.strTime, QStringLiteral("HH:mm:ss"));
}

TEST(DateTimeCtrl, ModeChoosesTheFormatAndOtherModesShowNotSet) {
    const CNBPickerPatterns patterns = NBPickerPatterns(QLocale::system());
    // SetDate puts the day at 00:00:00, so the time modes are expected to show midnight. 29
    // February also shows that a leap day passes through.
    const QDateTime shown(QDate(2004, 2, 29), QTime(0, 0), Qt::UTC);
    struct Case {
        int32_t mode;
        QString format;
    };
    // The modes are written as plain numbers, which pins the values of the constants too. An empty
    // format marks a mode that must end in "<not set>".
    const Case cases[] = {
        {1, patterns.strDate},
        {2, patterns.strTime},
        {3, patterns.strDate + u' ' + patterns.strTime},
        {0, QString()},
        {7, QString()},
    };
    for (const Case& c : cases) {
        CHVDateTimeCtrl picker;
        // The date is set before the mode, so the test shows that choosing a mode reformats a
        // value already held, and that modes 0 and 7 clear it from view.
        picker.SetDate(CHVDate(2004, 2, 29));
        picker.SetFormatMode(c.mode);
        EXPECT_EQ(picker.GetFormatMode(), c.mode);
        if (c.format.isEmpty()) {
            EXPECT_EQ(picker.GetDisplayText(), kNotSet) << c.mode;
            EXPECT_TRUE(picker.IsNotSet());
            EXPECT_FALSE(picker.GetDateValue().IsSet());
            continue;
        }
        EXPECT_EQ(picker.GetDateTimeEdit()->displayFormat(), c.format) << c.mode;
        // The expected text is built with the picker's own locale, because month and weekday names
        // would differ under another one.
        EXPECT_EQ(picker.GetDisplayText(), picker.locale().toString(shown, c.format)) << c.mode;
        EXPECT_TRUE(picker.GetCheckBox()->isChecked());
        EXPECT_TRUE(Same(picker.GetDateValue(), CHVDate(2004, 2, 29))) << c.mode;
    }
}

TEST(DateTimeCtrl, DatesRoundTripAcrossTheEditsRange) {
    // The first and last dates are the ends of the edit's range. 1700-03-01 follows 28 February
    // directly, as 1700 is no leap year in the Gregorian calendar, while 2004 has its 29th.
    const CHVDate dates[] = {CHVDate(100, 1, 1), CHVDate(1700, 3, 1), CHVDate(2004, 2, 29),
                             CHVDate(9999, 12, 31)};
    CHVDateTimeCtrl picker;
    picker.SetFormatMode(CHVDateTimeCtrl::kModeDate);
    for (const CHVDate& date : dates) {
        picker.SetDate(date);
        EXPECT_NE(picker.GetDisplayText(), kNotSet) << date.GetYear();
        EXPECT_FALSE(picker.IsNotSet());
        EXPECT_TRUE(Same(picker.GetDateValue(), date)) << date.GetYear();
    }
}

TEST(DateTimeCtrl, UnsetDateShowsNotSetAndReadsNothing) {
    CHVDateTimeCtrl picker;
    picker.SetFormatMode(CHVDateTimeCtrl::kModeDate);
    // A real date goes in first, so that the checks below would catch the old day still being
    // shown or read after the unset one.
    picker.SetDate(CHVDate(2004, 2, 29));
    picker.SetDate(CHVDate());
    EXPECT_EQ(picker.GetDisplayText(), kNotSet);
    EXPECT_FALSE(picker.GetCheckBox()->isChecked());
    EXPECT_TRUE(picker.GetNotSetField()->isReadOnly());
    EXPECT_FALSE(picker.GetDateValue().IsSet());
    // A recognisable date goes in, because GetDate must leave its argument alone when there is
    // nothing to read.
    CHVDate untouched(1999, 1, 2);
    picker.GetDate(untouched);
    EXPECT_TRUE(Same(untouched, CHVDate(1999, 1, 2)));
}

TEST(DateTimeCtrl, OwnerRuleFollowsTheUsersTickAndUntick) {
    CHVDateTimeCtrl picker;
    ChangeCount changes(picker);
    picker.SetFormatMode(CHVDateTimeCtrl::kModeDate);
    picker.SetDate(CHVDate(2004, 2, 29));
    picker.ShowNotSet();
    EXPECT_EQ(changes.m_nCount, 0) << "the owner's own calls are no change";

    // click() toggles the box and emits its signals as a mouse click would, so the change is
    // counted, unlike the owner's calls above.
    picker.GetCheckBox()->click();
    EXPECT_EQ(changes.m_nCount, 1);
    EXPECT_EQ(picker.GetDisplayText(), kNotSet) << "until the owner sets the mode again";
    picker.ApplyChangeRule(CHVDateTimeCtrl::kModeDate);
    EXPECT_FALSE(picker.IsNotSet());
    EXPECT_NE(picker.GetDisplayText(), kNotSet);
    // The test does not presume which day the tick brings back. It takes the day the edit shows
    // and requires the picker to read the same one.
    const QDate shown = picker.GetDateTimeEdit()->date();
    EXPECT_TRUE(Same(picker.GetDateValue(), CHVDate(static_cast<int16_t>(shown.year()),
                                                    static_cast<int16_t>(shown.month()),
                                                    static_cast<int16_t>(shown.day()))));

    // The box is now cleared, so the same ApplyChangeRule call takes its other branch and shows
    // "<not set>" instead of setting the mode.
    picker.GetCheckBox()->click();
    EXPECT_EQ(changes.m_nCount, 2);
    picker.ApplyChangeRule(CHVDateTimeCtrl::kModeDate);
    EXPECT_EQ(picker.GetDisplayText(), kNotSet);
    EXPECT_FALSE(picker.GetDateValue().IsSet());
}

TEST(DateTimeCtrl, YearBeforeOneHundredIsKeptUntilTheUserChangesThePicker) {
    CHVDateTimeCtrl picker;
    picker.SetFormatMode(CHVDateTimeCtrl::kModeDate);
    picker.SetDate(CHVDate(50, 6, 1));
    EXPECT_EQ(picker.GetDisplayText(), kNotSet);
    EXPECT_TRUE(picker.IsNotSet());
    // IsNotSet follows the box while reading follows the kept value, so a picker can be "not set"
    // and still return a date.
    EXPECT_TRUE(Same(picker.GetDateValue(), CHVDate(50, 6, 1)));
    // The owner's next showing sets the mode first; the value stays.
    picker.SetFormatMode(CHVDateTimeCtrl::kModeDate);
    EXPECT_TRUE(Same(picker.GetDateValue(), CHVDate(50, 6, 1)));

    // The click counts as the user's change and drops the kept year 50. What is read afterwards
    // comes from the edit, whose range starts at year 100.
    picker.GetCheckBox()->click();
    picker.ApplyChangeRule(CHVDateTimeCtrl::kModeDate);
    const CHVDate after = picker.GetDateValue();
    EXPECT_TRUE(after.IsSet());
    EXPECT_GE(after.GetYear(), 100);
}

TEST(DateTimeCtrl, TypingInTheEditIsAChange) {
    CHVDateTimeCtrl picker;
    ChangeCount changes(picker);
    picker.SetFormatMode(CHVDateTimeCtrl::kModeDate);
    picker.SetDate(CHVDate(2004, 2, 28));
    // Up steps the section the cursor is in, and which one that is depends on the locale's order.
    // Day, month or year, the step moves away from 2004-02-28, so the test asks only for a
    // different date and a single signal.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(picker.GetDateTimeEdit(), &up);
    EXPECT_EQ(changes.m_nCount, 1);
    EXPECT_FALSE(Same(picker.GetDateValue(), CHVDate(2004, 2, 28)));
}

// The parts are placed by hand; a row layout of the same parts is the
// measure: the same hints, and the same places at any size.
TEST(DateTimeCtrl, PartsStandWhereARowLayoutPutsThem) {
    struct Form {
        const char* name;
        int32_t mode;  // 0: "<not set>"
    };
    const Form forms[] = {{"date", CHVDateTimeCtrl::kModeDate},
                          {"time", CHVDateTimeCtrl::kModeTime},
                          {"date-time", CHVDateTimeCtrl::kModeDateTime},
                          {"not set", 0}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        QWidget window;
        auto* picker = new CHVDateTimeCtrl(&window);
        picker->SetFormatMode(form.mode);

        // The same parts in a row layout.
        auto* row = new QWidget(&window);
        auto* check = new QCheckBox(row);
        auto* edit = new QDateTimeEdit(row);
        auto* notSet = new QLineEdit(kNotSet, row);
        notSet->setReadOnly(true);
        // The edit's size hint depends on its range, its format and the popup button, so the
        // reference edit must copy these from the picker's or the hints would differ for reasons
        // other than placement.
        edit->setTimeSpec(Qt::UTC);
        edit->setDateTimeRange(QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC),
                               QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(picker->GetDateTimeEdit()->displayFormat());
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        layout->addWidget(check);
        layout->addWidget(edit, 1);
        layout->addWidget(notSet, 1);
        // A box layout skips hidden widgets and the spacing beside them, so just the part that
        // matches the mode takes room.
        edit->setVisible(form.mode != 0);
        notSet->setVisible(form.mode == 0);
        window.show();
        // Layout requests are posted events. Delivering them here settles both widgets before they
        // are measured.
        QCoreApplication::sendPostedEvents();

        EXPECT_EQ(picker->sizeHint(), row->sizeHint());
        EXPECT_EQ(picker->minimumSizeHint(), row->minimumSizeHint());
        EXPECT_EQ(picker->minimumSize(), row->minimumSize());
        const int hintWidth = row->sizeHint().width();
        const int leastWidth = row->minimumSizeHint().width();
        // The widths run from ample room through an exact fit to less than the minimum hint and
        // nothing at all, where a layout shares out the shortage by rules of its own. The row is a
        // child widget, so its layout does not stop it from shrinking that far.
        for (const int width : {400, hintWidth + 1, hintWidth, hintWidth - 7, leastWidth,
                                leastWidth - 1, leastWidth - 13, 30, 0}) {
            for (const int height : {20, 40}) {
                SCOPED_TRACE(testing::Message() << width << " x " << height);
                picker->resize(width, height);
                row->resize(width, height);
                layout->activate();
                EXPECT_EQ(picker->GetCheckBox()->geometry(), check->geometry());
                // The hidden part is not compared, as the layout leaves its geometry as it was.
                if (form.mode != 0) {
                    EXPECT_EQ(picker->GetDateTimeEdit()->geometry(), edit->geometry());
                } else {
                    EXPECT_EQ(picker->GetNotSetField()->geometry(), notSet->geometry());
                }
            }
        }
    }
    // Switching between the edit and "<not set>" places the one shown.
    QWidget window;
    auto* picker = new CHVDateTimeCtrl(&window);
    picker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
    window.show();
    picker->resize(300, 20);
    const QSize dateHint = picker->sizeHint();
    picker->ShowNotSet();
    // QRect::right() is left + width - 1, so a part reaching the edge of a 300 px picker ends at
    // 299.
    EXPECT_EQ(picker->GetNotSetField()->geometry().right(), 299);
    EXPECT_NE(picker->sizeHint(), dateHint);
    picker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
    EXPECT_EQ(picker->GetDateTimeEdit()->geometry().right(), 299);
    EXPECT_EQ(picker->sizeHint(), dateHint);
}

TEST(CustDateTimeCtrl, NotSetStaysUntilTheOwnerClearsIt) {
    CHVCustDateTimeCtrl picker;
    picker.SetFormatMode(CHVDateTimeCtrl::kModeDate);
    picker.ShowNotSet();
    EXPECT_TRUE(picker.m_bNotSet);

    // With the flag up, neither a set date nor a new mode brings the display back. The mode is
    // still recorded for later.
    picker.SetCustomDate(CHVDate(2004, 2, 29));
    picker.SetFormatMode(CHVDateTimeCtrl::kModeDateTime);
    EXPECT_EQ(picker.GetFormatMode(), CHVDateTimeCtrl::kModeDateTime);
    EXPECT_EQ(picker.GetDisplayText(), kNotSet);
    picker.GetCheckBox()->click();
    // An assertion that stops the test, since the next checks mean something only with the box
    // ticked: the base class would then call the picker set, and the flag must overrule it.
    ASSERT_TRUE(picker.GetCheckBox()->isChecked());
    EXPECT_TRUE(picker.IsNotSet());
    CHVDate date(1999, 1, 2);
    EXPECT_FALSE(picker.GetCustomDate(date));
    EXPECT_TRUE(Same(date, CHVDate(1999, 1, 2)));
    CHVDateTime value;
    EXPECT_FALSE(picker.GetCustomDateTime(value));

    // The flag has to fall before the mode is set. In the other order SetFormatMode would still
    // find it up and leave "<not set>" in place.
    picker.m_bNotSet = false;
    picker.SetFormatMode(picker.GetFormatMode());
    EXPECT_NE(picker.GetDisplayText(), kNotSet);
    EXPECT_TRUE(picker.GetCustomDate(date));
}

TEST(CustDateTimeCtrl, UnsetValuesChangeNothing) {
    CHVCustDateTimeCtrl picker;
    picker.SetFormatMode(CHVDateTimeCtrl::kModeDate);
    picker.SetCustomDate(CHVDate(2004, 2, 29));
    const QString shown = picker.GetDisplayText();
    // Unlike SetDate, which turns an unset date into "<not set>", the custom setters ignore it, so
    // the earlier day stays both shown and readable.
    picker.SetCustomDate(CHVDate());
    EXPECT_FALSE(picker.SetCustomDateTime(CHVDateTime()));
    EXPECT_EQ(picker.GetDisplayText(), shown);
    CHVDate date;
    EXPECT_TRUE(picker.GetCustomDate(date));
    EXPECT_TRUE(Same(date, CHVDate(2004, 2, 29)));
    EXPECT_FALSE(picker.m_bNotSet);
}

TEST(CustDateTimeCtrl, UtcValuesShowAsBerlinTimeAndComeBackUnchanged) {
    const CNBScopedTimeZone berlin("Europe/Berlin");
    struct Case {
        CHVDateTime utc;
        QDateTime local;
        // The local time occurs twice; read from the edit it is standard time.
        bool twice;
    };
    // Berlin is two hours ahead of UTC in summer and one in winter. The second row therefore
    // crosses midnight, from 23:30 on the 15th to 00:30 on the 16th. The third lies in the
    // repeated hour: 00:30 and 01:30 UTC both show as 02:30. The local times carry Qt::UTC only as
    // a label that keeps Qt from converting them again.
    const Case cases[] = {
        {Utc(2026, 7, 1, 10, 20, 30), QDateTime(QDate(2026, 7, 1), QTime(12, 20, 30), Qt::UTC),
         false},
        {Utc(2026, 1, 15, 23, 30, 0), QDateTime(QDate(2026, 1, 16), QTime(0, 30, 0), Qt::UTC),
         false},
        {Utc(2026, 10, 25, 0, 30, 0), QDateTime(QDate(2026, 10, 25), QTime(2, 30, 0), Qt::UTC),
         true},
    };
    for (const Case& c : cases) {
        CHVCustDateTimeCtrl picker;
        picker.SetFormatMode(CHVDateTimeCtrl::kModeDateTime);
        EXPECT_TRUE(picker.SetCustomDateTime(c.utc));
        EXPECT_EQ(picker.GetDateTimeEdit()->dateTime(), c.local) << qPrintable(c.local.toString());
        CHVDateTime back;
        EXPECT_TRUE(picker.GetCustomDateTime(back));
        EXPECT_TRUE(Same(back, c.utc)) << qPrintable(c.local.toString());
        CHVDate day;
        EXPECT_TRUE(picker.GetCustomDate(day));
        // The date alone is the local day, so the January row gives 16 although its UTC day is 15.
        EXPECT_EQ(day.GetDay(), c.local.date().day());

        // Once the user has been at the box the edit's local time is read.
        picker.GetCheckBox()->click();
        picker.GetCheckBox()->click();
        EXPECT_TRUE(picker.GetCustomDateTime(back));
        CHVDateTime expected = c.utc;
        // 02:30 read as standard time is 01:30 UTC, one hour after the 00:30 that was given.
        if (c.twice) {
            expected.AddHours(1);
        }
        EXPECT_TRUE(Same(back, expected)) << qPrintable(c.local.toString());
    }
}

TEST(CustDateTimeCtrl, ValuesBeforeYearOneHundredComeBackUnchanged) {
    const CNBScopedTimeZone berlin("Europe/Berlin");
    CHVCustDateTimeCtrl picker;
    picker.SetFormatMode(CHVDateTimeCtrl::kModeDateTime);

    picker.SetCustomDate(CHVDate(50, 6, 1));
    EXPECT_EQ(picker.GetDisplayText(), kNotSet);
    CHVDate date;
    EXPECT_TRUE(picker.GetCustomDate(date));
    EXPECT_TRUE(Same(date, CHVDate(50, 6, 1)));

    const CHVDateTime old = Utc(50, 6, 1, 12, 0, 0);
    EXPECT_TRUE(picker.SetCustomDateTime(old));
    EXPECT_EQ(picker.GetDisplayText(), kNotSet);
    CHVDateTime back;
    EXPECT_TRUE(picker.GetCustomDateTime(back));
    EXPECT_TRUE(Same(back, old));
    // The "<not set>" text came from values the edit cannot show, not from the flag, which is why
    // the getters above still succeed.
    EXPECT_FALSE(picker.m_bNotSet);

    // Made local, the last second of the range passes the edit's end.
    const CHVDateTime last = Utc(9999, 12, 31, 23, 59, 59);
    // One hour ahead, this is 00:59:59 on 1 January of the year 10000.
    EXPECT_TRUE(picker.SetCustomDateTime(last));
    EXPECT_EQ(picker.GetDisplayText(), kNotSet);
    EXPECT_TRUE(picker.GetCustomDateTime(back));
    EXPECT_TRUE(Same(back, last));
}

}  // namespace nb_date_time_ctrl_test
