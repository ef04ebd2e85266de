#pragma once
// The "Keyholm" page of the options sheet: where the issue server finds its
// account server (address and port), the communications password the
// account server may ask for, and how often the global user cache is
// refreshed. Its buttons try the typed values through the issue server and
// search the network for account servers. In the local administrator's
// mode it is the sheet's only page.
//
//     auto* page = new COptionKeyholm(sheet);   // controls built on first show
//     page->EnsureCreated();

#include <cstdint>

#include <QSize>

#include "serveradmin/options/option_dlg.h"

class CNBDropdownDataMenu;
class CNBEdit;
class CNBButton;

class COptionKeyholm : public COptionDlgPropertyPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdPassword = 1180,
        kIdNote = 1182,
        kIdRefresh = 1183,
        kIdAddress = 1184,
        kIdPort = 1185,
        kIdTestConnection = 1195,
        kIdFindKeyholms = 1198,
    };
    static constexpr char kTitle[] = "Keyholm";
    static constexpr char kHelpPage[] = "Set_keyholm.html";
    static constexpr char kNote[] =
        "If you are switching keyholms make sure the same usernames are set up on the new "
        "server.  You must reboot the Nimbra Pro server to apply these changes.";
    static constexpr char kPortText[] = "The port must be a valid number between 1 and 65535.";
    static constexpr char kTestSucceeded[] = "Test Connection Successful";
    static constexpr int32_t kMaxAddressBytes = 255;
    static constexpr int32_t kMaxPortChars = 6;
    static constexpr int32_t kMaxPasswordBytes = 90;

    explicit COptionKeyholm(COptionDlg& sheet);

    // The port must read as 1 to 65535; otherwise the page says so and
    // cannot be left.
    bool DataExchange() override;
    // Address, port, communications password and refresh choice into the
    // sheet's values.
    void SaveControls() override;

    // Tries the typed address, port and password through the issue server;
    // nothing is saved.
    void OnTestConnection();
    // The search: a chosen account server's address and port replace the
    // typed ones.
    void OnFindKeyholms();

    // The template's size in the page's dialog units, before the controls
    // are built, so the sheet can make room for it.
    QSize sizeHint() const override;

    // The port text as a port: 1 to 65535, decimal digits only; else 0.
    static int32_t ParsePort(const QString& text);

protected:
    void CreateControls() override;

private:
    // The port typed, or 0 (said, the field selected) when it is no port.
    int32_t TakePort();

    CNBEdit* m_pAddress = nullptr;
    CNBEdit* m_pPort = nullptr;
    CNBEdit* m_pPassword = nullptr;
    CNBDropdownDataMenu* m_pRefresh = nullptr;
    CNBButton* m_pTestConnection = nullptr;
};
