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

#include "common/dropdown_data.h"
#include "common/nb_string.h"

class CAdvDynamicArray;
class CHVDoc;
class CNBDropdownDataListBox;
class CNBSpellEdit;

class CSendMailDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdTo = 1351;
    static constexpr int32_t kIdAdd = 1341;
    static constexpr int32_t kIdRemove = 1342;
    static constexpr int32_t kIdSubject = 1345;
    static constexpr int32_t kIdMessage = 1344;
    static constexpr int32_t kIdSend = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kSubjectBytes = 255;
    static constexpr char kHelpPage[] = "email_via_nbp.html";
    static constexpr char kNoRecipient[] = "Please add one or more users to the recipient list.";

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

    void OnAdd();
    void OnRemove();
    void OnSend();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The "To" rows for the ids, sorted as the list box sorts.
    void LoadRecipients();

    CHVDoc* m_pDocument = nullptr;
    CAdvDynamicArray* m_pRecipients = nullptr;
    CNBString m_strSubject;
    CNBString m_strMessage;
    CNBDropdownData m_people;
    CNBDropdownDataListBox* m_pTo;
    CNBSpellEdit* m_pSubject;
    CNBSpellEdit* m_pMessage;
    bool m_bInitialised = false;
};
