#include "accountserver/admin/forms/kh_setup_ldap_user.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kh_setup_ldap_user_form {

constexpr int kMessageHeight = 70;

QGridLayout* GroupGrid(QGroupBox* group, const char* name) {
    auto* grid = new QGridLayout(group);
    grid->setObjectName(name);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    grid->setAlignment(Qt::AlignTop);
    return grid;
}

QHBoxLayout* Row(const char* name) {
    auto* row = new QHBoxLayout();
    row->setObjectName(name);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return row;
}

// A label and its edit in one row of the group's grid.
QLineEdit* AddField(QGroupBox* group, QGridLayout* grid, int row, const char* labelName,
                    const char* editName, QLabel*& label) {
    label = new QLabel(group);
    label->setObjectName(labelName);
    grid->addWidget(label, row, 0);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(editName);
    grid->addWidget(edit, row, 1);
    label->setBuddy(edit);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    return button;
}

}  // namespace kh_setup_ldap_user_form

KHSetupLDAPUser::KHSetupLDAPUser(QWidget* parent, const char* name, bool modal,
                                 Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    using namespace kh_setup_ldap_user_form;
    setObjectName(name != nullptr ? name : "KHSetupLDAPUser");
    setModal(modal);
    setSizeGripEnabled(true);

    KHSetupLDAPUserLayout = new QGridLayout(this);
    KHSetupLDAPUserLayout->setObjectName("KHSetupLDAPUserLayout");
    KHSetupLDAPUserLayout->setContentsMargins(11, 11, 11, 11);
    KHSetupLDAPUserLayout->setSpacing(6);

    m_ptexteditMessage = new QTextEdit(this);
    m_ptexteditMessage->setObjectName("m_ptexteditMessage");
    m_ptexteditMessage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_ptexteditMessage->setMaximumHeight(kMessageHeight);
    m_ptexteditMessage->setFrameShape(QFrame::NoFrame);
    m_ptexteditMessage->setLineWrapMode(QTextEdit::WidgetWidth);
    m_ptexteditMessage->setAcceptRichText(false);
    KHSetupLDAPUserLayout->addWidget(m_ptexteditMessage, 0, 0);

    m_pgroupExistingUser = new QGroupBox(this);
    m_pgroupExistingUser->setObjectName("m_pgroupExistingUser");
    m_pgroupExistingUserLayout = GroupGrid(m_pgroupExistingUser, "m_pgroupExistingUserLayout");
    m_peditExistingName = AddField(m_pgroupExistingUser, m_pgroupExistingUserLayout, 0,
                                   "textLabel3_3", "m_peditExistingName", textLabel3_3);
    m_peditExistingUsername = AddField(m_pgroupExistingUser, m_pgroupExistingUserLayout, 1,
                                       "textLabel4", "m_peditExistingUsername", textLabel4);
    KHSetupLDAPUserLayout->addWidget(m_pgroupExistingUser, 1, 0);

    groupBox1 = new QGroupBox(this);
    groupBox1->setObjectName("groupBox1");
    groupBox1Layout = GroupGrid(groupBox1, "groupBox1Layout");
    m_peditFilterName =
        AddField(groupBox1, groupBox1Layout, 0, "textLabel3_2", "m_peditFilterName", textLabel3_2);
    m_peditFilterUsername =
        AddField(groupBox1, groupBox1Layout, 1, "textLabel3", "m_peditFilterUsername", textLabel3);
    layout2 = Row("layout2");
    m_pcheckboxExcludeExistingUsers = new QCheckBox(groupBox1);
    m_pcheckboxExcludeExistingUsers->setObjectName("m_pcheckboxExcludeExistingUsers");
    layout2->addWidget(m_pcheckboxExcludeExistingUsers);
    spacer2 = new QSpacerItem(71, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout2->addItem(spacer2);
    groupBox1Layout->addLayout(layout2, 2, 0, 1, 2);
    layout1 = Row("layout1");
    m_pcheckboxLimitResults = new QCheckBox(groupBox1);
    m_pcheckboxLimitResults->setObjectName("m_pcheckboxLimitResults");
    m_pcheckboxLimitResults->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout1->addWidget(m_pcheckboxLimitResults);
    m_pspinboxLimitResults = new QSpinBox(groupBox1);
    m_pspinboxLimitResults->setObjectName("m_pspinboxLimitResults");
    m_pspinboxLimitResults->setRange(200, 100000);
    m_pspinboxLimitResults->setValue(200);
    layout1->addWidget(m_pspinboxLimitResults);
    spacer1 = new QSpacerItem(71, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout1->addItem(spacer1);
    groupBox1Layout->addLayout(layout1, 3, 0, 1, 2);
    KHSetupLDAPUserLayout->addWidget(groupBox1, 2, 0);

    layout5 = Row("layout5");
    m_pbuttonQuery = MakeButton(this, "m_pbuttonQuery");
    layout5->addWidget(m_pbuttonQuery);
    spacer5 = new QSpacerItem(231, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout5->addItem(spacer5);
    KHSetupLDAPUserLayout->addLayout(layout5, 3, 0);

    groupBox2 = new QGroupBox(this);
    groupBox2->setObjectName("groupBox2");
    groupBox2Layout = GroupGrid(groupBox2, "groupBox2Layout");
    m_plistviewResults = new QTreeWidget(groupBox2);
    m_plistviewResults->setObjectName("m_plistviewResults");
    m_plistviewResults->setColumnCount(3);
    m_plistviewResults->setRootIsDecorated(false);
    m_plistviewResults->setUniformRowHeights(true);
    groupBox2Layout->addWidget(m_plistviewResults, 0, 0);
    layout3 = new QVBoxLayout();
    layout3->setObjectName("layout3");
    layout3->setContentsMargins(0, 0, 0, 0);
    layout3->setSpacing(6);
    m_pbuttonAdd = MakeButton(groupBox2, "m_pbuttonAdd");
    layout3->addWidget(m_pbuttonAdd);
    m_pbuttonAddAdvanced = MakeButton(groupBox2, "m_pbuttonAddAdvanced");
    layout3->addWidget(m_pbuttonAddAdvanced);
    spacer3 = new QSpacerItem(20, 71, QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout3->addItem(spacer3);
    groupBox2Layout->addLayout(layout3, 0, 1);
    KHSetupLDAPUserLayout->addWidget(groupBox2, 4, 0);

    layout7 = Row("layout7");
    spacer7 = new QSpacerItem(280, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout7->addItem(spacer7);
    m_pbuttonDisassociate = MakeButton(this, "m_pbuttonDisassociate");
    layout7->addWidget(m_pbuttonDisassociate);
    m_pbuttonClose = MakeButton(this, "m_pbuttonClose");
    layout7->addWidget(m_pbuttonClose);
    KHSetupLDAPUserLayout->addLayout(layout7, 5, 0);
    // The results take what the dialog grows by.
    KHSetupLDAPUserLayout->setRowStretch(4, 1);

    languageChange();
    resize(QSize(541, 567).expandedTo(minimumSizeHint()));

    connect(m_pbuttonClose, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(m_peditFilterName, m_peditFilterUsername);
    setTabOrder(m_peditFilterUsername, m_pcheckboxExcludeExistingUsers);
    setTabOrder(m_pcheckboxExcludeExistingUsers, m_pcheckboxLimitResults);
    setTabOrder(m_pcheckboxLimitResults, m_pspinboxLimitResults);
    setTabOrder(m_pspinboxLimitResults, m_pbuttonQuery);
    setTabOrder(m_pbuttonQuery, m_plistviewResults);
    setTabOrder(m_plistviewResults, m_pbuttonAdd);
    setTabOrder(m_pbuttonAdd, m_pbuttonAddAdvanced);
    setTabOrder(m_pbuttonAddAdvanced, m_pbuttonClose);
    setTabOrder(m_pbuttonClose, m_peditExistingName);
    setTabOrder(m_peditExistingName, m_peditExistingUsername);
    setTabOrder(m_peditExistingUsername, m_ptexteditMessage);
}

void KHSetupLDAPUser::languageChange() {
    setWindowTitle(tr("KHAddLDAPUser"));
    m_ptexteditMessage->setPlainText(
        tr("Enter the filter criteria then click Query LDAP Server(s) to search for LDAP users. "
           "Select the LDAP users you want to add to the keyholm."));
    m_pgroupExistingUser->setTitle(tr("Missing LDAP User"));
    textLabel3_3->setText(tr("Name:"));
    textLabel4->setText(tr("Username:"));
    groupBox1->setTitle(tr("Filter"));
    textLabel3_2->setText(tr("Name:"));
    textLabel3->setText(tr("Username:"));
    m_pcheckboxExcludeExistingUsers->setText(tr("Exclude existing keyholm users"));
    m_pcheckboxLimitResults->setText(tr("Limit results to"));
    m_pbuttonQuery->setText(tr("Query LDAP Server(s)"));
    groupBox2->setTitle(tr("Search results"));
    m_plistviewResults->setHeaderLabels({tr("Name"), tr("Username"), tr("Server")});
    m_pbuttonAdd->setText(tr("Add"));
    m_pbuttonAddAdvanced->setText(tr("Advanced Add"));
    m_pbuttonDisassociate->setText(tr("Disassociate"));
    m_pbuttonClose->setText(tr("Close"));
}
