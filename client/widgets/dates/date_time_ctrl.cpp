/*
 * Implements a date and time picker built from a check box, a QDateTimeEdit and a read-only line
 * for the "not set" text, after two functions that derive its display patterns from the locale.
 * Values enter through PutLocal, which puts them in the edit or, if the edit cannot hold them,
 * keeps them in m_keptLocal, and remembers any UTC value in m_givenUtc. The readers prefer these
 * two remembered values to the edit, and OnUserChange drops both. ShowState turns this state into
 * visible parts, which PlaceParts lays out by hand. The derived picker puts its own m_bNotSet flag
 * in front of all this.
 */
#include "client/widgets/dates/date_time_ctrl.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLayoutItem>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const char kNotSetText[] = "<not set>";
// Between the box and the value.
constexpr int kPartGap = 2;
// The edit's own floor would be 1752; below 100 it cannot go at all.
constexpr int kFirstYear = 100;

// Calls edit(run) for each stretch of pattern letters outside quotes and
// copies quoted text ('' is a quote) unchanged.
template <class Edit>
QString EditUnquoted(const QString& pattern, Edit edit) {
    // For "d 'de' MMM" edit gets "d " and then " MMM", while 'de' goes through with its quotes.
    // After an unclosed quote the rest is copied unchanged.
    QString result;
    QString run;
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'') {
            if (!quoted) {
                // The run may be empty, for a pattern that starts with a quote or for a doubled
                // quote, which closes and reopens the quoting. The edit function must accept that.
                result += edit(run);
                run.clear();
            }
            quoted = !quoted;
            result += c;
        } else if (quoted) {
            result += c;
        } else {
            run += c;
        }
    }
    return result + edit(run);
}

// Labels the local fields as UTC without converting them, to match the edit's time spec. Seconds
// of day 3725 become 1:02:05.
QDateTime EditValueOf(const CHVBaseDateTime& local) {
    const int seconds = local.GetSecondsOfDay();
    return QDateTime(QDate(local.GetYear(), local.GetMonth(), local.GetDay()),
                     QTime(seconds / 3600, seconds / 60 % 60, seconds % 60), Qt::UTC);
}

}  // namespace

// Shortens full month and day names to their abbreviations and makes the year four digits: "dddd,
// d MMMM yy" becomes "ddd, d MMM yyyy".
QString NBPickerDatePattern(const QString& shortDatePattern) {
    bool fullYear = false;
    // This pass only looks, and its result is dropped. Quoted text can split the pattern into
    // several runs, so all must be searched for a full year before any is changed.
    EditUnquoted(shortDatePattern, [&](const QString& run) {
        fullYear = fullYear || run.contains(QStringLiteral("yyyy"));
        return run;
    });
    return EditUnquoted(shortDatePattern, [&](QString run) {
        run.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
        run.replace(QStringLiteral("dddd"), QStringLiteral("ddd"));
        if (!fullYear) {
            QString widened;
            for (qsizetype i = 0; i < run.size();) {
                // Takes the whole stretch of y letters at once, so "yy" gives one "yyyy" and not
                // two.
                qsizetype end = i;
                while (end < run.size() && run[end] == u'y') {
                    ++end;
                }
                if (end > i) {
                    widened += QStringLiteral("yyyy");
                    i = end;
                } else {
                    widened += run[i++];
                }
            }
            run = widened;
        }
        return run;
    });
}

// Removes the time zone, as the edit shows plain wall-clock time: "HH:mm:ss (t)" becomes
// "HH:mm:ss".
QString NBPickerTimePattern(const QString& longTimePattern) {
    // The zone letters, brackets round them, and the blanks before them
    // (after them when the zone leads).
    QString pattern = EditUnquoted(longTimePattern, [](QString run) {
        // Each round removes at least the letter it found, so the loop ends.
        for (qsizetype at = run.indexOf(u't'); at >= 0; at = run.indexOf(u't')) {
            qsizetype start = at;
            qsizetype end = at;
            while (end < run.size() && run[end] == u't') {
                ++end;
            }
            // Brackets go only as a pair directly round the zone letters; a single one stays.
            if (start > 0 && end < run.size() && QStringView(u"([").contains(run[start - 1]) &&
                QStringView(u")]").contains(run[end])) {
                --start;
                ++end;
            }
            while (start > 0 && run[start - 1].isSpace()) {
                --start;
            }
            if (start == 0) {
                while (end < run.size() && run[end].isSpace()) {
                    ++end;
                }
            }
            run.remove(start, end - start);
        }
        return run;
    });
    return pattern.trimmed();
}

