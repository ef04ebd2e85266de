#include "client/widgets/dialogs/modal_run.h"

#include <QDialog>

namespace {

CNBModalRunner* g_pModalRunner = nullptr;

}  // namespace

CNBModalRunner* NBSetModalRunner(CNBModalRunner* runner) {
    CNBModalRunner* previous = g_pModalRunner;
    g_pModalRunner = runner;
    return previous;
}

int32_t NBRunModal(QDialog& dialog) {
    if (g_pModalRunner != nullptr) {
        return g_pModalRunner->Run(dialog);
    }
    const int result = dialog.exec();
    // QDialog answers 1 for accepted and 0 for rejected; the system's Cancel is 2.
    return result == QDialog::Rejected ? 2 : result;
}
