#pragma once
// The LDAP server dialog's form: one directory's name, primary and backup
// host and port, search base, the bind account and the attribute names, with
// Test, OK and Cancel.

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class KHSetupLDAPServer : public QDialog {
    Q_OBJECT

public:
    explicit KHSetupLDAPServer(QWidget* parent = nullptr, const char* name = nullptr,
                               bool modal = false, Qt::WindowFlags flags = {});
    ~KHSetupLDAPServer() override = default;

    QLabel* textLabel2;
    QLineEdit* m_peditName;
    QLabel* textLabel2_2;
    QLineEdit* m_peditPHost;
    QLabel* textLabel2_3;
    QLineEdit* m_peditPPort;
    QLabel* textLabel2_4;
    QLineEdit* m_peditBase;
    QGroupBox* groupBox2;
    QLabel* textLabel2_2_2;
    QLineEdit* m_peditBHost;
    QLabel* textLabel2_3_2;
    QLineEdit* m_peditBPort;
    QCheckBox* m_pcheckboxAnonymousBind;
    QGroupBox* groupBox1;
    QLabel* textLabel1;
    QLineEdit* m_peditUsername;
    QLabel* textLabel2_4_2;
    QLineEdit* m_peditUserDN;
    QLabel* textLabel2_4_3;
    QLineEdit* m_peditPassword;
    QCheckBox* m_pcheckboxIsAD;
    QGroupBox* groupBox3;
    QLabel* textLabel2_5;
    QLineEdit* m_peditCustomAttr_Username;
    QLabel* textLabel2_5_2;
    QLineEdit* m_peditCustomAttr_Email;
    QPushButton* m_pbuttonTest;
    QPushButton* m_pbuttonOK;
    QPushButton* m_pbuttonCancel;

protected:
    QVBoxLayout* KHSetupLDAPServerLayout;
    QGridLayout* layout8;
    QGridLayout* groupBox2Layout;
    QGridLayout* groupBox1Layout;
    QGridLayout* groupBox3Layout;
    QHBoxLayout* m_playoutOkCancel;

protected slots:
    virtual void languageChange();
};
