#pragma once
// CSetPasswordDialog: "Change Password" from Tools, one edit through three
// steps (the old password, the new one, the new one again). The old one is
// checked by the server, which counts a miss as it counts a failed
// signature; the new one is saved with the user's record, locked for
// editing while the dialog runs.
//
//     CSetPasswordDialog dialog(document, user.GetRecordID(), user.GetLoginName());
//     dialog.DoModal();        // kIdOk once the new password is saved

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CDBDoc;
class CUser;
class QLabel;
class QLineEdit;

class CSetPasswordDialog : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kTemplateId = 136,
        kIdPrompt = 1015,
        kIdPassword = 1016,
        kPasswordBytes = 32,
    };
    enum : int32_t { kStepOld = 0, kStepNew = 1, kStepRetype = 2 };

    static constexpr char kPromptOld[] = "Please enter the old password.";
    static constexpr char kPromptNew[] = "Please type the new password.";
    static constexpr char kPromptRetype[] = "Retype the new password to verify.";
    static constexpr char kOldMismatch[] = "Original password doesn't match, please try again.";
    static constexpr char kRetypeMismatch[] =
        "The two passwords you have entered do not match -- please try again.";
    static constexpr char kHelpTopic[] = "Password.html";

    CSetPasswordDialog(CDBDoc& document, int32_t userId, const CNBString& loginName,
                       QWidget* parent = nullptr);
    ~CSetPasswordDialog() override;

    // Fetches the user for editing, runs the steps, saves on OK; the lock
    // is released on every other way out.
    int32_t DoModal();
    // One step with what the edit holds.
    void accept() override;

    int32_t GetStep() const { return m_nStep; }
    QLineEdit* GetEdit() const { return m_pEdit; }

private:
    // The server's word on the typed old password: 0 matches, 185 does not,
    // 17 the attempts ran out (the session ends); another value when the
    // request failed.
    int32_t CheckOldPassword(const CNBString& typed);
    void ShowStep(const char* prompt);

    CDBDoc& m_document;
    int32_t m_nUserId;
    CNBString m_strLoginName;
    int32_t m_nStep = kStepOld;
    CNBString m_strNewPassword;
    // The record fetched for editing (the cache's); null outside DoModal.
    CUser* m_pUser = nullptr;
    bool m_bLogoffForced = false;
    QLabel* m_pPrompt;
    QLineEdit* m_pEdit;
};

// The dialog entry of Tools -> Change Password.
void NBRegisterSetPasswordDialog();
