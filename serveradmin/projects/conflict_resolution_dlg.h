#pragma once
// CConflictResolutionDlg: "Conflict Resolution", one project user beside the
// global user it collides with, a red frame round the rows that conflict,
// and the administrator's choice: a new global user under other names, a
// merge into the global user, or (last name and e-mail conflicts only) the
// user taken as it is. OK stores the choice in the conflict; Cancel leaves
// it as it was.
//
//     CConflictResolutionDlg dlg(this);
//     dlg.SetConflict(conflict);
//     if (dlg.DoModal() == kIdOk) { ... }   // 3 without a conflict

#include <cstdint>

#include <QDialog>
#include <QRect>

class CNBButton;
class CNBComboBox;
class CNBEdit;
class CNBUserConflict;
class CNBWarnStatic;
class QLabel;
class QRadioButton;

class CConflictResolutionDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdIntro = 1001,
        kIdProjectHeading = 1002,
        kIdKeyholmHeading = 1003,
        kIdActionLabel = 1004,
        kIdNewUserNameLabel = 1005,
        kIdNewFirstNameLabel = 1006,
        kIdNewLastNameLabel = 1007,
        kIdProject = 1287,
        kIdProjectUserName = 1288,
        kIdProjectFirstName = 1289,
        kIdProjectLastName = 1290,
        kIdProjectEmail = 1291,
        kIdGlobalUserName = 1293,
        kIdGlobalFirstName = 1294,
        kIdGlobalLastName = 1295,
        kIdGlobalEmail = 1296,
        kIdProjectUserNameLabel = 1306,
        kIdProjectFirstNameLabel = 1307,
        kIdProjectLastNameLabel = 1308,
        kIdProjectEmailLabel = 1309,
        kIdGlobalUserNameLabel = 1310,
        kIdGlobalFirstNameLabel = 1311,
        kIdGlobalLastNameLabel = 1312,
        kIdGlobalEmailLabel = 1313,
        kIdAddNew = 1297,
        kIdMerge = 1301,
        kIdAcceptAsIs = 1248,
        kIdReset = 1195,
        kIdNewUserName = 1298,
        kIdNewFirstName = 1300,
        kIdNewLastName = 1299,
        kIdMergeOption = 1302,
        kIdNote = 1305,
        kIdOkButton = 1,
        kIdCancelButton = 2,
    };

    static constexpr char kCaption[] = "Conflict Resolution";
    static constexpr char kHelpPage[] = "ResolveConflict.html";
    static constexpr char kNote[] =
        "Note: The keyholm username and password always overrides the Nimbra Pro username and "
        "password.";
    static constexpr char kNeedUserName[] =
        "Enter a username for the new user to be added to the keyholm.";
    static constexpr char kNeedFirstName[] =
        "Enter a first name for the new user to be added to the keyholm.";
    static constexpr char kSameUserName[] =
        "The new username cannot be the same as the current keyholm username.";
    static constexpr char kSameNames[] =
        "The new first and last names cannot be the same as the current keyholm first and last "
        "names.";
    static constexpr char kNeedMergeOption[] = "Select an option for merging user information.";
    static constexpr char kNeedAction[] = "Select an action to resolve the user conflict.";

    explicit CConflictResolutionDlg(QWidget* parent);
    ~CConflictResolutionDlg() override;

    void SetConflict(CNBUserConflict* conflict) { m_pConflict = conflict; }
    // 1 after OK stored a resolution, 2 on Cancel; 3 without showing when no
    // conflict was set.
    int32_t DoModal();

    // Both users and the conflict's present resolution into the controls.
    void ShowConflict();
    void OnReset();
    // Checks the choice; stores it and closes with OK, or says what is
    // missing and stays open.
    void OnOK();

    // The rectangle the red frame surrounds for the conflict's kind, in this
    // dialog's coordinates; empty for kinds without one.
    QRect ConflictRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintConflictFrame();

    CNBUserConflict* m_pConflict = nullptr;

    QLabel* m_pProject = nullptr;
    QLabel* m_pProjectLabels[4] = {};
    QLabel* m_pProjectValues[4] = {};
    QLabel* m_pGlobalLabels[4] = {};
    QLabel* m_pGlobalValues[4] = {};
    QRadioButton* m_pAddNew = nullptr;
    QRadioButton* m_pMerge = nullptr;
    QRadioButton* m_pAcceptAsIs = nullptr;
    CNBButton* m_pReset = nullptr;
    CNBEdit* m_pNewUserName = nullptr;
    CNBEdit* m_pNewFirstName = nullptr;
    CNBEdit* m_pNewLastName = nullptr;
    CNBComboBox* m_pMergeOption = nullptr;
    CNBWarnStatic* m_pNote = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
