/*
 * Replaces the desktop with a log that tests can read. Requests become short text lines in
 * m_events, in the order they arrive, while later changes of a progress text go to
 * m_progressTexts. Tests set m_bForeground and m_bHasTray beforehand to choose what the desktop
 * answers.
 */
#pragma once
// Test support: installs itself as the desktop seam while it lives and
// records what the program asked of the desktop.

#include <string>
#include <vector>

#include "client/shell/base/desktop_seams.h"

class CNBDesktopRecorder : public CNBDesktopSeam {
public:
    class Dialog : public CNBProgressDialog {
    public:
        explicit Dialog(CNBDesktopRecorder& owner) : m_owner(owner) {}
        // Logged in the owner's list, so the recorder must outlive the dialogs it hands out.
        ~Dialog() override { m_owner.m_events.push_back("progress closed"); }
        void SetText(const char* text) override { m_owner.m_progressTexts.push_back(text); }

    private:
        CNBDesktopRecorder& m_owner;
    };

    CNBDesktopRecorder() : m_pPrevious(NBSetDesktopSeam(this)) {}
    // Puts back the seam found at construction, so nested recorders must be destroyed in reverse
    // order.
    ~CNBDesktopRecorder() override { NBSetDesktopSeam(m_pPrevious); }
    CNBDesktopRecorder(const CNBDesktopRecorder&) = delete;
    CNBDesktopRecorder& operator=(const CNBDesktopRecorder&) = delete;

    std::unique_ptr<CNBProgressDialog> CreateProgressDialog(const char* text) override {
        m_events.push_back(std::string("progress: ") + text);
        return std::make_unique<Dialog>(*this);
    }
    bool IsMainWindowInForeground() override { return m_bForeground; }
    void ActivateMainWindow() override { m_events.push_back("activate"); }
    void RestorePreviousForeground() override { m_events.push_back("restore foreground"); }
    bool AddTrayIcon(int32_t iconId, const char* tip) override {
        // Recorded before the answer, so an attempt shows up even when there is no tray.
        m_events.push_back("tray " + std::to_string(iconId) + " " + tip);
        return m_bHasTray;
    }
    bool ChangeTrayIcon(int32_t iconId) override {
        m_events.push_back("tray icon " + std::to_string(iconId));
        return true;
    }
    bool DeleteTrayIcon() override {
        m_events.push_back("tray removed");
        return true;
    }
    void PlaySoundResource(int32_t soundId) override {
        m_events.push_back("sound " + std::to_string(soundId));
    }
    void PlaySystemSound(const char* name) override {
        m_events.push_back(std::string("system sound ") + name);
    }

    bool m_bForeground = false;
    bool m_bHasTray = true;
    std::vector<std::string> m_events;
    std::vector<std::string> m_progressTexts;

private:
    // Declared last: its initializer installs the recorder, and by then the lists above are
    // already constructed.
    CNBDesktopSeam* m_pPrevious;
};
