#pragma once
// What the desktop programs do with the desktop outside their windows: the
// progress dialog of a long request, the tray icon and sound that announce
// a new assignment, and whether the program is in the foreground. Each is a
// seam the program fills with its Qt form; without one, a request shows no
// progress, there is no tray, no sound plays and no window is in front.

#include <cstdint>
#include <memory>

// A modeless dialog with one text line.
class CNBProgressDialog {
public:
    virtual ~CNBProgressDialog() = default;
    virtual void SetText(const char* text) = 0;
};

// The progress dialog of the request running now; null when none shows.
extern CNBProgressDialog* g_pProgressDialog;

class CNBDesktopSeam {
public:
    virtual ~CNBDesktopSeam() = default;
    // Null: no dialog.
    virtual std::unique_ptr<CNBProgressDialog> CreateProgressDialog(const char* text) = 0;
    virtual bool IsMainWindowInForeground() = 0;
    // Brings the main window to the front and restores it.
    virtual void ActivateMainWindow() = 0;
    // Gives the window that was in the foreground before a box its place back.
    virtual void RestorePreviousForeground() = 0;
    // The notification-area icon (resource id) with its tip; false when the
    // desktop has no such area.
    virtual bool AddTrayIcon(int32_t iconId, const char* tip) = 0;
    virtual bool ChangeTrayIcon(int32_t iconId) = 0;
    virtual bool DeleteTrayIcon() = 0;
    // Plays a sound resource without waiting for its end.
    virtual void PlaySoundResource(int32_t soundId) = 0;
    // Plays one of the desktop's named event sounds ("SystemAsterisk") without
    // waiting for its end; a seam without sounds plays nothing.
    virtual void PlaySystemSound(const char* name) { (void)name; }
};

// Installs the seam (null: none); the caller keeps it alive while it is
// installed. Returns the one installed before.
CNBDesktopSeam* NBSetDesktopSeam(CNBDesktopSeam* seam);
CNBDesktopSeam* NBGetDesktopSeam();

// Null when no seam makes one.
std::unique_ptr<CNBProgressDialog> CreateProgressDialog(const char* text);
// Nothing without a seam.
void NBPlaySystemSound(const char* name);
// Null dialog: nothing.
void SetProgressDialogText(CNBProgressDialog* dialog, const char* text);

// Opens a progress dialog as g_pProgressDialog for its lifetime, and closes
// it on every way out of the request.
class CNBProgressScope {
public:
    explicit CNBProgressScope(const char* text);
    ~CNBProgressScope();
    CNBProgressScope(const CNBProgressScope&) = delete;
    CNBProgressScope& operator=(const CNBProgressScope&) = delete;

private:
    std::unique_ptr<CNBProgressDialog> m_pDialog;
};
