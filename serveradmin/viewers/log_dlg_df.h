#pragma once
// CLogDlgDF: asks the log viewer's Delete by Date for the day up to which
// log entries are deleted. OK takes a date in the short-date form and ends
// with the last second of that day in local time (as a UTC value); a text
// that is no date is refused and the dialog stays open.
//
//     CLogDlgDF ask(this);
//     if (ask.DoModal() == kIdOk) { request.m_limit = ask.GetDate(); }

#include <cstdint>

#include <QDialog>

#include "common/time/date_time.h"

class CNBEdit;
class QPushButton;

class CLogDlgDF : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdPrompt = 1055;
    static constexpr int32_t kIdDateLabel = 1057;
    static constexpr int32_t kIdDate = 1056;
    static constexpr int32_t kIdOk = 1138;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kTitle[] = "Delete Log Entries";
    static constexpr char kPrompt[] =
        "Please enter the date to start deleting log entries from.  All log entries with dates "
        "prior to and including this date will be deleted.";
    static constexpr char kInvalidDate[] = "The date entered was not a valid entry.";
    static constexpr char kHelpPage[] = "View_log.html";

    explicit CLogDlgDF(QWidget* parent);

    // Nothing to load: runs the dialog; 1 OK, 2 Cancel.
    int32_t DoModal();
    void OnOK();

    // What OK found.
    const CHVDateTime& GetDate() const { return m_date; }
    // 23:59:59 local time of the day the text names, as UTC; unset and
    // false for a text that names no date. Taken through the local clock,
    // not as midnight plus a day, so a day the clocks change on ends at its
    // own last second.
    static bool LastSecondOfDay(const char* text, CHVDateTime& limit);

private:
    CNBEdit* m_pDate;
    QPushButton* m_pOk;
    CHVDateTime m_date;
};
