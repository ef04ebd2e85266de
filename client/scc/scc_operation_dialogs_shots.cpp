// Screenshots of the attach, detach, check-in and check-out dialogs for CVS:
// the attach dialog over a real cvs working copy with its configured
// folders, a folder's files and one file chosen; the check-in dialog with
// the project's fix event offered.

#include <memory>
#include <string>

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "client/gallery/shot_registry.h"
#include "client/scc/scc_attach_dialog.h"
#include "client/scc/scc_checkin_dialog.h"
#include "client/scc/scc_checkout_dialog.h"
#include "client/scc/scc_cmdline_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_detach_dialog.h"
#include "client/scc/scc_result.h"
#include "client/widgets/control_id.h"
#include "common/string_list.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "tests/support/cvs_repository.h"

namespace nb_scc_operation_dialogs_shots {

// A working copy of the test repository and an open cvs controller over it,
// its configured folders the module and its sub folder; made once for the
// gallery.
class AttachSource {
public:
    // The steps build on one another: repository, working copy, configuration, open project. A
    // failed early step returns before the controller is made, and a failed OpenProject discards
    // it.
    AttachSource() {
        if (!m_repository.Ok()) {
            return;
        }
        m_workingCopy = m_repository.CheckOut("wc");
        if (m_workingCopy.empty()) {
            return;
        }
        // Both paths end in a slash, which marks them as folders: the working copy itself and
        // "sub" below it.
        for (const std::string& path : {m_workingCopy + "/", m_workingCopy + "/sub/"}) {
            auto record = std::make_unique<SCCIProjectPathRecord>();
            record->SetProjectPath(path.c_str());
            m_paths.AddRecord(std::move(record));
        }
        m_settings.SetSccDatabasePath(m_repository.Root().c_str());
        m_controller = std::make_unique<CSCCIMasterController_CmdLineApi>();
        CSCCIConfiguration* configuration = m_controller->GetConfigurationController();
        // The kind is set first, then the project, and the settings and paths are handed over by
        // address, so both have to outlive the controller.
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
    const std::string& WorkingCopy() const { return m_workingCopy; }
    CNBStringList& Files() { return m_files; }

private:
    NBCvsRepository m_repository;
    std::string m_workingCopy;
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
    CNBStringList m_files;
    // Declared last and so destroyed first, while the settings and paths its configuration was
    // given still exist.
    std::unique_ptr<CSCCIMasterController_CmdLineApi> m_controller;
};

AttachSource& Source() {
    // A function-local static puts the checkout off until a shot first calls Source(); later calls
    // get the same object back.
    static AttachSource source;
    return source;
}

const NBShotRegistrar kAttach("scc", "CSCCIAttachDialog", "", [] {
    CSCCIMasterController_CmdLineApi* controller = Source().Controller();
    if (controller == nullptr) {
        return NBShotWidget(nullptr);
    }
    // The list belongs to the shared source, so it is emptied first; otherwise a second run of
    // this shot would start with entries of the first.
    Source().Files().DeleteAll();
    Source().Files().AddText((Source().WorkingCopy() + "/sub/b.c").c_str());
    // The dialog gets the list by address. A local list would be gone when this function returns,
    // before the dialog is shown.
    NBShotWidget shot(std::make_unique<CSCCIAttachDialog>(controller, &Source().Files(), nullptr));
    shot.afterShow = [](QWidget& shown) {
        auto* tree = qobject_cast<QTreeWidget*>(NBFindControl(&shown, CSCCIAttachDialog::kIdTree));
        // Without a tree or a folder the dialog is left as it stands, with nothing selected.
        if (tree == nullptr || tree->topLevelItemCount() == 0) {
            return;
        }
        // The file list depends on the current folder, so the folder is chosen before the files
        // are counted.
        tree->setCurrentItem(tree->topLevelItem(0));
        auto* files =
            qobject_cast<QListWidget*>(NBFindControl(&shown, CSCCIAttachDialog::kIdProjectFiles));
        if (files != nullptr && files->count() > 0) {
            files->item(0)->setSelected(true);
            if (auto* add =
                    qobject_cast<QPushButton*>(NBFindControl(&shown, CSCCIAttachDialog::kIdAdd))) {
                // A real click takes the same path as a person's, moving the selected file into
                // the list of files to attach.
                add->click();
            }
        }
    };
    return shot;
});

const NBShotRegistrar kDetach("scc", "CSCCIDetachDialog", "", [] {
    return NBShotWidget(std::make_unique<CSCCIDetachDialog>(nullptr));
});

const NBShotRegistrar kCheckinFix("scc", "CSCCICheckinDialog", "fix", [] {
    auto dialog = std::make_unique<CSCCICheckinDialog>(
        true, "Issue 1042: the parser keeps the last line of a file without a newline.", "Resolve",
        nullptr, Source().Controller(), 0, nullptr);
    // The path is empty when no working copy could be made, and the controller passed above is
    // then null. This shot goes ahead either way, unlike the attach one.
    dialog->SetPath(Source().WorkingCopy().c_str());
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kCommentPrompt("scc", "CSCCICheckinCommentPrompt", "", [] {
    // Only text for the file field: the prompt gets no controller, and nothing here opens the
    // file.
    const std::string file = Source().WorkingCopy() + "/sub/b.c";
    return NBShotWidget(std::make_unique<CSCCICheckinCommentPrompt>(
        0, file.c_str(), "Issue 1042: the parser keeps the last line of a file without a newline.",
        nullptr));
});

const NBShotRegistrar kCheckout("scc", "CSCCICheckoutDialog", "", [] {
    auto dialog = std::make_unique<CSCCICheckoutDialog>(nullptr, Source().Controller(), 0, nullptr);
    // The length comes from the provider. Without a controller it is 0, a limit at which the
    // dialog disables its comment field.
    dialog->SetCommentLength(
        Source().Controller() != nullptr ? Source().Controller()->GetCheckoutCommentLength() : 0);
    dialog->SetComment("Issue 1042");
    dialog->SetPath(Source().WorkingCopy().c_str());
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_scc_operation_dialogs_shots
