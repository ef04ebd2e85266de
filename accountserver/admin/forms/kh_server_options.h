#pragma once
// The server options dialog's form: five pages (log, server, server
// database, LDAP, passwords) and OK/Cancel. It holds no data; the dialog
// class fills and reads the widgets.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QWidget;

class KHServerOptions : public QDialog {
    Q_OBJECT

public:
    // Page indexes as built.
    enum { kPageLog = 0, kPageServer = 1, kPageServerDb = 2, kPageLDAP = 3, kPagePasswords = 4 };

    explicit KHServerOptions(QWidget* parent = nullptr, const char* name = nullptr,
                             bool modal = false, Qt::WindowFlags flags = {});
    ~KHServerOptions() override = default;

    QTabWidget* m_tabOptions;
    QPushButton* m_buttonOk;
    QPushButton* m_buttonCancel;

    // Log
    QWidget* m_pageLog;
    QGroupBox* m_groupLogOptions;
    QLabel* m_labelServerlog;
    QLabel* m_labelNTLog;
    QComboBox* m_comboServerLogLevel;
    QComboBox* m_comboNTLogLevel;
    QLabel* m_labelServerlogLevel;
    QLabel* m_labelNTLogLevel;
    QCheckBox* m_checkboxWriteAllLog;
    QCheckBox* m_checkboxLogWarning;

    // Server
    QWidget* m_pageServer;
    QGroupBox* m_groupCommSettings;
    QCheckBox* m_checkboxEncrypt;
    QLabel* m_labelListenOnPort;
    QLineEdit* m_lineeditListenPort;
    QLabel* m_labelPassword;
    QLabel* m_labelConfirmPassword;
    QLineEdit* m_lineeditPassword;
    QLineEdit* m_lineeditConfirmPassword;
    QGroupBox* groupBox15;
    QCheckBox* m_checkRenameUsername;
    QLabel* textLabel2_2;

    // Server Database
    QWidget* TabPage;
    QGroupBox* buttonGroup3;
    QLabel* textLabel8;
    QLabel* m_pDBTypeText;
    QGroupBox* buttonGroup4;
    QLabel* m_pStaticText1;
    QLabel* m_pStaticText3;
    QLabel* m_pStaticText2;
    QPushButton* m_pTestBtn;
    QPushButton* m_pChangeBtn;
    QPushButton* m_pConvertBtn;
    QLabel* m_pServDbLocWarnText;
    QGroupBox* buttonGroup4_2;
    QLabel* textLabel1_2;
    QLineEdit* m_pRDBMSValidateConnectionEdit;
    QLabel* textLabel2_3;

    // LDAP
    QWidget* TabPage_2;
    QGroupBox* groupBox5_2;
    QComboBox* m_pcomboboxLDAPSupport;
    QLabel* textLabel1_3_3;
    QLineEdit* m_peditLDAPAutoSyncFrequency;
    QLabel* textLabel1_3_2_2;
    QTimeEdit* m_ptimeeditLDAPAutoSyncTime;
    QLabel* textLabel1_2_3;
    QListWidget* m_plistboxLDAPServers;
    QPushButton* m_pbuttonUp;
    QPushButton* m_pbuttonDown;
    QPushButton* m_pbuttonAdd;
    QPushButton* m_pbuttonEdit;
    QPushButton* m_pbuttonDelete;
    QPushButton* m_pbuttonActivate;

    // Passwords
    QWidget* m_pagePasswords;
    QGroupBox* m_groupPasswdReq;
    QLabel* m_labelEnterZero;
    QLabel* m_labelMinLength;
    QLabel* m_labelMinLetter;
    QLabel* m_labelMinNumeric;
    QLabel* m_labelMinNonAlphanumeric;
    QLineEdit* m_lineeditMinLength;
    QLineEdit* m_lineeditMinLetter;
    QLineEdit* m_lineeditMinNumeric;
    QLineEdit* m_lineeditMinNonAlphanumeric;
    QGroupBox* m_groupPasswdRestriction;
    QCheckBox* m_checkboxCannotSame;
    QCheckBox* m_checkboxCannotContain;
    QLabel* textLabel1;
    QSpinBox* m_spinboxPasswordExpiresDays;
    QLabel* textLabel2;
    QGroupBox* m_groupPasswordHistory;
    // The radio buttons' ids: 0, 1, 2.
    QButtonGroup* m_groupPasswordHistoryIds;
    QRadioButton* m_radioNoRestriction;
    QRadioButton* m_radioCannotReuseEver;
    QRadioButton* m_radioCannotReuseForDays;
    QSpinBox* m_spinboxPasswordReuseDays;
    QLabel* textLabel3;

protected slots:
    virtual void languageChange();

private:
    void BuildLogPage();
    void BuildServerPage();
    void BuildServerDbPage();
    void BuildLDAPPage();
    void BuildPasswordsPage();
    void SetTabOrder();
};
