/*
 * Runs a workflow editor modally, narrowing the outcome to kIdOk or kIdCancel, and settles what
 * Cancel does with edits already made.
 */
#include "client/config/workflow/workflow_editor_run.h"

#include <QDialog>
#include <QPointer>

#include "client/config/config_dialog.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"

int32_t NBRunWorkflowEditor(QDialog& dialog, const char* helpTopic, bool& helpBound,
                            bool& initialised) {
    if (!helpBound) {
        helpBound = true;
        NBBindConfigHelp(dialog, helpTopic);
    }
    initialised = false;
    // Turns null if the dialog is destroyed during the run.
    QPointer<QDialog> self(&dialog);
    const int32_t result = NBRunModal(dialog);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

void NBCancelWorkflowEditor(QDialog& dialog, bool changed, const std::function<void()>& putBack) {
    if (changed) {
        const int32_t answer = NBAskSaveConfigChanges();
        if (answer == kIdYes) {
            dialog.accept();
            return;
        }
        if (answer != kIdNo) {
            return;
        }
    }
    putBack();
    // The qualified call bypasses the editor's own reject(), which calls this function and would
    // recurse.
    dialog.QDialog::reject();
}
