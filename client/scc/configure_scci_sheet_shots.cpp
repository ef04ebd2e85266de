// Screenshots of Configure SCC Integration over the gallery's project and a
// real cvs repository: CVS made current, its working copy and root entered,
// each page as a person finds it.

#include <memory>
#include <string>

#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include "client/gallery/shot_logon.h"
#include "client/scc/configure_scci_checkin_page.h"
#include "client/scc/configure_scci_local_page.h"
#include "client/scc/configure_scci_options_page.h"
#include "client/scc/configure_scci_paths_page.h"
#include "client/scc/configure_scci_sheet.h"
#include "client/scc/configure_scci_user_page.h"
#include "client/scc/scc_entries.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "tests/support/cvs_repository.h"

namespace nb_configure_scci_shots {

// Made once for the gallery and removed when it ends.
NBCvsRepository& ShotRepository() {
    static NBCvsRepository repository;
    return repository;
}

const std::string& ShotWorkingCopy() {
    static const std::string folder = ShotRepository().CheckOut("wc");
    return folder;
}

bool ShotActivate(CConfigureSCCISheet& sheet, QWidget* page) {
    for (int32_t i = 0; i < sheet.GetPageCount(); ++i) {
        if (sheet.GetPage(i) == page) {
            return sheet.SetActivePage(i);
        }
    }
    return false;
}

// The sheet with CVS current and pointed at the working copy; the page of
// the state is made active once shown.
NBShotWidget ConfigureSCCIShot(const char* state) {
    CDBDoc* document = NBShotProject();
    if (document == nullptr || !ShotRepository().Ok() || ShotWorkingCopy().empty()) {
        return NBShotWidget(nullptr);
    }
    NBRegisterSourceControlEntries();
    auto sheet = std::make_unique<CConfigureSCCISheet>(document);
    sheet->BuildPages();
    sheet->Prepare();
    NBShotWidget shot(std::move(sheet));
    const std::string page(state);
    shot.afterShow = [page](QWidget& shown) {
        CNBMessageBoxRecorder quiet;
        auto& sheet = static_cast<CConfigureSCCISheet&>(shown);
        CConfigureSCCILocalPage* local = sheet.GetLocalPage();
        const QList<QListWidgetItem*> cvs =
            local->GetProviderList()->findItems(QStringLiteral("CVS"), Qt::MatchExactly);
        if (!cvs.isEmpty()) {
            local->GetProviderList()->setCurrentItem(cvs.front());
            local->OnMakeCurrent();
        }
        if (CConfigureSCCIUserPage* user = sheet.GetUserPage()) {
            ShotActivate(sheet, user);
            user->GetServerEdit()->setText(QString::fromStdString(ShotWorkingCopy()));
            user->GetDatabaseEdit()->setText(QString::fromStdString(ShotRepository().Root()));
        }
        if (page == "local") {
            ShotActivate(sheet, local);
        } else if (page == "paths" && sheet.GetPathsPage() != nullptr) {
            ShotActivate(sheet, sheet.GetPathsPage());
            // Down the working copy's folders to the module, which is added.
            QTreeWidget* tree = sheet.GetPathsPage()->GetTree();
            QTreeWidgetItem* item = tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
            while (item != nullptr && item->text(0) != QStringLiteral("proj") &&
                   item->childCount() > 0) {
                item->setExpanded(true);
                item = item->child(0);
            }
            if (item != nullptr) {
                item->setExpanded(true);
                tree->setCurrentItem(item);
                sheet.GetPathsPage()->OnAdd();
            }
        } else if (page == "options" && sheet.GetTemplatePage() != nullptr) {
            ShotActivate(sheet, sheet.GetTemplatePage());
            sheet.GetTemplatePage()->GetTemplateEdit()->SetText(
                CNBString("%DNUM%: %SUMM%\r\nFixed by %USER%"));
        } else if (page == "checkin" && sheet.GetCheckinPage() != nullptr) {
            ShotActivate(sheet, sheet.GetCheckinPage());
        }
    };
    return shot;
}

const NBShotRegistrar kLocal("scc", "ConfigureSCCISheet", "local",
                             [] { return ConfigureSCCIShot("local"); });
const NBShotRegistrar kUserCvs("scc", "ConfigureSCCISheet", "user-cvs",
                               [] { return ConfigureSCCIShot("user-cvs"); });
const NBShotRegistrar kPaths("scc", "ConfigureSCCISheet", "paths",
                             [] { return ConfigureSCCIShot("paths"); });
const NBShotRegistrar kOptions("scc", "ConfigureSCCISheet", "options",
                               [] { return ConfigureSCCIShot("options"); });
const NBShotRegistrar kCheckin("scc", "ConfigureSCCISheet", "checkin",
                               [] { return ConfigureSCCIShot("checkin"); });

}  // namespace nb_configure_scci_shots
