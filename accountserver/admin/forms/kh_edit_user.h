#pragma once
// KHEditUser: the widgets of the dialog in which an administrator adds,
// edits or views one global user: the name row, the pages "Info",
// "Security", "Address" and "Notes", the LDAP message area with its button,
// and the "&Active", OK and Cancel row. It holds no data; CKHEditUserDlg
// fills and reads the widgets, found by their object names.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QTabWidget;
class QTextEdit;
class QVBoxLayout;

class KHEditUser : public QDialog {
    Q_OBJECT

public:
    explicit KHEditUser(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = {});
    ~KHEditUser() override = default;

    // The button ids of the two radio groups.
    enum : int { kUserTypeUser = 0, kUserTypeCustomer = 1 };
    enum : int { kRightCannotLogin = 0, kRightManageGlobalUsers = 1, kRightManageAll = 2 };

    QLabel* m_labelFirstName;
    QLineEdit* m_lineeditFirstName;
    QLabel* m_labelLastName;
    QLineEdit* m_lineeditLastName;
    QLabel* m_labelUsername;
    QLineEdit* m_lineeditUsername;
    QTabWidget* m_tabEditUser;

    QWidget* m_pageInfo;
    QGroupBox* m_groupPhones;
    QComboBox* m_comboPhoneType1;
    QComboBox* m_comboPhoneType2;
    QLineEdit* m_lineeditPhoneNumber1;
    QLineEdit* m_lineeditPhoneNumber2;
    QGroupBox* m_groupEmail;
    QComboBox* m_comboEmailType;
    QLineEdit* m_lineeditEmailAddress;
    QGroupBox* m_groupUserInfo;
    QLabel* m_labelPassword;
    QLineEdit* m_lineeditPassword;
    QLabel* m_labelConfirmPassword;
    QLineEdit* m_lineeditConfirmPassword;
    QCheckBox* m_checkboxChangePassword;
    QCheckBox* m_checkboxUserCantChangePassword;
    QLabel* tlUserCannotChangePWWarning;
    // The titled box and the group that gives its radio buttons their ids.
    QGroupBox* m_buttongroupUserType;
    QButtonGroup* m_buttongroupUserTypeIds;
    QRadioButton* m_radioUser;
    QRadioButton* m_radioCustomer;

    QWidget* m_pageSecurity;
    QGroupBox* m_buttongroupSecurityRight;
    QButtonGroup* m_buttongroupSecurityRightIds;
    QRadioButton* m_radioCannotLogin;
    QRadioButton* m_radioManageGlobalUser;
    QRadioButton* m_radioManageAll;
    QLabel* m_plabelNote;

    QWidget* m_pageAddress;
    QLabel* m_labelCompany;
    QLineEdit* m_lineeditCompany;
    QLabel* m_labelAddress;
    QTextEdit* m_texteditAddress;

    QWidget* m_pageNotes;
    QLabel* m_labelNotes;
    QTextEdit* m_texteditNotes;
    QLabel* m_plabelOldNames;
    QTextEdit* m_ptextOldNames;

    QTextEdit* m_ptexteditLDAPError;
    QPushButton* m_pbuttonReassociate;
    QCheckBox* m_checkboxActive;
    QPushButton* m_buttonOk;
    QPushButton* m_buttonCancel;

protected:
    QVBoxLayout* KHEditUserLayout;
    QGridLayout* layout8;
    QHBoxLayout* layout4;
    QHBoxLayout* m_playoutOkCancel;
    QVBoxLayout* m_pageInfoLayout;
    QVBoxLayout* m_groupPhonesLayout;
    QGridLayout* m_groupPhonesGrid;
    QVBoxLayout* m_groupEmailLayout;
    QHBoxLayout* m_groupEmailRow;
    QVBoxLayout* m_groupUserInfoLayout;
    QGridLayout* layout9;
    QVBoxLayout* m_buttongroupUserTypeLayout;
    QVBoxLayout* m_pageSecurityLayout;
    QVBoxLayout* m_buttongroupSecurityRightLayout;
    QVBoxLayout* m_pageAddressLayout;
    QVBoxLayout* m_pageNotesLayout;
    QSpacerItem* m_spacerUsername;
    QSpacerItem* m_spacerUsernameRight;
    QSpacerItem* m_spacerReassociate;
    QSpacerItem* m_spacerOkCancel;
    QSpacerItem* m_spacerInfo;
    QSpacerItem* m_spacerPassword;
    QSpacerItem* m_spacerConfirmPassword;
    QSpacerItem* m_spacerSecurity;
    QSpacerItem* m_spacerAddress;

protected slots:
    virtual void languageChange();
};
