#include "accountserver/admin/kh_help_settings_dlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialogs/modal_run.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"

namespace kh_help_settings_dlg {

constexpr char kCaption[] = "Help Settings";
constexpr char kBrowserValue[] = "Browser";
constexpr char kHelpDirectoryValue[] = "HelpDirectory";

}  // namespace kh_help_settings_dlg

CKHHelpSettingsDlg::CKHHelpSettingsDlg(const CNBString& browserPath, const CNBString& helpDirectory,
                                       CKHAdminDoc* doc, QWidget* parent)
    : KHHelpSettings(parent, kh_help_settings_dlg::kCaption, true), m_pDoc(doc) {
    setWindowTitle(tr(kh_help_settings_dlg::kCaption));
    setWindowIcon(AdminIcon(GetAdminIcons().m_pApplication));
    m_peditBrowserPath->setText(NBToQString(browserPath));
    m_peditHelpDir->setText(NBToQString(helpDirectory));
    connect(m_ppushBrowserPath, &QPushButton::clicked, this, &CKHHelpSettingsDlg::slotBrowserPath);
    connect(m_ppushHelpDir, &QPushButton::clicked, this, &CKHHelpSettingsDlg::slotHelpDir);
}

CNBString CKHHelpSettingsDlg::GetBrowserPath() const {
    return NBFromQString(m_peditBrowserPath->text());
}

CNBString CKHHelpSettingsDlg::GetHelpDirectory() const {
    return NBFromQString(m_peditHelpDir->text());
}

void CKHHelpSettingsDlg::ReadStored(CNBString& browserPath, CNBString& helpDirectory) {
    CNBRegistry registry(NBProgram::kAccountServerAdmin);
    registry.Load();
    browserPath.Empty();
    if (!registry.GetValue(kh_help_settings_dlg::kBrowserValue, browserPath, 0)) {
        browserPath.Empty();
    }
    if (!registry.GetValue(kh_help_settings_dlg::kHelpDirectoryValue, helpDirectory, 0)) {
        // Where the program's own pages are installed.
        QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
        if (!folder.endsWith(QLatin1Char('/'))) {
            folder += QLatin1Char('/');
        }
        helpDirectory = NBFromQString(folder);
    }
}

bool CKHHelpSettingsDlg::WriteStored(const CNBString& browserPath, const CNBString& helpDirectory) {
    CNBRegistry registry(NBProgram::kAccountServerAdmin);
    registry.Load();
    const bool browser = registry.SetValue(kh_help_settings_dlg::kBrowserValue, browserPath, 0);
    const bool help =
        registry.SetValue(kh_help_settings_dlg::kHelpDirectoryValue, helpDirectory, 0);
    return browser && help;
}

int CKHHelpSettingsDlg::exec() {
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

void CKHHelpSettingsDlg::accept() {
    if ((!m_peditBrowserPath->isHidden() && m_peditBrowserPath->text().isEmpty()) ||
        m_peditHelpDir->text().isEmpty()) {
        ShowMessageBox(tr("Input not completed."), this, QMessageBox::Critical, nullptr,
                       tr(kh_help_settings_dlg::kCaption));
        return;
    }
    KHHelpSettings::accept();
}

void CKHHelpSettingsDlg::slotBrowserPath() {
    const QString chosen = NBDesktop().GetOpenFileName(
        this, tr("Choose a browser"), m_peditBrowserPath->text(), tr("All Files (*.*)"));
    if (!chosen.isEmpty()) {
        m_peditBrowserPath->setText(chosen);
    }
}

void CKHHelpSettingsDlg::slotHelpDir() {
    const QString chosen = NBDesktop().GetExistingDirectory(this, tr("Choose the Help Directory"),
                                                            m_peditHelpDir->text());
    if (!chosen.isEmpty()) {
        m_peditHelpDir->setText(chosen);
    }
}

void CKHHelpSettingsDlg::keyPressEvent(QKeyEvent* event) {
    // No page of its own.
    if (m_pDoc != nullptr && event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    KHHelpSettings::keyPressEvent(event);
}
