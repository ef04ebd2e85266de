#pragma once
// CSendMailDlg: "Send Mail", the recipients, subject and message of a free
// e-mail the server sends to users and customers of the project; the caller
// sends it after Send (CHVDoc::SendEmail).
//
//     CAdvDynamicArray recipients;
//     CSendMailDlg dialog(parent);
//     dialog.SetTarget(&document, &recipients);
//     if (dialog.DoModal() == kIdOk) {
//         document.SendEmail(&recipients, dialog.GetSubject(), dialog.GetMessage());
//     }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CAdvDynamicArray;
class CHVDoc;

class CSendMailDlg : public QDialog {
public:
    explicit CSendMailDlg(QWidget* parent);
    ~CSendMailDlg() override;

    // The id list stays the caller's.
    void SetTarget(CHVDoc* document, CAdvDynamicArray* recipients) {
        m_pDocument = document;
        m_pRecipients = recipients;
    }
    // 3 without a document, its lookup or the id list; 1 after Send.
    int32_t DoModal();

    // A caller may preset them; after Send, what was entered.
    void SetSubject(const char* subject) { m_strSubject = subject; }
    void SetMessage(const char* message) { m_strMessage = message; }
    const char* GetSubject() const { return m_strSubject.GetText(); }
    const char* GetMessage() const { return m_strMessage.GetText(); }

private:
    CHVDoc* m_pDocument = nullptr;
    CAdvDynamicArray* m_pRecipients = nullptr;
    CNBString m_strSubject;
    CNBString m_strMessage;
};
