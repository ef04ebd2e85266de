#pragma once
// The LDAP users dialog's form: the instructions, the user being
// associated, the search filter, the results with their add buttons, and
// Disassociate and Close.

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class QTextEdit;
class QTreeWidget;
class QVBoxLayout;

class KHSetupLDAPUser : public QDialog {
    Q_OBJECT

public:
    // A null name gives the object name "KHSetupLDAPUser".
    explicit KHSetupLDAPUser(QWidget* parent = nullptr, const char* name = nullptr,
                             bool modal = false, Qt::WindowFlags flags = {});
    ~KHSetupLDAPUser() override = default;

    QTextEdit* m_ptexteditMessage;
    QGroupBox* m_pgroupExistingUser;
    QLabel* textLabel3_3;
    QLineEdit* m_peditExistingName;
    QLabel* textLabel4;
    QLineEdit* m_peditExistingUsername;
    QGroupBox* groupBox1;
    QLabel* textLabel3_2;
    QLineEdit* m_peditFilterName;
    QLabel* textLabel3;
    QLineEdit* m_peditFilterUsername;
    QCheckBox* m_pcheckboxExcludeExistingUsers;
    QCheckBox* m_pcheckboxLimitResults;
    QSpinBox* m_pspinboxLimitResults;
    QPushButton* m_pbuttonQuery;
    QGroupBox* groupBox2;
    QTreeWidget* m_plistviewResults;
    QPushButton* m_pbuttonAdd;
    QPushButton* m_pbuttonAddAdvanced;
    QPushButton* m_pbuttonDisassociate;
    QPushButton* m_pbuttonClose;

protected:
    QGridLayout* KHSetupLDAPUserLayout;
    QGridLayout* m_pgroupExistingUserLayout;
    QGridLayout* groupBox1Layout;
    QHBoxLayout* layout2;
    QSpacerItem* spacer2;
    QHBoxLayout* layout1;
    QSpacerItem* spacer1;
    QHBoxLayout* layout5;
    QSpacerItem* spacer5;
    QGridLayout* groupBox2Layout;
    QVBoxLayout* layout3;
    QSpacerItem* spacer3;
    QHBoxLayout* layout7;
    QSpacerItem* spacer7;

protected slots:
    virtual void languageChange();
};
