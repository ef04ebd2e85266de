#pragma once
// CAboutDlg: the program's picture with the version text drawn over it. The
// About command shows it modally with its OK button; at start-up it shows
// for half a second without one, as the splash.
//
//     CAboutDlg::ShowSplash();                 // once, before the main window
//     ...
//     CAboutDlg::ShowAbout(mainWindow);        // the About command
//
// CTransparentText is its version label: a text drawn straight over what
// lies below it.

#include <chrono>
#include <cstdint>
#include <functional>

#include <QDialog>
#include <QLabel>
#include <QPixmap>

#include "common/nb_string.h"

class CNBButton;

// The build's version ("7.0.3" when the build names none).
const char* NBFileVersion();
// "version " and the build's version.
CNBString NBAboutVersionText();

class CTransparentText : public QLabel {
    Q_OBJECT

public:
    explicit CTransparentText(QWidget* parent = nullptr);

    // Where the text starts: right-aligned and centred texts are placed by
    // their measured width.
    int32_t GetTextLeft() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont TextFont() const;
};

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kBitmapId = 247;
    static constexpr int32_t kIdVersion = 1314;
    // Hidden when a template has it.
    static constexpr int32_t kIdHidden = 1318;
    static constexpr std::chrono::milliseconds kSplashHold{500};
    // The longest the splash waits for the window system to show it.
    static constexpr std::chrono::milliseconds kSplashExposeBound{2000};

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Centred over the main window when there is one, else on the screen.
    explicit CAboutDlg(QWidget* mainWindow = nullptr);
    ~CAboutDlg() override;

    void SetVersionText(const CNBString& text);
    const CNBString& GetVersionText() const { return m_strVersion; }
    void SetWithOkButton(bool withOk) { m_bWithOkButton = withOk; }
    // Another program's picture and version label (the client's are
    // kBitmapId and kIdVersion).
    void SetPicture(int32_t bitmapId, int32_t versionId);

    // Shows the splash, paints it, holds it half a second and destroys it.
    // Input waits meanwhile. The caller shows it once per process.
    static void ShowSplash(const Clock& now = std::chrono::steady_clock::now);
    // The modal box with its OK button; its result.
    static int32_t ShowAbout(QWidget* mainWindow);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Places the button and sizes the box by the picture.
    void InitDialog();

    QWidget* m_pMainWindow;
    QPixmap m_bitmap;
    CNBString m_strVersion;
    CTransparentText* m_pVersion;
    CNBButton* m_pOk;
    int32_t m_nBitmapId = kBitmapId;
    bool m_bWithOkButton = false;
    bool m_bInitialised = false;
};
