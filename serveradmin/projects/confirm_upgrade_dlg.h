#pragma once
// CConfirmUpgradeDlg: the last question before an upgrade or a conversion
// runs. It states how many projects are affected and, where their user
// records move to the keyholm, how conflicts are to be settled; where a
// native project is converted, whether small attachments go into the
// database. The caller sets the inputs, runs it and reads the outputs.
//
//     CConfirmUpgradeDlg ask(this);
//     ask.m_nProjectCount = 2;
//     ask.m_bUserData = true;
//     if (ask.DoModal() == 1) { request.m_nUserDataRule = ask.m_nRecordPolicy; ... }

#include <cstdint>

#include <QDialog>

class CNBEdit;
class QButtonGroup;
class QKeyEvent;

class CConfirmUpgradeDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdSummary = 1270;
    static constexpr int32_t kIdConflictText = 1271;
    static constexpr int32_t kIdOtherConflictText = 1272;
    static constexpr int32_t kIdResolveAutomatically = 1273;
    static constexpr int32_t kIdPrompt = 1274;
    static constexpr int32_t kIdDoNotChange = 1275;
    static constexpr int32_t kIdFillEmpty = 1276;
    static constexpr int32_t kIdAlwaysReplace = 1277;
    static constexpr int32_t kIdQuestion = 1278;
    static constexpr int32_t kIdStoreAttachments = 1327;
    static constexpr int32_t kIdAttachmentLimit = 1328;
    static constexpr int32_t kIdMegabytes = 1329;
    static constexpr int32_t kIdIcon = 1001;
    static constexpr int32_t kIdYesButton = 1;
    static constexpr int32_t kIdNoButton = 2;
    static constexpr int32_t kIdHelp = 9;
    static constexpr int32_t kMinAttachmentLimit = 1;
    static constexpr int32_t kMaxAttachmentLimit = 25;

    static constexpr char kSelectConflictOption[] =
        "Select an option for resolving conflicts involving username, first name, last name, or "
        "email addresses.";
    static constexpr char kSelectDemographicOption[] =
        "Select an option for resolving conflicts involving other demographic data.";
    static constexpr char kLimitRange[] =
        "The attachment file size limit must be between %d and %d.";

    explicit CConfirmUpgradeDlg(QWidget* parent);

    // 1 Yes (the outputs set), 2 No.
    int32_t DoModal();
    // The help page for the flags: conversion or upgrade, with user data or
    // without.
    const char* GetHelpPage() const;

    int32_t m_nProjectCount = 0;
    // The projects' user records move to the keyholm, so they may clash.
    bool m_bUserData = false;
    bool m_bConvert = false;
    // At least one project to convert is native.
    bool m_bNativeSource = false;
    // Outputs.
    bool m_bStoreAttachments = false;
    int32_t m_nAttachmentLimit = 10;
    // 0 resolve automatically, 1 prompt.
    int32_t m_nPromptChoice = 0;
    // 1 do not change, 2 only fill empty fields, 3 always replace.
    int32_t m_nRecordPolicy = 1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void OnOK();

    QButtonGroup* m_pConflictGroup = nullptr;
    QButtonGroup* m_pPolicyGroup = nullptr;
    CNBEdit* m_pLimit = nullptr;
    bool m_bInitialised = false;
};
