// Screenshots of the server log viewer, loaded from the gallery's server as
// Administrator and filled to a thousand entries, one of them selected; and
// of the Delete by Date dialog with a date typed.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/viewers/log_dlg.h"
#include "serveradmin/viewers/log_dlg_df.h"
#include "serveradmin/viewers/log_sample_test_support.h"

namespace nb_log_dlg_shots {

constexpr int32_t kShownEntries = 1000;

NBShotWidget LogShot() {
    auto dlg = std::make_unique<CLogDlg>(nullptr);
    // What the server has, then busy days' entries after it.
    std::unique_ptr<CNBLogMessageList> log = NBSampleLog(kShownEntries);
    if (NBAdminShotLogOn(false) && dlg->LoadLog() && dlg->GetLog() != nullptr) {
        log = NBSampleLog(0);
        const CNBLogMessageList* server = dlg->GetLog();
        for (ArrayIndexT i = 1; i <= server->GetCount() && i <= kShownEntries; ++i) {
            auto* copy = new CNBLogMessage(*server->GetMessageAt(i));
            log->AddItem(copy);
        }
        std::unique_ptr<CNBLogMessageList> more =
            NBSampleLog(kShownEntries - static_cast<int32_t>(log->GetCount()));
        more->m_bOwnsItems = false;
        for (ArrayIndexT i = 1; i <= more->GetCount(); ++i) {
            CNBLogMessage* entry = more->GetMessageAt(i);
            entry->SetRecordID(static_cast<int32_t>(100000 + i));
            log->AddItem(entry);
        }
    }
    dlg->TakeLog(std::move(log));
    dlg->FillList();
    NBShotWidget shot(std::move(dlg));
    shot.afterShow = [](QWidget& shown) {
        auto& viewer = static_cast<CLogDlg&>(shown);
        // A backup entry: its message runs over lines.
        viewer.GetList().SelectRow(1);
    };
    return shot;
}

NBShotWidget DeleteByDateShot() {
    auto ask = std::make_unique<CLogDlgDF>(nullptr);
    if (auto* date = dynamic_cast<CNBEdit*>(NBFindControl(ask.get(), CLogDlgDF::kIdDate))) {
        date->setText(QStringLiteral("3/31/2024"));
    }
    return NBShotWidget(std::move(ask));
}

const NBShotRegistrar kLog(kAdminShotArea, "CLogDlg", "1000", [] { return LogShot(); });
const NBShotRegistrar kDeleteByDate(kAdminShotArea, "CLogDlgDF", "",
                                    [] { return DeleteByDateShot(); });

}  // namespace nb_log_dlg_shots
