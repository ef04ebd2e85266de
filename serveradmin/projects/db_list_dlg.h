#pragma once
// CDBListDlg: "Select Project", the project folders on the server's disk that
// are not in its project list (98), one to choose for adding an existing
// project. Without any to offer it tells so and is not shown.
//
//     CDBListDlg list(this);
//     if (list.DoModal() == kIdOk) directory = list.GetChosenDirectory();

#include <cstdint>
#include <memory>

#include <QDialog>

#include "common/nb_string.h"

class CCustomListCtrl;
class CNBButton;
class CNBDropdownData;
class CNimbraAdminApp;

class CDBListDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdList = 1057,
        kIdOkButton = 1,
        kIdCancelButton = 2,
    };
    static constexpr char kNothingToAdd[] =
        "There are no projects that are not already in the list";
    // What DoModal answers when there is nothing to choose.
    static constexpr int32_t kNotShown = -1;

    explicit CDBListDlg(QWidget* parent);
    ~CDBListDlg() override;

    // Null: the process's application.
    void SetApplication(CNimbraAdminApp* app) { m_pApp = app; }
    // Fetches the folders and runs the dialog: 1 after OK, 2 on Cancel, -1
    // without showing it when the server could not list them or has none.
    int32_t DoModal();
    // The chosen folder; empty without one.
    const CNBString& GetChosenDirectory() const { return m_strChosenDirectory; }

    // 98: the folders replace the ones held; a failure is shown.
    bool GetAddableProjects();
    // The folders the list shows from now on (null: none).
    void TakeAddableProjects(std::unique_ptr<CNBDropdownData> folders);
    void FillList();
    void OnOK();
    CCustomListCtrl& GetList() const { return *m_pList; }

private:
    CNimbraAdminApp& App() const;
    void UpdateOkButton();

    CNBString m_strChosenDirectory;
    std::unique_ptr<CNBDropdownData> m_pAddable;
    CNimbraAdminApp* m_pApp = nullptr;
    CCustomListCtrl* m_pList = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
