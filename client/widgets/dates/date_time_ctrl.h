#pragma once
// The date pickers of record windows, filters and custom fields: a check box
// and a date/time edit in the user's locale, or the text "<not set>" for a
// value without a date.
//
//     m_due.SetFormatMode(CHVDateTimeCtrl::kModeDate);       // once, after creating
//     if (m_due.IsNotSet()) m_due.SetFormatMode(CHVDateTimeCtrl::kModeDate);
//     m_due.SetDate(record.m_dueDate);                        // unset: "<not set>"
//     connect(&m_due, &CHVDateTimeCtrl::dateTimeChanged, this,
//             [this] { m_due.ApplyChangeRule(CHVDateTimeCtrl::kModeDate); });
//     CHVDate due = m_due.GetDateValue();                     // unset when not set
//
// The edit runs from 0100-01-01 to 9999-12-31 23:59:59. A value it cannot
// show (before year 100, or past the end once made local) shows "<not set>"
// with the box cleared, but the control keeps it and hands it back unchanged
// until the user changes the picker, so nothing read and written back is lost.

#include <cstdint>

#include <QString>
#include <QWidget>

#include "client/widgets/layout/nb_location.h"
#include "common/time/date_time.h"

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QLocale;

// The display patterns a picker takes from a locale (Qt's pattern letters).
struct CNBPickerPatterns {
    QString strDate;
    QString strTime;
};
// The locale's short date pattern with full month and weekday names
// shortened and a two-digit year widened (an edited two-digit year loses its
// century), and its long time pattern without the time-zone section.
CNBPickerPatterns NBPickerPatterns(const QLocale& locale);
QString NBPickerDatePattern(const QString& shortDatePattern);
QString NBPickerTimePattern(const QString& longTimePattern);

class CHVDateTimeCtrl : public QWidget, public CNBLocation {
    Q_OBJECT

public:
    static constexpr int32_t kModeDate = 1;
    static constexpr int32_t kModeTime = 2;
    static constexpr int32_t kModeDateTime = 3;

    explicit CHVDateTimeCtrl(QWidget* parent = nullptr);
    ~CHVDateTimeCtrl() override;

    // Records the mode and shows the value by it: the system locale's date,
    // its time, or both with one blank between; any other mode ShowNotSet.
    virtual void SetFormatMode(int32_t mode);
    virtual int32_t GetFormatMode() const { return m_nFormatMode; }
    // True while the check box is cleared.
    virtual bool IsNotSet() const;
    // Clears the box and shows "<not set>" until a mode is set again.
    virtual void ShowNotSet();
    // Leaves the date alone when the picker is not set (callers pass an
    // unset one); a kept value comes back as it was given.
    virtual void GetDate(CHVDate& date) const;
    virtual CHVDate GetDateValue() const;
    // The date at 00:00:00 with the box ticked, without time-zone change; an
    // unset date ShowNotSet. The display keeps its present format.
    virtual void SetDate(const CHVDate& date);

    // The owner's answer to dateTimeChanged: "<not set>" when the box was
    // cleared, else the field's mode again.
    void ApplyChangeRule(int32_t mode);

    QCheckBox* GetCheckBox() const { return m_pCheck; }
    QDateTimeEdit* GetDateTimeEdit() const { return m_pEdit; }
    // The read-only "<not set>" that stands in the edit's place.
    QLineEdit* GetNotSetField() const { return m_pNotSet; }
    // What the field shows: "<not set>" or the edit's text.
    QString GetDisplayText() const;

    // What a box layout of the box and the shown value (2 px apart) would
    // give; the parts are placed by hand, as a layout costs on every resize.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user ticked or cleared the box or changed the date or time.
    void dateTimeChanged();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Shows a local date and time with the box ticked, or keeps a value the
    // edit cannot show (local unset or before year 100) with the box cleared;
    // utc is what the owner gave when it gave a date-time, handed back until
    // the user changes the picker (a local time of the hour that occurs twice
    // in autumn would otherwise read back an hour off). False only when the
    // edit refused the value.
    bool PutLocal(const CHVBaseDateTime& local, const CHVDateTime& utc);
    // The date the picker holds (a kept one included); false when not set.
    bool ReadDate(CHVDate& date) const;
    // The same for a date-time, turned from local time to UTC.
    bool ReadDateTime(CHVDateTime& value) const;

    int32_t m_nFormatMode = 0;

private:
    void OnUserChange();
    void SetChecked(bool checked);
    void ShowState();
    // The widths a row layout gives the box, the edit and "<not set>".
    void PlaceParts();
    QSize PartsSize(bool least) const;

    QCheckBox* m_pCheck = nullptr;
    QDateTimeEdit* m_pEdit = nullptr;
    QLineEdit* m_pNotSet = nullptr;
    // Showing "<not set>" as its format.
    bool m_bLiteral = false;
    // A value the edit cannot show, in its local form.
    CHVBaseDateTime m_keptLocal;
    // The date-time the owner gave, while the user has not changed it.
    CHVDateTime m_givenUtc;
};

// For custom-field values: a not-set state of its own that only the owner's
// clearing of m_bNotSet ends, and date-times read and written in UTC.
class CHVCustDateTimeCtrl : public CHVDateTimeCtrl {
    Q_OBJECT

public:
    explicit CHVCustDateTimeCtrl(QWidget* parent = nullptr);

    // While m_bNotSet the mode is recorded and "<not set>" stays.
    void SetFormatMode(int32_t mode) override;
    bool IsNotSet() const override;
    void ShowNotSet() override;

    // False, and the date left alone, when not set.
    virtual bool GetCustomDate(CHVDate& date) const;
    // An unset date changes nothing; a set one does not touch m_bNotSet.
    virtual void SetCustomDate(CHVDate date);
    // The picker's local date and time as UTC; false when not set.
    virtual bool GetCustomDateTime(CHVDateTime& value) const;
    // Shows the UTC value as local time; an unset value changes nothing and
    // answers false.
    virtual bool SetCustomDateTime(CHVDateTime value);

    // "<not set>" whatever the check box says; the owner clears it when the
    // user changed the picker, then sets the mode again.
    bool m_bNotSet = false;
};
