#pragma once
// User Options: the user's login to the provider and where the provider's
// project lives, laid out for the provider kind, with Validate Connection.

#include <cstdint>

#include "client/scc/configure_scci_page_base.h"
#include "common/nb_string.h"

class CNBWarnStatic;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CConfigureSCCIUserPage : public CConfigureSCCIPageBase {
    Q_OBJECT

public:
    enum : int32_t {
        kIdDatabaseLabel = 1001,
        kIdDatabase,
        kIdDatabaseList,
        kIdBrowse,
        kIdServerLabel,
        kIdServer,
        kIdPortLabel,
        kIdPort,
        kIdLoginGroup,
        kIdUserLabel,
        kIdUser,
        kIdPasswordLabel,
        kIdPassword,
        kIdValidate,
        kIdCvsHelp,
        kIdWarning,
    };
    static constexpr char kCaption[] = "User Options";
    static constexpr char kCvsPasswordText[] =
        "You currently have the CVS password in both the connect string and the password "
        "field. The connection will probably fail if you do not remove it from one of those two "
        "places.";
    static constexpr char kValidatedText[] = "Your username and password have been validated!";
    static constexpr char kUnknownKindText[] =
        "You are trying to use an unknown provider type. Please make sure that you have "
        "configured the SCC integration correctly.";
    static constexpr char kNoSeeRightText[] =
        "Your Nimbra user does not have security access to see SCC information in any defect "
        "record.";
    static constexpr char kNoActionRightText[] =
        "Your Nimbra user has security access to view SCC information, but does not have "
        "security access to perform SCC operations.";
    static constexpr char kCvsHelpText[] =
        "The \"Project working path\" should point to the local absolute path, where the CVS "
        "project you want to use is checked out.";
    static constexpr char kCvsWorkingPathLabel[] = "Project working path:";
    static constexpr char kCvsConnectionLabel[] = "Repository connection string: ";

    CConfigureSCCIUserPage();

    void OnSetActive() override;
    void UpdateControls() override;
    void SaveToConfiguration() override;

    void OnBrowse();
    void OnValidateConnection();

    QLineEdit* GetDatabaseEdit() const { return m_pDatabase; }
    QComboBox* GetDatabaseList() const { return m_pDatabaseList; }
    QLineEdit* GetServerEdit() const { return m_pServer; }
    QLineEdit* GetPortEdit() const { return m_pPort; }
    QLineEdit* GetUserEdit() const { return m_pUser; }
    QLineEdit* GetPasswordEdit() const { return m_pPassword; }
    QLabel* GetServerLabel() const { return m_pServerLabel; }
    QLabel* GetDatabaseLabel() const { return m_pDatabaseLabel; }
    QPushButton* GetBrowseButton() const { return m_pBrowse; }
    CNBWarnStatic* GetWarning() const { return m_pWarning; }

protected:
    void CreateControls() override;

private:
    // The controls into the configuration; false for a kind the page does
    // not know.
    bool CopyToConfiguration();
    void CheckCvsPassword();
    void FillDatabaseList();
    void ShowDatabaseText();
    void BrowseFile();
    void BrowseProvider();
    void BrowseSourceOffSite();
    void BrowseFolder();
    void BrowseBrasswick();
    void OnLoginEdited();
    int32_t Kind() const;

    QLabel* m_pDatabaseLabel = nullptr;
    QLineEdit* m_pDatabase = nullptr;
    QComboBox* m_pDatabaseList = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QLabel* m_pServerLabel = nullptr;
    QLineEdit* m_pServer = nullptr;
    QLabel* m_pPortLabel = nullptr;
    QLineEdit* m_pPort = nullptr;
    QGroupBox* m_pLoginGroup = nullptr;
    QLabel* m_pUserLabel = nullptr;
    QLineEdit* m_pUser = nullptr;
    QLabel* m_pPasswordLabel = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QPushButton* m_pValidate = nullptr;
    QLabel* m_pCvsHelp = nullptr;
    CNBWarnStatic* m_pWarning = nullptr;
    CNBString m_strServerLabel;
    CNBString m_strDatabaseLabel;
    bool m_bCvsWarned = false;
};
