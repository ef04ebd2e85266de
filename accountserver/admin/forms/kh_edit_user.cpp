#include "accountserver/admin/forms/kh_edit_user.h"

#include <iterator>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kh_edit_user_form {

constexpr int kSpacing = 6;
constexpr int kMargin = 11;

void SetMarginSpacing(QLayout* layout, int margin) {
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(kSpacing);
}

// A group box lays out its children in one top-aligned column.
QVBoxLayout* GroupColumn(QGroupBox* group) {
    auto* column = new QVBoxLayout(group);
    SetMarginSpacing(column, kMargin);
    column->setAlignment(Qt::AlignTop);
    return column;
}

QLabel* FieldLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* LineEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

template <class W>
W* Strong(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setFocusPolicy(Qt::StrongFocus);
    return widget;
}

QComboBox* Combo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    return combo;
}

}  // namespace kh_edit_user_form

KHEditUser::KHEditUser(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    using namespace kh_edit_user_form;
    setObjectName(name != nullptr && *name != '\0' ? name : "KHEditUser");
    setModal(modal);
    setSizeGripEnabled(true);

    KHEditUserLayout = new QVBoxLayout(this);
    KHEditUserLayout->setObjectName("KHEditUserLayout");
    SetMarginSpacing(KHEditUserLayout, kMargin);

    // The name rows.
    layout8 = new QGridLayout();
    layout8->setObjectName("layout8");
    SetMarginSpacing(layout8, 0);
    m_labelFirstName = FieldLabel(this, "m_labelFirstName");
    m_lineeditFirstName = LineEdit(this, "m_lineeditFirstName", 32);
    m_labelLastName = FieldLabel(this, "m_labelLastName");
    m_lineeditLastName = LineEdit(this, "m_lineeditLastName", 32);
    m_labelUsername = FieldLabel(this, "m_labelUsername");
    m_lineeditUsername = LineEdit(this, "m_lineeditUsername", 32);
    layout8->addWidget(m_labelFirstName, 0, 0);
    layout8->addWidget(m_lineeditFirstName, 0, 1);
    layout8->addWidget(m_labelLastName, 0, 2);
    layout8->addWidget(m_lineeditLastName, 0, 3);
    layout8->addWidget(m_labelUsername, 1, 0);
    layout8->addWidget(m_lineeditUsername, 1, 1);
    m_spacerUsername = new QSpacerItem(21, 20, QSizePolicy::Preferred, QSizePolicy::Minimum);
    layout8->addItem(m_spacerUsername, 1, 2);
    m_spacerUsernameRight = new QSpacerItem(21, 21, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout8->addItem(m_spacerUsernameRight, 1, 3);
    KHEditUserLayout->addLayout(layout8);

    m_tabEditUser = Strong<QTabWidget>(this, "m_tabEditUser");
    m_tabEditUser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);

    // Page "Info".
    m_pageInfo = new QWidget(m_tabEditUser);
    m_pageInfo->setObjectName("m_pageInfo");
    m_pageInfoLayout = new QVBoxLayout(m_pageInfo);
    m_pageInfoLayout->setObjectName("m_pageInfoLayout");
    SetMarginSpacing(m_pageInfoLayout, kMargin);

    m_groupPhones = new QGroupBox(m_pageInfo);
    m_groupPhones->setObjectName("m_groupPhones");
    m_groupPhonesLayout = GroupColumn(m_groupPhones);
    m_groupPhonesGrid = new QGridLayout();
    SetMarginSpacing(m_groupPhonesGrid, 0);
    m_comboPhoneType1 = Combo(m_groupPhones, "m_comboPhoneType1");
    m_comboPhoneType2 = Combo(m_groupPhones, "m_comboPhoneType2");
    m_lineeditPhoneNumber1 = LineEdit(m_groupPhones, "m_lineeditPhoneNumber1", 32);
    m_lineeditPhoneNumber2 = LineEdit(m_groupPhones, "m_lineeditPhoneNumber2", 32);
    m_groupPhonesGrid->addWidget(m_comboPhoneType1, 0, 0);
    m_groupPhonesGrid->addWidget(m_comboPhoneType2, 1, 0);
    m_groupPhonesGrid->addWidget(m_lineeditPhoneNumber1, 0, 1);
    m_groupPhonesGrid->addWidget(m_lineeditPhoneNumber2, 1, 1);
    m_groupPhonesLayout->addLayout(m_groupPhonesGrid);
    m_pageInfoLayout->addWidget(m_groupPhones);

    m_groupEmail = new QGroupBox(m_pageInfo);
    m_groupEmail->setObjectName("m_groupEmail");
    m_groupEmailLayout = GroupColumn(m_groupEmail);
    m_groupEmailRow = new QHBoxLayout();
    SetMarginSpacing(m_groupEmailRow, 0);
    m_comboEmailType = Combo(m_groupEmail, "m_comboEmailType");
    m_lineeditEmailAddress = LineEdit(m_groupEmail, "m_lineeditEmailAddress", 63);
    m_groupEmailRow->addWidget(m_comboEmailType);
    m_groupEmailRow->addWidget(m_lineeditEmailAddress);
    m_groupEmailLayout->addLayout(m_groupEmailRow);
    m_pageInfoLayout->addWidget(m_groupEmail);

    m_groupUserInfo = new QGroupBox(m_pageInfo);
    m_groupUserInfo->setObjectName("m_groupUserInfo");
    m_groupUserInfoLayout = GroupColumn(m_groupUserInfo);
    layout9 = new QGridLayout();
    layout9->setObjectName("layout9");
    SetMarginSpacing(layout9, 0);
    m_labelPassword = FieldLabel(m_groupUserInfo, "m_labelPassword");
    m_lineeditPassword = LineEdit(m_groupUserInfo, "m_lineeditPassword", 32);
    m_lineeditPassword->setEchoMode(QLineEdit::Password);
    m_labelConfirmPassword = FieldLabel(m_groupUserInfo, "m_labelConfirmPassword");
    m_lineeditConfirmPassword = LineEdit(m_groupUserInfo, "m_lineeditConfirmPassword", 32);
    m_lineeditConfirmPassword->setEchoMode(QLineEdit::Password);
    layout9->addWidget(m_labelPassword, 0, 0);
    layout9->addWidget(m_lineeditPassword, 0, 1);
    m_spacerPassword = new QSpacerItem(161, 21, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout9->addItem(m_spacerPassword, 0, 2);
    layout9->addWidget(m_labelConfirmPassword, 1, 0);
    layout9->addWidget(m_lineeditConfirmPassword, 1, 1);
    m_spacerConfirmPassword =
        new QSpacerItem(161, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout9->addItem(m_spacerConfirmPassword, 1, 2);
    m_groupUserInfoLayout->addLayout(layout9);
    m_checkboxChangePassword = Strong<QCheckBox>(m_groupUserInfo, "m_checkboxChangePassword");
    m_checkboxUserCantChangePassword =
        Strong<QCheckBox>(m_groupUserInfo, "m_checkboxUserCantChangePassword");
    tlUserCannotChangePWWarning = new QLabel(m_groupUserInfo);
    tlUserCannotChangePWWarning->setObjectName("tlUserCannotChangePWWarning");
    m_groupUserInfoLayout->addWidget(m_checkboxChangePassword);
    m_groupUserInfoLayout->addWidget(m_checkboxUserCantChangePassword);
    m_groupUserInfoLayout->addWidget(tlUserCannotChangePWWarning);
    m_pageInfoLayout->addWidget(m_groupUserInfo);

    m_buttongroupUserType = new QGroupBox(m_pageInfo);
    m_buttongroupUserType->setObjectName("m_buttongroupUserType");
    m_buttongroupUserTypeLayout = GroupColumn(m_buttongroupUserType);
    m_buttongroupUserTypeIds = new QButtonGroup(m_buttongroupUserType);
    m_buttongroupUserTypeIds->setObjectName("m_buttongroupUserTypeIds");
    m_radioUser = Strong<QRadioButton>(m_buttongroupUserType, "m_radioUser");
    m_radioCustomer = Strong<QRadioButton>(m_buttongroupUserType, "m_radioCustomer");
    m_buttongroupUserTypeIds->addButton(m_radioUser, kUserTypeUser);
    m_buttongroupUserTypeIds->addButton(m_radioCustomer, kUserTypeCustomer);
    m_radioUser->setChecked(true);
    m_buttongroupUserTypeLayout->addWidget(m_radioUser);
    m_buttongroupUserTypeLayout->addWidget(m_radioCustomer);
    m_pageInfoLayout->addWidget(m_buttongroupUserType);
    m_spacerInfo = new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_pageInfoLayout->addItem(m_spacerInfo);
    m_tabEditUser->addTab(m_pageInfo, QString());

    // Page "Security".
    m_pageSecurity = new QWidget(m_tabEditUser);
    m_pageSecurity->setObjectName("m_pageSecurity");
    m_pageSecurityLayout = new QVBoxLayout(m_pageSecurity);
    m_pageSecurityLayout->setObjectName("m_pageSecurityLayout");
    SetMarginSpacing(m_pageSecurityLayout, kMargin);
    m_buttongroupSecurityRight = new QGroupBox(m_pageSecurity);
    m_buttongroupSecurityRight->setObjectName("m_buttongroupSecurityRight");
    m_buttongroupSecurityRightLayout = GroupColumn(m_buttongroupSecurityRight);
    m_buttongroupSecurityRightIds = new QButtonGroup(m_buttongroupSecurityRight);
    m_buttongroupSecurityRightIds->setObjectName("m_buttongroupSecurityRightIds");
    m_radioCannotLogin = Strong<QRadioButton>(m_buttongroupSecurityRight, "m_radioCannotLogin");
    m_radioManageGlobalUser =
        Strong<QRadioButton>(m_buttongroupSecurityRight, "m_radioManageGlobalUser");
    m_radioManageAll = Strong<QRadioButton>(m_buttongroupSecurityRight, "m_radioManageAll");
    m_buttongroupSecurityRightIds->addButton(m_radioCannotLogin, kRightCannotLogin);
    m_buttongroupSecurityRightIds->addButton(m_radioManageGlobalUser, kRightManageGlobalUsers);
    m_buttongroupSecurityRightIds->addButton(m_radioManageAll, kRightManageAll);
    m_radioCannotLogin->setChecked(true);
    m_buttongroupSecurityRightLayout->addWidget(m_radioCannotLogin);
    m_buttongroupSecurityRightLayout->addWidget(m_radioManageGlobalUser);
    m_buttongroupSecurityRightLayout->addWidget(m_radioManageAll);
    m_pageSecurityLayout->addWidget(m_buttongroupSecurityRight);
    m_plabelNote = new QLabel(m_pageSecurity);
    m_plabelNote->setObjectName("m_plabelNote");
    m_plabelNote->setTextFormat(Qt::PlainText);
    m_pageSecurityLayout->addWidget(m_plabelNote);
    m_spacerSecurity = new QSpacerItem(41, 190, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_pageSecurityLayout->addItem(m_spacerSecurity);
    m_tabEditUser->addTab(m_pageSecurity, QString());

    // Page "Address".
    m_pageAddress = new QWidget(m_tabEditUser);
    m_pageAddress->setObjectName("m_pageAddress");
    m_pageAddressLayout = new QVBoxLayout(m_pageAddress);
    m_pageAddressLayout->setObjectName("m_pageAddressLayout");
    SetMarginSpacing(m_pageAddressLayout, kMargin);
    m_labelCompany = new QLabel(m_pageAddress);
    m_labelCompany->setObjectName("m_labelCompany");
    m_labelCompany->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lineeditCompany = LineEdit(m_pageAddress, "m_lineeditCompany", 63);
    m_labelAddress = new QLabel(m_pageAddress);
    m_labelAddress->setObjectName("m_labelAddress");
    m_labelAddress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_texteditAddress = Strong<QTextEdit>(m_pageAddress, "m_texteditAddress");
    m_pageAddressLayout->addWidget(m_labelCompany);
    m_pageAddressLayout->addWidget(m_lineeditCompany);
    m_pageAddressLayout->addWidget(m_labelAddress);
    m_pageAddressLayout->addWidget(m_texteditAddress);
    m_spacerAddress = new QSpacerItem(51, 120, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_pageAddressLayout->addItem(m_spacerAddress);
    m_tabEditUser->addTab(m_pageAddress, QString());

    // Page "Notes".
    m_pageNotes = new QWidget(m_tabEditUser);
    m_pageNotes->setObjectName("m_pageNotes");
    m_pageNotesLayout = new QVBoxLayout(m_pageNotes);
    m_pageNotesLayout->setObjectName("m_pageNotesLayout");
    SetMarginSpacing(m_pageNotesLayout, kMargin);
    m_labelNotes = new QLabel(m_pageNotes);
    m_labelNotes->setObjectName("m_labelNotes");
    m_labelNotes->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_texteditNotes = Strong<QTextEdit>(m_pageNotes, "m_texteditNotes");
    m_plabelOldNames = new QLabel(m_pageNotes);
    m_plabelOldNames->setObjectName("m_plabelOldNames");
    m_ptextOldNames = Strong<QTextEdit>(m_pageNotes, "m_ptextOldNames");
    m_ptextOldNames->setReadOnly(true);
    m_ptextOldNames->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_ptextOldNames->setMaximumHeight(40);
    m_pageNotesLayout->addWidget(m_labelNotes);
    m_pageNotesLayout->addWidget(m_texteditNotes);
    m_pageNotesLayout->addWidget(m_plabelOldNames);
    m_pageNotesLayout->addWidget(m_ptextOldNames);
    m_tabEditUser->addTab(m_pageNotes, QString());
    KHEditUserLayout->addWidget(m_tabEditUser);

    // The LDAP message area: red on the dialog's beige, no frame.
    m_ptexteditLDAPError = Strong<QTextEdit>(this, "m_ptexteditLDAPError");
    m_ptexteditLDAPError->setReadOnly(true);
    m_ptexteditLDAPError->setFrameShape(QFrame::NoFrame);
    m_ptexteditLDAPError->setFrameShadow(QFrame::Plain);
    m_ptexteditLDAPError->setLineWrapMode(QTextEdit::WidgetWidth);
    m_ptexteditLDAPError->setAcceptRichText(false);
    QPalette errorPalette = m_ptexteditLDAPError->palette();
    errorPalette.setColor(QPalette::Text, QColor(255, 0, 0));
    errorPalette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    errorPalette.setColor(QPalette::Base, QColor(236, 233, 216));
    errorPalette.setColor(QPalette::Window, QColor(236, 233, 216));
    m_ptexteditLDAPError->setPalette(errorPalette);
    m_ptexteditLDAPError->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_ptexteditLDAPError->setMaximumHeight(60);
    KHEditUserLayout->addWidget(m_ptexteditLDAPError);

    layout4 = new QHBoxLayout();
    layout4->setObjectName("layout4");
    SetMarginSpacing(layout4, 0);
    m_pbuttonReassociate = Strong<QPushButton>(this, "m_pbuttonReassociate");
    m_pbuttonReassociate->setAutoDefault(false);
    layout4->addWidget(m_pbuttonReassociate);
    m_spacerReassociate = new QSpacerItem(71, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout4->addItem(m_spacerReassociate);
    KHEditUserLayout->addLayout(layout4);

    m_playoutOkCancel = new QHBoxLayout();
    m_playoutOkCancel->setObjectName("m_playoutOkCancel");
    SetMarginSpacing(m_playoutOkCancel, 0);
    m_checkboxActive = Strong<QCheckBox>(this, "m_checkboxActive");
    m_checkboxActive->setChecked(true);
    m_spacerOkCancel = new QSpacerItem(150, 21, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_buttonOk = Strong<QPushButton>(this, "m_buttonOk");
    m_buttonOk->setAutoDefault(true);
    m_buttonOk->setDefault(true);
    m_buttonCancel = Strong<QPushButton>(this, "m_buttonCancel");
    m_buttonCancel->setAutoDefault(true);
    m_playoutOkCancel->addWidget(m_checkboxActive);
    m_playoutOkCancel->addItem(m_spacerOkCancel);
    m_playoutOkCancel->addWidget(m_buttonOk);
    m_playoutOkCancel->addWidget(m_buttonCancel);
    KHEditUserLayout->addLayout(m_playoutOkCancel);

    languageChange();
    resize(QSize(486, 669).expandedTo(minimumSizeHint()));

    connect(m_buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    QWidget* order[] = {
        m_lineeditFirstName, m_lineeditLastName, m_lineeditUsername,
        // The tab widget takes the focus through its bar; an
        // ancestor in this chain would unlink its pages' fields.
        m_tabEditUser->tabBar(), m_radioCannotLogin, m_radioManageGlobalUser, m_radioManageAll,
        m_comboPhoneType1, m_lineeditPhoneNumber1, m_comboPhoneType2, m_lineeditPhoneNumber2,
        m_comboEmailType, m_lineeditEmailAddress, m_lineeditPassword, m_lineeditConfirmPassword,
        m_checkboxChangePassword, m_checkboxUserCantChangePassword, m_radioUser, m_radioCustomer,
        m_texteditNotes, m_ptextOldNames, m_lineeditCompany, m_texteditAddress,
        m_ptexteditLDAPError, m_pbuttonReassociate, m_checkboxActive, m_buttonOk, m_buttonCancel};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    m_labelFirstName->setBuddy(m_lineeditFirstName);
    m_labelLastName->setBuddy(m_lineeditLastName);
    m_labelUsername->setBuddy(m_lineeditUsername);
    m_labelPassword->setBuddy(m_lineeditPassword);
    m_labelConfirmPassword->setBuddy(m_lineeditConfirmPassword);
    m_labelCompany->setBuddy(m_lineeditCompany);
    m_labelAddress->setBuddy(m_texteditAddress);
    m_labelNotes->setBuddy(m_texteditNotes);
}

void KHEditUser::languageChange() {
    setWindowTitle(tr("Edit User"));
    m_labelFirstName->setText(tr("&First name:"));
    m_labelLastName->setText(tr("&Last name:"));
    m_labelUsername->setText(tr("&Username:"));
    m_tabEditUser->setTabText(m_tabEditUser->indexOf(m_pageInfo), tr("Info"));
    m_tabEditUser->setTabText(m_tabEditUser->indexOf(m_pageSecurity), tr("Security"));
    m_tabEditUser->setTabText(m_tabEditUser->indexOf(m_pageAddress), tr("Address"));
    m_tabEditUser->setTabText(m_tabEditUser->indexOf(m_pageNotes), tr("Notes"));

    m_groupPhones->setTitle(tr("Phone Numbers:"));
    m_groupEmail->setTitle(tr("Email Address:"));
    m_groupUserInfo->setTitle(tr("Password:"));
    m_labelPassword->setText(tr("&Password:"));
    m_labelConfirmPassword->setText(tr("Confirm passwor&d:"));
    m_checkboxChangePassword->setText(tr("User &must change password at next login"));
    m_checkboxUserCantChangePassword->setText(tr("User cannot change password*"));
    tlUserCannotChangePWWarning->setText(
        tr("*This option does not apply to users using Nimbra Pro prior to version 7.0"));
    m_buttongroupUserType->setTitle(tr("User Type:"));
    m_radioUser->setText(tr("U&ser"));
    m_radioCustomer->setText(tr("Cus&tomer"));

    m_buttongroupSecurityRight->setTitle(tr("Security Rights"));
    m_radioCannotLogin->setText(tr("User ca&nnot login to the keyholm admin utility"));
    m_radioManageGlobalUser->setText(tr("User can only &manage global users"));
    m_radioManageAll->setText(tr("User can admini&ster all keyholm functions"));
    m_plabelNote->setText(QString());

    m_labelCompany->setText(tr("Co&mpany:"));
    m_labelAddress->setText(tr("A&ddress:"));
    m_labelNotes->setText(tr("No&tes:"));
    m_plabelOldNames->setText(tr("Old Usernames:"));

    m_ptexteditLDAPError->setPlainText(QString());
    m_pbuttonReassociate->setText(tr("Re-associate LDAP User"));
    m_pbuttonReassociate->setShortcut(QKeySequence());
    m_checkboxActive->setText(tr("&Active"));
    m_buttonOk->setText(tr("&OK"));
    m_buttonCancel->setText(tr("&Cancel"));
}
