#pragma once
// The client's desktop seam in its Qt form: the new-assignment tray icon
// (none where the desktop has no notification area, nor offscreen), the
// desktop bell for its sounds, and whether the main window is in front.

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "client/shell/base/desktop_seams.h"

class QSystemTrayIcon;

class CNBQtDesktopSeam : public CNBDesktopSeam {
public:
    CNBQtDesktopSeam();
    ~CNBQtDesktopSeam() override;

    void SetMainWindow(QWidget* window) { m_pMainWindow = window; }
    // Runs on a click on the tray icon.
    void SetTrayClick(std::function<void()> click) { m_trayClick = std::move(click); }
    QSystemTrayIcon* GetTrayIcon() const { return m_pTray.get(); }

    std::unique_ptr<CNBProgressDialog> CreateProgressDialog(const char* text) override;
    bool IsMainWindowInForeground() override;
    void ActivateMainWindow() override;
    // Window managers decide the focus here: nothing to give back.
    void RestorePreviousForeground() override {}
    bool AddTrayIcon(int32_t iconId, const char* tip) override;
    bool ChangeTrayIcon(int32_t iconId) override;
    bool DeleteTrayIcon() override;
    // Every sound is the desktop's bell.
    void PlaySoundResource(int32_t soundId) override;

private:
    QPointer<QWidget> m_pMainWindow;
    std::unique_ptr<QSystemTrayIcon> m_pTray;
    std::function<void()> m_trayClick;
};

// Brings a top-level window to the front, restored when minimised.
void NBActivateWindow(QWidget* window);
