#pragma once
// The project options pages for mail and for issues that arrive from
// outside: "Send Mail" (notification mail, the return address, mail when an
// issue closes, notification hyperlinks), "Import Mail" (a POP3 account),
// "Fenlark" (bug files of the stand-alone reporter) and "Postrill" (the
// submission web page). Each is left only when its checks pass.
//
//     CDBOptionsEmailPage mail;
//     mail.SetOptions(&options, lookup, &document, kConfigModeEdit);
//     sheet.AddPage(&mail);

#include <cstdint>

#include "client/config/options/db_options_page.h"

class CCheckableItemList;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBStatic;
class CNBButton;
class CNBGroupBox;
class QCheckBox;
class QRadioButton;

class CDBOptionsEmailPage : public CDBOptionsPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdMailEnabled = 1001,
        kIdReturnAlways = 1002,
        kIdReturnNoUser = 1003,
        kIdReturnBlankAddress = 1004,
        kIdAccountName = 1005,
        kIdAccountAddress = 1006,
        kIdSendClose = 1007,
        kIdCloseUserKind = 1008,
        kIdNoCloseOnAdd = 1009,
        kIdCloseTemplate = 1010,
        kIdChangeTemplate = 1011,
        kIdHyperlinks = 1012,
        kIdCgiUrl = 1013,
        kIdTestUrl = 1014,
        kIdRequireLogin = 1015,
        kIdProvideUserName = 1016,
        kIdUseOnce = 1017,
        kIdExpires = 1018,
        kIdValidFor = 1019,
        kIdValidPeriod = 1020,
    };
    static constexpr char kCaption[] = "Send Mail";
    static constexpr char kHelpTopic[] = "Setting_sendmail_options.html";
    static constexpr char kTestUrlCommand[] = "?command=ValidateCGIURL";
    static constexpr char kBadUrlText[] = "The URL must start with http:// or https://.";

    CDBOptionsEmailPage();

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;
    bool OnKillActive() override;

    void UpdateMailEnabling();
    void UpdateHyperlinkEnabling();
    // The gateway's own check page in the desktop browser.
    void OnTestUrl();

private:
    QCheckBox* m_pMailEnabled = nullptr;
    QRadioButton* m_pReturn[3] = {};
    CNBEdit* m_pAccountName = nullptr;
    CNBEdit* m_pAccountAddress = nullptr;
    CNBGroupBox* m_pCloseGroup = nullptr;
    QCheckBox* m_pSendClose = nullptr;
    CNBDropdownDataMenu* m_pCloseUserKind = nullptr;
    QCheckBox* m_pNoCloseOnAdd = nullptr;
    CNBDropdownDataMenu* m_pCloseTemplate = nullptr;
    CNBGroupBox* m_pChangeGroup = nullptr;
    CNBDropdownDataMenu* m_pChangeTemplate = nullptr;
    QCheckBox* m_pHyperlinks = nullptr;
    CNBEdit* m_pCgiUrl = nullptr;
    CNBButton* m_pTestUrl = nullptr;
    QCheckBox* m_pRequireLogin = nullptr;
    QCheckBox* m_pProvideUserName = nullptr;
    QCheckBox* m_pUseOnce = nullptr;
    QCheckBox* m_pExpires = nullptr;
    CNBEdit* m_pValidFor = nullptr;
    CNBDropdownDataMenu* m_pValidPeriod = nullptr;
};

class CDBOptionsImportMailPage : public CDBOptionsPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdImportEnabled = 1101,
        kIdHost = 1102,
        kIdAccount = 1103,
        kIdPassword = 1104,
        kIdInterval = 1105,
        kIdSendAck = 1106,
        kIdAckTemplate = 1107,
        kIdSeqInRef = 1108,
        kIdWaitInitial = 1109,
        kIdWaitOther = 1110,
    };
    static constexpr char kCaption[] = "Import Mail";
    static constexpr char kHelpTopic[] = "Setting_importmail_options.html";
    // A wait time that is no 16-bit whole number.
    static constexpr char kNotAnIntegerText[] = "Please enter an integer.";

    CDBOptionsImportMailPage();

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;
    bool OnKillActive() override;

    void UpdateEnabling();

private:
    QCheckBox* m_pImportEnabled = nullptr;
    CNBEdit* m_pHost = nullptr;
    CNBEdit* m_pAccount = nullptr;
    CNBEdit* m_pPassword = nullptr;
    CNBDropdownDataMenu* m_pInterval = nullptr;
    QCheckBox* m_pSendAck = nullptr;
    CNBDropdownDataMenu* m_pAckTemplate = nullptr;
    QCheckBox* m_pSeqInRef = nullptr;
    CNBEdit* m_pWaitInitial = nullptr;
    CNBEdit* m_pWaitOther = nullptr;
    // A wait edit whose text is no whole number, found by the last save.
    CNBEdit* m_pBadWait = nullptr;
};

class CDBOptionsFenlarkPage : public CDBOptionsPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdInterval = 1201,
        kIdInDirectory = 1202,
        kIdAfterImport = 1203,
        kIdMoveDirectory = 1204,
        kIdSendAck = 1205,
        kIdAckTemplate = 1206,
        kIdSeqInRef = 1207,
    };
    static constexpr char kCaption[] = "Fenlark";
    static constexpr char kHelpTopic[] = "Setting_Fenlark_options.html";

    CDBOptionsFenlarkPage();

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;
    bool OnKillActive() override;

private:
    CNBDropdownDataMenu* m_pInterval = nullptr;
    CNBStatic* m_pInDirectory = nullptr;
    CNBDropdownDataMenu* m_pAfterImport = nullptr;
    CNBStatic* m_pMoveDirectory = nullptr;
    QCheckBox* m_pSendAck = nullptr;
    CNBDropdownDataMenu* m_pAckTemplate = nullptr;
    QCheckBox* m_pSeqInRef = nullptr;
};

class CDBOptionsReportBugPage : public CDBOptionsPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdEnabled = 1301,
        kIdPage = 1302,
        kIdSendAck = 1303,
        kIdAckTemplate = 1304,
        kIdSeqInRef = 1305,
        kIdRequiredFields = 1306,
        kIdDefaultValues = 1307,
        kIdHiddenRelations = 1308,
    };
    static constexpr char kCaption[] = "Postrill";
    static constexpr char kHelpTopic[] = "Setting_Postrill_options.html";

    CDBOptionsReportBugPage();

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;
    bool OnKillActive() override;

    void UpdateEnabling();

private:
    QCheckBox* m_pEnabled = nullptr;
    CNBEdit* m_pPage = nullptr;
    QCheckBox* m_pSendAck = nullptr;
    CNBDropdownDataMenu* m_pAckTemplate = nullptr;
    QCheckBox* m_pSeqInRef = nullptr;
    QCheckBox* m_pRequiredFields = nullptr;
    QCheckBox* m_pDefaultValues = nullptr;
    CCheckableItemList* m_pHiddenRelations = nullptr;
};
