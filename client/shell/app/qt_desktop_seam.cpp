/*
 * Answers the client's desktop requests through Qt: whether the main window is in front, bringing
 * it forward, the tray icon and the sound. The tray methods share m_pTray, which is null unless an
 * icon is up, so changing or deleting without a successful AddTrayIcon returns false.
 */
#include "client/shell/app/qt_desktop_seam.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include "client/shell/frame/toolbar_images.h"
#include "client/widgets/control_text.h"

CNBQtDesktopSeam::CNBQtDesktopSeam() = default;

CNBQtDesktopSeam::~CNBQtDesktopSeam() = default;

std::unique_ptr<CNBProgressDialog> CNBQtDesktopSeam::CreateProgressDialog(const char* text) {
    (void)text;
    return nullptr;
}

bool CNBQtDesktopSeam::IsMainWindowInForeground() {
    QWidget* active = QApplication::activeWindow();
    // A dialog of the main window counts as the main window.
    while (active != nullptr && active->parentWidget() != nullptr) {
        active = active->parentWidget()->window();
    }
    // The null test matters: with no active window and a destroyed or unset main window, both
    // sides would be null and compare equal.
    return active != nullptr && active == m_pMainWindow;
}

void CNBQtDesktopSeam::ActivateMainWindow() {
    NBActivateWindow(m_pMainWindow);
}

bool CNBQtDesktopSeam::AddTrayIcon(int32_t iconId, const char* tip) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    m_pTray = std::make_unique<QSystemTrayIcon>(NBTrayIcon(iconId));
    m_pTray->setToolTip(NBToQString(tip));
    // The lambda reads m_trayClick at the moment of the click, so SetTrayClick may come after the
    // icon is added. The icon is also the connection's context object, so the connection ends with
    // it.
    QObject::connect(m_pTray.get(), &QSystemTrayIcon::activated, m_pTray.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason != QSystemTrayIcon::Unknown && m_trayClick) {
                             m_trayClick();
                         }
                     });
    m_pTray->show();
    return true;
}

bool CNBQtDesktopSeam::ChangeTrayIcon(int32_t iconId) {
    if (m_pTray == nullptr) {
        return false;
    }
    m_pTray->setIcon(NBTrayIcon(iconId));
    return true;
}

bool CNBQtDesktopSeam::DeleteTrayIcon() {
    if (m_pTray == nullptr) {
        return false;
    }
    // Hidden at once because deleteLater destroys it only when control returns to the event loop.
    m_pTray->hide();
    // The click that removes it runs inside the icon's own signal.
    m_pTray.release()->deleteLater();
    return true;
}

void CNBQtDesktopSeam::PlaySoundResource(int32_t soundId) {
    (void)soundId;
    QApplication::beep();
}

void NBActivateWindow(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
    // A modal dialog of the window comes above it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}
