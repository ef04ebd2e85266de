#include "accountserver/admin/forms/kh_setup_ldap_server.h"

#include <iterator>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace kh_setup_ldap_server_form {

QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QLabel* label) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    label->setBuddy(edit);
    return edit;
}

QLineEdit* MakePortEdit(QWidget* parent, const char* name, QLabel* label) {
    QLineEdit* edit = MakeEdit(parent, name, label);
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Room for a port's five digits, not a line edit's default width, so
    // the host fields beside them keep the space.
    const int digits = edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000"));
    edit->setFixedWidth(digits + 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    return edit;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, QGridLayout*& grid) {
    auto* group = new QGroupBox(parent);
    group->setObjectName(QString::fromLatin1(name));
    grid = new QGridLayout(group);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    grid->setAlignment(Qt::AlignTop);
    return group;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace kh_setup_ldap_server_form

KHSetupLDAPServer::KHSetupLDAPServer(QWidget* parent, const char* name, bool modal,
                                     Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    using namespace kh_setup_ldap_server_form;
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHSetupLDAPServer"));
    setModal(modal);

    KHSetupLDAPServerLayout = new QVBoxLayout(this);
    KHSetupLDAPServerLayout->setObjectName(QStringLiteral("KHSetupLDAPServerLayout"));
    KHSetupLDAPServerLayout->setContentsMargins(11, 11, 11, 11);
    KHSetupLDAPServerLayout->setSpacing(6);

    layout8 = new QGridLayout();
    layout8->setObjectName(QStringLiteral("layout8"));
    layout8->setContentsMargins(0, 0, 0, 0);
    layout8->setSpacing(6);
    textLabel2 = MakeLabel(this, "textLabel2");
    m_peditName = MakeEdit(this, "m_peditName", textLabel2);
    layout8->addWidget(textLabel2, 0, 0);
    layout8->addWidget(m_peditName, 0, 1, 1, 3);
    textLabel2_2 = MakeLabel(this, "textLabel2_2");
    m_peditPHost = MakeEdit(this, "m_peditPHost", textLabel2_2);
    textLabel2_3 = MakeLabel(this, "textLabel2_3");
    m_peditPPort = MakePortEdit(this, "m_peditPPort", textLabel2_3);
    layout8->addWidget(textLabel2_2, 1, 0);
    layout8->addWidget(m_peditPHost, 1, 1);
    layout8->addWidget(textLabel2_3, 1, 2);
    layout8->addWidget(m_peditPPort, 1, 3);
    textLabel2_4 = MakeLabel(this, "textLabel2_4");
    m_peditBase = MakeEdit(this, "m_peditBase", textLabel2_4);
    layout8->addWidget(textLabel2_4, 2, 0);
    layout8->addWidget(m_peditBase, 2, 1, 1, 3);
    KHSetupLDAPServerLayout->addLayout(layout8);

    groupBox2 = MakeGroup(this, "groupBox2", groupBox2Layout);
    textLabel2_2_2 = MakeLabel(groupBox2, "textLabel2_2_2");
    m_peditBHost = MakeEdit(groupBox2, "m_peditBHost", textLabel2_2_2);
    textLabel2_3_2 = MakeLabel(groupBox2, "textLabel2_3_2");
    m_peditBPort = MakePortEdit(groupBox2, "m_peditBPort", textLabel2_3_2);
    groupBox2Layout->addWidget(textLabel2_2_2, 0, 0);
    groupBox2Layout->addWidget(m_peditBHost, 0, 1);
    groupBox2Layout->addWidget(textLabel2_3_2, 0, 2);
    groupBox2Layout->addWidget(m_peditBPort, 0, 3);
    KHSetupLDAPServerLayout->addWidget(groupBox2);

    m_pcheckboxAnonymousBind = MakeCheck(this, "m_pcheckboxAnonymousBind");
    KHSetupLDAPServerLayout->addWidget(m_pcheckboxAnonymousBind);

    groupBox1 = MakeGroup(this, "groupBox1", groupBox1Layout);
    textLabel1 = MakeLabel(groupBox1, "textLabel1");
    m_peditUsername = MakeEdit(groupBox1, "m_peditUsername", textLabel1);
    textLabel2_4_2 = MakeLabel(groupBox1, "textLabel2_4_2");
    m_peditUserDN = MakeEdit(groupBox1, "m_peditUserDN", textLabel2_4_2);
    textLabel2_4_3 = MakeLabel(groupBox1, "textLabel2_4_3");
    m_peditPassword = MakeEdit(groupBox1, "m_peditPassword", textLabel2_4_3);
    groupBox1Layout->addWidget(textLabel1, 0, 0);
    groupBox1Layout->addWidget(m_peditUsername, 0, 1);
    groupBox1Layout->addWidget(textLabel2_4_2, 1, 0);
    groupBox1Layout->addWidget(m_peditUserDN, 1, 1);
    groupBox1Layout->addWidget(textLabel2_4_3, 2, 0);
    groupBox1Layout->addWidget(m_peditPassword, 2, 1);
    KHSetupLDAPServerLayout->addWidget(groupBox1);

    m_pcheckboxIsAD = MakeCheck(this, "m_pcheckboxIsAD");
    KHSetupLDAPServerLayout->addWidget(m_pcheckboxIsAD);

    groupBox3 = MakeGroup(this, "groupBox3", groupBox3Layout);
    textLabel2_5 = MakeLabel(groupBox3, "textLabel2_5");
    m_peditCustomAttr_Username = MakeEdit(groupBox3, "m_peditCustomAttr_Username", textLabel2_5);
    textLabel2_5_2 = MakeLabel(groupBox3, "textLabel2_5_2");
    m_peditCustomAttr_Email = MakeEdit(groupBox3, "m_peditCustomAttr_Email", textLabel2_5_2);
    groupBox3Layout->addWidget(textLabel2_5, 0, 0);
    groupBox3Layout->addWidget(m_peditCustomAttr_Username, 0, 1);
    groupBox3Layout->addWidget(textLabel2_5_2, 1, 0);
    groupBox3Layout->addWidget(m_peditCustomAttr_Email, 1, 1);
    KHSetupLDAPServerLayout->addWidget(groupBox3);

    KHSetupLDAPServerLayout->addItem(
        new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_playoutOkCancel = new QHBoxLayout();
    m_playoutOkCancel->setObjectName(QStringLiteral("m_playoutOkCancel"));
    m_playoutOkCancel->setContentsMargins(0, 0, 0, 0);
    m_playoutOkCancel->setSpacing(6);
    m_pbuttonTest = MakeButton(this, "m_pbuttonTest");
    m_playoutOkCancel->addWidget(m_pbuttonTest);
    m_playoutOkCancel->addItem(
        new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pbuttonOK = MakeButton(this, "m_pbuttonOK");
    m_pbuttonOK->setDefault(true);
    m_playoutOkCancel->addWidget(m_pbuttonOK);
    m_pbuttonCancel = MakeButton(this, "m_pbuttonCancel");
    m_playoutOkCancel->addWidget(m_pbuttonCancel);
    KHSetupLDAPServerLayout->addLayout(m_playoutOkCancel);

    languageChange();
    resize(QSize(411, 433).expandedTo(minimumSizeHint()));

    connect(m_pbuttonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pbuttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    QWidget* const order[] = {m_peditName,
                              m_peditPHost,
                              m_peditPPort,
                              m_peditBase,
                              m_peditBHost,
                              m_peditBPort,
                              m_pcheckboxAnonymousBind,
                              m_peditUsername,
                              m_peditUserDN,
                              m_peditPassword,
                              m_pcheckboxIsAD,
                              m_peditCustomAttr_Username,
                              m_peditCustomAttr_Email,
                              m_pbuttonTest,
                              m_pbuttonOK,
                              m_pbuttonCancel};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void KHSetupLDAPServer::languageChange() {
    setWindowTitle(QStringLiteral("KHSetupLDAPServer"));
    textLabel2->setText(QStringLiteral("Name:"));
    textLabel2_2->setText(QStringLiteral("Host:"));
    textLabel2_3->setText(QStringLiteral("Port:"));
    m_peditPPort->setText(QStringLiteral("389"));
    textLabel2_4->setText(QStringLiteral("Base:"));
    groupBox2->setTitle(QStringLiteral("Secondary/Backup Server"));
    textLabel2_2_2->setText(QStringLiteral("Host:"));
    textLabel2_3_2->setText(QStringLiteral("Port:"));
    m_peditBPort->setText(QStringLiteral("389"));
    m_pcheckboxAnonymousBind->setText(QStringLiteral("Use anonymous binding for query"));
    groupBox1->setTitle(QString());
    textLabel1->setText(QStringLiteral("Username:"));
    textLabel2_4_2->setText(QStringLiteral("User DN:"));
    textLabel2_4_3->setText(QStringLiteral("Password:"));
    m_pcheckboxIsAD->setText(QStringLiteral("This is an Active Directory server"));
    groupBox3->setTitle(QStringLiteral("Custom Attributes"));
    textLabel2_5->setText(QStringLiteral("Username:"));
    textLabel2_5_2->setText(QStringLiteral("Email:"));
    m_pbuttonTest->setText(QStringLiteral("Test LDAP Connection"));
    m_pbuttonOK->setText(QStringLiteral("OK"));
    m_pbuttonCancel->setText(QStringLiteral("Cancel"));
}
