#pragma once
// COptionLog: the "Log" page of the server options sheet. It sets how much
// the server writes to its message log, to the operating system's log and
// by mail to an administrator, where that mail goes, and the two start-up
// logging switches. It edits the sheet's options record only.
//
//     COptionLog* log = new COptionLog(sheet);   // the sheet adds the tab
//     log->EnsureCreated();                       // when the tab is shown

#include <cstdint>

#include <QObject>
#include <QSize>

#include "serveradmin/options/option_dlg.h"

class CNBDropdownDataMenu;
class CNBEdit;
class QCheckBox;
class QLabel;

class COptionLog : public COptionDlgPropertyPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdDbLevelLabel = 1080,
        kIdSystemLevelLabel = 1081,
        kIdMailLevelLabel = 1082,
        kIdAddressLabel = 1083,
        kIdReturnAddressLabel = 1084,
        kIdStartupLog = 1085,
        kIdServiceWarning = 1086,
        kIdDbLevel = 1087,
        kIdSystemLevel = 1088,
        kIdMailLevel = 1089,
        kIdAddress = 1090,
        kIdReturnAddress = 1091,
        kIdDbLevelTail = 1092,
        kIdSystemLevelTail = 1093,
        kIdMailLevelTail = 1094,
        kIdAddressTypeLabel = 1157,
        kIdAddressType = 1158,
    };
    // The address type list's items; the options store the server's
    // recipient kinds (CServerDbOptions::kMAPIAddress, kInternetAddress).
    enum : int16_t { kAddressTypeMAPI = 0, kAddressTypeInternet = 1 };
    static constexpr char kTitle[] = "Log";
    static constexpr char kHelpPage[] = "log_options.html";
    static constexpr char kNTEventLogLabel[] = "Write to NT event log:";
    static constexpr char kUnixSystemLogLabel[] = "Write to UNIX system log:";
    static constexpr int32_t kAddressBytes = 255;

    explicit COptionLog(COptionDlg& sheet);

    void SaveControls() override;
    // The sheet's page area, which the page's controls fill.
    QSize sizeHint() const override;
    // Any level but "No Logging" offers the addresses again, as stored.
    void OnNotificationLevelChange();

    // The list index a stored level or address type shows.
    static int32_t LevelIndex(int16_t stored, int32_t lastIndex);
    static int32_t AddressTypeIndex(int16_t stored);
    // The recipient kind an address type item stores.
    static int16_t AddressKind(int32_t index);

protected:
    void CreateControls() override;

private:
    void EnableAddresses(bool enable);

    CNBDropdownDataMenu* m_pDbLevel = nullptr;
    CNBDropdownDataMenu* m_pSystemLevel = nullptr;
    CNBDropdownDataMenu* m_pMailLevel = nullptr;
    CNBDropdownDataMenu* m_pAddressType = nullptr;
    CNBEdit* m_pAddress = nullptr;
    CNBEdit* m_pReturnAddress = nullptr;
    QCheckBox* m_pStartupLog = nullptr;
    QCheckBox* m_pServiceWarning = nullptr;
    QLabel* m_pAddressLabel = nullptr;
    QLabel* m_pAddressTypeLabel = nullptr;
    QLabel* m_pReturnAddressLabel = nullptr;
};
