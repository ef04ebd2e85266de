#include "client/widgets/dialogs/modal_run.h"

#include <vector>

#include <QDialog>

namespace {

CNBModalRunner* g_pModalRunner = nullptr;
// Dialogs run modally, innermost last (the user-interface thread's only).
std::vector<QDialog*> g_running;

struct CRunningDialog {
    explicit CRunningDialog(QDialog& dialog) { g_running.push_back(&dialog); }
    ~CRunningDialog() { g_running.pop_back(); }
    CRunningDialog(const CRunningDialog&) = delete;
    CRunningDialog& operator=(const CRunningDialog&) = delete;
};

}  // namespace

CNBModalRunner* NBSetModalRunner(CNBModalRunner* runner) {
    CNBModalRunner* previous = g_pModalRunner;
    g_pModalRunner = runner;
    return previous;
}

QDialog* NBInnermostModalDialog() {
    return g_running.empty() ? nullptr : g_running.back();
}

int32_t NBRunModal(QDialog& dialog) {
    const CRunningDialog running(dialog);
    if (g_pModalRunner != nullptr) {
        return g_pModalRunner->Run(dialog);
    }
    // Not virtually: a dialog whose own exec() prepares and then runs
    // through here would otherwise come back to itself.
    const int result = dialog.QDialog::exec();
    // QDialog answers 1 for accepted and 0 for rejected; the system's Cancel is 2.
    return result == QDialog::Rejected ? 2 : result;
}
