#pragma once
// CElectronicSignatureDialog: "Signature Required", the prompt of every
// change a project wants signed. The person enters the password (or user
// name and password) and, where the project asks for one, a reason; the
// server checks them and answers the signature the change then carries.
// Failed checks count against the project's limit of attempts.
//
//     dialog.SetServer(document.GetServer());
//     dialog.SetDocument(&document);
//     if (dialog.DoModal() == 1 && dialog.IsAccepted()) {
//         dialog.CopySignatureTo(signature);   // the server's time kept
//     }
//     dialog.Reset();
//
// The attempt counter lives on between prompts; the caller sets it back.

#include <cstdint>
#include <memory>

#include <QDialog>

#include "common/nb_string.h"

class CDBDoc;
class CElectronicSignature;
class CNBBackendServer;
class CNBSpellEdit;
class QLabel;
class QLineEdit;

class CElectronicSignatureDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdUserNameLabel = 1690;
    static constexpr int32_t kIdUserName = 1691;
    static constexpr int32_t kIdPasswordLabel = 1692;
    static constexpr int32_t kIdPassword = 1693;
    static constexpr int32_t kIdReasonLabel = 1694;
    static constexpr int32_t kIdReason = 1695;
    static constexpr int32_t kLoginBytes = 32;
    static constexpr int32_t kReasonBytes = 255;
    // DoModal's answer without a connection.
    static constexpr int32_t kNoConnection = 3;

    static constexpr char kAttemptsExceeded[] =
        "The maximum number of electronic signature attempts has been exceeded.\n"
        "This session will now be logged off.";
    static constexpr char kInvalid[] =
        "The signature is invalid.  Please re-enter the signature component(s).";
    static constexpr char kReasonMissing[] = "The signature is invalid.  You must enter a reason.";
    static constexpr char kHelpTopic[] = "Setting_report_optionsa.html";

    explicit CElectronicSignatureDialog(QWidget* parent = nullptr);
    ~CElectronicSignatureDialog() override;

    // Neither is owned; set before each prompt.
    void SetServer(CNBBackendServer* server) { m_pServer = server; }
    void SetDocument(CDBDoc* document) { m_pDocument = document; }

    // Prompts until the server accepts a signature (1, accepted), the
    // attempts run out (1, not accepted) or the person cancels (2);
    // kNoConnection at once without a server.
    int32_t DoModal();
    // One check with the server; true when it accepted the components and
    // answered a signature, which the dialog then holds.
    bool ValidateSignature();
    static void ShowAttemptsExceeded();
    // Empties the texts and drops the held signature.
    void Reset();

    // Null until the server accepted a signature.
    const CElectronicSignature* GetSignature() const { return m_pSignature.get(); }
    // Copies the held signature with the time the server gave it; false
    // when none is held.
    bool CopySignatureTo(CElectronicSignature& target) const;
    bool IsAccepted() const { return m_bAccepted; }
    void SetAccepted(bool accepted) { m_bAccepted = accepted; }
    int16_t GetAttempts() const { return m_nAttempts; }
    void SetAttempts(int16_t attempts) { m_nAttempts = attempts; }
    const CNBString& GetUserName() const { return m_strUserName; }
    const CNBString& GetPassword() const { return m_strPassword; }
    const CNBString& GetReason() const { return m_strReason; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Each time the prompt shows: the project's options decide the fields.
    void InitDialog();

    CNBBackendServer* m_pServer = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CNBString m_strUserName;
    CNBString m_strPassword;
    CNBString m_strReason;
    std::unique_ptr<CElectronicSignature> m_pSignature;
    bool m_bAccepted = true;
    int16_t m_nAttempts = 0;

    QLabel* m_pUserNameLabel;
    QLineEdit* m_pUserName;
    QLineEdit* m_pPassword;
    CNBSpellEdit* m_pReason;
};