// The date comes from the short format and the time from the long one, whose zone letters
// NBPickerTimePattern strips.
CNBPickerPatterns NBPickerPatterns(const QLocale& locale) {
    return {NBPickerDatePattern(locale.dateFormat(QLocale::ShortFormat)),
            NBPickerTimePattern(locale.timeFormat(QLocale::LongFormat))};
}

CHVDateTimeCtrl::CHVDateTimeCtrl(QWidget* parent)
    : QWidget(parent),
      m_pCheck(new QCheckBox(this)),
      m_pEdit(new QDateTimeEdit(this)),
      m_pNotSet(new QLineEdit(QString::fromLatin1(kNotSetText), this)) {
    // The parts are placed here: shown without a size of their own, Qt
    // would size each to its hint at once, fixing the edit's cached hint
    // before the owner sets the format.
    for (QWidget* part : {static_cast<QWidget*>(m_pCheck), static_cast<QWidget*>(m_pEdit),
                          static_cast<QWidget*>(m_pNotSet)}) {
        part->setAttribute(Qt::WA_Resized);
    }
    m_pNotSet->setReadOnly(true);
    m_pNotSet->setFocusPolicy(Qt::NoFocus);
    // The edit's value is the local wall-clock time as it is: no zone of
    // Qt's may move a time that does not exist or exists twice.
    m_pEdit->setTimeSpec(Qt::UTC);
    m_pEdit->setDateTimeRange(QDateTime(QDate(kFirstYear, 1, 1), QTime(0, 0), Qt::UTC),
                              QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    m_pEdit->setCalendarPopup(true);
    m_pEdit->setDisplayFormat(NBPickerPatterns(QLocale::system()).strDate);
    // The start value is set before the signals are connected, so building the control emits no
    // dateTimeChanged. Today's local date and time are labelled UTC, like every value in the edit.
    m_pEdit->setDateTime(QDateTime(QDate::currentDate(), QTime::currentTime(), Qt::UTC));
    m_pCheck->setChecked(true);
    connect(m_pCheck, &QCheckBox::clicked, this, &CHVDateTimeCtrl::OnUserChange);
    connect(m_pEdit, &QDateTimeEdit::dateTimeChanged, this, &CHVDateTimeCtrl::OnUserChange);
    ShowState();
}

CHVDateTimeCtrl::~CHVDateTimeCtrl() = default;

// Switches the edit to the pattern of the mode while keeping its value. A mode outside the three
// known ones is stored but shows the "not set" text and clears the value.
void CHVDateTimeCtrl::SetFormatMode(int32_t mode) {
    m_nFormatMode = mode;
    const CNBPickerPatterns patterns = NBPickerPatterns(QLocale::system());
    QString format;
    switch (GetFormatMode()) {
        case kModeDate:
            format = patterns.strDate;
            break;
        case kModeTime:
            format = patterns.strTime;
            break;
        case kModeDateTime:
            format = patterns.strDate + u' ' + patterns.strTime;
            break;
        default:
            ShowNotSet();
            return;
    }
    {
        // Setting the same format again parses it and lays the edit out anew.
        if (m_pEdit->displayFormat() != format) {
            // Changing the format can alter the edit's value, so it is saved and put back. The
            // signals are blocked because OnUserChange would otherwise forget the kept and the
            // given value.
            const QSignalBlocker blocker(m_pEdit);
            const QDateTime value = m_pEdit->dateTime();
            m_pEdit->setDisplayFormat(format);
            m_pEdit->setDateTime(value);
        }
    }
    // A known mode ends the literal text that ShowNotSet put up. PutLocal leaves this flag alone,
    // so a value given after ShowNotSet appears once a mode is set.
    m_bLiteral = false;
    ShowState();
}

// Follows the box alone. A value in m_keptLocal goes with a cleared box, so this is true then
// although ReadDate still delivers the date.
bool CHVDateTimeCtrl::IsNotSet() const {
    return !m_pCheck->isChecked();
}

// Both remembered values must go as well as the tick, since the readers look at them first and
// would still return the old value.
void CHVDateTimeCtrl::ShowNotSet() {
    m_keptLocal.Clear();
    m_givenUtc.Clear();
    SetChecked(false);
    m_bLiteral = true;
    ShowState();
}

// The result of ReadDate is dropped: with nothing set, date stays as the caller passed it, and
// GetDateValue returns a default CHVDate.
void CHVDateTimeCtrl::GetDate(CHVDate& date) const {
    ReadDate(date);
}

CHVDate CHVDateTimeCtrl::GetDateValue() const {
    CHVDate date;
    GetDate(date);
    return date;
}

void CHVDateTimeCtrl::SetDate(const CHVDate& date) {
    if (!date.IsSet()) {
        ShowNotSet();
        return;
    }
    // Only the date part is taken over. No UTC value goes with it, so ReadDateTime later works one
    // out from the local time.
    CHVDate midnight;
    midnight.AssignDateOf(date);
    PutLocal(midnight, CHVDateTime());
}

// A kept value has a cleared box and counts as not set here, so ShowNotSet drops it.
void CHVDateTimeCtrl::ApplyChangeRule(int32_t mode) {
    if (IsNotSet()) {
        ShowNotSet();
    } else {
        SetFormatMode(mode);
    }
}

// isHidden reports the part's own flag, so the answer is right even before the control itself is
// on screen.
QString CHVDateTimeCtrl::GetDisplayText() const {
    return m_pNotSet->isHidden() ? m_pEdit->text() : m_pNotSet->text();
}

// Returns whether the value was taken as given: true for a kept one, false when the edit ended up
// with another value, for example one limited to its range.
bool CHVDateTimeCtrl::PutLocal(const CHVBaseDateTime& local, const CHVDateTime& utc) {
    m_givenUtc = utc;
    if (!local.IsSet() || local.GetYear() < kFirstYear) {
        // Year 99 is kept here, while year 100 goes to the edit. If the local time is unset, the
        // UTC fields stand in for it.
        m_keptLocal = local.IsSet() ? local : CHVBaseDateTime(utc);
        SetChecked(false);
        ShowState();
        return true;
    }
    m_keptLocal.Clear();
    const QDateTime value = EditValueOf(local);
    {
        // Without the blocker the edit's signal would run OnUserChange, which clears the
        // m_givenUtc stored above.
        const QSignalBlocker blocker(m_pEdit);
        m_pEdit->setDateTime(value);
    }
    SetChecked(true);
    ShowState();
    return m_pEdit->dateTime() == value;
}

bool CHVDateTimeCtrl::ReadDate(CHVDate& date) const {
    // Must come before the test of the box, which is cleared while a value is kept.
    if (m_keptLocal.IsSet()) {
        date.AssignDateOf(m_keptLocal);
        return true;
    }
    if (IsNotSet()) {
        return false;
    }
    const QDate day = m_pEdit->date();
    date.SetDate(static_cast<int16_t>(day.year()), static_cast<int16_t>(day.month()),
                 static_cast<int16_t>(day.day()));
    return true;
}

bool CHVDateTimeCtrl::ReadDateTime(CHVDateTime& value) const {
    // Until the user changes something, the UTC value given comes back unchanged. Going through
    // local time could shift it by an hour when the clocks go back and a local time occurs twice.
    if (m_givenUtc.IsSet() && (m_keptLocal.IsSet() || !IsNotSet())) {
        value = m_givenUtc;
        return true;
    }
    CHVBaseDateTime local;
    if (m_keptLocal.IsSet()) {
        local = m_keptLocal;
    } else if (IsNotSet()) {
        return false;
    } else {
        const QDateTime shown = m_pEdit->dateTime();
        local.SetDateTime(
            static_cast<int16_t>(shown.date().year()), static_cast<int16_t>(shown.date().month()),
            static_cast<int16_t>(shown.date().day()), static_cast<int16_t>(shown.time().hour()),
            static_cast<int16_t>(shown.time().minute()),
            static_cast<int16_t>(shown.time().second()));
    }
    CHVDateTime utc;
    utc.FromLocal(local);
    value = utc;
    return true;
}

// Runs for the user's changes; the setters block the parts' signals. Clearing the kept value also
// brings the edit back in place of the text, unless m_bLiteral is set.
void CHVDateTimeCtrl::OnUserChange() {
    m_keptLocal.Clear();
    m_givenUtc.Clear();
    ShowState();
    emit dateTimeChanged();
}

void CHVDateTimeCtrl::SetChecked(bool checked) {
    const QSignalBlocker blocker(m_pCheck);
    m_pCheck->setChecked(checked);
}

void CHVDateTimeCtrl::ShowState() {
    const bool notSet = m_bLiteral || m_keptLocal.IsSet();
    // Read before the visibility changes: a hidden text that must show, or a shown one that must
    // hide, means a switch.
    const bool switched = m_pNotSet->isHidden() == notSet;
    m_pNotSet->setVisible(notSet);
    m_pEdit->setVisible(!notSet);
    // A cleared box greys the value, as the picker shows no date then.
    m_pEdit->setEnabled(m_pCheck->isChecked());
    // Hidden, the parts are placed when shown: asking for the edit's hint
    // now would keep it from following a later format.
    if (switched && isVisible()) {
        PlaceParts();
        updateGeometry();
    }
}

// The visible parts side by side, each at its hint or at its least size.
QSize CHVDateTimeCtrl::PartsSize(bool least) const {
    // Hidden parts count as empty and add neither width nor gap. A box of 20 beside an edit of 90
    // makes 20 + 2 + 90 = 112, as high as the taller one.
    QSize size(0, 0);
    bool first = true;
    for (QWidget* part : {static_cast<QWidget*>(m_pCheck), static_cast<QWidget*>(m_pEdit),
                          static_cast<QWidget*>(m_pNotSet)}) {
        const QWidgetItem item(part);
        if (!item.isEmpty()) {
            const QSize one = least ? item.minimumSize() : item.sizeHint();
            size = QSize(size.width() + (first ? 0 : kPartGap) + one.width(),
                         std::max(size.height(), one.height()));
            first = false;
        }
    }
    return size;
}

QSize CHVDateTimeCtrl::sizeHint() const {
    return PartsSize(false).expandedTo(minimumSizeHint());
}

QSize CHVDateTimeCtrl::minimumSizeHint() const {
    return PartsSize(true);
}

// Divides the width by one of three rules: all hints fit, only the least sizes fit, or not even
// those. Hidden parts report zero sizes and so do not disturb the sums.
void CHVDateTimeCtrl::PlaceParts() {
    QWidget* const parts[] = {m_pCheck, m_pEdit, m_pNotSet};
    constexpr int kParts = 3;
    // Shared as a row layout would share the width.
    int hint[kParts];
    int least[kParts];
    bool empty[kParts];
    int shown = 0;
    int sumHint = 0;
    int sumLeast = 0;
    for (int i = 0; i < kParts; ++i) {
        const QWidgetItem item(parts[i]);
        empty[i] = item.isEmpty();
        hint[i] = item.sizeHint().width();
        least[i] = item.minimumSize().width();
        shown += empty[i] ? 0 : 1;
        sumHint += hint[i];
        sumLeast += least[i];
    }
    const int room = width() - (shown > 1 ? (shown - 1) * kPartGap : 0);
    int size[kParts];
    if (room >= sumHint) {
        // The box keeps its width; the stretched value takes the rest.
        for (int i = 0; i < kParts; ++i) {
            size[i] = empty[i] ? 0 : hint[i];
        }
        // Only one of the edit and the text is visible at a time, so one part gets the rest. At
        // width 200 with a box of 20, room is 198 and the edit gets 178.
        for (int i = 1; i < kParts; ++i) {
            if (!empty[i]) {
                size[i] = room - hint[0];
            }
        }
    } else if (room >= sumLeast) {
        // Parts that cannot shrink keep their width; the others give up
        // the shortfall in equal shares (in 1/256 px, as a layout does),
        // none below its least.
        bool done[kParts];
        int open = 0;
        for (int i = 0; i < kParts; ++i) {
            done[i] = least[i] >= hint[i];
            size[i] = hint[i];
            open += done[i] ? 0 : 1;
        }
        int over = sumHint - room;
        bool finished = open == 0;
        while (!finished) {
            finished = true;
            // open cannot reach zero in this loop: room is at least sumLeast, so the last open
            // part can always give up what remains.
            const int64_t share = static_cast<int64_t>(over) * 256 / open;
            int64_t carried = 0;
            for (int i = 0; i < kParts; ++i) {
                if (done[i]) {
                    continue;
                }
                // Rounds to whole pixels and carries the difference on. A shortfall of 5 between
                // two parts is 640/256 each: the first gives 3, the second 2.
                carried += share;
                const int w =
                    static_cast<int>(carried % 256 < 128 ? carried / 256 : 1 + carried / 256);
                size[i] = hint[i] - w;
                carried -= static_cast<int64_t>(w) * 256;
                // A part that would fall below its least is fixed there and its contribution taken
                // off the shortfall. The next round then computes the others afresh from their
                // hints.
                if (size[i] < least[i]) {
                    done[i] = true;
                    size[i] = least[i];
                    finished = false;
                    over -= hint[i] - least[i];
                    --open;
                    break;
                }
            }
        }
    } else {
        // Less than the least: each part gets at most an equal share of
        // the shortfall, taken from the widest first.
        int sorted[kParts];
        // Looks for the width at which to cap the widest parts. With least widths 0, 20 and 60 and
        // room 58, the loop stops at 60 with used 80; the deficit of 22 falls on one part, so the
        // cap is 38 and the sizes are 0, 20 and 38.
        std::copy(least, least + kParts, sorted);
        std::sort(sorted, sorted + kParts);
        int sum = 0;
        int at = 0;
        int used = 0;
        int current = 0;
        while (at < kParts && used < room) {
            current = sorted[at];
            used = sum + current * (kParts - at);
            sum += current;
            ++at;
        }
        --at;
        const int deficit = used - room;
        const int items = kParts - at;
        const int perItem = deficit / items;
        const int remainder = deficit % items;
        const int most = current - perItem;
        for (int i = 0; i < kParts; ++i) {
            int cap = most;
            // Pixels left over by the division lower the cap by one for that many parts, counted
            // from the last.
            const int rest = i - (kParts - remainder);
            if (rest >= 0 && rest < remainder) {
                --cap;
            }
            size[i] = std::min(least[i], cap);
        }
    }
    int x = 0;
    for (int i = 0; i < kParts; ++i) {
        QWidgetItem item(parts[i]);
        // QWidgetItem leaves a hidden widget's geometry alone, and such a part adds no gap to x
        // either.
        item.setGeometry(QRect(x, 0, size[i], height()));
        x += size[i] + (empty[i] ? 0 : kPartGap);
    }
}

// With no QLayout installed, Qt posts the request to this widget when a child's hint changes, so
// the parts must be placed again here.
bool CHVDateTimeCtrl::event(QEvent* event) {
    // A part's hint changed (its format, font or style).
    if (event->type() == QEvent::LayoutRequest) {
        PlaceParts();
        updateGeometry();
    }
    return QWidget::event(event);
}

void CHVDateTimeCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceParts();
}

