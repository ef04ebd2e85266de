#pragma once
// CFindCustomerDlg: "Find Customer", a search of the project's customers
// (and, when the caller allows it, its users) by first name, last name and
// company on the server; the person picks one of the rows.
//
//     CFindCustomerDlg find(this);
//     find.Init(document, document->GetLookup(), "Select", showCompany, false);
//     if (NBRunModal(find) == kIdOk && find.GetSelectedId() != -1) { ... }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CDBDoc;
class CHVLookup;
class CNBButton;
class CNBEdit;
class CCustomListCtrl;
class CUserList;
class QComboBox;
class QLabel;
class QPushButton;

class CFindCustomerDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdFirstName = 2358;
    static constexpr int32_t kIdLastName = 1273;
    static constexpr int32_t kIdCompanyLabel = 2394;
    static constexpr int32_t kIdCompany = 1274;
    static constexpr int32_t kIdIncludeLabel = 2359;
    static constexpr int32_t kIdCustomers = 1019;
    static constexpr int32_t kIdUsers = 1020;
    static constexpr int32_t kIdOptionsLabel = 2361;
    static constexpr int32_t kIdOptions = 2363;
    static constexpr int32_t kIdFind = 3;
    static constexpr int32_t kIdResults = 2360;
    static constexpr int32_t kIdChoose = 2357;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kHelpPage[] = "Search_customer.html";
    static constexpr char kNoResultsText[] = "There were no results matching your search criteria!";

    // Search options, the drop-down's item data.
    static constexpr int32_t kOptionBeginsWith = 0;
    static constexpr int32_t kOptionContains = 1;

    explicit CFindCustomerDlg(QWidget* parent);
    ~CFindCustomerDlg() override;

    // Before running it. A non-empty text replaces "OK" on the choosing
    // button; customers only hides the Include boxes and never finds users.
    void Init(CDBDoc* document, CHVLookup* lookup, const char* chooseText, bool showCompany,
              bool customersOnly);

    // The chosen record's id after OK; -1 when none was chosen.
    int32_t GetSelectedId() const { return m_nRecordId; }

    void OnFind();
    // The choosing button and a double-click: ends with OK only with a row.
    void OnChoose();
    // Enabling from the controls, then the focus to Find.
    void UpdateButtons();
    // The received records in the server's order, the first selected.
    void ShowResults(const CUserList& people);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct SCriteria {
        CNBString first;
        CNBString last;
        CNBString company;
        bool customers = false;
        bool users = false;
        bool beginsWith = true;
    };
    void OnInitDialog();
    void ReadCheckBoxes();
    // False when there is nothing to search for.
    bool ReadCriteria(SCriteria& criteria) const;
    void UpdateEnabling();

    CDBDoc* m_pDocument = nullptr;
    CHVLookup* m_pLookup = nullptr;
    CNBString m_strChooseText{"OK"};
    bool m_bCustomersOnly = false;
    bool m_bShowCompany = false;
    int32_t m_nCustomers = 1;
    int32_t m_nUsers = 0;
    int32_t m_nRecordId = -1;
    bool m_bInitialised = false;

    CNBEdit* m_pFirstName;
    CNBEdit* m_pLastName;
    QLabel* m_pCompanyLabel;
    CNBEdit* m_pCompany;
    QLabel* m_pIncludeLabel;
    CNBButton* m_pCustomers;
    CNBButton* m_pUsers;
    QComboBox* m_pOptions;
    QPushButton* m_pFind;
    CCustomListCtrl* m_pResults;
    QPushButton* m_pChoose;
};
