#pragma once
// The browser and the help folder the administrator names. Help display
// finds its own; these two only prefill the dialog the next time.
//
//     CKHHelpSettingsDlg settings(browser, helpDir, doc, this);
//     if (settings.exec() == QDialog::Accepted) { store(settings.GetBrowserPath(), ...); }

#include "accountserver/admin/forms/kh_help_settings.h"
#include "common/nb_string.h"

class CKHAdminDoc;
class QKeyEvent;

class CKHHelpSettingsDlg : public KHHelpSettings {
    Q_OBJECT

public:
    CKHHelpSettingsDlg(const CNBString& browserPath, const CNBString& helpDirectory,
                       CKHAdminDoc* doc, QWidget* parent);

    CNBString GetBrowserPath() const;
    CNBString GetHelpDirectory() const;

    // The registry values this dialog edits: a missing "Browser" reads as
    // empty, a missing "HelpDirectory" as the program's help folder.
    static void ReadStored(CNBString& browserPath, CNBString& helpDirectory);
    static bool WriteStored(const CNBString& browserPath, const CNBString& helpDirectory);

public slots:
    int exec() override;
    void accept() override;
    void slotBrowserPath();
    void slotHelpDir();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CKHAdminDoc* m_pDoc;
};
