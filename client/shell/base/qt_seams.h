#pragma once
// The Qt forms of the message-box seam and the desktop seam, which a
// desktop program installs for its lifetime (tests install recorders
// instead).
//
//     CNBQtMessageBox boxes;       // installed while it lives
//     CNBQtDesktopSeam desktop;
//     desktop.SetMainWindow(&frame);
//
// A message box is a QMessageBox titled with the program's name, run through
// NBRunModal; its buttons carry the answers as control ids (OK 1, Cancel 2,
// Yes 6 ...; Help 9), and its Help button opens the help page without
// closing the box.

#include <cstdint>
#include <functional>
#include <memory>

#include <QDialog>
#include <QPointer>

#include "client/shell/base/desktop_seams.h"
#include "client/widgets/message_box.h"

class QLabel;
class QMessageBox;
class QSystemTrayIcon;

// The control id of a box's Help button.
enum : int32_t { kIdHelp = 9 };

// The box the style asks for, not yet shown. A help page (null for none)
// adds the Help button.
std::unique_ptr<QMessageBox> NBMakeMessageBox(const char* text, uint32_t style,
                                              const char* helpPage, QWidget* parent = nullptr);
// The answer of the button that closed the box; the style's default answer
// when none did.
int32_t NBMessageBoxAnswer(const QMessageBox& box, uint32_t style);

class CNBQtMessageBox : public CNBMessageBoxSeam {
public:
    CNBQtMessageBox() : m_pPrevious(NBSetMessageBoxSeam(this)) {}
    ~CNBQtMessageBox() override { NBSetMessageBoxSeam(m_pPrevious); }
    CNBQtMessageBox(const CNBQtMessageBox&) = delete;
    CNBQtMessageBox& operator=(const CNBQtMessageBox&) = delete;

    int32_t Show(const char* text, uint32_t style, int32_t helpTopic,
                 const char* helpPage) override;
    int32_t ShowWithCaption(const char* text, uint32_t style, const char* caption) override;
    int32_t ShowWithButtons(const char* text, int32_t icon, const char* caption,
                            const std::vector<std::string>& buttons, int32_t defaultIndex,
                            int32_t escapeIndex) override;

private:
    CNBMessageBoxSeam* m_pPrevious;
};

// The please-wait box of a long request: one centred line, no buttons.
// Requests block the user-interface thread, so each text is painted at once
// rather than by the event loop.
class CNBQtProgressDialog : public QDialog, public CNBProgressDialog {
    Q_OBJECT

public:
    static constexpr int32_t kTextId = 1294;

    CNBQtProgressDialog(const char* text, QWidget* parent);
    void SetText(const char* text) override;
    // How many times the text was painted; tests read the painting
    // through this.
    int32_t GetPaintCount() const { return m_nPaints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_pText;
    int32_t m_nPaints = 0;
};

class CNBQtDesktopSeam : public CNBDesktopSeam {
public:
    CNBQtDesktopSeam();
    ~CNBQtDesktopSeam() override;
    CNBQtDesktopSeam(const CNBQtDesktopSeam&) = delete;
    CNBQtDesktopSeam& operator=(const CNBQtDesktopSeam&) = delete;

    // The window progress boxes centre on and the foreground means; null
    // (the default): the active window.
    void SetMainWindow(QWidget* window) { m_pMainWindow = window; }
    // Runs when the person clicks the tray icon (either button).
    void SetTrayClick(std::function<void()> click) { m_trayClick = std::move(click); }

    std::unique_ptr<CNBProgressDialog> CreateProgressDialog(const char* text) override;
    bool IsMainWindowInForeground() override;
    void ActivateMainWindow() override;
    void RestorePreviousForeground() override;
    bool AddTrayIcon(int32_t iconId, const char* tip) override;
    bool ChangeTrayIcon(int32_t iconId) override;
    bool DeleteTrayIcon() override;
    void PlaySoundResource(int32_t soundId) override;
    void PlaySystemSound(const char* name) override;

private:
    QWidget* MainWindow() const;

    CNBDesktopSeam* m_pPrevious;
    QPointer<QWidget> m_pMainWindow;
    std::unique_ptr<QSystemTrayIcon> m_pTray;
    std::function<void()> m_trayClick;
};
