#pragma once
// COptionMail: the "Send Mail" page of the server options sheet. It sets
// how the server sends its mail: through a MAPI profile of the server's
// machine, through an SMTP host (with a user name and password for an
// authenticated login), or both, each of which can be paused. The profiles
// come with the sheet's load, or from the server when MAPI is turned on.
//
//     COptionMail* mail = new COptionMail(sheet);  // the sheet adds the tab
//     mail->EnsureCreated();                        // when the tab is shown

#include <cstdint>

#include <QObject>
#include <QSize>

#include "serveradmin/options/option_dlg.h"

class CNBDropdownDataMenu;
class CNBEdit;
class CNBStatic;
class CNBWarnStatic;
class QCheckBox;

class COptionMail : public COptionDlgPropertyPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdGroup = 1106,
        kIdMAPIEnable = 1107,
        kIdProfileLabel = 1108,
        kIdMAPIPasswordLabel = 1109,
        kIdMAPIPassword = 1110,
        kIdSMTPEnable = 1111,
        kIdHostLabel = 1112,
        kIdHost = 1113,
        kIdMAPIPause = 1114,
        kIdSMTPPause = 1115,
        kIdProfile = 1116,
        kIdSMTPPassword = 1117,
        kIdSMTPPasswordLabel = 1118,
        kIdUserName = 1119,
        kIdUserNameLabel = 1120,
        kIdMAPIReason = 1172,
        kIdOneMessage = 1176,
        kIdSMTPNote = 1177,
    };
    static constexpr char kTitle[] = "Send Mail";
    static constexpr char kHelpPage[] = "send_mail_options.html";
    static constexpr char kSMTPNote[] =
        "Authenticated login with the SMTP host will be attempted if a username is specified.  "
        "Leave the username field empty if authentication is not required.";
    static constexpr int32_t kTextBytes = 255;
    static constexpr int32_t kSMTPPasswordBytes = 90;

    explicit COptionMail(COptionDlg& sheet);

    void SaveControls() override;
    // The sheet's page area, which the page's controls fill.
    QSize sizeHint() const override;
    void OnMAPIEnable();
    void OnSMTPEnable();

    // Why MAPI cannot be used, by the status the server reported.
    static const char* GetMAPIStatusText(int16_t status);

protected:
    void CreateControls() override;

private:
    void EnableMAPIControls(bool enable);
    void EnableSMTPControls(bool enable);
    void FillProfiles();
    void ShowMAPIStatus();

    bool m_bProfilesLoaded = false;
    QCheckBox* m_pMAPIEnable = nullptr;
    QCheckBox* m_pMAPIPause = nullptr;
    CNBStatic* m_pProfileLabel = nullptr;
    CNBDropdownDataMenu* m_pProfile = nullptr;
    CNBStatic* m_pMAPIPasswordLabel = nullptr;
    CNBEdit* m_pMAPIPassword = nullptr;
    CNBStatic* m_pMAPIReason = nullptr;
    QCheckBox* m_pSMTPEnable = nullptr;
    QCheckBox* m_pSMTPPause = nullptr;
    QCheckBox* m_pOneMessage = nullptr;
    CNBStatic* m_pHostLabel = nullptr;
    CNBEdit* m_pHost = nullptr;
    CNBStatic* m_pUserNameLabel = nullptr;
    CNBEdit* m_pUserName = nullptr;
    CNBStatic* m_pSMTPPasswordLabel = nullptr;
    CNBEdit* m_pSMTPPassword = nullptr;
    CNBWarnStatic* m_pSMTPNote = nullptr;
};
