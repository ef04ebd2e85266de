#pragma once
// CGetMailRecipientsDlg: "Add Mail Recipients", the project's users and
// customers who can receive mail, to add to a send-mail dialog's id list.
//
//     CGetMailRecipientsDlg add(this);
//     add.SetTarget(document, recipients, true);   // leave out those listed
//     if (NBRunModal(add) == kIdOk) { ... }        // the ids were appended

#include <cstdint>

#include <QDialog>

#include "common/dropdown_data.h"

class CAdvDynamicArray;
class CHVDoc;
class CNBButton;
class CNBDropdownDataListBox;
class QLabel;

class CGetMailRecipientsDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdTitle = 1384;
    static constexpr int32_t kIdCandidates = 1346;
    static constexpr int32_t kIdUsers = 1345;
    static constexpr int32_t kIdCustomers = 1021;
    static constexpr int32_t kIdAdd = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kHelpPage[] = "email_via_nbp.html";

    explicit CGetMailRecipientsDlg(QWidget* parent);
    ~CGetMailRecipientsDlg() override;

    // The id list stays the caller's; with the mode set the ids it holds are
    // not offered again.
    void SetTarget(CHVDoc* document, CAdvDynamicArray* recipients, bool mode) {
        m_pDocument = document;
        m_pRecipients = recipients;
        m_bMode = mode;
    }

    // The candidates of the checked kinds and the title that names them.
    void FillList();
    void OnAdd();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CHVDoc* m_pDocument = nullptr;
    CAdvDynamicArray* m_pRecipients = nullptr;
    bool m_bMode = false;
    bool m_bUsers = true;
    bool m_bCustomers = true;
    bool m_bInitialised = false;
    CNBDropdownData m_candidates;
    CNBDropdownDataListBox* m_pList;
    CNBButton* m_pUsers;
    CNBButton* m_pCustomers;
    QLabel* m_pTitle;
};
