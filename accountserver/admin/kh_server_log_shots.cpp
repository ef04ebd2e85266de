// Screenshots of the server log window over a log of 1,000 entries with a
// two-line entry selected, and of the Delete by Date prompt.

#include <memory>

#include <QDateTime>
#include <QDateTimeEdit>
#include <QTreeWidget>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_log_sample_test_support.h"
#include "accountserver/admin/kh_server_log_dlg.h"
#include "client/gallery/shot_registry.h"

namespace kh_server_log_shots {

const NBShotRegistrar kLog(kKeyholmAdminShotArea, "CKHServerLogDlg", "1000", [] {
    // The log handed over as a 2059 answer would bring it: no server needed.
    auto window = std::make_unique<CKHServerLogDlg>(nullptr, nullptr);
    window->TakeLog(KHSampleLog(1000), false);
    NBShotWidget shot(std::move(window));
    shot.afterShow = [](QWidget& shown) {
        auto* list = shown.findChild<QTreeWidget*>("m_listviewLogs");
        // The entry of index 994 (every seventh has two lines) is the sixth row.
        if (QTreeWidgetItem* row = list->topLevelItem(5)) {
            row->setSelected(true);
            list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        }
    };
    return shot;
});

const NBShotRegistrar kDeleteByDate(kKeyholmAdminShotArea, "CKHDeleteLogByDateDlg", "", [] {
    auto prompt = std::make_unique<CKHDeleteLogByDateDlg>(nullptr, "Delete Entries By Date");
    prompt->setWindowTitle(QStringLiteral("Delete Entries By Date"));
    prompt->m_datetimeDeleteOlderThan->setDateTime(QDateTime(QDate(2027, 1, 1), QTime(9, 30, 0)));
    return NBShotWidget(std::move(prompt));
});

}  // namespace kh_server_log_shots
