/*
 * Keeps the installed desktop seam in one file-local pointer and forwards sound and progress
 * requests to it. Without a seam these do nothing or return null, and null texts become empty
 * before they are passed on.
 */
#include "client/shell/base/desktop_seams.h"

CNBProgressDialog* g_pProgressDialog = nullptr;

namespace {

CNBDesktopSeam* g_pDesktopSeam = nullptr;

}  // namespace

CNBDesktopSeam* NBSetDesktopSeam(CNBDesktopSeam* seam) {
    CNBDesktopSeam* previous = g_pDesktopSeam;
    g_pDesktopSeam = seam;
    return previous;
}

CNBDesktopSeam* NBGetDesktopSeam() {
    return g_pDesktopSeam;
}

void NBPlaySystemSound(const char* name) {
    if (g_pDesktopSeam != nullptr) {
        g_pDesktopSeam->PlaySystemSound(name != nullptr ? name : "");
    }
}

std::unique_ptr<CNBProgressDialog> CreateProgressDialog(const char* text) {
    if (g_pDesktopSeam == nullptr) {
        return nullptr;
    }
    return g_pDesktopSeam->CreateProgressDialog(text != nullptr ? text : "");
}

void SetProgressDialogText(CNBProgressDialog* dialog, const char* text) {
    if (dialog != nullptr) {
        dialog->SetText(text != nullptr ? text : "");
    }
}

CNBProgressScope::CNBProgressScope(const char* text) : m_pDialog(CreateProgressDialog(text)) {
    g_pProgressDialog = m_pDialog.get();
}

CNBProgressScope::~CNBProgressScope() {
    // Cleared before the member m_pDialog is destroyed, so the global does not point at a dialog
    // that is being torn down.
    g_pProgressDialog = nullptr;
}
