#pragma once
// CDBManageBaseDlg: the base of the dialogs that name a project's folder on
// the server (project set-up, a conversion's destination). It asks the
// server for its operating system and checks folder and path names by that
// system's rules: Windows refuses the characters its file system refuses,
// the others a slash unless the server takes full paths.
//
//     dlg.SetApplication(&NBAdminApp());
//     dlg.GetServerOSType();                 // 89; the old value kept on failure
//     dlg.m_strBuffer = "a:b";
//     if (!dlg.IsValidPathText()) dlg.ShowInvalidCharsMessage(kDirectoryFormat);

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CNimbraAdminApp;

class CDBManageBaseDlg : public QDialog {
    Q_OBJECT

public:
    // The server's operating systems; 0 (nothing reported) counts as Windows.
    enum : uint16_t {
        kOSUnknown = 0,
        kOSWindows = 1,
        kOSMacOSX = 2,
        kOSSolaris = 3,
        kOSLinux = 4,
    };

    explicit CDBManageBaseDlg(QWidget* parent);
    ~CDBManageBaseDlg() override;

    // 89: takes the server's OS type; nothing is sent without an
    // application, and a failure keeps the old value silently.
    virtual void GetServerOSType();
    virtual void SetPathsAllowed(uint8_t allowed);
    virtual void SetApplication(CNimbraAdminApp* app);

    // m_strBuffer by the server's rules.
    bool IsValidPathText() const;
    // The format (one "%s") with the refused characters in a plain box;
    // nothing for a system that refuses none.
    void ShowInvalidCharsMessage(const char* format) const;

    // The rules themselves, for any text.
    static bool IsValidPathText(const CNBString& text, uint16_t osType, bool pathsAllowed);
    // The refused characters separated by single blanks; empty when the
    // system refuses none.
    static const char* InvalidCharsText(uint16_t osType, bool pathsAllowed);
    // Drops from text the characters a folder name may not hold (the
    // description made into a folder name); nothing with paths allowed.
    static void RemoveInvalidChars(CNBString& text, uint16_t osType, bool pathsAllowed);

    CNBString m_strBuffer;
    uint16_t m_nServerOSType = 0;
    CNimbraAdminApp* m_pApp = nullptr;
    uint8_t m_bPathsAllowed = 0;
};
