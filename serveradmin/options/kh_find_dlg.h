#pragma once
// "Find Keyholms": the account servers that answered the issue server's
// discovery probe, one row each with its address and port. Select hands
// the chosen row's two texts to the caller.
//
//     CKHFindDlg find(this);
//     if (find.DoModal() == kIdOk) { address = find.m_strAddress; port = find.m_strPort; }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CCustomListCtrl;
class CKHRespondingServerList;
class CNBButton;

class CKHFindDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdList = 1197 };
    static constexpr char kHelpPage[] = "Set_keyholm.html";

    explicit CKHFindDlg(QWidget* parent);

    // Searches through the issue server, then shows the dialog whatever
    // the search found: 1 after Select, else 2.
    int32_t DoModal();
    // The search; a failure is said and leaves the list empty.
    bool FindKeyholms();
    // One row per server in list order; a row that cannot be added ends the
    // fill with the rows so far.
    void FillList(const CKHRespondingServerList& servers);

    // Select: the chosen row's texts; the dialog ends with OK.
    void accept() override;

    CCustomListCtrl& GetList() const { return *m_pList; }

    CNBString m_strAddress;
    CNBString m_strPort;

private:
    void UpdateSelect();

    CCustomListCtrl* m_pList;
    CNBButton* m_pSelect;
};
