/*
 * Builds a fixed-size dialog that tells who holds a lock and since when. The constructor creates
 * the controls of both forms at their full-form places, with placeholders for the unknown values,
 * and then hands over to OnInitDialog. That fills in what the document and the lock can supply,
 * hides whichever holder line does not apply and, without a named table, has MakeCompact shift the
 * rest into the freed space. Controls are found again by their ids, so the ids must be set before
 * OnInitDialog runs.
 */
#include "client/shell/locked_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "client/shell/hv_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/resources.h"
#include "common/db_record.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"

namespace nb_locked_dlg {

struct LockedTable {
    int32_t code;
    const char* name;
};

// Names may hold field label placeholders such as %PROD_LL%. They go into the message as an
// argument of the format, not as part of it, and are expanded afterwards by ExpandDocFieldLabels.
const LockedTable kLockedTables[] = {
    {NBKindCode("comp"), "%COMP_LL% name"},
    {NBKindCode("aass"), "auto-assignment rules"},
    {NBKindCode("dbop"), "project option"},
    {NBKindCode("etmp"), "email message template"},
    {NBKindCode("fdef"), "custom field definition"},
    {NBKindCode("fldn"), "field labels"},
    {NBKindCode("fldr"), "field relationship"},
    {NBKindCode("fres"), "fixed resolution name"},
    {NBKindCode("ntfy"), "system notification rules"},
    {NBKindCode("ldfn"), "link definition"},
    {NBKindCode("prod"), "%PROD_LL% name"},
    {NBKindCode("prio"), "%PRIO_LL% name"},
    {NBKindCode("reso"), "closed resolution name"},
    {NBKindCode("rpro"), "%REPR_LL% name"},
    {NBKindCode("sevr"), "%SEVR_LL% name"},
    {NBKindCode("type"), "%TYPE_LL% name"},
    {NBKindCode("usta"), "%DISP_LL% name"},
    {NBKindCode("vrsn"), "%VERS_LL% name"},
};

constexpr char kTableLocked[] =
    "A project lock could not be obtained for this action because the %s table is already "
    "locked.";
constexpr char kUnknown[] = "<unknown>";

}  // namespace nb_locked_dlg

using namespace nb_locked_dlg;

CLockedDlg::CLockedDlg(const CHVDoc* document, const CRecordLock* lock, int32_t userId,
                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Locked by"));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(kWidthUnits), units.ToPixelsY(kHeightUnits));
    // Plain text keeps a user name that contains markup characters from being rendered as rich
    // text.
    auto label = [&](const char* text, int32_t id, int x, int y, int w, int h) {
        auto* control = new QLabel(QString::fromLatin1(text), this);
        control->setTextFormat(Qt::PlainText);
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
        return control;
    };
    QLabel* icon = label("", kIdIcon, 7, 7, 20, 20);
    const QIcon lockIcon = NBLoadIcon(kLockIcon);
    if (!lockIcon.isNull()) {
        icon->setPixmap(lockIcon.pixmap(icon->size()));
    }
    label("This item is locked by the following user at the specified date and time.", kIdMessage,
          36, 7, 152, 26)
        ->setWordWrap(true);
    label("Locked by:", kIdLockedByLabel, 36, 40, 50, 8);
    label(kUnknown, kIdLockedBy, 90, 40, 98, 8);
    // Shares its row with the "Locked by:" pair above; OnInitDialog hides one or the other.
    label("Locked by you from another Nimbra session", kIdOwnSession, 36, 40, 152, 8);
    label("Date locked:", kIdDateLabel, 36, 52, 50, 8);
    label(kUnknown, kIdDate, 90, 52, 98, 8);
    label("Time locked:", kIdTimeLabel, 36, 64, 50, 8);
    label(kUnknown, kIdTime, 90, 64, 98, 8);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    NBSetControlId(ok, kIdOk);
    ok->setGeometry(units.ToPixels(QRect(72, 80, 50, 14)));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus(Qt::OtherFocusReason);

    OnInitDialog(document, lock, userId);
}

const char* CLockedDlg::GetLockedTableName(int32_t code) {
    for (const LockedTable& table : kLockedTables) {
        if (table.code == code) {
            return table.name;
        }
    }
    return nullptr;
}

// Works with any mix of null arguments: a value that cannot be found leaves its "<unknown>" label
// as built. A null lock also gives a null table, which leads to the compact form.
void CLockedDlg::OnInitDialog(const CHVDoc* document, const CRecordLock* lock, int32_t userId) {
    const char* table = lock != nullptr ? GetLockedTableName(lock->GetRecordType()) : nullptr;
    if (document != nullptr && table != nullptr) {
        CNBString message;
        // The size allows 64 bytes beyond the message for the table name; the longest entry,
        // "system notification rules", takes 25.
        message.Format(static_cast<int32_t>(sizeof kTableLocked + 64), kTableLocked, table);
        ExpandDocFieldLabels(document, message);
        static_cast<QLabel*>(NBFindControl(this, kIdMessage))->setText(NBToQString(message));
    }

    auto* name = static_cast<QLabel*>(NBFindControl(this, kIdLockedBy));
    if (lock != nullptr && lock->GetUserId() == userId) {
        NBFindControl(this, kIdLockedByLabel)->hide();
        name->hide();
    } else {
        NBFindControl(this, kIdOwnSession)->hide();
        const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
        CNBString holder;
        // The holder's name comes from the document's lookup, so without a document a lock of
        // another user still shows "<unknown>" beside its date and time.
        if (lock != nullptr && lookup != nullptr &&
            lookup->GetUserName(holder, lock->GetUserId()) && !holder.IsEmpty()) {
            name->setText(NBToQString(holder));
        }
    }

    if (lock != nullptr) {
        CNBString date;
        CNBString time;
        lock->GetLockTime().FormatLocalDate(date);
        lock->GetLockTime().FormatLocalTime(time, false, false);
        static_cast<QLabel*>(NBFindControl(this, kIdDate))->setText(NBToQString(date));
        static_cast<QLabel*>(NBFindControl(this, kIdTime))->setText(NBToQString(time));
    }

    if (document == nullptr || table == nullptr) {
        MakeCompact();
    }
}

// Moves the holder line to where the icon and the message began. In dialog units the shift is 40 -
// 7 = 33 up and 36 - 7 = 29 left, so OK goes from (72, 80) to (43, 47) and the dialog shrinks from
// 195 by 101 to about 166 by 68. Not repeatable: a second call would shift again.
void CLockedDlg::MakeCompact() {
    QWidget* icon = NBFindControl(this, kIdIcon);
    QWidget* message = NBFindControl(this, kIdMessage);
    icon->hide();
    message->hide();
    // Both distances are measured before anything moves, since they are taken from controls that
    // the loop itself shifts. Hiding the icon and the message does not change their positions.
    const int up = NBFindControl(this, kIdLockedBy)->y() - message->y();
    const int left = NBFindControl(this, kIdLockedByLabel)->x() - icon->x();
    for (const int32_t id : {kIdLockedByLabel, kIdLockedBy, kIdOwnSession, kIdDateLabel, kIdDate,
                             kIdTimeLabel, kIdTime, kIdOk}) {
        QWidget* control = NBFindControl(this, id);
        control->move(control->x() - left, control->y() - up);
    }
    setFixedSize(width() - left, height() - up);
}
