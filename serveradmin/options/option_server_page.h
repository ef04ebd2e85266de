#pragma once
// "Server": the options sheet's page for the port the issue server listens
// on, enciphered messages, the web and SOAP users' inactivity limits, the web
// login screen's text and the local administrator's password. The password
// never reaches the page: its field shows the placeholder, and only a
// password the administrator typed (and confirmed) is sent.
//
//     COptionServer* page = sheet.GetServerPage();   // null for the local administrator
//     if (!page->Validate()) { ... }                  // shown why, focus on the password

#include <cstdint>

#include "common/nb_string.h"
#include "serveradmin/options/option_dlg.h"

class CNBEdit;
class QCheckBox;
class QLabel;
class QLineEdit;

class COptionServer : public COptionDlgPropertyPage {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "Server";
    static constexpr char kHelpPage[] = "server_options.html";
    enum : int32_t {
        kIdEncrypt = 1179,
        kIdPort = 1097,
        kIdPortNote = 1098,
        kIdRestartNote = 1099,
        kIdWebGroup = 1100,
        kIdWebLogoutLabel = 1101,
        kIdWebLogout = 1102,
        kIdWebLogoutUnit = 1103,
        kIdWelcomeLabel = 1104,
        kIdWelcome = 1105,
        kIdSoapLogout = 1106,
        kIdSoapLogoutUnit = 1107,
        kIdPassword = 1186,
        kIdConfirmation = 1187,
    };
    static constexpr int32_t kMaxPort = 65535;
    static constexpr int32_t kMinMinutes = 5;
    static constexpr int32_t kMaxMinutes = 1440;
    static constexpr int32_t kMaxWelcome = 65;
    // What the logon dialog's password field takes.
    static constexpr int32_t kMaxPassword = 32;
    static constexpr char kBlankPassword[] = "Local NBPro admin password cannot be blank.";

    explicit COptionServer(COptionDlg& sheet);
    ~COptionServer() override;

    // The password pair (the record takes the controls first); passes at
    // once when the page was never shown.
    bool Validate();
    // The fields' ranges, then Validate.
    bool DataExchange() override;
    void SaveControls() override;

    // The typing rule of a number field: a non-empty text of 0 or less
    // becomes "1", one above the maximum or longer than maxLength the
    // maximum; any other text stays.
    static QString ClampTyped(const QString& text, int32_t maximum, int32_t maxLength);

protected:
    void CreateControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnNumberChanged(CNBEdit* edit, int32_t maximum, int32_t maxLength);
    // Leaving 1102 or 1106 pulls a value into its range.
    void OnNumberLeft(CNBEdit* edit);
    bool CheckNumber(CNBEdit* edit, int32_t minimum, int32_t maximum);
    static int32_t NumberOf(const CNBEdit* edit);

    QCheckBox* m_pEncrypt = nullptr;
    CNBEdit* m_pPort = nullptr;
    CNBEdit* m_pWebLogout = nullptr;
    QLineEdit* m_pWelcome = nullptr;
    CNBEdit* m_pSoapLogout = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QLineEdit* m_pConfirmation = nullptr;
    // The login screen's text as the page edits it.
    CNBString m_strWelcome;
    // As loaded: the placeholder when a password is stored.
    CNBString m_strStoredPassword;
    bool m_bClamping = false;
};