// Catches up on the placing that ShowState leaves out while the control is hidden.
void CHVDateTimeCtrl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    PlaceParts();
}

CHVCustDateTimeCtrl::CHVCustDateTimeCtrl(QWidget* parent) : CHVDateTimeCtrl(parent) {}

// While m_bNotSet is on, the mode is only recorded and the "not set" text stays.
void CHVCustDateTimeCtrl::SetFormatMode(int32_t mode) {
    if (m_bNotSet) {
        m_nFormatMode = mode;
        ShowNotSet();
        return;
    }
    CHVDateTimeCtrl::SetFormatMode(mode);
}

bool CHVCustDateTimeCtrl::IsNotSet() const {
    return m_bNotSet || CHVDateTimeCtrl::IsNotSet();
}

void CHVCustDateTimeCtrl::ShowNotSet() {
    CHVDateTimeCtrl::ShowNotSet();
    m_bNotSet = true;
}

// The flag outranks the value: as long as it is on, a date stored by SetCustomDate is not handed
// out.
bool CHVCustDateTimeCtrl::GetCustomDate(CHVDate& date) const {
    return !m_bNotSet && ReadDate(date);
}

// An unset date is ignored and the present value stays, unlike SetDate, which switches to "not
// set".
void CHVCustDateTimeCtrl::SetCustomDate(CHVDate date) {
    if (!date.IsSet()) {
        return;
    }
    CHVDate midnight;
    midnight.AssignDateOf(date);
    PutLocal(midnight, CHVDateTime());
}

bool CHVCustDateTimeCtrl::GetCustomDateTime(CHVDateTime& value) const {
    return !m_bNotSet && ReadDateTime(value);
}

// The original UTC value travels with its local form, so GetCustomDateTime can return it exactly.
// False means that value was unset or that the edit did not take it unchanged.
bool CHVCustDateTimeCtrl::SetCustomDateTime(CHVDateTime value) {
    if (!value.IsSet()) {
        return false;
    }
    CHVBaseDateTime local;
    value.ToLocal(local);
    return PutLocal(local, value);
}
