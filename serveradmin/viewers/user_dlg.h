#pragma once
// CUserDlg: "Server Admin Utility Users", the account server's global users
// in two lists, the issue server's administrators (who may log on with this
// program) and the others. Users move between the lists here; nothing is
// sent until OK saves the administrators as they stand. Enter and Escape
// close without saving (Cancel is the default button).
//
//     CUserDlg dlg(parent);
//     dlg.DoModal();   // shows nothing when the users cannot be fetched

#include <cstdint>
#include <memory>

#include <QDialog>

class CCustomListCtrl;
class CHVUserList;
class CNBButton;

class CUserDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdHeading = 1001,
        kIdAvailableLabel = 1002,
        kIdAdministratorsLabel = 1003,
        kIdAdministrators = 1026,
        kIdAvailable = 1188,
        kIdAdd = 1189,
        kIdRemove = 1190,
        kIdSave = 1191,
        kIdCancelButton = 1,
    };

    static constexpr char kCaption[] = "Server Admin Utility Users";
    static constexpr char kHelpPage[] = "Remove_User.html";
    static constexpr char kHeading[] = "The following users can access the Server Admin Utility:";

    explicit CUserDlg(QWidget* parent);
    ~CUserDlg() override;

    // Loads the users and runs the dialog: 1 after a save, 2 on Cancel, and
    // 2 without showing it when the users could not be fetched.
    int32_t DoModal();

    // 77: both lists replace the ones held; a failure is shown.
    bool LoadUsers();
    // The lists the dialog shows and edits from now on.
    void TakeUsers(std::unique_ptr<CHVUserList> administrators,
                   std::unique_ptr<CHVUserList> available);
    // Both lists sorted and shown again; users of the available list that
    // are marked deleted are left out.
    void FillLists();
    void OnAdd();
    void OnRemove();
    // 212 with the administrators; closes with OK when the server took them.
    void OnSave();
    void UpdateButtons();

    const CHVUserList* GetAdministrators() const { return m_pAdministrators.get(); }
    const CHVUserList* GetAvailable() const { return m_pAvailable.get(); }
    CCustomListCtrl* GetAdministratorList() const { return m_pAdministratorList; }
    CCustomListCtrl* GetAvailableList() const { return m_pAvailableList; }

private:
    // The selected rows' users move from one list to the other.
    static void MoveSelected(const CCustomListCtrl& rows, CHVUserList& from, CHVUserList& to);
    static void FillList(CCustomListCtrl& rows, const CHVUserList& users, bool skipDeleted);

    std::unique_ptr<CHVUserList> m_pAdministrators;
    std::unique_ptr<CHVUserList> m_pAvailable;

    CCustomListCtrl* m_pAvailableList = nullptr;
    CCustomListCtrl* m_pAdministratorList = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pRemove = nullptr;
    CNBButton* m_pSave = nullptr;
    CNBButton* m_pCancel = nullptr;
};
