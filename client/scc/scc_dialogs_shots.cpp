// Screenshots of the get and history dialogs for CVS: a file's revisions
// from a real cvs repository, as the command-line controller's history
// shows them, with the newest selected, and the get dialog as CVS shows it
// (always writable, the working copy's folder fixed).

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "client/gallery/shot_registry.h"
#include "client/scc/scc_cmdline_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scc_get_dialog.h"
#include "client/scc/scc_history_dialog.h"
#include "client/scc/scc_result.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "tests/support/cvs_repository.h"

namespace nb_scc_dialogs_shots {

CSCCIControllerBase* CvsController() {
    static std::unique_ptr<CSCCIControllerBase> controller = [] {
        std::unique_ptr<CSCCIControllerBase> made = NBMakeSCCController(kSCCProviderCVS);
        made->GetConfigurationController()->SetProviderKind(kSCCProviderCVS, true);
        return made;
    }();
    return controller.get();
}

// A working copy whose a.c has three commits beside its import, and an open
// CVS controller over it; made once for the gallery, removed when it ends.
class HistorySource {
public:
    HistorySource() {
        if (!m_repository.Ok()) {
            return;
        }
        m_workingCopy = m_repository.CheckOut("wc");
        const char* const commits[][2] = {
            {"int a = 1;\n", "Tabs replaced by spaces."},
            {"int a = 2;\n", "Reads the settings before the window opens."},
            {"int a = 3;\n",
             "Issue 1042: the parser keeps the last line of a file without a newline."}};
        for (const auto& commit : commits) {
            if (m_workingCopy.empty() ||
                !m_repository.CommitFile(m_workingCopy, "a.c", commit[0], commit[1])) {
                return;
            }
        }
        m_settings.SetSccDatabasePath(m_repository.Root().c_str());
        m_controller = std::make_unique<CSCCIMasterController_CmdLineApi>();
        CSCCIConfiguration* configuration = m_controller->GetConfigurationController();
        configuration->SetProviderKind(kSCCProviderCVS, true);
        configuration->SetProjectName(m_workingCopy.c_str());
        configuration->SetUserSettings(&m_settings);
        configuration->SetProjectPaths(&m_paths);
        CSCCIResult result;
        if (!m_controller->OpenProject(nullptr, &result)) {
            m_controller.reset();
        }
    }

    // Null when the repository or the controller could not be made.
    CSCCIMasterController_CmdLineApi* Controller() const { return m_controller.get(); }
    CNBString File() const { return CNBString((m_workingCopy + "/a.c").c_str()); }

private:
    NBCvsRepository m_repository;
    std::string m_workingCopy;
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
    std::unique_ptr<CSCCIMasterController_CmdLineApi> m_controller;
};

HistorySource& History() {
    static HistorySource source;
    return source;
}

// Keeps the rows of the history dialog the controller runs: that dialog
// lives only while it runs, so the shot shows the same rows in its own.
class HistoryRowsTaker : public CNBModalRunner {
public:
    int32_t Run(QDialog& dialog) override {
        if (auto* history = dynamic_cast<CSCCIHistoryDialog*>(&dialog)) {
            m_file = history->GetFileName();
            for (int32_t index = 0; index < history->GetEntryCount(); ++index) {
                m_rows.push_back(*history->GetEntry(index));
            }
        }
        return 2;
    }

    CNBString m_file;
    std::vector<CSCCIHistoryEntry> m_rows;
};

const NBShotRegistrar kHistory("scc", "CSCCIHistoryDialog", "cvs", [] {
    CSCCIMasterController_CmdLineApi* controller = History().Controller();
    if (controller == nullptr) {
        return NBShotWidget(nullptr);
    }
    HistoryRowsTaker taker;
    CNBModalRunner* before = NBSetModalRunner(&taker);
    const CNBString file = History().File();
    bool changed = false;
    CSCCIResult result;
    const bool shown = controller->DisplaySingleFileHistory(nullptr, &file, &changed, &result);
    NBSetModalRunner(before);
    if (!shown || taker.m_rows.empty()) {
        return NBShotWidget(nullptr);
    }
    auto dialog = std::make_unique<CSCCIHistoryDialog>(taker.m_file, controller, nullptr);
    for (const CSCCIHistoryEntry& row : taker.m_rows) {
        dialog->AddRow(row.m_version, row.m_user, row.m_date, row.m_action, row.m_comment);
    }
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto* list = shown.findChild<CHistoryListCtrl*>();
        list->setCurrentIndex(list->model()->index(0, 0));
    };
    return shot;
});

const NBShotRegistrar kGet("scc", "CSCCIGetDialog", "", [] {
    auto dialog = std::make_unique<CSCCIGetDialog>(nullptr, CvsController(), 0, nullptr);
    dialog->SetPath("/home/ann/work/project");
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_scc_dialogs_shots
