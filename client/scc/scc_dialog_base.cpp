/*
 * Decides whether a source-control dialog appears and passes on its project, folder and help
 * requests. The option object reads its value from the user hive while the dialog is constructed,
 * and ShouldShow later combines that cached flag with the Shift state at the moment of the call.
 * Project calls go to the controller and folder browsing to the desktop services. A dialog without
 * a controller or an option still gives fixed answers: false for project calls, true for showing.
 */
#include "client/scc/scc_dialog_base.h"

#include <QKeyEvent>

#include "client/scc/scc_controller_base.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/keyboard_modifiers.h"
#include "platform/registry/key_store.h"

namespace {

// The view only points into the string, so text must outlive it.
std::string_view DialogBaseView(const CNBString& text) {
    return {text.GetText(), static_cast<size_t>(text.GetLength())};
}

}  // namespace

// ---- CSCCIShiftKeyOption

CSCCIShiftKeyOption::CSCCIShiftKeyOption(const CNBString& keyPath, const CNBString& valueName)
    : m_keyPath(keyPath), m_valueName(valueName) {
    // The result can be dropped: a failed read leaves the initial true, so the dialog shows.
    Read();
}

bool CSCCIShiftKeyOption::Read() {
    CNBKeyStore store(NBRegHive::kUser);
    uint32_t value = 0;
    if (!store.GetDword(DialogBaseView(m_keyPath), DialogBaseView(m_valueName), value)) {
        return false;
    }
    // Any number but 1 clears the flag: 2 gives false just as 0 does.
    m_bDisplayOnShiftKeyUp = value == 1;
    return true;
}

void CSCCIShiftKeyOption::Write(bool displayOnShiftKeyUp) {
    // Set before the store is touched, so this object answers with the new choice even when the
    // write fails.
    m_bDisplayOnShiftKeyUp = displayOnShiftKeyUp;
    CNBKeyStore store(NBRegHive::kUser);
    store.SetDword(DialogBaseView(m_keyPath), DialogBaseView(m_valueName),
                   displayOnShiftKeyUp ? 1U : 0U);
}

// ---- CSCCIDialogBase

CSCCIDialogBase::CSCCIDialogBase(int32_t templateId, const char* helpTopic, void* context,
                                 CSCCIControllerBase* controller, uint8_t flag, QWidget* parent)
    : QDialog(parent),
      m_nTemplateId(templateId),
      m_pHelpTopic(helpTopic),
      m_pContext(context),
      m_pController(controller),
      m_nFlag(flag) {}

CSCCIDialogBase::~CSCCIDialogBase() = default;

bool CSCCIDialogBase::OpenProject(CSCCIResult* result) {
    return m_pController != nullptr && m_pController->OpenProject(this, result);
}

bool CSCCIDialogBase::CloseProject() {
    return m_pController != nullptr && m_pController->CloseProject(nullptr);
}

void CSCCIDialogBase::BrowseForFolder(CNBString* path) {
    if (path == nullptr) {
        return;
    }
    // Cleared before the browser opens, so cancelling loses the old path; a caller that wants to
    // keep it needs its own copy.
    path->Empty();
    const QString chosen = NBDesktop().GetExistingDirectory(this, QString(), QString());
    if (!chosen.isEmpty()) {
        *path = NBFromQString(chosen);
    }
}

void CSCCIDialogBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelp();
        event->accept();
        return;
    }
    // QDialog needs the other keys: it turns Escape into reject and Enter into a click on the
    // default button.
    QDialog::keyPressEvent(event);
}

void CSCCIDialogBase::ShowHelp() {
    if (m_pHelpTopic != nullptr && *m_pHelpTopic != '\0') {
        NBShowHelpTopic(QString::fromLatin1(m_pHelpTopic));
    }
}

// ---- CSCCIDialogWithShiftKeySupport

CSCCIDialogWithShiftKeySupport::CSCCIDialogWithShiftKeySupport(
    const CNBString& keyPath, const CNBString& valueName, int32_t templateId, const char* helpTopic,
    void* context, CSCCIControllerBase* controller, uint8_t flag, QWidget* parent)
    : CSCCIDialogBase(templateId, helpTopic, context, controller, flag, parent) {
    if (!keyPath.IsEmpty() && !valueName.IsEmpty()) {
        m_pOption = std::make_unique<CSCCIShiftKeyOption>(keyPath, valueName);
    }
}

CSCCIDialogWithShiftKeySupport::~CSCCIDialogWithShiftKeySupport() = default;

bool CSCCIDialogWithShiftKeySupport::GetDisplayOnShiftKeyUp() const {
    return m_pOption == nullptr || m_pOption->GetFlag();
}

void CSCCIDialogWithShiftKeySupport::SetDisplayOnShiftKeyUp(bool displayOnShiftKeyUp) {
    if (m_pOption != nullptr) {
        m_pOption->Write(displayOnShiftKeyUp);
    }
}

bool CSCCIDialogWithShiftKeySupport::ShouldShow() const {
    return (NBQueryKeyboardModifiers() & Qt::ShiftModifier) != 0 || GetDisplayOnShiftKeyUp();
}
